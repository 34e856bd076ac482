#pragma once

// The source mixer of the front panel: the levels of the three oscillators, the external input
// and the noise, their on switches and the white/pink choice of the noise. The oscillator and
// external-input levels read in decibels. Message thread only.

#include "KRV_Panel_Modded_Params.h"

class KRV_Mixer_Panel : public KRV_Panel_Modded_Params
{
public:
    KRV_Mixer_Panel (juce::AudioProcessorValueTreeState& state, KRV_XMod_Panel& xmodPanel, juce::AudioProcessorEditor& editor);

    void resized() override;

    VK_ModdedComponentWrapper Osc1Amp, Osc2Amp, Osc3Amp, ExternalInputAmp, NoiseAmp;
    SwitchWrapper Osc1State, Osc2State, Osc3State, NoiseState;
    SwitchWrapper PinkNoiseState;
    SwitchWrapper ExternalInputState;

    // The native layout (x, y, width, height in the 2670-pixel-wide editor).
    static inline const juce::Rectangle<int> osc1AmpArea { 1111, 503, 189, 189 }, osc2AmpArea { 1111, 715, 189, 189 },
                                             osc3AmpArea { 1111, 934, 189, 189 }, externalInputAmpArea { 1428, 612, 189, 189 },
                                             noiseAmpArea { 1428, 825, 189, 189 }, osc1StateArea { 1297, 566, 135, 64 },
                                             osc2StateArea { 1297, 780, 135, 64 }, osc3StateArea { 1297, 997, 135, 64 },
                                             noiseStateArea { 1297, 888, 135, 64 }, pinkNoiseStateArea { 1622, 847, 64, 135 },
                                             externalInputStateArea { 1297, 674, 135, 64 };
};
