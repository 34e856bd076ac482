// Zero-page memory for the effects' rings (ZeroPageBuffer): zeros when made, pages committed only
// where written, zeroing only what was written, moves, copies, the heap fall-back and release.
#include "VK_Shared_Lib/dsp/ZeroPageBuffer.h"
#include "support/ResidentPages.h"

#include <gtest/gtest.h>

#include <cstddef>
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

/** True where big blocks come from zero pages that mincore can see (Linux, not under AddressSanitizer). */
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

TEST (ZeroPageBuffer, PagesAreCommittedOnlyWhereWrittenAndAZeroOfNothingWrittenCommitsNone)
{
    if (! pagesVisible())
        GTEST_SKIP() << "big blocks are heap memory in this build";

    // (A page that is read maps the system's zero page, which mincore counts as resident: nothing
    // is read here before the pages are counted.)
    ZeroPageBuffer<float> b (64 * pageFloats);
    ASSERT_TRUE (b.isMapped());
    EXPECT_EQ (resident (b), 0) << "made";

    b.zero();
    b.zero();
    EXPECT_EQ (resident (b), 0) << "zeroed without having been written";

    b.data()[3 * pageFloats + 1] = 1.0f;
    b.data()[40 * pageFloats] = 2.0f;
    b.markWritten();
    EXPECT_EQ (resident (b), 2) << "two values on two pages";

    // The copy of a buffer nothing was written into holds nothing either; of a written one, its values.
    const ZeroPageBuffer<float> untouched (64 * pageFloats);
    const ZeroPageBuffer<float> copyOfUntouched (untouched);
    EXPECT_EQ (resident (copyOfUntouched), 0);
    EXPECT_TRUE (allZero (copyOfUntouched));
    ZeroPageBuffer<float> copy;
    copy = b;
    EXPECT_TRUE (copy == b);
    EXPECT_EQ (copy.data()[40 * pageFloats], 2.0f);
    EXPECT_TRUE (copy.mayHoldValues());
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
