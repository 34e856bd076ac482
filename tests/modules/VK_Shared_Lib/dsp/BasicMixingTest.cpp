// Block gain, copy and mix with linear gain ramps (BasicMixing).
#include "VK_Shared_Lib/dsp/BasicMixing.h"

#include <gtest/gtest.h>

#include <vector>

using vantik::ryn::dsp::BasicMixing;

TEST (BasicMixing, RampedMixStartsAtG0AndStopsOneStepShortOfG1)
{
    std::vector<float> dst (4, 1.0f), src (4, 1.0f);
    // The mix adds the ramped source to dst, which holds 1, so the ramp appears offset by 1.
    BasicMixing::mix_1_1_vlrauto (dst.data(), src.data(), 4, 0.0f, 1.0f);
    EXPECT_EQ (dst, (std::vector<float> { 1.0f, 1.25f, 1.5f, 1.75f }));

    // The copy overwrites dst, so the values the mix left there have no effect.
    BasicMixing::copy_1_1_vlrauto (dst.data(), src.data(), 4, 0.0f, 1.0f);
    EXPECT_EQ (dst, (std::vector<float> { 0.0f, 0.25f, 0.5f, 0.75f }));
}

TEST (BasicMixing, ConsecutiveRampedBlocksMakeOneContinuousRamp)
{
    // Gain 0.2 -> 1.0 over 3 blocks of 40 samples, each block starting where the last one was heading.
    const long n = 40;
    std::vector<float> src (3 * n), dst (3 * n, 0.0f);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = (float) ((i % 5) + 1) * 0.3f;

    // Block b runs from 0.2 + 0.8 * b / 3 toward the next boundary value, so the ramp continues
    // without a step across blocks.
    const float gains[] = { 0.2f, 0.2f + 0.8f / 3.0f, 0.2f + 1.6f / 3.0f, 1.0f };
    for (int b = 0; b < 3; ++b)
        BasicMixing::mix_1_1_vlrauto (dst.data() + b * n, src.data() + b * n, n, gains[b], gains[b + 1]);

    for (size_t i = 0; i < dst.size(); ++i)
    {
        // The single continuous ramp over all 120 samples that the three blocks together must
        // match.
        const double g = 0.2 + 0.8 * (double) i / (double) (3 * n);
        ASSERT_NEAR (dst[i], src[i] * g, 1e-6) << i;
    }
}

TEST (BasicMixing, ConstantGainFormsMatchTheScalarFormulas)
{
    // Lengths around the eight-sample groups a vectorised loop would use.
    for (const long n : { 1L, 7L, 8L, 9L, 33L, 64L })
    {
        SCOPED_TRACE (n);
        // Two extra samples after the n in the block let the test check that nothing past the
        // block changes.
        std::vector<float> src ((size_t) n + 2), base ((size_t) n + 2);
        for (long i = 0; i < n + 2; ++i)
        {
            // Small integers from -5 to 5 and halves: with these values the constant-gain forms
            // can be compared for exact equality.
            src[(size_t) i] = (float) (i * 7 % 11) - 5.0f;
            base[(size_t) i] = (float) (i % 3) + 0.5f;
        }

        auto buf = base;
        BasicMixing::scale_1_v (buf.data(), n, -0.5f);
        for (long i = 0; i < n; ++i)
            EXPECT_EQ (buf[(size_t) i], base[(size_t) i] * -0.5f);

        buf = base;
        BasicMixing::copy_1_1_vlrauto (buf.data(), src.data(), n, 0.75f, 0.75f);
        for (long i = 0; i < n; ++i)
            EXPECT_EQ (buf[(size_t) i], src[(size_t) i] * 0.75f);

        buf = base;
        BasicMixing::mix_1_1_vlrauto (buf.data(), src.data(), n, 0.75f, 0.75f);
        for (long i = 0; i < n; ++i)
            EXPECT_EQ (buf[(size_t) i], base[(size_t) i] + src[(size_t) i] * 0.75f);

        buf = base;
        BasicMixing::fill (buf.data(), n, 3.0f);
        for (long i = 0; i < n; ++i)
            EXPECT_EQ (buf[(size_t) i], 3.0f);

        buf = base;
        BasicMixing::clear (buf.data(), n);
        for (long i = 0; i < n; ++i)
            EXPECT_EQ (buf[(size_t) i], 0.0f);

        // Nothing past the block is touched.
        EXPECT_EQ (buf[(size_t) n], base[(size_t) n]);
        EXPECT_EQ (buf[(size_t) n + 1], base[(size_t) n + 1]);
    }
}

TEST (BasicMixing, EmptyBlocksTouchNothing)
{
    std::vector<float> buf (4, 2.0f), src (4, 1.0f);
    // Both a zero and a negative length must leave every sample at 2.
    for (const long n : { 0L, -3L })
    {
        BasicMixing::scale_1_v (buf.data(), n, 0.0f);
        BasicMixing::copy_1_1_vlrauto (buf.data(), src.data(), n, 0.0f, 1.0f);
        BasicMixing::mix_1_1_vlrauto (buf.data(), src.data(), n, 0.0f, 1.0f);
        BasicMixing::clear (buf.data(), n);
        BasicMixing::fill (buf.data(), n, 9.0f);
    }
    EXPECT_EQ (buf, std::vector<float> (4, 2.0f));
}
