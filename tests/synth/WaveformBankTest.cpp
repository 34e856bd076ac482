// The waveform bank (WaveformManager, WfGen, Wavetable): shapes, means, table layout, band limits.
#include "synth/WaveformManager.h"
#include "tests/synth/OscTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace vantik::ryn::dsp;
using Data = BankWavetableData;

namespace
{
using krvtest::sharedBank;

/** Spectrum of a table of length n, normalised so that harmonic k's cosine amplitude is f[k] for 0 < k < n/2. */
std::vector<double> tableSpectrum (const float* t, std::int64_t n)
{
    // Copies into doubles so the transform and the scaling run in double precision. As the callers
    // read it, f[k] holds the cosine part for 0 ≤ k ≤ n/2 and f[n/2 + k] holds the sine part for 0
    // < k < n/2.
    std::vector<double> x (t, t + n), f ((size_t) n);
    FFTReal<double> fft (n);
    fft.forward (x.data(), f.data());
    // A cosine of amplitude A at harmonic k sums to A·n/2 in its bin, so the factor 2/n turns each
    // bin back into an amplitude.
    for (auto& v : f)
        v *= 2.0 / (double) n;
    // The mean and the n/2 bin have no mirrored partner, so they sum to A·n and need half the
    // factor. For example, a constant 0.5 over 64 samples sums to 32; 32 × 2/64 is 1, and halving
    // gives back 0.5.
    f[0] *= 0.5;
    f[(size_t) n / 2] *= 0.5;
    return f;
}
} // namespace

// Pins each generator's value on both sides of its jumps and at the cycle ends, so a change of
// shape or of where a jump sits shows up here.
TEST (WaveformGenerators, ValuesAtTheirCharacteristicPhases)
{
    // Opposite signs of the same parameter give mirror-image saws. Near phase 1 the rising saw
    // equals the falling one just after phase 0: both are 1.0509.
    const WfSaw rising (0.98888886f), falling (-0.98888886f);
    const WfRect square (0.492f), narrow (0.155f);
    const WfTri tri (0.495f);
    const WfSawTri sawTri (0.495f);

    struct Case
    {
        const WfGenInterface* gen;
        double phase, expected, tolerance;
    };
    // A zero tolerance demands the exact value, so the rectangle must output exactly 0 or 2 on
    // each side of its parameter. The phases written as floats (0.492f, 0.495f) widen to the same
    // double as the generator's float parameter, so they land exactly on the jump.
    const Case cases[] = {
        { &rising, 0.0, 0.062, 1e-6 },           // middle of the jump
        { &rising, 1e-6, -0.9269, 1e-4 },
        { &rising, 0.999999, 1.0509, 1e-4 },
        { &falling, 1e-6, 1.0509, 1e-4 },
        { &square, 0.492f, 2.0, 0.0 },           // the parameter itself is already high
        { &square, 0.4919, 0.0, 0.0 },
        { &narrow, 0.154, 0.0, 0.0 },
        { &narrow, 0.155f, 2.0, 0.0 },
        { &tri, 0.0, -0.8258, 1e-4 },
        { &tri, 0.49499, 1.0297, 2e-3 },         // end of the rise
        { &tri, 0.495f, 1.0760, 1e-3 },          // start of the fall, a small step up
        { &tri, 0.999999, -0.8258, 1e-3 },
        { &sawTri, 0.0, -0.62777776, 1e-6 },
        { &sawTri, 0.4949, 0.352, 2e-3 },
        { &sawTri, 0.495f, 0.62777776, 1e-5 },
        { &sawTri, 0.9999999, -0.62777776, 1e-3 }, // joins the start without a jump
    };

    // The phase is streamed because several cases share a generator, and only the phase tells them
    // apart in a failure.
    for (const auto& c : cases)
        EXPECT_NEAR (c.gen->get_val (c.phase), c.expected, c.tolerance) << "phase " << c.phase;
}

// For every bank entry, the generator must report at least one discontinuity. The first must sit
// at phase 0 and the rest must rise strictly.
TEST (WaveformGenerators, DiscontinuitiesAreListedInAscendingOrder)
{
    for (int e = 0; e < WaveformBank::numEntries; ++e)
    {
        const auto gen = WaveformBank::makeGenerator (e);
        const auto count = gen->get_nbr_discont();
        ASSERT_GE (count, 1) << e;
        EXPECT_EQ (gen->get_discont_phase (0), 0.0) << e;
        for (std::int64_t i = 1; i < count; ++i)
            EXPECT_GT (gen->get_discont_phase (i), gen->get_discont_phase (i - 1)) << e;

        // A jump really is one: the values either side of each listed phase differ, except at the cycle
        // start of the triangle and the triangle-saw, which they join smoothly.
        for (std::int64_t i = (e <= 1 ? 1 : 0); i < count; ++i)
        {
            const double p = gen->get_discont_phase (i);
            // For a jump at phase 0, the value before it is read just under phase 1, which is the
            // end of the previous cycle.
            const double before = gen->get_val (p > 0.0 ? p - 1e-7 : 1.0 - 1e-7);
            const double after = gen->get_val (p + 1e-7);
            // A listed jump must change the value by more than 0.04 across a phase step of 2e-7.
            EXPECT_GT (std::fabs (after - before), 0.04) << "entry " << e << " jump " << i;
        }
    }
}

TEST (WaveformBank, MeansMatchTheShapes)
{
    // Entries 0 to 3 are checked to within 1e-4 or 1e-5. Entries 4 to 8 are checked exactly, which
    // works because their means are binary fractions: 1.015625 is 1 + 1/64, and 1.005859375 is 1 +
    // 3/512.
    const double expected[WaveformBank::numEntries] = { 0.0677, -0.0839, 0.062, 0.062, 1.015625, 1.01171875, 1.005859375, 1.4697265625, 1.68994140625 };
    const double tolerance[WaveformBank::numEntries] = { 1e-4, 1e-4, 1e-5, 1e-5, 0, 0, 0, 0, 0 };

    const auto& bank = sharedBank();
    for (int e = 0; e < WaveformBank::numEntries; ++e)
        EXPECT_NEAR (bank._entries[(size_t) e]._dc, expected[e], tolerance[e]) << "entry " << e;
}

TEST (WaveformBank, LayoutPacksThirteenLevelsWithGuards)
{
    // Level 12 takes 4096 samples starting at index 1, after one guard sample. Each later level
    // follows the previous one after four guard samples. Level 0 starts at 8497 and holds 64
    // samples, and three trailing guards bring the total to 8497 + 64 + 3 = 8564.
    EXPECT_EQ (Data::TOTAL_SIZE, 8564);
    EXPECT_EQ (Data::_table_index[12], 1);
    EXPECT_EQ (Data::_table_index[11], 4101);
    // Level 7 starts at 7957; its 128 samples plus 4 guards put level 6 at 8089. Six more levels
    // of 64 + 4 samples each then put level 0 at 8089 + 408 = 8497.
    EXPECT_EQ (Data::_table_index[7], 7957);
    EXPECT_EQ (Data::_table_index[6], 8089);
    EXPECT_EQ (Data::_table_index[0], 8497);
    for (int level = 0; level < Data::NBR_LEVELS; ++level)
    {
        // Sizes double per level but never drop below 64. So levels 0 to 6 all have 64 samples,
        // and level 12 has 4096.
        EXPECT_EQ (Data::_table_size[level], std::int64_t (1) << std::max (level, 6));
        EXPECT_EQ (Data::_table_size[level], std::int64_t (1) << Data::_table_size_log2[level]);
    }
    // The 4 between levels is three guard samples after the previous level plus one guard sample
    // before this one, as the guard test checks.
    for (int level = 0; level < 12; ++level)
        EXPECT_EQ (Data::_table_index[level], Data::_table_index[level + 1] + Data::_table_size[level + 1] + 4);
}

TEST (WaveformBank, EachLevelCarriesExactlyTheHarmonicsItMay)
{
    const auto& bank = sharedBank();

    for (int e = 0; e < WaveformBank::numEntries; ++e)
    {
        const auto& table = bank._entries[(size_t) e]._table;
        // The 4096-sample top level carries every harmonic the lower levels may copy, so it serves
        // as the reference spectrum.
        const auto top = tableSpectrum (table.use_table (12), 4096);

        for (int level = 0; level < 12; ++level)
        {
            const std::int64_t size = Data::_table_size[level];
            const auto spec = tableSpectrum (table.use_table (level), size);
            // h is the highest harmonic a level may keep: 0 at level 0, then 1, 2, 4, and so on up
            // to 1024 at level 11. From level 6 on, h equals size/2; in level 6's 64 samples h is
            // 32, so the kept harmonic sits in the n/2 bin.
            const std::int64_t h = level == 0 ? 0 : std::int64_t (1) << (level - 1);

            for (std::int64_t k = 0; k <= size / 2; ++k)
            {
                const double re = spec[(size_t) k];
                // In this layout the mean and the n/2 bin have no sine part, so the sine part is
                // taken as zero there.
                const double im = (k > 0 && k < size / 2) ? spec[(size_t) (size / 2 + k)] : 0.0;
                SCOPED_TRACE (testing::Message() << "entry " << e << " level " << level << " harmonic " << k);

                // Harmonics below the limit, and the mean, must match the full table in both
                // cosine and sine parts.
                if (k < h || k == 0)
                {
                    ASSERT_NEAR (re, top[(size_t) k], 2e-5);
                    if (k > 0)
                    {
                        // In the 4096-point spectrum, the sine part of harmonic k sits at index
                        // 2048 + k.
                        ASSERT_NEAR (im, top[(size_t) (2048 + k)], 2e-5);
                    }
                }
                else if (k == h)
                {
                    // Only the cosine part of the top harmonic stays.
                    ASSERT_NEAR (re, top[(size_t) k], 2e-5);
                    ASSERT_NEAR (im, 0.0, 2e-5);
                }
                else
                {
                    // Above the limit both parts must be empty, which is what keeps each level
                    // band limited.
                    ASSERT_NEAR (re, 0.0, 2e-5);
                    ASSERT_NEAR (im, 0.0, 2e-5);
                }
            }
        }
    }
}

TEST (WaveformBank, LevelZeroIsTheMeanAndLevelOneACosineAroundIt)
{
    const auto& bank = sharedBank();
    for (int e = 0; e < WaveformBank::numEntries; ++e)
    {
        const auto& entry = bank._entries[(size_t) e];
        const float* l0 = entry._table.use_table (0);
        const float* l1 = entry._table.use_table (1);
        const auto top = tableSpectrum (entry._table.use_table (12), 4096);
        // c1 is harmonic 1's cosine amplitude. At level 1, harmonic 1 is the top harmonic, so its
        // sine part is dropped there.
        const double c1 = top[1];

        for (int i = 0; i < 64; ++i)
        {
            // Level 0 keeps only the mean, so all 64 of its samples must equal _dc.
            ASSERT_NEAR (l0[i], entry._dc, 1e-5) << e;
            const double expected = entry._dc + c1 * std::cos (2.0 * 3.14159265358979323846 * i / 64.0);
            ASSERT_NEAR (l1[i], expected, 2e-5) << e << " sample " << i;
        }
    }
}

TEST (WaveformBank, GuardSamplesRepeatTheOtherEndOfEachLevel)
{
    const auto& bank = sharedBank();
    for (int e = 0; e < WaveformBank::numEntries; ++e)
        for (int level = 0; level < Data::NBR_LEVELS; ++level)
        {
            const float* t = bank._entries[(size_t) e]._table.use_table (level);
            const auto size = Data::_table_size[level];
            // Each level is preceded by one guard sample, so t[-1] is a valid read and must equal
            // the level's last sample.
            EXPECT_EQ (t[-1], t[size - 1]) << e << "/" << level;
            // The three samples after the end repeat the first three. Reads up to three samples
            // past the end, or one before the start, therefore see the cycle continue.
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ (t[size + k], t[k]) << e << "/" << level << "/" << k;
        }
}
