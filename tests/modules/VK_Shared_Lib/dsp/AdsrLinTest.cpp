// The linear-segment envelope (AdsrLin) behind every per-parameter envelope.
#include "VK_Shared_Lib/dsp/AdsrLin.h"

#include <gtest/gtest.h>

#include <vector>

using vantik::ryn::dsp::AdsrLin;

namespace
{
// Trace of an envelope run: entry i holds the value and section after tick i + 1, so index 9 is
// the state after the tenth tick.
struct Rendered
{
    std::vector<double> value;          // after each tick
    std::vector<std::int32_t> section;  // after each tick
};

// Advances the envelope in place, so after the call the caller's env is in the state of the last
// recorded sample.
Rendered render (AdsrLin& env, int samples)
{
    Rendered r;
    for (int i = 0; i < samples; ++i)
    {
        env.tick();
        r.value.push_back (env.value);
        r.section.push_back (env.section);
    }
    return r;
}

/** Index of the first rendered sample in the given section, or -1. */
int firstIn (const Rendered& r, std::int32_t section)
{
    for (size_t i = 0; i < r.section.size(); ++i)
        if (r.section[i] == section)
            return (int) i;
    return -1;
}

class AdsrLinTest : public ::testing::Test
{
protected:
    // A rate of 1000 Hz turns each time below into a whole number of samples, so the tests can
    // name exact indices.
    AdsrLinTest()
    {
        env.sample_freq = 1000.0f;
        env.attack_time = 0.01f;  // 10 samples
        env.decay_time = 0.02f;   // 20 samples
        env.sustain_level = 0.5f;
        env.sustain_time = 0.1f;  // 100 samples
        env.release_time = 0.04f; // 40 samples
    }

    AdsrLin env;
};
} // namespace

TEST_F (AdsrLinTest, ANewEnvelopeIsIdleAtZero)
{
    // Default-constructed, with no times set: the envelope must start idle, with remaining at the
    // int64 maximum.
    const AdsrLin fresh;
    EXPECT_EQ (fresh.section, AdsrLin::idle);
    EXPECT_EQ (fresh.value, 0.0);
    EXPECT_EQ (fresh.step, 0.0);
    EXPECT_EQ (fresh.remaining, std::numeric_limits<std::int64_t>::max());

    // The const instance cannot be ticked, so a copy is ticked; without start_attack, 1000 ticks
    // must leave it idle at zero.
    auto copy = fresh;
    for (int i = 0; i < 1000; ++i)
        copy.tick();
    EXPECT_EQ (copy.value, 0.0);
    EXPECT_EQ (copy.section, AdsrLin::idle);
}

TEST_F (AdsrLinTest, SegmentsTakeTheirTimesAndReachTheirLevels)
{
    env.start_attack();
    const auto r = render (env, 200);

    // Attack: 10 samples from 0 to 1, linear.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR (r.value[(size_t) i], (i + 1) / 10.0, 1e-12) << i;
    // The tick that reaches the segment's level also switches the section, so index 9 is already
    // in decay.
    EXPECT_EQ (r.value[9], 1.0);
    EXPECT_EQ (firstIn (r, AdsrLin::decay), 9);

    // Decay: 20 samples from 1 to 0.5.
    EXPECT_NEAR (r.value[19], 0.75, 1e-12);
    EXPECT_EQ (r.value[29], 0.5);
    EXPECT_EQ (firstIn (r, AdsrLin::sustain), 29);

    // Slope: 100 samples from 0.5 to 0, then idle.
    EXPECT_NEAR (r.value[79], 0.25, 1e-12);
    EXPECT_EQ (firstIn (r, AdsrLin::idle), 129);
    EXPECT_EQ (r.value[129], 0.0);
    EXPECT_EQ (r.value[199], 0.0);
    EXPECT_EQ (firstIn (r, AdsrLin::release), -1);

    // Every step is a straight line: equal differences inside each section.
    for (int i = 31; i < 128; ++i)
        ASSERT_NEAR (r.value[(size_t) i] - r.value[(size_t) i - 1], -0.005, 1e-12) << i;
}

TEST_F (AdsrLinTest, AttackRisesFromTheCurrentValue)
{
    env.value = 0.6;
    env.start_attack();
    const auto r = render (env, 10);
    // A step of (1 - 0.6) / 10 = 0.04 a tick gives 0.64 after one tick and 0.8 after five.
    EXPECT_NEAR (r.value[0], 0.64, 1e-12);
    EXPECT_NEAR (r.value[4], 0.8, 1e-12);
    EXPECT_EQ (r.value[9], 1.0);
    EXPECT_EQ (env.section, AdsrLin::decay);
}

TEST_F (AdsrLinTest, LongSustainTimesHoldTheLevelUntilRelease)
{
    env.sample_freq = 44100.0f;
    env.sustain_time = 1998.0f;
    env.start_attack();
    // Thirty seconds at 44100 Hz is 1,323,000 ticks.
    for (int i = 0; i < 44100 * 30; ++i) // well past where a 1998 s count would have mattered at a low rate
        env.tick();
    EXPECT_EQ (env.section, AdsrLin::sustain);
    EXPECT_EQ (env.value, 0.5);

    // Even the full count of 1998 s does not end the hold.
    env.remaining = 1;
    env.step = 0.0;
    env.section = AdsrLin::decay;
    env.set_next_section();
    EXPECT_EQ (env.remaining, AdsrLin::forever);

    env.start_release();
    EXPECT_EQ (env.section, AdsrLin::release);
    const auto r = render (env, 44100 * 40 / 1000 + 1);
    // 40 ms at 44100 Hz is 1764 samples, so the 1764th tick, at index 1763, is the first one that
    // is idle.
    EXPECT_EQ (firstIn (r, AdsrLin::idle), 44100 * 40 / 1000 - 1);
}

TEST_F (AdsrLinTest, ReleaseFromAnySectionFallsLinearlyToZero)
{
    struct Case
    {
        int ticksBeforeRelease;
        std::int32_t sectionAtRelease;
    };
    // At 1000 Hz, 5 ticks fall in the 10-tick attack, 15 fall in the 20-tick decay after it, and
    // 60 fall in sustain.
    for (const Case c : { Case { 5, AdsrLin::attack }, Case { 15, AdsrLin::decay }, Case { 60, AdsrLin::sustain } })
    {
        SCOPED_TRACE (c.ticksBeforeRelease);
        // Each case copies the fixture's times and starts from an idle envelope.
        AdsrLin e = env;
        e.start_attack();
        for (int i = 0; i < c.ticksBeforeRelease; ++i)
            e.tick();
        ASSERT_EQ (e.section, c.sectionAtRelease);

        const double from = e.value;
        e.start_release();
        EXPECT_EQ (e.section, AdsrLin::release);
        const auto r = render (e, 50);
        EXPECT_NEAR (r.value[19], from / 2.0, 1e-12); // half way after 20 of 40 samples
        EXPECT_EQ (firstIn (r, AdsrLin::idle), 39);
        EXPECT_EQ (r.value[39], 0.0);
    }
}

TEST_F (AdsrLinTest, ReleaseLeavesIdleAndReleasingEnvelopesAlone)
{
    // A note-off on an idle envelope must not start a release.
    env.start_release();
    EXPECT_EQ (env.section, AdsrLin::idle);

    env.start_attack();
    for (int i = 0; i < 5; ++i)
        env.tick();
    env.start_release();
    for (int i = 0; i < 10; ++i)
        env.tick();
    const double value = env.value;
    const auto remaining = env.remaining;
    env.start_release(); // a second note-off does not restart the release
    EXPECT_EQ (env.value, value);
    EXPECT_EQ (env.remaining, remaining);
}

TEST_F (AdsrLinTest, ReleaseFromNearZeroGoesStraightToIdle)
{
    env.start_attack();
    // A tiny value in sustain: the release must snap to idle with a zero value and step, not run a
    // 40-sample ramp.
    env.value = 1e-10;
    env.section = AdsrLin::sustain;
    env.start_release();
    EXPECT_EQ (env.section, AdsrLin::idle);
    EXPECT_EQ (env.value, 0.0);
    EXPECT_EQ (env.step, 0.0);
}

TEST_F (AdsrLinTest, NoteOnDuringReleaseRestartsFromTheReleasedValue)
{
    env.start_attack();
    // Forty ticks reach 10 ticks into the sustain slope (about 0.45). The 20 release ticks then
    // halve that to about 0.225.
    for (int i = 0; i < 40; ++i)
        env.tick();
    env.start_release();
    for (int i = 0; i < 20; ++i)
        env.tick();
    const double released = env.value;
    ASSERT_GT (released, 0.1);

    env.start_attack();
    env.tick();
    // The attack restarts from the released value, not from zero: its first step is one tenth of
    // the way up to 1.
    EXPECT_NEAR (env.value, released + (1.0 - released) / 10.0, 1e-12);
}

TEST_F (AdsrLinTest, TimesShorterThanOneSampleStillTakeOneSample)
{
    // Zero, tiny and negative times are each stretched to one sample, so each segment lasts a
    // single tick.
    env.attack_time = 0.0f;
    env.decay_time = 1e-6f;
    env.sustain_time = -1.0f;
    env.release_time = 0.0f;
    env.start_attack();
    const auto r = render (env, 4);
    EXPECT_EQ (r.value[0], 1.0);
    EXPECT_EQ (r.section[0], AdsrLin::decay);
    EXPECT_EQ (r.value[1], 0.5);
    EXPECT_EQ (r.section[1], AdsrLin::sustain);
    EXPECT_EQ (r.value[2], 0.0);
    EXPECT_EQ (r.section[2], AdsrLin::idle);
}
