// Allocation probe: proves that a stretch of audio-thread code calls the heap not at all.
#pragma once

namespace krvtest
{
/** Counts the heap calls made on the current thread while it exists, so that a test can show that
    audio-thread calls neither allocate nor free.

    The C allocator itself is replaced in the test binary (malloc, calloc, realloc, the aligned
    forms and free, each forwarding to the C library's own), so allocations made through operator
    new, JUCE's HeapBlock (juce::Array, juce::MidiBuffer, juce::AudioBuffer) and the C library
    are all seen. The replacement is linked only into builds without AddressSanitizer or
    ThreadSanitizer (they bring their own allocator); check isActive() and skip otherwise. */
class AllocationProbe
{
public:
    AllocationProbe() noexcept;
    ~AllocationProbe();
    AllocationProbe (const AllocationProbe&) = delete;
    AllocationProbe& operator= (const AllocationProbe&) = delete;

    /** Blocks obtained (malloc, calloc, realloc, the aligned forms, operator new) on this thread. */
    long count() const noexcept { return counts.allocations; }

    /** Blocks given back (free, operator delete, realloc to size zero) on this thread. */
    long releases() const noexcept { return counts.releases; }

    /** True when allocations are really being counted in this binary. */
    static bool isActive();

    struct Counts
    {
        long allocations = 0;
        long releases = 0;
    };

private:
    Counts counts;
    Counts* previous = nullptr;
};
} // namespace krvtest
