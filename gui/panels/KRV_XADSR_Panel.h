#pragma once

// The XMod editor's envelope sub-panel: amount and velocity knobs, attack, decay, slope start,
// slope time and release faders, all editing the envelope of the selected modulatable parameter,
// with the envelope value display above them. Message thread only.

#include "KRV_XMod_Panel_Base.h"

class KRV_XADSR_Panel : public KRV_XMod_Panel_Base
{
public:
    KRV_XADSR_Panel (juce::AudioProcessorValueTreeState& treeState, juce::AudioProcessorEditor& editor, juce::String& selectedParamID);

    /** Amount, velocity, attack, decay, slope start, slope time, release. */
    int writeStateToClipboard (ClipboardState& state, int first) override;
    void resized() override;

    VK_XModComponentWrapper envAmp, envVelocity, envAttack, envDecay, envSustainLevel, envSustainTime, envRelease;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRV_XADSR_Panel)
};
