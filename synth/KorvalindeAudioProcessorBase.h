#pragma once

#include "VK_Shared_Lib/dsp/RynBasicArray.h"
#include "VK_Shared_Lib/parameters/VK_AudioProcessorBase.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UniversalPatchManager.h"

/** What every module of this instrument shares: the scratch bank, the patch manager it listens
    to, and a flag that is up while a patch is being loaded. */
class KorvalindeAudioProcessorBase : public vantik::AudioProcessorBase,
                                     public VKJuce_UniversalPatchManager::Listener
{
public:
    using ScratchBank = vantik::ScratchBank;

    KorvalindeAudioProcessorBase (juce::AudioProcessorValueTreeState& tree, float initialSampleRate, vantik::MacroManager* macros)
        : vantik::AudioProcessorBase (tree, initialSampleRate, macros)
    {
    }

    ~KorvalindeAudioProcessorBase() override
    {
        if (patchManager != nullptr)
            patchManager->removeListener (this);
    }

    virtual void setBuffers (ScratchBank& bank) { bufferBank = &bank; }
    void prePatchChange (VKJuce_UniversalPatchManager*) override
    {
        patchChangesBegun.fetch_add (1);
        patchChangePending.store (true);
    }
    void patchChanged (VKJuce_UniversalPatchManager*) override { patchChangePending.store (false); }
    virtual VKJuce_UniversalPatchManager* getPatchManager() { return patchManager; }

    bool isPatchChangePending() const noexcept { return patchChangePending.load(); }
    /** How many patch changes have begun (a restore of the state counts too). */
    int getPatchChangesBegun() const noexcept { return patchChangesBegun.load(); }

protected:
    ScratchBank* bufferBank = nullptr;
    VKJuce_UniversalPatchManager* patchManager = nullptr;
    std::atomic<bool> patchChangePending { false };
    std::atomic<int> patchChangesBegun { 0 };
};
