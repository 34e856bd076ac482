#pragma once

// The screen area the editor may use for placing windows and menus. Without a display (headless
// tests) the default answers an empty rectangle; tests install a fixed area. Message thread.

#include "VK_Seam.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantik::gui
{
class ScreenArea
{
public:
    virtual ~ScreenArea() = default;

    /** The user area (without task bars) of the display nearest to the point, in logical pixels;
        empty when there is no display. */
    virtual juce::Rectangle<int> getUserArea (juce::Point<int> nearScreenPoint) = 0;

    static ScreenArea& getDefault();
    static juce::Rectangle<int> userAreaNear (juce::Point<int> p) { return Seam<ScreenArea>::get().getUserArea (p); }
};
} // namespace vantik::gui
