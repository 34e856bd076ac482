/*
 * Sets up a push button drawn from a normal and a pressed image.
 */
#include "VK_ImageButton.h"

namespace vantik::gui
{
ImageButton::ImageButton (juce::Image pressed, juce::Image normal) : pressedImage (pressed), normalImage (normal)
{
    const auto none = juce::Colours::transparentBlack;
    // Hovering shows the normal image too, and no colour overlay is drawn on any of the three
    // states.
    setImages (false, true, true, normalImage, 1.0f, none, normalImage, 1.0f, none, pressedImage, 1.0f, none, 0.0f);
    setMouseClickGrabsKeyboardFocus (false);
}
} // namespace vantik::gui
