#pragma once

// The amplifier envelope of the front panel. In envelope type 0 its release knob is switched off
// and dimmed, as the filter panel's is. Created by the front panel. Message thread only.

#include "KRV_Panel_Modded_Params.h"

#include "gui/toolkit/TranslucentOverlay.h"

#include "VK_Shared_Lib/gui/VK_AsyncAudioParameterListener.h"

class KRV_Vca_Panel : public KRV_Panel_Modded_Params
{
public:
    KRV_Vca_Panel (juce::AudioProcessorValueTreeState& treeState, KRV_XMod_Panel& xmodPanel, juce::AudioProcessorEditor& editor);
    ~KRV_Vca_Panel() override;

    void resized() override;

    /** The knob's envelope-time travel from start to end seconds. */
    void setEnvSliderSkew (VK_ModdedComponentWrapper& wrapper, float start, float end);

    TranslucentOverlay releaseOverlay;
    VK_ModdedComponentWrapper vcaAttack, vcaDecay, vcaSustain, vcaRelease;
    vantik::AsyncAudioParameterListener envTypeListener;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRV_Vca_Panel)
};
