#pragma once

namespace krvstress
{
/** Heap allocations (malloc, calloc, realloc, and operator new through them) made by the threads
    that switched counting on. Not available in sanitizer builds. */
struct AllocationCounter
{
    static bool isAvailable() noexcept;
    static void countThisThread (bool on) noexcept;
    static long count() noexcept;
};
} // namespace krvstress
