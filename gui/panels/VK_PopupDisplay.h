#pragma once

// A glowing display that also offers a popup menu: the base of the macro count displays, the MIDI
// destination displays and the reverb preset display. The menu is shown through the editor's popup
// menu presenter, with an item height the owning panel scales with the editor. Message thread only.

#include "VK_Shared_Lib/gui/VK_Display.h"

#include <functional>

namespace vantik::gui
{
class PopupDisplay : public Display
{
public:
    PopupDisplay() = default;

    /** Shows the menu asynchronously; the chosen item's result (0 when dismissed) goes to the callback.
        Items that carry their own actions run them first. */
    void showPopupMenu (std::function<void (int)> callback);

    juce::PopupMenu menu;
    float menuItemHeight = 30.0f;

    /** The y of the point (50, 50) mapped through the editor's transform: the menu item height that
        keeps the menus in proportion with the scaled editor. */
    static float scaledMenuItemHeight (const juce::AffineTransform& t) noexcept
    {
        return 50.0f * t.mat10 + 50.0f * t.mat11 + t.mat12;
    }

private:
    JUCE_DECLARE_NON_COPYABLE (PopupDisplay)
};
} // namespace vantik::gui
