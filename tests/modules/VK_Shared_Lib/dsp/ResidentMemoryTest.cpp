// Memory the audio thread uses that nobody allocates for it (ResidentMemory): the binary's own pages
// mapped in ahead of time, and a thread's stack committed below the first block.
#include "VK_Shared_Lib/dsp/ResidentMemory.h"
#include "support/PageFaults.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#if defined(__linux__)
#include <link.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

using vantik::ryn::dsp::ResidentMemory;

namespace
{
struct Range
{
    std::uintptr_t begin, end;
};

/** The loaded segments of the binary that holds `address`. */
std::vector<Range> segmentsHolding (const void* address)
{
    struct Search
    {
        std::uintptr_t address;
        std::vector<Range> found;
    } search { (std::uintptr_t) address, {} };

    dl_iterate_phdr ([] (dl_phdr_info* info, std::size_t, void* data)
    {
        auto& s = *static_cast<Search*> (data);
        std::vector<Range> loads;
        bool holds = false;
        for (int i = 0; i < info->dlpi_phnum; ++i)
            if (info->dlpi_phdr[i].p_type == PT_LOAD)
            {
                const auto begin = (std::uintptr_t) (info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
                loads.push_back ({ begin, begin + info->dlpi_phdr[i].p_memsz });
                holds = holds || (s.address >= begin && s.address < loads.back().end);
            }
        if (holds)
            s.found = loads;
        return holds ? 1 : 0;
    }, &search);
    return search.found;
}

/** Pages of [begin, end) that are not mapped in this process's page table (/proc/self/pagemap, bit
    63 of each page's entry); -1 where that cannot be read. */
long pagesNotMapped (std::uintptr_t begin, std::uintptr_t end)
{
    const auto page = (std::uintptr_t) sysconf (_SC_PAGESIZE);
    FILE* pagemap = std::fopen ("/proc/self/pagemap", "rb");
    if (pagemap == nullptr)
        return -1;
    long missing = 0;
    for (auto p = begin / page * page; p < end; p += page)
    {
        std::uint64_t entry = 0;
        if (std::fseek (pagemap, (long) (p / page * sizeof entry), SEEK_SET) != 0 || std::fread (&entry, sizeof entry, 1, pagemap) != 1)
        {
            std::fclose (pagemap);
            return -1;
        }
        missing += (entry >> 63) != 0 ? 0 : 1;
    }
    std::fclose (pagemap);
    return missing;
}

/** Uses `bytes` of stack below its caller, writing all of it. */
__attribute__ ((noinline)) void useStack (int bytes)
{
    unsigned char deep[24 * 1024];
    volatile unsigned char* p = deep;
    for (int i = 0; i < bytes && i < (int) sizeof deep; i += 512)
        p[i] = 1;
}

/** On a thread whose stack is a fresh mapping of our own: the minor faults taken while a call uses
    24 KB of stack, after touchStack or not. */
long faultsUsingFreshStack (bool touched)
{
    constexpr std::size_t stackSize = 1 << 20;
    void* stack = mmap (nullptr, stackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (stack == MAP_FAILED)
        return -1;

    struct Job
    {
        bool touched;
        long faults = -1;
    } job { touched };

    pthread_attr_t attributes;
    pthread_attr_init (&attributes);
    pthread_attr_setstack (&attributes, stack, stackSize);
    pthread_t thread;
    const bool started = pthread_create (&thread, &attributes, [] (void* data) -> void*
    {
        auto& j = *static_cast<Job*> (data);
        if (j.touched)
            ResidentMemory::touchStack();
        const long before = krvtest::threadMinorFaults();
        useStack (24 * 1024);
        j.faults = krvtest::threadMinorFaults() - before;
        return nullptr;
    }, &job) == 0;
    pthread_attr_destroy (&attributes);
    if (started)
        pthread_join (thread, nullptr);
    munmap (stack, stackSize);
    return job.faults;
}
} // namespace

TEST (ResidentMemory, TheBinarysOwnPagesAreAllMappedOnceAsked)
{
    // Most of a test program's code never runs, and pages never run or read are not mapped in:
    // after the call (made again, as every preparation makes it) none is missing.
    const auto segments = segmentsHolding ((const void*) &ResidentMemory::mapOwnBinary);
    ASSERT_FALSE (segments.empty());
    if (pagesNotMapped (segments.front().begin, segments.front().begin + 1) < 0)
        GTEST_SKIP() << "this process's page table cannot be read";

    ResidentMemory::mapOwnBinary();
    ResidentMemory::mapOwnBinary();
    for (const auto& s : segments)
        EXPECT_EQ (pagesNotMapped (s.begin, s.end), 0) << std::hex << s.begin << " - " << s.end;
}

TEST (ResidentMemory, AStackTouchedOnceTakesNoFaultBelowIt)
{
    // A thread on a stack nobody has touched: a call 24 KB deep faults its pages in, unless the
    // stack was touched first.
    if (! krvtest::pageFaultsCounted())
        GTEST_SKIP() << "page faults are not counted in this build";

    EXPECT_GT (faultsUsingFreshStack (false), 0);
    EXPECT_EQ (faultsUsingFreshStack (true), 0);
}
#endif
