// The voice's ladder low-pass (FilterWrapper): response, resonance, self-oscillation, gain.
#include "synth/FilterStage.h"
#include "synth/MiscFncCpp.h"
#include "tests/synth/AudioMeasure.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace
{
// These are four times the two voice rates, the rate the ladder runs at after x4 upsampling.
constexpr double ladderRates[] = { 4 * 88200.0, 4 * 96000.0 };

// The rate is set before update_eq, so the coefficients are computed for it. The memories are then
// cleared, so each measurement starts from rest.
void prepare (FilterWrapper& f, double rate, float cutoff, float resonance)
{
    f.set_sample_freq ((float) rate);
    f.update_eq (cutoff, resonance);
    f.clear_buffers();
}

/** Small-signal gain (dB) of the classic step at frequency hz, measured with a sine once settled. */
double ladderGainDb (double rate, float cutoff, float resonance, double hz, bool drive = false)
{
    FilterWrapper f;
    f.drive = drive;
    prepare (f, rate, cutoff, resonance);

    // The length is at least 65536 samples and at least 40 periods of hz; for example, 20 Hz at
    // 384000 gives 768000 samples. The 0.01 amplitude keeps it small-signal, and only the second
    // half is measured.
    const auto n = (std::size_t) std::max (65536.0, 40.0 * rate / hz);
    std::vector<float> y (n);
    for (std::size_t i = 0; i < n; ++i)
        y[i] = f.process_sample_cpp ((float) (0.01 * std::sin (2.0 * krvtest::pi * hz / rate * (double) i)));
    return krvtest::toDb (krvtest::sineAmplitude (y.data() + n / 2, n / 2, hz / rate) / 0.01);
}

/** The ladder rung by an impulse, then left alone for the given time; returns the last half second. */
std::vector<float> ringOut (FilterWrapper& f, double rate, double seconds)
{
    // Precondition: seconds ≥ 0.5, so the collected tail lies inside the run.
    const auto n = (std::size_t) (seconds * rate);
    const auto tail = (std::size_t) (0.5 * rate);
    std::vector<float> out (tail);
    for (std::size_t i = 0; i < n; ++i)
    {
        const float y = f.process_sample_cpp (i == 0 ? 0.5f : 0.0f);
        if (i >= n - tail)
            out[i - (n - tail)] = y;
    }
    return out;
}
} // namespace

//==============================================================================
TEST (LadderResponse, MinusTwelveDecibelsAtTheCutoffWithoutResonance)
{
    // -12.04 dB is a quarter of the amplitude: each of the four stages gives -3.01 dB at the
    // cutoff.
    for (double rate : ladderRates)
        for (float cutoff : { 30.0f, 100.0f, 1000.0f, 5000.0f, 10000.0f, 20000.0f, 40000.0f, 66000.0f })
            EXPECT_NEAR (ladderGainDb (rate, cutoff, 0.0f, cutoff), -12.04, 0.05) << cutoff << " Hz at " << rate;
}

TEST (LadderResponse, FourPoleLowPassShape)
{
    // Four one-pole stages at the cutoff: -3 dB at 0.435 of it, 24 dB per octave above.
    for (double rate : ladderRates)
    {
        EXPECT_NEAR (ladderGainDb (rate, 1000.0f, 0.0f, 100.0), -0.17, 0.02);
        EXPECT_NEAR (ladderGainDb (rate, 1000.0f, 0.0f, 435.0), -3.01, 0.05);
        EXPECT_LT (ladderGainDb (rate, 1000.0f, 0.0f, 8000.0), -72.0);
        // The difference between 8 and 16 kHz is the slope over one octave, well above the cutoff.
        const double octave = ladderGainDb (rate, 1000.0f, 0.0f, 8000.0) - ladderGainDb (rate, 1000.0f, 0.0f, 16000.0);
        EXPECT_NEAR (octave, 24.0, 0.5);
    }
}

TEST (LadderResponse, ResonanceRaisesAPeakJustBelowTheCutoff)
{
    for (double rate : ladderRates)
    {
        double peak = -1e9, peakHz = 0.0;
        for (double hz = 500.0; hz < 1500.0; hz *= 1.01)
        {
            // The sweep goes in 1% steps. The peak is compared with the gain at 20 Hz rather than
            // 0 dB.
            const double g = ladderGainDb (rate, 1000.0f, 0.5f, hz);
            if (g > peak)
            {
                peak = g;
                peakHz = hz;
            }
        }
        const double low = ladderGainDb (rate, 1000.0f, 0.5f, 20.0);
        EXPECT_NEAR (peakHz, 950.0, 50.0);
        EXPECT_GT (peak - low, 15.0); // about +19.6 dB over the (compensated) pass band
        EXPECT_LT (ladderGainDb (rate, 1000.0f, 0.5f, 8000.0), -60.0);
    }
}

TEST (LadderResponse, HighResonanceSelfOscillatesNearTheCutoff)
{
    for (double rate : ladderRates)
        for (float cutoff : { 100.0f, 1000.0f, 5000.0f, 10000.0f })
        {
            FilterWrapper f;
            // Resonance 1 without fade: an impulse and 2 s of silence must leave a tone in the
            // last half second, with its frequency found from zero crossings.
            prepare (f, rate, cutoff, 1.0f);
            const auto tail = ringOut (f, rate, 2.0);
            EXPECT_GT (krvtest::rms (tail.data(), tail.size()), 0.3) << cutoff;
            const double hz = krvtest::zeroCrossingFrequency (tail.data(), tail.size()) * rate;
            EXPECT_NEAR (hz / cutoff, 1.0, 0.1) << cutoff << " Hz oscillates at " << hz;
            EXPECT_TRUE (krvtest::allFiniteAndNormal (tail.data(), tail.size()));
        }

    FilterWrapper moderate;
    prepare (moderate, 4 * 96000.0, 1000.0f, 0.5f);
    const auto tail = ringOut (moderate, 4 * 96000.0, 2.0);
    EXPECT_LT (krvtest::rms (tail.data(), tail.size()), 1e-6); // rings, then dies away
}

TEST (LadderResponse, ResonanceFadesOutBelow150HzWhenTheFadeIsOn)
{
    constexpr double rate = 4 * 96000.0;

    FilterWrapper faded, plain;
    // With fade on, resonance 1 at 60 Hz is faded to zero and rings out, while the plain ladder
    // keeps oscillating.
    faded.fade = 1.0f;
    prepare (faded, rate, 60.0f, 1.0f);
    prepare (plain, rate, 60.0f, 1.0f);
    EXPECT_LT (krvtest::rms (ringOut (faded, rate, 2.0).data(), (std::size_t) (0.5 * rate)), 1e-6);
    EXPECT_GT (krvtest::rms (ringOut (plain, rate, 2.0).data(), (std::size_t) (0.5 * rate)), 0.3);

    struct Case
    {
        float cutoff, effective;
    };
    // The effective resonance rises linearly from 0 at 65 Hz to the set value at 150 Hz; for
    // example, (107.5 - 65) / 85 = 0.5. resonanceSet keeps the knob value.
    for (const auto c : { Case { 50.0f, 0.0f }, Case { 65.0f, 0.0f }, Case { 107.5f, 0.5f }, Case { 150.0f, 1.0f }, Case { 400.0f, 1.0f } })
    {
        faded.update_eq (c.cutoff, 1.0f);
        EXPECT_NEAR (faded.resonance, c.effective, 1e-6) << c.cutoff;
        EXPECT_EQ (faded.resonanceSet, 1.0f);
    }
}

TEST (LadderResponse, DriveMakesUpTheLowEndTheResonanceTakes)
{
    constexpr double rate = 4 * 96000.0;
    // Without resonance the drive multiplier is exactly one.
    EXPECT_EQ (ladderGainDb (rate, 1000.0f, 0.0f, 20.0, true), ladderGainDb (rate, 1000.0f, 0.0f, 20.0, false));
    // At resonance 0.5 (k close to 2.75): 1 + 0.625 * 1.017294 * tanh (2), about +4.15 dB.
    const double boost = ladderGainDb (rate, 1000.0f, 0.5f, 20.0, true) - ladderGainDb (rate, 1000.0f, 0.5f, 20.0, false);
    EXPECT_NEAR (boost, 4.15, 0.05);
}

TEST (LadderResponse, ConstantInputSettlesToItselfWithoutResonance)
{
    for (float u : { -1.0f, -0.5f, 0.3f, 1.0f })
    {
        FilterWrapper f;
        // Without resonance the DC gain is one, so after 20000 samples the output equals the input
        // to 1e-4.
        prepare (f, 4 * 88200.0, 2000.0f, 0.0f);
        float y = 0.0f;
        for (int i = 0; i < 20000; ++i)
            y = f.process_sample_cpp (u);
        EXPECT_NEAR (y, u, 1e-4) << u;
    }
}

TEST (LadderSilence, NoNaNOrSubnormalsWhenFedSilenceForMinutes)
{
    // The engine processes with denormals flushed (as the processor's block does); the ladder must then
    // come to rest or keep oscillating, never produce NaN, infinities or subnormal values.
    juce::ScopedNoDenormals noDenormals;
    constexpr double rate = 4 * 96000.0;

    struct Case
    {
        float resonance;
        bool drive;
        double seconds;
    };
    for (const auto c : { Case { 0.0f, false, 60.0 }, Case { 0.55f, true, 60.0 }, Case { 1.0f, true, 30.0 } })
    {
        FilterWrapper f;
        f.drive = c.drive;
        prepare (f, rate, 800.0f, c.resonance);

        std::mt19937 rng (1);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        // Noise comes first, so the silent run starts from a loaded state rather than from zero.
        for (int i = 0; i < 4096; ++i)
            f.process_sample_cpp (noise (rng));

        bool clean = true;
        float peak = 0.0f;
        const auto n = (std::int64_t) (c.seconds * rate);
        for (std::int64_t i = 0; i < n; ++i)
        {
            const float y = f.process_sample_cpp (0.0f);
            clean = clean && std::isfinite (y) && ! krvtest::isSubnormal (y);
            peak = std::max (peak, std::fabs (y));
        }
        // The memories are checked too, since a subnormal could sit there while the output stays
        // normal.
        const float state[] = { f.x1, f.y1, f.y2, f.y3, f.y4, f.gain };
        EXPECT_TRUE (clean) << c.resonance;
        EXPECT_TRUE (krvtest::allFiniteAndNormal (state, 6)) << c.resonance;
        EXPECT_LT (peak, 4.0f) << c.resonance;
        // Without resonance the ladder must decay all the way to exact zero.
        if (c.resonance == 0.0f)
        {
            EXPECT_EQ (f.y4, 0.0f);
        }
    }
}

//==============================================================================
TEST (LadderFm, ModulationScalesTheCutoffInOctavesUpToTheCeiling)
{
    constexpr double rate = 4 * 96000.0;
    struct Case
    {
        int fm;
        double expectedCutoff;
    };
    // fm counts 1/65536 octave. 65536 doubles 1000 Hz to 2000 Hz, and -65536 halves it to 500 Hz.
    // 32768 gives 1000 * √2 ≈ 1414.2 Hz. Ten octaves (1024000 Hz) are held at the 30000 Hz ceiling
    // passed below.
    for (const auto c : { Case { 65536, 2000.0 }, Case { -65536, 500.0 }, Case { 65536 / 2, 1414.2136 }, Case { 10 * 65536, 30000.0 } })
    {
        FilterWrapper f;
        prepare (f, rate, 1000.0f, 0.0f);

        const std::size_t voiceSamples = 65536;
        std::vector<int> fm (voiceSamples, c.fm);
        std::vector<float> buf (4 * voiceSamples);
        // The test sine sits at the expected cutoff, so the measured gain should again be -12.04
        // dB.
        for (std::size_t i = 0; i < buf.size(); ++i)
            buf[i] = (float) (0.01 * std::sin (2.0 * krvtest::pi * c.expectedCutoff / rate * (double) i));
        // The call is made once per voice sample. i indexes fm, and 4 * i indexes the ladder-rate
        // buffer, whose output is measured in place.
        for (long i = 0; i < (long) voiceSamples; ++i)
            f.process_sample_fm_spl_cpp (buf.data(), fm.data(), 1000.0f, 30000.0f, i, 4 * i);

        EXPECT_NEAR (f.cutoff, c.expectedCutoff, c.expectedCutoff * 1e-5) << c.fm;
        const double gain = krvtest::sineAmplitude (buf.data() + buf.size() / 2, buf.size() / 2, c.expectedCutoff / rate) / 0.01;
        EXPECT_NEAR (krvtest::toDb (gain), -12.04, 0.1) << c.fm; // the series for tan is close enough here
    }
}

TEST (LadderFm, FadedResonanceIsKeptUntilTheCutoffFallsBelow350Hz)
{
    FilterWrapper f;
    f.fade = 1.0f;
    prepare (f, 4 * 96000.0, 100.0f, 1.0f);
    // At 100 Hz the fade gives (100 - 65) / 85 of the set resonance.
    EXPECT_NEAR (f.resonance, 35.0f / 85.0f, 1e-6);

    float buf[4] = {};
    // Two octaves, 131072 units, lift 100 Hz to 400 Hz, and the faded value stays.
    const int up = (int) std::lround (65536.0 * std::log2 (4.0)); // 400 Hz
    f.process_sample_fm_spl_cpp (buf, &up, 100.0f, 30000.0f, 0, 0);
    EXPECT_NEAR (f.cutoff, 400.0f, 1e-3);
    EXPECT_NEAR (f.resonance, 35.0f / 85.0f, 1e-6);

    const int down = (int) std::lround (65536.0 * std::log2 (3.0)); // 300 Hz
    f.process_sample_fm_spl_cpp (buf, &down, 100.0f, 30000.0f, 0, 0);
    // At 300 Hz the resonance is recomputed for a cutoff above the 150 Hz fade, giving the full
    // 1.0.
    EXPECT_EQ (f.resonance, 1.0f);
}

TEST (LadderFm, ExtremeModulationStaysFinite)
{
    FilterWrapper f;
    prepare (f, 4 * 96000.0, 14.0f, 1.0f);
    std::vector<float> buf (4 * 4096, 0.25f);
    std::vector<int> fm (4096);
    for (std::size_t i = 0; i < fm.size(); ++i)
        fm[i] = (i & 1) ? std::numeric_limits<int>::min() : 40 * 65536;
    for (long i = 0; i < 4096; ++i)
        f.process_sample_fm_spl_cpp (buf.data(), fm.data(), 14.0f, 72000.0f, i, 4 * i);
    for (float v : buf)
        ASSERT_TRUE (std::isfinite (v));

    f.update_eq (0.0f, 1.0f); // a cutoff of zero is held just above it
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE (std::isfinite (f.process_sample_cpp (0.5f)));
}

//==============================================================================
TEST (FilterStage, ResetRestartsTheSameResponse)
{
    FilterStage stage;
    stage.filter.drive = true;
    stage.filter.set_sample_freq (4 * 96000.0f);
    stage.filter.update_eq (3000.0f, 0.7f);
    stage.upSampler.previous = 0.4f;
    stage.downSampler.stage2.y[1] = 0.3f;
    stage.clear_buffers();
    // clear_buffers sets the gain straight to its target and zeroes the resampler memories.
    EXPECT_EQ (stage.filter.gain, stage.filter.gainTarget);
    EXPECT_EQ (stage.upSampler.previous, 0.0f);
    EXPECT_EQ (stage.downSampler.stage2.y[1], 0.0f);

    std::mt19937 rng (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> input (2000);
    for (auto& v : input)
        v = noise (rng);

    // The ladder runs alone over the same noise. After clear_buffers the second run must match the
    // first exactly, so no state survives the clear.
    auto run = [&] {
        std::vector<float> out;
        for (float v : input)
            out.push_back (stage.filter.process_sample_cpp (v));
        return out;
    };
    const auto first = run();
    stage.clear_buffers();
    EXPECT_EQ (run(), first);
}

TEST (FilterStage, LadderAtFourTimesTheVoiceRateThroughInterpolationAndFir)
{
    // The voice's chain on its mono buffer: linear interpolation up, the ladder at the ladder rate, the
    // four-tap FIR back down. At the voice rate the cutoff still sits at -12 dB.
    constexpr double voiceRate = 96000.0;
    for (const double hz : { 100.0, 1000.0, 4000.0 })
    {
        FilterStage stage;
        stage.filter.set_sample_freq ((float) (4 * voiceRate));
        stage.filter.update_eq (1000.0f, 0.0f);
        stage.clear_buffers();

        constexpr std::size_t block = 32, blocks = 4096;
        std::vector<float> out (block * blocks), work (4 * block);
        for (std::size_t b = 0; b < blocks; ++b)
        {
            // Each block is written over its input in out. The value returned by
            // upsample_x4_linear is fed to the next call for the interpolation across blocks.
            float* mono = out.data() + b * block;
            for (std::size_t i = 0; i < block; ++i)
                mono[i] = (float) (0.01 * std::sin (2.0 * krvtest::pi * hz / voiceRate * (double) (b * block + i)));
            stage.upSampler.previous = MiscFncCpp::upsample_x4_linear (work.data(), mono, block, stage.upSampler.previous);
            for (auto& v : work)
                v = stage.filter.process_sample_cpp (v);
            MiscFncCpp::downsample_x4_fir4 (mono, work.data(), block);
        }
        const double db = krvtest::toDb (krvtest::sineAmplitude (out.data() + out.size() / 2, out.size() / 2, hz / voiceRate) / 0.01);
        // 100 Hz matches the ladder alone. 1000 Hz is the cutoff, and 4000 Hz lies far in the stop
        // band.
        const double expected = hz == 100.0 ? -0.17 : (hz == 1000.0 ? -12.05 : -49.3);
        EXPECT_NEAR (db, expected, 0.3) << hz;
    }
}

namespace
{
/** A ladder state for the block forms' table: cutoff, resonance, drive, and a signal that drives it
    into its limits (steps, loud noise, a NaN optionally). */
struct BlockCase
{
    float cutoff, resonance;
    bool drive;
    float level;
    bool nanAt100;
};

const BlockCase blockCases[] = {
    { 1000.0f, 0.0f, false, 0.5f, false },
    { 300.0f, 0.95f, false, 2.0f, false },
    { 8000.0f, 0.7f, true, 4.0f, false },
    { 60.0f, 1.0f, true, 0.1f, false },    // resonance faded, drive at full feedback
    { 20000.0f, 0.3f, false, 1.0f, true }, // a NaN goes through as it does sample by sample
};

std::vector<float> blockInput (const BlockCase& c, unsigned seed, std::size_t n)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-c.level, c.level);
    std::vector<float> x (n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = (i / 64) % 2 == 0 ? d (rng) : c.level;
    if (c.nanAt100)
        x[100] = std::numeric_limits<float>::quiet_NaN();
    return x;
}

FilterWrapper ladderFor (const BlockCase& c)
{
    FilterWrapper f;
    f.fade = 1.0f;
    f.drive = c.drive;
    prepare (f, 4 * 96000.0, c.cutoff, c.resonance);
    // prepare leaves the gain at its target, so starting at 0.25 makes the gain glide during the
    // test.
    f.gain = 0.25f; // the gain glides in this test
    return f;
}

bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }
} // namespace

TEST (LadderBlock, BlockFormsComputeWhatTheSampleStepComputesBitForBit)
{
    // The cases alone (block form) and side by side in the lanes of the four-, eight- and
    // sixteen-ladder forms, in blocks of odd lengths, a lane left out now and then (it goes on alone,
    // the others unaffected), against process_sample_cpp sample by sample; with SSE vectors, and with
    // AVX vectors where the processor has them.
    constexpr std::size_t total = 1000;
    constexpr long blocks[] = { 1, 3, 4, 7, 64, 256, 665 };

    struct KeepPath
    {
        // The global AVX choice is restored when the test ends, even if an ASSERT returns early.
        bool avx = FilterWrapper::avxLadders;
        ~KeepPath() { FilterWrapper::avxLadders = avx; }
    } keepPath;
    std::vector<bool> paths { false };
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    // AVX is tried only where the processor reports it.
    if (__builtin_cpu_supports ("avx"))
        paths.push_back (true);
#endif

    for (bool avx : paths)
    for (int lanes : { 1, 4, 8, 16 })
        for (std::size_t first = 0; first < std::size (blockCases); ++first)
        {
            FilterWrapper::avxLadders = avx;
            std::vector<FilterWrapper> reference, ladders;
            std::vector<std::vector<float>> expected;
            std::vector<std::size_t> caseOf;
            for (int l = 0; l < lanes; ++l)
            {
                // Lanes take consecutive cases starting at first, so each case appears in every
                // lane position. The seeds first * 8 + l differ per lane.
                caseOf.push_back ((first + (std::size_t) l) % std::size (blockCases));
                const auto& c = blockCases[caseOf.back()];
                reference.push_back (ladderFor (c));
                ladders.push_back (ladderFor (c));
                expected.push_back (blockInput (c, (unsigned) (first * 8 + (std::size_t) l), total));
            }
            // got starts as the same input and is processed in place by the block forms. expected
            // is replaced below by the sample-by-sample reference.
            auto got = expected;

            for (size_t l = 0; l < (size_t) lanes; ++l)
                for (auto& x : expected[l])
                    x = reference[l].process_sample_cpp (x);

            std::size_t pos = 0;
            for (int b = 0; pos < total; ++b)
            {
                // The block lengths sum to exactly 1000, so one pass through the list covers the
                // run. The min only guards the end.
                const long n = std::min<long> (blocks[b % (int) std::size (blocks)], (long) (total - pos));
                // Lane slots beyond lanes stay null.
                FilterWrapper* lane[16] {};
                float* buffer[16] {};
                for (size_t l = 0; l < (size_t) lanes; ++l)
                {
                    lane[l] = &ladders[l];
                    buffer[l] = got[l].data() + pos;
                }
                // Every third block one lane is left out of the batch and processed alone first.
                // The batch must skip the null lane and leave the others unaffected.
                if (lanes > 1 && b % 3 == 2)
                {
                    const auto out = (size_t) (b % lanes);
                    lane[out] = nullptr;
                    ladders[out].process_block_cpp (buffer[out], n);
                }

                if (lanes == 1)
                    ladders[0].process_block_cpp (buffer[0], n);
                else if (lanes == 4)
                    FilterWrapper::process_block_x4 (lane, buffer, n);
                else if (lanes == 8)
                    FilterWrapper::process_block_x8 (lane, buffer, n);
                else
                    FilterWrapper::process_block_x16 (lane, buffer, n);
                pos += (std::size_t) n;
            }

            for (size_t l = 0; l < (size_t) lanes; ++l)
            {
                for (std::size_t i = 0; i < total; ++i)
                    ASSERT_TRUE (sameBits (got[l][i], expected[l][i]))
                        << (avx ? "AVX, " : "SSE, ") << lanes << " lanes, case " << caseOf[l] << ", lane " << l << ", sample " << i;
                // Besides the output, y4, x1 and the gliding gain must end with the same bits.
                EXPECT_TRUE (sameBits (ladders[l].y4, reference[l].y4) && sameBits (ladders[l].x1, reference[l].x1)
                             && sameBits (ladders[l].gain, reference[l].gain));
            }
        }
}
