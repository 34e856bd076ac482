// The allocation probe: counts heap calls on the watched thread through replaced global allocators.
#include "AllocationProbe.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>

#if defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__)) && ! defined(__SANITIZE_ADDRESS__) \
    && ! defined(__SANITIZE_THREAD__)
#include <cstdarg>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>
#define KRV_PROBE_SEES_MAPPINGS 1
#endif

namespace
{
// Static TLS of the executable: reading it never allocates, even inside the allocator.
thread_local krvtest::AllocationProbe::Counts* activeCounts = nullptr;

#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
constexpr bool counting = true;
#else
constexpr bool counting = false;
#endif
} // namespace

namespace krvtest
{
AllocationProbe::AllocationProbe() noexcept : previous (activeCounts)
{
    activeCounts = &counts;
}

AllocationProbe::~AllocationProbe()
{
    activeCounts = previous;
}

bool AllocationProbe::isActive()
{
    if (! counting)
        return false;

    // Through a volatile pointer, so the compiler cannot drop the pair.
    void* (*volatile allocate) (std::size_t) = std::malloc;
    void (*volatile release) (void*) = std::free;

    AllocationProbe probe;
    release (allocate (16));
    return probe.count() == 1 && probe.releases() == 1;
}

bool AllocationProbe::seesMappings()
{
#if KRV_PROBE_SEES_MAPPINGS
    return isActive();
#else
    return false;
#endif
}
} // namespace krvtest

#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
// The C allocator replaced as the C library allows: every entry point is defined here and forwards
// to the library's own implementation, so blocks from either side may be freed by the other.
// operator new and delete are left to the C++ library, which calls these.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void* __libc_valloc (std::size_t);
void* __libc_pvalloc (std::size_t);
void __libc_free (void*);

namespace
{
inline void countAllocation() noexcept
{
    if (activeCounts != nullptr)
        ++activeCounts->allocations;
}

inline void countRelease (void* p) noexcept
{
    if (p != nullptr && activeCounts != nullptr)
        ++activeCounts->releases;
}
} // namespace

void* malloc (std::size_t n) noexcept
{
    countAllocation();
    return __libc_malloc (n);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    countAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t n) noexcept
{
    if (p != nullptr && n == 0)
        countRelease (p);
    else
        countAllocation();
    return __libc_realloc (p, n);
}

void free (void* p) noexcept
{
    countRelease (p);
    __libc_free (p);
}

void* memalign (std::size_t alignment, std::size_t n) noexcept
{
    countAllocation();
    return __libc_memalign (alignment, n);
}

void* aligned_alloc (std::size_t alignment, std::size_t n) noexcept
{
    countAllocation();
    return __libc_memalign (alignment, n);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t n) noexcept
{
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    countAllocation();
    void* p = __libc_memalign (alignment, n);
    if (p == nullptr)
        return ENOMEM;
    *result = p;
    return 0;
}

void* valloc (std::size_t n) noexcept
{
    countAllocation();
    return __libc_valloc (n);
}

void* pvalloc (std::size_t n) noexcept
{
    countAllocation();
    return __libc_pvalloc (n);
}

#if KRV_PROBE_SEES_MAPPINGS
// The mapping calls made directly as system calls (on these systems the offset goes in bytes, as
// mmap takes it); a failure sets errno and returns MAP_FAILED (-1), as the C library's do.
void* mmap (void* address, std::size_t length, int protection, int flags, int fd, off_t offset) noexcept
{
    countAllocation();
    return (void*) syscall (SYS_mmap, address, length, protection, flags, fd, offset);
}

void* mmap64 (void* address, std::size_t length, int protection, int flags, int fd, off_t offset) noexcept
{
    return mmap (address, length, protection, flags, fd, offset);
}

void* mremap (void* old, std::size_t oldLength, std::size_t newLength, int flags, ...) noexcept
{
    void* newAddress = nullptr;
    if ((flags & MREMAP_FIXED) != 0)
    {
        va_list rest;
        va_start (rest, flags);
        newAddress = va_arg (rest, void*);
        va_end (rest);
    }
    countAllocation();
    return (void*) syscall (SYS_mremap, old, oldLength, newLength, flags, newAddress);
}

int munmap (void* address, std::size_t length) noexcept
{
    countRelease (address);
    return (int) syscall (SYS_munmap, address, length);
}
#endif
}
#endif
