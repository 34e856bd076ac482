#pragma once

// The delay panel of the extended strip: amount, feedback, left and right times (tempo-synced
// while DelaySync is on), on switch, direction mode, the left/right link and the padlock.
//
// The link: two extra attachments cross-bind the time knobs (the left knob also drives DelayTimeR,
// the right knob DelayTimeL). They are active only while DelayLink is on, so turning one time then
// moves the other to the same position. Before a patch loads they are made inactive, so a load
// never copies one time onto the other; the next DelayLink value (every load announces it) sets
// them again. Message thread only, but for prePatchChange: it runs on the thread that restores
// (a host's thread inside setStateInformation) and only switches the attachments' atomic flags.

#include "KRV_FX_Panel_Base.h"
#include "KRV_Panel_Modded_Params.h"

#include "VK_Shared_Lib/gui/VK_AsyncAudioParameterListener.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UniversalPatchManager.h"

#include <memory>

class KRV_Delay_Panel : public KRV_Panel_Modded_Params,
                        public KRV_FX_Panel_Base,
                        public VKJuce_UniversalPatchManager::Listener
{
public:
    /** The parameters the delay's padlock keeps when a patch loads. */
    static juce::StringArray lockedIDs();

    KRV_Delay_Panel (juce::AudioProcessorValueTreeState& state, KRV_XMod_Panel& xmod, juce::AudioProcessorEditor& editor,
                     juce::ValueTree& processorTree);
    ~KRV_Delay_Panel() override;

    /** A patch is about to load: the link stops copying until the next DelayLink value. Any thread. */
    void prePatchChange (VKJuce_UniversalPatchManager*) override;

    void resized() override;
    void paint (juce::Graphics&) override {}

    bool isLinkActive() const noexcept;

    juce::AudioProcessorValueTreeState& parameters;
    VK_ModdedComponentWrapper delayAmount, delayFeedback, delayTimeL, delayTimeR;
    SwitchWrapper delayState, delayLink, delayMode, delaySync;
    vantik::AsyncAudioParameterListener linkListener;
    std::unique_ptr<vantik::gui::SliderAttachment> linkTimeLAttachment, linkTimeRAttachment;

private:
    VKJuce_UniversalPatchManager* findPatchManager() const;

    JUCE_DECLARE_NON_COPYABLE (KRV_Delay_Panel)
};
