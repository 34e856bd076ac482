/*
 * Draws the keyboard's keys from images in place of the base class's painted keys, and fixes the
 * key geometry in native units. The convenience constructor fetches the four key images and
 * delegates to the full one. Each key is drawn from the image for its up or down state.
 */
#include "KRV_Image_Keyboard.h"

#include "gui/ImageHandler.h"

namespace
{
/** The image whole, scaled into the key's area less its left seam, in whole units. */
void drawKeyImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    if (! image.isValid())
        return;

    // The truncating casts place a key at x = 74.1, width 74.1, at x = 75 with width 73.
    g.drawImage (image, (int) (area.getX() + 1.0f), (int) area.getY(), (int) (area.getWidth() - 1.0f), (int) area.getHeight(),
                 0, 0, image.getWidth(), image.getHeight());
}
} // namespace

KRV_Image_Keyboard::KRV_Image_Keyboard (juce::MidiKeyboardState& keyboardState, juce::Image whiteUp, juce::Image whiteDown,
                                        juce::Image blackUp, juce::Image blackDown)
    : vantik::gui::Image_Keyboard (keyboardState, juce::KeyboardComponentBase::horizontalKeyboard, whiteUp, whiteDown, blackUp, blackDown)
{
}

// The images are looked up by name in the shared image handler; a missing one gives an invalid
// image, which draws nothing.
KRV_Image_Keyboard::KRV_Image_Keyboard (juce::MidiKeyboardState& keyboardState)
    : KRV_Image_Keyboard (keyboardState, Paths::Images.getImage (whiteUpImage), Paths::Images.getImage (whiteDownImage),
                          Paths::Images.getImage (blackUpImage), Paths::Images.getImage (blackDownImage))
{
}

void KRV_Image_Keyboard::setEditorKeyGeometry()
{
    // Notes 41 to 84 hold 26 white keys, so 26 x 74.1 = 1926.6 units fits the 1928-unit component.
    setKeyWidth (whiteKeyWidth);
    setBlackNoteLengthProportion (blackKeyProportion);
    setBlackNoteWidthProportion (blackKeyProportion);
    setScrollButtonsVisible (false);
    setAvailableRange (lowestNote, highestNote);
}

void KRV_Image_Keyboard::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool,
                                        juce::Colour, juce::Colour)
{
    g.setColour (juce::Colours::black);
    // The black fill shows through the one-unit seam on the left and under any transparent parts
    // of the image.
    g.fillRect (area);

    drawKeyImage (g, whiteKeyImages[isDown ? 1 : 0], area);

    if (note == highestNote)
    {
        g.setColour (juce::Colours::black);
        g.fillRect (area.getRight() - 1.0f, area.getY(), 2.0f, area.getHeight());
    }
}

void KRV_Image_Keyboard::drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool, juce::Colour)
{
    // A black key above the top note is not drawn, so the keyboard ends on its white key.
    if (note > highestNote)
        return;

    drawKeyImage (g, blackKeyImages[isDown ? 1 : 0], area);
}
