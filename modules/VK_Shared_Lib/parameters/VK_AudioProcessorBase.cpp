#include "VK_AudioProcessorBase.h"

namespace vantik
{
void ParameterChangeQueue::addMember()
{
    ++members;
    const int needed = members + 1; // a ring keeps one slot free
    if (needed <= fifo.getTotalSize())
        return;

    const int size = (needed + growthStep - 1) / growthStep * growthStep;
    auto grownSlots = std::make_unique<Parameter*[]> ((size_t) size);

    // What waits moves to the front of the new ring, oldest first.
    int pending = 0;
    {
        const auto scope = fifo.read (fifo.getNumReady());
        for (int i = 0; i < scope.blockSize1; ++i)
            grownSlots[(size_t) pending++] = slots[(size_t) (scope.startIndex1 + i)];
        for (int i = 0; i < scope.blockSize2; ++i)
            grownSlots[(size_t) pending++] = slots[(size_t) (scope.startIndex2 + i)];
    }

    slots = std::move (grownSlots);
    fifo.setTotalSize (size);
    fifo.finishedWrite (pending);
}

bool ParameterChangeQueue::write (Parameter* p) noexcept
{
    const auto scope = fifo.write (1);

    if (scope.blockSize1 + scope.blockSize2 == 0)
        return false;

    slots[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = p;
    waiting.fetch_add (1, std::memory_order_release);
    if (sharedWaiting != nullptr)
        sharedWaiting->fetch_add (1, std::memory_order_release);
    return true; // the entry becomes readable here, counted in both
}

void ParameterChangeQueue::countWaitingIn (std::atomic<int>& shared) noexcept
{
    sharedWaiting = &shared;
    shared.fetch_add (waiting.load());
}

bool ParameterChangeQueue::push (Parameter& p) noexcept
{
    if (p.isQueued.exchange (true))
        return false;

    if (write (&p))
        return true;

    p.isQueued.store (false);
    return false;
}

bool ParameterChangeQueue::pushShared (Parameter& p) noexcept
{
    if (p.isQueued.exchange (true))
        return false;

    const juce::SpinLock::ScopedLockType sl (producerLock);

    if (write (&p))
        return true;

    p.isQueued.store (false);
    return false;
}

int ParameterChangeQueue::drain (float numSamples)
{
    const auto n = fifo.getNumReady();

    if (n <= 0)
        return 0;

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToRead (n, start1, size1, start2, size2);
    const int taken = size1 + size2;
    waiting.fetch_sub (taken, std::memory_order_relaxed);

    if (sharedWaiting != nullptr)
        sharedWaiting->fetch_sub (taken, std::memory_order_relaxed);

    // Drained in place: each entry's slot is given back before its parameter ticks, so a tick that
    // queues a parameter again (its own or another member) finds room as long as every member
    // waits at most once, without a second array to copy the entries into first.
    for (int i = 0; i < taken; ++i)
    {
        auto* p = slots[(size_t) (i < size1 ? start1 + i : start2 + (i - size1))];
        fifo.finishedRead (1);

        if (p != nullptr)
        {
            p->isQueued.store (false);
            p->tick (numSamples);
        }
    }

    return taken;
}

//==============================================================================
AudioProcessorBase::AudioProcessorBase (juce::AudioProcessorValueTreeState& tree, float initialSampleRate, MacroManager* macros)
    : parameterTree (tree), macroManager (macros), sampleRate (initialSampleRate)
{
}

AudioProcessorBase::~AudioProcessorBase() = default;

void AudioProcessorBase::setSampleRate (float rate)
{
    sampleRate = rate;

    for (auto* p : parameters)
        p->setSampleRate (rate);
}

void AudioProcessorBase::updateParameters (int numSamples)
{
    for (auto* p : parameters)
        p->tick ((float) numSamples);
}

void AudioProcessorBase::processParameterChangeQueue (int numSamples)
{
    // An empty queue shows in one atomic read (an entry being pushed right now waits for the next drain).
    if (! changeQueues.first.isEmpty())
        changeQueues.first.drain ((float) numSamples);
    if (! changeQueues.second.isEmpty())
        changeQueues.second.drain ((float) numSamples);
}

void AudioProcessorBase::initialiseParameter (Parameter& parameter, ValueCallback callback, juce::String parameterID)
{
    followAudioThread();
    parameter.valueCallback = std::move (callback);
    parameter.setSampleRate (sampleRate);
    parameter.attachToValueTreeParameter (parameterTree, parameterID);
    changeQueues.first.addMember();
    changeQueues.second.addMember();
    parameter.queues = &changeQueues;
    parameters.push_back (&parameter);
}
} // namespace vantik
