// The block routines around the ladder (MiscFncCpp): rate change by four, envelope shaping.
#include "synth/MiscFncCpp.h"
#include "tests/synth/AudioMeasure.h"

#include <gtest/gtest.h>

#include <vector>

// Each input sample becomes four outputs that step linearly from the previous sample to it. The
// last argument is the sample before the block. From 0 to 1 this gives 0.25, 0.5, 0.75, 1; from 1
// to -1 it gives 0.5, 0, -0.5, -1.
TEST (MiscFncCpp, LinearUpsamplingInterpolatesFromThePreviousSample)
{
    const float in[] = { 1.0f, -1.0f };
    float out[8];
    // The return value is the block's last input, in[1] here. A caller passes it as the previous
    // sample for the next block.
    EXPECT_EQ (MiscFncCpp::upsample_x4_linear (out, in, 2, 0.0f), -1.0f);
    const float expected[] = { 0.25f, 0.5f, 0.75f, 1.0f, 0.5f, 0.0f, -0.5f, -1.0f };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (out[i], expected[i]) << i;

    float one[4];
    // A zero count still writes four outputs, from the given previous sample toward in[0], and
    // returns in[0], so the output needs room for four floats.
    EXPECT_EQ (MiscFncCpp::upsample_x4_linear (one, in, 0, 0.0f), 1.0f); // a count of 0 still does one
    EXPECT_EQ (one[3], 1.0f);
}

TEST (MiscFncCpp, FirDecimationKeepsConstantsAndWorksInPlace)
{
    std::vector<float> buf (64, 0.6f);
    // Sixty-four inputs give sixteen outputs, four inputs each. The output and input share the
    // buffer here.
    MiscFncCpp::downsample_x4_fir4 (buf.data(), buf.data(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR (buf[(size_t) i], 0.6f, 1e-7);

    const float ramp[] = { 1.0f, 2.0f, 3.0f, 4.0f };
    float out = 0.0f;
    MiscFncCpp::downsample_x4_fir4 (&out, ramp, 0);
    // The ramp 1..4 reveals the taps 0.17, 0.33, 0.33 and 0.17. They sum to 1, which is why a
    // constant 0.6 comes through unchanged. A zero count still produces one output.
    EXPECT_NEAR (out, 0.17f + 0.66f + 0.99f + 0.68f, 1e-6);
}

TEST (MiscFncCpp, InterpolationAndFirTogetherBarelyTouchTheAudioBand)
{
    // The path around the ladder at a 96 kHz voice rate: measured response of up- then down-sampling.
    struct Case
    {
        double hz, db, tolerance;
    };
    // Expected overall gain in dB with its tolerance: almost nothing at 1 kHz, -0.44 dB at 10 kHz
    // and -1.85 dB at 20 kHz.
    for (const auto c : { Case { 1000.0, -0.004, 0.002 }, Case { 10000.0, -0.44, 0.01 }, Case { 20000.0, -1.85, 0.02 } })
    {
        const std::size_t n = 32768;
        std::vector<float> in (n), up (4 * n), out (n);
        for (std::size_t i = 0; i < n; ++i)
            in[i] = (float) std::sin (2.0 * krvtest::pi * c.hz / 96000.0 * (double) i);
        MiscFncCpp::upsample_x4_linear (up.data(), in.data(), (long) n, 0.0f);
        MiscFncCpp::downsample_x4_fir4 (out.data(), up.data(), (long) n);
        // The first 16 outputs are left out of the measurement. The frequency is given to
        // sineAmplitude as a fraction of the 96 kHz rate.
        EXPECT_NEAR (krvtest::toDb (krvtest::sineAmplitude (out.data() + 16, n - 16, c.hz / 96000.0)), c.db, c.tolerance) << c.hz;
    }
}

TEST (MiscFncCpp, ClipAndEnvelopeSaturation)
{
    float x[] = { -3.0f, -1.0f, 0.2f, 1.0f, 7.0f };
    // Values beyond ±1 are limited to ±1; values inside pass unchanged.
    MiscFncCpp::clip (x, 5);
    const float clipped[] = { -1.0f, -1.0f, 0.2f, 1.0f, 1.0f };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (x[i], clipped[i]);

    float e[] = { 0.0f, 0.5f, 0.9f, 1.0f };
    // Inputs 0, 0.5 and 0.9 pass through unchanged, while 1.0 comes out at 0.948.
    MiscFncCpp::saturate_env (e, 4);
    EXPECT_EQ (e[0], 0.0f);
    EXPECT_EQ (e[1], 0.5f);
    EXPECT_EQ (e[2], 0.9f);
    EXPECT_NEAR (e[3], 0.948f, 1e-6);

    // The curve peaks at about 0.948 near 0.996 and never exceeds it.
    float peak = 0.0f, at = 0.0f;
    // v accumulates a float step, so the sample points are not exact multiples. That is why the
    // peak position has a 2e-3 tolerance.
    for (float v = 0.9f; v <= 1.1f; v += 0.0005f)
    {
        float y = v;
        MiscFncCpp::saturate_env (&y, 1);
        if (y > peak)
        {
            peak = y;
            at = v;
        }
    }
    EXPECT_NEAR (peak, 0.948f, 5e-4);
    EXPECT_NEAR (at, 0.996f, 2e-3);

    float sig[] = { 2.0f, -2.0f };
    const float env[] = { 0.5f, 1.0f };
    // Each signal sample is multiplied by its saturated envelope. 2 × 0.5 = 1, and -2 × sat(1.0) =
    // -2 × 0.948.
    MiscFncCpp::saturate_env_and_multiply (sig, env, 2);
    EXPECT_EQ (sig[0], 1.0f);
    EXPECT_NEAR (sig[1], -2.0f * 0.948f, 1e-6);
}
