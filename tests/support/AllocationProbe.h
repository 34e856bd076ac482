// Allocation probe: proves that a stretch of audio-thread code calls the heap, and maps memory, not at all.
#pragma once

namespace krvtest
{
/** Counts the heap calls and memory mappings made on the current thread while it exists, so that a
    test can show that audio-thread calls neither allocate nor free.

    The C allocator itself is replaced in the test binary (malloc, calloc, realloc, the aligned
    forms and free, each forwarding to the C library's own), so allocations made through operator
    new, JUCE's HeapBlock (juce::Array, juce::MidiBuffer, juce::AudioBuffer) and the C library
    are all seen. On Linux mmap, mremap and munmap are replaced too (each making its system call
    itself), so memory mapped or unmapped outside the heap (a ring's own mapping) counts as well:
    a mapping or a remapping as an allocation, an unmapping as a release. The C library's own
    allocator maps its big blocks without going through them, so such a block counts once. The
    replacements are linked only into builds without AddressSanitizer or ThreadSanitizer (they
    bring their own allocator); check isActive() and skip otherwise. */
class AllocationProbe
{
public:
    AllocationProbe() noexcept;
    ~AllocationProbe();
    AllocationProbe (const AllocationProbe&) = delete;
    AllocationProbe& operator= (const AllocationProbe&) = delete;

    /** Blocks obtained (malloc, calloc, realloc, the aligned forms, operator new, mmap, mremap) on this thread. */
    long count() const noexcept { return counts.allocations; }

    /** Blocks given back (free, operator delete, realloc to size zero, munmap) on this thread. */
    long releases() const noexcept { return counts.releases; }

    /** True when mappings are counted too (Linux on x86-64 or AArch64, in a build where isActive). */
    static bool seesMappings();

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
