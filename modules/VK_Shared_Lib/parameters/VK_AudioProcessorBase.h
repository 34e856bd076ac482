#pragma once

#include "VK_Parameter.h"

#include <array>
#include <atomic>
#include <vector>

namespace vantik
{
class MacroManager;

/** A lock-free ring of parameter pointers that carries changes to the audio thread.
    Only the audio thread drains it. Producers that may run concurrently (the message thread and
    host threads) push through pushShared, which serialises them among themselves; the audio
    thread's own pushes never wait. A parameter sits in its module's queues at most once. */
class ParameterChangeQueue
{
public:
    /** More than any module has parameters (a parameter sits in its module's queues at most once):
        the instrument has 609 host parameters in all. Every slot is touched as the ring goes round,
        so the ring is kept no larger than that: each module has two. */
    static constexpr int capacity = 1024;

    /** The ring's slots are left as they are: an entry is always written before it is read, and
        untouched slots cost a new module neither time nor memory. */
    ParameterChangeQueue() noexcept {}

    /** Single-producer push (the audio thread). Returns false when the parameter was already queued or the ring is full. */
    bool push (Parameter& p) noexcept;
    /** Push from one of several non-audio producers. */
    bool pushShared (Parameter& p) noexcept;
    /** Ticks every waiting parameter, oldest first; returns how many were ticked. */
    int drain (float numSamples);

    int getNumReady() const noexcept { return fifo.getNumReady(); }
    /** True when nothing waits (a push racing with the check may show at the next one). */
    bool isEmpty() const noexcept { return waiting.load (std::memory_order_acquire) == 0; }

private:
    bool write (Parameter* p) noexcept;

    juce::AbstractFifo fifo { capacity };
    std::atomic<int> waiting { 0 }; // entries written and not yet drained
    std::array<Parameter*, capacity> slots;
    std::array<Parameter*, capacity> drainBuffer;
    juce::SpinLock producerLock;

    JUCE_DECLARE_NON_COPYABLE (ParameterChangeQueue)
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
    bool hasQueuedChanges() const noexcept { return ! firstChangeQueue.isEmpty() || ! secondChangeQueue.isEmpty(); }

    /** Wires one engine parameter to this module and registers it. */
    void initialiseParameter (Parameter& parameter, std::function<void (float)> callback, juce::String parameterID);

    float getSampleRate() const noexcept { return sampleRate; }
    const std::vector<Parameter*>& getParameters() const noexcept { return parameters; }
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameterTree; }
    MacroManager* getMacroManager() const noexcept { return macroManager; }

protected:
    juce::AudioProcessorValueTreeState& parameterTree;
    std::vector<Parameter*> parameters;
    ParameterChangeQueue firstChangeQueue;
    ParameterChangeQueue secondChangeQueue;
    MacroManager* macroManager = nullptr;
    float sampleRate = 44100.0f;

    JUCE_DECLARE_NON_COPYABLE (AudioProcessorBase)
};
} // namespace vantik
