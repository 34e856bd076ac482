/*
 * Implements the XMod editor's processor-side actions without any component. lockedGroupFor maps a
 * lock property to its list of locked parameter IDs, and overlayChangeFor uses that list to decide
 * the overlay. clearModulation and clearAllModulation each open a new undo transaction and reset
 * sub-parameters through resetToDefault.
 */
#include "KRV_XModEditing.h"

#include "PluginProcessor.h"
#include "VK_Shared_Lib/parameters/VK_StateNodes.h"
#include "VK_Shared_Lib/parameters/VK_XModParameterIDs.h"
#include "VK_Shared_Lib/parameters/VK_XModProcessorParameterGenerator.h"
#include "synth/ParameterIDs.h"

namespace XModEditing
{
const juce::StringArray* lockedGroupFor (const juce::Identifier& property)
{
    namespace SN = Constants::StateNodes;
    // Built from ParameterIDs once, on the first call, and shared by every later call.
    static const juce::StringArray releaseGroup = ParameterIDs::getReleaseParamIDs();

    if (property == SN::ReverbLock)
        return &KRVAudioProcessor::reverbLockIDs;
    if (property == SN::DelayLock)
        return &KRVAudioProcessor::delayLockIDs;
    if (property == SN::ReleaseLock)
        return &releaseGroup;
    return nullptr;
}

OverlayChange overlayChangeFor (const juce::Identifier& property, const juce::var& newValue, const juce::String& selectedParamID)
{
    const auto* group = lockedGroupFor (property);

    // A tempo change hides the overlay. ReverbLock switched on while the selected ID is in
    // reverbLockIDs shows it. The same switch with a delay parameter selected keeps it as it is.
    if (group == nullptr)
        return OverlayChange::hide;

    if (! group->contains (selectedParamID))
        return OverlayChange::keep;

    return (bool) newValue ? OverlayChange::show : OverlayChange::hide;
}

void resetToDefault (juce::RangedAudioParameter& parameter)
{
    parameter.setValue (parameter.getDefaultValue());
    // Reads the value back after setting it, so listeners hear what the parameter actually holds.
    parameter.sendValueChangedMessageToListeners (parameter.getValue());
}

static void beginTransaction (juce::AudioProcessorValueTreeState& tree)
{
    // With no undo manager the resets still happen but are not grouped.
    if (tree.undoManager != nullptr)
        tree.undoManager->beginNewTransaction();
}

void clearModulation (juce::AudioProcessorValueTreeState& tree, const juce::String& baseParameterID)
{
    beginTransaction (tree);

    // A sub-parameter ID is the base ID plus a suffix, and any combination the tree lacks comes
    // back null and is skipped.
    for (const auto& suffix : vantik::XModParameterIDs::allSuffixes)
        if (auto* sub = tree.getParameter (baseParameterID + suffix))
            resetToDefault (*sub);
}

void clearAllModulation (juce::AudioProcessorValueTreeState& tree)
{
    beginTransaction (tree);

    for (const auto& child : tree.state)
    {
        // Each child of the state tree carries its parameter ID in its id property. Only modulator
        // sub-parameters pass the cast, so base values stay.
        auto* parameter = tree.getParameter (child.getProperty ("id").toString());

        if (parameter != nullptr && dynamic_cast<vantik::ModulatorParameterBase*> (parameter) != nullptr)
            resetToDefault (*parameter);
    }
}
} // namespace XModEditing
