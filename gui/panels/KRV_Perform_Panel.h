#pragma once

// The performance corner left of the keyboard: the pitch-bend wheel (springs back to its centre
// when released) and the modulation wheel, the vintage knob, the pitch-bend range display with its
// padlock, the decay and hold switches, and undo and redo of the editor's parameter changes.
//
// It follows two flags of the processor tree: "BendRangeLock" (its own padlock; while on, the range
// display is covered) and "ReleaseLock" (written by the filter panel; while off, the decay switch
// is covered). That tree is also written from other threads; the panel's visible reactions are
// always carried out on the message thread. Created by the front panel.

#include "DisplayWrapper.h"
#include "KRV_Panel_Modded_Params.h"

#include "gui/toolkit/KRV_FilmStripImage.h"
#include "gui/toolkit/KRV_ImageButton.h"
#include "gui/toolkit/SwitchWrapper.h"
#include "gui/toolkit/TranslucentOverlay.h"

class KRV_Perform_Panel : public KRV_Panel_Modded_Params,
                          public juce::ValueTree::Listener
{
public:
    /** The pitch-bend wheel: a film strip that returns its parameter to the centre on release. */
    class PitchBendSlider : public KRV_FilmStripImage
    {
    public:
        PitchBendSlider (juce::AudioProcessorValueTreeState& state, juce::Image strip);

        void mouseUp (const juce::MouseEvent& e) override;

        juce::RangedAudioParameter* pitchBendParameter = nullptr;
    };

    KRV_Perform_Panel (juce::AudioProcessorValueTreeState& treeState, KRV_XMod_Panel& xmodPanel,
                       juce::AudioProcessorEditor& editor, juce::ValueTree& processorData);
    ~KRV_Perform_Panel() override;

    /** "BendRangeLock" sets the padlock and covers the range display; "ReleaseLock" off covers the
        decay switch. Called on the thread that changed the tree; other threads are passed on. */
    virtual void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    void resized() override;

    juce::AudioProcessorValueTreeState& parameters;
    juce::ValueTree& processorData;
    VK_FilmStripComponentWrapper modWheel;
    VK_ModdedComponentWrapper vintage;
    DisplayWrapper pitchBendRange;
    SwitchWrapper bendRangeLock;
    TranslucentOverlay bendRangeOverlay, decayOverlay;
    SwitchWrapper decayMode, midiHold;
    KRV_ImageButton undoButton, redoButton;
    PitchBendSlider pitchBendWheel;
    std::unique_ptr<vantik::gui::SliderAttachment> pitchBendAttachment;

private:
    /** Shows the flags of the processor tree (message thread). */
    void showFlag (const juce::Identifier& property);

    /** Carries flag changes made on other threads over to the message thread. */
    struct FlagRelay : juce::AsyncUpdater
    {
        explicit FlagRelay (KRV_Perform_Panel& p) : panel (p) {}
        void handleAsyncUpdate() override;
        KRV_Perform_Panel& panel;
    } flagRelay { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRV_Perform_Panel)
};
