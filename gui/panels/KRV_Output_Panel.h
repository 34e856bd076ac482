#pragma once

// The output gain (in decibels) and pan knobs of the front panel. Created by the front panel.
// Message thread only.

#include "KRV_Panel_Modded_Params.h"

class KRV_Output_Panel : public KRV_Panel_Modded_Params
{
public:
    KRV_Output_Panel (juce::AudioProcessorValueTreeState& treeState, KRV_XMod_Panel& xmodPanel, juce::AudioProcessorEditor& editor);
    ~KRV_Output_Panel() override;

    void resized() override;

    VK_ModdedComponentWrapper outputGain, outputPan;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRV_Output_Panel)
};
