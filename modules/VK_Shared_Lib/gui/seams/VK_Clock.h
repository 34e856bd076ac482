#pragma once

// The clock behind the editor's long timers (the macro coronas' ten seconds, the displays'
// seconds-long holds). Components schedule through it instead of owning a juce::Timer for such
// delays, so tests advance a manual clock instead of waiting. Message thread.

#include "VK_Seam.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace vantik::gui
{
class Clock
{
public:
    /** A scheduled call; destroying it cancels the call if it has not run yet. */
    struct Pending
    {
        virtual ~Pending() = default;
    };

    virtual ~Clock() = default;

    /** Milliseconds on a monotonic scale. */
    virtual double nowMs() = 0;
    /** Calls the function once on the message thread after the delay, unless the result is destroyed first. */
    virtual std::unique_ptr<Pending> callAfter (int delayMs, std::function<void()> fn) = 0;

    /** The production clock: the system's millisecond counter and juce::Timer. */
    static Clock& getDefault();
    static Clock& current() { return Seam<Clock>::get(); }
};

/** A one-shot timer on the clock in use: restart() (re)arms it, stop() disarms it. The clock is
    taken at each restart, so a test's clock governs timers armed while it is installed. */
class LongTimer
{
public:
    explicit LongTimer (std::function<void()> onExpiry = {}) : callback (std::move (onExpiry)) {}

    void restart (int delayMs)
    {
        interval = delayMs;
        running = true;
        pending = Clock::current().callAfter (delayMs, [this] {
            running = false;
            if (callback != nullptr)
                callback(); // may restart or stop this timer
        });
    }

    void stop()
    {
        running = false;
        pending.reset();
    }

    bool isRunning() const noexcept { return running; }
    int getInterval() const noexcept { return interval; }

    std::function<void()> callback;

private:
    std::unique_ptr<Clock::Pending> pending;
    int interval = 0;
    bool running = false;
};

/** A clock that moves only when told: advance() runs every call that falls due, in time order.
    For tests and tools; not thread-safe. */
class ManualClock : public Clock
{
public:
    double nowMs() override { return now; }
    std::unique_ptr<Pending> callAfter (int delayMs, std::function<void()> fn) override;

    /** Moves the clock on and runs the calls that fall due. */
    void advance (double ms);
    /** Calls scheduled and not yet run or cancelled. */
    int getNumPending() const noexcept { return (int) entries.size(); }

private:
    struct Entry
    {
        double due;
        juce::int64 order;
        std::function<void()> fn;
        std::shared_ptr<bool> alive;
    };

    std::vector<Entry> entries;
    double now = 0.0;
    juce::int64 counter = 0;
};
} // namespace vantik::gui
