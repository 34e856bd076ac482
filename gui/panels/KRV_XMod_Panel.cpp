#include "KRV_XMod_Panel.h"

#include "KRV_XModEditing.h"

#include "PluginProcessor.h"
#include "gui/ImageHandler.h"
#include "synth/ParameterIDs.h"
#include "VK_Shared_Lib/gui/seams/VK_ModifierKeysSource.h"
#include "VK_Shared_Lib/parameters/VK_XModProcessorParameterGenerator.h"

namespace
{
juce::String firstSelectionFor (const vantik::XModClipboard& clipboard, juce::AudioProcessorValueTreeState& tree)
{
    if (clipboard.target != nullptr && KRV_XMod_Panel::isModulatable (tree, clipboard.target->getParameterID()))
        return clipboard.target->getParameterID();

    return KRV_XMod_Panel::firstSelection;
}
} // namespace

KRV_XMod_Panel::KRV_XMod_Panel (juce::AudioProcessorValueTreeState& parameters, juce::AudioProcessorEditor& ed,
                                KRVAudioProcessor& processor, vantik::XModClipboard& xModClipboard,
                                VKJuce_UPB_AlertManager& alerts)
    : KRV_GUI_Base (parameters, ed),
      alertManager (alerts),
      copyButton (Paths::Images.getImage (pushSwitchImage), Paths::Images.getImage (pushSwitchImage)),
      pasteButton (Paths::Images.getImage (pushSwitchImage), Paths::Images.getImage (pushSwitchImage)),
      clearButton (Paths::Images.getImage (pushSwitchImage), Paths::Images.getImage (pushSwitchImage)),
      syncSwitch (Paths::Images.getImage (syncOnImage), Paths::Images.getImage (syncOffImage)),
      clipboard (xModClipboard),
      patchManager (processor.getPatchManager()),
      processorData (processor.getProcessorTree())
{
    selectedParamID = firstSelectionFor (clipboard, treeState);

    lockOverlay.opacity = 0.4f;
    lockOverlay.hasRoundedCorners = false;

    copyButton.onClick = [this] { copyButtonClicked(); };
    pasteButton.onClick = [this] { clipboard.paste(); };
    clearButton.onClick = [this] { clearButtonClicked(); };

    for (auto* button : { &copyButton, &pasteButton, &clearButton })
    {
        button->setVisible (true);
        addChildComponent (*button);
    }

    initialiseSwitch (syncSwitch, ParameterIDs::XModSync, {}, false, false);

    if (patchManager != nullptr)
        patchManager->addListener (this);

    // Last child: while shown it lies over everything and takes every click.
    addChildComponent (lockOverlay);

    processorData.addListener (this);
}

KRV_XMod_Panel::~KRV_XMod_Panel()
{
    if (patchManager != nullptr)
        patchManager->removeListener (this);

    processorData.removeListener (this);
}

bool KRV_XMod_Panel::isModulatable (juce::AudioProcessorValueTreeState& tree, const juce::String& paramID)
{
    return dynamic_cast<vantik::XModProcessorParameterGenerator::ParameterBase*> (tree.getParameter (paramID)) != nullptr;
}

//==============================================================================
void KRV_XMod_Panel::updateAttachments (juce::StringRef paramID)
{
    const juce::String newID (paramID);

    // The editor always shows one of the modulatable parameters: anything else has no
    // sub-parameters to show, so it neither moves the selection nor the clipboard.
    if (newID == selectedParamID || ! isModulatable (treeState, newID))
        return;

    selectedParamID = newID;
    clipboard.setTarget (selectedParamID);

    // Lock changes still on their way from other threads happened before this selection, which hides the cover.
    pendingOverlayChanges.discard();
    lockOverlay.setVisible (false);
}

void KRV_XMod_Panel::patchChanged (VKJuce_UniversalPatchManager*)
{
    clearDisplays();
}

void KRV_XMod_Panel::clearDisplays()
{
}

//==============================================================================
void KRV_XMod_Panel::copyButtonClicked()
{
    vantik::XModClipboard::Entries state;

    // The sub-panels' order: the LFO's seven, then the envelope's seven.
    static const juce::StringArray order { ParameterIDs::LfoDepth, ParameterIDs::LfoRate, ParameterIDs::LfoFadeIn,
                                           ParameterIDs::LfoSampleHold, ParameterIDs::LfoSmoothing, ParameterIDs::LfoResync,
                                           ParameterIDs::LfoShape, ParameterIDs::EnvAmp, ParameterIDs::EnvVelocity,
                                           ParameterIDs::EnvAttack, ParameterIDs::EnvDecay, ParameterIDs::EnvSustainLevel,
                                           ParameterIDs::EnvSustainTime, ParameterIDs::EnvRelease };

    for (int i = 0; i < order.size(); ++i)
    {
        auto* sub = treeState.getParameter (selectedParamID + order[i]);
        state[(size_t) i] = { order[i], sub != nullptr ? sub->getValue() : 0.0f };
    }

    clipboard.filled = true;
    clipboard.entries = state;
}

void KRV_XMod_Panel::clearButtonClicked()
{
    const auto mods = vantik::gui::ModifierKeysSource::now();

    if (treeState.undoManager != nullptr)
        treeState.undoManager->beginNewTransaction();

    if (! mods.isCommandDown())
    {
        XModEditing::clearModulation (treeState, selectedParamID);
        return;
    }

    juce::Component::SafePointer<KRV_XMod_Panel> safeThis (this);

    alertManager.createAndShowAlert (
        [safeThis] (int buttonIndex) {
            if (buttonIndex != 0 || safeThis == nullptr)
                return;

            XModEditing::clearAllModulation (safeThis->treeState);
            safeThis->clearDisplays();
        },
        "Clear All X-Modulation",
        "Pressing Yes will clear all X-Modulation for every parameter. \n\nAre you sure you want to do this?",
        &alertLookAndFeel, "Yes", "Cancel", {}, false, false);
}

//==============================================================================
void KRV_XMod_Panel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        pendingOverlayChanges.post (property, tree[property]);
        return;
    }

    // Older changes from other threads come first.
    pendingOverlayChanges.applyAll();
    applyOverlayChange (property, tree[property]);
}

void KRV_XMod_Panel::applyOverlayChange (const juce::Identifier& property, const juce::var& value)
{
    switch (XModEditing::overlayChangeFor (property, value, selectedParamID))
    {
        case XModEditing::OverlayChange::show: lockOverlay.setVisible (true); break;
        case XModEditing::OverlayChange::hide: lockOverlay.setVisible (false); break;
        case XModEditing::OverlayChange::keep: break;
    }
}

void KRV_XMod_Panel::PendingOverlayChanges::post (const juce::Identifier& property, const juce::var& value)
{
    {
        const juce::ScopedLock sl (lock);
        changes.emplace_back (property, value);
    }
    triggerAsyncUpdate();
}

void KRV_XMod_Panel::PendingOverlayChanges::applyAll()
{
    std::vector<std::pair<juce::Identifier, juce::var>> waiting;
    {
        const juce::ScopedLock sl (lock);
        waiting.swap (changes);
    }

    for (const auto& [property, value] : waiting)
        owner.applyOverlayChange (property, value);
}

void KRV_XMod_Panel::PendingOverlayChanges::discard()
{
    const juce::ScopedLock sl (lock);
    changes.clear();
}

//==============================================================================
void KRV_XMod_Panel::resized()
{
    const auto native = [this] (juce::Rectangle<int> r) { return getLocalArea (&editor, r); };

    copyButton.setBounds (native (Layout::copyButton));
    pasteButton.setBounds (native (Layout::pasteButton));
    clearButton.setBounds (native (Layout::clearButton));
    syncSwitch.button.setBounds (native (Layout::syncSwitch));
    lockOverlay.setBounds (getLocalBounds());
}
