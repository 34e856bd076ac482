// The library's two worker jobs on the processor's own patch manager, with the dialogs that follow
// them: a rescan after adding a file, the legacy offer and its conversion (also without a save
// location), the duplicate and invalid reports, a conversion stopped mid-way, and a rescan running
// while the message thread selects patches and a program change arrives.

#include "VK_Shared_Lib/patchbrowser/VKJuce_PatchFileIO.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_LibraryTasks.h"
#include "harness/EditorProcessorFixture.h"
#include "legacy/LegacyParameterTable.h"
#include "legacy/LegacyTestFiles.h"
#include "modules/VK_Shared_Lib/patchbrowser/PatchTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace krvgui;

namespace
{
/** A legacy bank holding one program. */
legacytest::Bytes legacyBank (const std::string& name)
{
    using namespace legacytest;
    std::vector<float> values (LegacyParameterTable::numEntries, 0.25f);
    return fileOf ({ recordOf (makeSlot (name, values, typicalChunks (8, {}))) });
}

juce::File writeLegacy (const juce::File& folder, const juce::String& fileName)
{
    auto file = folder.getChildFile (fileName);
    file.getParentDirectory().createDirectory();
    const auto bytes = legacyBank ("Stored");
    EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    return file;
}

/** The processor over patch folders the test fills first; the tasks wired as the library panel
    wires them: after a rescan the legacy offer or else the reports, after a conversion the reports. */
class LibraryTasks : public krvtest::PatchStorageTest
{
protected:
    void TearDown() override
    {
        refresh.reset();
        legacy.reset();
        alerts.reset();
        owner.reset();
        PatchStorageTest::TearDown();
    }

    void start()
    {
        owner = std::make_unique<ProcessorUnderTest>();
        alerts = std::make_unique<VKJuce_UPB_AlertManager> (&alertParent);
        refresh = std::make_unique<ThreadTasks::RefreshPatchesClass> (VKJuce_UPB_LibraryTasks::refreshTitle, true, false,
                                                                     VKJuce_UPB_LibraryTasks::stopTimeoutMs, juce::String(), *alerts);
        legacy = std::make_unique<ThreadTasks::ScanLegacyPatchesClass> (VKJuce_UPB_LibraryTasks::legacyTitle, true, false,
                                                                       VKJuce_UPB_LibraryTasks::stopTimeoutMs, juce::String(), *alerts);
        refresh->completion = [this]
        {
            ++refreshCompletions;
            if (! VKJuce_UPB_LibraryTasks::launchLegacyPatchesDialogue (manager(), *alerts, *legacy, [this] { return saveLocation; }))
                VKJuce_UPB_LibraryTasks::launchInvalidPatchesDialogue (manager().mdlManager, *alerts);
        };
        legacy->completion = [this]
        {
            ++legacyCompletions;
            VKJuce_UPB_LibraryTasks::launchInvalidPatchesDialogue (manager().mdlManager, *alerts);
        };
    }

    KRV_PatchManager& manager() { return *dynamic_cast<KRV_PatchManager*> (owner->processor->getPatchManager()); }

    juce::StringArray libraryNames()
    {
        juce::StringArray names;
        for (const auto& n : manager().mdlManager.mdLib)
            names.add (n["name"].toString());
        names.sort (true);
        return names;
    }

    /** The message texts of the open dialogs (the progress alerts have gone), oldest first. */
    juce::StringArray dialogs()
    {
        juce::StringArray texts;
        for (const auto& a : alerts->alerts)
            texts.add (a->messageText);
        return texts;
    }

    void rescanAndWait()
    {
        const auto before = refreshCompletions;
        refresh->startRescan (manager());
        ASSERT_TRUE (pumpUntil ([&] { return refreshCompletions > before; }, 20000));
    }

    /** Presses a button (0, 1, 2) of the alert at that index and waits until that alert has gone. */
    void answer (size_t alertIndex, int button)
    {
        ASSERT_LT (alertIndex, alerts->alerts.size());
        auto& alert = *alerts->alerts[alertIndex];
        juce::Component::SafePointer<VKJuce_UPB_Alert> pressed (&alert);
        (button == 0 ? alert.button1 : button == 1 ? alert.button2 : alert.button3).triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return pressed == nullptr; }));
    }

    juce::Component alertParent;
    std::unique_ptr<ProcessorUnderTest> owner;
    std::unique_ptr<VKJuce_UPB_AlertManager> alerts;
    std::unique_ptr<ThreadTasks::RefreshPatchesClass> refresh;
    std::unique_ptr<ThreadTasks::ScanLegacyPatchesClass> legacy;
    juce::String saveLocation;
    int refreshCompletions = 0, legacyCompletions = 0;
};
} // namespace

TEST (LibraryReports, FileNamesStopAfterElevenWithAnEllipsis)
{
    const auto files = [] (int n)
    {
        juce::Array<juce::File> list;
        for (int i = 0; i < n; ++i)
            list.add (juce::File ("/p/n" + juce::String (i) + ".xml"));
        return list;
    };
    const juce::String eleven = "n0, n1, n2, n3, n4, n5, n6, n7, n8, n9, n10, ";
    struct Case { int count; juce::String text; };
    for (const auto& c : { Case { 0, "" }, Case { 3, "n0, n1, n2, " }, Case { 11, eleven }, Case { 12, eleven + "..." },
                           Case { 20, eleven + "..." } })
        EXPECT_EQ (VKJuce_UPB_LibraryTasks::fileNamesText (files (c.count)), c.text) << c.count;
}

TEST_F (LibraryTasks, RescanFindsAnAddedFileAndShowsNoDialogWhenAllIsWell)
{
    krvtest::writePatch (userFolder(), "Alpha.xml", krvtest::makePatch ("Alpha", "User"));
    start();
    ASSERT_EQ (libraryNames(), juce::StringArray { "Alpha" });

    krvtest::writePatch (userFolder(), "sub/Beta.xml", krvtest::makePatch ("Beta", "User"));
    rescanAndWait();
    EXPECT_EQ (libraryNames(), (juce::StringArray { "Alpha", "Beta" }));
    EXPECT_FALSE (refresh->isTaskActive());
    EXPECT_TRUE (alerts->alerts.empty()) << "progress alert closed, no dialog";

    // The library file holds the new scan too.
    auto reread = std::make_unique<VKJuce_UPB_MDL_Manager> (nullptr, libraryFile());
    ASSERT_TRUE (reread->populateVTFromFile());
    EXPECT_EQ (reread->mdLib.getNumChildren(), 2);
}

TEST_F (LibraryTasks, LegacyOfferConvertsIntoTheSaveLocationOnlyOnYes)
{
    krvtest::writePatch (userFolder(), "Alpha.xml", krvtest::makePatch ("Alpha", "User"));
    writeLegacy (userFolder(), "Bank One.krm");
    writeLegacy (userFolder(), "Bank Two.krm");
    krvtest::writeText (userFolder(), "Broken.xml", "<patch>");
    start();
    saveLocation = scratch().getChildFile ("Converted").getFullPathName();

    rescanAndWait();
    ASSERT_EQ (dialogs(), juce::StringArray { "2 legacy patches/banks detected.\n Would you like to convert them to be compatible with "
                                              "this instrument?\n(These will be saved into your default save location)." })
        << "only the offer: the invalid report waits for the conversion";
    EXPECT_EQ (alerts->alerts[0]->titleText, "WARNING");

    answer (0, 1); // "No"
    pump (50);
    EXPECT_TRUE (alerts->alerts.empty());
    EXPECT_FALSE (legacy->isTaskActive());
    EXPECT_FALSE (juce::File (saveLocation).exists());

    rescanAndWait();
    answer (0, 0); // "Yes"
    ASSERT_TRUE (pumpUntil ([&] { return legacyCompletions == 1; }, 20000));

    const auto converted = juce::File (saveLocation).findChildFiles (juce::File::findFiles, false, "*.xml");
    ASSERT_EQ (converted.size(), 2);
    for (const auto& file : converted)
    {
        auto error = juce::Result::ok();
        const auto patch = VKJuce_PatchFileIO::readPatchFile (file, error);
        ASSERT_TRUE (patch.isValid()) << error.getErrorMessage();
        EXPECT_EQ (patch.getChildWithName ("metadata")["collection"].toString(), "User Legacy");
    }
    EXPECT_EQ (manager().getLastLegacyConversion().converted, 2);

    // After the conversion: the invalid report (not the offer again).
    ASSERT_EQ (alerts->alerts.size(), 1u);
    EXPECT_TRUE (dialogs()[0].startsWith ("1 invalid patch(es) detected.\n"));
    EXPECT_TRUE (dialogs()[0].endsWith ("\n\nBroken, "));
}

TEST_F (LibraryTasks, ConversionWithoutASaveLocationSaysSoAndWritesNothing)
{
    writeLegacy (userFolder(), "Bank.krm");
    start();
    const auto before = krvtest::snapshot (userFolder());

    rescanAndWait();
    answer (0, 0); // "Yes", but no save location
    ASSERT_EQ (dialogs(), juce::StringArray { VKJuce_UPB_LibraryTasks::noSaveLocationMessage });
    EXPECT_FALSE (legacy->isTaskActive());
    EXPECT_EQ (legacyCompletions, 0);
    EXPECT_EQ (krvtest::snapshot (userFolder()), before);
}

TEST_F (LibraryTasks, DuplicateThenInvalidReportsAndTheTrashOnlyOnYes)
{
    krvtest::writePatch (userFolder(), "a/Same.xml", krvtest::makePatch ("Same", "User"));
    krvtest::writePatch (userFolder(), "b/Same.xml", krvtest::makePatch ("Same", "User"));
    krvtest::writePatch (userFolder(), "c/Same.xml", krvtest::makePatch ("Same", "User"));
    for (auto* name : { "Bad1.xml", "Bad2.xml", "Bad3.xml" })
        krvtest::writeText (userFolder(), name, "<notapatch/>");
    start();

    DesktopRecorder desktop;
    for (int answerButton : { 1, 0 }) // "No", then "Yes"
    {
        rescanAndWait();
        ASSERT_EQ (alerts->alerts.size(), 2u) << "both reports open together, duplicates first";
        EXPECT_EQ (dialogs()[0], "2 duplicate patch(es) detected.\nOnly one version of these patches will be available.\n\nSame, Same, ");
        EXPECT_EQ (dialogs()[1], "3 invalid patch(es) detected.\nWould you like to move these files to trash?\n\nBad1, Bad2, Bad3, ");
        EXPECT_EQ (alerts->alerts[0]->button1.getButtonText(), "OK");
        EXPECT_EQ (alerts->alerts[1]->button1.getButtonText(), "Yes");
        EXPECT_EQ (alerts->alerts[1]->button2.getButtonText(), "No");

        answer (1, answerButton);
        answer (0, 0);
    }

    // "No" left the files alone; "Yes" moved exactly the three invalid files.
    EXPECT_EQ (desktop.trashed, (juce::Array<juce::File> { userFolder().getChildFile ("Bad1.xml"), userFolder().getChildFile ("Bad2.xml"),
                                                           userFolder().getChildFile ("Bad3.xml") }));
}

TEST_F (LibraryTasks, AConversionStoppedMidwayLeavesOnlyWholeFiles)
{
    constexpr int banks = 60;
    for (int i = 0; i < banks; ++i)
        writeLegacy (userFolder(), "Bank " + juce::String (i) + ".krm");
    start();
    saveLocation = scratch().getChildFile ("Converted").getFullPathName();

    rescanAndWait();
    answer (0, 0);
    ASSERT_TRUE (legacy->isTaskActive());

    // The user closes the progress alert once the job is under way: the job is asked to stop
    // between two files and is never cut.
    ASSERT_TRUE (pumpUntil ([&] { return legacy->getProgress() > 0.0 || ! legacy->isTaskActive(); }, 20000));
    if (auto* progress = legacy->getAlert())
        progress->closeAlert();
    ASSERT_TRUE (pumpUntil ([&] { return legacyCompletions == 1; }, 20000));

    const auto report = manager().getLastLegacyConversion();
    const auto written = juce::File (saveLocation).findChildFiles (juce::File::findFiles | juce::File::findDirectories, true, "*");
    EXPECT_EQ (written.size(), report.converted) << "no temporary or partial file is left";
    EXPECT_EQ (report.failed, 0);
    if (report.stopped)
    {
        EXPECT_LT (report.converted, banks);
    }
    for (const auto& file : written)
    {
        auto error = juce::Result::ok();
        const auto patch = VKJuce_PatchFileIO::readPatchFile (file, error);
        ASSERT_TRUE (patch.isValid()) << file.getFullPathName() << ": " << error.getErrorMessage();
        EXPECT_FALSE (VKJuce_UPB_MDL_Manager::testForInvalidPatch (patch, file)) << file.getFullPathName();
    }
}

TEST_F (LibraryTasks, AConversionWorksOnCopiesWhileTheMessageThreadReadsTheManager)
{
    // Run under the thread sanitizer, this shows the conversion's worker sharing nothing with the
    // message thread: the legacy list, the folders, the scanned files and the last conversion's
    // counts are the manager's, read here all the while, and change only when the job is handed back.
    constexpr int banks = 30;
    for (int i = 0; i < banks; ++i)
        writeLegacy (userFolder(), "Bank " + juce::String (i) + ".krm");
    start();
    saveLocation = userFolder().getChildFile ("Converted").getFullPathName();

    rescanAndWait();
    answer (0, 0);
    ASSERT_TRUE (legacy->isTaskActive());

    auto& m = manager();
    int reads = 0;
    const bool finished = pumpUntil ([&]
    {
        const auto last = m.getLastLegacyConversion();
        reads += m.mdlManager.legacyFiles.size() + m.patchFolders.size() + m.scannedFiles.size() + last.converted;
        EXPECT_EQ (m.mdlManager.legacyFiles.size(), banks) << "the legacy list changes only with the job's result";
        EXPECT_EQ (last.converted, legacyCompletions == 0 ? 0 : banks);
        return legacyCompletions == 1;
    }, 60000);
    ASSERT_TRUE (finished);
    EXPECT_GT (reads, 0);

    EXPECT_EQ (m.getLastLegacyConversion().converted, banks);
    EXPECT_FALSE (m.getLastLegacyConversion().stopped);
    EXPECT_EQ (libraryNames().size(), banks);
    EXPECT_EQ (m.mdlManager.legacyFiles.size(), banks) << "the legacy files stay and are listed again";
}

TEST_F (LibraryTasks, RescanWhileTheMessageThreadSelectsAndAProgramChangeArrives)
{
    // Run under the thread sanitizer, this shows the rescan sharing nothing unguarded with the
    // message thread and the audio thread.
    constexpr int patches = 40;
    for (int i = 0; i < patches; ++i)
        krvtest::writePatch (userFolder(), "P" + juce::String (i) + ".xml",
                             krvtest::makePatch ("P" + juce::String (i), "User", { { "FilterFrequency", 0.01 * i } }));
    start();
    auto& processor = *owner->processor;
    processor.prepareToPlay (48000.0, 256);
    manager().progChangeSlots.getChild (3).setProperty ("assigned_patch", "P7", nullptr);

    std::atomic<bool> audioRunning { true };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int block = 0; audioRunning.load(); ++block)
        {
            buffer.clear();
            midi.clear();
            if (block % 4 == 0)
                midi.addEvent (juce::MidiMessage::programChange (1, 3), 0);
            processor.processBlock (buffer, midi);
        }
    });

    const auto before = refreshCompletions;
    refresh->startRescan (manager());
    int selections = 0;
    const bool finished = pumpUntil ([&]
    {
        manager().mdlManager.selectPatch ("P" + juce::String (selections++ % patches), true);
        return refreshCompletions > before;
    }, 60000);

    audioRunning = false;
    audio.join();
    processor.releaseResources();
    ASSERT_TRUE (finished);

    EXPECT_EQ (manager().mdlManager.mdLib.getNumChildren(), patches);
    // The program change still selects its slot's patch on the message thread.
    manager().progChangeReceiver.handleProgramChange (3);
    manager().progChangeReceiver.deliverPendingProgram();
    EXPECT_TRUE (pumpUntil ([&] { return manager().currentMetadata["name"].toString() == "P7"; }));
}
