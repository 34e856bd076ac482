// The first-order DC-blocking high-pass (DcKiller1).
#include "VK_Shared_Lib/dsp/DcKiller1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using vantik::ryn::dsp::DcKiller1;

TEST (DcKiller1, ANewFilterIsAFiveHertzHighPassAt44100)
{
    // The default coefficients: b1 is the negation of b0, a0 is 1, and a1 is checked against its
    // own expected value.
    const DcKiller1 dc;
    EXPECT_NEAR (dc.b0, 0.99964392f, 1e-7f);
    EXPECT_NEAR (dc.b1, -0.99964392f, 1e-7f);
    EXPECT_EQ (dc.a0, 1.0f);
    EXPECT_NEAR (dc.a1, -0.9992879f, 1e-7f);
}

TEST (DcKiller1, RemovesDcAndPassesAudio)
{
    for (const float rate : { 44100.0f, 88200.0f, 192000.0f })
    {
        SCOPED_TRACE (rate);
        DcKiller1 dc;
        dc.set_sample_freq (rate);
        EXPECT_EQ (dc.sample_freq, rate);

        // A step of DC: gone within a second (time constant 1 / (2 pi 5 Hz), about 32 ms).
        float y = 0.0f;
        // One second of constant input at the test's sample rate. The output that remains after it
        // must be below 1e-6.
        for (int i = 0; i < (int) rate; ++i)
            y = dc.process_sample (1.0f);
        EXPECT_LT (std::abs (y), 1e-6f);

        // 5 Hz is the -3 dB corner; 1 kHz passes unchanged.
        const auto gainAt = [&] (double hz) {
            // Reset first, so the previous frequency's state does not leak into this measurement.
            dc.clear_buffers();
            double peak = 0.0;
            const int n = (int) rate * 2;
            for (int i = 0; i < n; ++i)
            {
                const float out = dc.process_sample ((float) std::sin (2.0 * 3.141592653589793 * hz * i / rate));
                // Only the second of the two seconds counts, so the start-up transient does not
                // raise the peak.
                if (i > n / 2)
                    peak = std::max (peak, (double) std::abs (out));
            }
            return peak;
        };
        EXPECT_NEAR (gainAt (1000.0), 1.0, 1e-3);
        EXPECT_NEAR (gainAt (5.0), std::sqrt (0.5), 0.01);
    }
}

TEST (DcKiller1, BlockFormGivesTheSampleFormsBits)
{
    vantik::ryn::dsp::DcKiller1 bySample, byBlock;
    for (auto* d : { &bySample, &byBlock })
    {
        d->set_sample_freq (96000.0f);
        // Both filters start from the same nonzero previous input, so the first output tests
        // carried-over state, not silence.
        d->x1 = 0.3f; // a pre-charged blocker, as the source mixer leaves it
    }

    std::vector<float> x (3000), y (3000);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5f + 0.4f * std::sin (0.05f * (float) i) + ((i % 7) == 0 ? 1e-3f : 0.0f);
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = bySample.process_sample (x[i]);

    size_t pos = 0;
    // The chunks sum to 1000 before the last one, which is clamped to the remaining 2000. A
    // zero-length block must be a no-op.
    for (long n : { 0L, 1L, 5L, 64L, 930L, 2000L })
    {
        const long count = std::min<long> (n, (long) (x.size() - pos));
        byBlock.process_block (x.data() + pos, count);
        pos += (size_t) count;
    }
    ASSERT_EQ (pos, x.size());
    // process_block writes its output over x, so x is compared bit for bit with the per-sample
    // outputs.
    EXPECT_EQ (std::memcmp (x.data(), y.data(), x.size() * sizeof (float)), 0);
    EXPECT_EQ (byBlock.y1, bySample.y1);
    EXPECT_EQ (byBlock.x1, bySample.x1);
}
