#pragma once

namespace krvtest
{
/** Counts the heap allocations made through the global operator new on the current thread while
    it exists, so that a test can show that audio-thread calls do not allocate.

    The counting operator new is linked only into builds without sanitizers (they bring their own)
    and yields to any other replacement in the test binary; check isActive() and skip otherwise. */
class AllocationProbe
{
public:
    AllocationProbe() noexcept;
    ~AllocationProbe();
    AllocationProbe (const AllocationProbe&) = delete;
    AllocationProbe& operator= (const AllocationProbe&) = delete;

    long count() const noexcept { return allocations; }

    /** True when allocations are really being counted in this binary. */
    static bool isActive();

private:
    long allocations = 0;
    long* previous = nullptr;
};
} // namespace krvtest
