// The voice's amplifier (Vca, VcaEnv): envelope times, saturation, high-pass, limits.
#include "VoiceModuleRig.h"
#include "support/AllocationProbe.h"
#include "synth/ParameterIDs.h"
#include "synth/Vca.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
namespace ID = ParameterIDs;

// Owns one Vca built at the 88.2 kHz voice rate over the rig's parameter tree. The two 64-sample
// vectors below serve as its envelope and signal buffers, so no sub-block may be longer than 64;
// the tests use 8, 32 and 64.
struct VcaModule : ::testing::Test, krvtest::VoiceModuleRig
{
    void SetUp() override
    {
        // The parameters are set before the amplifier is built, so it starts with a four-stage
        // envelope, full sustain and very short times instead of the tree's defaults.
        set (ID::EnvType, 1.0f);
        set (ID::DecayMode, 0.0f);
        set (ID::VcaAttack, 0.001f);
        set (ID::VcaDecay, 0.008f);
        set (ID::VcaSustain, 1.0f);
        set (ID::VcaRelease, 0.008f);

        vca = std::make_unique<Vca> (tree(), voiceRate, clock, macros);
        // The rate and the lent buffers have to be in place before settle, because settle already
        // runs processBlock over those buffers.
        vca->setSampleRate (voiceRate);
        vca->setSignalBuffers (envelope.data(), signal.data());
        vca->updateParameters (32);
        settle();
    }

    /** One sub-block of m samples through the amplifier, as the voice's block path runs it. */
    void subBlock (const float* in, float* out, int m)
    {
        // Queued parameter changes are drained before the sub-block is processed, so a value set
        // between sub-blocks applies from the next one on.
        vca->processParameterChangeQueue (m);
        std::copy (in, in + m, signal.begin());
        vca->processBlock (m);
        std::copy (signal.begin(), signal.begin() + m, out);
    }

    // Forty silent sub-blocks of 32 samples are 1280 samples, about 14.5 ms at the voice rate.
    // That lets changes queued by set arrive without any signal going through.
    void settle (int subBlocks = 40)
    {
        std::vector<float> zeros (32, 0.0f), out (32);
        for (int i = 0; i < subBlocks; ++i)
            subBlock (zeros.data(), out.data(), 32);
    }

    // Runs silent sub-blocks of m samples while the envelope stays in the given stage. The count
    // grows in steps of m, so it is rounded up to a multiple of m. Once the count passes
    // maxSeconds it returns -1, so a stage that never ends cannot hang the test.
    long samplesUntilStageLeaves (uint32_t stage, int m, double maxSeconds)
    {
        std::vector<float> zeros ((size_t) m, 0.0f), out ((size_t) m);
        long t = 0;
        while (vca->vcaEnv.env.get_stage() == stage)
        {
            subBlock (zeros.data(), out.data(), m);
            t += m;
            if (t > (long) (maxSeconds * voiceRate))
                return -1;
        }
        return t;
    }

    /** Amplitude of a sine of amplitude a at f Hz over the second half of n samples, in sub-blocks of 32. */
    double sineGain (double f, double a = 0.5, int n = 65536)
    {
        std::vector<float> in ((size_t) n), out ((size_t) n);
        for (int i = 0; i < n; ++i)
            in[(size_t) i] = (float) (a * std::sin (2.0 * krvtest::pi * f * i / voiceRate));
        for (int p = 0; p < n; p += 32)
            subBlock (in.data() + p, out.data() + p, 32);
        // Only the second half is measured, so the high-pass has settled from its start. Dividing
        // by a turns the amplitude into a gain.
        return krvtest::sineAmplitude (out.data() + n / 2, (size_t) n / 2, f / voiceRate) / a;
    }

    std::vector<float> envelope = std::vector<float> (64), signal = std::vector<float> (64);
    std::unique_ptr<Vca> vca;
};
} // namespace

TEST_F (VcaModule, AttackReachesItsPeakInTheTabledTime)
{
    // Each pair is an attack knob setting and the seconds the envelope should spend in its attack
    // stage.
    const std::pair<float, double> cases[] = { { 1.0f, 0.6 }, { 0.2f, 0.14 }, { 3.0f, 1.0 }, { 0.5f, 0.335 }, { 5.0f, 3.25 } };

    for (auto [setting, seconds] : cases)
    {
        set (ID::VcaAttack, setting);
        settle();
        // reset clears the level left by the previous case, so every attack starts from zero.
        vca->reset();
        vca->noteOn (60, 1.0f);
        // The tolerance below is 1% of the expected time plus one 8-sample step. For example, for
        // 5.0 it allows 3.25 s ± (0.0325 + 0.00009) s.
        const long t = samplesUntilStageLeaves (KRV_AdsrRC::attack, 8, 10.0);
        // Long segments are a little off their time: the per-sample factor is single precision.
        EXPECT_NEAR (t / (double) voiceRate, seconds, seconds * 0.01 + 8.0 / voiceRate) << "attack " << setting;
        // Leaving the attack stage has to mean the level reached its peak of 1.
        EXPECT_NEAR (vca->getEnvelopeLevel(), 1.0f, 1e-3f);
    }
}

TEST_F (VcaModule, DecayAndReleaseFollowTheTablesAndSwitches)
{
    struct Case
    {
        float envType, decayMode, decay, release;
        double decaySeconds, releaseSeconds;
    };
    // The decay-release table takes a knob at 0.2 to 0.65 s and one at 1.0 to 1.9 s.
    const Case cases[] = {
        { 1.0f, 0.0f, 0.2f, 1.0f, 0.65, 1.9 },   // four stages: the release table
        { 1.0f, 0.0f, 0.2f, 0.008f, 0.65, 0.1 }, // ... never below 0.1 s
        { 0.0f, 0.0f, 1.0f, 5.0f, 1.9, 0.1 },    // three controls: the short release whatever the knob says
        { 0.0f, 1.0f, 1.0f, 5.0f, 1.9, 1.9 },    // three controls, decay mode: the decay time
    };

    for (const auto& c : cases)
    {
        set (ID::EnvType, c.envType);
        set (ID::DecayMode, c.decayMode);
        set (ID::VcaDecay, c.decay);
        set (ID::VcaRelease, c.release);
        set (ID::VcaSustain, 0.5f);
        settle();
        // lastRelease is the release time in seconds that the amplifier took from the switches and
        // the knob. It is checked before any note is played.
        EXPECT_FLOAT_EQ (vca->lastRelease, (float) c.releaseSeconds);

        vca->reset();
        vca->noteOn (60, 1.0f);
        // This only skips the attack; its length is not checked in this test.
        samplesUntilStageLeaves (KRV_AdsrRC::attack, 8, 1.0);
        const long decaySamples = samplesUntilStageLeaves (KRV_AdsrRC::decay, 8, 10.0);
        // To within 0.01 of the sustain level from the peak: the curve's 1% point, from a distance of 0.51.
        const double decaySeconds = c.decaySeconds * std::log (0.01 / 0.51) / std::log (0.01);
        // The factor ln(0.01/0.51)/ln(0.01) is 0.854. A 0.65 s table time therefore gives about
        // 0.555 s, and 1.9 s gives about 1.62 s.
        EXPECT_NEAR (decaySamples / (double) voiceRate, decaySeconds, decaySeconds * 0.005 + 8.0 / voiceRate) << "case " << &c - cases;

        vca->noteOff();
        const long t = samplesUntilStageLeaves (KRV_AdsrRC::release, 8, 60.0);
        // From 0.5 toward -0.0001, stopping at 0: ln(0.5001 / 0.0001) / ln(10000) of the release time.
        const double expected = c.releaseSeconds * std::log (0.5001 / 0.0001) / std::log (10000.0);
        // The factor ln(5001)/ln(10000) is 0.925. So the 1.9 s release ends after about 1.76 s,
        // and the 0.1 s floor after about 0.092 s.
        EXPECT_NEAR (t / (double) voiceRate, expected, expected * 0.005 + 8.0 / voiceRate) << "case " << &c - cases;
        // An envelope that has left its release stage must count as idle.
        EXPECT_TRUE (vca->isIdle());
    }
}

TEST_F (VcaModule, SaturationBendsOnlyLevelsAboveNineTenths)
{
    // EXPECT_EQ, not a tolerance: up to 0.9 saturate must return its input exactly.
    EXPECT_EQ (Vca::saturate (0.5f), 0.5f);
    EXPECT_EQ (Vca::saturate (0.9f), 0.9f);
    EXPECT_NEAR (Vca::saturate (1.0f), 0.948f, 1e-6f);

    // Rendered: a 1 kHz tone through a full sustain comes out at 0.948 of its amplitude, at half sustain at 0.5.
    vca->noteOn (60, 1.0f);
    // A hundred sub-blocks (3200 samples) let SetUp's short attack and decay end in sustain at
    // level 1.
    settle (100);
    ASSERT_EQ (vca->vcaEnv.env.get_stage(), (uint32_t) KRV_AdsrRC::sustain);
    // A full sustain level of 1 becomes 0.948 after saturate. The 1 kHz tone lies far above the
    // high-pass corner, so the gain shows only the saturation.
    EXPECT_NEAR (sineGain (1000.0), 0.948, 0.002);

    set (ID::VcaSustain, 0.5f);
    settle (200); // the level glides to the new sustain over the decay time, ending within 1% of the distance
    EXPECT_NEAR (sineGain (1000.0), 0.5, 0.01);
    // The rendered gain equals the envelope level itself: 0.5 lies below the bend, so nothing is
    // saturated.
    EXPECT_NEAR (sineGain (1000.0), vca->getEnvelopeLevel(), 0.002);
}

TEST_F (VcaModule, HighPassCornerIsTwentySevenHertz)
{
    // At 44.1 kHz the first-order coefficients are checked directly. b1 = -b0 puts a zero at DC.
    // The voice rate is restored before anything is rendered.
    vca->setSampleRate (44100.0f);
    EXPECT_NEAR (vca->highPass.b0, 0.99808025f, 1e-7f);
    EXPECT_NEAR (vca->highPass.b1, -0.99808025f, 1e-7f);
    EXPECT_NEAR (vca->highPass.a1, -0.99616051f, 1e-7f);
    vca->setSampleRate (voiceRate);

    // Half sustain keeps the level below the 0.9 bend, so the gain ratios below show only the
    // high-pass.
    set (ID::VcaSustain, 0.5f);
    settle();
    vca->noteOn (60, 1.0f);
    settle (100);

    // Gains are taken relative to 2 kHz, deep in the passband. The low tones use 262144 samples,
    // so the measured half still holds about 40 cycles at 27 Hz and 20 at 13.5 Hz.
    const double pass = sineGain (2000.0);
    EXPECT_NEAR (krvtest::toDb (sineGain (27.0, 0.5, 262144) / pass), -3.01, 0.1);
    EXPECT_NEAR (krvtest::toDb (sineGain (13.5, 0.5, 262144) / pass), -6.99, 0.2); // 6 dB per octave below
    // A first-order high-pass at 200 Hz with a 27 Hz corner gives 10·log10(1 + (27/200)²) = 0.08
    // dB of loss.
    EXPECT_NEAR (krvtest::toDb (sineGain (200.0) / pass), -0.08, 0.05);

    // A constant input settles to nothing.
    std::vector<float> ones (32, 1.0f), out (32);
    // 16000 samples are about 0.18 s. That is some thirty time constants of a 27 Hz corner (about
    // 5.9 ms each), so the step response has died away.
    for (int b = 0; b < 500; ++b)
        subBlock (ones.data(), out.data(), 32);
    EXPECT_LT (std::fabs (out[31]), 1e-6f);
}

TEST_F (VcaModule, OutputIsLimitedToExactlyPlusMinusOne)
{
    // At full sustain, an input of amplitude 4 drives the output well past ±1.
    vca->noteOn (60, 1.0f);
    settle (100);

    std::vector<float> in (32), out (32);
    float lo = 0.0f, hi = 0.0f;
    for (int b = 0; b < 200; ++b)
    {
        for (int i = 0; i < 32; ++i)
            in[(size_t) i] = 4.0f * (float) std::sin (2.0 * krvtest::pi * 500.0 * (b * 32 + i) / voiceRate);
        subBlock (in.data(), out.data(), 32);
        for (float v : out)
        {
            lo = std::min (lo, v);
            hi = std::max (hi, v);
        }
    }
    // Exact equality: the peaks must reach the limits and never go past them.
    EXPECT_EQ (hi, 1.0f);
    EXPECT_EQ (lo, -1.0f);
}

TEST_F (VcaModule, PerSamplePathMatchesTheBlockPath)
{
    set (ID::VcaAttack, 0.2f);
    set (ID::VcaSustain, 0.6f);
    // The second amplifier has no signal buffer of its own. It is driven only through
    // prepareSampleEnvelope and processSample, and its output is compared with the block path of
    // vca.
    Vca other (tree(), voiceRate, clock, macros);
    other.setSampleRate (voiceRate);
    std::vector<float> otherEnvelope (64);
    other.setSignalBuffers (otherEnvelope.data(), nullptr);
    other.updateParameters (32);
    settle();
    // The second amplifier's queue is drained the same 40 times that settle drains vca's, so both
    // start from the same parameters.
    for (int i = 0; i < 40; ++i)
        other.processParameterChangeQueue (32);

    vca->noteOn (60, 1.0f);
    other.noteOn (60, 1.0f);
    std::vector<float> in (32), out (32);

    for (int b = 0; b < 2000; ++b)
    {
        // The key is released after 48000 samples (about 0.54 s), so the release stage is compared
        // as well.
        if (b == 1500)
        {
            vca->noteOff();
            other.noteOff();
        }
        // The 0.3 offset gives the high-pass a DC term to remove on both paths.
        for (int i = 0; i < 32; ++i)
            in[(size_t) i] = 1.5f * (float) std::sin (0.05 * (b * 32 + i)) + 0.3f;
        subBlock (in.data(), out.data(), 32);

        other.processParameterChangeQueue (32);
        other.prepareSampleEnvelope (32);
        for (int i = 0; i < 32; ++i)
        {
            // samplePosition picks which sample of the prepared envelope processSample uses.
            // Afterwards it goes back to -1, the value reset leaves it at.
            other.samplePosition = i;
            ASSERT_NEAR (other.processSample (in[(size_t) i]), out[(size_t) i], 1e-6f) << "block " << b << " sample " << i;
        }
        other.samplePosition = -1;
    }
}

TEST_F (VcaModule, RetriggerStartsFromTheCurrentLevelAndResetMakesItIdle)
{
    // With a 3 s release, 500 sub-blocks (about 0.18 s) into the release the level is still well
    // above zero.
    set (ID::VcaRelease, 3.0f);
    settle();
    vca->noteOn (60, 1.0f);
    settle (100);
    vca->noteOff();
    settle (500);
    const float level = vca->getEnvelopeLevel();
    ASSERT_GT (level, 0.1f);

    vca->noteOn (62, 1.0f);
    // A new key during the release restarts the attack from the current level rather than from
    // zero, so the output does not jump.
    EXPECT_EQ (vca->vcaEnv.env.get_stage(), (uint32_t) KRV_AdsrRC::attack);
    EXPECT_NEAR (vca->getEnvelopeLevel(), level, 1e-6f);

    // reset clears the envelope, the high-pass memory and the sample position together.
    vca->reset();
    EXPECT_TRUE (vca->isIdle());
    EXPECT_EQ (vca->getEnvelopeLevel(), 0.0f);
    EXPECT_EQ (vca->highPass.y1, 0.0f);
    EXPECT_EQ (vca->samplePosition, -1);
}

TEST_F (VcaModule, RenderingAndParameterChangesDoNotAllocate)
{
    if (! krvtest::AllocationProbe::isActive())
        GTEST_SKIP() << "allocations are not counted in this build";

    std::vector<float> in (64, 0.3f), out (64);
    long allocations = 0;

    for (int round = 0; round < 20; ++round)
    {
        // Every round changes the attack, the release and both switches, so the amplifier
        // recomputes its times between notes.
        set (ID::VcaAttack, 0.01f * (float) (round + 1));
        set (ID::VcaRelease, 0.2f * (float) (round + 1));
        set (ID::DecayMode, (float) (round % 2));
        set (ID::EnvType, (float) ((round / 2) % 2));

        // The probe is made after the set calls, so it counts the delivery of the changes in
        // subBlock and the audio work, not the editor-side setting.
        krvtest::AllocationProbe probe;
        vca->noteOn (60, 1.0f);
        for (int b = 0; b < 8; ++b)
            subBlock (in.data(), out.data(), 64);
        vca->noteOff();
        // Goes through the per-sample path once as well, inside the same counting window.
        vca->prepareSampleEnvelope (64);
        vca->samplePosition = 3;
        vca->processSample (0.2f);
        vca->samplePosition = -1;
        // Allocations and releases both count; the total has to stay zero.
        allocations += probe.count() + probe.releases();
    }

    EXPECT_EQ (allocations, 0);
}

TEST_F (VcaModule, OutputStaysFiniteAndNormalUntilTheEnvelopeEnds)
{
    set (ID::VcaAttack, 0.2f);
    set (ID::VcaRelease, 0.4f);
    settle();
    vca->noteOn (60, 1.0f);

    std::vector<float> in (32), out (32);
    bool clean = true;
    int b = 0;
    // The loop ends after 20000 sub-blocks, at the first unclean sub-block, or once the voice is
    // idle after the key goes up.
    for (; b < 20000 && clean && ! (b > 3000 && vca->isIdle()); ++b)
    {
        if (b == 3000)
            vca->noteOff();
        for (int i = 0; i < 32; ++i)
            in[(size_t) i] = b < 3000 ? 2.0f * (float) std::sin (0.01 * (b * 32 + i)) : 0.0f;
        // These tiny offsets keep the high-pass memory close to the subnormal range once the input
        // goes silent. allFiniteAndNormal rejects any subnormal that reaches the output.
        in[0] += 5e-10f;
        in[16] += -1e-10f;
        subBlock (in.data(), out.data(), 32);
        clean = krvtest::allFiniteAndNormal (out.data(), out.size());
    }

    EXPECT_TRUE (clean) << "at sub-block " << b;
    // The loop has to have stopped because the envelope ended, not because it ran out of
    // sub-blocks.
    EXPECT_TRUE (vca->isIdle());
}
