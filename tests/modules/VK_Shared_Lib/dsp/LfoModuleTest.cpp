// The LFO (LfoModule, LfoOsc): shapes, noises, sample and hold, smoothing, timing.
#include "VK_Shared_Lib/dsp/LfoModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <vector>

using vantik::ryn::dsp::LfoModule;

namespace
{
constexpr double pi = 3.141592653589793;
constexpr float rate = 1000.0f; // samples per second; with a 1 s period, 1000 samples per period

/** An LFO of the given type at 1000 Hz (or the given rate) with a 1 s period, at phase 0. */
LfoModule makeLfo (int type, float fs = rate)
{
    LfoModule lfo;
    lfo.set_sample_freq (fs);
    lfo.set_period (1.0f);
    lfo.set_type (type);
    lfo.set_phase (0.0);
    return lfo;
}

/** Output after each single-sample tick; element 0 is the value before the first tick. */
std::vector<float> render (LfoModule& lfo, int samples)
{
    std::vector<float> out;
    out.push_back (lfo.get_val());
    for (int i = 0; i < samples; ++i)
    {
        lfo.tick (1);
        out.push_back (lfo.get_val());
    }
    return out;
}

struct ShapeCase
{
    int type;
    const char* name;
    std::function<double (double)> ideal; // value at phase p in [0, 1)
    double tolerance;
};

const std::vector<ShapeCase> deterministicShapes {
    { 0, "sine", [] (double p) { return std::sin (2.0 * pi * p); }, 0.02 },
    { 1, "triangle", [] (double p) { return std::abs (4.0 * p - 2.0) - 1.0; }, 1e-5 },
    { 2, "square", [] (double p) { return p < 0.5 ? 1.0 : -1.0; }, 0.0 },
    { 3, "saw", [] (double p) { return 2.0 * p - 1.0; }, 1e-5 },
    { 4, "half-cosine ramp", [] (double p) { return -std::cos (pi * p); }, 0.02 },
    // Two phases, the offset counter stepping once per period: each period plays the rising and
    // falling half of the sine, starting at 0.
    { 8, "n-phase", [] (double p) { return std::sin (pi * (2.0 * p - std::floor (2.0 * p))); }, 0.02 },
};
} // namespace

TEST (LfoModuleShapes, DeterministicWaveformsFollowTheirShapeOverAPeriod)
{
    for (const auto& c : deterministicShapes)
    {
        SCOPED_TRACE (c.name);
        auto lfo = makeLfo (c.type);
        // The n-phase shape repeats every two periods.
        const int length = c.type == 8 ? 2000 : 1000;
        const auto out = render (lfo, length - 1);

        for (int t = 0; t < length; ++t)
        {
            // Away from the square's jump, where one sample of phase error flips the sign.
            if (c.type == 2 && std::abs (t - 500) <= 1)
                continue;
            const double p = (double) t / 1000.0;
            ASSERT_NEAR (out[(size_t) t], c.ideal (c.type == 8 ? p / 2.0 : p), c.tolerance) << "t = " << t;
        }
    }
}

TEST (LfoModuleShapes, EveryShapeStartsAtItsValueAndPhaseZero)
{
    // Start values: sine 0 (rising), triangle +1, square +1, saw and half-cosine -1; the noises start
    // silent; the n-phase and chaotic sines start like the sine.
    const float startValue[LfoModule::num_types] = { 0.0f, 1.0f, 1.0f, -1.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    const int rising[LfoModule::num_types] = { 1, -1, 0, 1, 1, 0, 0, 0, 1, 1 }; // direction of the first samples

    for (int type = 0; type < LfoModule::num_types; ++type)
    {
        SCOPED_TRACE (type);
        LfoModule lfo;
        lfo.set_sample_freq (rate);
        lfo.set_type (type);

        EXPECT_EQ (lfo.get_type(), type);
        EXPECT_EQ (lfo.use_osc().do_get_phase(), 0.0);
        EXPECT_NEAR (lfo.get_val(), startValue[type], 1e-6);

        if (rising[type] != 0)
        {
            lfo.tick (10);
            EXPECT_GT ((lfo.get_val() - startValue[type]) * (float) rising[type], 0.0f);
        }
    }
}

TEST (LfoModuleShapes, ANewModuleIsASineAtPhaseZero)
{
    LfoModule lfo;
    EXPECT_EQ (lfo.get_type(), 0);
    EXPECT_EQ (lfo.sample_freq, 44100.0f);
    EXPECT_EQ (lfo.use_osc().do_get_phase(), 0.0);
    EXPECT_EQ (lfo.get_val(), 0.0f);

    lfo.tick (11025); // a quarter of the 1 s period
    EXPECT_NEAR (lfo.use_osc().do_get_phase(), 0.25, 1e-9);
    EXPECT_NEAR (lfo.get_val(), 1.0f, 1e-5);
}

TEST (LfoModuleShapes, ChangingTheShapeKeepsThePhase)
{
    for (int from = 0; from < LfoModule::num_types; ++from)
        for (int to = 0; to < LfoModule::num_types; ++to)
        {
            SCOPED_TRACE (testing::Message() << from << " -> " << to);
            auto lfo = makeLfo (from);
            lfo.tick (300);
            const double before = lfo.use_osc().do_get_phase();
            ASSERT_NEAR (before, from == 8 ? 0.15 : 0.3, 1e-9);

            lfo.set_type (to);
            EXPECT_NEAR (lfo.use_osc().do_get_phase(), before, 1e-12);
            if (from != to)
            {
                EXPECT_NEAR (lfo.snh_phase, before, 1e-12);
            }
        }

    // A sine at phase 0.25 switched to the square continues at phase 0.25 with +1; to the saw, -0.5.
    auto lfo = makeLfo (0);
    lfo.tick (250);
    lfo.set_type (2);
    EXPECT_EQ (lfo.get_val(), 1.0f);
    lfo.set_type (3);
    EXPECT_NEAR (lfo.get_val(), -0.5f, 1e-6);
    lfo.tick (250);
    EXPECT_NEAR (lfo.get_val(), 0.0f, 1e-6);
}

TEST (LfoModuleShapes, ShapeChangeKeepsRateAndPeriod)
{
    auto lfo = makeLfo (0);
    lfo.set_period (0.5f);
    lfo.set_type (3);
    lfo.tick (125); // a quarter of 500 samples
    EXPECT_NEAR (lfo.use_osc().do_get_phase(), 0.25, 1e-9);

    lfo.set_type (8);
    EXPECT_NEAR (lfo.use_osc().do_get_phase(), 0.25, 1e-9);
}

TEST (LfoModuleShapes, UnknownShapesAreIgnored)
{
    auto lfo = makeLfo (3);
    lfo.tick (100);
    lfo.set_type (-1);
    lfo.set_type (10);
    EXPECT_EQ (lfo.get_type(), 3);
    EXPECT_NEAR (lfo.get_val(), -0.8f, 1e-6);
}

TEST (LfoModuleShapes, OnlyTheNPhaseShapeUsesVariations)
{
    for (int type = 0; type < LfoModule::num_types; ++type)
    {
        auto lfo = makeLfo (type);
        EXPECT_EQ (lfo.use_osc().do_is_using_variation (0), type == 8) << type;
        EXPECT_EQ (lfo.use_osc().do_is_using_variation (1), type == 8) << type;
        EXPECT_FALSE (lfo.use_osc().do_is_using_variation (2)) << type;
    }
}

TEST (LfoModuleShapes, NPhaseVariationsSetPhaseCountAndCounterRate)
{
    vantik::ryn::dsp::LfoOscNPhase osc;
    EXPECT_EQ (osc.n, 2);
    EXPECT_FLOAT_EQ (osc.rate_factor, 1.0f);
    EXPECT_DOUBLE_EQ (osc.step, 1.0 / 88200.0);
    EXPECT_DOUBLE_EQ (osc.counter_step, 1.0 / 44100.0);

    osc.do_set_sample_freq (rate);
    osc.do_set_variation (1, 1.0f); // 8 phases
    osc.do_set_variation (0, 0.5f); // counter 16 times faster
    EXPECT_EQ (osc.n, 8);
    EXPECT_NEAR (osc.rate_factor, 16.0f, 1e-4);

    // The phase runs 8 times slower than the period; the offset counter steps 16 times per period.
    osc.do_tick (100);
    EXPECT_NEAR (osc.do_get_phase(), 100.0 / 8000.0, 1e-12);
    EXPECT_NEAR (osc.counter, 1.6, 1e-4);
    // Phase 0.0125 plus one eighth.
    EXPECT_NEAR (osc.do_get_val(), std::sin (2.0 * pi * (0.0125 + 0.125)), 0.02);

    // Out-of-range variations still give 2 to 8 phases.
    osc.do_set_variation (1, 5.0f);
    EXPECT_EQ (osc.n, 8);
    osc.do_set_variation (1, -5.0f);
    EXPECT_EQ (osc.n, 2);
    EXPECT_LT (osc.counter, 2.0);
}

TEST (LfoModuleShapes, ChaoticSineIsASineUntilItsFirstDisturbance)
{
    auto lfo = makeLfo (9);
    auto& osc = static_cast<vantik::ryn::dsp::LfoOscChaosin&> (lfo.use_osc());
    EXPECT_EQ (osc.wait_len, 667); // two thirds of a period

    for (int t = 1; t < 667; ++t)
    {
        lfo.tick (1);
        ASSERT_NEAR (lfo.get_val(), vantik::ryn::dsp::lfo_sine_of_phase (osc.phase), 1e-6f) << t;
    }

    // Over many periods the disturbances bend the sine now and then; it never leaves [-1, 1] and it
    // returns to the plain sine between disturbances.
    int bent = 0, plain = 0;
    for (int t = 0; t < 50000; ++t)
    {
        lfo.tick (1);
        const float v = lfo.get_val();
        ASSERT_LE (std::abs (v), 1.0f);
        if (std::abs (v - vantik::ryn::dsp::lfo_sine_of_phase (osc.phase)) > 1e-3f)
            ++bent;
        else
            ++plain;
    }
    EXPECT_GT (bent, 1000);
    EXPECT_GT (plain, 1000);
}

TEST (LfoModuleNoise, WhiteNoiseDrawsOnceForEveryTick)
{
    auto lfo = makeLfo (5);
    std::set<float> seen;
    double sum = 0.0, sumSquares = 0.0;
    const int draws = 20000;

    for (int i = 0; i < draws; ++i)
    {
        lfo.tick (i % 7 + 1); // block length does not matter: one draw per tick
        const float v = lfo.get_val();
        ASSERT_GE (v, -1.0f);
        ASSERT_LT (v, 1.0f);
        seen.insert (v);
        sum += v;
        sumSquares += (double) v * v;
    }

    EXPECT_GT (seen.size(), (size_t) draws * 99 / 100);
    EXPECT_NEAR (sum / draws, 0.0, 0.03);
    EXPECT_NEAR (sumSquares / draws, 1.0 / 3.0, 0.03); // uniform on [-1, 1)
}

TEST (LfoModuleNoise, SteppedNoisesMoveOnlyEvery256Samples)
{
    for (const int type : { 6, 7 })
    {
        SCOPED_TRACE (type);
        auto lfo = makeLfo (type);
        lfo.tick (255);
        EXPECT_EQ (lfo.get_val(), 0.0f);
        lfo.tick (1);
        const float first = lfo.get_val();
        EXPECT_NE (first, 0.0f);
        lfo.tick (255);
        EXPECT_EQ (lfo.get_val(), first);
        lfo.tick (1);
        EXPECT_NE (lfo.get_val(), first);
    }
}

TEST (LfoModuleNoise, SteppedNoiseFilterValuesForAFreshOscillator)
{
    vantik::ryn::dsp::LfoOscNoiseBrown brown;
    EXPECT_NEAR (brown.gain, 8.643397e-09f, 1e-14f);
    EXPECT_NEAR (brown.coefficient, 0.035812765f, 1e-8f);

    vantik::ryn::dsp::LfoOscNoiseRed red;
    EXPECT_EQ (red.gain, brown.gain);
    EXPECT_EQ (red.coefficient, brown.coefficient);
    EXPECT_EQ (red.seed, 1u);
}

TEST (LfoModuleNoise, SteppedNoisesStayInRangeAndRedIsSmoother)
{
    // At 44.1 kHz and a 0.25 s period; compare the size of the 256-sample steps.
    double stepSize[2] = {};
    double level[2] = {};
    const int types[2] = { 6, 7 };

    for (int k = 0; k < 2; ++k)
    {
        LfoModule lfo;
        lfo.set_period (0.25f);
        lfo.set_type (types[k]);
        float previous = lfo.get_val();
        const int steps = 20000;

        for (int i = 0; i < steps; ++i)
        {
            lfo.tick (256);
            const float v = lfo.get_val();
            ASSERT_TRUE (std::isfinite (v));
            ASSERT_LT (std::abs (v), 4.0f);
            stepSize[k] += std::abs (v - previous);
            level[k] += (double) v * v;
            previous = v;
        }
        stepSize[k] /= steps;
        level[k] = std::sqrt (level[k] / steps);
    }

    EXPECT_GT (level[0], 0.1);
    EXPECT_LT (level[0], 1.5);
    EXPECT_GT (level[1], 0.05);
    EXPECT_LT (level[1], 1.5);
    EXPECT_LT (stepSize[1] / level[1], 0.5 * stepSize[0] / level[0]);
}

TEST (LfoModuleNoise, InstancesDifferAndClearingRestartsTheSequence)
{
    for (const int type : { 5, 6 })
    {
        SCOPED_TRACE (type);
        auto a = makeLfo (type);
        auto b = makeLfo (type);
        a.tick (256);
        b.tick (256);
        EXPECT_NE (a.get_val(), b.get_val());

        a.clear_buffers();
        b.clear_buffers();
        EXPECT_EQ (a.use_osc().do_get_phase(), 0.0);
        EXPECT_EQ (a.use_osc().do_get_val(), 0.0f);
        for (int i = 0; i < 10; ++i)
        {
            a.tick (256);
            b.tick (256);
            ASSERT_EQ (a.get_val(), b.get_val());
        }
    }
}

TEST (LfoModuleNoise, ACopyContinuesLikeTheOriginal)
{
    for (int type = 0; type < LfoModule::num_types; ++type)
    {
        SCOPED_TRACE (type);
        auto a = makeLfo (type);
        a.set_snh (0.1f);
        a.tick (333);
        LfoModule b (a);
        LfoModule c;
        c = a;
        for (int i = 0; i < 50; ++i)
        {
            a.tick (97);
            b.tick (97);
            c.tick (97);
            ASSERT_EQ (a.get_val(), b.get_val());
            ASSERT_EQ (a.get_val(), c.get_val());
        }
    }
}

//==============================================================================
// The sample-and-hold tests run at 1024 Hz, where every phase of interest is exact in binary.
TEST (LfoModuleSampleAndHold, TakesANewValueAtEachHoldInstant)
{
    auto lfo = makeLfo (3, 1024.0f); // saw: the value tells the phase
    lfo.set_snh (0.25f);             // every 256 samples
    EXPECT_TRUE (lfo.snh_flag);
    EXPECT_EQ (lfo.get_val(), -1.0f); // captured at once

    const auto out = render (lfo, 1300);
    for (int t = 0; t <= 1300; ++t)
    {
        const int lastHold = (t / 256) * 256;
        const double expected = 2.0 * std::fmod (lastHold / 1024.0, 1.0) - 1.0;
        ASSERT_EQ (out[(size_t) t], (float) expected) << "t = " << t;
    }
}

TEST (LfoModuleSampleAndHold, ABlockWithTwoInstantsKeepsTheLaterOne)
{
    auto lfo = makeLfo (3, 1024.0f);
    lfo.set_snh (0.25f);
    lfo.tick (600); // instants at 256 and 512 inside the block
    EXPECT_EQ (lfo.get_val(), 0.0f); // the saw at 512 samples
    EXPECT_EQ (lfo.snh_phase, 88.0 / 256.0);

    // Block length does not change where the instants fall.
    auto other = makeLfo (3, 1024.0f);
    other.set_snh (0.25f);
    for (int i = 0; i < 60; ++i)
        other.tick (10);
    EXPECT_EQ (other.get_val(), lfo.get_val());
}

TEST (LfoModuleSampleAndHold, TinyIntervalsSwitchItOff)
{
    auto lfo = makeLfo (3);
    lfo.set_snh (0.5f);
    lfo.tick (100);
    EXPECT_EQ (lfo.get_val(), -1.0f);

    lfo.set_snh (1e-6f);
    EXPECT_FALSE (lfo.snh_flag);
    EXPECT_NEAR (lfo.get_val(), -0.8f, 1e-6); // follows the oscillator again
    lfo.set_snh (0.0f);
    EXPECT_FALSE (lfo.snh_flag);

    // Switching it back on captures the current oscillator value.
    lfo.set_snh (0.5f);
    EXPECT_NEAR (lfo.get_val(), -0.8f, 1e-6);
}

TEST (LfoModuleSampleAndHold, SetPhaseReReadsTheHeldValue)
{
    auto lfo = makeLfo (3, 1024.0f);
    lfo.set_snh (0.5f); // every 512 samples
    lfo.set_phase (0.75);
    EXPECT_EQ (lfo.get_val(), 0.5f);
    EXPECT_EQ (lfo.snh_phase, 0.75);
    lfo.tick (127);
    EXPECT_EQ (lfo.get_val(), 0.5f);
    lfo.tick (1); // the next instant: a quarter of the hold interval later
    EXPECT_EQ (lfo.get_val(), 0.75f);

    lfo.set_phase (1.25); // reduced into [0, 1)
    EXPECT_NEAR (lfo.use_osc().do_get_phase(), 0.25, 1e-12);
}

//==============================================================================
// The smoother looks at its input once per tick, at the end of the block.
TEST (LfoModuleSmoother, CoversAllButAboutTwoPercentInTheSmoothingTime)
{
    auto lfo = makeLfo (2);   // square: +1 then -1 from phase 0.5
    lfo.set_smooth (0.1f);    // 100 samples
    EXPECT_EQ (lfo.get_val(), 1.0f); // starts at the current output

    lfo.tick (499);
    EXPECT_EQ (lfo.get_val(), 1.0f);

    for (int i = 0; i < 100; ++i)
        lfo.tick (1);
    const double left = (lfo.get_val() - (-1.0)) / 2.0;
    EXPECT_NEAR (left, std::pow (2.0, -5.75), 0.003);

    lfo.tick (300);
    EXPECT_NEAR (lfo.get_val(), -1.0f, 1e-4f);
}

TEST (LfoModuleSmoother, ResultDoesNotDependOnBlockLength)
{
    auto a = makeLfo (2);
    auto b = makeLfo (2);
    a.set_smooth (0.3f);
    b.set_smooth (0.3f);
    a.tick (499);
    b.tick (499);

    a.tick (1);
    a.tick (299);
    for (int i = 0; i < 30; ++i)
        b.tick (10);
    EXPECT_LT (a.get_val(), 0.0f);
    EXPECT_NEAR (a.get_val(), b.get_val(), 1e-5f);
}

TEST (LfoModuleSmoother, FollowsTheHeldValueAndSwitchesOff)
{
    auto lfo = makeLfo (3, 1024.0f);
    lfo.set_snh (0.5f); // instants every 512 samples
    lfo.tick (100);
    lfo.set_smooth (0.05f); // starts at the held value, not at the oscillator's
    EXPECT_EQ (lfo.get_val(), -1.0f);

    lfo.tick (411);
    EXPECT_EQ (lfo.get_val(), -1.0f);
    lfo.tick (1); // the instant takes 0; the smoother still heads for the value held before it
    EXPECT_EQ (lfo.snh_val, 0.0f);
    EXPECT_EQ (lfo.get_val(), -1.0f);
    lfo.tick (1);
    EXPECT_GT (lfo.get_val(), -1.0f);
    lfo.tick (200);
    EXPECT_NEAR (lfo.get_val(), 0.0f, 1e-4f);

    lfo.set_smooth (0.0f);
    EXPECT_FALSE (lfo.smooth_flag);
    EXPECT_EQ (lfo.get_val(), 0.0f); // the held value again
    lfo.set_smooth (-1.0f);
    EXPECT_FALSE (lfo.smooth_flag);
}

TEST (LfoModuleTiming, PeriodChangesKeepThePhase)
{
    auto lfo = makeLfo (3);
    lfo.tick (250);
    lfo.set_period (0.5f);
    EXPECT_NEAR (lfo.use_osc().do_get_phase(), 0.25, 1e-12);
    lfo.tick (125);
    EXPECT_NEAR (lfo.use_osc().do_get_phase(), 0.5, 1e-9);

    lfo.set_sample_freq (2000.0f);
    lfo.tick (500);
    EXPECT_NEAR (lfo.use_osc().do_get_phase(), 0.0, 1e-9);
}

TEST (LfoModuleTiming, NonsensePeriodsStopTheOscillatorInsteadOfBreakingIt)
{
    for (int type = 0; type < LfoModule::num_types; ++type)
    {
        SCOPED_TRACE (type);
        auto lfo = makeLfo (type);
        lfo.set_snh (0.1f);
        lfo.set_smooth (0.1f);
        for (const float period : { 0.0f, -1.0f, std::nanf ("") })
        {
            lfo.set_period (period);
            for (int i = 0; i < 100; ++i)
            {
                lfo.tick (100);
                ASSERT_TRUE (std::isfinite (lfo.get_val()));
                ASSERT_LT (std::abs (lfo.get_val()), 10.0f);
                ASSERT_TRUE (std::isfinite (lfo.use_osc().do_get_phase()));
            }
        }
        lfo.tick (0);
        lfo.tick (-5);
        EXPECT_TRUE (std::isfinite (lfo.get_val()));
    }
}

TEST (LfoModuleTiming, PeriodsFarTooShortKeepThePhaseInRange)
{
    // A period of a few femtoseconds makes each tick step the phase by more than any integer holds;
    // the phase must still come back into [0, 1) (under the sanitizer: without an overflowing conversion).
    // 2^30 samples of a 1e-15 s period already step it by more than a 64-bit integer holds; the stepped
    // noises draw once every 256 samples whatever the period, so a longer tick only takes longer.
    for (int type = 0; type < LfoModule::num_types; ++type)
    {
        SCOPED_TRACE (type);
        auto lfo = makeLfo (type, 48000.0f);
        lfo.set_snh (0.5f);
        lfo.set_smooth (0.1f);
        for (const float period : { 1.0e-15f, 1.0e-30f, std::numeric_limits<float>::denorm_min() })
        {
            lfo.set_period (period);
            for (const long n : { 1L, 64L, 1024L, 1L << 30 })
            {
                lfo.tick (n);
                const auto phase = lfo.use_osc().do_get_phase();
                ASSERT_TRUE (phase >= 0.0 && phase < 1.0) << "period " << period << ", " << n << " samples: " << phase;
                ASSERT_TRUE (std::isfinite (lfo.get_val()));
                ASSERT_LE (std::abs (lfo.get_val()), 10.0f);
            }
        }
    }
}
