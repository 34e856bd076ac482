#include "VKJuce_UniversalPatchManager.h"
#include "VK_Shared_Lib/parameters/VK_ProcessorParameterBase.h"
#include "synth/ParameterIDs.h"

VKJuce_UniversalPatchManager::VKJuce_UniversalPatchManager (juce::AudioProcessorValueTreeState& tree)
    : parameterTree (tree)
{
}

VKJuce_UniversalPatchManager::~VKJuce_UniversalPatchManager()
{
    cancelPendingUpdate();
}

void VKJuce_UniversalPatchManager::restoreState (juce::ValueTree& state)
{
    listeners.call ([this] (Listener& l) { l.prePatchChange (this); });

    if (auto params = state.getChildWithName (paramDataID); params.isValid())
        restoreParameters (params);

    setCurrentPatch (state);
}

void VKJuce_UniversalPatchManager::restoreParameters (juce::ValueTree parameterData)
{
    for (const auto& child : parameterData)
    {
        auto* p = parameterTree.getParameter (child[Constants::StateNodes::ParameterID].toString());

        if (p == nullptr || ! child.hasProperty (Constants::StateNodes::ParameterValue))
            continue;

        if (auto* flags = vantik::ProcessorParameterBase::of (p))
            if (! flags->loadsFromPatch.load() || flags->locked.load())
                continue;

        const auto v = (float) child[Constants::StateNodes::ParameterValue];
        p->setValueNotifyingHost (p->convertTo0to1 (v));
    }
}

void VKJuce_UniversalPatchManager::setCurrentPatch (const juce::ValueTree& state)
{
    currentPatch = state.createCopy();
    triggerAsyncUpdate();
}

void VKJuce_UniversalPatchManager::handleAsyncUpdate()
{
    listeners.call ([this] (Listener& l) { l.patchChanged (this); });
}
