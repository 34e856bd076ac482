#pragma once

// The instrument's XMod display: the Sintony font at a larger size, a soft glow while highlighted,
// and the resting text taken from the first oscillator's level. Message thread only (see
// XMod_Parameter_Display).

#include "XMod_Parameter_Display.h"

class KRV_XMod_Parameter_Display : public vantik::gui::XMod_Parameter_Display
{
public:
    KRV_XMod_Parameter_Display (juce::AudioProcessorValueTreeState& treeState, XModType type);

    void resized() override;

    /** whitesmoke a quarter of the way towards the instrument's blue. */
    static juce::Colour glowColour();

    juce::GlowEffect labelGlow;
};
