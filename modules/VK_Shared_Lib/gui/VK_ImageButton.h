#pragma once

// A push button drawn from a normal and a pressed image, scaled with the button and keeping
// their proportions; clicks do not take the keyboard focus. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantik::gui
{
class ImageButton : public juce::ImageButton
{
public:
    ImageButton (juce::Image pressedImage, juce::Image normalImage);

    juce::Image pressedImage, normalImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageButton)
};
} // namespace vantik::gui
