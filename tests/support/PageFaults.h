// Page faults: how many minor page faults the calling thread has taken, so that a test can show that
// audio-thread calls touch no memory for the first time.
#pragma once

namespace krvtest
{
/** True where threadMinorFaults counts: Linux, in a build without AddressSanitizer or
    ThreadSanitizer (whose shadow memory faults by design, on every first touch of a stretch of
    memory). Tests skip otherwise. */
bool pageFaultsCounted() noexcept;

/** The minor page faults (a page committed or mapped in, no disk read) the calling thread has
    taken so far; 0 where they are not counted. */
long threadMinorFaults() noexcept;
} // namespace krvtest
