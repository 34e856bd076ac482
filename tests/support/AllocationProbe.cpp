#include "AllocationProbe.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local long* activeCounter = nullptr;

#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
constexpr bool counting = true;
#else
constexpr bool counting = false;
#endif
} // namespace

namespace krvtest
{
AllocationProbe::AllocationProbe() noexcept : previous (activeCounter)
{
    activeCounter = &allocations;
}

AllocationProbe::~AllocationProbe()
{
    activeCounter = previous;
}

bool AllocationProbe::isActive()
{
    if (! counting)
        return false;

    AllocationProbe probe;
    void* volatile p = ::operator new (16);
    ::operator delete (p);
    return probe.count() == 1;
}
} // namespace krvtest

#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
// Weak, so that another replacement in the same binary wins without a clash (isActive() then says so).
namespace
{
void* countedAllocation (std::size_t n)
{
    if (activeCounter != nullptr)
        ++*activeCounter;

    if (void* p = std::malloc (n != 0 ? n : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

__attribute__ ((weak)) void* operator new (std::size_t n) { return countedAllocation (n); }
__attribute__ ((weak)) void* operator new[] (std::size_t n) { return countedAllocation (n); }
__attribute__ ((weak)) void operator delete (void* p) noexcept { std::free (p); }
__attribute__ ((weak)) void operator delete[] (void* p) noexcept { std::free (p); }
__attribute__ ((weak)) void operator delete (void* p, std::size_t) noexcept { std::free (p); }
__attribute__ ((weak)) void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
#endif
