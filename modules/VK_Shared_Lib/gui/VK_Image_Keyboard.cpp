/*
 * Draws a MIDI keyboard from images instead of colours. resized fixes the key width so the white
 * keys span the width. The two draw overrides pick the up or down image for each key and place it
 * one pixel in from the key's left edge.
 */
#include "VK_Image_Keyboard.h"

namespace vantik::gui
{
Image_Keyboard::Image_Keyboard (juce::MidiKeyboardState& keyboardState, juce::KeyboardComponentBase::Orientation keyOrientation,
                                juce::Image whiteUp, juce::Image whiteDown, juce::Image blackUp, juce::Image blackDown)
    : juce::MidiKeyboardComponent (keyboardState, keyOrientation),
      whiteKeyImages { whiteUp, whiteDown },
      blackKeyImages { blackUp, blackDown }
{
    setColour (juce::MidiKeyboardComponent::textLabelColourId, juce::Colours::black);
    setScrollButtonsVisible (false);
}

void Image_Keyboard::resized()
{
    // Integer division: 670 pixels give 30 per key and leave 10 unused. Below 22 pixels the
    // previous width stays, since the key width would be 0.
    if (getWidth() >= whiteKeysAcross)
        setKeyWidth ((float) (getWidth() / whiteKeysAcross));

    // The framework's own layout (visible range, no scroll buttons) for the new key width.
    juce::MidiKeyboardComponent::resized();
}

void Image_Keyboard::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool,
                                    juce::Colour, juce::Colour)
{
    // The black fill shows through the one-pixel gap left of the image as a separator between
    // keys.
    g.setColour (juce::Colours::black);
    g.fillRect (area);

    const auto& image = whiteKeyImages[isDown ? 1 : 0];
    if (image.isValid())
        g.drawImage (image, (int) (area.getX() + 1.0f), (int) area.getY(), (int) (area.getWidth() - 1.0f), (int) area.getHeight(),
                     0, 0, image.getWidth(), image.getHeight());

    // The last key in range gets a two-pixel black edge on its right, which closes the keyboard's
    // outline.
    if (note == getRangeEnd())
    {
        g.setColour (juce::Colours::black);
        g.fillRect (area.getRight() - 1.0f, area.getY(), 2.0f, area.getHeight());
    }
}

void Image_Keyboard::drawBlackNote (int, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool, juce::Colour)
{
    // The image runs 50 pixels below the key area.
    const auto& image = blackKeyImages[isDown ? 1 : 0];
    if (image.isValid())
        g.drawImage (image, (int) (area.getX() + 1.0f), (int) area.getY(), (int) (area.getWidth() - 1.0f), (int) (area.getHeight() + 50.0f),
                     0, 0, image.getWidth(), image.getHeight());
}
} // namespace vantik::gui
