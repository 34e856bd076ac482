/*
 * Paints the instrument's image button from its own mouse and button state; the two flags passed
 * to paintButton are not read.
 */
#include "KRV_ImageButton.h"

#include "gui/KRV_StyleSheet.h"

KRV_ImageButton::KRV_ImageButton (juce::Image pressed, juce::Image normal)
    : vantik::gui::ImageButton (pressed, normal)
{
}

void KRV_ImageButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (isBlank)
    {
        if (isMouseOver())
        {
            // The fills stack: hovering tints blue, and pressing lays a dark blue tint over it.
            g.setColour (StyleSheet::kr2Blue.withAlpha ((juce::uint8) 0x1a));
            g.fillRect (getLocalBounds());

            if (isMouseButtonDown())
            {
                g.setColour (StyleSheet::kr2DarkBlue.withAlpha ((juce::uint8) 0x1a));
                g.fillRect (getLocalBounds());
            }
        }
        return;
    }

    const bool down = getState() == juce::Button::buttonDown;
    const auto& image = down ? pressedImage : normalImage;
    if (! image.isValid())
        return;

    // Each image holds two states side by side. A 201-pixel image gives halves of 100, and the
    // pressed state is read from columns 100 to 199.
    const int half = (int) (0.5 * image.getWidth());
    g.drawImage (image, 0, 0, getWidth(), getHeight(), down ? half : 0, 0, half, image.getHeight());
}
