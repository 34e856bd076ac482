// The stereo delay (DelayFx): echo times, feedback, routing, link, its clock and tempo changes, silence, reset, mode switch.
#include "synth/DelayFx.h"
#include "EffectsTestSupport.h"
#include "support/AllocationProbe.h"
#include "support/ResidentPages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <tuple>
#include <unistd.h>
#include <vector>

using krvtest::peakIndex;
using krvtest::peakMagnitude;

namespace
{
constexpr float fs = 48000.0f;

struct Delay : ::testing::Test
{
    void SetUp() override
    {
        processor.getAudioThread().markCurrent();
        delay.setBuffers (*bank);
        delay.setSampleRate (fs);
    }

    void TearDown() override { processor.getAudioThread().forget(); }

    void set (const juce::String& id, float v) { krvtest::setParameter (processor, id, v); }

    /** Switched on, straight routing, no link, the given wet level, feedback and times (beats). */
    void configure (float amount, float feedback, float beatsL, float beatsR)
    {
        set ("DelayState", 1.0f);
        set ("DelayMode", 0.0f);
        set ("DelayLink", 0.0f);
        set ("DelayAmount", amount);
        set ("DelayFeedback", feedback);
        set ("DelayTimeL", beatsL);
        set ("DelayTimeR", beatsR);
        settle();
    }

    /** Silence long enough for queued values, gain ramps and time glides to arrive. */
    void settle (int samples = 4096)
    {
        juce::AudioBuffer<float> b (2, samples);
        b.clear();
        run (b);
    }

    /** Runs the whole buffer in chunks, as the processor does. */
    void run (juce::AudioBuffer<float>& b, int chunk = 32)
    {
        for (int start = 0; start < b.getNumSamples(); start += chunk)
            delay.process (b, start, std::min (chunk, b.getNumSamples() - start));
    }

    /** n samples with a unit impulse at sample 0 in the chosen channels. */
    juce::AudioBuffer<float> impulse (int n, bool left, bool right, int channels = 2)
    {
        juce::AudioBuffer<float> b (channels, n);
        b.clear();
        if (left)
            b.setSample (0, 0, 1.0f);
        if (right && channels > 1)
            b.setSample (1, 0, 1.0f);
        return b;
    }

    float amount() { return delay.delayAmount.getValue(); }
    float feedback() { return delay.leftLine.feedback.get_target(); }

    KRVAudioProcessor processor;
    vantik::ryn::mppi::TimeUnit xModClock, delayClock;
    vantik::MacroManager macros { processor.getValueTreeState() };
    std::unique_ptr<vantik::ScratchBank> bank = std::make_unique<vantik::ScratchBank>();
    DelayFx delay { processor.getValueTreeState(), 96000.0f, xModClock, delayClock, macros };
};

/** An echo of the expected height at exactly sample `at`, and nothing else louder than `floor` in
    [from, to) outside one sample around it. */
void expectEcho (const float* x, int from, int to, int at, float height, const char* what)
{
    SCOPED_TRACE (what);
    EXPECT_EQ (peakIndex (x, from, to), at);
    // A delay a hair off a whole sample count spreads the echo over two samples: their sum is the height.
    EXPECT_NEAR (x[at - 1] + x[at] + x[at + 1], height, 1.0e-3f * height + 1.0e-5f);
    EXPECT_GT (std::abs (x[at]), 0.98f * height);
    float rest = 0.0f;
    for (int i = from; i < to; ++i)
        if (std::abs (i - at) > 1)
            rest = std::max (rest, std::abs (x[i]));
    EXPECT_LT (rest, 1.0e-4f);
}
} // namespace

TEST_F (Delay, EchoesArriveAtTheExactTimesWithTheFeedbackDecay)
{
    // 120 BPM unsynced: 0.5 beat = 0.25 s = 12000 samples, 0.25 beat = 6000 samples.
    configure (0.8f, 0.5f, 0.5f, 0.25f);
    const float a = amount();
    const float g = feedback();
    ASSERT_NEAR (g, 0.5f, 1.0e-6f);

    auto b = impulse (40000, true, true);
    run (b);
    const float* L = b.getReadPointer (0);
    const float* R = b.getReadPointer (1);

    EXPECT_FLOAT_EQ (L[0], 1.0f); // the dry signal passes untouched
    expectEcho (L, 1, 18000, 12000, a, "left, first echo");
    expectEcho (L, 18000, 30000, 24000, a * g, "left, second echo");
    expectEcho (L, 30000, 40000, 36000, a * g * g, "left, third echo");
    for (int k = 1; k <= 6; ++k)
        expectEcho (R, 6000 * k - 3000, 6000 * k + 3000, 6000 * k, a * std::pow (g, (float) (k - 1)), "right echoes");
}

TEST_F (Delay, RoutingTable)
{
    struct Case
    {
        const char* name;
        bool link, pingPong, mono;
        // expected echoes: channel, sample, height as multiples of a and a * g (feedback g)
        std::vector<std::tuple<int, int, float, float>> echoes;
    };

    // Left 0.5 beat (12000 samples), right 0.25 beat (6000 samples); impulse into the left input only.
    const std::vector<Case> cases {
        { "straight", false, false, false, { { 0, 12000, 1.0f, 0.0f }, { 0, 24000, 0.0f, 1.0f } } },
        // ping-pong: the right output carries the left line's echo, which feeds the right line, whose
        // echo comes out on the left and feeds the left line (heights a, a g, a g^2, a g^3).
        { "ping-pong", false, true, false, { { 1, 12000, 1.0f, 0.0f }, { 0, 18000, 0.0f, 1.0f } } },
        // linked, the right line runs at the left time; a right impulse echoes at 12000 too (checked below).
        { "linked", true, false, false, { { 0, 12000, 1.0f, 0.0f }, { 0, 24000, 0.0f, 1.0f } } },
        // mono: both lines run on the one channel in turn. The right line (6000) echoes the impulse,
        // then at 12000 the left line's first echo meets the right line's second.
        { "mono", false, false, true, { { 0, 6000, 1.0f, 0.0f }, { 0, 12000, 1.0f, 1.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        delay.reset();
        configure (0.8f, 0.5f, 0.5f, 0.25f);
        set ("DelayLink", c.link ? 1.0f : 0.0f);
        set ("DelayMode", c.pingPong ? 1.0f : 0.0f);
        settle (8192);
        delay.reset();
        settle (512);

        const float a = amount(), g = feedback();
        auto b = impulse (40000, true, false, c.mono ? 1 : 2);
        run (b);

        for (const auto& [ch, at, ofA, ofAG] : c.echoes)
        {
            const float* x = b.getReadPointer (ch);
            EXPECT_EQ (peakIndex (x, at - 1000, at + 1000), at) << "channel " << ch << " at " << at;
            EXPECT_NEAR (std::abs (x[at]), ofA * a + ofAG * a * g, 3.0e-3f) << "channel " << ch << " at " << at;
        }

        if (c.pingPong)
        {
            const float* l = b.getReadPointer (0);
            const float* r = b.getReadPointer (1);
            EXPECT_EQ (peakIndex (r, 25000, 35000), 30000);
            EXPECT_NEAR (r[30000], a * g * g, 3.0e-3f);
            EXPECT_EQ (peakIndex (l, 33000, 39000), 36000);
            EXPECT_NEAR (l[36000], a * g * g * g, 3.0e-3f);
        }

        if (! c.mono && ! c.pingPong)
        {
            EXPECT_LT (peakMagnitude (b.getReadPointer (1), 0, 40000), 1.0e-4f) << "nothing crosses over in straight routing";
        }
        if (c.pingPong)
        {
            EXPECT_LT (peakMagnitude (b.getReadPointer (0), 1, 17000), 1.0e-4f) << "the left output's first echo is the right line's";
        }

        if (c.link)
        {
            delay.reset();
            settle (512);
            auto r = impulse (20000, false, true);
            run (r);
            EXPECT_EQ (peakIndex (r.getReadPointer (1), 1, 20000), 12000) << "the right line follows the left time";
        }
    }
}

TEST_F (Delay, LinkedRightTimeFollowsTheLeftKnobAlone)
{
    configure (0.8f, 0.0f, 0.5f, 0.25f);
    set ("DelayLink", 1.0f);
    settle();
    EXPECT_NEAR (delay.rightLine.delay_time, 0.25f, 1.0e-5f) << "switching the link on makes the right line follow";

    set ("DelayTimeL", 1.0f); // only the left knob moves (as automation would)
    settle();
    EXPECT_NEAR (delay.leftLine.delay_time, 0.5f, 1.0e-5f);
    EXPECT_NEAR (delay.rightLine.delay_time, 0.5f, 1.0e-5f);

    set ("DelayLink", 0.0f);
    settle();
    EXPECT_NEAR (delay.rightLine.delay_time, 0.125f, 1.0e-5f) << "unlinked, the right knob counts again";
}

TEST_F (Delay, FeedbackOfOneIsHeldJustBelowOne)
{
    configure (0.5f, 1.0f, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ (delay.leftLine.feedback.get_target(), 0.999f);
    EXPECT_FLOAT_EQ (delay.rightLine.feedback.get_target(), 0.999f);
}

TEST_F (Delay, TimesFollowTheDelayClock)
{
    struct Case
    {
        bool synced;
        float hostBpm, beats, seconds;
    };

    const Case cases[] {
        { false, 60.0f, 1.0f, 0.5f },  // unsynced: 120 BPM whatever the host says
        { false, 60.0f, 2.0f, 1.0f },
        { true, 60.0f, 2.0f, 2.0f },
        { true, 140.0f, 1.0f, 60.0f / 140.0f },
        { true, 90.0f, 0.03125f, 0.03125f * 60.0f / 90.0f },
        { true, 40.0f, 2.0f, 2.0f },   // 3 s wanted: held at the longest the lines hold
        { true, 20.0f, 1.5f, 2.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "synced " << c.synced << ", " << c.hostBpm << " BPM, " << c.beats << " beats");
        delayClock.set_host_bpm (c.hostBpm);
        delayClock.set_is_synced (c.synced);
        configure (0.8f, 0.0f, c.beats, c.beats);
        EXPECT_NEAR (delay.leftLine.delay_time, c.seconds, 2.0e-5f * c.seconds);
        EXPECT_NEAR (delay.rightLine.delay_time, c.seconds, 2.0e-5f * c.seconds);

        delay.reset();
        settle (512);
        const int expected = (int) std::lround (c.seconds * fs);
        auto b = impulse (expected + 2000, true, false);
        run (b);
        EXPECT_NEAR (peakIndex (b.getReadPointer (0), 1, expected + 2000), expected, 1);
    }
}

TEST_F (Delay, TheLongestDelayTheParametersAllowArrivesWhereItShouldAtEveryRate)
{
    // Two beats at the slowest tempo are held at the longest time, 2 s: the rings are sized to it
    // (plus one step), not to a power of two, and the echo still arrives at its own sample, up to
    // 192 kHz.
    delayClock.set_host_bpm (20.0f);
    delayClock.set_is_synced (true);
    for (const float rate : { 44100.0f, 48000.0f, 96000.0f, 192000.0f })
    {
        SCOPED_TRACE (rate);
        delay.setSampleRate (rate);
        const auto longest = (std::int64_t) std::ceil (DelayFx::longestDelaySeconds * rate);
        for (auto* line : { &delay.leftLine, &delay.rightLine })
        {
            EXPECT_GT (line->store.len, longest + 1);
            EXPECT_LE (line->store.len, longest + vantik::ryn::dsp::DelayLine::step_len);
        }

        configure (0.8f, 0.0f, 2.0f, 2.0f);
        EXPECT_EQ (delay.leftLine.delay_time, DelayFx::longestDelaySeconds);
        delay.reset();
        settle (512);
        auto b = impulse ((int) longest + 2000, true, true);
        run (b);
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (peakIndex (b.getReadPointer (ch), 1, (int) longest + 2000), (int) longest) << ch;
            EXPECT_NEAR (b.getSample (ch, (int) longest), amount(), 1.0e-6f) << ch;
        }
    }
}

TEST_F (Delay, RingsSizedToTheLongestDelaySoundAsRoomierRingsBitForBit)
{
    // A twin whose rings are as long as their step period (the power of two they once were): the
    // same output bit for bit through bursts, time glides and cross-fades, mode and link switches,
    // level and feedback ramps, the lines' standstill after the wet level went to zero, and rests.
    configure (0.5f, 0.6f, 0.25f, 0.375f);
    auto twinBank = std::make_unique<vantik::ScratchBank>();
    DelayFx twin { processor.getValueTreeState(), 96000.0f, xModClock, delayClock, macros };
    twin.setBuffers (*twinBank);
    twin.setSampleRate (fs);
    for (auto* line : { &twin.leftLine, &twin.rightLine })
    {
        auto& store = line->store;
        ASSERT_GT (store.step_period, store.len);
        store.buffer = vantik::ryn::dsp::ZeroPageBuffer<float> ((size_t) (store.step_period + 1)); // and one guard sample
        store.data = store.buffer.data();
        store.len = store.step_period;
    }
    {
        // The twin takes the values the delay took while it was configured.
        juce::AudioBuffer<float> b (2, 4096);
        b.clear();
        for (int start = 0; start < 4096; start += 32)
            twin.process (b, start, 32);
    }
    for (auto* d : { &delay, &twin })
        d->reset();

    struct Change
    {
        double at; // seconds
        const char* id;
        float value;
    };
    const Change changes[] {
        { 0.3, "DelayTimeL", 0.26f },  { 0.9, "DelayTimeR", 1.5f },   { 1.4, "DelayMode", 1.0f },   { 1.9, "DelayAmount", 0.8f },
        { 2.2, "DelayLink", 1.0f },    { 2.6, "DelayFeedback", 0.9f }, { 3.1, "DelayTimeL", 2.0f },  { 3.3, "DelayMode", 0.0f },
        { 3.6, "DelayAmount", 0.0f },  { 6.0, "DelayAmount", 0.6f },  { 6.5, "DelayTimeL", 0.03125f }, { 7.0, "DelayLink", 0.0f },
    };

    const int chunk = 32, total = (int) (12.0 * fs);
    juce::Random random (3);
    juce::AudioBuffer<float> a (2, chunk), b (2, chunk);
    size_t next = 0;
    float loudest = 0.0f;
    for (int pos = 0; pos < total; pos += chunk)
    {
        for (; next < std::size (changes) && pos >= (int) (changes[next].at * fs); ++next)
            set (changes[next].id, changes[next].value);

        const double t = pos / (double) fs;
        const bool sounding = t < 0.5 || (t > 3.0 && t < 3.2) || (t > 6.2 && t < 6.6) || (t > 9.5 && t < 9.6);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < chunk; ++i)
            {
                const float x = sounding ? 0.5f * (random.nextFloat() * 2.0f - 1.0f) : 0.0f;
                a.setSample (ch, i, x);
                b.setSample (ch, i, x);
            }

        delay.process (a, 0, chunk);
        twin.process (b, 0, chunk);
        ASSERT_EQ (delay.isResting(), twin.isResting()) << t;
        ASSERT_EQ (delay.isSkipping(), twin.isSkipping()) << t;
        for (int ch = 0; ch < 2; ++ch)
        {
            ASSERT_EQ (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * chunk), 0) << "channel " << ch << " at " << t << " s";
            loudest = std::max (loudest, a.getMagnitude (ch, 0, chunk));
        }
    }
    EXPECT_EQ (next, std::size (changes));
    EXPECT_GT (loudest, 0.1f);
}

TEST_F (Delay, TempoChangeClearsOnlyWhenTheDelayTempoChanged)
{
    configure (0.8f, 0.5f, 0.5f, 0.5f);

    // Unsynced: a new host tempo leaves the effective tempo at 120, so the pending echo survives.
    auto b = impulse (20000, true, false);
    run (b);
    delayClock.set_host_bpm (90.0f);
    xModClock.set_host_bpm (90.0f);
    auto c = impulse (8000, false, false);
    run (c); // the second echo (at 24000 from the impulse) comes at 4000 here
    EXPECT_NEAR (std::abs (c.getSample (0, 4000)), amount() * feedback(), 3.0e-3f);

    // Synced: the tempo the delay runs at changes, the lines restart from silence at the new times.
    delayClock.set_is_synced (true); // 90 BPM from now on: a change, the lines are cleared
    settle (512);                     // (the first block after a clear fades in from silence)
    auto d = impulse (30000, true, false);
    run (d);
    const int at = (int) std::lround (0.5 * 60.0 / 90.0 * fs);
    EXPECT_EQ (peakIndex (d.getReadPointer (0), 1, 30000), at);
    delayClock.set_host_bpm (100.0f);
    auto e = impulse (30000, false, false);
    run (e);
    EXPECT_LT (peakMagnitude (e.getReadPointer (0), 0, 30000), 1.0e-6f) << "echoes were cleared by the tempo change";
}

TEST_F (Delay, SilentDelayStopsItsLinesAfterItsSilenceTimeAndComesBackCleared)
{
    configure (0.8f, 0.9f, 0.5f, 0.5f);
    EXPECT_FALSE (delay.isSkipping());

    auto b = impulse (256, true, true);
    run (b); // the impulse is in the lines
    set ("DelayAmount", 0.0f);
    settle (512);
    EXPECT_TRUE (delay.isSilent());

    // Still running for 1.5 s: the lines keep moving.
    const auto pos = delay.leftLine.write_pos;
    settle (48000);
    EXPECT_NE (delay.leftLine.write_pos, pos);
    EXPECT_FALSE (delay.isSkipping());

    settle (24000 + 1000);
    ASSERT_TRUE (delay.isSkipping());
    const auto frozen = delay.leftLine.write_pos;
    settle (4800);
    EXPECT_EQ (delay.leftLine.write_pos, frozen) << "the lines stand still";

    // Coming back: the old echoes (feedback 0.9 would still ring) are gone.
    set ("DelayAmount", 0.8f);
    auto c = impulse (96000, false, false);
    run (c);
    EXPECT_FALSE (delay.isSkipping());
    EXPECT_LT (peakMagnitude (c.getReadPointer (0), 0, 96000), 1.0e-6f);
    EXPECT_LT (peakMagnitude (c.getReadPointer (1), 0, 96000), 1.0e-6f);
}

TEST_F (Delay, ShortSilenceKeepsTheEchoes)
{
    configure (0.8f, 0.9f, 0.5f, 0.5f);
    auto b = impulse (256, true, false);
    run (b);
    set ("DelayAmount", 0.0f);
    settle (24000); // half a second quiet: still running, still ringing
    set ("DelayAmount", 0.8f);
    auto c = impulse (48000, false, false);
    run (c);
    EXPECT_GT (peakMagnitude (c.getReadPointer (0), 0, 48000), 0.2f);
}

TEST_F (Delay, SwitchedOffLeavesAudioAndLinesAloneAndStopsModulators)
{
    configure (0.8f, 0.5f, 0.5f, 0.5f);
    auto b = impulse (2000, true, false);
    run (b);

    set ("DelayState", 0.0f);
    delay.startTickingXMod();
    settle (64);
    for (auto* p : delay.getXModParameters())
        EXPECT_FALSE (p->xlfo.ticking || p->xadsr.ticking);

    const auto pos = delay.leftLine.write_pos;
    delay.resetRequest.store (true);
    juce::AudioBuffer<float> noise (2, 20000);
    juce::Random r (7);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 20000; ++i)
            noise.setSample (ch, i, r.nextFloat() - 0.5f);
    juce::AudioBuffer<float> copy (noise);
    run (noise);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (noise.getReadPointer (ch), copy.getReadPointer (ch), 20000 * sizeof (float)), 0);
    EXPECT_EQ (delay.leftLine.write_pos, pos);
    EXPECT_TRUE (delay.resetRequest.load()) << "a reset waits while the delay is off";

    // On again: the reset is served first, so the impulse played before never echoes.
    set ("DelayState", 1.0f);
    auto c = impulse (24000, false, false);
    run (c);
    EXPECT_FALSE (delay.resetRequest.load());
    EXPECT_LT (peakMagnitude (c.getReadPointer (0), 0, 24000), 1.0e-6f);
}

TEST_F (Delay, ResetRequestEmptiesTheLinesAtTheNextChunk)
{
    configure (0.8f, 0.5f, 0.5f, 0.5f);
    auto b = impulse (6000, true, true);
    run (b);
    delay.resetRequest.store (true);
    auto c = impulse (30000, false, false);
    run (c);
    EXPECT_FALSE (delay.resetRequest.load());
    EXPECT_LT (peakMagnitude (c.getReadPointer (0), 0, 30000), 1.0e-6f);
    EXPECT_LT (peakMagnitude (c.getReadPointer (1), 0, 30000), 1.0e-6f);
}

TEST_F (Delay, RingsAreCommittedWhenPreparedAndAResetZeroesOnlyWhatWasWritten)
{
    // Prepared: every page of both rings is resident (the audio thread never takes a fault on
    // them). The first silent blocks through the delay switched on write a little of each ring
    // until its times have settled; then its empty rings let it rest, and however long the silence
    // lasts, it writes nothing more. A short sound writes what it lasts; a reset zeroes that and
    // leaves nothing marked.
    const auto expectCommitted = [this]
    {
        if (! krvtest::residentPagesKnown())
            return;
        for (auto* line : { &delay.leftLine, &delay.rightLine })
        {
            const auto& ring = line->store.buffer;
            ASSERT_GE (ring.size(), 96000u);
            const auto page = (std::uintptr_t) sysconf (_SC_PAGESIZE);
            const auto first = (std::uintptr_t) ring.data() / page;
            const auto last = ((std::uintptr_t) (ring.data() + ring.size()) - 1) / page;
            EXPECT_EQ (krvtest::residentPages (ring.data(), ring.size() * sizeof (float)), (long) (last - first + 1))
                << (line == &delay.leftLine ? "left" : "right");
        }
    };
    const auto written = [] (const vantik::ryn::dsp::DelayLine& line)
    { return line.store.buffer.endWritten() - line.store.buffer.firstWritten(); };

    expectCommitted();
    delay.reset();
    EXPECT_FALSE (delay.leftLine.store.buffer.mayHoldValues());

    set ("DelayState", 1.0f);
    set ("DelayAmount", 0.5f);
    set ("DelayFeedback", 0.5f);
    juce::AudioBuffer<float> b (2, 256);
    b.clear();
    run (b, 64);
    const auto settling = written (delay.leftLine);
    EXPECT_LE (settling, 256u);

    for (int i = 0; i < (int) (3.0 * fs) / b.getNumSamples(); ++i) // longer than a ring
    {
        b.clear();
        run (b, 64);
    }
    EXPECT_TRUE (delay.isResting());
    EXPECT_LE (written (delay.leftLine), 4096u) << "three seconds of silence";

    // A tenth of a second of sound writes a tenth of a second of each ring.
    auto sound = impulse (4800, true, true);
    for (int i = 0; i < sound.getNumSamples(); ++i)
        sound.setSample (0, i, 0.25f);
    run (sound, 64);
    EXPECT_FALSE (delay.isResting());
    EXPECT_GE (written (delay.leftLine), 4800u);
    EXPECT_LE (written (delay.leftLine), 4800u + 4096u);
    EXPECT_LT (written (delay.leftLine), delay.leftLine.store.buffer.size() / 10);

    delay.reset();
    for (auto* line : { &delay.leftLine, &delay.rightLine })
    {
        EXPECT_FALSE (line->store.buffer.mayHoldValues());
        for (float v : line->store.buffer)
            ASSERT_EQ (v, 0.0f);
    }
    expectCommitted();
}

TEST_F (Delay, AfterAResetItRendersWhatADelayThatNeverPlayedRenders)
{
    // A reset zeroes only rings that were written: the fixture's delay after echoes and a reset, and
    // a twin that took the same settings, then new rings (prepared again) that nothing was written
    // into, and a reset, render the same bits.
    auto twinBank = std::make_unique<vantik::ScratchBank>();
    DelayFx twin { processor.getValueTreeState(), 96000.0f, xModClock, delayClock, macros };
    twin.setBuffers (*twinBank);
    twin.setSampleRate (fs);
    configure (0.7f, 0.8f, 0.25f, 0.375f);
    {
        juce::AudioBuffer<float> quiet (2, 4096);
        quiet.clear();
        for (int start = 0; start < quiet.getNumSamples(); start += 32)
            twin.process (quiet, start, 32);
    }
    twin.setSampleRate (fs);
    ASSERT_FALSE (twin.leftLine.store.buffer.mayHoldValues());
    ASSERT_FALSE (twin.rightLine.store.buffer.mayHoldValues());

    auto played = impulse (30000, true, true);
    juce::Random r (3);
    for (int i = 0; i < 20000; ++i)
        played.setSample (0, i, r.nextFloat() - 0.5f);
    run (played);
    ASSERT_TRUE (delay.leftLine.store.buffer.mayHoldValues());

    for (auto* d : { &delay, &twin })
        d->reset();

    juce::AudioBuffer<float> outputs[2];
    for (int k = 0; k < 2; ++k)
    {
        auto& out = outputs[k];
        out = impulse (40000, false, false);
        out.setSample (0, 1000, 1.0f); // after the first block, which fades in from the clear
        out.setSample (1, 1500, 1.0f);
        r.setSeed (5);
        for (int i = 10000; i < 14000; ++i)
            out.setSample (1, i, r.nextFloat() - 0.5f);
        for (int start = 0; start < out.getNumSamples(); start += 32)
            (k == 0 ? delay : twin).process (out, start, 32);
    }
    ASSERT_GT (peakMagnitude (outputs[0].getReadPointer (0), 1100, 40000), 0.1f) << "the echoes sound";
    for (int ch = 0; ch < 2; ++ch)
        ASSERT_EQ (std::memcmp (outputs[0].getReadPointer (ch), outputs[1].getReadPointer (ch), 40000 * sizeof (float)), 0)
            << "channel " << ch;
}

TEST_F (Delay, ModeSwitchCrossFadesWithinAboutFiftySamplesAt44k)
{
    delay.setSampleRate (44100.0f);
    configure (0.8f, 0.5f, 0.5f, 0.5f);
    set ("DelayMode", 1.0f);
    juce::AudioBuffer<float> b (2, 8);
    b.clear();
    delay.process (b, 0, 8); // the switch arrives with this chunk's drain
    int samples = 8;
    while (delay.routing.pos < 1.0 && samples < 1000)
    {
        delay.process (b, 0, 8);
        samples += 8;
    }
    EXPECT_LE (samples, 64);
    EXPECT_GE (samples, 40);
}

TEST_F (Delay, LongHotFeedbackStaysFiniteAndFreeOfDenormals)
{
    configure (1.0f, 1.0f, 0.03125f, 0.0625f);
    juce::Random r (11);
    juce::AudioBuffer<float> b (2, 48000);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 48000; ++i)
            b.setSample (ch, i, 2.0f * r.nextFloat() - 1.0f);
    run (b);
    EXPECT_TRUE (krvtest::allNormalOrZero (b));

    // Then a long quiet tail with a small feedback: it must reach true zero-ish values, never denormals.
    set ("DelayFeedback", 0.3f);
    for (int k = 0; k < 20; ++k)
    {
        juce::AudioBuffer<float> q (2, 48000);
        q.clear();
        run (q, 64);
        ASSERT_TRUE (krvtest::allNormalOrZero (q)) << "second " << k;
    }
}

TEST_F (Delay, TimeChangeWaitsForTheRunningTransition)
{
    configure (0.8f, 0.0f, 0.5f, 0.5f);
    juce::AudioBuffer<float> b (2, 32);
    b.clear();

    set ("DelayTimeL", 1.0f);
    delay.delayTimeL.killRamp(); // the knob's value arrives whole
    delay.process (b, 0, 32); // the new time is handed over at the end of this chunk
    delay.process (b, 0, 32); // and a cross-fade step starts
    ASSERT_NE (delay.leftLine.fade_pos, 0);
    EXPECT_NEAR (delay.leftLine.delay_time, 0.5f, 1.0e-5f);

    set ("DelayTimeL", 0.25f);
    delay.delayTimeL.killRamp();
    delay.process (b, 0, 32);
    EXPECT_NEAR (delay.leftLine.delay_time, 0.5f, 1.0e-5f) << "held while the step runs";
    EXPECT_TRUE (delay.leftTimeChanged);

    for (int k = 0; k < 4; ++k)
        delay.process (b, 0, 32);
    EXPECT_NEAR (delay.leftLine.delay_time, 0.125f, 1.0e-5f) << "taken once the step is over";
}

TEST_F (Delay, RestsOnceItsEchoesHaveRunOutAndWakesAsIfItHadRunOn)
{
    // A twin fed the same input plus 1e-10 never rests; the two outputs, less that offset, stay
    // within a millionth through a burst, a long silence and a second burst.
    configure (0.5f, 0.6f, 0.25f, 0.375f);
    auto twinBank = std::make_unique<vantik::ScratchBank>();
    DelayFx twin { processor.getValueTreeState(), 96000.0f, xModClock, delayClock, macros };
    twin.setBuffers (*twinBank);
    twin.setSampleRate (fs);
    {
        juce::AudioBuffer<float> b (2, 4096);
        b.clear();
        for (int start = 0; start < 4096; start += 32)
            twin.process (b, start, 32);
    }
    ASSERT_EQ (twin.isSkipping(), delay.isSkipping());

    const int chunk = 32;
    const int burst = (int) (0.2f * fs), gap = (int) (15.0f * fs), total = 2 * burst + gap + 2 * (int) fs;
    juce::Random random (11);
    juce::AudioBuffer<float> a (2, chunk), b (2, chunk);
    constexpr float offset = 1.0e-10f;
    bool restedInTheGap = false;
    float worst = 0.0f, loudest = 0.0f;

    for (int pos = 0; pos < total; pos += chunk)
    {
        const bool sounding = pos < burst || (pos >= burst + gap && pos < 2 * burst + gap);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < chunk; ++i)
            {
                const float x = sounding ? 0.5f * (random.nextFloat() * 2.0f - 1.0f) : 0.0f;
                a.setSample (ch, i, x);
                b.setSample (ch, i, x + offset);
            }

        delay.process (a, 0, chunk);
        twin.process (b, 0, chunk);
        restedInTheGap = restedInTheGap || (pos > burst && pos < burst + gap && delay.isResting());
        ASSERT_FALSE (twin.isResting());
        if (pos >= burst + gap && pos < burst + gap + chunk)
        {
            EXPECT_FALSE (delay.isResting()) << "the second burst wakes it";
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < chunk; ++i)
            {
                worst = std::max (worst, std::abs (a.getSample (ch, i) - (b.getSample (ch, i) - offset)));
                loudest = std::max (loudest, std::abs (a.getSample (ch, i)));
            }
    }

    EXPECT_TRUE (restedInTheGap);
    EXPECT_GT (loudest, 0.1f);
    EXPECT_LT (worst, 1.0e-6f * loudest);
}

TEST_F (Delay, AChangeWhileRestingWakesItAndTakesItsUsualCourse)
{
    // A time or level change starts a glide or ramp: the delay runs it as it always did.
    configure (0.5f, 0.3f, 0.25f, 0.25f);
    settle (4 * (int) fs);
    ASSERT_TRUE (delay.isResting());

    set ("DelayTimeL", 0.5f);
    settle (64);
    EXPECT_FALSE (delay.isResting());
    settle (4 * (int) fs);
    EXPECT_TRUE (delay.isResting());

    // An impulse after the rest echoes at the new time, as after any pause.
    auto b = impulse ((int) fs, true, false);
    run (b);
    expectEcho (b.getReadPointer (0), 1, (int) (0.4f * fs), (int) (0.25f * fs), 0.5f, "left after resting");
}

TEST_F (Delay, PassingOverASilentStretchAtOnceLeavesItAsTheChunksWould)
{
    // A twin takes every stretch of silence chunk by chunk; the delay passes over it in one step
    // wherever it says it can. Through resting with its level up, its level going to 0, the count
    // to standing still, standing still and off, both end every stretch in the same state, and
    // the twin's chunks stay untouched wherever the delay passed.
    configure (0.5f, 0.3f, 0.25f, 0.25f);
    auto twinBank = std::make_unique<vantik::ScratchBank>();
    DelayFx twin { processor.getValueTreeState(), 96000.0f, xModClock, delayClock, macros };
    twin.setBuffers (*twinBank);
    twin.setSampleRate (fs);

    const auto runBoth = [&] (int samples)
    {
        juce::AudioBuffer<float> b (2, samples);
        b.clear();
        run (b);
        b.clear();
        for (int start = 0; start < samples; start += 32)
            twin.process (b, start, std::min (32, samples - start), true);
    };
    runBoth (4 * (int) fs);
    ASSERT_TRUE (delay.isResting());
    ASSERT_TRUE (twin.isResting());

    struct Stage
    {
        const char* name;
        std::function<void()> change;
        int stretches, length, chunk;
        bool passesAtAll;
    };
    const Stage stages[] {
        { "resting, its level up", [] {}, 20, 1000, 32, true },
        { "resting, in chunks of 8", [] {}, 5, 777, 8, true },
        { "its level gone to 0, counting to standing still", [&] { set ("DelayAmount", 0.0f); }, 90, 1024, 32, true },
        { "standing still", [] {}, 10, 4096, 64, true },
        { "standing still, its times changed", [&] { set ("DelayTimeL", 0.5f); set ("DelayTimeR", 0.125f); }, 10, 4096, 64, true },
        { "back, cleared", [&] { set ("DelayAmount", 0.5f); }, 10, 256, 32, false },
        { "off", [&] { set ("DelayState", 0.0f); }, 10, 500, 16, true },
        { "off, a reset asked for", [&] { delay.resetRequest.store (true); twin.resetRequest.store (true); }, 10, 500, 16, true },
        { "on again: the reset is served", [&] { set ("DelayState", 1.0f); }, 10, 256, 32, false },
    };

    for (const auto& stage : stages)
    {
        SCOPED_TRACE (stage.name);
        stage.change();
        int passed = 0;
        for (int k = 0; k < stage.stretches; ++k)
        {
            juce::AudioBuffer<float> b (2, stage.length);
            b.clear();
            if (delay.canPassSilence (stage.length))
            {
                delay.passSilence (stage.length, stage.chunk);
                ++passed;
                bool untouched = true;
                for (int start = 0; start < stage.length; start += stage.chunk)
                    untouched = twin.process (b, start, std::min (stage.chunk, stage.length - start), true) && untouched;
                EXPECT_TRUE (untouched);
            }
            else
            {
                for (int start = 0; start < stage.length; start += stage.chunk)
                    delay.process (b, start, std::min (stage.chunk, stage.length - start), true);
                b.clear();
                for (int start = 0; start < stage.length; start += stage.chunk)
                    twin.process (b, start, std::min (stage.chunk, stage.length - start), true);
            }

            ASSERT_EQ (delay.silenceCounter, twin.silenceCounter) << "stretch " << k;
            ASSERT_EQ (delay.isResting(), twin.isResting()) << "stretch " << k;
            ASSERT_EQ (delay.isSkipping(), twin.isSkipping()) << "stretch " << k;
            ASSERT_EQ (delay.leftLine.clear_pending, twin.leftLine.clear_pending) << "stretch " << k;
            ASSERT_EQ (delay.leftLine.delay_time, twin.leftLine.delay_time) << "stretch " << k;
            ASSERT_EQ (delay.resetRequest.load(), twin.resetRequest.load()) << "stretch " << k;
            ASSERT_EQ (delay.rightLine.delay_time, twin.rightLine.delay_time) << "stretch " << k;
        }
        if (stage.passesAtAll)
            EXPECT_GT (passed, 0);
    }
}

TEST_F (Delay, ChunksDoNotAllocate)
{
    if (! krvtest::AllocationProbe::isActive())
        GTEST_SKIP() << "allocations are not counted in this build";

    configure (0.8f, 0.7f, 0.5f, 0.25f);
    juce::AudioBuffer<float> b (2, 4096);
    juce::Random r (2);
    for (int i = 0; i < 4096; ++i)
        b.setSample (0, i, r.nextFloat() - 0.5f);

    krvtest::AllocationProbe probe;
    run (b);
    delay.resetRequest.store (true);
    run (b);
    delayClock.set_is_synced (true);
    delayClock.set_host_bpm (97.0f);
    run (b);
    EXPECT_EQ (probe.count(), 0);
    EXPECT_EQ (probe.releases(), 0);
}
