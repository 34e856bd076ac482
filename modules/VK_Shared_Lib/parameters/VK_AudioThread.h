#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <thread>

namespace vantik
{
/** Which thread renders one processor's audio. Every processor keeps its own (see
    AudioThreadOwner) and marks its thread at the start of every block, so a host that moves
    rendering between threads is followed block by block, and two instances rendering on two
    threads each know their own thread and not the other's. */
class AudioThread
{
public:
    void markCurrent() noexcept { id.store (std::this_thread::get_id(), std::memory_order_relaxed); }
    void forget() noexcept { id.store (std::thread::id(), std::memory_order_relaxed); }
    bool isCurrent() const noexcept { return id.load (std::memory_order_relaxed) == std::this_thread::get_id(); }

    /** The audio thread of a processor: its own when it keeps one, else the one shared by every
        processor that keeps none (test rigs and tools). */
    static AudioThread& of (juce::AudioProcessor& processor) noexcept;
    /** The audio thread of processors that keep none of their own. */
    static AudioThread& shared() noexcept
    {
        static AudioThread sharedAudioThread;
        return sharedAudioThread;
    }

private:
    std::atomic<std::thread::id> id {};
};

/** A base of processors that keep their own audio thread; parameters attached to such a
    processor's tree judge the thread of a change by it. */
class AudioThreadOwner
{
public:
    AudioThread& getAudioThread() noexcept { return audioThread; }

private:
    AudioThread audioThread;
};

inline AudioThread& AudioThread::of (juce::AudioProcessor& processor) noexcept
{
    if (auto* owner = dynamic_cast<AudioThreadOwner*> (&processor))
        return owner->getAudioThread();

    return shared();
}

/** Where a parameter change comes from decides how it travels to the audio thread. */
enum class ChangeOrigin
{
    messageThread, // queued on the module's first queue
    audioThread,   // applied at once, between the module's drains
    otherThread    // a host thread: queued, never applied on that thread
};

/** The origin of a change made on the calling thread, for a processor whose audio thread is given. */
inline ChangeOrigin currentChangeOrigin (const AudioThread& audioThread) noexcept
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        return ChangeOrigin::messageThread;

    return audioThread.isCurrent() ? ChangeOrigin::audioThread : ChangeOrigin::otherThread;
}
} // namespace vantik
