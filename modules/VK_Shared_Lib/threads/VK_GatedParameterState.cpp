#include "VK_GatedParameterState.h"

#include <condition_variable>
#include <mutex>

namespace vantik
{
struct TimersHeldWhileBuilding::Hold final : juce::Timer
{
    void timerCallback() override
    {
        {
            std::unique_lock<std::mutex> lock (mutex);
            releasedCondition.wait (lock, [this] { return released; });
        }
        stopTimer();
    }

    std::mutex mutex;
    std::condition_variable releasedCondition;
    bool released = false;
};

TimersHeldWhileBuilding::TimersHeldWhileBuilding()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->isThisTheMessageThread())
        return;

    // Due at once: the message thread calls the timers in the order they fall due, so any timer
    // started after this one waits behind it.
    hold = std::make_shared<Hold>();
    hold->startTimer (1);
}

TimersHeldWhileBuilding::~TimersHeldWhileBuilding()
{
    release();
}

void TimersHeldWhileBuilding::release()
{
    if (hold == nullptr)
        return;

    {
        const std::lock_guard<std::mutex> lock (hold->mutex);
        hold->released = true;
    }
    hold->releasedCondition.notify_all();
    hold->stopTimer();

    // The message thread may be inside the callback or about to call it: the timer goes there.
    releaseOnMessageThread (std::move (hold));
}

GatedParameterState::GatedParameterState (juce::AudioProcessor& audioProcessor, juce::UndoManager* undo,
                                          const juce::Identifier& valueTreeType, ParameterLayout parameterLayout,
                                          std::shared_ptr<CallbackGate> gate)
    : juce::AudioProcessorValueTreeState (audioProcessor, undo, valueTreeType, std::move (parameterLayout)),
      flushTimer ([this] { flush(); }, std::move (gate))
{
    // The framework's timer is a private base; the C-style cast is the one conversion the language
    // allows to it. It was started at the start of the framework's constructor; the message thread's
    // timers have waited since (TimersHeldWhileBuilding), so it has not run.
    ((juce::Timer*) this)->stopTimer();
    TimersHeldWhileBuilding::release();

    processor.addListener (this);
    flushTimer.startTimer (flushIntervalMs);
}

GatedParameterState::~GatedParameterState()
{
    flushTimer.stopTimer();
    processor.removeListener (this);
}

void GatedParameterState::flush()
{
    // copyState is the framework's public way to write the parameters' values into the tree.
    if (changed.exchange (false) || ++idleLooks >= idleLooksPerFlush)
    {
        idleLooks = 0;
        copyState();
    }
}
} // namespace vantik
