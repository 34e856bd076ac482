/*
 * Replaces each global operator new and delete form so that, while counting is on, every new on a
 * thread increments that thread's counter. AllocationScope turns counting on for its lifetime and
 * reports allocations since it opened. Throwing forms wrap the allocators in orThrow, and each
 * delete goes to free.
 */
#include "AllocationCounter.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
thread_local long allocations = 0;

void* allocate (std::size_t n)
{
    if (counting)
        ++allocations;
    // A zero-byte request asks malloc for one byte, so a successful new still returns a distinct
    // non-null pointer.
    return std::malloc (n != 0 ? n : 1);
}

void* allocateAligned (std::size_t n, std::align_val_t a)
{
    if (counting)
        ++allocations;
    void* p = nullptr;
    // posix_memalign rejects alignments below pointer size, so a requested 4 becomes 8 where
    // pointers are 8 bytes.
    const auto alignment = std::max<std::size_t> ((std::size_t) a, sizeof (void*));
    return posix_memalign (&p, alignment, n != 0 ? n : 1) == 0 ? p : nullptr;
}

template <typename P>
P orThrow (P p)
{
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
} // namespace

namespace krvtest
{
// The shared total is never reset, so a scope's count includes allocations counted by scopes
// nested inside it.
AllocationScope::AllocationScope() : start (allocations), wasCounting (counting) { counting = true; }
// Restoring the saved flag rather than clearing it keeps an outer scope counting after an inner
// one closes.
AllocationScope::~AllocationScope() { counting = wasCounting; }
long AllocationScope::count() const { return allocations - start; }
} // namespace krvtest

void* operator new (std::size_t n) { return orThrow (allocate (n)); }
void* operator new[] (std::size_t n) { return orThrow (allocate (n)); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept { return allocate (n); }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept { return allocate (n); }
void* operator new (std::size_t n, std::align_val_t a) { return orThrow (allocateAligned (n, a)); }
void* operator new[] (std::size_t n, std::align_val_t a) { return orThrow (allocateAligned (n, a)); }
void* operator new (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned (n, a); }
void* operator new[] (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned (n, a); }

// Blocks from malloc and posix_memalign are both released with free.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
