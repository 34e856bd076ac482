#pragma once

// The XMod editor: shows and edits the 14 modulation sub-parameters (the parameter's own LFO and
// envelope) of one modulatable parameter at a time, the selected parameter. Pressing a modulatable
// knob anywhere in the editor selects its parameter through updateAttachments. Copy, Paste and
// Clear work on the selected parameter through the processor's clipboard, which also remembers
// the selection while the editor is closed; Clear with the Command key clears the modulation of
// every parameter after a confirmation. A translucent cover darkens the editor (and takes its
// clicks) while the selected parameter's group has just been locked.
//
// Message thread, except valueTreePropertyChanged: "processor_data" may be written from any
// thread, and a change made elsewhere reaches the cover through the message thread.

#include "KRV_XADSR_Panel.h"
#include "KRV_XLFO_Panel.h"

#include "gui/toolkit/KRV_GUI_Base.h"
#include "gui/toolkit/KRV_ImageButton.h"
#include "gui/toolkit/SwitchWrapper.h"
#include "gui/toolkit/TranslucentOverlay.h"

#include "VK_Shared_Lib/parameters/VK_XModClipboard.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_AlertManager.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_LookAndFeel.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UniversalPatchManager.h"

#include <utility>
#include <vector>

class KRVAudioProcessor;

class KRV_XMod_Panel : public KRV_GUI_Base,
                       public VKJuce_UniversalPatchManager::Listener,
                       public juce::ValueTree::Listener
{
public:
    KRV_XMod_Panel (juce::AudioProcessorValueTreeState& parameters, juce::AudioProcessorEditor& editor,
                    KRVAudioProcessor& processor, vantik::XModClipboard& clipboard,
                    VKJuce_UPB_AlertManager& alertManager);
    ~KRV_XMod_Panel() override;

    /** A patch was loaded: the selection stays, the displays return to rest. */
    void patchChanged (VKJuce_UniversalPatchManager*) override;

    /** The lock cover follows "processor_data" (see overlayChangeFor in KRV_XModEditing.h). */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** Selects the parameter whose modulation the editor shows and edits, and makes it the
        clipboard's target; hides the lock cover. The selected parameter again, or an identifier
        that is not one of the modulatable parameters, changes nothing. */
    void updateAttachments (juce::StringRef paramID);

    /** Returns the sub-panels' value displays to rest on the selected parameter's name. */
    void clearDisplays();

    /** The Clear button: resets the selected parameter's 14 sub-parameters in one undo step, or
        with the Command key held asks before resetting those of every parameter. */
    void clearButtonClicked();

    void resized() override;

    /** The parameter shown (always one of the modulatable parameters). */
    const juce::String& getSelectedParamID() const noexcept { return selectedParamID; }

    /** True when the identifier names a modulatable parameter of the tree (one with its own LFO and envelope). */
    static bool isModulatable (juce::AudioProcessorValueTreeState& tree, const juce::String& paramID);

    /** Where the controls sit in the editor's native layout (2670 pixels wide). */
    struct Layout
    {
        static inline const juce::Rectangle<int> copyButton { 773, 212, 40, 40 };
        static inline const juce::Rectangle<int> pasteButton { 773, 295, 40, 40 };
        static inline const juce::Rectangle<int> clearButton { 773, 379, 40, 40 };
        static inline const juce::Rectangle<int> syncSwitch { 758, 113, 70, 70 };
        /** The LFO sub-panel takes this share of the width from the left; the envelope sub-panel
            starts there and is as wide as the whole editor (its right part is clipped). */
        static constexpr float lfoShare = 0.55f;
    };

    static inline const juce::String pushSwitchImage { "KR2_PushSwitch.png" };
    static inline const juce::String syncOnImage { "KR2_Sync_On.png" };
    static inline const juce::String syncOffImage { "KR2_Sync_Off.png" };
    static inline const juce::String firstSelection { "Osc1Amp" };

    VKJuce_UPB_LookAndFeel alertLookAndFeel;
    VKJuce_UPB_AlertManager& alertManager;
    KRV_ImageButton copyButton, pasteButton, clearButton;
    SwitchWrapper syncSwitch;
    juce::String selectedParamID;
    vantik::XModClipboard& clipboard;
    VKJuce_UniversalPatchManager* patchManager = nullptr;
    KRV_XLFO_Panel lfoPanel;
    KRV_XADSR_Panel envPanel;
    TranslucentOverlay lockOverlay;
    juce::ValueTree& processorData;

private:
    void copyButtonClicked();
    /** Makes the cover follow one change of "processor_data" (message thread). */
    void applyOverlayChange (const juce::Identifier& property, const juce::var& value);

    /** Changes of "processor_data" made on other threads, in order, waiting for the message thread. */
    struct PendingOverlayChanges : juce::AsyncUpdater
    {
        explicit PendingOverlayChanges (KRV_XMod_Panel& p) : owner (p) {}
        ~PendingOverlayChanges() override { cancelPendingUpdate(); }

        void post (const juce::Identifier& property, const juce::var& value);
        /** Applies what is waiting, oldest first (message thread). */
        void applyAll();
        /** Forgets what is waiting (message thread). */
        void discard();
        void handleAsyncUpdate() override { applyAll(); }

        KRV_XMod_Panel& owner;
        juce::CriticalSection lock;
        std::vector<std::pair<juce::Identifier, juce::var>> changes;
    };
    PendingOverlayChanges pendingOverlayChanges { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRV_XMod_Panel)
};
