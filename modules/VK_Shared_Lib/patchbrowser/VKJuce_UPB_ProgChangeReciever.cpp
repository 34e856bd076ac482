/*
 * Carries a MIDI program number from the audio thread to the message thread. processMidi and
 * handleProgramChange only store it in an atomic, and the poll timer's deliverPendingProgram swaps
 * it out, keeps it as the chosen program and hands that slot's patch name to the callback.
 */
#include "VKJuce_UPB_ProgChangeReciever.h"
#include "VKJuce_UPB_Identifiers.h"

VKJuce_UPB_ProgChangeReciever::VKJuce_UPB_ProgChangeReciever (juce::ValueTree& programChangeSlots)
    : slots (programChangeSlots)
{
    pollTimer.startTimer (pollIntervalMs);
}

VKJuce_UPB_ProgChangeReciever::~VKJuce_UPB_ProgChangeReciever()
{
    pollTimer.stopTimer();
}

void VKJuce_UPB_ProgChangeReciever::handleProgramChange (int programNumber) noexcept
{
    // The mask keeps the number in 0 to 127, so 200 arrives as 72.
    pendingProgram.store (programNumber & 0x7f);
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
    return chosenProgram >= 0 ? slots.getChild (chosenProgram) : juce::ValueTree();
}

void VKJuce_UPB_ProgChangeReciever::deliverPendingProgram()
{
    // exchange reads and resets in one step, so a number stored just after is kept for the next
    // poll.
    const auto program = pendingProgram.exchange (-1);

    if (program < 0)
        return;

    chosenProgram = program;
    // A program past the last slot gives the invalid tree, whose name reads empty and selects
    // nothing.
    const auto name = getChosenSlot()[assignedPatchID].toString();

    if (name.isEmpty() || name == "Empty")
        return;

    if (callback)
        callback (name);
}
