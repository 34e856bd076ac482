// Controller-to-parameter mappings (KRV_MidiCCManager): values per parameter kind, learning, defaults.
#include "Helpers.h"
#include "Paths.h"
#include "VK_Shared_Lib/patchbrowser/VK_GzipHandler.h"
#include "support/ParameterFixture.h"
#include "support/TestSupport.h"
#include "synth/KRV_MidiCCManager.h"
#include "synth/ParameterIDs.h"

#include <gtest/gtest.h>
#include <cmath>
#include <thread>

using vantik::ProcessorParameterBool;
using vantik::ProcessorParameterFloat;
using vantik::ProcessorParameterInt;

namespace
{
// Four float parameters on 0..1, one bool and three int parameters with ranges 0..5 (default 3),
// 0..1 and 0..3, so each value conversion in the manager gets a case.
juce::AudioProcessorValueTreeState::ParameterLayout controllerLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<ProcessorParameterFloat> (ParameterIDs::ModWheel, "Mod Wheel", juce::NormalisableRange<float> (0, 1), 0.0f));
    layout.add (std::make_unique<ProcessorParameterFloat> (ParameterIDs::FilterFrequency, "Cutoff", juce::NormalisableRange<float> (0, 1), 0.0f));
    layout.add (std::make_unique<ProcessorParameterFloat> (ParameterIDs::VcaAttack, "Attack", juce::NormalisableRange<float> (0, 1), 0.0f));
    layout.add (std::make_unique<ProcessorParameterFloat> (ParameterIDs::FilterRelease, "Release", juce::NormalisableRange<float> (0, 1), 0.0f));
    layout.add (std::make_unique<ProcessorParameterBool> (ParameterIDs::OscModState, "Osc Mod", false));
    layout.add (std::make_unique<ProcessorParameterInt> (ParameterIDs::Osc1Range, "Range", 0, 5, 3));
    layout.add (std::make_unique<ProcessorParameterInt> (ParameterIDs::PinkNoiseState, "Pink", 0, 1, 0));
    layout.add (std::make_unique<ProcessorParameterInt> (ParameterIDs::DecayMode, "Decay Mode", 0, 3, 0));
    return layout;
}

// Fixture members are built in the constructor, before SetUp runs. The properties file is deleted
// before and after each test, so managers made inside a test read only what that test wrote, and
// the next fixture's manager finds no file.
struct ControllerManager : ::testing::Test
{
    void SetUp() override { Paths::getPluginPropertiesFile().deleteFile(); }
    void TearDown() override { Paths::getPluginPropertiesFile().deleteFile(); }

    // Reads the parameter's normalised 0..1 value, which is what the expectations below compare
    // against.
    float value (const juce::String& id) { return holder.tree.getParameter (id)->getValue(); }

    // createMapping binds the controller to the focussed parameter, so the focus must be set
    // first.
    void map (const juce::String& id, int cc)
    {
        manager->setFocussedParam (id);
        manager->createMapping (cc);
    }

    // The holder is declared before the manager, so it is constructed first and its tree and undo
    // manager exist when the manager receives them.
    krvtest::TreeHolder holder { controllerLayout() };
    std::unique_ptr<KRV_MidiCCManager> manager { std::make_unique<KRV_MidiCCManager> (holder.tree, &holder.undo) };
};

// One mapping child in the shape the manager stores: a parameter id and a controller number.
juce::ValueTree mapping (const juce::String& id, int cc)
{
    return juce::ValueTree ("MAPPING", { { "id", id }, { "cc", cc } });
}
} // namespace

TEST_F (ControllerManager, StartsWithControllerOneOnTheModWheel)
{
    auto& tree = manager->getControllerTree();
    EXPECT_TRUE (tree.hasType ("MIDICC"));
    EXPECT_FALSE ((bool) tree["learn"]);
    EXPECT_EQ (tree["param"].toString(), "ModWheel");
    ASSERT_EQ (tree.getNumChildren(), 1);
    EXPECT_EQ (manager->getCCNumberForParam ("ModWheel"), 1);
    EXPECT_EQ (manager->getCCNumberForParam ("FilterFrequency"), -1);

    // Channel 1, controller 1 at 127 drives the mod wheel to its top.
    manager->handleControllerMessage (1, 1, 127);
    EXPECT_FLOAT_EQ (value ("ModWheel"), 1.0f);
}

TEST_F (ControllerManager, ValuesFollowEachParameterKind)
{
    map ("OscModState", 10);
    map ("FilterFrequency", 11);
    map ("Osc1Range", 12);
    map ("PinkNoiseState", 13);
    map ("DecayMode", 14);

    struct Case { int cc, value; const char* id; float expected; };
    // Bool parameters switch at 64 (63 gives off, 64 gives on). Floats take value / 127, so 64
    // gives 0.504. Int results are normalised over their range, so step 3 of 0..5 reads as 3/5.
    const Case cases[] {
        { 10, 63, "OscModState", 0.0f }, { 10, 64, "OscModState", 1.0f },
        { 11, 64, "FilterFrequency", 64.0f / 127.0f },
        { 12, 127, "Osc1Range", 1.0f }, { 12, 21, "Osc1Range", 0.0f }, { 12, 64, "Osc1Range", 3.0f / 5.0f },
        { 13, 63, "PinkNoiseState", 0.0f }, { 13, 64, "PinkNoiseState", 1.0f },
        { 14, 64, "DecayMode", 2.0f / 3.0f }, // plain fraction 0.504 of 0..3 snaps to 2
    };

    for (auto& c : cases)
    {
        manager->handleControllerMessage (1, c.cc, c.value);
        // On failure, prints the parameter and the controller value that broke.
        EXPECT_NEAR (value (c.id), c.expected, 1e-6f) << c.id << " cc value " << c.value;
    }
}

TEST_F (ControllerManager, EnvelopeTimesFollowTheKnobCurveOnALogScale)
{
    map ("VcaAttack", 20);
    map ("FilterRelease", 21);

    // The two ends of the controller range map to the two ends of the parameter.
    manager->handleControllerMessage (1, 20, 0);
    EXPECT_NEAR (value ("VcaAttack"), 0.0f, 1e-6f);
    manager->handleControllerMessage (1, 20, 127);
    EXPECT_NEAR (value ("VcaAttack"), 1.0f, 1e-6f);

    // At position 76/127 the knob curve gives about 1 s: ln(1000) / ln(12000) of the way on the log scale.
    const double s = Helpers::Scaling::denormaliseEnvSlider (0.001, 12.0, 76.0 / 127.0);
    manager->handleControllerMessage (1, 20, 76);
    EXPECT_NEAR (value ("VcaAttack"), std::log (s / 0.001) / std::log (12000.0), 1e-4);
    // Checks the worked number: ln 1000 / ln 12000 = 6.9078 / 9.3927 ≈ 0.7354.
    EXPECT_NEAR (std::log (1.0 / 0.001) / std::log (12000.0), 0.7354, 1e-4);

    // The release range is 8 ms to 48 s, a span of 48 / 0.008 = 6000.
    const double r = Helpers::Scaling::denormaliseEnvSlider (0.008, 48.0, 76.0 / 127.0);
    manager->handleControllerMessage (1, 21, 76);
    EXPECT_NEAR (value ("FilterRelease"), std::log (r / 0.008) / std::log (6000.0), 1e-4);
}

TEST_F (ControllerManager, OneControllerDrivesEveryMappingOfIt)
{
    map ("FilterFrequency", 7);
    map ("VcaAttack", 7);
    manager->handleControllerMessage (1, 7, 127);
    EXPECT_FLOAT_EQ (value ("FilterFrequency"), 1.0f);
    EXPECT_FLOAT_EQ (value ("VcaAttack"), 1.0f);

    // Controller 8 has no mapping, so its message leaves the earlier value of 1.0 in place.
    manager->handleControllerMessage (1, 8, 0); // unmapped: nothing changes
    EXPECT_FLOAT_EQ (value ("FilterFrequency"), 1.0f);
}

TEST_F (ControllerManager, LockedParameterRefusesTheController)
{
    map ("FilterFrequency", 7);
    // Sets the lock flag on the parameter's base object; the controller value that follows must
    // not move it.
    vantik::ProcessorParameterBase::of (holder.tree.getParameter ("FilterFrequency"))->locked = true;
    manager->handleControllerMessage (1, 7, 127);
    EXPECT_FLOAT_EQ (value ("FilterFrequency"), 0.0f);
}

TEST_F (ControllerManager, LearningMapsTheLastControllerMovedEachAsItsOwnUndoStep)
{
    // Clears earlier history so the two undos below reach the state from before learning.
    holder.undo.clearUndoHistory();
    manager->setLearnSampleRate (48000.0);
    manager->setFocussedParam ("FilterFrequency");
    // Setting the tree's learn property is what switches learnActive on, as the next line asserts.
    manager->getControllerTree().setProperty ("learn", true, nullptr);
    ASSERT_TRUE (manager->learnActive.load());

    // Timestamps are in seconds, taken from the millisecond counter × 0.001; pumpUntil runs the
    // message loop until the mapping shows up.
    manager->addLearnMessage (juce::MidiMessage::controllerEvent (1, 20, 5).withTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001));
    ASSERT_TRUE (krvtest::pumpUntil ([&] { return manager->getCCNumberForParam ("FilterFrequency") == 20; }));
    manager->addLearnMessage (juce::MidiMessage::controllerEvent (1, 21, 5).withTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001));
    ASSERT_TRUE (krvtest::pumpUntil ([&] { return manager->getCCNumberForParam ("FilterFrequency") == 21; }));

    // Switching learn off clears learnActive and leaves no controllers pending.
    manager->getControllerTree().setProperty ("learn", false, nullptr);
    EXPECT_FALSE (manager->learnActive.load());
    EXPECT_EQ (manager->pendingControllerCount.load(), 0);

    // One mapping, changed in two undo steps.
    int mappings = 0;
    // Counts the children for FilterFrequency: learning controller 21 replaced controller 20
    // instead of adding a second mapping.
    for (const auto& c : manager->getControllerTree())
        mappings += c["id"].toString() == "FilterFrequency" ? 1 : 0;
    EXPECT_EQ (mappings, 1);
    // The first undo goes back to controller 20; the second removes the mapping.
    holder.undo.undo();
    EXPECT_EQ (manager->getCCNumberForParam ("FilterFrequency"), 20);
    holder.undo.undo();
    EXPECT_EQ (manager->getCCNumberForParam ("FilterFrequency"), -1);
}

TEST_F (ControllerManager, LearningKeepsTheLastControllerWhenMoreArriveThanItsQueueHolds)
{
    manager->setFocussedParam ("VcaAttack");
    manager->getControllerTree().setProperty ("learn", true, nullptr);

    // Far more controllers than a busy block brings, all before the message thread drains them.
    for (int i = 0; i < 3000; ++i)
        manager->addLearnMessage (juce::MidiMessage::controllerEvent (1, 10 + i % 50, 5));
    // The note-on is not counted, so the pending count is 3000 cycled controllers (10 to 59) plus
    // controller 99, which is 3001.
    manager->addLearnMessage (juce::MidiMessage::noteOn (1, 60, 0.5f)); // not a controller: ignored
    manager->addLearnMessage (juce::MidiMessage::controllerEvent (1, 99, 5));
    EXPECT_EQ (manager->pendingControllerCount.load(), 3001);

    // The last controller to arrive, 99, is the one learnt.
    ASSERT_TRUE (krvtest::pumpUntil ([&] { return manager->getCCNumberForParam ("VcaAttack") == 99; }));

    // Learning off empties what is left; the next learn starts clean.
    manager->addLearnMessage (juce::MidiMessage::controllerEvent (1, 42, 5));
    manager->getControllerTree().setProperty ("learn", false, nullptr);
    manager->getControllerTree().setProperty ("learn", true, nullptr);
    krvtest::pump (20);
    EXPECT_EQ (manager->getCCNumberForParam ("VcaAttack"), 99);
    manager->getControllerTree().setProperty ("learn", false, nullptr);
}

TEST_F (ControllerManager, RemovingMappings)
{
    map ("FilterFrequency", 7);
    map ("VcaAttack", 8);
    manager->removeMapping ("FilterFrequency");
    EXPECT_EQ (manager->getCCNumberForParam ("FilterFrequency"), -1);
    // A second removal of the same parameter has nothing to remove.
    manager->removeMapping ("FilterFrequency"); // nothing to remove

    manager->handleControllerMessage (1, 7, 127);
    EXPECT_FLOAT_EQ (value ("FilterFrequency"), 0.0f); // the audio side follows the removal

    // Removing everything still leaves the default: controller 1 on the mod wheel, with the focus
    // back on the mod wheel.
    manager->removeAllMappings();
    auto& tree = manager->getControllerTree();
    ASSERT_EQ (tree.getNumChildren(), 1);
    EXPECT_EQ (tree.getChild (0)["id"].toString(), "ModWheel");
    EXPECT_EQ ((int) tree.getChild (0)["cc"], 1);
    EXPECT_EQ (tree["param"].toString(), "ModWheel");
}

TEST_F (ControllerManager, ReadsItsTreeFromThePropertiesFileAndSkipsBadMappings)
{
    juce::ValueTree props ("props");
    // The stored tree asks for learning and focuses VcaAttack. Its mappings are one valid entry,
    // one with an unknown parameter, one with controller 300 beyond 127, and one with controller
    // -4.
    juce::ValueTree cc ("MIDICC", { { "learn", true }, { "param", "VcaAttack" } });
    cc.appendChild (mapping ("FilterFrequency", 30), nullptr);
    cc.appendChild (mapping ("NoSuchParameter", 30), nullptr);
    cc.appendChild (mapping ("VcaAttack", 300), nullptr);
    cc.appendChild (mapping ("VcaAttack", -4), nullptr);
    props.appendChild (cc, nullptr);
    ASSERT_TRUE (VK_GzipHandler::writeValueTreeToFile (props, Paths::getPluginPropertiesFile()));

    KRV_MidiCCManager stored (holder.tree, &holder.undo);
    EXPECT_FALSE ((bool) stored.getControllerTree()["learn"]); // never learning after construction
    EXPECT_EQ (stored.getCCNumberForParam ("FilterFrequency"), 30);
    stored.handleControllerMessage (1, 30, 127);
    EXPECT_FLOAT_EQ (value ("FilterFrequency"), 1.0f);
    // 300 & 0x7f = 44, so controller 44 is sent twice; VcaAttack staying at 0 shows that neither
    // the 300 nor the -4 entry was kept.
    stored.handleControllerMessage (1, 300 & 0x7f, 127);
    stored.handleControllerMessage (1, 44, 127);
    EXPECT_FLOAT_EQ (value ("VcaAttack"), 0.0f);

    // Without a "MIDICC" child, and from a damaged file, the default mapping is made: the mod wheel works.
    for (const auto& damage : { juce::String ("no mappings"), juce::String ("not a compressed tree"), juce::String ("cut short") })
    {
        SCOPED_TRACE (damage.toStdString());
        const auto file = Paths::getPluginPropertiesFile();
        // The no-mappings case writes a tree without a MIDICC child. The other two write the full
        // tree, then overwrite it with plain text or cut it to half its bytes.
        ASSERT_TRUE (VK_GzipHandler::writeValueTreeToFile (damage == "no mappings" ? juce::ValueTree ("props") : props, file));

        if (damage == "not a compressed tree")
        {
            ASSERT_TRUE (file.replaceWithText ("not a compressed tree"));
        }
        else if (damage == "cut short")
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE (file.loadFileAsData (bytes));
            ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize() / 2));
        }

        // Resets the mod wheel because the previous pass left it at 1.0; otherwise the check below
        // would pass without the new manager moving it.
        holder.tree.getParameter ("ModWheel")->setValueNotifyingHost (0.0f);
        KRV_MidiCCManager fallback (holder.tree, &holder.undo);
        EXPECT_EQ (fallback.getControllerTree()["param"].toString(), "ModWheel");
        ASSERT_EQ (fallback.getControllerTree().getNumChildren(), 1);
        EXPECT_EQ (fallback.getCCNumberForParam ("ModWheel"), 1);
        fallback.handleControllerMessage (1, 1, 127);
        EXPECT_FLOAT_EQ (value ("ModWheel"), 1.0f);
    }
}

TEST_F (ControllerManager, AudioThreadReadsWhileTheEditorEditsMappings)
{
    std::atomic<bool> stop { false };
    // Stands in for the audio thread, sending controllers 0 to 15 at value 100 until stop is set.
    std::thread audio ([&] {
        while (! stop)
            for (int cc = 0; cc < 16; ++cc)
                manager->handleControllerMessage (1, cc, 100);
    });

    // 300 edits alternate between two parameters on controller i % 16, clearing every mapping on
    // every fifth pass.
    for (int i = 0; i < 300; ++i)
    {
        map (i % 2 == 0 ? "FilterFrequency" : "VcaAttack", i % 16);
        if (i % 5 == 0)
            manager->removeAllMappings();
    }

    stop = true;
    audio.join();

    // Afterwards the audio side follows exactly the mappings the tree holds.
    manager->removeAllMappings();
    map ("VcaAttack", 9);
    manager->handleControllerMessage (1, 9, 127);
    EXPECT_FLOAT_EQ (value ("VcaAttack"), 1.0f);
    // FilterFrequency is set to 0, then every other controller is sent at 127; it stays at 0 only
    // if no mapping from the edit loop is left on the audio side.
    holder.tree.getParameter ("FilterFrequency")->setValueNotifyingHost (0.0f);
    for (int cc = 0; cc < 16; ++cc)
        if (cc != 9)
            manager->handleControllerMessage (1, cc, 127);
    EXPECT_FLOAT_EQ (value ("FilterFrequency"), 0.0f);
}
