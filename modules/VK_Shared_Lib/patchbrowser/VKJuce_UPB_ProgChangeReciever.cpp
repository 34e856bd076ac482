#include "VKJuce_UPB_ProgChangeReciever.h"
#include "VKJuce_UPB_Identifiers.h"

VKJuce_UPB_ProgChangeReciever::VKJuce_UPB_ProgChangeReciever (juce::ValueTree& programChangeSlots)
    : slots (programChangeSlots)
{
}

VKJuce_UPB_ProgChangeReciever::~VKJuce_UPB_ProgChangeReciever()
{
    cancelPendingUpdate();
}

void VKJuce_UPB_ProgChangeReciever::handleProgramChange (int programNumber) noexcept
{
    chosenProgram.store (programNumber);
    triggerAsyncUpdate();
}

void VKJuce_UPB_ProgChangeReciever::processMidi (const juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;

        if (metadata.numBytes >= 2 && (data[0] & 0xf0) == 0xc0)
            handleProgramChange (data[1] & 0x7f);
    }
}

juce::ValueTree VKJuce_UPB_ProgChangeReciever::getChosenSlot() const
{
    const auto program = chosenProgram.load();
    return program >= 0 ? slots.getChild (program) : juce::ValueTree();
}

void VKJuce_UPB_ProgChangeReciever::handleAsyncUpdate()
{
    const auto name = getChosenSlot()[assignedPatchID].toString();

    if (name.isEmpty() || name == "Empty")
        return;

    if (callback)
        callback (name);
}
