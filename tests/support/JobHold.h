#pragma once

// Holds a worker job in the middle of its work, as a job busy with one file is: the n-th call of
// reach() (from any thread) waits until release() or for a set time, whatever stop request the job
// has meanwhile. While a hold exists every patch file written (VKJuce_PatchFileIO::writePatchFile)
// calls reach() just before it is written; a test may call reach() from a seam of its own too.
// One hold at a time. It also tells which thread (by its system id) made the held call, so that a
// test can see whether that thread still exists.

#include "VK_Shared_Lib/patchbrowser/VKJuce_PatchFileIO.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <string>

#include <sys/syscall.h>
#include <unistd.h>

namespace krvtest
{
class JobHold
{
public:
    /** Holds the holdAtCall-th call of reach() (counted from 1) for holdForMs (-1: until released). */
    JobHold (int holdAtCall, int holdForMs)
    {
        auto& s = state();
        s.calls = 0;
        s.holdAt = holdAtCall;
        s.holdFor = holdForMs;
        s.held = false;
        s.passed = false;
        s.heldThread = 0;
        s.released.reset();
        VKJuce_PatchFileIO::setWriteHookForTests (&onWrite);
    }

    ~JobHold()
    {
        VKJuce_PatchFileIO::setWriteHookForTests (nullptr);
        release();
    }

    static void reach()
    {
        auto& s = state();

        if (++s.calls == s.holdAt.load())
        {
            s.heldThread = (int) ::syscall (SYS_gettid);
            s.held = true;
            s.released.wait (s.holdFor.load());
            s.passed = true;
        }
    }

    /** The held call has come. */
    bool isHeld() const { return state().held.load(); }
    /** The held call has gone on. */
    bool hasPassed() const { return state().passed.load(); }
    int calls() const { return state().calls.load(); }
    void release() { state().released.signal(); }

    /** The system id of the thread that made the held call (0 before it came). */
    int heldThreadId() const { return state().heldThread.load(); }

    /** True while the thread of that system id is one of this process's threads. */
    static bool threadExists (int threadId)
    {
        return threadId > 0 && ::access (("/proc/self/task/" + std::to_string (threadId)).c_str(), F_OK) == 0;
    }

private:
    struct State
    {
        std::atomic<int> calls { 0 }, holdAt { 0 }, holdFor { -1 }, heldThread { 0 };
        std::atomic<bool> held { false }, passed { false };
        juce::WaitableEvent released { true };
    };

    static State& state()
    {
        static State s;
        return s;
    }

    static void onWrite (const juce::File&) { reach(); }
};
} // namespace krvtest
