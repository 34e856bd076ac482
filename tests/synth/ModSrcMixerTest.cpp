// The oscillator-modulation mixer (ModSrcMixer): depth, sources, smoothing.
#include "AudioMeasure.h"
#include "OscTestSupport.h"
#include "synth/ModSrcMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// This rate is used both by the mixer and to generate the test signals' frequencies.
constexpr float voiceRate = 96000.0f;

/** A modulation mixer at the voice rate with four source buffers and its output buffer. */
struct ModMixRig : ::testing::Test
{
    // The vector members are built before this body runs, so their data pointers are valid here.
    // The mixer keeps raw pointers into them, so the vectors must never be resized.
    ModMixRig()
    {
        mixer.set_sample_freq (voiceRate);
        mixer._out = out.data();
        for (int s = 0; s < ModSrcMixer::NbrSrc; ++s)
            mixer.set_source (s, sources[(std::size_t) s].data());
    }

    void fill (int source, float v) { std::fill (sources[(std::size_t) source].begin(), sources[(std::size_t) source].end(), v); }

    /** The mix at a settled crossfade. */
    void settleMix (float v)
    {
        mixer.set_mix (v);
        // snap jumps the crossfade to its target, so the following blocks see a fixed mix rather
        // than a glide.
        mixer._mix.snap();
    }

    // In per-sample mode the float output buffer holds int32 bit patterns. memcpy reinterprets the
    // bits instead of converting the float value.
    std::int32_t outInt (std::size_t i) const
    {
        std::int32_t v;
        std::memcpy (&v, &out[i], sizeof v);
        return v;
    }

    ModSrcMixer mixer;
    std::vector<float> out = std::vector<float> (8192, 0.0f);
    std::vector<std::vector<float>> sources = std::vector<std::vector<float>> (ModSrcMixer::NbrSrc, std::vector<float> (8192, 0.0f));
};
} // namespace

TEST (ModSrcMixer, ModulationScaleIsTheClampedDepthTimesFullScale)
{
    EXPECT_EQ (ModSrcMixer::mod_scale (-0.3f), 0.0f);
    EXPECT_EQ (ModSrcMixer::mod_scale (0.0f), 0.0f);
    // The depth is clamped to [0, 1] and NaN gives 0. The result is depth × 46421.332, so 0.5
    // gives 23210.666.
    EXPECT_FLOAT_EQ (ModSrcMixer::mod_scale (0.5f), 23210.666f);
    EXPECT_EQ (ModSrcMixer::mod_scale (1.0f), 46421.332f);
    EXPECT_EQ (ModSrcMixer::mod_scale (1.7f), 46421.332f);
    EXPECT_EQ (ModSrcMixer::mod_scale (std::nanf ("")), 0.0f);
    EXPECT_NEAR (ModSrcMixer::fullModScale / 65536.0f, 0.708f, 1e-3f); // octaves per unit of signal
}

TEST (ModSrcMixer, FilterShareAndCutoffFactor)
{
    std::int32_t values[] = { 65536, -1, 256, -65536, 0, 46421 };
    // Each value is multiplied by 903 and then shifted right by 8, a factor of about 3.527. For
    // example, 256 gives 903, and -1 gives -903 >> 8 = -4.
    ModSrcMixer::to_filter_fm (values, 6);
    EXPECT_EQ (values[0], 231168); // 65536 x 903 / 256
    EXPECT_EQ (values[1], -4);     // an arithmetic shift rounds down
    EXPECT_EQ (values[2], 903);
    EXPECT_EQ (values[3], -231168);
    EXPECT_EQ (values[4], 0);
    EXPECT_EQ (values[5], (46421 * 903) >> 8);

    // 65536 units count as one octave: +65536 doubles the cutoff, -65536 halves it, and 0 leaves
    // it at 1.
    EXPECT_FLOAT_EQ (ModSrcMixer::cutoff_factor (65536), 2.0f);
    EXPECT_FLOAT_EQ (ModSrcMixer::cutoff_factor (-65536), 0.5f);
    EXPECT_EQ (ModSrcMixer::cutoff_factor (0), 1.0f);
}

TEST_F (ModMixRig, SmoothingIsAFirstOrderLowPassAt4kHz)
{
    auto gainAt = [this] (double hz)
    {
        // Clearing the filter before each frequency makes every run start from rest. Measuring
        // only the second 9600 of 19200 samples keeps the start-up out of the gain.
        mixer.clear_buffers();
        std::vector<float> y (19200);
        for (std::size_t i = 0; i < y.size(); ++i)
            y[i] = mixer.smooth ((float) std::sin (2.0 * krvtest::pi * hz / voiceRate * (double) i));
        return krvtest::sineAmplitude (y.data() + 9600, 9600, hz / voiceRate);
    };
    // The bilinear low-pass: |H| = 1 / sqrt(1 + (tan(pi f / r) / tan(pi 4000 / r))^2).
    auto expected = [] (double hz)
    {
        const double q = std::tan (krvtest::pi * hz / voiceRate) / std::tan (krvtest::pi * 4000.0 / voiceRate);
        return 1.0 / std::sqrt (1.0 + q * q);
    };
    for (double hz : { 100.0, 1000.0, 4000.0, 16000.0, 40000.0 })
        EXPECT_NEAR (krvtest::toDb (gainAt (hz)), krvtest::toDb (expected (hz)), 0.05) << hz;
    EXPECT_NEAR (krvtest::toDb (gainAt (4000.0)), -3.01, 0.05);
    // With this relation, the response at z = 1, (b0 + b1) / (1 + a1), equals one.
    EXPECT_NEAR (mixer.b0 + mixer.b1, 1.0f + mixer.a1, 1e-6f); // unity gain at DC
}

TEST_F (ModMixRig, SourceSwitchesPickTheCrossfadedPair)
{
    fill (ModSrcMixer::SrcOsc3, 0.1f);
    fill (ModSrcMixer::SrcNoise, 0.2f);
    fill (ModSrcMixer::SrcGlobalLfo, 0.4f);
    fill (ModSrcMixer::SrcFilterEnv, 0.8f);
    // At a settled mix of 0.5, the value is the average of the selected pair.
    settleMix (0.5f);

    // The left switch swaps Osc3 (0.1) for FilterEnv (0.8), and the right switch swaps Noise (0.2)
    // for GlobalLfo (0.4). For example, left alone gives (0.8 + 0.2) / 2 = 0.5.
    const struct { bool left, right; float expected; } cases[] = {
        { false, false, 0.15f }, { true, false, 0.5f }, { false, true, 0.25f }, { true, true, 0.6f } };
    for (const auto& c : cases)
    {
        mixer.set_left (c.left);
        mixer.set_right (c.right);
        mixer.process_block (32, 65536.0f);
        EXPECT_FLOAT_EQ (mixer._val, c.expected) << c.left << c.right;
        EXPECT_EQ (mixer._left_sel, c.left);
        EXPECT_EQ (mixer._right_sel, c.right);
    }
    mixer.set_left (false);
    mixer.set_right (false);
    // The indices follow the switches as soon as they are set, without waiting for a block.
    EXPECT_EQ (mixer._idx_a, ModSrcMixer::SrcOsc3);
    EXPECT_EQ (mixer._idx_b, ModSrcMixer::SrcNoise);
}

TEST_F (ModMixRig, BlockRateTakesTheFirstSamplesUnsmoothed)
{
    for (std::size_t i = 0; i < 64; ++i)
        sources[0][i] = 0.3f + 0.01f * (float) i; // only the first sample counts
    settleMix (0.0f);
    // The output is filled with 9 so that any write by the block path would show.
    std::fill (out.begin(), out.end(), 9.0f);

    const float s = ModSrcMixer::mod_scale (0.5f);
    const auto r = mixer.process_block (64, s);
    // At mix 0 only source 0 counts, so the block value is the scale times its first sample, 0.3.
    EXPECT_EQ (r.fm, (std::int32_t) (s * 0.3f));
    // The block path scales by 3.5294118 in floating point, not by the integer 903 / 256 that
    // to_filter_fm uses.
    EXPECT_EQ (r.filter_fm, (std::int32_t) (s * 0.3f * 3.5294118f));
    EXPECT_EQ (out[0], 9.0f); // the output buffer is left alone
    // The smoothing filter's input memory stays at zero because the block path bypasses the
    // low-pass.
    EXPECT_EQ (mixer._x1, 0.0f);

    // The crossfade value used is the one from before this block's advance.
    fill (1, 1.0f);
    mixer.set_mix (1.0f);
    mixer.process_block (32, s);
    EXPECT_FLOAT_EQ (mixer._val, 0.3f);
    mixer.process_block (32, s);
    // The first block still used mix 0. After one 32-sample block the glide stands at 0.5, so the
    // value is 0.3 + (1 - 0.3) × 0.5 = 0.65.
    EXPECT_FLOAT_EQ (mixer._val, 0.3f + 0.7f * 0.5f);
}

TEST_F (ModMixRig, PerSampleWritesSmoothedPitchValuesAsIntegers)
{
    for (std::size_t i = 0; i < 32; ++i)
        sources[0][i] = std::sin ((float) i * 0.3f);
    fill (1, -0.5f);
    settleMix (0.0f);
    mixer.set_mix (1.0f); // glides over this block and the next
    mixer._per_sample = true;

    // The same computation by hand: crossfade moving linearly, then the low-pass.
    ModSrcMixer reference = mixer;
    const float s = 30000.0f;
    std::vector<std::int32_t> expected (32);
    float first = 0.0f;
    for (int i = 0; i < 32; ++i)
    {
        const float a = sources[0][(std::size_t) i], b = -0.5f;
        // Over this block the mix rises linearly from 0 toward 0.5, i × 0.5 / 32. Sample 0 uses
        // the start value.
        const float x = a + (b - a) * (0.0f + (float) i * (0.5f - 0.0f) / 32.0f);
        const float y = reference.smooth (x);
        if (i == 0)
            first = y;
        expected[(std::size_t) i] = (std::int32_t) (s * y);
    }

    const auto r = mixer.process_block (32, s);
    for (std::size_t i = 0; i < 32; ++i)
        ASSERT_EQ (outInt (i), expected[i]) << i;
    // _val, fm and filter_fm all come from the block's first smoothed sample, not from its last.
    EXPECT_EQ (mixer._val, first);
    EXPECT_EQ (r.fm, (std::int32_t) (s * first));
    EXPECT_EQ (r.filter_fm, (std::int32_t) (s * first * 3.5294118f));
    EXPECT_EQ (mixer._mix.get_current(), 0.5f);
}

TEST_F (ModMixRig, PerSampleRuleFollowsOscillatorThreePitchAndTheMix)
{
    auto osc3 = krvtest::makeOsc (voiceRate, 3, 60.0f);
    settleMix (0.0f);
    EXPECT_TRUE (mixer.needs_per_sample (*osc3)); // key 60, range "8"

    osc3->_pitch_range = -84.0f; // "Lo"
    // Oscillator 3's key plus range must reach 12 semitones: 60 - 84 and 95 - 84 fall short, while
    // 96 - 84 = 12 qualifies.
    EXPECT_FALSE (mixer.needs_per_sample (*osc3));
    osc3->_pitch_key = 95.0f;
    EXPECT_FALSE (mixer.needs_per_sample (*osc3));
    osc3->_pitch_key = 96.0f; // exactly 12 semitones
    EXPECT_TRUE (mixer.needs_per_sample (*osc3));

    osc3->_pitch_key = 60.0f;
    mixer.set_mix (0.01f); // heading above 0 is enough, before it gets there
    // The key plus range is -24 here, yet a crossfade moving above 0 alone makes per-sample
    // processing necessary.
    EXPECT_TRUE (mixer.needs_per_sample (*osc3));
}

TEST_F (ModMixRig, OscillatorThreeModulatesItselfOneSampleLate)
{
    auto osc3 = krvtest::makeOsc (voiceRate, 0, 72.0f);
    osc3->_out = sources[ModSrcMixer::SrcOsc3].data(); // its output is the left source
    osc3->update_pitch();
    settleMix (0.0f);

    auto ref = krvtest::makeOsc (voiceRate, 0, 72.0f);
    ref->_wt._phase = osc3->_wt._phase;
    ref->update_pitch();
    ModSrcMixer filterRef = mixer;

    const float s = ModSrcMixer::mod_scale (0.8f);
    const std::int32_t previous = 1234;
    // previous is the modulation applied to the first sample. Each later sample uses the smoothed
    // value of the sample before it.
    const auto r = mixer.process_osc3_per_sample (*osc3, 48, s, previous);

    // Replay: each sample plays at base pitch + the value the previous sample produced.
    std::int32_t e = previous;
    for (std::size_t i = 0; i < 48; ++i)
    {
        const std::int64_t p = (std::int64_t) ref->_pitch_base + e;
        ref->_wt._step = ref->pitch_to_step (p);
        const float v = ref->_wt.read_and_advance();
        ASSERT_EQ (sources[0][i], v) << i;
        e = (std::int32_t) (s * filterRef.smooth (v));
        ASSERT_EQ (outInt (i), e) << i;
    }
    EXPECT_EQ (r.fm, e);
    // On this path, filter_fm uses the integer factor 903 / 256 with a 64-bit product.
    EXPECT_EQ (r.filter_fm, (std::int32_t) (((std::int64_t) e * 903) >> 8));
    // _pos advances by the number of samples processed.
    EXPECT_EQ (mixer._pos, 48);
}

TEST_F (ModMixRig, ClearBuffersSnapsTheCrossfadeAndForgetsTheSmoothing)
{
    mixer.set_mix (0.7f);
    mixer.smooth (1.0f);
    // This snaps the crossfade to its 0.7 target and zeroes both the filter's input memory and its
    // output memory.
    mixer.clear_buffers();
    EXPECT_EQ (mixer._mix.get_current(), 0.7f);
    EXPECT_FALSE (mixer._mix.is_moving());
    EXPECT_EQ (mixer._x1, 0.0f);
    EXPECT_EQ (mixer._y1, 0.0f);
}

TEST (ModSrcMixer, UnsetSourcesReadSilence)
{
    ModSrcMixer m;
    m.set_mix (0.5f);
    // With no sources set, every source reads as zero, so the result is 0 even at full depth.
    const auto r = m.process_block (8192, 46421.332f);
    EXPECT_EQ (r.fm, 0);
    m.set_source (0, nullptr);
    m.begin_per_sample (8192);
    for (int i = 0; i < 8192; ++i)
        ASSERT_EQ (m.next_sample(), 0.0f);
}
