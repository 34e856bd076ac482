// Shared test helpers: pumping the message loop until a condition holds.
#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <functional>

namespace krvtest
{
/** How long a wait for a condition may take before the test fails: long enough for a machine busy
    with other work (a build beside the tests, a shared CI machine). Waits end as soon as their
    condition holds, so the time-out costs nothing when the code works. */
inline constexpr int conditionTimeoutMs = 20000;

/** Runs the message loop until the condition holds or the time is up; returns the condition. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = conditionTimeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

/** Runs the message loop for a while. */
inline void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

/** Runs the message loop until everything posted to it so far has been handled, and what that posted
    in turn, to the depth given: each round posts a marker behind what is queued and waits for it (the
    queue is handled in order). Returns false if a marker was not reached within the time given. */
inline bool drainMessages (int depth = 3, int timeoutMs = 10000)
{
    for (int round = 0; round < depth; ++round)
    {
        auto reached = std::make_shared<std::atomic<bool>> (false);
        if (! juce::MessageManager::callAsync ([reached] { reached->store (true); }))
            return false;
        if (! pumpUntil ([reached] { return reached->load(); }, timeoutMs))
            return false;
    }

    return true;
}
} // namespace krvtest
