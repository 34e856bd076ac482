#pragma once

// Counts heap allocations made through operator new on the calling thread while a scope is open, so
// that a test can show an audio-thread path allocates nothing. The test binary replaces the global
// operator new and delete for this (AllocationCounter.cpp).

namespace krvtest
{
class AllocationScope
{
public:
    AllocationScope();
    ~AllocationScope();

    /** Allocations made on this thread since the scope opened. */
    long count() const;

private:
    long start = 0;
    bool wasCounting = false;
};
} // namespace krvtest
