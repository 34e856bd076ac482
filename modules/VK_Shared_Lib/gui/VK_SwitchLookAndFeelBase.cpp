/*
 * Paints a toggle button from two images: the one that matches its toggle state, stretched over
 * the whole button. When the button is an ImageSwitch in learn mode with a controller manager, it
 * then draws the MIDI controller number on top.
 */
#include "VK_SwitchLookAndFeelBase.h"

#include "VK_ImageSwitch.h"

namespace vantik::gui
{
void SwitchLookAndFeelBase::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // Without an on image nothing is drawn, not even the learn badge.
    if (onImage.isNull())
        return;

    const auto& image = button.getToggleState() ? onImage : offImage;
    if (image.isValid())
        g.drawImage (image, 0, 0, button.getWidth(), button.getHeight(), 0, 0, image.getWidth(), image.getHeight());

    auto* imageSwitch = dynamic_cast<ImageSwitch*> (&button);
    if (imageSwitch != nullptr && imageSwitch->getMidiCCManager() != nullptr && imageSwitch->isLearnModeOn())
    {
        // The margin is a tenth of the width on every side. For example, a 40 px wide button
        // leaves a 32 px box, and jmax keeps the box from going negative.
        const float m = 0.1f * (float) button.getWidth();
        const juce::Rectangle<float> area (m, m, juce::jmax (0.0f, (float) button.getWidth() - 2.0f * m),
                                           juce::jmax (0.0f, (float) button.getHeight() - 2.0f * m));
        imageSwitch->drawMidiCCNumber (g, area, 0.9f * area.getWidth());
    }
}
} // namespace vantik::gui
