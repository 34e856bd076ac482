/*
 * Customises the shared XMod display: it sets the label font, the resting sub-parameter and the
 * label glow, and lays the labels out with a larger font.
 */
#include "KRV_XMod_Parameter_Display.h"

#include "gui/KRV_StyleSheet.h"
#include "synth/ParameterIDs.h"

KRV_XMod_Parameter_Display::KRV_XMod_Parameter_Display (juce::AudioProcessorValueTreeState& state, XModType type)
    : XMod_Parameter_Display (state, type)
{
    juce::Font font;
    font.setTypefaceName ("Sintony");
    labelFont = font;

    // ownParamID must be set before initLabelText, which reads it to find the resting name.
    ownParamID = ParameterIDs::Osc1Amp + ParameterIDs::LfoDepth;
    initLabelText();

    labelGlow.setGlowProperties (0.5f, glowColour());
    labelEffect = &labelGlow;
}

juce::Colour KRV_XMod_Parameter_Display::glowColour()
{
    return juce::Colours::whitesmoke.interpolatedWith (StyleSheet::kr2Blue, 0.25f);
}

void KRV_XMod_Parameter_Display::resized()
{
    layoutLabels (0.6f);
}
