// The filter and amplifier envelope (KRV_AdsrRC): segment times, levels, release from anywhere.
#include "synth/KRV_AdsrRC.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace
{
// Builds an envelope with the given attack overshoot and release ratio at a sample rate that
// defaults to 44100 Hz; every test here passes 1.6 and 0.01.
KRV_AdsrRC makeEnvelope (float overshoot, float releaseRatio, float rate = 44100.0f)
{
    KRV_AdsrRC env;
    env.attackOvershoot = overshoot;
    env.releaseRatio = releaseRatio;
    env.set_sample_freq (rate);
    return env;
}

// Runs the envelope for n samples through process_block into a zero-initialised buffer of n floats
// and returns that buffer.
std::vector<float> render (KRV_AdsrRC& env, long n)
{
    std::vector<float> out ((size_t) n);
    env.process_block (out.data(), n);
    return out;
}

/** Index of the first sample at or above the level, or -1. */
long firstAtOrAbove (const std::vector<float>& v, float level)
{
    // Scans from the start, so a curve that crosses the level more than once reports its first
    // crossing.
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] >= level)
            return (long) i;
    return -1;
}
} // namespace

TEST (KRV_AdsrRC, AttackReachesOneInTheAttackTimeThenDecaysToSustain)
{
    auto env = makeEnvelope (1.6f, 0.01f);
    env.set_attack_time (0.005f);
    env.set_decay_time (0.05f);
    env.set_sustain_level (0.5f);
    env.note_on();
    EXPECT_EQ (env.get_stage(), KRV_AdsrRC::attack);

    // One second at 44100 Hz: the 5 ms attack and 50 ms decay end long before the last sample, so
    // the tail shows the held sustain.
    const auto out = render (env, 44100);
    EXPECT_EQ (out[0], 0.0f); // starts from the idle level

    // The attack takes ceil(0.005 * 44100) = 221 samples and peaks at 1.0.
    const long peak = (long) (std::max_element (out.begin(), out.end()) - out.begin());
    // Allows two samples either side of the 221-sample attack.
    EXPECT_NEAR (peak, 221, 2);
    EXPECT_NEAR (out[(size_t) peak], 1.0f, 0.01f);

    // The decay covers 99 % of its way to the sustain level in the decay time, then holds.
    const float at = out[(size_t) (peak + (long) (0.05f * 44100))];
    EXPECT_NEAR (at, 0.5f, 0.012f);
    EXPECT_NEAR (out.back(), 0.5f, 0.011f);
    EXPECT_EQ (env.get_stage(), KRV_AdsrRC::sustain);
}

TEST (KRV_AdsrRC, FullSustainLevelPassesThroughTheDecay)
{
    auto env = makeEnvelope (1.6f, 0.01f);
    env.set_sustain_level (1.0f);
    env.note_on();
    // 2000 samples is far past the default attack, which the skip test below shows ends after 221
    // samples.
    const auto out = render (env, 2000);
    EXPECT_EQ (env.get_stage(), KRV_AdsrRC::sustain);
    EXPECT_NEAR (out.back(), 1.0f, 0.01f);
}

TEST (KRV_AdsrRC, NoteOffDuringAttackReleasesFromTheLevelReached)
{
    auto env = makeEnvelope (1.6f, 0.01f);
    env.note_on();
    // 100 samples is less than half of the 221-sample default attack, so the level is still
    // climbing.
    render (env, 100);
    const float reached = env.get_level();
    ASSERT_GT (reached, 0.2f);
    ASSERT_LT (reached, 1.0f);

    env.note_off();
    EXPECT_EQ (env.get_stage(), KRV_AdsrRC::release);
    const auto out = render (env, 10);
    // The first release sample may not exceed the level reached, allowing 1e-4 for rounding.
    EXPECT_LT (out[0], reached + 1e-4f);
    EXPECT_LT (out[9], out[0]);

    // A fresh envelope that never saw note_on, used to check that note_off on an idle envelope
    // leaves it idle.
    KRV_AdsrRC idle = makeEnvelope (1.6f, 0.01f);
    idle.note_off(); // idle stays idle
    EXPECT_TRUE (idle.is_idle());
}

TEST (KRV_AdsrRC, ReleaseRunsSlightlyLongerThanItsTimeThenWritesZeros)
{
    auto env = makeEnvelope (1.6f, 0.01f);
    env.set_sustain_level (1.0f);
    env.set_release_time (0.1f);
    env.note_on();
    render (env, 2000);
    env.note_off();

    // 8000 samples leaves room past the expected end near 4410 to check that only zeros follow.
    const auto out = render (env, 8000);
    long end = -1;
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] == 0.0f) { end = (long) i; break; }

    // This also fails when no zero was found and end is still -1.
    ASSERT_GT (end, 0);
    EXPECT_GE (end, 4410);       // distance starts at 1.01, so a little over the release time
    EXPECT_LE (end, 4410 + 15);
    EXPECT_TRUE (env.is_idle());
    for (size_t i = (size_t) end; i < out.size(); ++i)
        ASSERT_EQ (out[i], 0.0f);
}

TEST (KRV_AdsrRC, SkipBlockLandsExactlyOnTheTargetAndProcessEndsWithinTolerance)
{
    auto skipped = makeEnvelope (1.6f, 0.01f);
    auto processed = makeEnvelope (1.6f, 0.01f);
    skipped.note_on();
    processed.note_on();

    // 221 samples is the default attack length at 44100 Hz, so both envelopes end the attack here.
    skipped.skip_block (221);
    render (processed, 221);
    EXPECT_EQ (skipped.get_level(), 1.0f);
    EXPECT_NEAR (processed.get_level(), 1.0f, 0.01f);
    EXPECT_EQ (skipped.get_stage(), KRV_AdsrRC::decay);

    // Within a stage, skipping and processing agree.
    skipped.skip_block (300);
    render (processed, 300);
    EXPECT_NEAR (skipped.get_level(), processed.get_level(), 0.01f);
}

TEST (KRV_AdsrRC, RetriggerDuringReleaseStartsFromTheCurrentLevel)
{
    auto env = makeEnvelope (1.6f, 0.01f);
    env.set_sustain_level (1.0f);
    env.note_on();
    // Holds at sustain 1.0, then releases for 1000 samples, so the level is partway down when the
    // note restarts.
    env.skip_block (2000);
    env.note_off();
    env.skip_block (1000);
    const float releaseLevel = env.get_level();
    ASSERT_GT (releaseLevel, 0.01f);
    ASSERT_LT (releaseLevel, 1.0f);

    env.note_on();
    // The retrigger term is the square of the level at note_on; a release level of 0.5 would give
    // 0.25.
    EXPECT_FLOAT_EQ (env.get_retrigger_term(), releaseLevel * releaseLevel);
    const auto out = render (env, 4);
    // The restarted attack begins at the release level rather than at zero, then rises.
    EXPECT_NEAR (out[0], releaseLevel, 1e-5f);
    EXPECT_GT (out[3], out[0]);
}

TEST (KRV_AdsrRC, SustainChangeGlidesOverTheDecayTime)
{
    auto env = makeEnvelope (1.6f, 0.01f);
    env.set_sustain_level (0.8f);
    env.set_decay_time (0.05f);
    env.note_on();
    // 10000 samples is well past the attack and the 50 ms decay, so the level rests at 0.8.
    render (env, 10000);
    ASSERT_NEAR (env.get_level(), 0.8f, 0.011f);

    env.set_sustain_level (0.3f);
    // 4410 samples is 0.1 s, twice the decay time; index 2204 falls at the end of the first 0.05 ×
    // 44100 = 2205 samples.
    const auto out = render (env, 4410);
    EXPECT_GT (out[10], 0.7f);  // no jump
    EXPECT_NEAR (out[2204], 0.3f, 0.02f); // 99 % of the way in the decay time
    EXPECT_NEAR (out.back(), 0.3f, 0.011f);
}

TEST (KRV_AdsrRC, AttackTimeFollowsTheSampleRate)
{
    for (float rate : { 44100.0f, 88200.0f, 96000.0f })
    {
        auto env = makeEnvelope (1.6f, 0.01f, rate);
        env.set_attack_time (0.01f);
        env.note_on();
        // rate / 10 samples is 0.1 s, ten times the 10 ms attack.
        const auto out = render (env, (long) rate / 10);
        // The index of the first sample at 0.999, divided by the rate, gives the attack time in
        // seconds; 0.0003 s is about 13 samples at 44100 Hz.
        EXPECT_NEAR ((double) firstAtOrAbove (out, 0.999f) / rate, 0.01, 0.0003) << rate;
        for (float v : out)
            ASSERT_TRUE (std::isfinite (v));
    }
}
