// The probe behind every "allocates nothing" test must see each way the code can reach the heap.

#include "support/AllocationProbe.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

TEST (AllocationProbe, SeesEveryWayToTheHeap)
{
    if (! krvtest::AllocationProbe::isActive())
        GTEST_SKIP() << "allocations are not counted in this build";

    // Each case is built outside the probe and grown inside it; volatile pointers keep the
    // compiler from eliding the plain C calls.
    void* (*volatile cMalloc) (std::size_t) = std::malloc;
    void* (*volatile cCalloc) (std::size_t, std::size_t) = std::calloc;
    void* (*volatile cRealloc) (void*, std::size_t) = std::realloc;
    void* (*volatile cAlignedAlloc) (std::size_t, std::size_t) = std::aligned_alloc;
    int (*volatile cPosixMemalign) (void**, std::size_t, std::size_t) = posix_memalign;
    void (*volatile cFree) (void*) = std::free;

    const std::pair<const char*, std::function<void()>> cases[] {
        { "malloc", [&] { cFree (cMalloc (100)); } },
        { "calloc", [&] { cFree (cCalloc (10, 10)); } },
        { "realloc", [&] { void* p = cMalloc (8); p = cRealloc (p, 100000); cFree (p); } },
        { "aligned_alloc", [&] { cFree (cAlignedAlloc (64, 256)); } },
        { "posix_memalign", [&] { void* p = nullptr; ASSERT_EQ (cPosixMemalign (&p, 64, 256), 0); cFree (p); } },
        { "operator new", [] { auto p = std::make_unique<std::string> (100, 'x'); } },
        { "std::vector growing", [] { std::vector<float> v; for (int i = 0; i < 100; ++i) v.push_back (1.0f); } },
        { "juce::Array growing", [] { juce::Array<int> a; for (int i = 0; i < 100; ++i) a.add (i); } },
        { "juce::MidiBuffer growing", [] {
              juce::MidiBuffer midi;
              for (int i = 0; i < 100; ++i)
                  midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), i);
          } },
        { "juce::AudioBuffer resized", [] { juce::AudioBuffer<float> b (2, 16); b.setSize (2, 4096); } },
        { "juce::String built", [] { juce::String s; for (int i = 0; i < 50; ++i) s << "abc"; } },
    };

    for (const auto& [what, action] : cases)
    {
        krvtest::AllocationProbe probe;
        action();
        EXPECT_GT (probe.count(), 0) << what;
        EXPECT_GT (probe.releases(), 0) << what;
    }
}

TEST (AllocationProbe, CountsOnlyItsOwnThreadAndNests)
{
    if (! krvtest::AllocationProbe::isActive())
        GTEST_SKIP() << "allocations are not counted in this build";

    void* (*volatile cMalloc) (std::size_t) = std::malloc;
    void (*volatile cFree) (void*) = std::free;

    // Work already sized does not count: a cleared and refilled MidiBuffer keeps its storage.
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    std::atomic<int> step { 0 };
    std::thread other ([&] {
        while (step.load() == 0) {}
        cFree (cMalloc (32));
        step = 2;
    });

    krvtest::AllocationProbe outer;
    step = 1;
    while (step.load() != 2) {}
    EXPECT_EQ (outer.count(), 0);

    for (int round = 0; round < 10; ++round)
    {
        midi.clear();
        for (int i = 0; i < 100; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), i);
    }
    EXPECT_EQ (outer.count(), 0);
    EXPECT_EQ (outer.releases(), 0);

    {
        krvtest::AllocationProbe inner;
        cFree (cMalloc (32));
        EXPECT_EQ (inner.count(), 1);
        EXPECT_EQ (inner.releases(), 1);
    }

    // The inner probe's calls are its own; the outer one counts again once it is gone.
    const auto before = outer.count();
    cFree (cMalloc (32));
    EXPECT_EQ (outer.count(), before + 1);
    other.join();
}

#if defined(__linux__)
TEST (AllocationProbe, SeesMemoryMappedOutsideTheHeap)
{
    if (! krvtest::AllocationProbe::seesMappings())
        GTEST_SKIP() << "mappings are not counted in this build";

    // mmap and mremap count as allocations, munmap as a release: memory a ring would map for
    // itself on the audio thread is seen like a block from the heap.
    void* (*volatile map) (void*, std::size_t, int, int, int, off_t) = mmap;
    void* (*volatile remap) (void*, std::size_t, std::size_t, int, ...) = mremap;
    int (*volatile unmap) (void*, std::size_t) = munmap;

    krvtest::AllocationProbe probe;
    void* block = map (nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE (block, MAP_FAILED);
    EXPECT_EQ (probe.count(), 1);
    block = remap (block, 4096, 3 * 4096, MREMAP_MAYMOVE);
    ASSERT_NE (block, MAP_FAILED);
    EXPECT_EQ (probe.count(), 2);
    EXPECT_EQ (unmap (block, 3 * 4096), 0);
    EXPECT_EQ (probe.releases(), 1);

    // A failure still fails as the C library's would.
    errno = 0;
    EXPECT_EQ (map (nullptr, 4096, PROT_READ, MAP_SHARED, -1, 0), MAP_FAILED);
    EXPECT_NE (errno, 0);
}
#endif
