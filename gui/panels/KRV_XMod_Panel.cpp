/*
 * Hosts the XMod editor: the LFO and envelope sub-panels, copy, paste and clear buttons, a sync
 * switch and a lock overlay. Both sub-panels share selectedParamID by reference. updateAttachments
 * moves the selection to a new modulatable parameter and re-binds both sub-panels and the
 * clipboard target. The panel listens to the patch manager to refresh the displays on a patch
 * change. It also listens to the processor data tree, whose lock switches show or hide the overlay
 * through XModEditing::overlayChangeFor, with changes from other threads queued in
 * PendingOverlayChanges and applied before later message-thread changes.
 */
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
    // Starts on the clipboard's target when that parameter is modulatable, and on firstSelection
    // otherwise.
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
      selectedParamID (firstSelectionFor (xModClipboard, parameters)),
      clipboard (xModClipboard),
      patchManager (processor.getPatchManager()),
      lfoPanel (parameters, ed, selectedParamID),
      envPanel (parameters, ed, selectedParamID),
      processorData (processor.getProcessorTree())
{
    // A 40% cover with square corners, stretched over the whole panel in resized.
    lockOverlay.opacity = 0.4f;
    lockOverlay.hasRoundedCorners = false;

    for (auto* subPanel : std::initializer_list<juce::Component*> { &lfoPanel, &envPanel })
    {
        subPanel->setVisible (true);
        addChildComponent (*subPanel);
    }

    copyButton.onClick = [this] { copyButtonClicked(); };
    pasteButton.onClick = [this] { clipboard.paste(); };
    clearButton.onClick = [this] { clearButtonClicked(); };

    for (auto* button : { &copyButton, &pasteButton, &clearButton })
    {
        button->setVisible (true);
        addChildComponent (*button);
    }

    initialiseSwitch (syncSwitch, ParameterIDs::XModSync, {}, false, false);

    // patchManager may be null, so the destructor checks it again before removing the listener.
    if (patchManager != nullptr)
        patchManager->addListener (this, false);

    // Last child: while shown it lies over everything and takes every click.
    addChildComponent (lockOverlay);

    // Registered once every child exists, because a property change can touch lockOverlay straight
    // away.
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
    // A parameter counts as modulatable only if it is an XMod generator parameter. A missing ID
    // gives null and therefore false.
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

    // The sub-panels hold selectedParamID by reference, so it is assigned first and their
    // updateAttachments then see the new ID.
    selectedParamID = newID;
    lfoPanel.updateAttachments();
    envPanel.updateAttachments();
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
    // At rest a display names the parameter whose modulation the controls edit: the selected one.
    auto* named = treeState.getParameter (selectedParamID + ParameterIDs::LfoDepth);

    for (auto* subPanel : std::initializer_list<KRV_XMod_Panel_Base*> { &lfoPanel, &envPanel })
    {
        if (auto& display = subPanel->display; display != nullptr && named != nullptr)
        {
            display->currentParameter = named;
            display->currentValue = named->convertFrom0to1 (named->getValue());
            // Runs the display's timer callback at once with the new parameter and value.
            display->timerCallback();
        }
    }
}

//==============================================================================
void KRV_XMod_Panel::copyButtonClicked()
{
    // Filled locally: the LFO writes slots 0 to 6 and returns 7, the envelope continues from there
    // to 13, and only then does the shared clipboard take the whole set.
    vantik::XModClipboard::Entries state;

    // The LFO's seven from index 0, then the envelope's seven.
    envPanel.writeStateToClipboard (state, lfoPanel.writeStateToClipboard (state, 0));

    clipboard.filled = true;
    clipboard.entries = state;
}

void KRV_XMod_Panel::clearButtonClicked()
{
    // With Command held, every parameter is cleared after a confirmation. Without it, only the
    // selected parameter's sub-parameters are reset, at once.
    const auto mods = vantik::gui::ModifierKeysSource::now();

    if (treeState.undoManager != nullptr)
        treeState.undoManager->beginNewTransaction();

    if (! mods.isCommandDown())
    {
        XModEditing::clearModulation (treeState, selectedParamID);
        return;
    }

    // The alert answers later, possibly after the panel is gone, in which case the SafePointer is
    // null and the callback does nothing.
    juce::Component::SafePointer<KRV_XMod_Panel> safeThis (this);

    alertManager.createAndShowAlert (
        [safeThis] (int buttonIndex) {
            // Only button index 0 goes on to clear, and any other answer leaves every value as is.
            if (buttonIndex != 0 || safeThis == nullptr)
                return;

            XModEditing::clearAllModulation (safeThis->treeState);
            // Refreshes the displays, which still show values from before the reset.
            safeThis->clearDisplays();
        },
        "Clear All X-Modulation",
        "Pressing Yes will clear all X-Modulation for every parameter. \n\nAre you sure you want to do this?",
        &alertLookAndFeel, "Yes", "Cancel", {}, false, false);
}

//==============================================================================
void KRV_XMod_Panel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The tree can change on any thread. Off the message thread the change is queued with its
    // current value, and no component is touched.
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
        // The lock guards only the vector, and triggerAsyncUpdate runs after it is released.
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
        // The queue is swapped out under the lock, so the changes are applied, touching
        // components, without holding it. Posts made meanwhile land in the fresh vector.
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
    // getLocalArea maps a rectangle from the editor's coordinates into this panel's, so the Layout
    // rectangles are given in editor coordinates.
    const auto native = [this] (juce::Rectangle<int> r) { return getLocalArea (&editor, r); };

    // The LFO sub-panel takes the left lfoShare fraction of the width.
    lfoPanel.setBoundsRelative (0.0f, 0.0f, Layout::lfoShare, 1.0f);
    envPanel.setBoundsRelative (Layout::lfoShare, 0.0f, 1.0f, 1.0f);

    copyButton.setBounds (native (Layout::copyButton));
    pasteButton.setBounds (native (Layout::pasteButton));
    clearButton.setBounds (native (Layout::clearButton));
    syncSwitch.button.setBounds (native (Layout::syncSwitch));
    // The overlay spans the whole panel, so while shown it covers both sub-panels and every
    // button.
    lockOverlay.setBounds (getLocalBounds());
}
