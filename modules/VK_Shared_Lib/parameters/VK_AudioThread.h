#pragma once

#include <juce_events/juce_events.h>
#include <atomic>
#include <thread>

namespace vantik
{
/** Which thread is rendering audio. The processor marks its thread at the start of every block,
    so a host that moves rendering between threads is followed block by block. */
struct AudioThread
{
    static void markCurrent() noexcept { id().store (std::this_thread::get_id(), std::memory_order_relaxed); }
    static void forget() noexcept { id().store (std::thread::id(), std::memory_order_relaxed); }
    static bool isCurrent() noexcept { return id().load (std::memory_order_relaxed) == std::this_thread::get_id(); }

private:
    static std::atomic<std::thread::id>& id() noexcept
    {
        static std::atomic<std::thread::id> audioThreadId {};
        return audioThreadId;
    }
};

/** Where a parameter change comes from decides how it travels to the audio thread. */
enum class ChangeOrigin
{
    messageThread, // queued on the module's first queue
    audioThread,   // applied at once, between the module's drains
    otherThread    // a host thread: queued, never applied on that thread
};

inline ChangeOrigin currentChangeOrigin() noexcept
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        return ChangeOrigin::messageThread;

    return AudioThread::isCurrent() ? ChangeOrigin::audioThread : ChangeOrigin::otherThread;
}
} // namespace vantik
