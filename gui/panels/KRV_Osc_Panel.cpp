/*
 * Binds the oscillators' range and waveform selectors, the two detune knobs, the pulse-width knob
 * and the oscillator-3 control switch, and places them from native rectangles. The detune knobs
 * get the panel's large look, discrete steps, a -8 to 8 range with custom scaling and
 * velocity-sensitive dragging. Because the look belongs to the panel, the destructor detaches it
 * from both knobs before they are destroyed.
 */
#include "KRV_Osc_Panel.h"

#include "Helpers.h"
#include "gui/ImageHandler.h"
#include "synth/ParameterIDs.h"

namespace
{
// Each call loads the pointed knob image used by all six selectors.
juce::Image pointedKnob() { return Paths::Images.getImage ("KR2_PointedKnob.png"); }
} // namespace

KRV_Osc_Panel::KRV_Osc_Panel (juce::AudioProcessorValueTreeState& state, KRV_XMod_Panel& xmod, juce::AudioProcessorEditor& editorToUse)
    : KRV_Panel_Modded_Params (state, xmod, editorToUse),
      Osc1Range (pointedKnob(), selectorFrames, false),
      Osc2Range (pointedKnob(), selectorFrames, false),
      Osc3Range (pointedKnob(), selectorFrames, false),
      Osc1Waveform (pointedKnob(), selectorFrames, false),
      Osc2Waveform (pointedKnob(), selectorFrames, false),
      Osc3Waveform (pointedKnob(), selectorFrames, false),
      Osc3ControlState (Paths::Images.getImage ("KR2_RockerSwitchRedVertical.png"))
{
    initialiseFilmStripSlider (Osc1Range, ParameterIDs::Osc1Range, {}, true);
    initialiseFilmStripSlider (Osc1Waveform, ParameterIDs::Osc1Waveform, {}, true);
    initialiseFilmStripSlider (Osc2Range, ParameterIDs::Osc2Range, {}, true);
    initialiseFilmStripSlider (Osc2Waveform, ParameterIDs::Osc2Waveform, {}, true);
    initialiseFilmStripSlider (Osc3Range, ParameterIDs::Osc3Range, {}, true);
    initialiseFilmStripSlider (Osc3Waveform, ParameterIDs::Osc3Waveform, {}, true);

    for (auto* strip : { &Osc1Range, &Osc2Range, &Osc3Range, &Osc1Waveform, &Osc2Waveform, &Osc3Waveform })
        strip->filmStrip.setScrollWheelEnabled (false);

    initialiseRotarySlider (Osc2Detune, ParameterIDs::Osc2Detune, {});
    initialiseRotarySlider (Osc3Detune, ParameterIDs::Osc3Detune, {});
    Osc2Detune.slider.setLookAndFeel (&largeKnobLookAndFeel);
    Osc3Detune.slider.setLookAndFeel (&largeKnobLookAndFeel);

    initialiseRotarySlider (Osc1PWM, ParameterIDs::Osc1PWM, {});

    // Both detune knobs move in discrete steps.
    Osc2Detune.slider.discreteAdjust = true;
    Osc3Detune.slider.discreteAdjust = true;

    initialiseSwitch (Osc3ControlState, ParameterIDs::Osc3ControlState, {}, false, true);

    for (auto* tune : { &Osc2Detune, &Osc3Detune })
        tune->slider.setNormalisableRange (juce::NormalisableRange<double> (-8.0, 8.0, Helpers::Scaling::denormaliseOscTune,
                                                                            Helpers::Scaling::normaliseOscTune));

    Osc2Detune.slider.setVelocityBasedMode (true);
    // Velocity-based dragging. The true flag lets the user hold Ctrl, Alt or Command to swap to
    // the other drag mode. The two knobs differ only in their offsets.
    Osc2Detune.slider.setVelocityModeParameters (tuneSensitivity, tuneThreshold, osc2TuneOffset, true,
                                                 juce::ModifierKeys::ctrlAltCommandModifiers);
    Osc3Detune.slider.setVelocityBasedMode (true);
    Osc3Detune.slider.setVelocityModeParameters (tuneSensitivity, tuneThreshold, osc3TuneOffset, true,
                                                 juce::ModifierKeys::ctrlAltCommandModifiers);
}

KRV_Osc_Panel::~KRV_Osc_Panel()
{
    // The large look is this panel's own and goes before the knobs that use it.
    Osc2Detune.slider.setLookAndFeel (nullptr);
    Osc3Detune.slider.setLookAndFeel (nullptr);
}

void KRV_Osc_Panel::resized()
{
    // Each control is placed from its native rectangle on every resize.
    Osc1Range.filmStrip.setBounds (nativeToLocal (osc1RangeArea));
    Osc2Range.filmStrip.setBounds (nativeToLocal (osc2RangeArea));
    Osc3Range.filmStrip.setBounds (nativeToLocal (osc3RangeArea));
    Osc1Waveform.filmStrip.setBounds (nativeToLocal (osc1WaveformArea));
    Osc2Waveform.filmStrip.setBounds (nativeToLocal (osc2WaveformArea));
    Osc3Waveform.filmStrip.setBounds (nativeToLocal (osc3WaveformArea));
    Osc2Detune.slider.setBounds (nativeToLocal (osc2DetuneArea));
    Osc3Detune.slider.setBounds (nativeToLocal (osc3DetuneArea));
    Osc1PWM.slider.setBounds (nativeToLocal (osc1PWMArea));
    Osc3ControlState.button.setBounds (nativeToLocal (osc3ControlStateArea));
}
