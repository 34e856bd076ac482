#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include "VK_Shared_Lib/threads/VK_CallbackGate.h"

#include <atomic>
#include <functional>

/** Turns MIDI program changes into patch selections through the 128 program-change slots.

    The audio thread only records the program number in an atomic: it posts no message, takes no
    lock and allocates nothing. The message thread polls that number (a timer, every
    pollIntervalMs) and reads the slots tree there, where the slot's "assigned_patch" goes to the
    callback. A free slot ("Empty") and a program beyond the last slot select nothing. Several
    program changes before the message thread looks select the last one's patch, once. */
class VKJuce_UPB_ProgChangeReciever
{
public:
    /** How often the message thread looks for a new program number. */
    static constexpr int pollIntervalMs = 25;

    /** The slots tree is held by reference: the receiver always reads the tree the owner holds now. */
    explicit VKJuce_UPB_ProgChangeReciever (juce::ValueTree& programChangeSlots);
    ~VKJuce_UPB_ProgChangeReciever();

    /** Audio thread: records a program number (0 to 127) for the message thread. */
    void handleProgramChange (int programNumber) noexcept;

    /** Audio thread: handleProgramChange for every program change of the buffer, on any channel. */
    void processMidi (const juce::MidiBuffer& midi) noexcept;

    /** True while a program number waits for the message thread. Any thread. */
    bool isProgramPending() const noexcept { return pendingProgram.load() >= 0; }

    /** The slot of the last program change taken over by the message thread, or the invalid tree. */
    juce::ValueTree getChosenSlot() const;

    /** Message thread: takes over the waiting program number, if any, and passes its slot's patch
        name to the callback. The timer calls it; tests may call it directly. */
    void deliverPendingProgram();

    /** The owner's callback gate: the poll runs through it from now on. */
    void useCallbackGate (std::shared_ptr<vantik::CallbackGate> gate) { pollTimer.setGate (std::move (gate)); }

    /** Receives the chosen slot's patch name on the message thread (never "Empty"). */
    std::function<void (const juce::String&)> callback = [] (const juce::String&) {};

private:
    juce::ValueTree& slots;
    /** Written by the audio thread, taken (and set back to -1) by the message thread. */
    std::atomic<int> pendingProgram { -1 };
    /** The message thread's own copy of the last program taken over. */
    int chosenProgram = -1;
    /** Polls pendingProgram; declared last, so that it stops before anything it reads goes. */
    vantik::GatedTimer pollTimer { [this] { deliverPendingProgram(); } };

    JUCE_DECLARE_NON_COPYABLE (VKJuce_UPB_ProgChangeReciever)
};
