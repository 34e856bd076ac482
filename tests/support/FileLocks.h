#pragma once

// Whether an advisory lock (flock) is held on a file: by another process, or by another open
// description of the file in this one.

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace krvtest
{
/** True while some open file description holds the file's lock; false for a missing file. */
inline bool isFileLocked (const juce::File& file)
{
    const int descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

    if (descriptor < 0)
        return false;

    const bool locked = ::flock (descriptor, LOCK_EX | LOCK_NB) != 0;
    ::close (descriptor);
    return locked;
}
} // namespace krvtest
