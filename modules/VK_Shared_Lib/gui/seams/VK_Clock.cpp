/*
 * Provides two clocks. The production clock turns each scheduled call into a one-shot juce::Timer.
 * The manual clock keeps calls in a list until advance() runs them in order of due time. Either
 * way, the caller holds the returned Pending, and destroying it either stops the timer or marks
 * the manual entry dead so it is skipped.
 */
#include "VK_Clock.h"

#include <algorithm>

namespace vantik::gui
{
namespace
{
/** One call on a juce::Timer; the function is moved out before it runs, so the call may destroy
    its own Pending (a LongTimer restarted from its callback does). */
struct TimerCall final : Clock::Pending, private juce::Timer
{
    // A delay of zero or less is raised to 1 ms.
    TimerCall (int delayMs, std::function<void()> f) : fn (std::move (f)) { startTimer (juce::jmax (1, delayMs)); }
    ~TimerCall() override { stopTimer(); }

    void timerCallback() override
    {
        stopTimer();
        auto call = std::move (fn);
        if (call != nullptr)
            call();
    }

    std::function<void()> fn;
};

struct SystemClock final : Clock
{
    double nowMs() override { return juce::Time::getMillisecondCounterHiRes(); }

    std::unique_ptr<Pending> callAfter (int delayMs, std::function<void()> fn) override
    {
        return std::make_unique<TimerCall> (delayMs, std::move (fn));
    }
};

struct ManualToken final : Clock::Pending
{
    explicit ManualToken (std::shared_ptr<bool> a) : alive (std::move (a)) {}
    ~ManualToken() override { *alive = false; }
    std::shared_ptr<bool> alive;
};
} // namespace

Clock& Clock::getDefault()
{
    static SystemClock clock;
    return clock;
}

std::unique_ptr<Clock::Pending> ManualClock::callAfter (int delayMs, std::function<void()> fn)
{
    auto alive = std::make_shared<bool> (true);
    // counter orders calls that fall due at the same time, so they run in scheduling order. The
    // shared flag is what the token clears when it is destroyed.
    entries.push_back ({ now + juce::jmax (0, delayMs), counter++, std::move (fn), alive });
    return std::make_unique<ManualToken> (alive);
}

void ManualClock::advance (double ms)
{
    const double target = now + ms;

    for (;;)
    {
        // Dead entries are removed on every pass, because a call that has just run may have
        // cancelled others.
        entries.erase (std::remove_if (entries.begin(), entries.end(), [] (const Entry& e) { return ! *e.alive; }),
                       entries.end());

        auto next = std::min_element (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });

        if (next == entries.end() || next->due > target)
            break;

        // Each call sees nowMs() at its own due time. For example, advance(100) from 0 with a call
        // due at 40 runs that call with now at 40, then finishes with now at 100.
        now = juce::jmax (now, next->due);
        auto entry = std::move (*next);
        entries.erase (next);
        *entry.alive = false;

        if (entry.fn != nullptr)
            entry.fn();
    }

    now = target;
}
} // namespace vantik::gui
