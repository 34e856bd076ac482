// Counts malloc, calloc and realloc calls made by threads that ask for it (the stress tool's audio
// thread after its warm-up). operator new reaches malloc, so it is counted too.
//
// Sanitizer builds bring their own allocator and intercept these functions; there the counter is
// not installed and isAvailable() says so.

#include "AllocationCounter.h"

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
namespace krvstress
{
bool AllocationCounter::isAvailable() noexcept { return false; }
void AllocationCounter::countThisThread (bool) noexcept {}
long AllocationCounter::count() noexcept { return 0; }
} // namespace krvstress
#else
#include <atomic>

extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);

namespace
{
std::atomic<long> counted { 0 };
thread_local bool countingHere = false;

inline void note() noexcept
{
    if (countingHere)
        counted.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

extern "C" void* malloc (size_t size)
{
    note();
    return __libc_malloc (size);
}

extern "C" void* calloc (size_t n, size_t size)
{
    note();
    return __libc_calloc (n, size);
}

extern "C" void* realloc (void* p, size_t size)
{
    note();
    return __libc_realloc (p, size);
}

namespace krvstress
{
bool AllocationCounter::isAvailable() noexcept { return true; }
void AllocationCounter::countThisThread (bool on) noexcept { countingHere = on; }
long AllocationCounter::count() noexcept { return counted.load(); }
} // namespace krvstress
#endif
