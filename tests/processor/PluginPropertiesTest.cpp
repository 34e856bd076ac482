// The properties file (PluginProperties): default settings, round trip, folders, a damaged file kept aside, concurrent writers.
#include "Paths.h"
#include "PluginProperties.h"
#include "VK_Shared_Lib/patchbrowser/VK_GzipHandler.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
struct Properties : ::testing::Test
{
    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder { juce::File::createTempFile ("props-test") };
    juce::File file { folder.getChildFile ("props.vantik") };
    const juce::Array<juce::File> defaults { juce::File ("/factory/Patches"), juce::File ("/home/u/Patches") };
};
} // namespace

TEST_F (Properties, DefaultSettingsInOrder)
{
    const auto s = PluginProperties::createDefaultSettings();
    EXPECT_TRUE (s.hasType ("user"));
    ASSERT_EQ (s.getNumProperties(), 13);
    const char* names[] { "width", "height", "EditorSkin", "isExtended", "isBrowserVisible", "allowTailOffOnTransportStop",
                          "subBlockProcessingSize", "upbFontSize", "modWheelSensitivity", "macroAmountAdjustmentModifier",
                          "steppedVcoTuneModifier", "parameterDisplayTimerLength", "activeMidiChannel" };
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

    ASSERT_TRUE (PluginProperties::writePropertiesFile (PluginProperties::buildProperties (settings, folders, { slots }, midi), file));
    EXPECT_TRUE ((bool) settings["isBrowserVisible"]); // the live tree keeps its value

    const auto props = PluginProperties::readPropertiesFile (file);
    ASSERT_TRUE (props.isValid());
    EXPECT_EQ (props.getChild (0).getType().toString(), "user");
    EXPECT_EQ (props.getChild (1).getType().toString(), "UPB_Props");
    EXPECT_EQ (props.getChild (2).getType().toString(), "MIDICC");
    const auto list = props.getChild (1).getChild (0);
    EXPECT_EQ (list["Dir2"].toString(), "/c d");

    auto fresh = PluginProperties::createDefaultSettings();
    PluginProperties::applyStoredSettings (fresh, props);
    EXPECT_EQ ((int) fresh["width"], 1400);
    EXPECT_FALSE ((bool) fresh["isBrowserVisible"]); // always stored hidden
    EXPECT_EQ (PluginProperties::readFolderList (props, defaults), folders);
}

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

TEST_F (Properties, FolderListFallsBackToTheDefaultsAndKeepsGaps)
{
    // Missing or unreadable file, or no folder list: the default folders, never an empty list.
    EXPECT_EQ (PluginProperties::readFolderList ({}, defaults), defaults);
    EXPECT_EQ (PluginProperties::readFolderList (juce::ValueTree ("props"), defaults), defaults);

    juce::ValueTree props ("props");
    juce::ValueTree upb ("UPB_Props");
    juce::ValueTree list ("GlobalDirectoryList", { { "Dir0", "/x" }, { "Dir2", "/z" } });
    upb.appendChild (list, nullptr);
    props.appendChild (upb, nullptr);
    EXPECT_EQ (PluginProperties::readFolderList (props, defaults), juce::Array<juce::File> ({ juce::File ("/x"), juce::File() }));

    list.removeAllProperties (nullptr); // an explicitly empty list stays empty
    EXPECT_TRUE (PluginProperties::readFolderList (props, defaults).isEmpty());
}

TEST_F (Properties, DamagedFileIsKeptAsideBeforeItIsOverwritten)
{
    ASSERT_TRUE (file.replaceWithText ("not a tree"));
    EXPECT_FALSE (PluginProperties::readPropertiesFile (file).isValid());

    const auto damaged = file.getSiblingFile ("props.vantik.damaged");
    EXPECT_EQ (damaged.loadFileAsString(), "not a tree");

    ASSERT_TRUE (PluginProperties::writePropertiesFile (juce::ValueTree ("props"), file));
    EXPECT_TRUE (PluginProperties::readPropertiesFile (file).isValid());
    EXPECT_EQ (damaged.loadFileAsString(), "not a tree");
}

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
    EXPECT_EQ ((int) props.getChild (0)["width"] % 100, 19); // the last write of some writer
    EXPECT_FALSE (file.getSiblingFile ("props.vantik.damaged").exists());
}
