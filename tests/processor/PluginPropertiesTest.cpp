// The properties file (PluginProperties): default settings, round trip, folders, a damaged file kept aside, concurrent writers.
#include "Paths.h"
#include "PluginProperties.h"
#include "PluginProcessor.h"
#include "VK_Shared_Lib/patchbrowser/VK_GzipHandler.h"

#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>
#include <thread>

namespace
{
struct Properties : ::testing::Test
{
    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }

    // createTempFile only names a unique path without creating it; SetUp makes that path a
    // directory, so the properties file and its ".damaged" sibling both live inside it and
    // TearDown removes them together.
    juce::File folder { juce::File::createTempFile ("props-test") };
    juce::File file { folder.getChildFile ("props.vantik") };
    // These two folders are what readFolderList is expected to return whenever no folder list can
    // be read.
    const juce::Array<juce::File> defaults { juce::File ("/factory/Patches"), juce::File ("/home/u/Patches") };
};
} // namespace

// Checks the default tree: type "user", exactly 13 properties, and their order as well as their
// names.
TEST_F (Properties, DefaultSettingsInOrder)
{
    const auto s = PluginProperties::createDefaultSettings();
    EXPECT_TRUE (s.hasType ("user"));
    ASSERT_EQ (s.getNumProperties(), 13);
    const char* names[] { "width", "height", "EditorSkin", "isExtended", "isBrowserVisible", "allowTailOffOnTransportStop",
                          "subBlockProcessingSize", "upbFontSize", "modWheelSensitivity", "macroAmountAdjustmentModifier",
                          "steppedVcoTuneModifier", "parameterDisplayTimerLength", "activeMidiChannel" };
    // Compares by index, so a reordering fails even when every name is still present.
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ (s.getPropertyName (i).toString(), names[i]);
    EXPECT_EQ ((int) s["width"], 1335);
    EXPECT_EQ ((int) s["subBlockProcessingSize"], 2);
    EXPECT_TRUE ((bool) s["allowTailOffOnTransportStop"]);
}

TEST_F (Properties, RoundTripKeepsSettingsFoldersAndMappings)
{
    auto settings = PluginProperties::createDefaultSettings();
    settings.setProperty ("width", 1400, nullptr);
    settings.setProperty ("isBrowserVisible", true, nullptr);

    juce::ValueTree slots ("ProgChangeSlots");
    juce::ValueTree midi ("MIDICC", { { "learn", false }, { "param", "ModWheel" } });
    const juce::Array<juce::File> folders { juce::File ("/a"), juce::File ("/b"), juce::File ("/c d") };

    // buildProperties takes the settings, the folder list, a list of program-change slot trees and
    // the MIDI mapping tree. writePropertiesFile reports success as a bool.
    ASSERT_TRUE (PluginProperties::writePropertiesFile (PluginProperties::buildProperties (settings, folders, { slots }, midi), file));
    // The stored copy has isBrowserVisible false (see the check on fresh below), yet the caller's
    // live tree must keep true, so the build step works on a copy.
    EXPECT_TRUE ((bool) settings["isBrowserVisible"]); // the live tree keeps its value

    const auto props = PluginProperties::readPropertiesFile (file);
    ASSERT_TRUE (props.isValid());
    // The stored tree's children come in a fixed order: user, UPB_Props, MIDICC. The folder list
    // is the first child of UPB_Props, with one property per folder named Dir0, Dir1, Dir2.
    EXPECT_EQ (props.getChild (0).getType().toString(), "user");
    EXPECT_EQ (props.getChild (1).getType().toString(), "UPB_Props");
    EXPECT_EQ (props.getChild (2).getType().toString(), "MIDICC");
    const auto list = props.getChild (1).getChild (0);
    EXPECT_EQ (list["Dir2"].toString(), "/c d");

    auto fresh = PluginProperties::createDefaultSettings();
    PluginProperties::applyStoredSettings (fresh, props);
    EXPECT_EQ ((int) fresh["width"], 1400);
    // The false here comes from buildProperties, which stores the browser hidden;
    // applyStoredSettings itself copies the value as found.
    EXPECT_FALSE ((bool) fresh["isBrowserVisible"]); // always stored hidden
    EXPECT_EQ (PluginProperties::readFolderList (props, defaults), folders);
}

// Only names already in the defaults are overlaid, so "bogus" is dropped. A true isBrowserVisible
// in a tree not built by buildProperties comes through unchanged.
TEST_F (Properties, StoredSettingsOnlyOverlayKnownNames)
{
    juce::ValueTree props ("props");
    props.appendChild (juce::ValueTree ("user", { { "width", 1400 }, { "bogus", 1 }, { "isBrowserVisible", true } }), nullptr);

    auto s = PluginProperties::createDefaultSettings();
    PluginProperties::applyStoredSettings (s, props);
    EXPECT_EQ ((int) s["width"], 1400);
    EXPECT_FALSE (s.hasProperty ("bogus"));
    EXPECT_TRUE ((bool) s["isBrowserVisible"]); // a file written elsewhere is read as it is
}

TEST_F (Properties, AStoredSkinOrBrowserFontScaleIsKeptWithinItsChoices)
{
    // Skins 0 to 2 (default 2), font scale indexes 0 to 5 (default 1). A number outside takes the
    // nearest choice; what is no finite number keeps the default. Stored as the file's stream
    // keeps them: numbers of any kind, or text.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    struct Case { const char* name; juce::var stored; int expected; };
    // Traces of the rule: 2.7 gives 2, so fractions are cut, not rounded. The int64 1<<40 gives 5,
    // so it is clamped, not wrapped. " 1e9 " with spaces parses and clamps to 5. "3 x" has
    // trailing text and gives the default 1. An empty string also gives 1.
    const Case cases[] = {
        { "upbFontSize", nan, 1 },       { "upbFontSize", 1.0e9, 5 },     { "upbFontSize", -10, 0 },
        { "upbFontSize", inf, 1 },       { "upbFontSize", -inf, 1 },      { "upbFontSize", (juce::int64) 1 << 40, 5 },
        { "upbFontSize", 3, 3 },         { "upbFontSize", 0, 0 },         { "upbFontSize", 5, 5 },
        { "upbFontSize", 6, 5 },         { "upbFontSize", 2.7, 2 },       { "upbFontSize", "4", 4 },
        { "upbFontSize", " 1e9 ", 5 },   { "upbFontSize", "nan", 1 },     { "upbFontSize", "-inf", 1 },
        { "upbFontSize", "abc", 1 },     { "upbFontSize", "3 x", 1 },     { "upbFontSize", "", 1 },
        { "EditorSkin", 0, 0 },          { "EditorSkin", 1, 1 },          { "EditorSkin", 2, 2 },
        { "EditorSkin", 3, 2 },          { "EditorSkin", 7, 2 },          { "EditorSkin", -1, 0 },
        { "EditorSkin", nan, 2 },        { "EditorSkin", "1", 1 },        { "EditorSkin", "Dark", 2 },
    };
    for (const auto& c : cases)
    {
        juce::ValueTree props ("props");
        // Width sits beside each case to show that one clamped entry does not stop the other names
        // being overlaid.
        props.appendChild (juce::ValueTree ("user", { { c.name, c.stored }, { "width", 1400 } }), nullptr);

        auto s = PluginProperties::createDefaultSettings();
        PluginProperties::applyStoredSettings (s, props);
        // Whatever type was stored (double, int64 or text), the result must be an int.
        EXPECT_TRUE (s[c.name].isInt()) << c.name << " " << c.stored.toString();
        EXPECT_EQ ((int) s[c.name], c.expected) << c.name << " " << c.stored.toString();
        EXPECT_EQ ((int) s["width"], 1400) << "the other settings are read as they are";
    }
}

TEST_F (Properties, FolderListFallsBackToTheDefaultsAndKeepsGaps)
{
    // Missing or unreadable file, or no folder list: the default folders, never an empty list.
    EXPECT_EQ (PluginProperties::readFolderList ({}, defaults), defaults);
    // A tree with no UPB_Props child also gives the defaults.
    EXPECT_EQ (PluginProperties::readFolderList (juce::ValueTree ("props"), defaults), defaults);

    juce::ValueTree props ("props");
    juce::ValueTree upb ("UPB_Props");
    juce::ValueTree list ("GlobalDirectoryList", { { "Dir0", "/x" }, { "Dir2", "/z" } });
    upb.appendChild (list, nullptr);
    props.appendChild (upb, nullptr);
    // The expected list has two entries, as many as the list has properties. Dir0 gives "/x" and
    // the missing Dir1 gives an empty File. Dir2's "/z" is not among them.
    EXPECT_EQ (PluginProperties::readFolderList (props, defaults), juce::Array<juce::File> ({ juce::File ("/x"), juce::File() }));

    // An existing but empty GlobalDirectoryList differs from a missing one: it gives an empty
    // list, not the defaults.
    list.removeAllProperties (nullptr); // an explicitly empty list stays empty
    EXPECT_TRUE (PluginProperties::readFolderList (props, defaults).isEmpty());
}

TEST_F (Properties, DamagedFileIsKeptAsideBeforeItIsOverwritten)
{
    ASSERT_TRUE (file.replaceWithText ("not a tree"));
    // A failed parse both returns an invalid tree and copies the raw bytes to the ".damaged"
    // sibling.
    EXPECT_FALSE (PluginProperties::readPropertiesFile (file).isValid());

    const auto damaged = file.getSiblingFile ("props.vantik.damaged");
    EXPECT_EQ (damaged.loadFileAsString(), "not a tree");

    ASSERT_TRUE (PluginProperties::writePropertiesFile (juce::ValueTree ("props"), file));
    EXPECT_TRUE (PluginProperties::readPropertiesFile (file).isValid());
    // The next successful write replaces only the main file; the kept copy still holds the damaged
    // text.
    EXPECT_EQ (damaged.loadFileAsString(), "not a tree");
}

// Four threads write the same path 20 times each, with no locking in the test itself.
TEST_F (Properties, ConcurrentWritersLeaveOneCompleteFile)
{
    std::vector<std::thread> writers;

    for (int w = 0; w < 4; ++w)
        writers.emplace_back ([this, w] {
            for (int i = 0; i < 20; ++i)
            {
                auto settings = PluginProperties::createDefaultSettings();
                settings.setProperty ("width", w * 100 + i, nullptr);
                PluginProperties::writePropertiesFile (PluginProperties::buildProperties (settings, {}, {}, {}), file);
            }
        });

    for (auto& t : writers)
        t.join();

    const auto props = PluginProperties::readPropertiesFile (file);
    ASSERT_TRUE (props.isValid());
    // Width is w*100+i, so %100 recovers i. For example, writer 2's last write stores 219, and 219
    // % 100 = 19. The survivor must be one writer's final, whole file.
    EXPECT_EQ ((int) props.getChild (0)["width"] % 100, 19); // the last write of some writer
    // Any read of a half-written file would have left a ".damaged" copy behind.
    EXPECT_FALSE (file.getSiblingFile ("props.vantik.damaged").exists());
}

//==============================================================================
// The instance's own properties file.

namespace
{
// Works on the processor's real per-user properties file. clean runs before and after each test,
// so no test sees another's file or damaged copy.
struct InstanceProperties : ::testing::Test
{
    void SetUp() override { clean(); }
    void TearDown() override { clean(); }

    static void clean()
    {
        const auto f = Paths::getPluginPropertiesFile();
        f.deleteFile();
        f.getSiblingFile (f.getFileName() + ".damaged").deleteFile();
    }

    /** The file's inode and modification time in nanoseconds: a rewrite (a rename over it) changes the inode. */
    static std::pair<ino_t, long long> identity (const juce::File& f)
    {
        // A failed stat gives {0, 0}; the save test relies on inode 0 to mean "no file". The mtime
        // is seconds*1e9 + nanoseconds, so 2 s and 5 ns give 2000000005.
        struct stat info {};
        if (::stat (f.getFullPathName().toRawUTF8(), &info) != 0)
            return { 0, 0 };
        return { info.st_ino, (long long) info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec };
    }
};

/** Renders one block with the MIDI given, on a thread of its own. */
void renderBlock (KRVAudioProcessor& p, const juce::MidiMessage& m)
{
    // The thread is joined before returning, so the lambda's references to p and m stay valid
    // throughout.
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        // One event at sample 0 of a 2-channel, 64-sample block.
        midi.addEvent (m, 0);
        p.processBlock (buffer, midi);
    });
    audio.join();
}
} // namespace

TEST_F (InstanceProperties, ADamagedFileGivesTheDefaultControllerMappings)
{
    const auto file = Paths::getPluginPropertiesFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // Written before the processor is constructed, so construction reads the damaged file.
    ASSERT_TRUE (file.replaceWithText ("not a tree"));

    {
        KRVAudioProcessor p;
        // No inputs, two outputs, at the same rate and block size that prepareToPlay receives.
        p.setPlayConfigDetails (0, 2, 48000.0, 64);
        p.prepareToPlay (48000.0, 64);
        // A damaged file still yields the default mapping, ModWheel on controller 1.
        EXPECT_EQ (p.getMidiCCManager().getCCNumberForParam ("ModWheel"), 1);

        // The mod wheel moves with controller 1.
        renderBlock (p, juce::MidiMessage::controllerEvent (1, 1, 127));
        // Controller 1 at value 127 on channel 1 moves ModWheel to its normalised maximum, 1.0.
        EXPECT_FLOAT_EQ (p.getValueTreeState().getParameter ("ModWheel")->getValue(), 1.0f);
    }

    // What the instance wrote back holds the mapping, and the damaged file was kept aside.
    const auto props = PluginProperties::readPropertiesFile (file);
    // p has been destroyed at this point. The file on disk must be valid again and hold exactly
    // one mapping, ModWheel to cc 1.
    ASSERT_TRUE (props.isValid());
    const auto mappings = props.getChildWithName ("MIDICC");
    ASSERT_EQ (mappings.getNumChildren(), 1);
    EXPECT_EQ (mappings.getChild (0)["id"].toString(), "ModWheel");
    EXPECT_EQ ((int) mappings.getChild (0)["cc"], 1);
    EXPECT_EQ (file.getSiblingFile (file.getFileName() + ".damaged").loadFileAsString(), "not a tree");
}

TEST_F (InstanceProperties, AnInstanceReadsADamagedSkinAndFontScaleAsChoicesItHas)
{
    const auto file = Paths::getPluginPropertiesFile();
    auto settings = PluginProperties::createDefaultSettings();
    // The stored values are a NaN font scale and skin 9; the constructor must read them through
    // the same clamping as applyStoredSettings.
    settings.setProperty ("upbFontSize", std::numeric_limits<double>::quiet_NaN(), nullptr);
    settings.setProperty ("EditorSkin", 9, nullptr);
    ASSERT_TRUE (PluginProperties::writePropertiesFile (PluginProperties::buildProperties (settings, {}, {}, {}), file));

    KRVAudioProcessor p;
    // Comparing against var(1) checks the type as well: an int, not a double.
    EXPECT_EQ (p.getSettingsTree()["upbFontSize"], juce::var (1));
    EXPECT_EQ (p.getSettingsTree()["EditorSkin"], juce::var (2));
}

TEST_F (InstanceProperties, StateSavesRewriteTheFileOnlyWhenItsContentChanges)
{
    const auto file = Paths::getPluginPropertiesFile();
    KRVAudioProcessor p;
    juce::MemoryBlock state;
    // The first save creates the file, and its identity becomes the reference.
    p.getStateInformation (state);
    const auto first = identity (file);
    ASSERT_NE (first.first, (ino_t) 0);

    // Fifty saves with unchanged content must leave both inode and mtime as they were: no rewrite
    // at all.
    for (int i = 0; i < 50; ++i)
    {
        p.getStateInformation (state);
        ASSERT_EQ (identity (file), first) << "save " << i;
    }

    // A changed setting is written, atomically (a new file takes the old one's place), and then kept.
    p.getSettingsTree().setProperty ("width", 1400, nullptr);
    p.getStateInformation (state);
    const auto second = identity (file);
    // A new inode shows the file was replaced by a rename, not written in place.
    EXPECT_NE (second.first, first.first);
    EXPECT_EQ ((int) PluginProperties::readPropertiesFile (file).getChildWithName ("user")["width"], 1400);

    p.getStateInformation (state);
    EXPECT_EQ (identity (file), second);

    // A file changed by someone else (another instance) is written again by the next save.
    ASSERT_TRUE (PluginProperties::writePropertiesFile (juce::ValueTree ("props"), file));
    // The file now holds an empty tree written from outside. The next save compares against what
    // is on disk rather than its own last write, so it writes width 1400 again.
    p.getStateInformation (state);
    EXPECT_EQ ((int) PluginProperties::readPropertiesFile (file).getChildWithName ("user")["width"], 1400);
}
