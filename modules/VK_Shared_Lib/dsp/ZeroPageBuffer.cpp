#include "ZeroPageBuffer.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KRV_ZERO_PAGES_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KRV_ZERO_PAGES_UNDER_ASAN 1
#endif

#if ! defined(KRV_ZERO_PAGES_UNDER_ASAN) && (defined(__unix__) || defined(__APPLE__))
#include <sys/mman.h>
#define KRV_ZERO_PAGES_MAPPED 1
#endif

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

namespace vantik::ryn::dsp
{
namespace
{
std::atomic<bool> mappingsRefused { false };

/** The system's page size (4096 where it cannot be told). */
std::size_t pageSize() noexcept
{
#if defined(__unix__) || defined(__APPLE__)
    static const auto page = (std::size_t) std::max (4096L, sysconf (_SC_PAGESIZE));
#else
    static const std::size_t page = 4096;
#endif
    return page;
}

#if KRV_ZERO_PAGES_MAPPED
std::size_t pageRounded (std::size_t bytes) noexcept
{
    const auto page = pageSize();
    return (bytes + page - 1) / page * page;
}
#endif

/** Writes a zero into every page of the zeroed block [block, block + bytes), so that the system
    commits each one now, on this thread. Fresh mappings and big heap blocks come as pages the
    system has not yet handed out, and reading one would only map the shared zero page: a write
    is what commits it. The block's values stay zero. */
void commit (void* block, std::size_t bytes) noexcept
{
    auto* bytesOf = static_cast<volatile unsigned char*> (block);
    const auto page = pageSize();
    for (std::size_t i = 0; i < bytes; i += page)
        bytesOf[i] = 0;
    bytesOf[bytes - 1] = 0; // the last page, where the block does not start on a page
}
} // namespace

void* ZeroPageMemory::allocate (std::size_t bytes, bool& mapped)
{
    mapped = false;
    if (bytes == 0)
        return nullptr;

#if KRV_ZERO_PAGES_MAPPED
    if (bytes >= mappingThreshold && ! mappingsRefused.load (std::memory_order_relaxed))
    {
        void* block = mmap (nullptr, pageRounded (bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block != MAP_FAILED)
        {
            mapped = true;
            commit (block, bytes);
            return block;
        }
        // Refused (no address space, too many mappings): the heap may still have room.
    }
#endif

    if (void* block = std::calloc (1, bytes))
    {
        commit (block, bytes);
        return block;
    }
    throw std::bad_alloc();
}

void ZeroPageMemory::release (void* block, std::size_t bytes, bool mapped) noexcept
{
    if (block == nullptr)
        return;

#if KRV_ZERO_PAGES_MAPPED
    if (mapped)
    {
        munmap (block, pageRounded (bytes));
        return;
    }
#else
    (void) bytes;
    (void) mapped;
#endif
    std::free (block);
}

bool ZeroPageMemory::mapsBigBlocks() noexcept
{
#if KRV_ZERO_PAGES_MAPPED
    return true;
#else
    return false;
#endif
}

void ZeroPageMemory::refuseMappingsForTesting (bool refuse) noexcept
{
    mappingsRefused.store (refuse);
}
} // namespace vantik::ryn::dsp
