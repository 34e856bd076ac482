#include "VK_TempoDisplay.h"

namespace vantik::gui
{
TempoDisplay::TempoDisplay()
{
    setRange (30.0, 500.0, 0.0);
}

void TempoDisplay::mouseDoubleClick (const juce::MouseEvent& e)
{
    juce::Slider::mouseDoubleClick (e);
}

void TempoDisplay::paint (juce::Graphics& g)
{
    offscreen = juce::Image (juce::Image::ARGB, juce::jmax (1, getWidth()), juce::jmax (1, getHeight()), true);
    valueText = hostText;

    juce::Graphics og (offscreen);
    og.setFont (displayFont.withHeight (juce::jmax (0.1f, getFontHeight() * fontScale)));
    og.setColour (findColour (juce::Label::textColourId));
    og.drawText (valueText, 0, 0, getWidth(), getHeight(), juce::Justification::centred, true);

    // The glow goes onto the image itself; it is read from a copy so that no image is drawn
    // onto itself.
    juce::GlowEffect glow;
    glow.setGlowProperties (glowRadius, glowColour, {});
    auto source = offscreen.createCopy();
    glow.applyEffect (source, og, 0.8f, 0.3f);

    if (offscreen.isNull() || g.getClipBounds().isEmpty())
        return;

    g.drawImageAt (offscreen, 0, 0);
}
} // namespace vantik::gui
