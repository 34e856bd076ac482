// The oscillator core (OscVovi): pitch, detune, drift, table and analytic rendering, aliasing.
#include "tests/synth/AudioMeasure.h"
#include "tests/synth/OscTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using krvtest::makeOsc;
using krvtest::render;

namespace
{
constexpr int triEntry = 0;
constexpr int sawUpEntry = 3;
constexpr int squareEntry = 4;
constexpr float voiceRates[] = { 88200.0f, 96000.0f };

double noteFrequency (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }

/** Measured frequency (Hz) of a triangle: rising crossings of its mean. */
double measuredFrequency (OscVovi& osc, double seconds)
{
    const auto sr = (double) osc._wt._sample_freq;
    const auto out = render (osc, (std::size_t) (seconds * sr));
    return krvtest::zeroCrossingFrequency (out.data(), out.size(), osc._dc) * sr;
}

/** Key (semitones above MIDI note 0) that plays frequency hz. */
float keyFor (double hz) { return (float) (12.0 * std::log2 (hz / 8.175799)); }
} // namespace

//==============================================================================
TEST (OscVoviPitch, Note69At440HzAndEqualTemperamentAcrossTheKeyboard)
{
    for (float sr : voiceRates)
        for (double note : { 0.0, 6.0, 11.0, 21.0, 33.0, 45.0, 57.0, 69.0, 81.0, 93.0, 105.0, 117.0 })
        {
            auto osc = makeOsc (sr, triEntry, (float) note);
            const double expected = noteFrequency (note);
            const double seconds = note < 30.0 ? 4.0 : 1.0;
            EXPECT_NEAR (measuredFrequency (*osc, seconds), expected, std::max (expected * 5e-5, 0.002)) << "note " << note << " at " << sr;
        }

    auto a4 = makeOsc (96000.0f, triEntry, 69.0f);
    EXPECT_NEAR (measuredFrequency (*a4, 1.0), 440.0, 0.02);
}

TEST (OscVoviPitch, DetuneRangeAndDriftAddInSemitones)
{
    auto osc = makeOsc (96000.0f, triEntry, 60.0f);
    osc->_pitch_range = 12.0f;  // one octave up
    osc->_pitch_detune = -3.0f; // down to note 69
    osc->_pitch_dirty = true;
    EXPECT_NEAR (measuredFrequency (*osc, 1.0), 440.0, 0.03);

    osc->_pitch_drift = 0.15f; // the drift's largest excursion
    osc->_pitch_dirty = true;
    EXPECT_NEAR (measuredFrequency (*osc, 1.0), 440.0 * std::pow (2.0, 0.15 / 12.0), 0.03);
}

TEST (OscVoviPitch, ChangingTheRateKeepsThePitchInHertz)
{
    auto osc = makeOsc (88200.0f, triEntry, 69.0f);
    EXPECT_NEAR (measuredFrequency (*osc, 0.5), 440.0, 0.03);
    osc->set_sample_freq (96000.0f);
    EXPECT_EQ (osc->_wt._step, 0u); // until the next pitch update, which the next block makes
    EXPECT_NEAR (measuredFrequency (*osc, 0.5), 440.0, 0.03);
}

TEST (OscVoviPitch, KeysAboveTheRateAreHeldJustBelowHalfTheRateAsACosine)
{
    // (A sawtooth's fundamental is a pure sine, which level 1 drops: use the triangle.)
    auto osc = makeOsc (96000.0f, triEntry, 200.0f);
    const auto out = render (*osc, 1 << 16);
    EXPECT_EQ (osc->_wt._level, 1);

    const double expected = 48000.0 * std::pow (2.0, -255.0 / 256.0);
    EXPECT_NEAR (krvtest::stepFrequency (*osc), expected, 1.0);
    const auto m = krvtest::measureAliasing (out.data(), out.size(), expected / 96000.0);
    EXPECT_LT (m.aliasToFundamentalDb, -60.0); // a single partial
}

//==============================================================================
TEST (OscVoviFm, BlockModulationIsAddedAfterTheCeiling)
{
    auto osc = makeOsc (96000.0f, triEntry, 69.0f);
    osc->_fm_mode = true;
    osc->_fm_prev = 65536; // one octave
    osc->_fm_dirty = true;
    EXPECT_NEAR (measuredFrequency (*osc, 1.0), 880.0, 0.05);

    // Far above the ceiling the modulation pushes the level below 0: the constant level-0 table.
    auto high = makeOsc (96000.0f, sawUpEntry, 200.0f);
    high->_fm_mode = true;
    high->_fm_prev = 65536;
    const auto out = render (*high, 256);
    EXPECT_EQ (high->_wt._level, 0);
    for (float v : out)
        ASSERT_NEAR (v, high->_dc, 1e-5);
}

TEST (OscVoviFm, PerSampleModulationFollowsTheBufferAtAnyPitch)
{
    std::vector<std::int32_t> fm (32, 65536);

    auto osc = makeOsc (96000.0f, triEntry, 69.0f);
    osc->_fm_mode = true;
    osc->_fm_per_sample = true;
    osc->_fm_buf = fm.data();
    EXPECT_NEAR (measuredFrequency (*osc, 1.0), 880.0, 0.05);

    // A key below note 12 with per-sample modulation still reads the tables: the top level's
    // interpolation overshoots the sawtooth's jump, which the straight segments never do.
    std::fill (fm.begin(), fm.end(), 0);
    auto low = makeOsc (96000.0f, sawUpEntry, 6.0f);
    low->_fm_mode = true;
    low->_fm_per_sample = true;
    low->_fm_buf = fm.data();
    const auto tables = render (*low, 96000);
    EXPECT_GT (*std::max_element (tables.begin(), tables.end()), 1.1f);

    low->_fm_per_sample = false;
    low->_pitch_dirty = true;
    const auto segments = render (*low, 96000);
    EXPECT_LT (*std::max_element (segments.begin(), segments.end()), 1.0511f);
}

TEST (OscVoviFm, PerSampleStepsTrackAVibrato)
{
    // +-1 semitone at 6 Hz; the instantaneous period between rising crossings follows it.
    constexpr float sr = 96000.0f;
    auto osc = makeOsc (sr, triEntry, 69.0f);
    osc->_fm_mode = true;
    osc->_fm_per_sample = true;

    const std::size_t n = 96000;
    std::vector<std::int32_t> fm (n);
    for (std::size_t i = 0; i < n; ++i)
        fm[i] = (std::int32_t) std::lround (65536.0 / 12.0 * std::sin (2.0 * krvtest::pi * 6.0 * (double) i / sr));

    std::vector<float> out (n);
    for (std::size_t i = 0; i < n; i += 32)
    {
        osc->_out = out.data() + i;
        osc->_fm_buf = fm.data() + i;
        osc->process_block (32);
    }

    double lo = 1e9, hi = 0.0, prev = -1.0;
    for (std::size_t i = 1; i < n; ++i)
    {
        const double a = out[i - 1] - osc->_dc, b = out[i] - osc->_dc;
        if (a < 0.0 && b >= 0.0)
        {
            const double t = (double) (i - 1) + a / (a - b);
            if (prev >= 0.0)
            {
                const double f = sr / (t - prev);
                lo = std::min (lo, f);
                hi = std::max (hi, f);
            }
            prev = t;
        }
    }
    EXPECT_NEAR (hi, noteFrequency (70.0), 2.0);
    EXPECT_NEAR (lo, noteFrequency (68.0), 2.0);
}

//==============================================================================
TEST (OscVoviLowFrequency, OneHertzSawIsExactStraightSegmentsWithCleanJumps)
{
    constexpr float sr = 96000.0f;
    auto osc = makeOsc (sr, sawUpEntry, keyFor (1.0));
    const auto out = render (*osc, (std::size_t) (2.5 * sr));

    const double slope = 2.0 * 0.98888886 / sr; // per sample
    int jumps = 0;
    for (std::size_t i = 1; i < out.size(); ++i)
    {
        const double d = (double) out[i] - out[i - 1];
        if (d < -1.0)
        {
            ++jumps;
            EXPECT_LT (out[i], -0.92f);    // straight from the top to the bottom in one sample
            EXPECT_GT (out[i - 1], 1.04f);
        }
        else
        {
            ASSERT_NEAR (d, slope, 5e-6) << "sample " << i; // the ramp is accumulated in single precision
        }
    }
    EXPECT_EQ (jumps, 2);
    EXPECT_GE (*std::min_element (out.begin(), out.end()), -0.9270f);
    EXPECT_LE (*std::max_element (out.begin(), out.end()), 1.0510f);
}

TEST (OscVoviLowFrequency, SegmentsFollowEveryShapeOfTheBank)
{
    // Below note 12 each entry is rendered from its generator: compare with the generator at the
    // reader's phase, sample by sample; only the sample at each jump may differ.
    constexpr float sr = 88200.0f;
    for (int e = 0; e < WaveformBank::numEntries; ++e)
    {
        auto osc = makeOsc (sr, e, 3.0f);
        const auto gen = WaveformBank::makeGenerator (e);
        osc->_pitch_dirty = true;
        osc->update_pitch();

        const double inc = std::exp2 ((double) osc->_wt._pitch / 65536.0) * 8.175799 / sr;
        double phase = osc->get_phase_cycles();
        const auto out = render (*osc, 44100);

        int mismatches = 0;
        for (float v : out)
        {
            // Straight segments between the generator's values: the curved shapes deviate by at most
            // the curvature over a few samples, far below this bound.
            if (std::fabs ((double) v - gen->get_val (phase)) > 2e-3)
                ++mismatches;
            phase += inc;
            phase -= std::floor (phase);
        }
        EXPECT_LE (mismatches, 2 * 4) << "entry " << e; // a few samples at the jumps (4 cycles)
    }
}

TEST (OscVoviLowFrequency, ThresholdIsTwelveSemitonesOfDetuneKeyAndRange)
{
    // The top level read by interpolation overshoots the saw's jump; the segments never do.
    struct Case
    {
        float key, range, detune;
        bool segments;
    };
    const Case cases[] = {
        { 12.0f, 0.0f, 0.0f, false }, { 11.99f, 0.0f, 0.0f, true },
        { 96.0f, -84.0f, 0.0f, false }, { 95.0f, -84.0f, 0.0f, true }, // range "Lo"
        { 10.0f, 0.0f, 2.0f, false }, { 10.0f, 0.0f, 1.99f, true },
    };

    for (const auto& c : cases)
    {
        auto osc = makeOsc (96000.0f, sawUpEntry, c.key);
        osc->_pitch_range = c.range;
        osc->_pitch_detune = c.detune;
        const auto out = render (*osc, 96000);
        const float top = *std::max_element (out.begin(), out.end());
        if (c.segments)
            EXPECT_LT (top, 1.0511f) << c.key << " " << c.range << " " << c.detune;
        else
            EXPECT_GT (top, 1.1f) << c.key << " " << c.range << " " << c.detune;
    }
}

TEST (OscVoviLowFrequency, APhaseThatRoundsToAWholeCycleStartsTheNextOne)
{
    // The segment renderer takes the table phase in single precision: the last fraction of the cycle
    // rounds to exactly 1.0, which counts as the start of the next cycle.
    auto osc = makeOsc (96000.0f, sawUpEntry, 6.0f);
    osc->update_pitch();
    osc->_wt._phase = ((std::uint64_t) (osc->_wt._size - 1) << 32) | 0xFFFFFFF0u;
    ASSERT_EQ ((float) osc->get_phase_cycles(), 1.0f);

    std::vector<float> out (32, std::numeric_limits<float>::quiet_NaN());
    osc->_out = out.data();
    osc->process_block (32);
    for (float v : out)
        ASSERT_TRUE (std::isfinite (v));
    EXPECT_NEAR (out[0], -0.9269f, 1e-3); // the start of a new ramp
}

TEST (OscVoviLowFrequency, HugeModulationCannotStallTheSegmentRenderer)
{
    auto osc = makeOsc (96000.0f, sawUpEntry, 5.0f);
    osc->_fm_mode = true;
    for (std::int32_t fm : { std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(), 40 * 65536 })
    {
        osc->_fm_prev = fm;
        osc->_fm_dirty = true;
        const auto out = render (*osc, 4096);
        for (float v : out)
            ASSERT_TRUE (std::isfinite (v));
    }
}

//==============================================================================
TEST (OscVoviPhase, GlidesAcrossLevelsAndPathsWithoutJumps)
{
    // A triangle swept over the whole keyboard: level switches rescale the phase and the segment
    // renderer continues from the table phase, so the waveform never jumps.
    constexpr float sr = 96000.0f;
    auto osc = makeOsc (sr, triEntry, 0.0f);
    std::vector<float> block (32);
    osc->_out = block.data();
    float previous = 0.0f;
    bool first = true;

    for (int step = 0; step < 2 * 12700; ++step)
    {
        const float key = step < 12700 ? (float) step * 0.01f : (float) (2 * 12700 - step) * 0.01f; // up, then down
        osc->_pitch_key = key;
        osc->_pitch_dirty = true;
        osc->process_block (32);
        const double f = noteFrequency (key + 0.01f) / sr;
        const double bound = 4.6 * f + 0.06; // steepest slope of the shape plus its small step
        for (float v : block)
        {
            if (! first)
            {
                ASSERT_LE (std::fabs (v - previous), bound) << "key " << key;
            }
            previous = v;
            first = false;
        }
    }
}

TEST (OscVoviPhase, SkippedBlocksKeepThePhaseRunning)
{
    for (float key : { 69.0f, 6.0f }) // tables and segments
    {
        auto a = makeOsc (96000.0f, sawUpEntry, key);
        auto b = makeOsc (96000.0f, sawUpEntry, key);
        a->_wt._phase = b->_wt._phase = 0;

        const auto full = render (*a, 100 * 32);
        auto head = render (*b, 30 * 32);
        b->advance_phase (40 * 32);
        const auto tail = render (*b, 30 * 32);

        for (std::size_t i = 0; i < tail.size(); ++i)
            ASSERT_NEAR (tail[i], full[70 * 32 + i], 1e-4) << "key " << key << " sample " << i;
    }
}

TEST (OscVoviPhase, EmptyBlocksRenderOneSampleOnTheTablePathsOnly)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float key : { 69.0f, 6.0f })
    {
        auto osc = makeOsc (96000.0f, sawUpEntry, key);
        std::vector<float> out (4, nan);
        osc->_out = out.data();
        osc->process_block (0);
        EXPECT_EQ (std::isfinite (out[0]), key >= 12.0f) << key;
        EXPECT_TRUE (std::isnan (out[1]));
    }
}

TEST (OscVoviPhase, RandomRestartsSpreadOverTheCycle)
{
    auto osc = makeOsc (96000.0f, sawUpEntry, 69.0f);
    osc->update_pitch();
    int bins[16] {};
    for (int i = 0; i < 3200; ++i)
    {
        osc->restart_at_random_phase();
        ASSERT_LT ((std::int64_t) (osc->_wt._phase >> 32), osc->_wt._size);
        const double p = osc->get_phase_cycles();
        ++bins[std::min (15, (int) (p * 16.0))];
    }
    for (int b : bins)
        EXPECT_NEAR (b, 200, 70);

    // Instances start from different states.
    auto other = makeOsc (96000.0f, sawUpEntry, 69.0f);
    EXPECT_NE (other->_rnd, osc->_rnd);
}

//==============================================================================
TEST (OscVoviDrift, SeedsMakeRunsRepeatableAndTheWanderStaysWithinItsRange)
{
    OscVovi a, b, c;
    a._drift.set_seed (12345);
    b._drift.set_seed (12345);
    c._drift.set_seed (54321);

    double sum = 0.0, sumSq = 0.0, largest = 0.0;
    bool differs = false;
    constexpr int steps = 20000;
    for (int i = 0; i < steps; ++i)
    {
        a.refresh_drift();
        b.refresh_drift();
        c.refresh_drift();
        ASSERT_EQ (a._pitch_drift, b._pitch_drift) << i;
        differs = differs || a._pitch_drift != c._pitch_drift;
        largest = std::max (largest, (double) std::fabs (a._pitch_drift));
        sum += a._pitch_drift;
        sumSq += (double) a._pitch_drift * a._pitch_drift;
    }
    EXPECT_TRUE (differs);
    EXPECT_TRUE (a._pitch_dirty);
    EXPECT_LE (largest, 0.15);
    const double mean = sum / steps;
    const double sd = std::sqrt (sumSq / steps - mean * mean);
    EXPECT_GT (sd, 0.005);  // it does wander
    EXPECT_LT (sd, 0.1);
    EXPECT_LT (std::fabs (mean), 0.03);

    // Smoothed: successive steps move far less than the spread.
    float prev = a._pitch_drift, maxStep = 0.0f;
    for (int i = 0; i < 1000; ++i)
    {
        a.refresh_drift();
        maxStep = std::max (maxStep, std::fabs (a._pitch_drift - prev));
        prev = a._pitch_drift;
    }
    EXPECT_LT (maxStep, (float) sd * 0.1f);
}

//==============================================================================
struct AliasCase
{
    float rate;
    int entry;
};

class OscVoviAliasing : public ::testing::TestWithParam<AliasCase>
{
};

TEST_P (OscVoviAliasing, AliasFloorStaysAtTheLevelTheTablesReach)
{
    // Energy away from the harmonics, relative to the fundamental, for every note of the table range.
    // The bound depends on the mip level: from level 6 up the tables are read at 0.5 to 1 table
    // samples per output sample and the interpolation's images of the top harmonics reach about -28 dB
    // at the top of each level's octave; the oversampled small tables do far better.
    const auto [rate, entry] = GetParam();
    const double boundByLevel[13] = { -85, -85, -85, -77, -60, -43, -27, -27, -27, -27, -27, -27, -27 };

    double worst = -400.0;
    for (int note = 12; note <= 127; ++note)
    {
        auto osc = makeOsc (rate, entry, (float) note);
        const auto out = render (*osc, 1 << 17);
        const auto m = krvtest::measureAliasing (out.data(), out.size(), krvtest::stepFrequency (*osc) / rate);
        EXPECT_LT (m.aliasToFundamentalDb, boundByLevel[osc->_wt._level]) << "note " << note << " level " << osc->_wt._level;
        worst = std::max (worst, m.aliasToFundamentalDb);
    }
    RecordProperty ("worstAliasDb", std::to_string (worst));
}

INSTANTIATE_TEST_SUITE_P (SawAndSquare, OscVoviAliasing,
                          ::testing::Values (AliasCase { 88200.0f, sawUpEntry }, AliasCase { 96000.0f, sawUpEntry },
                                             AliasCase { 88200.0f, squareEntry }, AliasCase { 96000.0f, squareEntry }));
