/*
 * Binds the five level knobs and six rocker switches to their parameters and places them from
 * fixed native rectangles. The constructor gives the oscillator and external-input knobs gain text
 * and leaves the noise knob with its parameter's text. resized maps each native rectangle into
 * local coordinates on every size change.
 */
#include "KRV_Mixer_Panel.h"

#include "gui/ImageHandler.h"
#include "synth/ParameterIDs.h"

namespace
{
// Each call loads the horizontal blue rocker image for one switch.
juce::Image rocker() { return Paths::Images.getImage ("KR2_RockerSwitchBlue.png"); }
} // namespace

KRV_Mixer_Panel::KRV_Mixer_Panel (juce::AudioProcessorValueTreeState& state, KRV_XMod_Panel& xmod, juce::AudioProcessorEditor& editorToUse)
    : KRV_Panel_Modded_Params (state, xmod, editorToUse),
      Osc1State (rocker()),
      Osc2State (rocker()),
      Osc3State (rocker()),
      NoiseState (rocker()),
      PinkNoiseState (Paths::Images.getImage ("KR2_RockerSwitchBlueVertical.png")),
      ExternalInputState (rocker())
{
    // Each gain knob is bound first, then given its gain text.
    initialiseRotarySlider (Osc1Amp, ParameterIDs::Osc1Amp, {});
    setGainSliderText (Osc1Amp);
    initialiseRotarySlider (Osc2Amp, ParameterIDs::Osc2Amp, {});
    setGainSliderText (Osc2Amp);
    initialiseRotarySlider (Osc3Amp, ParameterIDs::Osc3Amp, {});
    setGainSliderText (Osc3Amp);
    initialiseRotarySlider (ExternalInputAmp, ParameterIDs::ExternalInputAmp, {});
    setGainSliderText (ExternalInputAmp);

    // The noise level keeps its parameter's own text.
    initialiseRotarySlider (NoiseAmp, ParameterIDs::NoiseAmp, {});

    initialiseSwitch (Osc1State, ParameterIDs::Osc1State, {}, false, true);
    initialiseSwitch (Osc2State, ParameterIDs::Osc2State, {}, false, true);
    initialiseSwitch (Osc3State, ParameterIDs::Osc3State, {}, false, true);
    initialiseSwitch (NoiseState, ParameterIDs::NoiseState, {}, false, true);
    // The white/pink choice is the one vertical switch, and the only switch initialised with true
    // as its fourth argument.
    initialiseSwitch (PinkNoiseState, ParameterIDs::PinkNoiseState, {}, true, true);
    initialiseSwitch (ExternalInputState, ParameterIDs::ExternalInputState, {}, false, true);
}

void KRV_Mixer_Panel::resized()
{
    // nativeToLocal maps each rectangle of the 2670-pixel-wide layout into the panel's current
    // coordinates.
    Osc1Amp.slider.setBounds (nativeToLocal (osc1AmpArea));
    Osc2Amp.slider.setBounds (nativeToLocal (osc2AmpArea));
    Osc3Amp.slider.setBounds (nativeToLocal (osc3AmpArea));
    ExternalInputAmp.slider.setBounds (nativeToLocal (externalInputAmpArea));
    NoiseAmp.slider.setBounds (nativeToLocal (noiseAmpArea));
    Osc1State.button.setBounds (nativeToLocal (osc1StateArea));
    Osc2State.button.setBounds (nativeToLocal (osc2StateArea));
    Osc3State.button.setBounds (nativeToLocal (osc3StateArea));
    NoiseState.button.setBounds (nativeToLocal (noiseStateArea));
    PinkNoiseState.button.setBounds (nativeToLocal (pinkNoiseStateArea));
    ExternalInputState.button.setBounds (nativeToLocal (externalInputStateArea));
}
