// The linear ramp (LinearRamp).
#include "VK_Shared_Lib/dsp/LinearRamp.h"

#include <gtest/gtest.h>

using vantik::ryn::dsp::LinearRamp;

TEST (LinearRamp, MovesLinearlyAndSnapsAtTheTarget)
{
    // The arguments are ramp time, ramp rate and start value, so a move lasts 128 × 1 = 128
    // samples and going from 0.5 to 1.5 takes steps of 1.0 / 128.
    LinearRamp ramp (128.0f, 1.0f, 0.5f);
    ramp.set (1.5f);
    // Setting a target only prepares the move: value keeps the start until advance runs.
    EXPECT_EQ (ramp.value.load(), 0.5f);
    EXPECT_EQ (ramp.target.load(), 1.5f);
    EXPECT_DOUBLE_EQ (ramp.step.load(), 1.0 / 128.0);

    // Each of the first 127 one-sample advances adds one step, so current after i of them is 0.5 +
    // i / 128.
    for (int i = 1; i < 128; ++i)
    {
        ramp.advance (1);
        ASSERT_NEAR (ramp.current.load(), 0.5 + i / 128.0, 1e-12) << i;
    }
    ramp.advance (1);
    // The 128th advance lands on the target exactly, not just within rounding, and the ramp stops.
    EXPECT_EQ (ramp.current.load(), 1.5);
    EXPECT_FALSE (ramp.is_moving());
    EXPECT_EQ (ramp.value.load(), 1.5f);

    // Overshooting in one long advance snaps too; downwards the same.
    ramp.set (-0.5f);
    // Going down to -0.5 takes 128 steps of -1/64, and 1000 samples are far more than that, yet
    // current stops at the target.
    ramp.advance (1000);
    EXPECT_EQ (ramp.current.load(), -0.5);
}

TEST (LinearRamp, ASetDuringAMoveStartsFromWhereItIs)
{
    // The move lasts 100 samples from the default start of 0, with steps of 0.01. After 50 samples
    // value is 0.5, so the new set works out its step from there: (0 - 0.5) / 100 = -0.005.
    LinearRamp ramp (100.0f, 1.0f);
    ramp.set (1.0f);
    ramp.advance (50);
    ramp.set (0.0f);
    EXPECT_FLOAT_EQ (ramp.value.load(), 0.5f);
    EXPECT_NEAR (ramp.step.load(), -0.005, 1e-9);
    ramp.advance (100);
    EXPECT_EQ (ramp.current.load(), 0.0);
}

TEST (LinearRamp, LengthIsTimeTimesRate)
{
    struct Case
    {
        float time, rate;
        long samplesToTarget;
    };
    // Length is time × rate rounded to whole samples: 0.01 × 44100 = 441, 1 × 64 = 64 and 4096 × 1
    // = 4096.
    for (const Case c : { Case { 0.01f, 44100.0f, 441 }, Case { 1.0f, 64.0f, 64 }, Case { 4096.0f, 1.0f, 4096 } })
    {
        SCOPED_TRACE (c.samplesToTarget);
        LinearRamp ramp (c.time, c.rate);
        ramp.set (1.0f);
        ramp.advance (c.samplesToTarget - 1);
        EXPECT_TRUE (ramp.is_moving());
        EXPECT_LT (ramp.current.load(), 1.0);
        ramp.advance (1);
        EXPECT_FALSE (ramp.is_moving());
        EXPECT_EQ (ramp.current.load(), 1.0);
    }

    // Shorter than a sample: the target is reached at the next advance.
    LinearRamp quick (0.05f, 1.0f);
    quick.set (0.7f);
    quick.advance (1);
    EXPECT_FLOAT_EQ (quick.get_current(), 0.7f);
}

TEST (LinearRamp, NoRampTimeJumps)
{
    // With no ramp time, set moves current straight to the float target widened to double, so no
    // advance is needed.
    LinearRamp ramp (0.0f, 44100.0f, 0.2f);
    ramp.set (0.9f);
    EXPECT_EQ (ramp.current.load(), (double) 0.9f);
    EXPECT_EQ (ramp.value.load(), 0.9f);
    EXPECT_FALSE (ramp.is_moving());

    // A zero rate jumps in the same way.
    LinearRamp noRate (1.0f, 0.0f);
    noRate.set (0.3f);
    EXPECT_EQ (noRate.get_current(), 0.3f);
}

TEST (LinearRamp, CopiesCarryEveryField)
{
    LinearRamp a (10.0f, 2.0f);
    a.set (1.0f);
    a.advance (5);
    // The copy is checked field by field, including ramp_time and ramp_rate, in the middle of a
    // move.
    const LinearRamp b (a);
    EXPECT_EQ (b.current.load(), a.current.load());
    EXPECT_EQ (b.step.load(), a.step.load());
    EXPECT_EQ (b.ramp_time.load(), 10.0f);
    EXPECT_EQ (b.ramp_rate.load(), 2.0f);
}
