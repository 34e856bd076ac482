// The crossfading routing switch (SwitchCrossfade) of the delay.
#include "VK_Shared_Lib/dsp/SwitchCrossfade.h"

#include <gtest/gtest.h>

#include <vector>

using vantik::ryn::dsp::SwitchCrossfade;

namespace
{
/** Chunks of one sample until the mix hears the new routing alone; the number of samples it took. */
int samplesToSwitch (SwitchCrossfade& s, int to)
{
    s.switch_to (to);
    int n = 0;
    while (n < 100000)
    {
        s.advance (1);
        ++n;
        if (to == 1 ? (float) s.pos > 0.99999f : (float) s.pos < 1.0e-5f)
            break;
    }
    return n;
}
} // namespace

TEST (SwitchCrossfade, ANewSwitchRestsOnTheFirstRouting)
{
    const SwitchCrossfade s;
    EXPECT_EQ (s.pos, 0.0);
    EXPECT_EQ (s.target, 0.0f);
    EXPECT_FLOAT_EQ (s.inc, 1.0f / 882.0f);
    EXPECT_EQ (s.pos_step, 0.0);
}

TEST (SwitchCrossfade, SwitchTakesFiftySamplesAt44100AndFewerAtHigherRates)
{
    struct Case
    {
        double rate;
        int samples;
    };
    for (const Case c : { Case { 44100.0, 50 }, Case { 48000.0, 46 }, Case { 96000.0, 23 } })
    {
        SCOPED_TRACE (c.rate);
        SwitchCrossfade s (44100.0, (double) 0.02f);
        s.set_sample_freq (c.rate);
        EXPECT_EQ (samplesToSwitch (s, 1), c.samples);
        s.advance (1);
        EXPECT_EQ (s.pos, 1.0);
        EXPECT_EQ (s.pos_step, 0.0);
        EXPECT_EQ (samplesToSwitch (s, 0), c.samples);
        s.advance (1);
        EXPECT_EQ (s.pos, 0.0);
    }
}

TEST (SwitchCrossfade, RateChangeDuringASwitchKeepsItsPace)
{
    SwitchCrossfade s;
    s.switch_to (1);
    s.advance (10);
    s.set_sample_freq (88200.0); // pos_step rescaled by old inc / new inc
    EXPECT_NEAR (s.pos_step, 0.04, 1e-6);
}

TEST (SwitchCrossfade, MixFadesLinearlyBetweenTheRoutings)
{
    const long n = 10;
    std::vector<float> first (n, 1.0f), second (n, -1.0f), out (n);

    SwitchCrossfade s;
    s.advance (n);
    s.mix (out.data(), first.data(), second.data(), n);
    EXPECT_EQ (out, first); // at rest on the first routing

    s.switch_to (1);
    s.advance (n); // 0 -> 0.2
    EXPECT_FLOAT_EQ (s.prev_pos, 0.0f);
    EXPECT_NEAR (s.pos, 0.2, 1e-6);
    s.mix (out.data(), first.data(), second.data(), n);
    for (long i = 0; i < n; ++i)
    {
        const float x = 0.02f * (float) i;
        EXPECT_NEAR (out[(size_t) i], (1.0f - x) - x, 1e-6f) << i;
    }

    for (int i = 0; i < 5; ++i)
        s.advance (n);
    s.advance (n); // at rest on the second routing
    s.mix (out.data(), first.data(), second.data(), n);
    EXPECT_EQ (out, second);

    // In place on the first input.
    auto io = first;
    s.switch_to (0);
    s.advance (n);
    s.mix (io.data(), io.data(), second.data(), n);
    EXPECT_NEAR (io[0], -1.0f, 1e-6f);
    EXPECT_NEAR (io[5], -1.0f + 2.0f * 0.1f, 1e-6f);
}
