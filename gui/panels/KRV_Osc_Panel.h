#pragma once

// The three oscillators: range and waveform selectors drawn as pointed knobs from film strips
// (the mouse wheel does not move them, so scrolling the panel never retunes a sound), the large
// tuning knobs of oscillators 2 and 3 (-8..+8 semitones, velocity-sensitive dragging for fine
// tuning, whole semitones while the stepped-tune modifier is held), the pulse width of
// oscillator 1 and the oscillator-3 control switch. Message thread only.

#include "KRV_Panel_Modded_Params.h"

#include "gui/toolkit/KRV_LargeKnob_LookAndFeel.h"

class KRV_Osc_Panel : public KRV_Panel_Modded_Params
{
public:
    KRV_Osc_Panel (juce::AudioProcessorValueTreeState& state, KRV_XMod_Panel& xmodPanel, juce::AudioProcessorEditor& editor);
    ~KRV_Osc_Panel() override;

    void resized() override;

    VK_FilmStripComponentWrapper Osc1Range, Osc2Range, Osc3Range, Osc1Waveform, Osc2Waveform, Osc3Waveform;
    VK_ModdedComponentWrapper Osc2Detune, Osc3Detune, Osc1PWM;
    SwitchWrapper Osc3ControlState;
    KRV_LargeKnob_LookAndFeel largeKnobLookAndFeel;

    static constexpr int selectorFrames = 6;

    // The native layout (x, y, width, height in the 2670-pixel-wide editor).
    static inline const juce::Rectangle<int> osc1RangeArea { 525, 500, 195, 195 }, osc2RangeArea { 525, 712, 195, 195 },
                                             osc3RangeArea { 525, 927, 195, 195 }, osc1WaveformArea { 907, 500, 195, 195 },
                                             osc2WaveformArea { 907, 712, 195, 195 }, osc3WaveformArea { 907, 927, 195, 195 },
                                             osc2DetuneArea { 687, 685, 255, 255 }, osc3DetuneArea { 687, 901, 255, 255 },
                                             osc1PWMArea { 720, 503, 189, 189 }, osc3ControlStateArea { 500, 841, 64, 135 };

    /** Velocity-sensitive dragging of the tuning knobs. */
    static constexpr double tuneSensitivity = 3.0;
    static constexpr int tuneThreshold = 1;
    static constexpr double osc2TuneOffset = 0.001, osc3TuneOffset = 0.0001;
};
