#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

/** Turns MIDI program changes into patch selections through the 128 program-change slots.

    The audio thread only records the program number (an atomic) and triggers the receiver; the
    slots tree is read on the message thread, where the slot's "assigned_patch" goes to the
    callback. A free slot ("Empty") and a program beyond the last slot select nothing. Several
    program changes before the message thread runs select the last one's patch, once. */
class VKJuce_UPB_ProgChangeReciever : public juce::AsyncUpdater
{
public:
    /** The slots tree is held by reference: the receiver always reads the tree the owner holds now. */
    explicit VKJuce_UPB_ProgChangeReciever (juce::ValueTree& programChangeSlots);
    ~VKJuce_UPB_ProgChangeReciever() override;

    /** Audio thread: records a program number (0 to 127) and asks the message thread to act on it. */
    void handleProgramChange (int programNumber) noexcept;

    /** Audio thread: handleProgramChange for every program change of the buffer, on any channel. */
    void processMidi (const juce::MidiBuffer& midi) noexcept;

    /** The slot of the last program change (message thread), or the invalid tree. */
    juce::ValueTree getChosenSlot() const;

    void handleAsyncUpdate() override;

    /** Receives the chosen slot's patch name on the message thread (never "Empty"). */
    std::function<void (const juce::String&)> callback = [] (const juce::String&) {};

private:
    juce::ValueTree& slots;
    std::atomic<int> chosenProgram { -1 };

    JUCE_DECLARE_NON_COPYABLE (VKJuce_UPB_ProgChangeReciever)
};
