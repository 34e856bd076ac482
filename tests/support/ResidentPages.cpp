/*
 * Counts the resident pages of an address range with mincore on Linux, after widening the range to
 * whole pages; elsewhere the functions report that nothing can be told.
 */
#include "ResidentPages.h"

#if defined(__linux__)
#include <cerrno>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#endif

namespace krvtest
{
#if defined(__linux__)
namespace
{
/** mincore over the whole pages [p, p + bytes) touches: 0 and the flags, or the error. */
int pageFlags (const void* p, std::size_t bytes, std::vector<unsigned char>& flags) noexcept
{
    const auto page = (std::uintptr_t) sysconf (_SC_PAGESIZE);
    const auto first = (std::uintptr_t) p / page * page;
    // Rounds the end up: p = 4100 and bytes = 10 with 4096-byte pages give first 4096, last 8192,
    // one flag.
    const auto last = ((std::uintptr_t) p + bytes + page - 1) / page * page;
    flags.assign ((last - first) / page, 0);
    // Zero bytes at a page boundary give no pages, so mincore is skipped and the range reads as
    // mapped with none resident.
    if (flags.empty())
        return 0;
    return mincore ((void*) first, last - first, flags.data()) == 0 ? 0 : errno;
}
} // namespace

bool residentPagesKnown() noexcept { return true; }

long residentPages (const void* p, std::size_t bytes) noexcept
{
    std::vector<unsigned char> flags;
    if (pageFlags (p, bytes, flags) != 0)
        return -1;
    long resident = 0;
    for (auto f : flags)
        resident += (f & 1) != 0 ? 1 : 0;
    return resident;
}

bool isMapped (const void* p, std::size_t bytes) noexcept
{
    std::vector<unsigned char> flags;
    // mincore fails with ENOMEM for an unmapped part; any other error still reads as mapped.
    return pageFlags (p, bytes, flags) != ENOMEM;
}
#else
bool residentPagesKnown() noexcept { return false; }
long residentPages (const void*, std::size_t) noexcept { return -1; }
bool isMapped (const void*, std::size_t) noexcept { return true; }
#endif
} // namespace krvtest
