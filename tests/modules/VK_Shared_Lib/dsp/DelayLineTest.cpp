// The delay line (DelayLine): ring size, echo offsets, interpolation, time changes, clearing.
#include "VK_Shared_Lib/dsp/DelayLine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

using vantik::ryn::dsp::DelayLine;

namespace
{
// At 32768 Hz every delay used here is an exact binary fraction of a second, so delay times in
// samples are exact.
constexpr float fs = 32768.0f;

struct Rendered
{
    std::vector<float> out;     // the line's io after finish_block: dry plus wet
    std::vector<float> delayed; // what read_block delivered
};

/** n samples of a sine of `step` radians a sample at the given level: something loud to fill a ring with. */
std::vector<float> sine (size_t n, double step, float level)
{
    std::vector<float> s (n);
    for (size_t t = 0; t < n; ++t)
        s[t] = (float) std::sin ((double) t * step) * level;
    return s;
}

/** Runs the line over the input in chunks as an owner does: at the start of each chunk the hook
    may change the line; inside the chunk, as many begin/read/finish steps as the line allows. */
Rendered process (DelayLine& line, const std::vector<float>& in, long chunk,
                  const std::function<void (long)>& atChunk = {})
{
    Rendered r;
    r.out = in;
    r.delayed.assign (in.size(), 0.0f);
    long pos = 0;
    const auto total = (long) in.size();

    while (pos < total)
    {
        if (atChunk)
            atChunk (pos);

        const long c = std::min (chunk, total - pos);
        long done = 0;
        while (done < c)
        {
            const long allowed = line.begin_block();
            EXPECT_GE (allowed, 1);
            EXPECT_LE (allowed, 128);
            const long m = std::min (c - done, allowed);
            line.read_block (r.delayed.data() + pos + done, m);
            line.finish_block (r.out.data() + pos + done, r.delayed.data() + pos + done);
            done += m;
        }
        pos += c;
    }
    return r;
}

class DelayLineTest : public ::testing::Test
{
protected:
    DelayLineTest()
    {
        line.set_max_delay_time (2.0f);
        line.set_sample_freq (fs);
        line.clear();
        line.mix.jump_to (1.0f);
        line.feedback.jump_to (0.0f);
    }

    /** Delay in samples as a time in seconds. */
    static float seconds (double samples) { return (float) (samples / fs); }

    DelayLine line;
};

/** A slow quadratic: glides and cross-fades read it differently, and linear interpolation reads it
    within s^2 / 4. */
constexpr double slope = 1.0e-3;
double quadratic (double t) { return (slope * t) * (slope * t); }

std::vector<float> quadraticInput (int n)
{
    std::vector<float> in ((size_t) n);
    for (int t = 0; t < n; ++t)
        in[(size_t) t] = (float) quadratic (t);
    return in;
}
} // namespace

TEST_F (DelayLineTest, RingHoldsTheLongestDelayAndABlockAndNoMore)
{
    EXPECT_EQ (line.store.len, 65664); // 2 s at 32768 Hz is 65536 samples, plus 128
    EXPECT_EQ ((std::int64_t) line.store.buffer.size(), 65665); // one guard sample after the ring
    EXPECT_EQ (line.max_delay_samples, 65536);

    line.set_sample_freq (44100.0f);
    EXPECT_EQ (line.store.len, 88328); // 88200 + 128
    EXPECT_EQ (line.max_delay_samples, 88200);
    line.set_sample_freq (96000.0f);
    EXPECT_EQ (line.store.len, 192128);
    // A ring made longer holds no more memory than it uses.
    EXPECT_EQ (line.store.buffer.size(), (size_t) line.store.len + 1);
    line.set_sample_freq (48000.0f);
    EXPECT_EQ (line.store.len, 96128);
    EXPECT_EQ (line.store.buffer.size(), (size_t) line.store.len + 1);

    DelayLine fresh; // nothing allocated until a longest delay is given
    EXPECT_EQ (fresh.store.len, 0);
    EXPECT_TRUE (fresh.store.buffer.empty());
}

TEST_F (DelayLineTest, TheRingsLengthChangesNothingThatIsRead)
{
    // A ring longer than the delay needs (as long as its step period, the power of two the rings
    // once were) gives the same samples bit for bit: steady reads, glides and cross-fades, with
    // feedback and gain ramps, across the ring's end many times.
    DelayLine roomy;
    roomy.set_sample_freq (32768.0f);
    roomy.set_max_delay_time (2.0f);
    roomy.store.buffer = vantik::ryn::dsp::ZeroPageBuffer<float> ((size_t) (roomy.store.step_period + 1)); // and one guard sample
    roomy.store.data = roomy.store.buffer.data();
    roomy.store.len = roomy.store.step_period;
    ASSERT_GT (roomy.store.len, line.store.len);
    ASSERT_EQ (roomy.store.step_period, line.store.step_period);
    for (auto* l : { &line, &roomy })
    {
        l->clear();
        l->mix.set (0.7f);
        l->feedback.set (0.6f);
        l->mix.snap();
        l->feedback.snap();
    }

    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    // Times of at least a chunk (the lines' shortest is longer than the processor's longest chunk).
    const float times[] { 0.3f, 0.31f, 1.9f, 2.0f, 0.004f, 1.2f, 1.21f, 0.0021f, 2.0f };
    std::vector<float> a (64), b (64), da (128), db (128);
    for (int block = 0; block < 9000; ++block)
    {
        if (block % 1000 == 0)
            line.delay_time = roomy.delay_time = times[(size_t) (block / 1000)];
        if (block % 700 == 0)
            for (auto* l : { &line, &roomy })
            {
                l->mix.set (0.2f + 0.1f * (float) (block % 7));
                l->feedback.set (0.1f * (float) (block % 9));
            }
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = b[i] = noise (random);

        long done = 0;
        while (done < 64)
        {
            const long m = std::min ({ 64 - done, line.begin_block(), roomy.begin_block() });
            line.read_block (da.data(), m);
            roomy.read_block (db.data(), m);
            line.finish_block (a.data() + done, da.data());
            roomy.finish_block (b.data() + done, db.data());
            done += m;
        }
        ASSERT_EQ (std::memcmp (a.data(), b.data(), a.size() * sizeof (float)), 0) << "block " << block;
    }
}

TEST_F (DelayLineTest, EchoesArriveAtExactOffsetsWithFeedbackAmplitudes)
{
    struct Case
    {
        int delay;
        float feedback;
        float mix;
        long chunk;
    };
    const Case cases[] = {
        { 4096, 0.5f, 1.0f, 32 },
        { 1024, 0.9f, 0.5f, 64 },
        { 300, 0.75f, 1.0f, 7 },
        { 20000, 0.0f, 0.25f, 128 },
        { 65536, 0.5f, 1.0f, 32 }, // the longest delay
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "delay " << c.delay << ", chunk " << c.chunk);
        line.delay_time = seconds (c.delay);
        line.clear();
        line.mix.jump_to (c.mix);
        line.feedback.jump_to (c.feedback);

        const int impulseAt = 200; // after the first step has settled on the delay
        const int echoes = 3;
        std::vector<float> in ((size_t) (impulseAt + echoes * c.delay + 10), 0.0f);
        in[(size_t) impulseAt] = 1.0f;
        const auto r = process (line, in, c.chunk);

        std::vector<float> expected (in.size(), 0.0f);
        expected[(size_t) impulseAt] = 1.0f;
        float gain = c.mix;
        for (int k = 1; k <= echoes; ++k)
        {
            expected[(size_t) (impulseAt + k * c.delay)] = gain;
            gain *= c.feedback;
        }

        for (size_t t = 0; t < in.size(); ++t)
            ASSERT_NEAR (r.out[t], expected[t], 1e-6) << "t = " << t;
    }
}

TEST_F (DelayLineTest, SteadyReadsInterpolateAtTheFractionalDelay)
{
    // 1000.25 samples: weight ceil(d) - d = 0.75 on the newer sample.
    line.delay_time = seconds (1000.25);
    std::vector<float> in (1500, 0.0f);
    in[200] = 1.0f;
    const auto r = process (line, in, 32);

    EXPECT_NEAR (r.delayed[1200], 0.75f, 1e-6f);
    EXPECT_NEAR (r.delayed[1201], 0.25f, 1e-6f);
    for (size_t t = 0; t < in.size(); ++t)
    {
        if (t != 1200 && t != 1201)
        {
            ASSERT_NEAR (r.delayed[t], 0.0f, 1e-6f) << t;
        }
    }
}

TEST_F (DelayLineTest, EveryOutputSampleCarriesTheAntiDenormalOffset)
{
    line.delay_time = seconds (4096);
    const auto r = process (line, std::vector<float> (1000, 0.0f), 32);
    for (float v : r.delayed)
        ASSERT_EQ (v, 1.0e-20f);
}

TEST_F (DelayLineTest, SmallChangesGlideAndLargeOnesCrossFade)
{
    // The change is made at sample 6400, a chunk start; the step runs over the next 128 samples.
    // Glide: one tap whose delay moves linearly from the old to the new. Cross-fade: the old and new
    // taps mixed with a gain rising from 0 to 1. On a quadratic the two differ by g (1 - g) delta^2 s^2.
    struct Case
    {
        int delta;
        bool glides;
    };
    const Case cases[] = {
        { 96, true },   { -96, true },   { 385, true },   { -129, true }, // limits: |1 - delta / 128| <= 2.01
        { 386, false }, { -130, false }, { 1000, false }, { -2000, false },
    };

    const int before = 4096;
    const int changeAt = 6400;
    const auto in = quadraticInput (8000);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "delta " << c.delta);
        line.delay_time = seconds (before);
        line.clear();
        line.mix.jump_to (1.0f);
        line.feedback.jump_to (0.0f);
        const int after = before + c.delta;

        const auto r = process (line, in, 32, [&] (long pos) {
            if (pos == changeAt)
                line.delay_time = seconds (after);
        });

        for (int t = 4500; t < 8000; ++t)
        {
            double expected;
            if (t < changeAt)
                expected = quadratic (t - before);
            else if (t >= changeAt + 128)
                expected = quadratic (t - after);
            else
            {
                const double g = (t - changeAt) / 128.0;
                if (c.glides)
                    expected = quadratic (t - (before + g * c.delta));
                else
                    expected = (1.0 - g) * quadratic (t - before) + g * quadratic (t - after);
            }
            ASSERT_NEAR (r.delayed[(size_t) t], expected, 2e-5) << "t = " << t;
        }
    }
}

TEST_F (DelayLineTest, AChangeDuringAStepWaitsForTheStepToEnd)
{
    const auto in = quadraticInput (8000);
    line.delay_time = seconds (4096);

    const auto r = process (line, in, 32, [&] (long pos) {
        if (pos == 6400)
            line.delay_time = seconds (4096 + 64); // a glide to 4160 ...
        if (pos == 6464)
            line.delay_time = seconds (4096 + 128); // ... already overtaken half way through
    });

    for (int t = 6400; t < 6656; ++t)
    {
        double delay;
        if (t < 6528)
            delay = 4096 + 64.0 * (t - 6400) / 128.0;
        else
            delay = 4160 + 64.0 * (t - 6528) / 128.0;
        ASSERT_NEAR (r.delayed[(size_t) t], quadratic (t - delay), 2e-5) << "t = " << t;
    }
    EXPECT_NEAR (r.delayed[7000], quadratic (7000 - 4224), 2e-5);
}

TEST_F (DelayLineTest, BlocksStopAtStepBoundariesAndAtTheStepPeriodsEnd)
{
    line.delay_time = seconds (4096);
    EXPECT_EQ (line.begin_block(), 128);
    std::vector<float> buf (128, 0.0f);

    // Inside a running step the block ends where the step ends.
    line.read_block (buf.data(), 40);
    line.finish_block (buf.data(), buf.data());
    EXPECT_EQ (line.begin_block(), 88);
    line.read_block (buf.data(), 88);
    line.finish_block (buf.data(), buf.data());
    EXPECT_EQ (line.fade_pos, 0);

    // Steady: up to 128, but never over the end of the step period (where a ring as long as the
    // power of two ended; the ring itself may end inside a block).
    EXPECT_EQ (line.begin_block(), 128);
    line.step_pos = line.store.step_period - 10;
    EXPECT_EQ (line.begin_block(), 10);
    line.step_pos = 0;
    line.write_pos = line.store.len - 10;
    EXPECT_EQ (line.begin_block(), 128);
}

TEST_F (DelayLineTest, AfterAGradualClearTheNextBlockFadesIn)
{
    line.delay_time = seconds (2048);
    line.feedback.jump_to (0.5f);

    // Fill the ring with something loud.
    process (line, sine (20000, 0.37, 0.8f), 32);

    // While the line is skipped, the clear proceeds four ring samples per skipped sample.
    line.request_clear();
    const auto writePos = line.write_pos;
    EXPECT_EQ (line.clear_pending, line.store.len);
    int skipped = 0;
    while (line.clear_pending > 0)
    {
        line.skip_block (32);
        skipped += 32;
        ASSERT_LE (skipped, line.store.len);
    }
    EXPECT_EQ (skipped, line.store.len / 4);
    EXPECT_TRUE (line.fade_in);
    EXPECT_EQ (line.write_pos, writePos); // went once round the ring
    for (std::int64_t i = 0; i <= line.store.len; ++i)
        ASSERT_EQ (line.store.data[i], 0.0f) << i;

    // A steady input of 1: the first block is written rising from 0, then at full level. No old echo
    // comes back.
    const long first = line.begin_block();
    ASSERT_EQ (first, 128);
    const auto r = process (line, std::vector<float> (5000, 1.0f), 32);
    for (int t = 0; t < 2048; ++t)
        ASSERT_NEAR (r.delayed[(size_t) t], 0.0f, 1e-6f) << t;
    for (int k = 0; k < 32; ++k)
        ASSERT_NEAR (r.delayed[(size_t) (2048 + k)], k / 32.0f, 1e-6f) << k;
    for (int t = 2048 + 32; t < 4096; ++t)
        ASSERT_NEAR (r.delayed[(size_t) t], 1.0f, 1e-6f) << t;
}

TEST_F (DelayLineTest, AClearRequestedWhileRunningEmptiesTheRingAtTheNextBlock)
{
    line.delay_time = seconds (1024);
    process (line, std::vector<float> (3000, 1.0f), 32);
    line.request_clear();

    const auto r = process (line, std::vector<float> (1100, 0.5f), 32);
    for (int t = 0; t < 1024; ++t)
        ASSERT_NEAR (r.delayed[(size_t) t], 0.0f, 1e-6f) << t;
    for (int k = 0; k < 32; ++k)
        ASSERT_NEAR (r.delayed[(size_t) (1024 + k)], 0.5f * k / 32.0f, 1e-6f) << k;
}

TEST_F (DelayLineTest, AnImmediateClearSilencesWithoutFadeIn)
{
    line.delay_time = seconds (1024);
    line.feedback.jump_to (0.9f);
    process (line, std::vector<float> (3000, 1.0f), 32);
    line.feedback.set (0.2f);
    line.clear();

    EXPECT_EQ (line.write_pos, 0);
    EXPECT_FALSE (line.fade_in);
    EXPECT_EQ (line.feedback.current.load(), (double) 0.2f); // ramps snap to their targets
    const auto r = process (line, std::vector<float> (1100, 1.0f), 32);
    for (int t = 0; t < 1024; ++t)
        ASSERT_NEAR (r.delayed[(size_t) t], 0.0f, 1e-6f) << t;
    EXPECT_NEAR (r.delayed[1024], 1.0f, 1e-6f);
}

TEST_F (DelayLineTest, SkippingLeavesTheRingAndPositionAlone)
{
    line.delay_time = seconds (1024);
    process (line, std::vector<float> (2000, 1.0f), 32);
    const auto writePos = line.write_pos;
    line.mix.set (0.0f);

    for (int i = 0; i < 2; ++i)
        line.skip_block (64);
    EXPECT_EQ (line.write_pos, writePos);
    EXPECT_EQ (line.mix.current.load(), 0.0); // the ramps went on: 128 samples
    EXPECT_FALSE (line.mix.is_moving());

    // Running again continues with the old contents.
    const auto r = process (line, std::vector<float> (100, 0.0f), 32);
    EXPECT_NEAR (r.delayed[50], 1.0f, 1e-6f);
}

TEST_F (DelayLineTest, MixAndFeedbackChangesRampOver128Samples)
{
    line.delay_time = seconds (1024);
    line.mix.jump_to (0.0f);

    // A steady input of 1: once the delayed signal is there, raise the mix to 1.
    const auto r = process (line, std::vector<float> (3000, 1.0f), 32, [&] (long pos) {
        if (pos == 2048)
            line.mix.set (1.0f);
    });

    for (int t = 2000; t < 2048; ++t)
        ASSERT_NEAR (r.out[(size_t) t], 1.0f, 1e-6f);
    for (int j = 0; j < 128; ++j)
        ASSERT_NEAR (r.out[(size_t) (2048 + j)], 1.0f + j / 128.0f, 1e-5f) << j;
    for (int t = 2048 + 128; t < 3000; ++t)
        ASSERT_NEAR (r.out[(size_t) t], 2.0f, 1e-6f);

    // Feedback from 0 to 0.5: the ring receives the delayed signal with the same ramp.
    line.clear();
    line.mix.jump_to (1.0f);
    line.feedback.jump_to (0.0f);
    std::vector<float> in (5000, 0.0f);
    for (int t = 0; t < 1024; ++t)
        in[(size_t) t] = 1.0f; // one delay's worth of 1
    const auto f = process (line, in, 32, [&] (long pos) {
        if (pos == 1024)
            line.feedback.set (0.5f);
    });
    for (int j = 0; j < 128; ++j)
        ASSERT_NEAR (f.delayed[(size_t) (2048 + j)], 0.5f * j / 128.0f, 1e-5f) << j;
    EXPECT_NEAR (f.delayed[2048 + 500], 0.5f, 1e-6f);
}

TEST (DelayLineSafety, ALineWithoutStorageDoesNothingHarmful)
{
    DelayLine line;
    line.mix.jump_to (1.0f);
    std::vector<float> io (64, 0.25f), delayed (64, 0.0f);
    EXPECT_EQ (line.begin_block(), 128);
    line.read_block (delayed.data(), 64);
    line.finish_block (io.data(), delayed.data());
    line.skip_block (64);
    line.request_clear();
    line.clear();
    for (float v : io)
        EXPECT_NEAR (v, 0.25f, 1e-9f);
}

TEST_F (DelayLineTest, NonsenseDelayTimesStayInsideTheRing)
{
    for (const float t : { -1.0f, 0.0f, 1000.0f, std::nanf (""), INFINITY, 0.001f })
    {
        SCOPED_TRACE (t);
        line.delay_time = t;
        std::vector<float> in (1000);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = (float) std::sin ((double) i);
        const auto r = process (line, in, 64);
        for (float v : r.out)
            ASSERT_TRUE (std::isfinite (v));
        EXPECT_GE (line.delay_samples, 0.0f);
        EXPECT_LT (line.delay_samples, (float) line.store.len);
    }
}

TEST_F (DelayLineTest, ACopyOwnsItsRing)
{
    line.delay_time = seconds (1024);
    process (line, std::vector<float> (2000, 1.0f), 32);

    DelayLine copy (line);
    EXPECT_NE (copy.store.data, line.store.data);
    EXPECT_TRUE (copy.store.buffer == line.store.buffer); // guard samples too
    line.clear();

    const auto r = process (copy, std::vector<float> (100, 0.0f), 32);
    EXPECT_NEAR (r.delayed[50], 1.0f, 1e-6f);
}

TEST_F (DelayLineTest, ClearingARingNothingWasWrittenIntoWritesNothingAndMovesOnAsAWrittenOne)
{
    // A line that played and one that never did, both at the same write position: every way of
    // clearing leaves both with the same positions and flags and a ring of zeros, bit for bit. The
    // line that never played never has anything of its ring to zero, and the played one has none
    // left once a clear went over all it wrote.
    DelayLine played (line);
    played.delay_time = seconds (700);
    played.feedback.jump_to (0.5f);
    const auto loud = sine (9000, 0.29, 0.9f);
    process (played, loud, 32);
    line.write_pos = played.write_pos;
    line.step_pos = played.step_pos;

    const auto allZero = [] (const DelayLine& l)
    {
        for (float v : l.store.buffer)
            if (v != 0.0f || std::signbit (v))
                return false;
        return true;
    };
    const auto expectSame = [&] (const char* what, bool cleared)
    {
        SCOPED_TRACE (what);
        EXPECT_EQ (line.write_pos, played.write_pos);
        EXPECT_EQ (line.clear_pending, played.clear_pending);
        EXPECT_EQ (line.fade_in, played.fade_in);
        EXPECT_FALSE (line.store.buffer.mayHoldValues());
        EXPECT_EQ (played.store.buffer.mayHoldValues(), ! cleared);
        EXPECT_EQ (allZero (played), cleared);
    };

    // Gradually, while both are skipped, then finished by the next block.
    for (auto* l : { &line, &played })
    {
        l->request_clear();
        for (int k = 0; k < 100; ++k)
            l->skip_block (32);
    }
    expectSame ("a gradual clear under way", false);
    for (auto* l : { &line, &played })
        l->begin_block();
    expectSame ("a gradual clear finished", true);

    process (played, loud, 32);
    line.write_pos = played.write_pos;
    line.step_pos = played.step_pos;
    for (auto* l : { &line, &played })
        l->clear();
    expectSame ("a clear at once", true);
    EXPECT_TRUE (allZero (line));
}

TEST_F (DelayLineTest, AResizedRingKeepsWhatWasWrittenAndAClearEmptiesItAfterwards)
{
    // The ring made longer or shorter keeps what fits of its contents; a clear afterwards must
    // zero the copy too, guard samples and all.
    for (const float longest : { 3.0f, 0.5f })
    {
        SCOPED_TRACE (longest);
        DelayLine l (line);
        l.delay_time = seconds (700);
        l.feedback.jump_to (0.5f);
        process (l, sine (9000, 0.29, 0.9f), 32);

        const auto* oldRing = l.store.buffer.data();
        l.set_max_delay_time (longest);
        ASSERT_NE (l.store.buffer.data(), oldRing);
        ASSERT_TRUE (l.store.buffer.mayHoldValues());
        bool kept = false;
        for (std::int64_t i = 0; i < 9000 && i < l.store.len; ++i)
            kept = kept || l.store.data[i] != 0.0f;
        EXPECT_TRUE (kept);

        l.clear();
        EXPECT_FALSE (l.store.buffer.mayHoldValues());
        for (float v : l.store.buffer)
            ASSERT_EQ (v, 0.0f);
    }
}

TEST_F (DelayLineTest, AClearZeroesOnlyWhatTheLineWroteSinceTheLastOne)
{
    // The line writes forward from where a clear left it: after a short sound the stretch to zero
    // is what the sound wrote, not the ring; once the writing has gone round, the whole ring.
    line.delay_time = seconds (700);
    line.feedback.jump_to (0.5f);
    ASSERT_FALSE (line.store.buffer.mayHoldValues());

    process (line, sine (3000, 0.29, 0.9f), 64);
    EXPECT_EQ (line.store.buffer.firstWritten(), 0u);
    EXPECT_EQ (line.store.buffer.endWritten(), 3000u);

    line.clear();
    EXPECT_FALSE (line.store.buffer.mayHoldValues());
    process (line, sine ((size_t) line.store.len + 100, 0.29, 0.9f), 64);
    EXPECT_EQ (line.store.buffer.firstWritten(), 0u);
    EXPECT_EQ (line.store.buffer.endWritten(), (size_t) line.store.len);

    line.clear();
    for (float v : line.store.buffer)
        ASSERT_EQ (v, 0.0f);
}

TEST_F (DelayLineTest, WritingRoundTheRingsEndAfterAGradualClearIsEmptiedByTheNextClear)
{
    // A gradual clear leaves the line writing on from where it stood, not from the ring's start: a
    // sound that then runs past the ring's end goes on at its start, and the next clear zeroes
    // that part too.
    line.delay_time = seconds (700);
    line.feedback.jump_to (0.5f);
    process (line, sine (3000, 0.29, 0.9f), 64);
    line.request_clear();
    process (line, std::vector<float> (64, 0.0f), 64); // the clear runs at this block
    ASSERT_GT (line.write_pos, 0);

    const auto start = line.write_pos;
    process (line, sine ((size_t) (line.store.len - start) + 640, 0.29, 0.9f), 64);
    ASSERT_LT (line.write_pos, start); // wrapped round
    line.clear();
    for (float v : line.store.buffer)
        ASSERT_EQ (v, 0.0f);
}

TEST_F (DelayLineTest, GainTargetsMayBeSetFromAnotherThreadWhileBlocksRun)
{
    line.delay_time = seconds (1024);
    std::atomic<bool> done { false };

    std::thread setter ([&] {
        for (int i = 0; ! done.load(); ++i)
        {
            line.mix.set ((float) (i % 10) / 10.0f);
            line.feedback.set ((float) (i % 7) / 10.0f);
            std::this_thread::yield();
        }
    });

    std::vector<float> in (20000);
    for (size_t t = 0; t < in.size(); ++t)
        in[t] = (float) std::sin ((double) t * 0.01);
    const auto r = process (line, in, 32);
    done = true;
    setter.join();

    for (float v : r.out)
    {
        ASSERT_TRUE (std::isfinite (v));
        ASSERT_LT (std::abs (v), 10.0f);
    }
}

TEST_F (DelayLineTest, ALongFeedbackTailNeverTurnsDenormal)
{
    // Echoes of an impulse at feedback 0.999 every 128 samples would fall below the normal range
    // after about 90000 echoes; the offset on every delayed sample keeps the ring out of it.
    line.delay_time = seconds (128);
    line.feedback.jump_to (0.999f);
    std::vector<float> in ((size_t) fs * 400, 0.0f);
    in[300] = 1.0f;
    const auto r = process (line, in, 64);

    for (size_t t = 0; t < r.out.size(); ++t)
        ASSERT_NE (std::fpclassify (r.out[t]), FP_SUBNORMAL) << t;
    for (std::int64_t i = 0; i <= line.store.len; ++i)
        ASSERT_NE (std::fpclassify (line.store.data[i]), FP_SUBNORMAL) << i;
    EXPECT_LT (std::abs (r.out.back()), 1e-15f);
}
