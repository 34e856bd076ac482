#pragma once

// The oscillator-modulation on switch. Message thread only.

#include "KRV_Panel_Modded_Params.h"

class KRV_OscMod_Panel : public KRV_Panel_Modded_Params
{
public:
    KRV_OscMod_Panel (juce::AudioProcessorValueTreeState& state, KRV_XMod_Panel& xmodPanel, juce::AudioProcessorEditor& editor);

    void resized() override;

    SwitchWrapper OscModState;

    /** The native layout (x, y, width, height in the 2670-pixel-wide editor). */
    static inline const juce::Rectangle<int> oscModStateArea { 413, 708, 135, 64 };
};
