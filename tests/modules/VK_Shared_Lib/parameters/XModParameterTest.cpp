// Modulated engine parameters (XModParameter, XLfo, XAdsr): ramps, LFO and envelope offsets, clamping, forms.
#include "support/XModFixture.h"
#include "synth/ParameterIDs.h"
#include "VK_Shared_Lib/parameters/VK_AudioThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>
#include <vector>

using krvtest::XModTestModule;
using krvtest::XModTestProcessor;
using vantik::ryn::mppi::TimeUnit;

namespace
{
constexpr double twoPi = 6.283185307179586;

template <typename ParameterType>
struct XModFixtureBase : ::testing::Test
{
    TimeUnit clock;
    XModTestProcessor proc { clock };
    vantik::MacroManager macros { proc.tree };
    XModTestModule<ParameterType> module { proc.tree, 48000.0f, clock, macros };

    XModFixtureBase() { settle(); }

    /** Lets pending sub-parameter changes and their ramps arrive (zero-length blocks move no modulator). */
    void settle (int blocks = 8)
    {
        for (int i = 0; i < blocks; ++i)
            module.block (0);
    }

    void set (const char* id, float value) { proc.set (id, value); }

    double lfoPhase (vantik::XModParameter& p) { return p.xlfo.lfo.use_osc().do_get_phase(); }
};

using XModFixture = XModFixtureBase<KRV_XModParameter>;
using XModBaseClassFixture = XModFixtureBase<vantik::XModParameter>;
} // namespace

// The first queue's tick re-queues the ramping parameter on the second queue, which the same drain
// empties: the first block takes two of the four ramp steps (0.1 ms at 48 kHz), later blocks one each.
TEST_F (XModFixture, HostChangeRampsToTheTargetInFourTicksThenLeavesTheQueues)
{
    EXPECT_FLOAT_EQ (module.deliveredAdd, 0.5f);
    EXPECT_EQ (module.firstQueued() + module.secondQueued(), 0);

    set ("Add", 0.9f);
    set ("Add", 0.9f);
    EXPECT_EQ (module.firstQueued(), 1) << "a parameter waits in a queue only once";

    const float expected[] = { 0.7f, 0.8f, 0.9f };
    for (auto e : expected)
    {
        module.block (480);
        EXPECT_NEAR (module.deliveredAdd, e, 1e-5f);
    }

    const auto deliveries = module.deliveries;
    settle (3);
    EXPECT_EQ (module.deliveries, deliveries) << "nothing moves: no further delivery";
    EXPECT_EQ (module.firstQueued() + module.secondQueued(), 0);
}

TEST_F (XModFixture, LfoAddsToTheBaseWithItsDepth)
{
    set ("AddLfoDepth", 0.3f); // sine, 1 beat = 0.5 s at 120 BPM
    settle();
    module.noteOn (60, 1.0f);

    double maxError = 0.0;
    for (int k = 1; k <= 60; ++k)
    {
        module.block (480);
        const auto expected = 0.5 + 0.3 * std::sin (twoPi * k * 480.0 / 24000.0);
        maxError = std::max (maxError, std::abs (module.deliveredAdd - expected));
        EXPECT_EQ (module.secondQueued(), 1) << "a moving parameter keeps itself queued, once";
    }

    EXPECT_LT (maxError, 0.01);
}

TEST_F (XModFixture, ResultIsClampedToTheHostRange)
{
    set ("AddLfoShape", 2.0f); // square: +1 in the first half of the period
    set ("AddLfoDepth", 0.8f);
    settle();
    module.noteOn (60, 1.0f);

    module.block (480);
    EXPECT_FLOAT_EQ (module.deliveredAdd, 1.0f) << "0.5 + 0.8 clamps to 1";

    for (int k = 0; k < 30; ++k)
        module.block (480);
    EXPECT_FLOAT_EQ (module.deliveredAdd, 0.0f) << "0.5 - 0.8 clamps to 0";
}

TEST_F (XModFixture, ExponentAndFactorForms)
{
    for (auto* id : { "ExpLfoShape", "FacLfoShape" })
        set (id, 2.0f);
    for (auto* id : { "ExpLfoDepth", "FacLfoDepth" })
        set (id, 1.0f);
    settle();
    module.noteOn (60, 1.0f);

    module.block (480);
    EXPECT_FLOAT_EQ (module.deliveredExp, 4.0f) << "2 * 2^1";
    EXPECT_FLOAT_EQ (module.deliveredFac, 4.0f) << "2 * (1 + 1)";

    for (int k = 0; k < 30; ++k)
        module.block (480);
    EXPECT_FLOAT_EQ (module.deliveredExp, 1.0f) << "2 * 2^-1";
    EXPECT_FLOAT_EQ (module.deliveredFac, 0.5f) << "2 * 0 is below the range: its start";
}

TEST_F (XModFixture, NegativeOrTinyDepthContributesNothingAndStandsStill)
{
    for (float depth : { -0.5f, 0.001f })
    {
        set ("AddLfoDepth", depth);
        settle();
        module.noteOn (60, 1.0f);
        module.add.xlfo.lfo.set_phase (0.1);

        for (int k = 0; k < 5; ++k)
            module.block (480);

        EXPECT_FLOAT_EQ (module.deliveredAdd, 0.5f) << depth;
        if (depth > 0.0f)
        {
            EXPECT_DOUBLE_EQ (lfoPhase (module.add), 0.1) << "an inactive LFO does not advance";
        }
    }

    // Switching it on restarts the waveform at phase 0.
    set ("AddLfoDepth", 0.5f);
    module.block (0);
    EXPECT_DOUBLE_EQ (lfoPhase (module.add), 0.0);
}

TEST_F (XModFixture, EnvelopeScalesWithAmountAndVelocity)
{
    set ("AddEnvAmp", 0.4f);
    set ("AddEnvAttack", 1.0f); // 0.5 s at 120 BPM: 24000 samples
    settle();
    module.noteOn (60, 1.0f);

    for (int k = 1; k <= 10; ++k)
    {
        module.block (480);
        EXPECT_NEAR (module.deliveredAdd, 0.5f + 0.4f * 0.02f * (float) k, 1e-5f);
    }

    // Velocity sensitivity 0.5 at velocity 0.2 scales the amount by 0.6; the attack restarts from where it is.
    set ("AddEnvVelo", 0.5f);
    settle(); // zero-length blocks still move a running envelope by one sample each
    const auto from = module.add.xadsr.env.value;
    EXPECT_NEAR (from, 0.2, 0.001);
    module.noteOn (61, 0.2f);
    module.block (480);
    const double env = from + (1.0 - from) * 480.0 / 24000.0;
    EXPECT_NEAR (module.deliveredAdd, 0.5 + 0.4 * 0.6 * env, 1e-5);

    // Note-off in the attack starts the release at once; an idle envelope stays idle.
    EXPECT_EQ (module.exponent.xadsr.env.section, vantik::ryn::dsp::AdsrLin::attack);
    module.exponent.xadsr.env.clear();
    module.noteOff();
    EXPECT_EQ (module.add.xadsr.env.section, vantik::ryn::dsp::AdsrLin::release);
    EXPECT_EQ (module.exponent.xadsr.env.section, vantik::ryn::dsp::AdsrLin::idle);
    module.noteOff();
    EXPECT_EQ (module.add.xadsr.env.section, vantik::ryn::dsp::AdsrLin::release);
}

TEST_F (XModFixture, TinyEnvelopeAmountStandsStillUntilRaised)
{
    set ("AddEnvAmp", 0.01f);
    settle();
    module.noteOn (60, 1.0f);
    EXPECT_EQ (module.secondQueued(), 0) << "nothing active: the note does not queue the parameter";

    for (int k = 0; k < 5; ++k)
        module.block (480);
    EXPECT_EQ (module.add.xadsr.env.value, 0.0);
    EXPECT_FLOAT_EQ (module.deliveredAdd, 0.5f);

    set ("AddEnvAmp", 0.5f);
    module.block (0);
    EXPECT_TRUE (module.add.isQueued.load()) << "raising the amount while ticking queues the parameter";
}

TEST_F (XModFixture, TempoSyncChangesTheRate)
{
    set ("AddLfoShape", 3.0f); // rising ramp: delivered value = 0.5 + 0.5 (2p - 1) = phase
    set ("AddLfoDepth", 0.5f);
    settle();
    module.noteOn (60, 1.0f);

    for (int k = 0; k < 10; ++k)
        module.block (480);
    EXPECT_NEAR (module.deliveredAdd, 0.2f, 1e-5f) << "1 beat at 120 BPM: 0.5 s";

    clock.set_host_bpm (60.0f);
    EXPECT_NEAR (module.deliveredAdd, 0.2f, 1e-5f) << "not synced: still 120 BPM";
    clock.set_is_synced (true);

    for (int k = 0; k < 10; ++k)
        module.block (480);
    EXPECT_NEAR (module.deliveredAdd, 0.3f, 1e-5f) << "1 beat at 60 BPM: 1 s";

    // Envelope times follow the clock as well.
    set ("AddEnvAttack", 2.0f);
    settle();
    EXPECT_FLOAT_EQ (module.add.xadsr.env.attack_time, 2.0f);
    clock.set_host_bpm (120.0f);
    EXPECT_FLOAT_EQ (module.add.xadsr.env.attack_time, 1.0f);
}

// A notification that leaves the tempo as it was passes over envelope and fade-in times that stand
// still, but a waiting value and a running ramp move on at each one, as at a changed tempo: the
// times after a restore, which sends several such notifications, are the ones they always were.
TEST_F (XModFixture, UnchangedTempoStillMovesWaitingValuesAndRampsOfTimes)
{
    clock.set_host_bpm (90.0f); // not synced: the clock stays at 120 BPM, half a second a beat
    const float attackBefore = module.add.xadsr.env.attack_time;
    const float fadeBefore = module.add.xlfo.fade_time;
    set ("AddEnvAttack", 2.0f);
    set ("AddLfoFadeIn", 1.0f);

    for (int step = 1; step <= 6; ++step) // four ramp steps at 48 kHz, then the targets stay
    {
        clock.set_host_bpm (90.0f);
        const float part = (float) std::min (step, 4) / 4.0f;
        EXPECT_NEAR (module.add.xadsr.env.attack_time, attackBefore + (1.0f - attackBefore) * part, 1e-5f) << step;
        EXPECT_NEAR (module.add.xlfo.fade_time, fadeBefore + (0.5f - fadeBefore) * part, 1e-5f) << step;
    }

    settle();
    EXPECT_FLOAT_EQ (module.add.xadsr.env.attack_time, 1.0f);
    EXPECT_FLOAT_EQ (module.add.xlfo.fade_time, 0.5f);
}

TEST_F (XModFixture, FadeInRisesSixtyDecibelsOverItsTime)
{
    module.setSampleRate (44100.0f);
    set ("AddLfoShape", 2.0f); // square: +1 for the first 0.25 s
    set ("AddLfoRate", 256.0f);
    set ("AddLfoDepth", 0.5f);
    set ("AddLfoFadeIn", 1.0f); // 0.5 s: 22050 samples
    settle();
    module.noteOn (60, 1.0f);

    module.block (0);
    EXPECT_NEAR (module.deliveredAdd, 0.5f + 0.5f * 0.001f, 1e-6f);

    for (int k = 0; k < 25; ++k)
        module.block (441);
    EXPECT_NEAR (module.deliveredAdd - 0.5f, 0.5f * std::sqrt (0.001f), 1e-4f) << "half the time: -30 dB";

    for (int k = 0; k < 25; ++k)
        module.block (441);
    EXPECT_NEAR (module.deliveredAdd, 1.0f, 1e-4f);

    // With no fade-in the factor is 1 at once.
    set ("AddLfoFadeIn", 0.0f);
    settle();
    module.noteOn (60, 1.0f);
    module.block (0);
    EXPECT_FLOAT_EQ (module.deliveredAdd, 1.0f);
}

TEST_F (XModFixture, ResyncSetsThePhaseAtNoteOnUnlessFreeRunning)
{
    set ("AddLfoDepth", 0.5f);
    set ("AddLfoResync", 0.25f);
    settle();

    module.noteOn (60, 1.0f);
    module.block (0);
    EXPECT_NEAR (module.deliveredAdd, 1.0f, 1e-5f) << "a sine at phase 0.25 is at its peak";

    set ("AddLfoResync", 1.0f); // "Off"
    settle();
    for (int k = 0; k < 7; ++k)
        module.block (480);
    const auto phase = lfoPhase (module.add);
    module.noteOn (62, 1.0f);
    EXPECT_DOUBLE_EQ (lfoPhase (module.add), phase);
}

TEST_F (XModFixture, ShapeChangeKeepsThePhase)
{
    set ("AddLfoShape", 3.0f);
    set ("AddLfoDepth", 0.5f);
    settle();
    module.noteOn (60, 1.0f);
    for (int k = 0; k < 10; ++k)
        module.block (480);
    ASSERT_NEAR (module.deliveredAdd, 0.2f, 1e-5f);

    set ("AddLfoShape", 5.0f); // falling ramp: the same oscillator with the sign flipped
    module.block (0);
    EXPECT_EQ (module.add.xlfo.lfo.get_type(), 3);
    EXPECT_EQ (module.add.xlfo.shape_sign, -1.0f);
    EXPECT_NEAR (module.deliveredAdd, 0.8f, 1e-5f);

    set ("AddLfoShape", 2.0f);
    module.block (0);
    EXPECT_NEAR (lfoPhase (module.add), 0.2, 1e-9);
    EXPECT_FLOAT_EQ (module.deliveredAdd, 1.0f);
}

TEST_F (XModFixture, ModulatorsAdvanceOncePerDrainEvenWhenTickedFromBothQueues)
{
    set ("AddLfoDepth", 0.5f);
    settle();
    module.noteOn (60, 1.0f);
    module.block (480);
    module.terminateXMod();
    module.block (480);
    ASSERT_EQ (module.firstQueued() + module.secondQueued(), 0);
    const auto phase = lfoPhase (module.add);

    // A host change puts the parameter on the first queue; its tick there re-queues it on the
    // second, which the same drain empties.
    set ("Add", 0.6f);
    module.startTickingXMod();
    ASSERT_EQ (module.firstQueued(), 1);
    ASSERT_EQ (module.secondQueued(), 0);

    for (int k = 1; k <= 3; ++k)
    {
        module.block (480);
        EXPECT_NEAR (lfoPhase (module.add), phase + 0.02 * k, 1e-9);
    }

    // Host changes while it waits in the second queue ride along with it.
    set ("Add", 0.4f);
    EXPECT_EQ (module.firstQueued(), 0);
    EXPECT_EQ (module.secondQueued(), 1);
}

TEST_F (XModFixture, LockedHostParameterIsIgnored)
{
    auto* host = proc.tree.getParameter ("Add");
    vantik::ProcessorParameterBase::of (host)->locked = true;

    module.add.parameterValueChanged (0, 0.9f); // what a listener hears when a refused value is announced
    set ("Add", 0.9f);
    EXPECT_EQ (module.firstQueued(), 0);
    settle();
    EXPECT_FLOAT_EQ (module.deliveredAdd, 0.5f);

    vantik::ProcessorParameterBase::of (host)->locked = false;
    set ("Add", 0.9f);
    settle();
    EXPECT_FLOAT_EQ (module.deliveredAdd, 0.9f);
}

TEST_F (XModFixture, TerminatedModulatorsStandStillButTheBaseStillArrives)
{
    set ("AddLfoShape", 3.0f);
    set ("AddLfoDepth", 0.25f);
    set ("AddEnvAmp", 0.2f);
    set ("AddEnvAttack", 1.0f);
    settle();
    module.noteOn (60, 1.0f);
    for (int k = 0; k < 5; ++k)
        module.block (480);

    module.terminateXMod();
    const auto phase = lfoPhase (module.add);
    const auto env = module.add.xadsr.env.value;
    const auto before = module.deliveredAdd;

    set ("Add", 0.6f);
    for (int k = 0; k < 10; ++k)
        module.block (480);

    EXPECT_EQ (lfoPhase (module.add), phase);
    EXPECT_EQ (module.add.xadsr.env.value, env);
    EXPECT_NEAR (module.deliveredAdd, before + 0.1f, 1e-5f);
    EXPECT_EQ (module.secondQueued(), 0) << "a stopped parameter drops out of the queues";

    module.startTickingXMod();
    EXPECT_EQ (module.secondQueued(), 1);
    module.block (480);
    EXPECT_NEAR (lfoPhase (module.add), phase + 0.02, 1e-9);
    EXPECT_GT (module.add.xadsr.env.value, env);
}

TEST_F (XModFixture, KrvNoteOnQueuesOnlyWithActiveModulators)
{
    module.noteOn (60, 1.0f);
    EXPECT_EQ (module.secondQueued(), 0);

    set ("ExpEnvAmp", 0.5f);
    settle();
    module.noteOn (60, 1.0f);
    EXPECT_EQ (module.secondQueued(), 1);
}

TEST_F (XModBaseClassFixture, BaseNoteOnAlwaysQueues)
{
    module.noteOn (60, 1.0f);
    EXPECT_EQ (module.secondQueued(), 3);
    module.noteOn (61, 1.0f);
    EXPECT_EQ (module.secondQueued(), 3) << "never queued twice";
}

TEST_F (XModFixture, SwitchedOnLfoStartsInPhaseWithTheGlobalLfo)
{
    vantik::ryn::dsp::LfoModule global;
    global.set_sample_freq (48000.0f);
    global.set_phase (0.3);
    module.add.followGlobalLfo (&global);

    set ("AddLfoDepth", 0.5f);
    module.block (0);
    EXPECT_NEAR (lfoPhase (module.add), 0.3, 1e-7);

    // Already on: later depth changes leave the phase alone.
    global.set_phase (0.7);
    set ("AddLfoDepth", 0.6f);
    settle();
    EXPECT_NEAR (lfoPhase (module.add), 0.3, 1e-7);
}

TEST_F (XModFixture, InitialisationWiresFifteenParametersAndRegistersThem)
{
    const auto& params = module.getParameters();
    ASSERT_EQ (params.size(), 45u);
    EXPECT_EQ (module.getXModParameters().size(), 3u);
    EXPECT_EQ (params[0], &module.add);
    EXPECT_EQ (params[15], &module.exponent);

    const auto& suffixes = vantik::XModParameterIDs::allSuffixes;
    for (int i = 0; i < 14; ++i)
    {
        EXPECT_EQ (params[(size_t) i + 1]->getParameterID(), "Add" + suffixes[i]);
        EXPECT_EQ (params[(size_t) i + 1], module.add.getSubParameter (i));

        auto* registered = macros.findEngineParameters ("Add" + suffixes[i]);
        ASSERT_NE (registered, nullptr);
        ASSERT_EQ (registered->size(), 1u);
        EXPECT_EQ (registered->front(), params[(size_t) i + 1]);
    }

    auto* main = macros.findEngineParameters ("Add");
    ASSERT_NE (main, nullptr);
    EXPECT_EQ (main->front(), &module.add);
    EXPECT_EQ (macros.getNumRegisteredIdentifiers(), 45u);
    EXPECT_TRUE (clock.hasListener (&module));
}

// A host thread automates the parameter and its sub-parameters while the audio thread drains and
// moves the modulators (run under ThreadSanitizer). Every change must arrive, none twice in a queue.
TEST_F (XModFixture, HostThreadAutomationWhileTheAudioThreadRuns)
{
    set ("AddLfoShape", 3.0f);
    settle();

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&] {
        vantik::AudioThread::shared().markCurrent();
        module.noteOn (60, 1.0f);

        while (! stop.load())
        {
            module.block (64);
            EXPECT_LE (module.secondQueued(), 45) << "each of the 45 parameters at most once";
            if ((++blocks % 500) == 0)
                module.noteOn (60 + blocks % 12, 1.0f);
        }

        vantik::AudioThread::shared().forget();
    });

    std::thread host ([&] {
        for (int i = 0; i < 3000; ++i)
        {
            proc.set ("Add", (float) (i % 10) / 10.0f);
            proc.set ("AddLfoDepth", (float) (i % 5) / 10.0f);
            proc.set ("AddEnvAmp", (float) (i % 3) / 4.0f);
            EXPECT_LE (module.firstQueued(), 45);
        }
    });

    host.join();
    while (blocks.load() < 100)
        std::this_thread::yield();
    stop = true;
    audio.join();

    // Once everything settles the last host values are what the module sees.
    proc.set ("AddLfoDepth", 0.0f);
    proc.set ("AddEnvAmp", 0.0f);
    proc.set ("Add", 0.3f);
    for (int k = 0; k < 12; ++k)
        module.block (64);
    EXPECT_NEAR (module.deliveredAdd, 0.3f, 1e-5f);
}

// Sixteen voices follow every host parameter: each follower holds the host parameter's own
// identifier string rather than a copy of its own (the sub-parameters' identifiers are put
// together from the main one and a suffix while wiring).
TEST_F (XModFixture, FollowersOfOneHostParameterShareItsIdentifierString)
{
    XModTestModule<KRV_XModParameter> second { proc.tree, 48000.0f, clock, macros };

    for (auto* m : { &module, &second })
        for (auto* p : m->getParameters())
        {
            ASSERT_NE (p->hostParameter, nullptr);
            auto* host = dynamic_cast<juce::AudioProcessorParameterWithID*> (p->hostParameter);
            ASSERT_NE (host, nullptr);
            EXPECT_EQ (p->getParameterID(), host->paramID);
            EXPECT_EQ (p->getParameterID().getCharPointer().getAddress(), host->paramID.getCharPointer().getAddress()) << p->getParameterID();
        }
}

// A modulator keeps its sub-parameters in place, seven at most: an eighth is refused rather than
// written past the end, and the seven stay in their wiring order.
TEST (SubParameterList, HoldsSevenInWiringOrderAndRefusesAnEighth)
{
    std::array<vantik::StaticParameter, 8> subs;
    vantik::SubParameterList list;
    for (size_t i = 0; i < subs.size(); ++i)
        EXPECT_EQ (list.push_back (&subs[i]), i < vantik::SubParameterList::capacity) << i;

    ASSERT_EQ (list.size(), vantik::SubParameterList::capacity);
    const std::vector<vantik::Parameter*> held (list.begin(), list.end());
    ASSERT_EQ (held.size(), 7u);
    for (size_t i = 0; i < held.size(); ++i)
    {
        EXPECT_EQ (held[i], &subs[i]);
        EXPECT_EQ (list[i], &subs[i]);
    }
}
