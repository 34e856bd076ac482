/*
 * Binds the output gain and pan knobs as XMod knobs (a press on either makes the XMod editor edit
 * its parameter), gives the gain knob decibel text, draws both with the small-knob look and places
 * them in the native layout.
 */
#include "KRV_Output_Panel.h"

#include "synth/ParameterIDs.h"

namespace
{
// Native layout (2670 pixels wide).
const juce::Rectangle<int> gainArea { 2458, 1674, 140, 140 }, panArea { 2294, 1674, 140, 140 };
} // namespace

KRV_Output_Panel::KRV_Output_Panel (juce::AudioProcessorValueTreeState& state, KRV_XMod_Panel& xmod, juce::AudioProcessorEditor& ed)
    : KRV_Panel_Modded_Params (state, xmod, ed)
{
    initialiseRotarySlider (outputGain, ParameterIDs::OutputGain, {});
    // Only the gain knob gets the decibel text; the pan knob keeps the text its binding gives it.
    setGainSliderText (outputGain);
    initialiseRotarySlider (outputPan, ParameterIDs::OutputPan, {});
    outputGain.slider.setLookAndFeel (&smallKnobLookAndFeel);
    outputPan.slider.setLookAndFeel (&smallKnobLookAndFeel);
}

KRV_Output_Panel::~KRV_Output_Panel()
{
    // Clears the look-and-feel pointers that the constructor set.
    outputGain.slider.setLookAndFeel (nullptr);
    outputPan.slider.setLookAndFeel (nullptr);
}

void KRV_Output_Panel::resized()
{
    place (outputGain.slider, gainArea);
    place (outputPan.slider, panArea);
}
