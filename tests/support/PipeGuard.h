#pragma once

// Named pipes for tests of readers that must not open them, and a guard that keeps such a test
// from hanging when a reader does: after a generous wait it opens the pipes for writing and
// closes them again, which lets a blocked reader see the end of the file and return.

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace krvtest
{
/** Makes a named pipe at the path (parent folders included); false when it cannot. */
inline bool makeNamedPipe (const juce::File& path)
{
    path.getParentDirectory().createDirectory();
    return ::mkfifo (path.getFullPathName().toRawUTF8(), 0600) == 0;
}

/** Runs fn on a thread of its own. True when it returned by itself; false when it was still
    blocked after the wait and had to be released by writers opening the pipes. */
inline bool returnsWithoutBlocking (const std::function<void()>& fn, const std::vector<juce::File>& pipes,
                                    std::chrono::seconds wait = std::chrono::seconds (20))
{
    std::atomic<bool> done { false };
    std::thread worker ([&] {
        fn();
        done.store (true);
    });

    const auto until = std::chrono::steady_clock::now() + wait;
    while (! done.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    const bool returnedByItself = done.load();

    // A reader blocked in open() gets a writer; the writer leaves at once, so the read ends.
    while (! done.load())
    {
        for (const auto& pipe : pipes)
        {
            const int fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close (fd);
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    worker.join();
    return returnedByItself;
}
} // namespace krvtest
