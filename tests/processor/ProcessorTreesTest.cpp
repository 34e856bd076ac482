// The processor's trees ("processor_data", "user"): locks, sub-block size, tempo, controller learn, properties, reverb presets, transport stop.
#include "Paths.h"
#include "PluginProcessor.h"
#include "PluginProperties.h"
#include "VK_Shared_Lib/parameters/VK_AudioThread.h"
#include "VK_Shared_Lib/patchbrowser/VK_GzipHandler.h"
#include "support/TestSupport.h"
#include "synth/ParameterIDs.h"

#include <gtest/gtest.h>
#include <thread>

namespace SN = Constants::StateNodes;

namespace
{
// Follows the host parameter through ProcessorParameterBase::of to its atomic lock flag; the ID
// must name an existing parameter, because the result of both lookups is dereferenced as it is.
bool isLocked (KRVAudioProcessor& p, const juce::String& id)
{
    return vantik::ProcessorParameterBase::of (p.getValueTreeState().getParameter (id))->locked.load();
}

/** A play head with a settable tempo and transport. */
struct TestPlayHead : juce::AudioPlayHead
{
    // A new PositionInfo is built on every call, so any bpm or playing value changed between two
    // processBlock calls is what the next block sees. While bpm is empty, no tempo is set on the
    // position at all.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (bpm.has_value())
            info.setBpm (*bpm);
        info.setIsPlaying (playing);
        return info;
    }

    // Empty unless a test sets it; the tests give it 0, negative, huge, infinite and NaN values as
    // well as ordinary tempos.
    std::optional<double> bpm;
    // The transport test flips this to false between two blocks on the audio thread, to stand for
    // the host stopping.
    bool playing = false;
};

// Every test starts and ends without the plugin properties file, so no instance reads settings or
// controller mappings saved by an earlier test. The properties tests then look only at the file
// their own instances wrote.
struct ProcessorTrees : ::testing::Test
{
    void SetUp() override { Paths::getPluginPropertiesFile().deleteFile(); }
    void TearDown() override { Paths::getPluginPropertiesFile().deleteFile(); }
};
} // namespace

// Checks the value types as well as the values: GlobalTempo must be an int, ReleaseLock a double
// and ReverbPreset a bool. The macro manager must start with four mapping children.
TEST_F (ProcessorTrees, ProcessorTreeStartsWithItsDefaults)
{
    KRVAudioProcessor p;
    auto& t = p.getProcessorTree();
    EXPECT_TRUE (t.hasType ("processor_data"));
    EXPECT_TRUE (t["GlobalTempo"].isInt());
    EXPECT_EQ ((int) t["GlobalTempo"], 120);
    EXPECT_TRUE (t["ReleaseLock"].isDouble());
    EXPECT_EQ ((double) t["ReleaseLock"], 0.0);
    EXPECT_TRUE (t["ReverbPreset"].isBool());
    EXPECT_EQ (p.getMacroManager().getMappingTree().getNumChildren(), 4);
    EXPECT_FALSE (dynamic_cast<juce::AudioProcessor&> (p).getParameters().isEmpty());
}

// Each lock switch in the processor tree locks its own parameters together with their modulation
// sub-parameters, such as ReverbMixLfoRate and ReverbMixEnvVelo. Parameters of other sections,
// here DelayAmount, stay free.
TEST_F (ProcessorTrees, LockSwitchesLockTheirParametersAndSubParameters)
{
    KRVAudioProcessor p;
    auto& t = p.getProcessorTree();

    t.setProperty (SN::ReverbLock, true, nullptr);
    EXPECT_TRUE (isLocked (p, "ReverbMix"));
    EXPECT_TRUE (isLocked (p, "ReverbMixLfoRate"));
    EXPECT_TRUE (isLocked (p, "ReverbMixEnvVelo"));
    EXPECT_TRUE (isLocked (p, "ReverbSize"));
    EXPECT_FALSE (isLocked (p, "DelayAmount"));

    t.setProperty (SN::ReleaseLock, 0.5, nullptr); // a number counts as on
    EXPECT_TRUE (isLocked (p, "VcaRelease"));
    EXPECT_TRUE (isLocked (p, "FilterReleaseEnvAttack"));

    t.setProperty (SN::DelayLock, true, nullptr);
    EXPECT_TRUE (isLocked (p, "DelaySync"));
    EXPECT_TRUE (isLocked (p, "DelayTimeLLfoDepth"));

    t.setProperty (SN::BendRangeLock, true, nullptr);
    EXPECT_TRUE (isLocked (p, "PitchBendRange"));

    // A locked parameter keeps its value whatever sets it.
    auto* mix = p.getValueTreeState().getParameter ("ReverbMix");
    const auto before = mix->getValue();
    // The new value is picked on the far side of 0.5 from the current one, so the write would
    // always be a visible change if the lock let it through.
    mix->setValueNotifyingHost (before > 0.5f ? 0.1f : 0.9f);
    EXPECT_EQ (mix->getValue(), before);

    // Switching the lock off must also free the sub-parameters, not only the main parameter.
    t.setProperty (SN::ReverbLock, false, nullptr);
    EXPECT_FALSE (isLocked (p, "ReverbMixLfoRate"));
    p.lockParameters ({ "NoSuchParameter" }, true); // skipped
}

TEST_F (ProcessorTrees, RedirectedProcessorTreeReappliesTheLocks)
{
    KRVAudioProcessor p;
    juce::ValueTree restored (SN::ProcessorStateNode);
    restored.setProperty (SN::GlobalTempo, 120, nullptr);
    restored.setProperty (SN::DelayLock, true, nullptr);
    // Assigning a whole new tree through the returned reference replaces the processor tree rather
    // than setting a property on it. DelayAmount must still end up locked, so the lock handling
    // has to follow the redirected tree.
    p.getProcessorTree() = restored;
    EXPECT_TRUE (isLocked (p, "DelayAmount"));
}

TEST_F (ProcessorTrees, SubBlockSizeSetsTheEffectsChunk)
{
    KRVAudioProcessor p;
    EXPECT_EQ (p.getInternalBufferSize(), 32);

    // Each pair is a setting index and the chunk size it must give: 0 to 3 give 8, 16, 32 and 64.
    // Indices outside that range (7, -1, 99) fall back to 32, the starting size. The second 0
    // after -1 shows that an invalid index leaves the setting usable.
    const std::pair<int, int> cases[] { { 0, 8 }, { 1, 16 }, { 2, 32 }, { 3, 64 }, { 7, 32 }, { -1, 32 }, { 0, 8 }, { 99, 32 } };
    for (auto [index, size] : cases)
    {
        p.getSettingsTree().setProperty (SN::SubBlockProcessingSize, index, nullptr);
        EXPECT_EQ (p.getInternalBufferSize(), size);
    }
}

TEST_F (ProcessorTrees, GlobalTempoFromTheMessageThreadWaitsForTheNextBlock)
{
    KRVAudioProcessor p;
    p.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> b (2, 64);
    juce::MidiBuffer m;
    p.processBlock (b, m);

    p.xModTimeUnit.set_is_synced (true);
    // A tempo written to the tree on the message thread is stored at once and flagged as pending.
    // The xMod clock keeps 120 until the next processBlock applies it.
    p.getProcessorTree().setProperty (SN::GlobalTempo, 140, nullptr);
    EXPECT_TRUE (p.isTempoUpdatePending());
    EXPECT_FLOAT_EQ (p.getStoredTempo(), 140.0f);
    EXPECT_FLOAT_EQ ((float) p.xModTimeUnit.getBpm(), 120.0f);

    // The stored 140 reaches the clock only in this second block.
    p.processBlock (b, m);
    EXPECT_FLOAT_EQ ((float) p.xModTimeUnit.getBpm(), 140.0f);
}

TEST_F (ProcessorTrees, HostTempoReachesTheClocksAtOnceAndTheTreeOnTheMessageThread)
{
    KRVAudioProcessor p;
    TestPlayHead head;
    head.bpm = 90.0;
    p.setPlayHead (&head);
    p.prepareToPlay (48000.0, 64);
    p.getValueTreeState().getParameter ("XModSync")->setValueNotifyingHost (1.0f);

    juce::AudioBuffer<float> b (2, 64);
    juce::MidiBuffer m;
    // Both blocks run on a separate thread standing in for the host's audio thread, and it is
    // joined before any check. The tree write they cause is therefore still waiting for the
    // message loop when the checks below run.
    std::thread audio ([&] { p.processBlock (b, m); p.processBlock (b, m); });
    audio.join();

    EXPECT_FLOAT_EQ ((float) p.xModTimeUnit.getBpm(), 90.0f);
    EXPECT_EQ ((int) p.getProcessorTree()["GlobalTempo"], 120); // the audio thread writes no tree
    // pumpUntil runs the message loop until the tree holds the host's 90; the ASSERT ends the test
    // if that never happens.
    ASSERT_TRUE (krvtest::pumpUntil ([&] { return (double) p.getProcessorTree()["GlobalTempo"] == 90.0; }));

    // A host tempo of 0 means 120.
    head.bpm = 0.0;
    std::thread again ([&] { p.processBlock (b, m); });
    again.join();
    // Read straight after the block: the fallback to 120 is in the stored tempo without running
    // the message loop.
    EXPECT_FLOAT_EQ (p.getStoredTempo(), 120.0f);
    // setPlayHead takes only a pointer, so the play head is detached before the local head goes
    // out of scope.
    p.setPlayHead (nullptr);
}

TEST_F (ProcessorTrees, TemposNoClockCanRunAtAreRefusedOrHeldInRange)
{
    KRVAudioProcessor p;
    p.prepareToPlay (48000.0, 64);
    p.getValueTreeState().getParameter ("XModSync")->setValueNotifyingHost (1.0f);
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();

    // From the host: no usable tempo means 120, one out of range is held at its end.
    TestPlayHead head;
    p.setPlayHead (&head);
    struct HostCase { double reported; float stored; };
    // Host tempos are held in 1 to 999. 1e30 and 5000 give 999, and 0.01 gives 1. Infinity, NaN
    // and -90 give the default 120. 133.33 passes through as the nearest float.
    for (const auto& c : { HostCase { 1.0e30, 999.0f }, HostCase { inf, 120.0f }, HostCase { 5000.0, 999.0f },
                           HostCase { nan, 120.0f }, HostCase { 0.01, 1.0f }, HostCase { -90.0, 120.0f },
                           HostCase { 133.33, 133.33f } })
    {
        SCOPED_TRACE (c.reported);
        head.bpm = c.reported;
        juce::AudioBuffer<float> b (2, 64);
        juce::MidiBuffer m;
        std::thread audio ([&] { p.processBlock (b, m); });
        audio.join();
        // Exact comparisons: both the stored float and the clock's double must be exactly the
        // case's value.
        EXPECT_EQ (p.getStoredTempo(), c.stored);
        EXPECT_EQ (p.xModTimeUnit.getBpm(), (double) c.stored);
    }

    // A tempo a float cannot hold exactly reaches the clocks once, not again every block.
    struct Listener : vantik::ryn::mppi::TimeUnit::Listener
    {
        void tempoChanged (float) override { ++heard; }
        int heard = 0;
    } listener;
    // After the loop the host still reports 133.33, which a double holds differently from the
    // float the clock stored. Five more blocks must fire no tempoChanged, so that difference is
    // not reported as a new tempo on each block.
    p.xModTimeUnit.addListener (&listener);
    std::thread audio ([&] {
        juce::AudioBuffer<float> b (2, 64);
        juce::MidiBuffer m;
        for (int i = 0; i < 5; ++i)
            p.processBlock (b, m);
    });
    audio.join();
    EXPECT_EQ (listener.heard, 0);
    p.xModTimeUnit.removeListener (&listener);
    p.setPlayHead (nullptr);

    // Stored: 0, negative and non-finite tempos are ignored, others held in range.
    struct StoredCase { juce::var written; float stored; };
    // Starts from a known 100; the list then writes 95 before the rejected inputs, so each of
    // "inf", "nan", "1e400" and -40 must leave 95 in place. Strings are read as numbers: "1e30" is
    // held at 999, "1e400" is beyond a double and is ignored like infinity, and 0.5 is raised to
    // 1.
    p.getProcessorTree().setProperty (SN::GlobalTempo, 100.0, nullptr);
    for (const auto& c : { StoredCase { "1e30", 999.0f }, StoredCase { 95.0, 95.0f }, StoredCase { "inf", 95.0f },
                           StoredCase { "nan", 95.0f }, StoredCase { "1e400", 95.0f }, StoredCase { -40.0, 95.0f },
                           StoredCase { 0.5, 1.0f } })
    {
        SCOPED_TRACE (c.written.toString());
        p.getProcessorTree().setProperty (SN::GlobalTempo, c.written, nullptr);
        EXPECT_EQ (p.getStoredTempo(), c.stored);
    }

    // The clocks themselves take no tempo they cannot run at.
    vantik::ryn::mppi::TimeUnit clock;
    // A bare clock checks the same rules directly. After 90, each of infinity, NaN, -1 and 0 is
    // refused and 90 stays. 3e38 is finite and positive, so it is clamped to maxBpm.
    clock.set_is_synced (true);
    clock.set_host_bpm (90.0f);
    for (float hostile : { std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), -1.0f, 0.0f })
        clock.set_host_bpm (hostile);
    EXPECT_EQ (clock.getBpm(), 90.0);
    clock.set_host_bpm (3.0e38f);
    EXPECT_EQ (clock.getBpm(), vantik::ryn::mppi::TimeUnit::maxBpm);
}

// Outside learn mode, a controller queues nothing. With a focussed parameter and learn on, the
// block queues exactly one controller, and the note in the same buffer is not counted. The mapping
// of CC 21 to FilterFrequency appears only once the message loop has run.
TEST_F (ProcessorTrees, LearnCaptureTakesControllersOnlyWhileLearning)
{
    KRVAudioProcessor p;
    p.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> b (2, 64);

    juce::MidiBuffer m;
    m.addEvent (juce::MidiMessage::controllerEvent (1, 20, 64), 0);
    p.processBlock (b, m);
    EXPECT_EQ (p.getMidiCCManager().pendingControllerCount.load(), 0);

    p.getMidiCCManager().setFocussedParam ("FilterFrequency");
    p.getMidiCCManager().getControllerTree().setProperty ("learn", true, nullptr);
    juce::MidiBuffer learn;
    learn.addEvent (juce::MidiMessage::controllerEvent (1, 21, 64), 0);
    learn.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
    p.processBlock (b, learn);
    EXPECT_EQ (p.getMidiCCManager().pendingControllerCount.load(), 1);
    ASSERT_TRUE (krvtest::pumpUntil ([&] { return p.getMidiCCManager().getCCNumberForParam ("FilterFrequency") == 21; }));
    p.getMidiCCManager().getControllerTree().setProperty ("learn", false, nullptr);
}

TEST_F (ProcessorTrees, PropertiesFileCarriesTheSettingsToTheNextInstance)
{
    {
        // The first processor lives in its own scope, so it is destroyed before the file is
        // examined and a second instance reads it.
        KRVAudioProcessor first;
        first.getSettingsTree().setProperty (SN::SubBlockProcessingSize, 0, nullptr);
        first.getSettingsTree().setProperty (SN::BrowserVisibility, true, nullptr);
        first.getMidiCCManager().setFocussedParam ("FilterFrequency");
        first.getMidiCCManager().createMapping (33);
    }

    const auto file = Paths::getPluginPropertiesFile();
    ASSERT_TRUE (file.existsAsFile());
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    ASSERT_GE (bytes.getSize(), 2u);
    // The raw file must start with these two bytes before VK_GzipHandler reads it back as a tree.
    EXPECT_EQ ((juce::uint8) bytes[0], 0x78);
    EXPECT_EQ ((juce::uint8) bytes[1], 0x9c);

    const auto props = VK_GzipHandler::getValueTreeFromFile (file);
    EXPECT_TRUE (props.getChildWithName ("user").isValid());
    EXPECT_TRUE (props.getChildWithName ("UPB_Props").isValid());
    EXPECT_TRUE (props.getChildWithName ("MIDICC").isValid());
    // BrowserVisibility was set to true above, yet the saved user tree must hold isBrowserVisible
    // as false.
    EXPECT_FALSE ((bool) props.getChildWithName ("user")["isBrowserVisible"]);

    KRVAudioProcessor second;
    // Index 0, saved by the first instance, gives the 8-sample chunk. FilterFrequency keeps the
    // learnt CC 33, and ModWheel still answers to CC 1.
    EXPECT_EQ (second.getInternalBufferSize(), 8);
    EXPECT_EQ (second.getMidiCCManager().getCCNumberForParam ("FilterFrequency"), 33);
    EXPECT_EQ (second.getMidiCCManager().getCCNumberForParam ("ModWheel"), 1);
}

TEST_F (ProcessorTrees, FoldersAndBrowserTreesSurviveARewrite)
{
    juce::ValueTree props ("props");
    juce::ValueTree upb ("UPB_Props");
    upb.appendChild (juce::ValueTree ("GlobalDirectoryList", { { "Dir0", "/x/Patches" }, { "Dir1", "/y/More" } }), nullptr);
    upb.appendChild (juce::ValueTree ("ProgChangeSlots", { { "marker", 7 } }), nullptr);
    props.appendChild (upb, nullptr);
    // The properties file is written by hand with folder and slot data. Building and destroying
    // one processor must rewrite the file with both UPB_Props children and their values intact.
    ASSERT_TRUE (VK_GzipHandler::writeValueTreeToFile (props, Paths::getPluginPropertiesFile()));

    {
        KRVAudioProcessor p;
    }

    const auto rewritten = VK_GzipHandler::getValueTreeFromFile (Paths::getPluginPropertiesFile());
    const auto list = rewritten.getChildWithName ("UPB_Props").getChildWithName ("GlobalDirectoryList");
    EXPECT_EQ (list["Dir0"].toString(), "/x/Patches");
    EXPECT_EQ (list["Dir1"].toString(), "/y/More");
    EXPECT_EQ ((int) rewritten.getChildWithName ("UPB_Props").getChildWithName ("ProgChangeSlots")["marker"], 7);
}

TEST_F (ProcessorTrees, TwentyInstancesInARow)
{
    // Twenty processors are built, prepared, given one block with a different note each and
    // destroyed in turn. Every output sample must be finite, and the index after << names the
    // failing instance.
    for (int i = 0; i < 20; ++i)
    {
        KRVAudioProcessor p;
        p.prepareToPlay (44100.0, 128);
        juce::AudioBuffer<float> b (2, 128);
        juce::MidiBuffer m;
        m.addEvent (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 100), 0);
        p.processBlock (b, m);
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < 128; ++k)
                ASSERT_TRUE (std::isfinite (b.getSample (ch, k))) << i;
    }
}

TEST_F (ProcessorTrees, ReverbPresetSetsItsSevenParameters)
{
    KRVAudioProcessor p;
    p.getProcessorTree().setProperty (SN::CurrentReverbPreset, 3, nullptr);

    // Expected real values for preset 3. Each is compared after convertFrom0to1, with a tolerance
    // of 2e-3.
    const std::pair<const char*, float> expected[] {
        { "ReverbPredelay", 0.09999999403953552f }, { "ReverbSize", 0.699999988079071f }, { "ReverbDecay", 0.5899999737739563f },
        { "ReverbModFreq", 1.079999923706055f }, { "ReverbModDepth", 0.2800000011920929f }, { "ReverbDamping", 0.2099999189376831f },
        { "ReverbMix", 0.4799999892711639f },
    };

    for (auto& [id, v] : expected)
    {
        auto* param = p.getValueTreeState().getParameter (id);
        EXPECT_NEAR (param->convertFrom0to1 (param->getValue()), v, 2e-3f) << id;
    }

    // A locked reverb keeps its values through a preset change; an index outside the presets does nothing.
    p.getProcessorTree().setProperty (SN::ReverbLock, true, nullptr);
    // Read normalised before the change and compared exactly afterwards, so any write to ReverbMix
    // by preset 1 fails the test.
    const auto mixBefore = p.getValueTreeState().getParameter ("ReverbMix")->getValue();
    p.getProcessorTree().setProperty (SN::CurrentReverbPreset, 1, nullptr);
    EXPECT_EQ (p.getValueTreeState().getParameter ("ReverbMix")->getValue(), mixBefore);
    // Index 9 lies outside the presets; nothing is checked after it, so the call only has to
    // return.
    p.getProcessorTree().setProperty (SN::CurrentReverbPreset, 9, nullptr);
}

TEST_F (ProcessorTrees, TransportStopWithoutTailOffEmptiesTheEffects)
{
    KRVAudioProcessor p;
    TestPlayHead head;
    head.playing = true;
    p.setPlayHead (&head);
    p.prepareToPlay (48000.0, 64);
    p.getSettingsTree().setProperty (SN::TailOffOnTransportStop, false, nullptr);

    juce::AudioBuffer<float> b (2, 64);
    juce::MidiBuffer m;
    // Both reset requests are raised, and the transport stopped, between the two blocks on the
    // same audio thread. The block that sees the stop must clear both flags, which are read after
    // the join.
    std::thread audio ([&] {
        p.processBlock (b, m);
        p.getDelay().resetRequest = true;
        p.getReverb().resetRequest = true;
        head.playing = false;
        p.processBlock (b, m);
    });
    audio.join();

    EXPECT_FALSE (p.getDelay().resetRequest.load()); // served at once by the stop
    EXPECT_FALSE (p.getReverb().resetRequest.load());
    p.setPlayHead (nullptr);
}
