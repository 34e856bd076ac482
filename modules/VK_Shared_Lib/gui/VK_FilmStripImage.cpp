/*
 * A slider drawn by cutting one frame out of a strip image, with the frame chosen from the value's
 * position in its range. The frame size is worked out once in the constructor from the strip's
 * size and frame count. In MIDI learn mode, paint also draws the controller number, and a
 * double-click removes the mapping.
 */
#include "VK_FilmStripImage.h"

#include "VK_Shared_Lib/parameters/VK_MidiCCManager.h"

namespace vantik::gui
{
FilmStripImage::FilmStripImage (juce::Image strip, int frames, bool horizontal)
    : MidiMappable_GUI_Base (static_cast<juce::Component&> (*this)),
      frameCount (juce::jmax (1, frames)),
      isHorizontal (horizontal),
      filmStrip (strip)
{
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);

    if (filmStrip.isValid())
    {
        // Integer division: a 640-pixel-wide horizontal strip of 64 frames gives 10-pixel frames,
        // and any leftover pixels are never shown.
        frameWidth = horizontal ? filmStrip.getWidth() / frameCount : filmStrip.getWidth();
        frameHeight = horizontal ? filmStrip.getHeight() : filmStrip.getHeight() / frameCount;
    }
}

int FilmStripImage::getFrameIndex()
{
    const auto p = valueToProportionOfLength (getValue());
    // Truncates the proportion times the last index. With 64 frames, p = 0.5 gives frame 31, and
    // only p = 1 reaches frame 63.
    auto frame = (int) ((double) (frameCount - 1) * p);
    frame = juce::jlimit (0, frameCount - 1, frame);
    return isInverted ? (frameCount - 1) - frame : frame;
}

void FilmStripImage::paint (juce::Graphics& g)
{
    if (filmStrip.isValid() && frameWidth > 0 && frameHeight > 0)
    {
        const int frame = getFrameIndex();
        const int sx = isHorizontal ? frame * frameWidth : 0;
        const int sy = isHorizontal ? 0 : frame * frameHeight;
        // The frame is stretched to the component's size and shifted down by verticalOffset.
        g.drawImage (filmStrip, 0, verticalOffset, getWidth(), getHeight(), sx, sy, frameWidth, frameHeight);
    }

    if (! isLearnModeOn())
        return;

    const auto w = (float) getWidth(), h = (float) getHeight();

    if (getSliderStyle() == juce::Slider::RotaryVerticalDrag)
    {
        // Inset by 20% of the width on every side; the vertical inset also uses the width, clamped
        // at zero.
        const juce::Rectangle<float> area (0.2f * w, 0.2f * w, juce::jmax (0.0f, w - 0.4f * w), juce::jmax (0.0f, h - 0.4f * w));
        drawMidiCCNumber (g, area, 0.8f * area.getHeight());
    }
    else if (getSliderStyle() == juce::Slider::LinearVertical)
    {
        drawMidiCCNumber (g, { 0.0f, 0.4f * h, w, 0.2f * h }, 0.9f * 0.2f * h);
    }
}

void FilmStripImage::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isLearnModeOn())
    {
        // Mappings are keyed by the component's name, and this path leaves the value unchanged.
        ccManager->removeMapping (getName());
        return;
    }

    // A disabled control ignores the double-click.
    if (isEnabled())
        juce::Slider::mouseDoubleClick (e);
}
} // namespace vantik::gui
