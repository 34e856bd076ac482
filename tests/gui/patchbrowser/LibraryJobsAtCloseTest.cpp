// The browser's three library jobs (rescan, legacy conversion, collection rename) when the editor
// closes while one is busy with a file for 5 s and does not look at the stop request meanwhile:
// closing blocks the message thread no longer than the 3000 ms stop timeout, the job finishes its
// file on its own, and then the library and its file agree with the patch files although no
// browser is left; when the plug-in goes too, its destruction waits for that file and the job
// leaves every file whole.

#include "BrowserAssemblyFixture.h"

#include "KRV_PatchManager.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_PatchFileIO.h"
#include "VK_Shared_Lib/patchbrowser/VK_GzipHandler.h"
#include "legacy/LegacyParameterTable.h"
#include "legacy/LegacyTestFiles.h"
#include "support/JobHold.h"

#include <gtest/gtest.h>

#include <chrono>

namespace krvgui
{
namespace
{
void writeLegacyBank (const juce::File& folder, const juce::String& fileName)
{
    using namespace legacytest;
    std::vector<float> values (LegacyParameterTable::numEntries, 0.25f);
    const auto bytes = fileOf ({ recordOf (makeSlot (fileName.toStdString(), values, typicalChunks (8, {}))) });
    auto file = folder.getChildFile (fileName);
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
}

/** One row per node: path, name, collection; sorted. */
juce::StringArray rowsOf (const juce::ValueTree& library)
{
    juce::StringArray rows;
    for (const auto& n : library)
        rows.add (n["path"].toString() + " | " + n["name"].toString() + " | " + n["collection"].toString());
    rows.sort (false);
    return rows;
}

juce::String firstDifference (const juce::StringArray& expected, const juce::StringArray& actual)
{
    for (int i = 0; i < juce::jmax (expected.size(), actual.size()); ++i)
        if (expected[i] != actual[i])
            return juce::String (expected.size()) + " rows against " + juce::String (actual.size()) + "; first difference: \""
                   + expected[i] + "\" against \"" + actual[i] + "\"";
    return {};
}

class LibraryJobsAtClose : public BrowserAssemblyTest
{
protected:
    void TearDown() override
    {
        pumpUntil ([] { return VKJuce_AlertWithThread::getNumUnfinishedJobs() == 0; }, 30000);
        BrowserAssemblyTest::TearDown();
    }

    /** The patch folders as a fresh scan finds them. */
    VKJuce_UPB_MDL_Manager::ScanResult filesNow (const juce::Array<juce::File>& folders, const juce::String& wildcard)
    {
        juce::Array<juce::File> scanned;
        return VKJuce_UPB_MDL_Manager::scanFolders (nullptr, folders, scanned, &KRV_LegacyStateConverter::isImportableLegacyFile,
                                                    wildcard);
    }

    /** Where the library (and its file) and the patch files disagree; empty when they agree. */
    juce::StringArray disagreements()
    {
        const auto files = filesNow (manager().patchFolders, library().wildcard);
        const auto expected = rowsOf (files.library);
        juce::StringArray found;

        for (const auto& f : files.invalidFiles)
            found.add ("a patch file is not whole: " + f.getFullPathName());
        if (const auto d = firstDifference (expected, rowsOf (library().mdLib)); d.isNotEmpty())
            found.add ("library: " + d);
        if (const auto d = firstDifference (expected, rowsOf (VK_GzipHandler::getValueTreeFromFile (libraryFile()))); d.isNotEmpty())
            found.add ("library file: " + d);
        return found;
    }

    static int countWithCollection (const juce::ValueTree& library, const juce::String& collection)
    {
        int n = 0;
        for (const auto& node : library)
            n += node["collection"].toString() == collection ? 1 : 0;
        return n;
    }

    /** Destroys the browser and says how long that took. */
    static long long closeMs (std::unique_ptr<Browser>& browser)
    {
        const auto start = std::chrono::steady_clock::now();
        browser.reset();
        return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();
    }
};
} // namespace

TEST_F (LibraryJobsAtClose, ClosingTheEditorDuringEachJobLeavesTheLibraryMatchingTheFiles)
{
    struct Case
    {
        const char* job;
        int holdAt; ///< the call of the hold that is held: a file the job is busy with
        std::function<void()> prepare;
        std::function<void (Browser&)> start;
        std::function<void()> check;
    };

    const auto converted = [] { return userFolder().getChildFile ("Converted"); };

    const Case cases[] = {
        { "rescan", 40,
          [&]
          {
              for (int i = 0; i < 30; ++i)
                  krvtest::writePatch (userFolder(), "P" + juce::String (i) + ".xml", krvtest::makePatch ("P" + juce::String (i), "User"));
              processor = std::make_unique<KRVAudioProcessor>();
              for (int i = 0; i < 10; ++i)
                  krvtest::writePatch (userFolder(), "Q" + juce::String (i) + ".xml", krvtest::makePatch ("Q" + juce::String (i), "User"));
              // The scan examines 40 files; it is held on the last one.
              manager().isLegacyFile = [] (const juce::File&) { krvtest::JobHold::reach(); return false; };
          },
          [&] (Browser& b) { b.library.refreshTask.startRescan (manager()); },
          [&] { EXPECT_EQ (library().mdLib.getNumChildren(), 40) << "the completed scan is the library"; } },

        { "legacy conversion", 2,
          [&]
          {
              for (int i = 0; i < 10; ++i)
                  writeLegacyBank (userFolder(), "Bank " + juce::String (i) + ".krm");
              processor = std::make_unique<KRVAudioProcessor>();
              library().rescanFromPatchFiles (nullptr, manager().patchFolders, manager().scannedFiles, manager().isLegacyFile);
              ASSERT_EQ (library().legacyFiles.size(), 10);
          },
          [&] (Browser& b) { EXPECT_TRUE (b.library.legacyTask.startConversion (manager(), converted().getFullPathName())); },
          [&]
          {
              EXPECT_EQ (converted().findChildFiles (juce::File::findFiles, false).size(), 2) << "the file in hand is finished, no other begun";
              EXPECT_EQ (countWithCollection (library().mdLib, "User Legacy"), 2);
              auto* krv = dynamic_cast<KRV_PatchManager*> (&manager());
              ASSERT_NE (krv, nullptr);
              EXPECT_TRUE (krv->getLastLegacyConversion().stopped);
              EXPECT_EQ (krv->getLastLegacyConversion().converted, 2);
          } },

        { "collection rename", 2,
          [&]
          {
              for (int i = 0; i < 60; ++i)
                  krvtest::writePatch (userFolder(), "Big " + juce::String (i) + ".xml", krvtest::makePatch ("Big " + juce::String (i), "Big"));
              processor = std::make_unique<KRVAudioProcessor>();
          },
          [&] (Browser& b) { b.library.collectionList.onRename ("Huge", "Big"); },
          [&] { EXPECT_EQ (countWithCollection (library().mdLib, "Huge"), 2) << "the file in hand is finished, no other begun"; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.job);
        processor.reset();
        clean();

        c.prepare();
        if (HasFatalFailure())
            return;
        auto browser = makeBrowser();
        ASSERT_TRUE (disagreements().isEmpty() || juce::String (c.job) == "rescan") << disagreements().joinIntoString ("\n");

        krvtest::JobHold hold (c.holdAt, 5000);
        c.start (*browser);
        ASSERT_TRUE (pumpUntil ([&] { return hold.isHeld(); }, 20000));

        const auto blockedMs = closeMs (browser);
        RecordProperty (juce::String (c.job).replaceCharacter (' ', '_').toStdString() + "_closeMs", (int) blockedMs);
        EXPECT_LT (blockedMs, 4500) << "the stop timeout is 3000 ms";
        EXPECT_FALSE (hold.hasPassed()) << "the job was still at its file when the editor had closed";

        ASSERT_TRUE (pumpUntil ([] { return VKJuce_AlertWithThread::getNumUnfinishedJobs() == 0; }, 30000));
        EXPECT_TRUE (hold.hasPassed());
        const auto problems = disagreements();
        EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
        c.check();
    }
}

TEST_F (LibraryJobsAtClose, AJobWhosePlugInGoesWhileItIsAtAFileEndsWithItAndLeavesEveryFileWhole)
{
    for (int i = 0; i < 60; ++i)
        krvtest::writePatch (userFolder(), "Big " + juce::String (i) + ".xml", krvtest::makePatch ("Big " + juce::String (i), "Big"));
    processor = std::make_unique<KRVAudioProcessor>();
    const auto folders = manager().patchFolders;
    const auto wildcard = library().wildcard;
    auto browser = makeBrowser();

    krvtest::JobHold hold (2, 5000);
    browser->library.collectionList.onRename ("Huge", "Big");
    ASSERT_TRUE (pumpUntil ([&] { return hold.isHeld(); }, 20000));

    closeMs (browser);
    processor.reset(); // the host removes the plug-in while the job is still at its file
    EXPECT_TRUE (hold.hasPassed()) << "the plug-in's destruction waited for the file in hand";
    EXPECT_EQ (VKJuce_AlertWithThread::getNumUnfinishedJobs(), 0);

    const auto files = filesNow (folders, wildcard);
    EXPECT_TRUE (files.invalidFiles.isEmpty()) << files.invalidFiles[0].getFullPathName();
    EXPECT_EQ (files.library.getNumChildren(), 60);
    EXPECT_EQ (countWithCollection (files.library, "Huge"), 2);
    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFiles, true).size(), 60) << "no temporary file left";
}
} // namespace krvgui
