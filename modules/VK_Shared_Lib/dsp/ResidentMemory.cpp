#include "ResidentMemory.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <mutex>

#if defined(__linux__)
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

// Linux 5.14 and later; older systems refuse them and the pages are read instead.
#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22
#endif
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
#endif

namespace vantik::ryn::dsp
{
#if defined(__linux__)
namespace
{
struct Segment
{
    std::uintptr_t begin = 0, end = 0;
    bool writable = false;
};

/** The loaded segments of the object that holds `address`, and its range made read-only after
    relocation (written by the loader only). */
struct OwnObject
{
    std::uintptr_t address = 0;
    Segment segments[16];
    int count = 0;
    Segment relocatedReadOnly;
};

int findOwnObject (dl_phdr_info* info, std::size_t, void* data)
{
    auto& own = *static_cast<OwnObject*> (data);
    bool holdsAddress = false;
    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const auto& header = info->dlpi_phdr[i];
        const auto begin = (std::uintptr_t) (info->dlpi_addr + header.p_vaddr);
        if (header.p_type == PT_LOAD && own.address >= begin && own.address < begin + header.p_memsz)
            holdsAddress = true;
    }
    if (! holdsAddress)
        return 0;

    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const auto& header = info->dlpi_phdr[i];
        const auto begin = (std::uintptr_t) (info->dlpi_addr + header.p_vaddr);
        const Segment segment { begin, begin + header.p_memsz, (header.p_flags & PF_W) != 0 };
        if (header.p_type == PT_LOAD && own.count < (int) std::size (own.segments))
            own.segments[own.count++] = segment;
        else if (header.p_type == PT_GNU_RELRO)
            own.relocatedReadOnly = segment;
    }
    return 1;
}

/** Maps in the whole pages of [begin, end): written (committed as the process's own) when `write`,
    else read. Where the system cannot do it in one call, each page is read. */
void populate (std::uintptr_t begin, std::uintptr_t end, bool write) noexcept
{
    const auto page = (std::uintptr_t) sysconf (_SC_PAGESIZE);
    begin = begin / page * page;
    end = (end + page - 1) / page * page;
    if (begin >= end)
        return;
    if (madvise ((void*) begin, end - begin, write ? MADV_POPULATE_WRITE : MADV_POPULATE_READ) == 0)
        return;
    for (auto p = begin; p < end; p += page)
        (void) *reinterpret_cast<const volatile unsigned char*> (p);
}

void mapObjectHolding (const void* address) noexcept
{
    OwnObject own;
    own.address = (std::uintptr_t) address;
    if (dl_iterate_phdr (findOwnObject, &own) == 0)
        return;

    const auto& fixed = own.relocatedReadOnly;
    for (int i = 0; i < own.count; ++i)
    {
        const auto& s = own.segments[i];
        if (! s.writable)
        {
            populate (s.begin, s.end, false);
            continue;
        }
        // The writable segment starts with what the loader made read-only after relocating it.
        auto from = s.begin;
        if (fixed.end > fixed.begin && fixed.begin <= from && fixed.end > from)
        {
            populate (from, fixed.end, false);
            from = fixed.end;
        }
        if (from < s.end)
            populate (from, s.end, true);
    }
}
} // namespace

void ResidentMemory::mapOwnBinary() noexcept
{
    static std::once_flag once;
    std::call_once (once, [] { mapObjectHolding ((const void*) &ResidentMemory::mapOwnBinary); });
}

// Never inlined: the caller's own frame stays as small as it was.
__attribute__ ((noinline)) void ResidentMemory::touchStack() noexcept
{
    unsigned char below[stackBytes];
    volatile unsigned char* bytes = below;
    for (int i = 0; i < stackBytes; i += 1024)
        bytes[i] = 0;
    bytes[stackBytes - 1] = 0;
}
#else
void ResidentMemory::mapOwnBinary() noexcept {}
void ResidentMemory::touchStack() noexcept {}
#endif
} // namespace vantik::ryn::dsp
