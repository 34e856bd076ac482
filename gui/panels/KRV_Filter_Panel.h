#pragma once

// The ladder filter's corner of the front panel: cutoff, emphasis and contour amount, the filter
// envelope, the filter-type and envelope-type rockers, and the modulation and keyboard-control
// rockers. In envelope type 0 the release knob is switched off and dimmed, and the panel publishes
// the state as "ReleaseLock" in the processor tree, which the processor's locking, the performance
// panel and the XMod editor follow. Created by the front panel. Message thread only.

#include "KRV_Panel_Modded_Params.h"

#include "gui/toolkit/SwitchWrapper.h"
#include "gui/toolkit/TranslucentOverlay.h"

#include "VK_Shared_Lib/gui/VK_AsyncAudioParameterListener.h"

class KRV_Filter_Panel : public KRV_Panel_Modded_Params
{
public:
    KRV_Filter_Panel (juce::AudioProcessorValueTreeState& treeState, KRV_XMod_Panel& xmodPanel,
                      juce::AudioProcessorEditor& editor, juce::ValueTree& processorData);
    ~KRV_Filter_Panel() override;

    void resized() override;

    /** The knob's envelope-time travel from start to end seconds. */
    void setEnvSliderSkew (VK_ModdedComponentWrapper& wrapper, float start, float end);

    /** The cutoff text: whole hertz, halves rounded away from zero. */
    static juce::String frequencyText (double hertz);

    TranslucentOverlay releaseOverlay;
    juce::AudioProcessorValueTreeState& parameters;
    juce::ValueTree& processorData;
    VK_ModdedComponentWrapper filterFrequency, filterEmphasis, filterContour;
    SwitchWrapper filterType, envType;
    VK_ModdedComponentWrapper filterAttack, filterDecay, filterSustain, filterRelease;
    SwitchWrapper filterModState, keyboardControl1, keyboardControl2;
    vantik::AsyncAudioParameterListener envTypeListener;

private:
    void envTypeChanged (float value);
    /** False while the constructor brings the lock up to date, which records no undo step. */
    bool releaseLockIsAnEdit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRV_Filter_Panel)
};
