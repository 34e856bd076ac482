// The voice's source mixer (SourceMixer, SourceBundle): saturation, kick, gain ramps, feedback, DC blocking.
#include "AudioMeasure.h"
#include "OscTestSupport.h"
#include "synth/SourceMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr float voiceRate = 96000.0f;

double curve (double x) { return x <= 0.0 ? std::tanh (x / 4.0) : std::atan (x / 4.0); }

/** A mixer at the voice rate writing into its own buffer, with input buffers for the five channels. */
struct MixerRig : ::testing::Test
{
    MixerRig()
    {
        mixer.set_sample_freq (voiceRate);
        mixer._out = out.data();
        for (int c = 0; c < SourceMixer::NbrChn; ++c)
            mixer.channel (c)._buf = inputs[(std::size_t) c].data();
    }

    /** Channel c plays constant value v at the given level, settled. */
    void constantInput (int c, float v, float vol)
    {
        std::fill (inputs[(std::size_t) c].begin(), inputs[(std::size_t) c].end(), v);
        mixer.channel (c).set_vol (vol);
        mixer.channel (c)._gain.snap();
    }

    SourceMixer mixer;
    std::vector<float> out = std::vector<float> (8192, 0.0f);
    std::vector<std::vector<float>> inputs = std::vector<std::vector<float>> (SourceMixer::NbrChn, std::vector<float> (8192, 0.0f));
};
} // namespace

TEST (SourceMixerShaper, FollowsTheSaturationCurve)
{
    SourceMixer m; // the first mixer fills the table
    const struct { float x, y; } points[] = { { 0.0f, 0.0f }, { 4.0f, 0.7853982f }, { -4.0f, -0.7615942f },
                                              { 100.0f, 1.1071488f }, { -100.0f, -0.9640276f },
                                              { 8.0f, 1.1071488f }, { -8.0f, -0.9640276f } };
    for (const auto& p : points)
        EXPECT_NEAR (SourceMixer::shape (p.x), p.y, 2e-5f) << p.x;

    EXPECT_EQ (SourceMixer::shape (std::nanf ("")), -0.9640276f);
    EXPECT_EQ (SourceMixer::shape (std::numeric_limits<float>::infinity()), 1.1071488f);
    EXPECT_EQ (SourceMixer::shape (-std::numeric_limits<float>::infinity()), -0.9640276f);

    // Between the nodes the cubic segments stay close to the curve, continuous and rising; slope 1/4 at 0.
    float previous = SourceMixer::shape (-8.0f);
    double worst = 0.0;
    for (float x = -8.0f; x < 8.0f; x += 1.0f / 512.0f)
    {
        const float y = SourceMixer::shape (x);
        worst = std::max (worst, std::fabs (y - curve (x)));
        ASSERT_GE (y, previous - 1e-6f) << x;
        ASSERT_LT (y - previous, 1.0f / 512.0f * 0.26f) << x; // no jump at a segment joint
        previous = y;
    }
    EXPECT_LT (worst, 2e-4);
    EXPECT_NEAR ((SourceMixer::shape (0.01f) - SourceMixer::shape (-0.01f)) / 0.02f, 0.25f, 1e-3f);
    EXPECT_TRUE (SourceMixer::Shaper::_coef_init_flag.load());
}

TEST (SourceMixerShaper, BlockFormGivesTheSampleFormsBits)
{
    // Both ends of the table, segment borders, just inside and outside them, the values that go to
    // the ends (NaN, infinities) and a sweep, in blocks whose lengths leave a remainder.
    std::vector<float> x { -8.0f, 8.0f, std::nextafter (8.0f, 0.0f), std::nextafter (-8.0f, -9.0f), -7.0f, 0.0f, -0.0f, 1e-40f,
                           std::nanf (""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                           3.0e9f, -3.0e9f, 0.5f, -0.5f };
    for (int i = 0; i <= 2000; ++i)
        x.push_back (-10.0f + 0.01f * (float) i);
    // Every segment border with its neighbours a few steps away, where the segment index changes.
    for (int k = -9; k <= 9; ++k)
    {
        float below = (float) k, above = (float) k;
        for (int step = 0; step < 4; ++step)
        {
            x.push_back (below);
            x.push_back (above);
            below = std::nextafter (below, -100.0f);
            above = std::nextafter (above, 100.0f);
        }
    }
    // Other NaNs and the far ends of the float range, where the index conversion overflows.
    const float otherNaN = -std::numeric_limits<float>::quiet_NaN();
    for (const float v : { otherNaN, std::numeric_limits<float>::signaling_NaN(), std::nanf ("123"),
                           std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                           2147483648.0f, -2147483648.0f, 2147483520.0f, -2147483520.0f, -1e-40f,
                           std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min() })
        x.push_back (v);
    // The whole table and some way beyond it on both sides: every 4099th float from -12 to 12.
    for (float v = -12.0f; v < 12.0f;)
    {
        x.push_back (v);
        std::uint32_t bits;
        std::memcpy (&bits, &v, sizeof v);
        const std::uint32_t next = v < 0.0f ? (bits > 0x80000000u + 4099u ? bits - 4099u : 0u) : bits + 4099u;
        std::memcpy (&v, &next, sizeof v);
    }

    for (long block : { 1L, 3L, 4L, 64L, 1000L })
    {
        auto y = x;
        for (size_t pos = 0; pos < y.size(); pos += (size_t) block)
            SourceMixer::Shaper::process_block (y.data() + pos, std::min<long> (block, (long) (y.size() - pos)));
        for (size_t i = 0; i < x.size(); ++i)
        {
            const float expected = SourceMixer::shape (x[i]);
            ASSERT_EQ (std::memcmp (&y[i], &expected, sizeof (float)), 0) << "x " << x[i] << ", blocks of " << block;
        }
    }
}

TEST_F (MixerRig, NothingAudibleGivesOnlyTheKick)
{
    for (std::int64_t n : { 32, 33, 2, 1 })
    {
        std::fill (out.begin(), out.end(), 7.0f);
        mixer.process_block_begin (n);
        EXPECT_FALSE (mixer._written);
        mixer.kick (n);
        EXPECT_TRUE (mixer._written);

        for (std::int64_t i = 0; i < n; ++i)
        {
            const float expected = i == n / 2 ? -0.0001f : (i == 0 ? 0.00049999997f : 0.0f);
            EXPECT_EQ (out[(std::size_t) i], expected) << "n " << n << " sample " << i;
        }
        EXPECT_EQ (out[(std::size_t) n], 7.0f) << n; // nothing written past the block
    }
}

TEST_F (MixerRig, KickOnAWrittenBlockAddsATinyOffset)
{
    constantInput (SourceMixer::ChnOsc1, 0.25f, 4.0f);
    mixer.process_block_begin (32);
    mixer.kick (32);
    EXPECT_EQ (out[0], 1.0f + 5e-10f);
    EXPECT_EQ (out[16], 1.0f - 1e-10f);
    EXPECT_EQ (out[1], 1.0f);
}

TEST_F (MixerRig, ChannelGainMovesOverSixtyFourSamples)
{
    std::fill (inputs[1].begin(), inputs[1].end(), 1.0f);
    mixer.channel (1).set_vol (4.0f); // from 0 to 4

    mixer.process_block_begin (32);
    for (int i = 0; i < 32; ++i)
        ASSERT_NEAR (out[(std::size_t) i], 4.0f * (float) i / 64.0f, 1e-6f) << i;

    mixer.process_block_begin (32);
    for (int i = 0; i < 32; ++i)
        ASSERT_NEAR (out[(std::size_t) i], 2.0f + 4.0f * (float) i / 64.0f, 1e-6f) << i;

    mixer.process_block_begin (32);
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ (out[(std::size_t) i], 4.0f);
    EXPECT_FALSE (mixer.channel (1)._gain.is_moving());

    // Switching the channel off glides out, and a settled silent channel is skipped.
    mixer.channel (1).set_on (0.0f);
    mixer.process_block_begin (64);
    EXPECT_NEAR (out[63], 4.0f / 64.0f, 1e-6f);
    EXPECT_TRUE (mixer.channel (1).is_silent());
    mixer.process_block_begin (64);
    EXPECT_FALSE (mixer._written);
}

TEST_F (MixerRig, ChannelsAddUp)
{
    constantInput (0, 0.1f, 4.0f);
    constantInput (2, 0.2f, 2.0f);
    constantInput (3, -0.05f, 4.0f);
    constantInput (4, 1.0f, 4.0f); // the feedback channel is not part of the block start
    mixer.process_block_begin (16);
    for (int i = 0; i < 16; ++i)
        ASSERT_NEAR (out[(std::size_t) i], 0.4f + 0.4f - 0.2f, 1e-6f);
}

TEST_F (MixerRig, ClearBuffersPreChargesTheDcBlockerWithTheOscillatorMeans)
{
    auto osc = krvtest::makeOsc (voiceRate, 4, 60.0f); // "Square"
    mixer.channel (1)._src = osc.get();
    mixer.channel (1).set_vol (4.0f); // still gliding
    mixer._energy = 3.0f;

    mixer.clear_buffers();
    EXPECT_FALSE (mixer.channel (1)._gain.is_moving());
    EXPECT_EQ (mixer.channel (1)._gain.get_current(), 4.0f);
    EXPECT_FLOAT_EQ (mixer._dc_killer.x1, 4.0f * osc->_dc);
    EXPECT_NEAR (mixer._dc_killer.x1, 4.0625f, 1e-3f);
    EXPECT_EQ (mixer._dc_killer.y1, 0.0f);
    EXPECT_EQ (mixer._energy, 0.0f);

    // Starting on that oscillator's mean, the blocker passes no step: the output starts near 0.
    std::fill (inputs[1].begin(), inputs[1].end(), osc->_dc);
    mixer.process_block_no_feedback (32);
    for (int i = 0; i < 32; ++i)
        ASSERT_NEAR (out[(std::size_t) i], 0.0f, 1e-3f) << i;
}

TEST_F (MixerRig, BlockPathBlocksDcAndShapes)
{
    constantInput (0, 0.5f, 4.0f); // a constant 2.0 into the mixer
    mixer.process_block_no_feedback (64);
    EXPECT_NEAR (out[0], SourceMixer::shape (2.0f), 1e-3f); // the blocker has not reacted yet

    // After half a second the 5 Hz high-pass has removed the offset.
    for (int b = 0; b < 750; ++b)
        mixer.process_block_no_feedback (64);
    EXPECT_LT (std::fabs (out[63]), 1e-4f);
    EXPECT_TRUE (krvtest::allFiniteAndNormal (out.data(), 64));

    // A sine passes at the shaper's small-signal gain of 1/4.
    const double f = 1000.0 / voiceRate;
    std::vector<float> rendered;
    for (int b = 0; b < 200; ++b)
    {
        for (int i = 0; i < 64; ++i)
            inputs[0][(std::size_t) i] = 0.025f * (float) std::sin (2.0 * krvtest::pi * f * (double) (b * 64 + i));
        mixer.process_block_no_feedback (64);
        rendered.insert (rendered.end(), out.begin(), out.begin() + 64);
    }
    EXPECT_NEAR (krvtest::sineAmplitude (rendered.data() + 6400, 6400, f), 0.025, 0.0002);
}

TEST_F (MixerRig, FeedbackLevelIsFourTimesTheClampedSum)
{
    const struct { float amount, aftertouch, velocity, level; } cases[] = {
        { 0.0f, 0.0f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.0f, 4.0f }, { 16.0f, 0.0f, 0.0f, 64.0f },
        { 16.0f, 1.0f, 1.0f, 64.0f }, { 2.0f, 1.0f, 0.5f, 20.0f }, { 1.0f, -1.0f, 0.0f, 0.0f },
        { std::nanf (""), 0.0f, 0.0f, 0.0f } };
    for (const auto& c : cases)
    {
        mixer.set_feedback_level (c.amount, c.aftertouch, c.velocity);
        EXPECT_EQ (mixer.channel (SourceMixer::ChnFeedback)._vol, c.level) << c.amount << " " << c.aftertouch << " " << c.velocity;
        EXPECT_EQ (mixer.channel (SourceMixer::ChnFeedback)._gain.get_target(), c.level);
    }
}

TEST_F (MixerRig, FeedbackPathReturnsTheVoiceOutputThroughTheShaper)
{
    auto& fb = mixer.channel (SourceMixer::ChnFeedback);
    constantInput (1, 0.05f, 4.0f); // 0.2 from oscillator 2
    fb._gain.jump_to (2.0f);

    mixer.begin_feedback_block (32);
    EXPECT_EQ (mixer._pos, 0);
    EXPECT_EQ (mixer._len, 32);
    mixer.set_feedback_level (1.0f, 0.0f, 0.0f); // level 4 from the next block

    // An identity "voice": the previous mixer output returns into the next sample.
    float y = 0.0f, energy = 0.0f;
    mixer._dc_killer.clear_buffers();
    vantik::ryn::dsp::DcKiller1 reference = mixer._dc_killer;
    for (int i = 0; i < 32; ++i)
    {
        const float x = 0.2f + (i == 0 ? 5e-10f : 0.0f) + (i == 16 ? -1e-10f : 0.0f);
        const float fbs = y * 2.0f;
        energy += fbs * fbs;
        const float expected = SourceMixer::shape (reference.process_sample (x + fbs));
        y = mixer.process_feedback_sample (y);
        ASSERT_FLOAT_EQ (y, expected) << i;
        ASSERT_EQ (out[(std::size_t) i], y);
    }
    EXPECT_EQ (mixer._pos, 32);
    EXPECT_FLOAT_EQ (mixer._energy, energy);
    EXPECT_EQ (mixer.process_feedback_sample (y), 0.0f); // past the block: nothing is touched
    mixer.end_feedback_block();
    EXPECT_EQ (mixer._pos, -1);
    EXPECT_EQ (mixer._len, 0);

    // The next block glides the feedback gain from 2 towards 4.
    mixer.begin_feedback_block (32);
    EXPECT_EQ (mixer._fb_gain, 2.0f);
    EXPECT_NEAR (mixer._fb_inc, 1.0f / 32.0f, 1e-7f);
    mixer.end_feedback_block();
}

TEST_F (MixerRig, FeedbackLoopBuildsUpFromTheKickAndStaysBounded)
{
    // All sources off, feedback at its highest level: the seed alone starts the loop.
    mixer.set_feedback_level (16.0f, 0.0f, 0.0f);
    mixer.channel (SourceMixer::ChnFeedback)._gain.snap();

    float y = 0.0f, peak = 0.0f;
    std::vector<float> all;
    for (int b = 0; b < 400; ++b)
    {
        mixer.begin_feedback_block (32);
        for (int i = 0; i < 32; ++i)
            y = -mixer.process_feedback_sample (y); // an inverting "voice" makes the loop ring
        mixer.end_feedback_block();
        all.insert (all.end(), out.begin(), out.begin() + 32);
        peak = std::max (peak, std::fabs (y));
    }

    EXPECT_GT (peak, 0.5f); // it built up
    EXPECT_GT (mixer._energy, 0.0f);
    for (float v : all)
        ASSERT_TRUE (v >= -0.9640277f && v <= 1.1071489f) << v;
    EXPECT_TRUE (krvtest::allFiniteAndNormal (all.data(), all.size()));
}

TEST_F (MixerRig, BlockPathTakesTheFeedbackLevelDownToZero)
{
    auto& fb = mixer.channel (SourceMixer::ChnFeedback);
    constantInput (SourceMixer::ChnFeedback, 0.25f, 4.0f); // an external input at gain 4
    mixer._dc_killer.clear_buffers();

    mixer.process_block_no_feedback (32);
    EXPECT_EQ (fb._vol, 0.0f);
    EXPECT_EQ (mixer._pos, -1);
    EXPECT_NEAR (out[1], SourceMixer::shape (mixer._dc_killer.b0 * 0.25f * (4.0f - 4.0f / 64.0f)), 0.02f);

    mixer.process_block_no_feedback (32);
    mixer.process_block_no_feedback (32); // settled at 0: only the kick is left
    EXPECT_FALSE (fb._gain.is_moving());
    EXPECT_TRUE (krvtest::allFiniteAndNormal (out.data(), 32));
}
