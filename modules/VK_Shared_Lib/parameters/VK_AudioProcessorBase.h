#pragma once

#include "VK_Parameter.h"

#include <atomic>
#include <memory>
#include <vector>

namespace vantik
{
class MacroManager;

/** A lock-free ring of parameter pointers that carries changes to the audio thread.
    Only the audio thread drains it. Producers that may run concurrently (the message thread and
    host threads) push through pushShared, which serialises them among themselves; the audio
    thread's own pushes never wait. A parameter sits in its module's queues at most once, so a ring
    with room for every parameter that pushes into it never fills: each such parameter is counted
    with addMember when it is wired, and the ring grows to hold them all. */
class ParameterChangeQueue
{
public:
    ParameterChangeQueue() noexcept = default;

    /** Makes room for one more parameter that pushes into this queue; what waits in it stays, in
        order. Allocates: only while the module is built and wires its parameters, before any other
        thread can push or drain. */
    void addMember();
    /** The parameters counted with addMember. */
    int getNumMembers() const noexcept { return members; }
    /** How many parameters the ring holds at once (at least the members). */
    int getCapacity() const noexcept { return fifo.getTotalSize() - 1; }

    /** Single-producer push (the audio thread). Returns false when the parameter was already queued or the ring is full. */
    bool push (Parameter& p) noexcept;
    /** Push from one of several non-audio producers. */
    bool pushShared (Parameter& p) noexcept;
    /** Ticks every waiting parameter, oldest first; returns how many were ticked. */
    int drain (float numSamples);

    int getNumReady() const noexcept { return fifo.getNumReady(); }
    /** True when nothing waits (a push racing with the check may show at the next one). */
    bool isEmpty() const noexcept { return waiting.load (std::memory_order_acquire) == 0; }

    /** Counts this queue's waiting entries in a count shared with other queues too, so that one
        read tells whether anything waits in any of them: each entry is counted there before a
        drain can see it and uncounted when drained, so the shared count is 0 only while nothing
        waits in any of its queues. What waits already is counted at once. Only while the module
        is built, before another thread can push or drain. */
    void countWaitingIn (std::atomic<int>& shared) noexcept;

private:
    bool write (Parameter* p) noexcept;

    /** The ring grows in steps of this many slots, so that wiring a module's parameters one by one
        allocates a few times rather than once per parameter. */
    static constexpr int growthStep = 32;

    juce::AbstractFifo fifo { 1 }; // no slot until the first member
    std::atomic<int> waiting { 0 }; // entries written and not yet drained
    std::atomic<int>* sharedWaiting = nullptr; // the same, summed over a group of queues
    std::unique_ptr<Parameter*[]> slots;
    int members = 0;
    juce::SpinLock producerLock;

    JUCE_DECLARE_NON_COPYABLE (ParameterChangeQueue)
};

/** A module's two change queues: the first takes changes made off the audio thread, the second the
    audio thread's own (ramps and modulation that keep a parameter moving). Every engine parameter
    wired to the module points at the pair. */
struct ChangeQueues
{
    ParameterChangeQueue first;
    ParameterChangeQueue second;
    /** The audio thread that drains them: the one of the processor whose tree the module follows
        (set when the module wires its first parameter, once that processor is whole). */
    AudioThread* audioThread = &AudioThread::shared();
};

/** Base of every sound-engine module: owns the list of engine parameters, wires them to the
    module and carries their changes to the audio thread through two change queues. */
class AudioProcessorBase
{
public:
    AudioProcessorBase (juce::AudioProcessorValueTreeState& tree, float initialSampleRate, MacroManager* macros);
    virtual ~AudioProcessorBase();

    /** Stores the rate and hands it to every registered parameter. */
    virtual void setSampleRate (float rate);
    /** Ticks every registered parameter. */
    virtual void updateParameters (int numSamples);
    /** Drains the first change queue, then the second (audio thread only). */
    virtual void processParameterChangeQueue (int numSamples);
    /** True while a change waits in either change queue (the next drain would tick something). */
    bool hasQueuedChanges() const noexcept { return ! changeQueues.first.isEmpty() || ! changeQueues.second.isEmpty(); }
    /** Counts the changes waiting in both change queues in a count shared with other modules (see
        ParameterChangeQueue::countWaitingIn): while the module is built only. */
    void countQueuedChangesIn (std::atomic<int>& shared) noexcept
    {
        changeQueues.first.countWaitingIn (shared);
        changeQueues.second.countWaitingIn (shared);
    }

    /** Wires one engine parameter to this module and registers it. */
    void initialiseParameter (Parameter& parameter, ValueCallback callback, juce::String parameterID);

    float getSampleRate() const noexcept { return sampleRate; }
    const std::vector<Parameter*>& getParameters() const noexcept { return parameters; }
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameterTree; }
    MacroManager* getMacroManager() const noexcept { return macroManager; }

protected:
    juce::AudioProcessorValueTreeState& parameterTree;
    std::vector<Parameter*> parameters;
    ChangeQueues changeQueues;
    MacroManager* macroManager = nullptr;
    float sampleRate = 44100.0f;

    /** Takes the audio thread of the processor whose tree the module follows, for its queues. */
    void followAudioThread() noexcept { changeQueues.audioThread = &AudioThread::of (parameterTree.processor); }

    JUCE_DECLARE_NON_COPYABLE (AudioProcessorBase)
};
} // namespace vantik
