// Memory for the effects' rings (ZeroPageBuffer): zeros when made, every page committed when made,
// zeroing only what was written, moves, copies, the heap fall-back and release.
#include "VK_Shared_Lib/dsp/ZeroPageBuffer.h"
#include "support/PageFaults.h"
#include "support/ResidentPages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <unistd.h>
#include <utility>

using vantik::ryn::dsp::ZeroPageBuffer;
using vantik::ryn::dsp::ZeroPageMemory;

namespace
{
const std::size_t pageFloats = (std::size_t) sysconf (_SC_PAGESIZE) / sizeof (float);

bool allZero (const ZeroPageBuffer<float>& b)
{
    for (float v : b)
        if (v != 0.0f || std::signbit (v))
            return false;
    return true;
}

/** Resident pages of a buffer's block, or a skip where they cannot be told. */
long resident (const ZeroPageBuffer<float>& b)
{
    return krvtest::residentPages (b.data(), b.size() * sizeof (float));
}

/** True where big blocks are mappings of their own that mincore can see (Linux, not under AddressSanitizer). */
bool pagesVisible() { return ZeroPageMemory::mapsBigBlocks() && krvtest::residentPagesKnown(); }

/** Sets the mapping refusal for one scope. */
struct RefusedMappings
{
    RefusedMappings() { ZeroPageMemory::refuseMappingsForTesting (true); }
    ~RefusedMappings() { ZeroPageMemory::refuseMappingsForTesting (false); }
};
} // namespace

TEST (ZeroPageBuffer, EverySizeReadsZerosAndTakesWhatIsWrittenAndZeroesItAgain)
{
    struct Case
    {
        const char* what;
        std::size_t count;
    };
    const Case cases[] = { { "none", 0 }, { "one", 1 }, { "one page", pageFloats }, { "many pages", 300 * pageFloats + 7 } };

    for (const bool refused : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.what << (refused ? ", mappings refused" : ""));
            ZeroPageMemory::refuseMappingsForTesting (refused);
            ZeroPageBuffer<float> b (c.count);
            ZeroPageMemory::refuseMappingsForTesting (false);

            ASSERT_EQ (b.size(), c.count);
            EXPECT_EQ (b.empty(), c.count == 0);
            EXPECT_EQ (b.data() == nullptr, c.count == 0);
            EXPECT_EQ (b.isMapped(), ZeroPageMemory::mapsBigBlocks() && ! refused
                                         && c.count * sizeof (float) >= ZeroPageMemory::mappingThreshold);
            EXPECT_FALSE (b.mayHoldValues());
            EXPECT_TRUE (allZero (b));
            if (c.count == 0)
                continue;

            // Written at both ends and in the middle, then zeroed: zeros everywhere, bit for bit.
            for (const std::size_t i : { std::size_t { 0 }, c.count / 2, c.count - 1 })
                b.data()[i] = -1.5f;
            b.markWritten();
            EXPECT_EQ (b.data()[c.count - 1], -1.5f);
            EXPECT_FALSE (allZero (b));
            b.zero();
            EXPECT_FALSE (b.mayHoldValues());
            EXPECT_TRUE (allZero (b));
        }
}

TEST (ZeroPageBuffer, EveryPageIsCommittedWhenMadeSoThatWritingItTakesNoFault)
{
    // Mapped and heap blocks alike: every page resident once made, and writing every value of it
    // afterwards (as the audio thread writes a ring) takes no page fault.
    if (! krvtest::residentPagesKnown())
        GTEST_SKIP() << "resident pages cannot be told here";

    for (const bool refused : { false, true })
    {
        SCOPED_TRACE (refused ? "heap memory" : "a mapping where the system maps");
        ZeroPageMemory::refuseMappingsForTesting (refused);
        ZeroPageBuffer<float> b (300 * pageFloats + 7);
        ZeroPageMemory::refuseMappingsForTesting (false);

        const auto page = pageFloats * sizeof (float);
        const auto first = (std::uintptr_t) b.data() / page * page;
        const auto pages = (long) (((std::uintptr_t) (b.data() + b.size()) - first + page - 1) / page);
        EXPECT_EQ (resident (b), pages) << "made";
        EXPECT_TRUE (allZero (b));

        if (krvtest::pageFaultsCounted())
        {
            const long before = krvtest::threadMinorFaults();
            for (std::size_t i = 0; i < b.size(); ++i)
                b.data()[i] = 1.0f;
            EXPECT_EQ (krvtest::threadMinorFaults() - before, 0) << "written";
        }
    }
}

TEST (ZeroPageBuffer, AZeroTouchesOnlyTheStretchMarkedWritten)
{
    // Values outside what was marked are taken to be zero and left alone (a value planted there
    // against the rule shows it); the stretch is the hull of every mark since the last zero, and a
    // partial zero that covers one of its ends shrinks it.
    ZeroPageBuffer<float> b (64 * pageFloats);
    const auto plant = [&b] (std::size_t i, float v) { b.data()[i] = v; };
    EXPECT_FALSE (b.mayHoldValues());
    b.zero(); // nothing marked: nothing to do

    plant (10, 1.0f);
    plant (3 * pageFloats, 2.0f);
    b.markWritten (10, 1);
    b.markWritten (3 * pageFloats, 5);
    EXPECT_EQ (b.firstWritten(), 10u);
    EXPECT_EQ (b.endWritten(), 3 * pageFloats + 5);
    plant (9, -3.0f); // outside every mark
    plant (40 * pageFloats, -4.0f);

    b.zero();
    EXPECT_FALSE (b.mayHoldValues());
    EXPECT_EQ (b.data()[10], 0.0f);
    EXPECT_EQ (b.data()[3 * pageFloats], 0.0f);
    EXPECT_EQ (b.data()[9], -3.0f);
    EXPECT_EQ (b.data()[40 * pageFloats], -4.0f);
    b.data()[9] = b.data()[40 * pageFloats] = 0.0f;

    // Marks past the end are cut there; a mark of nothing, or wholly past the end, marks nothing.
    b.markWritten (b.size(), 3);
    b.markWritten (5, 0);
    EXPECT_FALSE (b.mayHoldValues());
    b.markWritten (b.size() - 2, 100);
    EXPECT_EQ (b.endWritten(), b.size());

    // Partial zeros: one that covers the start of the stretch moves its start, one inside it
    // leaves it, one that covers its end moves its end, one over all of it empties it.
    b.markWritten (100, 200);
    ASSERT_EQ (b.firstWritten(), 100u);
    for (std::size_t i = 100; i < b.size(); ++i)
        b.data()[i] = 1.0f;
    b.zero (50, 100);
    EXPECT_EQ (b.firstWritten(), 150u);
    EXPECT_EQ (b.data()[149], 0.0f);
    EXPECT_EQ (b.data()[150], 1.0f);
    b.zero (200, 10);
    EXPECT_EQ (b.firstWritten(), 150u);
    EXPECT_EQ (b.data()[205], 0.0f);
    b.zero (b.size() - 10, 1000);
    EXPECT_EQ (b.endWritten(), b.size() - 10);
    b.zero (0, b.size());
    EXPECT_FALSE (b.mayHoldValues());
    EXPECT_TRUE (allZero (b));

    // A copy has the same stretch and values.
    b.markWritten (7, 2);
    b.data()[8] = 5.0f;
    const ZeroPageBuffer<float> copy (b);
    EXPECT_TRUE (copy == b);
    EXPECT_EQ (copy.firstWritten(), 7u);
    EXPECT_EQ (copy.endWritten(), 9u);
}

TEST (ZeroPageBuffer, AMoveTakesTheBlockAndLeavesNothingBehind)
{
    ZeroPageBuffer<float> a (16 * pageFloats);
    a.data()[5] = 3.0f;
    a.markWritten();
    const float* block = a.data();

    ZeroPageBuffer<float> b (std::move (a));
    EXPECT_EQ (b.data(), block);
    EXPECT_EQ (b.size(), 16 * pageFloats);
    EXPECT_TRUE (b.mayHoldValues());
    EXPECT_EQ (b.data()[5], 3.0f);
    EXPECT_TRUE (a.empty()); // NOLINT: a moved-from buffer is empty
    EXPECT_EQ (a.data(), nullptr);

    ZeroPageBuffer<float> c (8);
    c = std::move (b);
    EXPECT_EQ (c.data(), block);
    EXPECT_EQ (c.data()[5], 3.0f);
    EXPECT_TRUE (b.empty()); // NOLINT
}

TEST (ZeroPageBuffer, ReleaseGivesTheMappingBackAtOnce)
{
    if (! pagesVisible())
        GTEST_SKIP() << "big blocks are heap memory in this build";

    const void* block = nullptr;
    const std::size_t bytes = 32 * pageFloats * sizeof (float);
    {
        ZeroPageBuffer<float> b (32 * pageFloats);
        for (std::size_t i = 0; i < b.size(); ++i)
            b.data()[i] = 1.0f;
        b.markWritten();
        block = b.data();
        ASSERT_EQ (krvtest::residentPages (block, bytes), 32);
    }
    EXPECT_FALSE (krvtest::isMapped (block, bytes));

    // A new block replacing an old one by assignment gives the old one back too.
    ZeroPageBuffer<float> b (32 * pageFloats);
    block = b.data();
    b = ZeroPageBuffer<float> (32 * pageFloats);
    EXPECT_NE (b.data(), nullptr);
    if (b.data() != block)
    {
        EXPECT_FALSE (krvtest::isMapped (block, bytes));
    }
}

TEST (ZeroPageBuffer, ALengthTooLongToCountInBytesIsRefusedNotWrapped)
{
    // A length whose size in bytes wraps round a size_t would otherwise ask for a few bytes and
    // hand out a buffer that claims the whole length.
    const std::size_t wraps = std::numeric_limits<std::size_t>::max() / sizeof (float) + 2; // 4 bytes once wrapped
    EXPECT_THROW (ZeroPageBuffer<float> { wraps }, std::bad_alloc);
}
