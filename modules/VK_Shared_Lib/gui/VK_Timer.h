#pragma once

// A timer that calls a function: the function returns true when the timer should stop, false to
// keep it running. The front panel's display uses it to wait until it may put the patch name back.
// Message thread only.

#include <juce_events/juce_events.h>

#include <functional>

namespace vantik
{
class Timer : public juce::Timer
{
public:
    Timer() = default;
    explicit Timer (std::function<bool()> fn) : callback (std::move (fn)) {}
    ~Timer() override { stopTimer(); }

    /** Without a function the timer just stops. */
    void timerCallback() override
    {
        if (callback == nullptr || callback())
            stopTimer();
    }

    std::function<bool()> callback;
};
} // namespace vantik
