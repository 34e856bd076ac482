// The reverb (Reverb): reflections, modulation, decay, damping, reset, mix, chunking, presets.
#include "synth/Reverb.h"
#include "EffectsTestSupport.h"
#include "support/AllocationProbe.h"
#include "support/ResidentPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <functional>
#include <limits>
#include <unistd.h>
#include <vector>

using krvtest::peakIndex;
using krvtest::peakMagnitude;

namespace
{
constexpr float fs = 48000.0f;

struct ReverbFx : ::testing::Test
{
    void SetUp() override
    {
        processor.getAudioThread().markCurrent();
        reverb.setSampleRate (fs);
    }

    void TearDown() override { processor.getAudioThread().forget(); }

    void set (const juce::String& id, float v) { krvtest::setParameter (processor, id, v); }

    /** On, full mix, no modulation swing, the given tone settings. */
    void configure (float size, float decay, float damping = 0.0f, float predelay = 0.0f, float modDepth = 0.0f)
    {
        set ("ReverbState", 1.0f);
        set ("ReverbMix", 1.0f);
        set ("ReverbModDepth", modDepth);
        set ("ReverbModFreq", 1.0f);
        set ("ReverbSize", size);
        set ("ReverbDecay", decay);
        set ("ReverbDamping", damping);
        set ("ReverbPredelay", predelay);
        settle();
        reverb.reset();
    }

    void settle (int samples = 1024)
    {
        juce::AudioBuffer<float> b (2, samples);
        b.clear();
        run (b);
    }

    void run (juce::AudioBuffer<float>& b, int chunk = 32)
    {
        for (int start = 0; start < b.getNumSamples(); start += chunk)
            reverb.process (b, start, std::min (chunk, b.getNumSamples() - start));
    }

    /** The wet part of a run over an impulse in both channels (the dry impulse taken out). */
    juce::AudioBuffer<float> impulseResponse (int n, int channels = 2)
    {
        juce::AudioBuffer<float> b (channels, n);
        b.clear();
        for (int ch = 0; ch < channels; ++ch)
            b.setSample (ch, 0, 1.0f);
        run (b);
        for (int ch = 0; ch < channels; ++ch)
            b.setSample (ch, 0, b.getSample (ch, 0) - 1.0f);
        return b;
    }

    bool networksEmpty() const
    {
        const auto& m = reverb.matrixReverb;
        for (const auto* net : { &m.left, &m.right })
        {
            for (const auto& line : net->lines)
                for (float v : line.buffer)
                    if (v != 0.0f)
                        return false;
            if (net->lowPassState != 0.0f || net->highPassState != 0.0f)
                return false;
        }
        for (const auto* p : { &m.leftPreDelay, &m.rightPreDelay })
        {
            if (p->write != 0)
                return false;
            for (float v : p->buffer)
                if (v != 0.0f)
                    return false;
        }
        return true;
    }

    KRVAudioProcessor processor;
    vantik::ryn::mppi::TimeUnit xModClock;
    vantik::MacroManager macros { processor.getValueTreeState() };
    Reverb reverb { processor.getValueTreeState(), 44100.0f, xModClock, macros };
};
} // namespace

TEST_F (ReverbFx, FirstReflectionArrivesAtLineZeroLengthPlusSpreadPlusPreDelay)
{
    struct Case
    {
        float size, predelay;
        double leftMs, rightMs;
    };

    // Line 0 is 7 ms x (9 size + 1); the left network is 0.5 ms shorter, the right 0.5 ms longer.
    const Case cases[] {
        { 0.0f, 0.0f, 6.5, 7.5 },
        { 0.5f, 0.0f, 38.0, 39.0 },
        { 0.0f, 0.015625f, 6.5 + 15.625, 7.5 + 15.625 },
        { 1.0f, 0.0f, 69.5, 70.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "size " << c.size << ", pre-delay " << c.predelay);
        configure (c.size, 0.0f, 0.0f, c.predelay);
        const auto wet = impulseResponse (8192);
        const int left = (int) std::lround (c.leftMs * 0.001 * fs);
        const int right = (int) std::lround (c.rightMs * 0.001 * fs);

        EXPECT_LT (peakMagnitude (wet.getReadPointer (0), 0, left - 2), 1.0e-6f) << "nothing before the reflection";
        EXPECT_LT (peakMagnitude (wet.getReadPointer (1), 0, right - 2), 1.0e-6f);
        EXPECT_NEAR (peakIndex (wet.getReadPointer (0), 0, 8192), left, 1);
        EXPECT_NEAR (peakIndex (wet.getReadPointer (1), 0, 8192), right, 1);

        // Decay 0: no feedback, so one reflection only (0.35 of the impulse, through the tone filter).
        EXPECT_GT (peakMagnitude (wet.getReadPointer (0), left - 2, left + 3), 0.25f);
        EXPECT_LT (krvtest::rms (wet.getReadPointer (0), left + 200, 8192), 1.0e-3);
    }
}

TEST_F (ReverbFx, ModulationSwingsTheLineLengthsByTheDepthInMilliseconds)
{
    configure (0.0f, 0.0f, 0.0f, 0.0f, 1.0f); // 1 ms swing at 1 Hz
    // Impulses a quarter period apart land at different points of the swing.
    std::vector<int> arrivals;
    for (int k = 0; k < 4; ++k)
    {
        const auto wet = impulseResponse (12000);
        arrivals.push_back (peakIndex (wet.getReadPointer (0), 0, 1000));
    }
    const auto [lo, hi] = std::minmax_element (arrivals.begin(), arrivals.end());
    EXPECT_GE (*lo, 312 - 48 - 2);
    EXPECT_LE (*hi, 312 + 48 + 2);
    EXPECT_GT (*hi - *lo, 40) << "the arrival moves with the LFO";
}

TEST_F (ReverbFx, TailDecaysAndLongerDecayRingsLonger)
{
    std::vector<double> lateLevel;

    for (const float decay : { 0.3f, 0.6f, 1.0f })
    {
        SCOPED_TRACE (decay);
        configure (0.5f, decay, 0.0f, 0.0f, 0.3f);
        juce::AudioBuffer<float> b (2, 48000 * 6);
        b.clear();
        b.setSample (0, 0, 1.0f);
        b.setSample (1, 0, 1.0f);
        run (b);

        // The level of successive half seconds falls, and the network never grows.
        double previous = 1.0e9;
        for (int s = 1; s < 12; ++s)
        {
            const double level = krvtest::rms (b.getReadPointer (0), s * 24000, (s + 1) * 24000);
            if (previous > 0.0)
                EXPECT_LT (level, previous) << "half second " << s;
            else
                EXPECT_EQ (level, 0.0) << "half second " << s;
            previous = level;
        }
        lateLevel.push_back (krvtest::rms (b.getReadPointer (0), 2 * 48000, 3 * 48000));
        EXPECT_TRUE (krvtest::allNormalOrZero (b));
    }

    EXPECT_LT (lateLevel[0], lateLevel[1]);
    EXPECT_LT (lateLevel[1], lateLevel[2]);
    EXPECT_LT (lateLevel[0], 1.0e-6);
}

TEST_F (ReverbFx, DampingTable)
{
    struct Case
    {
        float damping;
        float highPassCorner, lowPassCorner;
    };
    const Case cases[] { { 0.0f, 20.0f, 20000.0f }, { -1.0f, 20.0f, 20.0f }, { 1.0f, 2000.0f, 20000.0f }, { -0.5f, 20.0f, 4995.0f + 20.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.damping);
        configure (0.3f, 0.5f, c.damping);
        impulseResponse (64);
        EXPECT_NEAR (reverb.matrixReverb.left.highPassCorner, c.highPassCorner, 0.01f);
        EXPECT_NEAR (reverb.matrixReverb.left.lowPassCorner, c.lowPassCorner, 0.01f);
    }

    // -1 leaves an almost silent tail next to the open setting.
    configure (0.3f, 0.5f, 0.0f);
    const double open = krvtest::rms (impulseResponse (24000).getReadPointer (0), 0, 24000);
    configure (0.3f, 0.5f, -1.0f);
    const double closed = krvtest::rms (impulseResponse (24000).getReadPointer (0), 0, 24000);
    EXPECT_LT (closed, open * 0.05);
}

TEST_F (ReverbFx, ResetEmptiesBothNetworksAndThePreDelay)
{
    configure (0.7f, 0.9f, 0.0f, 0.5f);
    juce::Random r (5);
    juce::AudioBuffer<float> b (2, 30000);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 30000; ++i)
            b.setSample (ch, i, r.nextFloat() - 0.5f);
    run (b); // the networks ring, and the last half second of noise still waits in the pre-delay
    ASSERT_FALSE (networksEmpty());

    set ("ReverbState", 0.0f);
    settle (32 * 8); // the on/off value ramps down over a few chunks
    ASSERT_FALSE (networksEmpty());
    reverb.resetRequest.store (true);
    settle (32); // served even while switched off
    EXPECT_FALSE (reverb.resetRequest.load());
    EXPECT_TRUE (networksEmpty());

    set ("ReverbState", 1.0f);
    juce::AudioBuffer<float> quiet (2, 48000);
    quiet.clear();
    run (quiet);
    EXPECT_EQ (peakMagnitude (quiet.getReadPointer (0), 0, 48000), 0.0f);
    EXPECT_EQ (peakMagnitude (quiet.getReadPointer (1), 0, 48000), 0.0f);
}

TEST_F (ReverbFx, RingsAreCommittedWhenPreparedAndAResetZeroesOnlyWhatWasWritten)
{
    // Made, prepared at another rate, reset: every page of every ring is resident (the audio
    // thread never takes a fault on them). The empty reverb rests, so however long the silence
    // through it lasts, it writes nothing. The first loud block writes its own length into each
    // ring, from the ring's start, and a reset zeroes that and leaves nothing marked.
    const auto eachRing = [this] (const std::function<void (const char*, const vantik::ryn::dsp::ZeroPageBuffer<float>&)>& f)
    {
        auto& m = reverb.matrixReverb;
        for (auto* net : { &m.left, &m.right })
            for (const auto& line : net->lines)
                f (net == &m.left ? "left line" : "right line", line.buffer);
        f ("left pre-delay", m.leftPreDelay.buffer);
        f ("right pre-delay", m.rightPreDelay.buffer);
    };
    const auto expectCommitted = [&] (const char* when)
    {
        if (! krvtest::residentPagesKnown())
            return;
        eachRing ([&] (const char* what, const auto& ring)
        {
            const auto page = (std::uintptr_t) sysconf (_SC_PAGESIZE);
            const auto first = (std::uintptr_t) ring.data() / page;
            const auto last = ((std::uintptr_t) (ring.data() + ring.size()) - 1) / page;
            EXPECT_EQ (krvtest::residentPages (ring.data(), ring.size() * sizeof (float)), (long) (last - first + 1))
                << what << ", " << when;
        });
    };

    expectCommitted ("prepared");
    reverb.reset();
    eachRing ([&] (const char* what, const auto& ring) { EXPECT_FALSE (ring.mayHoldValues()) << what << ", reset"; });

    set ("ReverbState", 1.0f);
    set ("ReverbMix", 1.0f);
    juce::AudioBuffer<float> b (2, 256);
    for (int i = 0; i < (int) (3.0 * fs) / b.getNumSamples(); ++i) // longer than any ring
    {
        b.clear();
        run (b, 64);
    }
    EXPECT_TRUE (reverb.isResting());
    eachRing ([&] (const char* what, const auto& ring) { EXPECT_FALSE (ring.mayHoldValues()) << what << ", three seconds of silence"; });

    juce::AudioBuffer<float> loud (2, 64);
    loud.clear();
    loud.setSample (0, 0, 0.5f);
    loud.setSample (1, 0, 0.5f);
    run (loud, 64);
    ASSERT_FALSE (reverb.isResting());
    eachRing ([&] (const char* what, const auto& ring)
    {
        EXPECT_GE (ring.size(), 3000u) << what; // a ring many pages long
        EXPECT_EQ (ring.firstWritten(), 0u) << what << ", one loud block";
        EXPECT_EQ (ring.endWritten(), 64u) << what << ", one loud block";
    });

    reverb.reset();
    eachRing ([&] (const char* what, const auto& ring)
    {
        EXPECT_FALSE (ring.mayHoldValues()) << what << ", reset again";
        for (float v : ring)
            ASSERT_EQ (v, 0.0f) << what;
    });
    expectCommitted ("reset again");
}

TEST_F (ReverbFx, AfterAResetItRendersWhatAReverbThatNeverPlayedRenders)
{
    // A reset zeroes only rings that were written: one that played and was reset, and one just made
    // and reset, render the same bits, through the mono network alone and through the pair.
    configure (0.6f, 0.85f, -0.2f, 0.01f);
    juce::Random r (11);
    juce::AudioBuffer<float> noise (2, 24000);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (ch, i, r.nextFloat() - 0.5f);

    for (const int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels == 1 ? "mono" : "stereo");
        juce::AudioBuffer<float> played (channels, noise.getNumSamples());
        for (int ch = 0; ch < channels; ++ch)
            played.copyFrom (ch, 0, noise, ch, 0, noise.getNumSamples());
        run (played);
        ASSERT_FALSE (networksEmpty());

        Reverb fresh { processor.getValueTreeState(), 44100.0f, xModClock, macros };
        fresh.setSampleRate (fs);
        for (auto* v : { &reverb, &fresh })
            v->reset();

        juce::AudioBuffer<float> outputs[2];
        for (int k = 0; k < 2; ++k)
        {
            auto& v = k == 0 ? reverb : fresh;
            auto& out = outputs[k];
            out.setSize (channels, 12000);
            out.clear();
            for (int ch = 0; ch < channels; ++ch)
                out.setSample (ch, 0, 1.0f);
            out.copyFrom (0, 6000, noise, 0, 0, 6000);
            for (int start = 0; start < out.getNumSamples(); start += 32)
                v.process (out, start, 32);
        }
        ASSERT_GT (peakMagnitude (outputs[0].getReadPointer (0), 1, 6000), 1.0e-3f) << "the reverb sounds";
        for (int ch = 0; ch < channels; ++ch)
            ASSERT_EQ (std::memcmp (outputs[0].getReadPointer (ch), outputs[1].getReadPointer (ch), 12000 * sizeof (float)), 0)
                << "channel " << ch;
    }
}

TEST_F (ReverbFx, SwitchedOffAddsNothingAndKeepsItsTail)
{
    configure (0.5f, 0.8f);
    juce::AudioBuffer<float> b (2, 4800);
    b.clear();
    b.setSample (0, 0, 1.0f);
    run (b);

    set ("ReverbState", 0.0f);
    settle (32 * 8); // the on/off value ramps down over a few chunks
    juce::AudioBuffer<float> noise (2, 4800);
    juce::Random r (3);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4800; ++i)
            noise.setSample (ch, i, r.nextFloat() - 0.5f);
    juce::AudioBuffer<float> copy (noise);
    run (noise);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (noise.getReadPointer (ch), copy.getReadPointer (ch), 4800 * sizeof (float)), 0);

    set ("ReverbState", 1.0f);
    juce::AudioBuffer<float> after (2, 4800);
    after.clear();
    run (after);
    EXPECT_GT (peakMagnitude (after.getReadPointer (0), 0, 4800), 1.0e-3f) << "the tail was kept";
}

TEST_F (ReverbFx, QuietWetSignalStopsTheModulatorsButKeepsProcessing)
{
    configure (0.5f, 0.3f);
    juce::Random r (4);
    juce::AudioBuffer<float> b (2, 4096);
    b.clear();
    for (int i = 0; i < 4096; ++i)
        b.setSample (0, i, r.nextFloat() - 0.5f);
    run (b); // (its first chunks, before the first reflection, are quiet and stop the modulators)
    reverb.startTickingXMod();
    run (b);
    for (auto* p : reverb.getXModParameters())
        EXPECT_TRUE (p->xlfo.ticking) << "a sounding reverb keeps its modulators";

    juce::AudioBuffer<float> tail (2, 48000 * 4);
    tail.clear();
    run (tail);
    for (auto* p : reverb.getXModParameters())
        EXPECT_FALSE (p->xlfo.ticking || p->xadsr.ticking);
    EXPECT_GT (peakMagnitude (tail.getReadPointer (0), 0, 4800), 1.0e-3f) << "the tail was still played";

    const auto wet = impulseResponse (4800);
    EXPECT_GT (peakMagnitude (wet.getReadPointer (0), 0, 4800), 0.1f) << "processing goes on";
}

TEST_F (ReverbFx, MixChangeRampsOverTheNextChunk)
{
    configure (0.2f, 0.6f);
    set ("ReverbMix", 0.0f);
    settle (512);
    EXPECT_EQ (reverb.lastMixGain, 0.0f);

    juce::Random r (8);
    auto noise = [&r] (int n)
    {
        juce::AudioBuffer<float> b (2, n);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                b.setSample (ch, i, r.nextFloat() - 0.5f);
        return b;
    };
    auto warm = noise (4096);
    run (warm); // the networks sound, nothing is added at mix 0

    set ("ReverbMix", 1.0f);
    reverb.reverbMix.killRamp(); // the new value arrives whole at the next drain
    auto b = noise (64);
    const juce::AudioBuffer<float> dry (b);
    reverb.process (b, 0, 64);

    const float* wet = reverb.matrixReverb.wet.getReadPointer (0);
    EXPECT_GT (peakMagnitude (wet, 0, 64), 1.0e-3f);
    for (int i = 0; i < 64; ++i)
        ASSERT_NEAR (b.getSample (0, i) - dry.getSample (0, i), wet[i] * (float) i / 64.0f, 1.0e-6f) << i;
    EXPECT_EQ (reverb.lastMixGain, 1.0f);
}

TEST_F (ReverbFx, WholeBlocksOfAnyLengthMatchChunkedProcessingWithoutWritingPastTheWetBuffer)
{
    Reverb other { processor.getValueTreeState(), 44100.0f, xModClock, macros };
    other.setSampleRate (fs);
    configure (0.6f, 0.8f, 0.2f, 0.01f, 0.4f);
    for (int i = 0; i < 40; ++i) // the same settled values in the second reverb
    {
        juce::AudioBuffer<float> q (2, 32);
        q.clear();
        other.process (q, 0, 32);
    }
    other.reset();
    other.matrixReverb.lfoPhase = reverb.matrixReverb.lfoPhase = 0.0f;

    juce::Random r (9);
    juce::AudioBuffer<float> a (2, 10000);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 10000; ++i)
            a.setSample (ch, i, r.nextFloat() - 0.5f);
    juce::AudioBuffer<float> whole (a);

    run (a, 64);
    other.process (whole, 0, 10000); // one call over a block longer than the wet buffer

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 10000; i += 97)
            ASSERT_NEAR (a.getSample (ch, i), whole.getSample (ch, i), 1.0e-5f) << ch << " " << i;

    // Chunks placed anywhere in a long block stay inside the wet buffer.
    for (const int start : { 0, 4064, 4090, 5000, 9000 })
    {
        const int pos = Reverb::wetPosition (start, 64);
        EXPECT_GE (pos, 0);
        EXPECT_LE (pos + 64, MatrixReverb::wetLength);
    }
    juce::AudioBuffer<float> big (2, 9000);
    big.clear();
    reverb.processChunk (big, 8936, 64);
    reverb.addWet (big, 8936, 64);
}

TEST_F (ReverbFx, EveryChunkLengthHearsTheLongestPreDelayAtTheHighestRateWhereItShould)
{
    // The wet buffer holds the processor's longest chunk and no more: at 192 kHz, with the longest
    // pre-delay (1 s) and the largest size, chunks of every length the processor uses, and one call
    // over the whole run, hear the first reflection at 1 s + 69.5 ms (right: 70.5 ms), the same bits.
    constexpr float rate = 192000.0f;
    configure (1.0f, 0.0f, 0.0f, 1.0f);

    const int n = (int) (1.1f * rate);
    const int left = (int) std::lround ((1.0 + 0.0695) * rate), right = (int) std::lround ((1.0 + 0.0705) * rate);
    std::vector<juce::AudioBuffer<float>> outputs;

    for (const int chunk : { 8, 16, 32, 64, n })
    {
        SCOPED_TRACE (chunk);
        Reverb r { processor.getValueTreeState(), rate, xModClock, macros };
        r.setSampleRate (rate);
        juce::AudioBuffer<float> quiet (2, 4096);
        quiet.clear();
        for (int start = 0; start < 4096; start += 64)
            r.process (quiet, start, 64); // the settings arrive
        r.reset();
        r.matrixReverb.lfoPhase = 0.0f;

        juce::AudioBuffer<float> b (2, n);
        b.clear();
        b.setSample (0, 0, 1.0f);
        b.setSample (1, 0, 1.0f);
        for (int start = 0; start < n; start += chunk)
            r.process (b, start, std::min (chunk, n - start));

        EXPECT_LT (peakMagnitude (b.getReadPointer (0), 1, left - 2), 1.0e-6f) << "nothing before the reflection";
        EXPECT_LT (peakMagnitude (b.getReadPointer (1), 1, right - 2), 1.0e-6f);
        EXPECT_NEAR (peakIndex (b.getReadPointer (0), 1, n), left, 1);
        EXPECT_NEAR (peakIndex (b.getReadPointer (1), 1, n), right, 1);
        EXPECT_GT (peakMagnitude (b.getReadPointer (0), left - 2, left + 3), 0.1f);

        if (! outputs.empty())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (b.getSample (ch, i), outputs.front().getSample (ch, i)) << ch << " " << i;
        }
        outputs.push_back (std::move (b));
    }
}

TEST_F (ReverbFx, MonoOutputRunsTheLeftSideOnly)
{
    configure (0.0f, 0.0f);
    const auto wet = impulseResponse (2048, 1);
    EXPECT_NEAR (peakIndex (wet.getReadPointer (0), 0, 2048), 312, 1);
    for (const auto& line : reverb.matrixReverb.right.lines)
        for (float v : line.buffer)
            ASSERT_EQ (v, 0.0f);
}

TEST_F (ReverbFx, HotInputAtFullDecayStaysFiniteAndFreeOfDenormals)
{
    configure (1.0f, 1.0f, 1.0f, 0.0f, 1.0f);
    set ("ReverbModFreq", 5.0f);
    juce::Random r (1);
    juce::AudioBuffer<float> b (2, 48000);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 48000; ++i)
            b.setSample (ch, i, 4.0f * r.nextFloat() - 2.0f);
    run (b);
    EXPECT_TRUE (krvtest::allNormalOrZero (b));
    EXPECT_LT (peakMagnitude (b.getReadPointer (0), 0, 48000), 100.0f);

    set ("ReverbDecay", 0.2f);
    for (int s = 0; s < 30; ++s)
    {
        juce::AudioBuffer<float> q (2, 48000);
        q.clear();
        run (q);
        ASSERT_TRUE (krvtest::allNormalOrZero (q)) << "second " << s;
    }
}

TEST (ReverbPresets, EachPresetHoldsItsSevenValuesInOrder)
{
    const char* ids[] { "ReverbPredelay", "ReverbSize", "ReverbDecay", "ReverbModFreq", "ReverbModDepth", "ReverbDamping", "ReverbMix" };
    const char* values[5][7] {
        { "0.07999999821186066", "0.0", "0.429999977350235", "1.919999957084656", "0.3499999940395355", "0.2799999713897705", "0.5" },
        { "0.0", "0.199999988079071", "0.3599999845027924", "0.7099999785423279", "0.2800000011920929", "-0.2800000309944153", "0.5" },
        { "0.07999999821186066", "0.6100000143051147", "0.449999988079071", "1.409999966621399", "0.25", "-0.4800000190734863", "0.4899999797344208" },
        { "0.09999999403953552", "0.699999988079071", "0.5899999737739563", "1.079999923706055", "0.2800000011920929", "0.2099999189376831", "0.4799999892711639" },
        { "0.01999999955296516", "0.3499999940395355", "0.9799999594688416", "2.43999981880188", "0.1499999910593033", "-0.2100000381469727", "0.5099999904632568" },
    };

    KRVAudioProcessor processor;
    vantik::ryn::mppi::TimeUnit clock;
    vantik::MacroManager macros { processor.getValueTreeState() };
    Reverb reverb { processor.getValueTreeState(), 44100.0f, clock, macros };
    auto& tree = processor.getValueTreeState();

    for (int p = 0; p < Reverb::numPresets; ++p)
    {
        SCOPED_TRACE (p);
        EXPECT_TRUE (Reverb::getPresetXml (p).startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

        const auto preset = reverb.getPreset (p);
        ASSERT_TRUE (preset.hasType ("savedParams"));
        ASSERT_EQ (preset.getNumChildren(), 7);

        for (int k = 0; k < 7; ++k)
        {
            const auto child = preset.getChild (k);
            EXPECT_TRUE (child.hasType ("PARAM"));
            EXPECT_EQ (child["id"].toString(), juce::String (ids[k]));
            EXPECT_EQ (child["value"].toString(), juce::String (values[p][k]));
        }

        // Applied as the processor applies a preset: every host parameter lands on the stored value.
        for (const auto& child : preset)
        {
            auto* host = tree.getParameter (child["id"].toString());
            ASSERT_NE (host, nullptr);
            host->setValueNotifyingHost (host->convertTo0to1 ((float) child["value"].toString().getDoubleValue()));
        }
        for (int k = 0; k < 7; ++k)
        {
            auto* host = tree.getParameter (ids[k]);
            EXPECT_NEAR (host->convertFrom0to1 (host->getValue()), juce::String (values[p][k]).getFloatValue(), 1.0e-5f) << ids[k];
        }
    }

    EXPECT_FALSE (reverb.getPreset (5).isValid());
    EXPECT_FALSE (reverb.getPreset (-1).isValid());
    EXPECT_TRUE (Reverb::getPresetXml (5).isEmpty());
}

TEST_F (ReverbFx, TheWetLevelsQuickBoundsDecideAsTheLevelItselfDoes)
{
    // Wet chunks of noise scaled around silenceLevel (to its very last bits), beyond a float's range
    // and holding a NaN: the level the chunk loop decides with is finite and below silenceLevel
    // exactly when getWetLevel's is.
    juce::Random random (21);
    for (const int n : { 1, 7, 32, MatrixReverb::wetLength })
    {
        auto& wet = reverb.matrixReverb.wet;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                wet.setSample (ch, i, random.nextFloat() - 0.5f);
        const double unit = reverb.getWetLevel (0, n, 2);
        ASSERT_GT (unit, 0.0);

        for (const double target : { Reverb::silenceLevel, 1.0, 3.0e38 })
            for (int step = -40; step <= 40; ++step)
            {
                const auto scale = (float) (target / unit) * (1.0f + (float) step * 1.0e-7f);
                juce::AudioBuffer<float> scaled (2, n);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                        scaled.setSample (ch, i, wet.getSample (ch, i) * scale);
                for (int ch = 0; ch < 2; ++ch)
                    std::swap_ranges (scaled.getWritePointer (ch), scaled.getWritePointer (ch) + n, wet.getWritePointer (ch));

                const double exact = reverb.getWetLevel (0, n, 2), deciding = reverb.decidingWetLevel (0, n, 2);
                ASSERT_EQ (std::isfinite (exact), std::isfinite (deciding)) << n << " samples, scale " << scale;
                if (std::isfinite (exact))
                {
                    ASSERT_EQ (exact < Reverb::silenceLevel, deciding < Reverb::silenceLevel) << n << " samples, scale " << scale;
                }

                for (int ch = 0; ch < 2; ++ch)
                    std::swap_ranges (scaled.getWritePointer (ch), scaled.getWritePointer (ch) + n, wet.getWritePointer (ch));
            }

        wet.setSample (1, n / 2, std::numeric_limits<float>::quiet_NaN());
        EXPECT_FALSE (std::isfinite (reverb.decidingWetLevel (0, n, 2)));
    }
}

TEST_F (ReverbFx, ChunksDoNotAllocate)
{
    if (! krvtest::AllocationProbe::isActive())
        GTEST_SKIP() << "allocations are not counted in this build";

    configure (0.6f, 0.8f, -0.3f, 0.05f, 0.5f);
    juce::AudioBuffer<float> b (2, 8192);
    juce::Random r (2);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 8192; ++i)
            b.setSample (ch, i, r.nextFloat() - 0.5f);

    krvtest::AllocationProbe probe;
    run (b);
    reverb.resetRequest.store (true);
    run (b, 64);
    reverb.process (b, 0, 8192);
    EXPECT_EQ (probe.count(), 0);
    EXPECT_EQ (probe.releases(), 0);
}

TEST_F (ReverbFx, RestsOnceItsTailHasRunOutAndWakesAsIfItHadRunOn)
{
    // A twin fed the same input plus 1e-10 never rests; the two outputs, less that offset, stay
    // within a millionth through a burst, a long silence and a second burst.
    configure (0.3f, 0.3f, 0.0f, 0.02f, 1.0f);
    Reverb twin { processor.getValueTreeState(), 44100.0f, xModClock, macros };
    twin.setSampleRate (fs);
    {
        juce::AudioBuffer<float> b (2, 1024);
        b.clear();
        for (int start = 0; start < 1024; start += 32)
            twin.process (b, start, 32);
    }
    twin.reset();

    const int chunk = 32;
    const int burst = (int) (0.2f * fs), gap = (int) (12.0f * fs), total = 2 * burst + gap + (int) fs;
    juce::Random random (7);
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

        reverb.process (a, 0, chunk);
        twin.process (b, 0, chunk);
        restedInTheGap = restedInTheGap || (pos > burst && pos < burst + gap && reverb.isResting());
        ASSERT_FALSE (twin.isResting());
        if (pos >= burst + gap && pos < burst + gap + chunk)
            EXPECT_FALSE (reverb.isResting()) << "the second burst wakes it";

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

TEST_F (ReverbFx, RestingKeepsTheLfoPhaseAndTheMixRampInStep)
{
    // While it rests the reverb's LFO and its last mix gain move on as if it computed every chunk.
    configure (0.3f, 0.3f, 0.0f, 0.0f, 3.0f);
    settle (4 * (int) fs);
    ASSERT_TRUE (reverb.isResting());

    MatrixReverb reference;
    reference.setSampleRate (fs);
    reference.lfoPhase = reverb.matrixReverb.lfoPhase;
    std::vector<float> scratch (32);
    set ("ReverbMix", 0.25f);
    for (int k = 0; k < 100; ++k)
        reference.runLfo (scratch.data(), 32, reverb.reverbModFreq.getValue(), 3.0f);
    settle (3200);

    EXPECT_TRUE (reverb.isResting());
    EXPECT_EQ (reverb.matrixReverb.lfoPhase, reference.lfoPhase);
    EXPECT_FLOAT_EQ (reverb.lastMixGain, reverb.reverbMix.getValue());
}

TEST (MatrixReverbLfo, AdvancingByAChunkLeavesThePhaseThatStepAfterStepLeaves)
{
    // A resting reverb moves its LFO's phase on a chunk at a time, by whole runs of equal steps
    // within a binade of the phase where the phase and the step allow it; one sample's step after
    // the other is the reference, bit for bit.
    struct Case
    {
        float phase, lfoStep, freq;
    };
    const float below1 = std::nextafter (1.0f, 0.0f);
    const float grid = std::ldexp (1.0f, -24); // the phase's grid in [0.5, 1)
    const Case cases[] {
        { 0.5f + 3.0f * grid, 2.5f * grid, 1.0f },           // a step halfway between two grid points
        { 0.3f, 1.5f * grid * 0.5f, 1.0f },                  // the same in [0.25, 0.5)
        { 0.75f, 0.5f * grid, 1.0f },                        // half a grid point: stuck on an even phase ...
        { 0.75f + grid, 0.5f * grid, 1.0f },                 // ... rounding up on an odd one
        { 0.75f, 0.25f * grid, 1.0f },                       // less than half: the phase never moves
        { 0.2499f, 1.0f / fs, 3.0f },                        // into the next binade
        { std::nextafter (0.5f, 0.0f), grid, 1.0f },         // at a binade's top
        { 1.0f - 4.0f * grid, 1.0f / fs, 0.7f },             // at the wrap
        { 1.0e-40f, 1.0e-42f, 1.0f },                        // a subnormal phase and step
        { std::numeric_limits<float>::min(), 1.0e-44f, 1.0f },
        { 0.0f, 1.0e-7f, 1.0f },                             // up through many binades from 0
        { 0.0f, 1.0f / fs, 0.7f },           // an everyday rate
        { 0.9999f, 1.0f / fs, 10.0f },       // wraps at once
        { 0.75f, 0.25f, 1.0f },              // sums of exactly 1
        { below1, below1, 1.0f },            // the largest phase and step
        { 0.3f, 0.5f, 1.9999f },             // a step just below 1
        { 0.3f, 0.5f, 2.0f },                // a step of 1 ...
        { 0.3f, 0.5f, 5.5f },                // ... and above
        { 0.3f, 1.0f / fs, -0.7f },          // running backwards
        { 0.0f, 0.25f, -1.0f },
        { 0.4f, 1.0f / fs, 0.0f },           // standing still
        { 1.5f, 1.0f / fs, 0.7f },           // a phase out of its range
        { -0.2f, 1.0f / fs, 0.7f },
        { 0.4f, 1.0f / fs, std::numeric_limits<float>::infinity() },
        { 0.4f, 1.0f / fs, std::numeric_limits<float>::quiet_NaN() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "phase " << c.phase << ", step " << c.lfoStep << " x " << c.freq);
        MatrixReverb chunked, stepped;
        for (auto* m : { &chunked, &stepped })
        {
            m->lfoPhase = c.phase;
            m->lfoStep = c.lfoStep;
        }

        for (const int n : { 32, 1, 7, 4096, 64 })
        {
            chunked.advanceLfo (n, c.freq);
            for (int i = 0; i < n; ++i)
                stepped.stepLfoPhase (c.lfoStep * c.freq);

            ASSERT_EQ (std::memcmp (&chunked.lfoPhase, &stepped.lfoPhase, sizeof (float)), 0)
                << chunked.lfoPhase << " instead of " << stepped.lfoPhase << " after a chunk of " << n;
        }
    }

    // Phases and steps drawn over every binade the LFO meets, steps from the slowest to the fastest
    // rate, some of them rounded to a tie on the phase's grid.
    std::uint32_t seed = 12345u;
    const auto next = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return (double) (seed >> 8) / (double) (1u << 24);
    };

    for (int trial = 0; trial < 3000; ++trial)
    {
        MatrixReverb chunked, stepped;
        const auto phase = (float) std::ldexp (0.5 + 0.5 * next(), -(int) (next() * 30.0));
        auto step = (float) (1.0e-7 * std::pow (1.0e6, next()));
        if (trial % 5 == 0)
        {
            int e = 0;
            std::frexp (phase, &e);
            const double u = std::ldexp (1.0, e - 24);
            step = (float) ((std::floor ((double) step / u) + 0.5) * u);
        }
        for (auto* m : { &chunked, &stepped })
        {
            m->lfoPhase = phase;
            m->lfoStep = step;
        }

        const int n = 1 + (int) (next() * 4096.0);
        chunked.advanceLfo (n, 1.0f);
        for (int i = 0; i < n; ++i)
            stepped.stepLfoPhase (step);

        ASSERT_EQ (std::memcmp (&chunked.lfoPhase, &stepped.lfoPhase, sizeof (float)), 0)
            << "phase " << phase << ", step " << step << ", " << n << " samples: " << chunked.lfoPhase << " instead of "
            << stepped.lfoPhase;
    }
}

TEST (MatrixReverbLfo, RunningComputesWhatStepAfterStepComputesBitForBit)
{
    // runLfo takes the phases first and the table after, in vectors, where the phase and the step
    // lie in [0, 1); otherwise sample by sample. Either way each value is the table's interpolation
    // at the phase that stepping sample by sample reaches, and the phase ends where stepping leaves it.
    struct Case
    {
        float phase, freq;
    };
    const float below1 = std::nextafter (1.0f, 0.0f);
    const Case cases[] {
        { 0.0f, 1.0f },                 // the reverb's everyday rates
        { 0.3f, 5.0f },
        { 1.0f - 1.0e-6f, 3.0f },       // wraps at once
        { below1, 0.5f },               // the largest phase: its last table step wraps to the first entry
        { 0.75f, 12000.0f },            // sums of exactly 1
        { 0.3f, 47999.0f },             // a step just below 1
        { 0.4f, 0.0f },                 // standing still
        { 0.3f, 48000.0f },             // a step of 1 and more, running backwards, out of range, not a number:
        { 0.3f, 100000.0f },            // the phase's own guards
        { 0.3f, -0.7f },
        { 1.5f, 1.0f },
        { -0.2f, 1.0f },
        { 0.4f, std::numeric_limits<float>::quiet_NaN() },
    };

    for (const auto& c : cases)
        for (const int n : { 1, 3, 4, 5, 32, 64, 1001 })
        {
            SCOPED_TRACE (testing::Message() << "phase " << c.phase << ", " << c.freq << " Hz, " << n << " samples");
            MatrixReverb run, stepped;
            run.setSampleRate (fs);
            stepped.setSampleRate (fs);
            run.lfoPhase = stepped.lfoPhase = c.phase;
            constexpr float depthMs = 0.7f;

            std::vector<float> got ((size_t) n), expected ((size_t) n);
            run.runLfo (got.data(), n, c.freq, depthMs);
            for (auto& y : expected)
            {
                const float x = stepped.lfoPhase * (float) MatrixReverb::tableLength;
                const int k = std::clamp ((int) x, 0, MatrixReverb::tableLength - 1);
                const float a = stepped.sineTable[(size_t) k];
                const float b = stepped.sineTable[(size_t) ((k + 1) % MatrixReverb::tableLength)];
                y = (a + (b - a) * (x - (float) k)) * (depthMs * 0.001f);
                stepped.stepLfoPhase (stepped.lfoStep * c.freq);
            }

            ASSERT_EQ (std::memcmp (got.data(), expected.data(), sizeof (float) * (size_t) n), 0);
            ASSERT_EQ (std::memcmp (&run.lfoPhase, &stepped.lfoPhase, sizeof (float)), 0) << run.lfoPhase << " instead of " << stepped.lfoPhase;
        }
}

TEST (MatrixReverbLines, VectorsComputeWhatOneLineAfterTheOtherComputesBitForBit)
{
    // Both networks' per-sample loops, one line after the other, four lines to a vector and the AVX
    // loop (where the processor has AVX: runs of eight samples line by line, others eight lines to a
    // vector), each network alone and both at once as the reverb runs them, each line with a ring
    // of its own length, over noise with a swinging modulation (now and then a steady one, whose
    // reads stay at one distance behind the writes, one far beyond the rings both ways, which brings
    // the reads onto the samples just written, or not a number, or one that brings one network's
    // first line onto its write while the other's stays clear), changing sizes, decays and dampings
    // and blocks of odd lengths; at every common rate and at one so low that the rings are short
    // and the reads and writes wrap round their ends again and again, in the middle of runs.
    struct KeepPath
    {
        bool vectorised = MatrixReverb8x8::vectorised, avx = MatrixReverb8x8::avxLines;
        ~KeepPath()
        {
            MatrixReverb8x8::vectorised = vectorised;
            MatrixReverb8x8::avxLines = avx;
        }
    } keepPath;

    struct Path
    {
        const char* name;
        bool vectorised, avx, together;
    };
    std::vector<Path> paths { { "four lines to a vector", true, false, false },
                              { "both networks, four lines to a vector", true, false, true } };
    if (keepPath.avx)
    {
        paths.push_back ({ "eight lines to an AVX vector", true, true, false });
        paths.push_back ({ "both networks side by side in AVX vectors", true, true, true });
    }

    constexpr float spreads[] = { -0.0005f, 0.0005f };
    for (const float rate : { 3000.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f })
        for (const auto& path : paths)
        {
            SCOPED_TRACE (testing::Message() << path.name << " at " << rate << " Hz");
            MatrixReverb8x8 scalar[2], vector[2];
            for (auto* net : { &scalar[0], &scalar[1], &vector[0], &vector[1] })
                net->setSampleRate (rate);
            ASSERT_LT (vector[0].lines[0].size, vector[0].lines[MatrixReverb8x8::numLines - 1].size); // rings of their own lengths
            juce::Random random (3);
            std::vector<float> input[2], a[2], b[2], feedback (2000), modulation (2000);
            for (int side = 0; side < 2; ++side)
                for (auto* v : { &input[side], &a[side], &b[side] })
                    v->resize (2000);
            constexpr int blocks[] = { 1, 3, 32, 64, 255, 700, 2000 };
            int wraps = 0;

            for (int round = 0; round < 70; ++round)
            {
                const int n = blocks[round % (int) std::size (blocks)];
                const float size = (float) (round % 7) / 6.0f, damping = (float) (round % 5) / 2.0f - 1.0f;
                for (int i = 0; i < n; ++i)
                {
                    for (int side = 0; side < 2; ++side)
                        input[side][(size_t) i] = round % 4 == 3 ? 0.0f : random.nextFloat() * 2.0f - 1.0f;
                    feedback[(size_t) i] = 0.3f + 0.04f * (float) (round % 3);
                    modulation[(size_t) i] = 0.001f * std::sin (0.01f * (float) (round * 700 + i));
                }
                if (round % 10 == 4) // steady
                    std::fill (modulation.begin(), modulation.begin() + n, 0.0002f);
                if (round % 10 == 9) // swings beyond the ring both ways and not a number: reads held at its ends
                    for (int i = 0; i < n; ++i)
                        modulation[(size_t) i] = i % 3 == 0 ? -1.0f : (i % 3 == 1 ? 1.0f : std::numeric_limits<float>::quiet_NaN());
                if (round % 10 == 6) // the left network's line 0 read at its write, the right one's 1 ms behind
                {
                    const float firstLine = (vector[0].sizeNormaliser * 9.0f * size + 1.0f) * MatrixReverb8x8::lineSeconds[0];
                    for (int i = 0; i < n; ++i)
                        modulation[(size_t) i] = -spreads[0] - firstLine + 0.00002f * std::sin (0.3f * (float) i);
                }

                const auto before = vector[0].lines[0].write;
                MatrixReverb8x8::vectorised = false;
                for (int side = 0; side < 2; ++side)
                    scalar[side].processBlock (input[side].data(), size, feedback.data(), modulation.data(), damping, spreads[side],
                                               a[side].data(), n);
                MatrixReverb8x8::vectorised = path.vectorised;
                MatrixReverb8x8::avxLines = path.avx;
                if (path.together)
                    MatrixReverb8x8::processPair (vector[0], input[0].data(), spreads[0], b[0].data(), vector[1], input[1].data(),
                                                  spreads[1], b[1].data(), size, feedback.data(), modulation.data(), damping, n);
                else
                    for (int side = 0; side < 2; ++side)
                        vector[side].processBlock (input[side].data(), size, feedback.data(), modulation.data(), damping,
                                                   spreads[side], b[side].data(), n);
                MatrixReverb8x8::vectorised = keepPath.vectorised;
                MatrixReverb8x8::avxLines = keepPath.avx;
                wraps += before + n >= vector[0].lines[0].size ? 1 : 0;

                for (int side = 0; side < 2; ++side)
                {
                    SCOPED_TRACE (side == 0 ? "left" : "right");
                    ASSERT_EQ (std::memcmp (a[side].data(), b[side].data(), (size_t) n * sizeof (float)), 0) << "round " << round;
                    const auto& s = scalar[side];
                    const auto& v = vector[side];
                    for (int k = 0; k < MatrixReverb8x8::numLines; ++k)
                    {
                        const auto& p = s.lines[(size_t) k];
                        const auto& q = v.lines[(size_t) k];
                        ASSERT_EQ (p.write, q.write);
                        ASSERT_EQ (std::memcmp (&p.lastOutput, &q.lastOutput, sizeof (float)), 0) << "line " << k;
                        ASSERT_EQ (std::memcmp (&s.previousOutputs[k], &v.previousOutputs[k], sizeof (float)), 0);
                        ASSERT_EQ (std::memcmp (&s.inputs[k], &v.inputs[k], sizeof (float)), 0);
                        ASSERT_TRUE (p.buffer == q.buffer) << "line " << k;
                    }
                    ASSERT_EQ (std::memcmp (&s.highPassState, &v.highPassState, sizeof (float)), 0);
                    ASSERT_EQ (std::memcmp (&s.lowPassState, &v.lowPassState, sizeof (float)), 0);
                }
            }

            if (rate < 44100.0f)
            {
                EXPECT_GT (wraps, 5) << "the rings' ends were crossed";
            }
        }
}

TEST (MatrixReverbPreDelay, BlockCopiesComputeWhatSampleBySampleComputesBitForBit)
{
    // Delays from none to the whole ring, runs shorter and longer than the delay and than the ring,
    // in place and into another buffer: outputs, ring and write index as sample by sample.
    constexpr int ringSize = 301;
    const int delays[] = { 0, 1, 2, 31, 32, 150, 151, 299, ringSize - 1 };
    const int runs[] = { 1, 7, 32, 64, 300, 301, 302, 1000, 4096 };

    for (const int delay : delays)
        for (const bool inPlace : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "delay " << delay << (inPlace ? ", in place" : ""));
            MatrixReverb::PreDelay blocks, samples;
            for (auto* p : { &blocks, &samples })
            {
                p->size = ringSize;
                p->longest = ringSize - 1;
                p->buffer = vantik::ryn::dsp::ZeroPageBuffer<float> ((size_t) ringSize);
                p->delay = delay;
            }

            juce::Random random (7);
            for (int round = 0; round < 30; ++round)
            {
                const int n = runs[round % (int) std::size (runs)];
                std::vector<float> input ((size_t) n);
                for (auto& x : input)
                    x = random.nextFloat() - 0.5f;

                auto a = input, b = input;
                std::vector<float> outA ((size_t) n), outB ((size_t) n);
                blocks.process (a.data(), inPlace ? a.data() : outA.data(), n);
                samples.processSampleBySample (b.data(), inPlace ? b.data() : outB.data(), n);

                const auto& gotA = inPlace ? a : outA;
                const auto& gotB = inPlace ? b : outB;
                ASSERT_EQ (std::memcmp (gotA.data(), gotB.data(), sizeof (float) * (size_t) n), 0) << "round " << round << ", " << n << " samples";
                ASSERT_EQ (blocks.write, samples.write) << "round " << round;
                ASSERT_TRUE (blocks.buffer == samples.buffer) << "round " << round;
                if (! inPlace)
                {
                    ASSERT_TRUE (a == input); // the input is left as it was
                }
            }
        }
}

TEST (MatrixReverbLines, TheLongestDelayTheParametersAllowArrivesWhereItShouldAtEveryRate)
{
    // Each line holds the longest delay the network asks of it (its length at full size, the
    // spread, the deepest modulation) and no more: an impulse read back at that delay arrives at its
    // own sample on every line, not held at the ring's end, up to 192 kHz.
    for (const float rate : { 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f })
    {
        MatrixReverb8x8 network;
        network.setSampleRate (rate);
        EXPECT_EQ (network.sizeNormaliser, 1.0f);

        for (int k = 0; k < MatrixReverb8x8::numLines; ++k)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, line " << k);
            auto& line = network.lines[(size_t) k];
            const float longest = MatrixReverb8x8::longestSeconds (k);
            EXPECT_GE ((float) line.length, longest * rate + 4.0f);
            EXPECT_LE ((float) line.size, (longest + 0.01f) * rate); // sized to its own longest delay, not beyond

            const auto delay = (int) std::ceil (longest * rate);
            const float seconds = (float) delay / rate;
            int arrival = -1;
            for (int i = 0; i <= delay + 8; ++i)
                if (line.processFrame (i == 0 ? 1.0f : 0.0f, seconds) > 0.5f)
                    arrival = i;
            EXPECT_EQ (arrival, delay);
        }
    }
}

TEST (MatrixReverbLines, TheNetworkSoundsAsWithRoomierRingsAtItsLongestSettings)
{
    // Full size (the largest "ReverbSize"), the deepest modulation ("ReverbModDepth" at 1 ms)
    // swinging both ways and dwelling at its ends, both spreads, at every common rate: the rings
    // sized line by line to their longest delays render, through the vector paths, bit for bit what
    // rings of a whole second render one line after the other.
    struct KeepPath
    {
        bool vectorised = MatrixReverb8x8::vectorised;
        ~KeepPath() { MatrixReverb8x8::vectorised = vectorised; }
    } keepPath;

    for (const float rate : { 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f })
        for (const float spread : { -0.0005f, 0.0005f })
        {
            MatrixReverb8x8 sized, roomy;
            sized.setSampleRate (rate);
            roomy.setSampleRate (rate);
            for (auto& line : roomy.lines)
            {
                line.capacity = 1.0f;
                line.setSampleRate (rate);
            }

            const int n = (int) (0.9f * rate), block = 256;
            juce::Random random (11);
            std::vector<float> input ((size_t) block), feedback ((size_t) block, 0.34f), modulation ((size_t) block), a ((size_t) block),
                b ((size_t) block);
            for (int pos = 0; pos < n; pos += block)
            {
                for (int i = 0; i < block; ++i)
                {
                    const int t = pos + i;
                    input[(size_t) i] = t < block ? random.nextFloat() * 2.0f - 1.0f : 0.0f;
                    const float s = std::sin (6.2831853f * 3.0f * (float) t / rate);
                    modulation[(size_t) i] = 0.001f * std::clamp (2.0f * s, -1.0f, 1.0f); // dwells at +-1 ms
                }
                MatrixReverb8x8::vectorised = keepPath.vectorised;
                sized.processBlock (input.data(), 1.0f, feedback.data(), modulation.data(), 0.0f, spread, a.data(), block);
                MatrixReverb8x8::vectorised = false;
                roomy.processBlock (input.data(), 1.0f, feedback.data(), modulation.data(), 0.0f, spread, b.data(), block);
                ASSERT_EQ (std::memcmp (a.data(), b.data(), sizeof (float) * (size_t) block), 0) << rate << " Hz, at " << pos;
            }
        }
}

TEST (MatrixReverbLfo, EveryReverbReadsTheSameSineTable)
{
    MatrixReverb a, b;
    EXPECT_EQ (a.sineTable.data(), b.sineTable.data());
    for (int k = 0; k < MatrixReverb::tableLength; ++k)
        ASSERT_EQ (a.sineTable[(size_t) k], (float) std::sin (2.0 * juce::MathConstants<double>::pi * (double) k / (double) MatrixReverb::tableLength));

    // The LFO of each reads it alike.
    std::vector<float> x (1000), y (1000);
    a.setSampleRate (48000.0f);
    b.setSampleRate (48000.0f);
    a.runLfo (x.data(), 1000, 2.5f, 0.7f);
    b.runLfo (y.data(), 1000, 2.5f, 0.7f);
    EXPECT_EQ (x, y);
    EXPECT_GT (*std::max_element (x.begin(), x.end()), 0.0f);
}
