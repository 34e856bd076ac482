// The voice's filter module (Filter): cutoff from the knobs, tracking, contour, envelope and limits.
#include "VoiceModuleRig.h"
#include "support/AllocationProbe.h"
#include "synth/MiscFncCpp.h"
#include "synth/ParameterIDs.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <thread>

namespace
{
namespace ID = ParameterIDs;
using krvtest::FilterDriver;

// Each test gets a fresh rig and Filter. Values written with set reach the Filter only when the
// driver next runs it. The host-thread test checks that a change stays pending until then.
struct FilterModule : ::testing::Test, krvtest::VoiceModuleRig
{
    void SetUp() override
    {
        // A plain setting: no contour, no emphasis, no key tracking, four-stage envelope with short segments.
        set (ID::FilterContour, 0.0f);
        set (ID::FilterEmphasis, 0.0f);
        set (ID::KeyboardFilterControl1State, 0.0f);
        set (ID::KeyboardFilterControl2State, 0.0f);
        set (ID::FilterType, 0.0f);
        set (ID::EnvType, 1.0f);
        set (ID::DecayMode, 0.0f);
        set (ID::FilterAttack, 0.001f);
        set (ID::FilterDecay, 0.008f);
        set (ID::FilterSustain, 1.0f);
        set (ID::FilterRelease, 0.008f);
        // 400 Hz is the cutoff at note sixty. Tests that leave key tracking and contour off
        // therefore expect a measured cutoff of 400 Hz.
        set (ID::FilterFrequency, 400.0f);

        // The filter is built after the settings above, so its first parameter delivery sees them.
        // It receives this fixture's vintage, which must outlive it.
        filter = std::make_unique<Filter> (tree(), voiceRate, clock, vintage, macros);
        filter->setSampleRate (voiceRate);
        driver = std::make_unique<FilterDriver> (*filter);
        filter->updateParameters (32); // first delivery of every parameter
        driver->settle();
    }

    /** Sub-blocks of m samples with silent input until the envelope leaves the given stage; returns the
        samples it took (or -1 after maxSeconds). */
    long samplesUntilStageLeaves (uint32_t stage, int m, double maxSeconds)
    {
        std::vector<float> zeros ((size_t) m, 0.0f), out ((size_t) m);
        long t = 0;
        // If the envelope is already out of the stage on entry, the loop never runs and 0 is
        // returned. Time advances only in steps of m, so a result is rounded up to a multiple of
        // m. This is why the timing tests allow 8 samples of slack.
        while (filter->ctrl.env.get_stage() == stage)
        {
            driver->subBlock (zeros.data(), out.data(), m);
            t += m;
            // The limit is maxSeconds * voiceRate samples, checked after each step, so a stage
            // that never ends gives -1 instead of hanging.
            if (t > (long) (maxSeconds * voiceRate))
                return -1;
        }
        return t;
    }

    // The members are declared in this order so they are destroyed in reverse. The driver, which
    // refers to *filter, goes first, and vintage, handed to the filter, goes last.
    VintageMod vintage;
    std::unique_ptr<Filter> filter;
    std::unique_ptr<FilterDriver> driver;
};
} // namespace

TEST_F (FilterModule, CutoffAtNoteSixtyIsTheFrequencySetting)
{
    EXPECT_NEAR (driver->measuredCutoff (400.0) / 400.0, 1.0, 0.01);

    // The new frequency is read only after settle runs the filter.
    set (ID::FilterFrequency, 1500.0f);
    driver->settle();
    EXPECT_NEAR (driver->measuredCutoff (1500.0) / 1500.0, 1.0, 0.01);
}

TEST_F (FilterModule, KeyboardTrackingFollowsTheNoteByTheSwitchedAmount)
{
    struct Case
    {
        bool switch1, switch2;
        float note;
        double octavesPerOctave;
    };
    // Switch 1 alone gives a quarter octave per octave, switch 2 alone three quarters, and both
    // one. For example, {true, false, 72, 0.25} expects 400 * 2^(0.25 * 12 / 12) ≈ 475.7 Hz. Note
    // 60 gives 400 Hz whatever the switches.
    const Case cases[] = {
        { true, true, 72.0f, 1.0 },  { true, true, 48.0f, 1.0 },   { true, false, 72.0f, 0.25 },
        { false, true, 84.0f, 0.75 }, { false, false, 84.0f, 0.0 }, { true, true, 60.0f, 1.0 },
    };

    for (const auto& c : cases)
    {
        set (ID::KeyboardFilterControl1State, c.switch1 ? 1.0f : 0.0f);
        set (ID::KeyboardFilterControl2State, c.switch2 ? 1.0f : 0.0f);
        // The note is written straight into the control state, not sent by noteOn, so the envelope
        // stays idle. Contour, zero here, plays no part.
        filter->ctrl.keyTrackingNote = c.note;
        driver->settle();

        const double expected = 400.0 * std::exp2 (c.octavesPerOctave * (c.note - 60.0) / 12.0);
        EXPECT_NEAR (driver->measuredCutoff (expected) / expected, 1.0, 0.005)
            << "switches " << c.switch1 << c.switch2 << " note " << c.note;
    }
}

TEST_F (FilterModule, ContourRaisesTheCutoffByTheEnvelopeLevel)
{
    struct Case
    {
        float contour, sustain;
        double octaves;
    };
    // Octaves = contour / 12 * sustain level. For example, {12, 0.5} gives 0.5 octave, so the
    // expected cutoff is 300 * 2^0.5 ≈ 424.3 Hz. Contour 60 with sustain 0 leaves 300 Hz.
    const Case cases[] = { { 24.0f, 1.0f, 2.0 }, { 12.0f, 0.5f, 0.5 }, { 36.0f, 0.25f, 0.75 }, { 60.0f, 0.0f, 0.0 } };

    set (ID::FilterFrequency, 300.0f);

    for (const auto& c : cases)
    {
        set (ID::FilterContour, c.contour);
        set (ID::FilterSustain, c.sustain);
        // Settings are settled before noteOn, so the envelope already uses the new sustain.
        driver->settle();
        filter->noteOn (60, 1.0f);
        driver->settle (200); // attack 1 ms, decay 8 ms: in sustain after this
        ASSERT_EQ (filter->ctrl.env.get_stage(), (uint32_t) KRV_AdsrRC::sustain);

        const double expected = 300.0 * std::exp2 (c.octaves);
        EXPECT_NEAR (driver->measuredCutoff (expected) / expected, 1.0, 0.005) << "contour " << c.contour;

        // The 8 ms release lets the envelope fall during the following 200 samples, so the next
        // case starts low.
        filter->noteOff();
        driver->settle (200);
    }
}

TEST_F (FilterModule, CutoffNeverExceedsThreeQuartersOfTheModuleRate)
{
    // 28672 Hz raised by ten octaves is far above any sample rate, so only the ceiling can decide
    // the cutoff.
    set (ID::FilterFrequency, 28672.0f);
    set (ID::FilterContour, 120.0f);
    driver->settle();
    filter->noteOn (60, 1.0f);
    driver->settle (100);

    // cutoffOffset counts 1/65536 octave. Contour 120 / 12 = 10 octaves at envelope level 1 gives
    // 655360.
    EXPECT_EQ (filter->ctrl.cutoffOffset, 10 * 65536); // ten octaves at full envelope
    EXPECT_FLOAT_EQ (filter->stage.filter.cutoff, 0.75f * voiceRate);

    // The ceiling follows the sample rate. After switching to 96 kHz it becomes 72000 Hz.
    filter->setSampleRate (96000.0f);
    driver->settle (4);
    EXPECT_FLOAT_EQ (filter->stage.filter.cutoff, 0.75f * 96000.0f);
}

TEST_F (FilterModule, EnvelopeSegmentTimesFollowTheTables)
{
    // Attack: from idle to the peak.
    const std::pair<float, double> attacks[] = { { 0.2f, 0.13 }, { 1.0f, 0.37 }, { 3.0f, 1.05 }, { 0.7f, 0.29 } };
    // The tolerance is 0.5% of the table time plus one 8-sample step of samplesUntilStageLeaves.
    for (auto [setting, seconds] : attacks)
    {
        set (ID::FilterAttack, setting);
        driver->settle();
        filter->reset();
        filter->noteOn (60, 1.0f);
        const long t = samplesUntilStageLeaves (KRV_AdsrRC::attack, 8, 10.0);
        EXPECT_NEAR (t / (double) voiceRate, seconds, seconds * 0.005 + 8.0 / voiceRate) << "attack " << setting;
    }

    // Decay: from the peak to within 0.01 of the sustain level, which the curve covers in the decay time
    // from a distance of 1 (here from 0.71, the level minus its asymptote 0.29).
    set (ID::FilterAttack, 0.001f);
    set (ID::FilterSustain, 0.3f);
    const std::pair<float, double> decays[] = { { 0.2f, 1.1 }, { 1.0f, 4.6 }, { 0.5f, 2.375 } };
    for (auto [setting, seconds] : decays)
    {
        set (ID::FilterDecay, setting);
        driver->settle();
        filter->reset();
        filter->noteOn (60, 1.0f);
        // The short attack is waited out first; its length is not checked here.
        samplesUntilStageLeaves (KRV_AdsrRC::attack, 8, 1.0);
        const long t = samplesUntilStageLeaves (KRV_AdsrRC::decay, 8, 10.0);
        // For setting 1.0 (4.6 s): 4.6 * ln(0.01 / 0.71) / ln(0.01) = 4.6 * 0.9256 ≈ 4.26 s.
        const double expected = seconds * std::log (0.01 / 0.71) / std::log (0.01);
        EXPECT_NEAR (t / (double) voiceRate, expected, expected * 0.005 + 8.0 / voiceRate) << "decay " << setting;
    }
}

TEST_F (FilterModule, ReleaseTimeFollowsEnvelopeTypeAndDecayMode)
{
    struct Case
    {
        float envType, decayMode, release, decay;
        double seconds;
    };
    const Case cases[] = {
        { 1.0f, 0.0f, 1.0f, 0.2f, 4.6 },    // four stages: the release table
        { 1.0f, 1.0f, 0.2f, 1.0f, 1.1 },    // the decay mode plays no part
        { 0.0f, 0.0f, 5.0f, 1.0f, 0.008 },  // three controls: a short release whatever the knob says
        { 0.0f, 1.0f, 5.0f, 0.2f, 1.1 },    // three controls, decay mode: the decay time
    };

    for (const auto& c : cases)
    {
        set (ID::EnvType, c.envType);
        set (ID::DecayMode, c.decayMode);
        set (ID::FilterRelease, c.release);
        set (ID::FilterDecay, c.decay);
        set (ID::FilterSustain, 1.0f);
        driver->settle();
        // lastRelease is the release time the settings select, checked before any note plays.
        EXPECT_FLOAT_EQ (filter->lastRelease, (float) c.seconds);

        filter->reset();
        filter->noteOn (60, 1.0f);
        driver->settle (100);
        ASSERT_EQ (filter->ctrl.env.get_stage(), (uint32_t) KRV_AdsrRC::sustain);
        filter->noteOff();
        // The limit is 60 s, well above the longest release here.
        const long t = samplesUntilStageLeaves (KRV_AdsrRC::release, 8, 60.0);
        // The release heads for -0.01 and stops at 0: from 1.0 it takes ln 101 / ln 100 of its time. The
        // per-sample factor is single precision, which rounds long segments by a few tenths of a percent.
        const double expected = c.seconds * std::log (101.0) / std::log (100.0);
        // For example, 4.6 s gives 4.6 * 4.6151 / 4.6052 ≈ 4.610 s.
        EXPECT_NEAR (t / (double) voiceRate, expected, expected * 0.005 + 8.0 / voiceRate) << "case " << &c - cases;
    }
}

// In three-control mode with decay mode on, the release follows the decay knob: 1.0 gives 4.6 s
// and 3.0 gives 9.9 s. Turning decay mode off drops back to the fixed 0.008 s.
TEST_F (FilterModule, ChangingTheDecayInThreeControlModeCarriesTheRelease)
{
    set (ID::EnvType, 0.0f);
    set (ID::DecayMode, 1.0f);
    set (ID::FilterDecay, 1.0f);
    driver->settle();
    EXPECT_FLOAT_EQ (filter->lastRelease, 4.6f);

    set (ID::FilterDecay, 3.0f);
    driver->settle();
    EXPECT_FLOAT_EQ (filter->lastRelease, 9.9f);

    set (ID::DecayMode, 0.0f);
    driver->settle();
    EXPECT_FLOAT_EQ (filter->lastRelease, 0.008f);
}

TEST_F (FilterModule, ThreeControlRetriggerDuringReleaseLiftsTheCutoffByAQuarterOfTheSquaredReleaseLevel)
{
    set (ID::EnvType, 0.0f);
    set (ID::DecayMode, 1.0f);
    set (ID::FilterDecay, 1.0f); // release 4.6 s
    // Contour 12 is one octave per unit of envelope level, so envelope levels map directly to
    // octaves of cutoffOffset.
    set (ID::FilterContour, 12.0f);
    driver->settle();

    filter->noteOn (60, 1.0f);
    driver->settle (100);
    filter->noteOff();
    driver->settle (1000); // part way down the release
    // The level is read 1000 samples into the 4.6 s release. The asserts only keep it in a middle
    // range, so the squared term is large enough to see.
    const float releaseLevel = filter->ctrl.env.get_level();
    ASSERT_GT (releaseLevel, 0.3f);
    ASSERT_LT (releaseLevel, 0.95f);

    filter->noteOn (60, 1.0f);
    driver->settle (1);
    const float L = filter->ctrl.env.get_level();
    // For example, a release level of 0.6 adds 0.25 * 0.36 = 0.09 octave, about 5898 units, on top
    // of the current level L. The ±2 absorbs float rounding.
    const float expected = (L + 0.25f * releaseLevel * releaseLevel) * 65536.0f;
    EXPECT_NEAR ((float) filter->ctrl.cutoffOffset, expected, 2.0f);

    // Four-stage envelopes take no such term.
    set (ID::EnvType, 1.0f);
    // One sample after switching to four stages, the extra term is already gone.
    driver->settle (1);
    EXPECT_NEAR ((float) filter->ctrl.cutoffOffset, filter->ctrl.env.get_level() * 65536.0f, 2.0f);
}

TEST_F (FilterModule, VintageDeviationBendsCutoffEmphasisContourAndKeyTracking)
{
    vintage.voiceIndex = 3;
    // voiceIndex selects this voice's drift. The drift factor for index 3 is pinned, so the
    // expectations below rest on a known offset o.
    vintage.offset = vintage.driftFactor() * 1.0f * vintage.scale; // "Vintage" at 1
    const float o = vintage.offset;
    ASSERT_FLOAT_EQ (vintage.driftFactor(), 1.131118f);

    filter->frequencyChanged (1000.0f);
    filter->snapGlides();
    // The base cutoff moves down by o times a fixed proportion of itself, applied once the glide
    // is snapped.
    EXPECT_NEAR (filter->baseCutoff, 1000.0f - 1.098704f * o * 1000.0f, 0.01f);

    filter->emphasisChanged (0.5f);
    EXPECT_NEAR (filter->resonance, 0.5f - 0.189849f * o, 1e-6f);

    filter->contourChanged (60.0f);
    // Contour 60 is 5 octaves before drift, stored in 1/65536-octave units.
    EXPECT_NEAR (filter->ctrl.envelopeAmount, (5.0f + 0.285012f * o) * 65536.0f, 1.0f);

    filter->keyboardControl1Changed (1.0f);
    filter->keyboardControl2Changed (1.0f);
    // Tracking amounts are stored per semitone in 1/65536-octave units: a quarter octave per
    // octave for switch 1 and three quarters for switch 2, each bent by o.
    EXPECT_NEAR (filter->ctrl.keyTracking1, (o / 0.15f * -0.009446f + 0.25f) * 65536.0f / 12.0f, 0.01f);
    EXPECT_NEAR (filter->ctrl.keyTracking2, (o / 0.15f * 0.046473f + 0.75f) * 65536.0f / 12.0f, 0.01f);

    // A cutoff the drift pushes below 14 Hz is held there.
    vintage.offset = 1.0f;
    // With offset 1 the drift formula would give 20 - 1.098704 * 20 ≈ -1.97 Hz, so the 14 Hz floor
    // applies.
    filter->frequencyChanged (20.0f);
    filter->snapGlides();
    EXPECT_FLOAT_EQ (filter->baseCutoff, 14.0f);
}

TEST_F (FilterModule, FilterFmDoublesTheCutoffPerOctaveOfModulation)
{
    // Both flags are set and the coefficients are marked dirty before settling. fmInUse then
    // confirms that the per-sample path was taken.
    filter->fmSwitch.store (true);
    filter->fmActive.store (true);
    filter->markCoefficientsDirty();
    // Modulation of 65536 on every sample is one octave up, so 400 Hz becomes 800 Hz. Below,
    // -65536 gives 200 Hz.
    std::fill (driver->modulation.begin(), driver->modulation.end(), 65536);
    driver->settle (2);
    ASSERT_TRUE (filter->fmInUse);
    EXPECT_NEAR (driver->measuredCutoff (800.0) / 800.0, 1.0, 0.005);

    std::fill (driver->modulation.begin(), driver->modulation.end(), -65536);
    EXPECT_NEAR (driver->measuredCutoff (200.0) / 200.0, 1.0, 0.005);

    // Without per-sample modulation the block factor scales the cutoff instead.
    filter->fmActive.store (false);
    // A factor of 2 applied per block doubles 400 Hz to 800 Hz.
    filter->setModulationFactor (2.0f);
    driver->settle (2);
    ASSERT_FALSE (filter->fmInUse);
    EXPECT_NEAR (driver->measuredCutoff (800.0) / 800.0, 1.0, 0.005);
}

TEST_F (FilterModule, PerSamplePathMatchesTheBlockPath)
{
    set (ID::FilterEmphasis, 0.8f);
    set (ID::FilterType, 1.0f);
    set (ID::FilterContour, 36.0f);
    set (ID::FilterAttack, 0.2f);

    // A second filter with its own vintage gets the same settings, input and modulation. It is
    // driven by hand through the per-sample entry points and must match the driver's sub-block
    // output to 1e-6.
    VintageMod otherVintage;
    Filter other (tree(), voiceRate, clock, otherVintage, macros);
    other.setSampleRate (voiceRate);
    FilterDriver otherDriver (other);
    other.updateParameters (32);
    driver->settle();
    otherDriver.settle();

    for (bool fm : { false, true })
    {
        for (auto* f : { filter.get(), &other })
        {
            f->fmSwitch.store (fm);
            f->fmActive.store (fm);
            f->markCoefficientsDirty();
            f->noteOn (60, 1.0f);
        }

        std::mt19937 rng (7);
        std::uniform_real_distribution<float> u (-0.5f, 0.5f);
        std::vector<float> in (32), blockOut (32);
        for (int b = 0; b < 200; ++b)
        {
            for (auto& x : in)
                x = u (rng);
            for (int i = 0; i < 32; ++i)
                driver->modulation[(size_t) i] = otherDriver.modulation[(size_t) i] = (int32_t) ((i * 4099 + b * 977) % 131072) - 65536;

            driver->subBlock (in.data(), blockOut.data(), 32);

            // Glides, queued parameter changes, then control-rate work run for the whole 32-sample
            // block before any sample is processed.
            other.advanceGlides (32);
            other.processParameterChangeQueue (32);
            other.processControl (32);
            for (int i = 0; i < 32; ++i)
            {
                // samplePosition tells processSample which sample of the block it is on. It goes
                // back to -1 after the block, as in the allocation test.
                other.samplePosition = i;
                const float y = other.processSample (in[(size_t) i]);
                ASSERT_NEAR (y, blockOut[(size_t) i], 1e-6f) << "fm " << fm << " block " << b << " sample " << i;
            }
            other.samplePosition = -1;
        }
    }
}

TEST_F (FilterModule, OnePassChainAndLadderBatchComputeWhatTheStagesComputeOneAfterTheOtherBitForBit)
{
    // processBlock runs the whole chain in one pass; the batch (a ladder alone in its vectors) in
    // three steps; the reference runs each stage over the whole sub-block before the next, the ladder
    // one step at a time. A moving contour, high emphasis, drive on and off, loud noise and sub-blocks
    // of any length: every output sample and every memory the same bits.
    set (ID::FilterEmphasis, 0.9f);
    set (ID::FilterContour, 36.0f);
    set (ID::FilterAttack, 0.2f);

    // This compares bit patterns, so identical NaNs match and +0 and -0 differ.
    const auto sameBits = [] (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; };

    for (const float drive : { 0.0f, 1.0f })
    {
        set (ID::FilterType, drive);
        // Each of the three filters gets its own VintageMod and its own driver; all get the same
        // settings and the same note.
        std::array<VintageMod, 3> vintages;
        std::vector<std::unique_ptr<Filter>> filters;
        std::vector<std::unique_ptr<FilterDriver>> drivers;
        for (auto& v : vintages)
        {
            filters.push_back (std::make_unique<Filter> (tree(), voiceRate, clock, v, macros));
            filters.back()->setSampleRate (voiceRate);
            drivers.push_back (std::make_unique<FilterDriver> (*filters.back()));
            filters.back()->updateParameters (32);
            drivers.back()->settle();
            filters.back()->noteOn (60, 1.0f);
        }
        auto& onePass = *filters[0];
        auto& batched = *filters[1];
        auto& staged = *filters[2];
        // FilterType 1 turns the ladder's drive on and 0 turns it off.
        ASSERT_EQ (onePass.stage.filter.drive, drive != 0.0f);

        std::mt19937 rng (11);
        std::uniform_real_distribution<float> u (-3.0f, 3.0f);
        // Sub-block lengths cycle through this list, including 1 and lengths that are not
        // multiples of 4 or 8.
        constexpr int lengths[] = { 32, 1, 7, 64, 3, 32, 17 };
        for (int b = 0; b < 300; ++b)
        {
            const int n = lengths[b % (int) std::size (lengths)];
            std::vector<float> in ((size_t) n);
            for (auto& x : in)
                x = b % 9 == 8 ? 0.0f : u (rng);

            // Control-rate work runs identically on all three filters before the signal, so all
            // ladders use the same coefficients.
            for (auto* f : { &onePass, &batched, &staged })
            {
                f->advanceGlides (n);
                f->processParameterChangeQueue (n);
                f->processControl (n);
            }

            // work holds 4 * n samples, the four-times upsampled signal. The one-pass chain uses
            // it as scratch, and the staged reference as its ladder-rate buffer.
            std::vector<float> a (in), c (in), s (in), work (4 * (size_t) n);
            onePass.setSignalBuffers (a.data(), work.data(), nullptr);
            onePass.processBlock (n);

            // The batched filter gets no work buffer. beginLadderBatch must report it ready,
            // runLadderBatch steps the array of filters (one here), and finishLadderBatch
            // completes the block in c.
            batched.setSignalBuffers (c.data(), nullptr, nullptr);
            ASSERT_TRUE (batched.beginLadderBatch (n));
            Filter* alone[] { &batched };
            Filter::runLadderBatch (alone, 1);
            batched.finishLadderBatch();

            // The reference runs each stage over the whole sub-block in order: pre-emphasis,
            // linear x4 up, the ladder sample by sample, the FIR x4 down, then de-emphasis.
            staged.preEmphasis.process (s.data(), n);
            staged.stage.upSampler.previous = MiscFncCpp::upsample_x4_linear (work.data(), s.data(), n, staged.stage.upSampler.previous);
            for (auto& x : work)
                x = staged.stage.filter.process_sample_cpp (x);
            MiscFncCpp::downsample_x4_fir4 (s.data(), work.data(), n);
            staged.deEmphasis.process (s.data(), n);

            for (int i = 0; i < n; ++i)
            {
                ASSERT_TRUE (sameBits (a[(size_t) i], s[(size_t) i])) << "one pass, drive " << drive << ", sub-block " << b << ", sample " << i;
                ASSERT_TRUE (sameBits (c[(size_t) i], s[(size_t) i])) << "batch, drive " << drive << ", sub-block " << b << ", sample " << i;
            }
            // Besides output, every memory carried to the next sub-block must match the reference
            // bit for bit.
            for (auto* f : { &onePass, &batched })
            {
                const auto& l = f->stage.filter;
                const auto& r = staged.stage.filter;
                ASSERT_TRUE (sameBits (l.y1, r.y1) && sameBits (l.y2, r.y2) && sameBits (l.y3, r.y3) && sameBits (l.y4, r.y4)
                             && sameBits (l.x1, r.x1) && sameBits (l.gain, r.gain));
                ASSERT_TRUE (sameBits (f->stage.upSampler.previous, staged.stage.upSampler.previous));
                ASSERT_TRUE (sameBits (f->preEmphasis.y1, staged.preEmphasis.y1) && sameBits (f->deEmphasis.y1, staged.deEmphasis.y1)
                             && sameBits (f->preEmphasis.x1, staged.preEmphasis.x1) && sameBits (f->deEmphasis.x1, staged.deEmphasis.x1));
            }
        }
    }
}

TEST_F (FilterModule, ResetClearsSignalMemoriesAndEnvelopeButKeepsTheSetting)
{
    set (ID::FilterContour, 24.0f);
    driver->settle();
    filter->noteOn (60, 1.0f);
    // Running a sine through the chain leaves the signal memories non-zero before the reset.
    driver->sineGain (300.0);
    const float cutoffBefore = filter->baseCutoff;

    filter->reset();
    EXPECT_EQ (filter->ctrl.env.get_stage(), 0u);
    EXPECT_EQ (filter->ctrl.env.get_level(), 0.0f);
    EXPECT_EQ (filter->stage.filter.y4, 0.0f);
    EXPECT_EQ (filter->stage.upSampler.previous, 0.0f);
    EXPECT_EQ (filter->preEmphasis.y1, 0.0f);
    EXPECT_EQ (filter->deEmphasis.x1, 0.0f);
    // reset keeps the base cutoff computed from the settings.
    EXPECT_EQ (filter->baseCutoff, cutoffBefore);

    // Silence in, silence out after a reset.
    std::vector<float> zeros (32, 0.0f), out (32, 1.0f);
    driver->subBlock (zeros.data(), out.data(), 32);
    for (float v : out)
        EXPECT_EQ (v, 0.0f);
}

TEST_F (FilterModule, RenderingAndParameterChangesDoNotAllocate)
{
    if (! krvtest::AllocationProbe::isActive())
        GTEST_SKIP() << "allocations are not counted in this build";

    std::vector<float> in (64, 0.1f), out (64);
    long allocations = 0;

    for (int round = 0; round < 20; ++round)
    {
        // Each round changes frequency, emphasis, envelope type and a tracking switch, so
        // parameter delivery runs inside the probed sub-blocks.
        set (ID::FilterFrequency, 200.0f + 300.0f * (float) round);
        set (ID::FilterEmphasis, 0.05f * (float) round);
        set (ID::EnvType, (float) (round % 2));
        set (ID::KeyboardFilterControl2State, (float) (round % 2));

        // The probe counts while it lives: the noteOn, eight sub-blocks, noteOff and one
        // processSample call of this round.
        krvtest::AllocationProbe probe;
        filter->noteOn (60 + round, 1.0f);
        for (int b = 0; b < 8; ++b)
            driver->subBlock (in.data(), out.data(), 64);
        filter->noteOff();
        // processSample is called on its own with a sample position set, then the position goes
        // back to -1.
        filter->samplePosition = 0;
        filter->processSample (0.1f);
        filter->samplePosition = -1;
        allocations += probe.count() + probe.releases();
    }

    EXPECT_EQ (allocations, 0);
}

TEST_F (FilterModule, OutputStaysFiniteAndNormalThroughResonanceDriveAndSilence)
{
    set (ID::FilterEmphasis, 1.0f);
    set (ID::FilterType, 1.0f);
    set (ID::FilterContour, 120.0f);
    // The lowest cutoff, full emphasis, drive and ten octaves of contour push the ladder toward
    // its limits.
    set (ID::FilterFrequency, 14.0f);
    set (ID::FilterAttack, 0.5f);
    set (ID::FilterDecay, 0.5f);
    set (ID::FilterSustain, 0.2f);
    set (ID::FilterRelease, 0.3f);
    driver->settle();

    std::mt19937 rng (11);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    std::vector<float> in (32), out (32);
    bool clean = true;

    // The loop stops at the first block with a non-finite or subnormal sample. It runs 8000 blocks
    // of loud noise, then 22000 after noteOff.
    for (int b = 0; b < 30000 && clean; ++b)
    {
        if (b == 0)
            filter->noteOn (48, 1.0f);
        if (b == 8000)
            filter->noteOff();

        // Loud noise while the note is held, then the voice's seed pulses only.
        for (int i = 0; i < 32; ++i)
            in[(size_t) i] = b < 8000 ? 4.0f * u (rng) : 0.0f;
        in[0] += 5e-10f;
        in[16] += -1e-10f;

        driver->subBlock (in.data(), out.data(), 32);
        clean = krvtest::allFiniteAndNormal (out.data(), out.size());
    }

    EXPECT_TRUE (clean);
}

TEST (FilterEmphasis, PreEmphasisShelvesUpAndDeEmphasisRollsOffAboveNineKilohertz)
{
    const float rate = 88200.0f;
    // The section is taken by value, so each measurement starts from its given state. It is
    // designed for the rate, filters a 0.25 sine, and measures the second half so the start-up
    // transient is ignored.
    auto gainDb = [rate] (FirstOrderSection s, double f)
    {
        s.design (rate);
        std::vector<float> x (32768);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = (float) (0.25 * std::sin (2.0 * krvtest::pi * f * (double) i / rate));
        s.process (x.data(), (long) x.size());
        return krvtest::toDb (krvtest::sineAmplitude (x.data() + 16384, 16384, f / rate) / 0.25);
    };

    const FirstOrderSection pre { 1.0f, 1.1764705f, 1.0f, 0.35294119f, 10000.0f };
    const FirstOrderSection de { 1.0f, 0.0f, 1.0f, 1.1111112f, 10000.0f };

    EXPECT_NEAR (gainDb (pre, 50.0), 0.0, 0.01);
    EXPECT_NEAR (gainDb (pre, 40000.0), 10.46, 0.3); // high shelf, p1 / q1 = 3.33
    EXPECT_NEAR (gainDb (de, 50.0), 0.0, 0.01);
    EXPECT_NEAR (gainDb (de, 9000.0), -3.01, 0.3);   // its pole
    EXPECT_LT (gainDb (de, 30000.0), -9.0);
}

TEST_F (FilterModule, ConstantInputPassesTheWholeChainAtUnityGain)
{
    // A constant 0.5 through 400 blocks at the default settings must come out unchanged to 1e-4.
    // So pre-emphasis, ladder and de-emphasis together pass DC at unity gain.
    std::vector<float> in (32, 0.5f), out (32);
    for (int b = 0; b < 400; ++b)
        driver->subBlock (in.data(), out.data(), 32);
    for (float v : out)
        EXPECT_NEAR (v, 0.5f, 1e-4f);
}

TEST_F (FilterModule, ChangesFromAHostThreadWaitForTheModulesDrain)
{
    // set runs on another thread. Right after join, resonance is still 0 and the envelope still
    // four-stage; only settle applies the changes.
    std::thread host ([this] {
        set (ID::FilterEmphasis, 0.6f);
        set (ID::EnvType, 0.0f);
    });
    host.join();

    EXPECT_EQ (filter->resonance, 0.0f);
    EXPECT_TRUE (filter->ctrl.fourStage);

    driver->settle();
    EXPECT_FLOAT_EQ (filter->resonance, 0.6f);
    EXPECT_FALSE (filter->ctrl.fourStage);
}
