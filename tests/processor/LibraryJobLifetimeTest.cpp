// A library job (a collection rename, a collection import) whose editor closes, and whose instance
// a host thread then destroys, while the job is inside a file it does not leave until released:
// the destruction waits for that file and returns only once the job's worker thread has ended,
// so no code of the job runs after it; the job's result is in the library file, and the next
// instance lists exactly what is on disk. An import cut off by closing the editor brings its
// patches into the library (and its file) once it has ended, without a refresh. When the process
// quits while a job is inside a file, the job finishes that file before the process ends, and the
// next instance, finding the library file left behind by a job, lists what is on disk.
// Meant for the sanitizer passes too (the first test's name puts it into the ThreadSanitizer's).

#include "Paths.h"
#include "PluginProcessor.h"
#include "VK_Shared_Lib/patchbrowser/CollectionFile.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_AddCollectionMenu.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_BottomBar.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_PatchInfo.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_PatchLibrary.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_Saving.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UniversalPatchBrowser.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UnfinishedMarks.h"
#include "legacy/KRV_LegacyStateConverter.h"
#include "modules/VK_Shared_Lib/patchbrowser/PatchTestSupport.h"
#include "support/FileLocks.h"
#include "support/JobHold.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace
{
using Browser = VKJuce_UniversalPatchBrowser<VKJuce_UPB_PatchLibrary, VKJuce_UPB_BottomBar, VKJuce_UPB_PatchInfo,
                                             VKJuce_UPB_AddCollectionMenu, VKJuce_UPB_Saving>;

/** One line per library node: path, name, collection; sorted. */
std::string rowsOf (const juce::ValueTree& library)
{
    juce::StringArray rows;
    for (const auto& n : library)
        rows.add (n["path"].toString() + " | " + n["name"].toString() + " | " + n["collection"].toString());
    rows.sort (false);
    return rows.joinIntoString ("\n").toStdString();
}

int countWithCollection (const juce::ValueTree& library, const juce::String& collection)
{
    int n = 0;
    for (const auto& node : library)
        n += node["collection"].toString() == collection ? 1 : 0;
    return n;
}

class LibraryJobs : public krvtest::PatchStorageTest
{
protected:
    void TearDown() override
    {
        krvtest::pumpUntil ([] { return VKJuce_AlertWithThread::getNumUnfinishedJobs() == 0; }, 30000);
        browser.reset();
        processor.reset();
        PatchStorageTest::TearDown();
    }

    VKJuce_UniversalPatchManager& manager() { return *processor->getPatchManager(); }

    /** Sixty patches of the collection "Big" in the user folder. */
    static void writeBigCollection()
    {
        for (int i = 0; i < 60; ++i)
            krvtest::writePatch (userFolder(), "Big " + juce::String (i) + ".xml", krvtest::makePatch ("Big " + juce::String (i), "Big"));
    }

    /** A collection file "Imported" of ten patches "Imp 0".."Imp 9", made from files outside the
        patch folders, and an empty user folder to import them into. */
    static juce::File writeCollectionFile()
    {
        EXPECT_TRUE (userFolder().createDirectory());
        juce::Array<juce::File> files;
        for (int i = 0; i < 10; ++i)
            files.add (krvtest::writePatch (scratch().getChildFile ("patches"), "Imp " + juce::String (i) + ".xml",
                                            krvtest::makePatch ("Imp " + juce::String (i), "Imported")));
        const auto file = scratch().getChildFile ("Imported" + CollectionFile::extension());
        EXPECT_TRUE (CollectionFile::write (file, "Imported", files).written);
        return file;
    }

    /** Sixty "Big" patches, an instance with its editor, and a rename of "Big" to "Huge" that the
        hold keeps inside its second file. */
    void startRenameHeldBy (krvtest::JobHold& hold)
    {
        writeBigCollection();
        open();
        browser->library.collectionList.onRename ("Huge", "Big");
        ASSERT_TRUE (krvtest::pumpUntil ([&] { return hold.isHeld(); }, 20000));
    }

    void open()
    {
        processor = std::make_unique<KRVAudioProcessor>();
        browser = std::make_unique<Browser> (manager(), std::make_unique<UPB_StyleSheet>());
    }

    /** The patch folders as a fresh scan finds them. */
    static VKJuce_UPB_MDL_Manager::ScanResult scanNow (const juce::Array<juce::File>& folders, const juce::String& wildcard)
    {
        juce::Array<juce::File> scanned;
        return VKJuce_UPB_MDL_Manager::scanFolders (nullptr, folders, scanned, &KRV_LegacyStateConverter::isImportableLegacyFile,
                                                    wildcard);
    }

    /** A new instance over the same files: its library, as it read it, against a fresh scan of the folders. */
    static void expectNextInstanceListsTheFiles (const std::function<void (const juce::ValueTree&)>& check)
    {
        EXPECT_TRUE (VKJuce_UnfinishedMarks::find (libraryFile()).isEmpty())
            << "the job brought its result in: the next instance reads the library file";
        KRVAudioProcessor next;
        auto& library = next.getPatchManager()->mdlManager;
        const auto files = scanNow (next.getPatchManager()->patchFolders, library.wildcard);

        EXPECT_TRUE (files.invalidFiles.isEmpty()) << "a patch file is not whole: " << files.invalidFiles[0].getFullPathName();
        EXPECT_EQ (rowsOf (library.mdLib), rowsOf (files.library)) << "the next instance's library against the files";
        EXPECT_EQ (rowsOf (VK_GzipHandler::getValueTreeFromFile (libraryFile())), rowsOf (files.library)) << "the library file";
        check (files.library);
    }

    std::unique_ptr<KRVAudioProcessor> processor;
    std::unique_ptr<Browser> browser;
};
} // namespace

TEST_F (LibraryJobs, AnInstanceDestroyedOnAHostThreadDuringAJobWaitsForTheFileAtHandAndBringsTheResultIn)
{
    struct Case
    {
        const char* job;
        std::function<void()> prepare;
        std::function<void (Browser&)> start;
        std::function<void (const juce::ValueTree&)> check;
    };

    juce::File collectionFile;
    const Case cases[] = {
        { "collection rename", [] { writeBigCollection(); },
          [] (Browser& b) { b.library.collectionList.onRename ("Huge", "Big"); },
          [] (const juce::ValueTree& files)
          {
              EXPECT_EQ (countWithCollection (files, "Huge"), 2) << "the file in hand is finished, no other begun";
              EXPECT_EQ (countWithCollection (files, "Big"), 58);
          } },
        { "collection import", [&] { collectionFile = writeCollectionFile(); },
          [&] (Browser& b) { b.addCollectionMenu.collectionPanel.importFromFile (collectionFile); },
          [] (const juce::ValueTree& files)
          {
              EXPECT_EQ (countWithCollection (files, "Imported"), 2) << "the file in hand is finished, no other begun";
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.job);
        clean();
        c.prepare();
        open();

        krvtest::JobHold hold (2, -1); // the second file written is held until released
        c.start (*browser);
        ASSERT_TRUE (krvtest::pumpUntil ([&] { return hold.isHeld(); }, 20000));
        const auto worker = hold.heldThreadId();

        browser.reset(); // the editor closes: its task waits 3000 ms, then leaves the job to run on

        std::atomic<bool> returned { false };
        std::atomic<double> releasedAtMs { 0.0 };
        bool workerGoneOnReturn = false;
        int unfinishedOnReturn = -1;
        double destroyMs = 0.0, afterReleaseMs = 0.0;

        std::thread host ([&]
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            processor.reset(); // the host destroys the last instance while the job is inside its file
            const auto end = juce::Time::getMillisecondCounterHiRes();
            workerGoneOnReturn = ! krvtest::JobHold::threadExists (worker);
            unfinishedOnReturn = VKJuce_AlertWithThread::getNumUnfinishedJobs();
            destroyMs = end - start;
            afterReleaseMs = end - releasedAtMs.load();
            returned = true;
        });

        EXPECT_FALSE (krvtest::pumpUntil ([&] { return returned.load(); }, 500)) << "the destruction waits for the file in hand";
        EXPECT_TRUE (krvtest::JobHold::threadExists (worker));
        const auto callsBeforeRelease = hold.calls();

        releasedAtMs = juce::Time::getMillisecondCounterHiRes();
        hold.release();
        ASSERT_TRUE (krvtest::pumpUntil ([&] { return returned.load(); }, 30000));
        host.join();

        EXPECT_TRUE (workerGoneOnReturn) << "the job's worker thread had ended when the destruction returned";
        EXPECT_EQ (unfinishedOnReturn, 0) << "its result was handed over within the destruction";
        const auto property = juce::String (c.job).replaceCharacter (' ', '_').toStdString();
        RecordProperty (property + "_destroyMs", (int) destroyMs);
        RecordProperty (property + "_destroyAfterReleaseMs", (int) afterReleaseMs);

        ASSERT_TRUE (krvtest::drainMessages());
        EXPECT_EQ (hold.calls(), callsBeforeRelease) << "no file written after the stop";
        EXPECT_EQ (userFolder().findChildFiles (juce::File::findFiles, true).size(),
                   juce::String (c.job) == "collection rename" ? 60 : 2) << "no temporary file left";

        expectNextInstanceListsTheFiles (c.check);
    }
}

TEST_F (LibraryJobs, AnImportCutOffByClosingTheEditorBringsItsPatchesIntoTheLibraryWithoutARefresh)
{
    const auto collectionFile = writeCollectionFile();
    open();

    krvtest::JobHold hold (2, -1);
    browser->addCollectionMenu.collectionPanel.importFromFile (collectionFile);
    ASSERT_TRUE (krvtest::pumpUntil ([&] { return hold.isHeld(); }, 20000));

    browser.reset(); // no completion, no import report, no refresh after this
    hold.release();
    ASSERT_TRUE (krvtest::pumpUntil ([] { return VKJuce_AlertWithThread::getNumUnfinishedJobs() == 0; }, 30000));

    // The instance that ran the import has the patches it wrote, and so has its library file.
    auto& library = manager().mdlManager;
    const auto files = scanNow (manager().patchFolders, library.wildcard);
    EXPECT_EQ (countWithCollection (files.library, "Imported"), 2);
    EXPECT_EQ (rowsOf (library.mdLib), rowsOf (files.library));
    EXPECT_EQ (rowsOf (VK_GzipHandler::getValueTreeFromFile (libraryFile())), rowsOf (files.library));

    processor.reset();
    expectNextInstanceListsTheFiles ([] (const juce::ValueTree& onDisk) { EXPECT_EQ (countWithCollection (onDisk, "Imported"), 2); });
}

TEST_F (LibraryJobs, AProcessQuittingWhileAJobIsInsideAFileLetsItFinishThatFileFirst)
{
    // The host quits without destroying its instance: the process exits while the rename's worker
    // is inside its second file, which takes a second. The quitting process is this test run again
    // (from its start, up to the exit); it works in a folder this one made and names to it.
    const char* const variable = "KRV_TEST_QUITTING_ROOT";
    juce::File root;

    if (const char* inherited = std::getenv (variable))
    {
        root = juce::File (inherited);
    }
    else
    {
        root = scratch().getChildFile ("quitting");
        root.deleteRecursively();
        ASSERT_TRUE (root.createDirectory());
        ::setenv (variable, root.getFullPathName().toRawUTF8(), 1);
    }

    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            Paths::setRootForTesting (root);
            writeBigCollection();
            // Reachable to the end, as a host's instance is that is never destroyed; the hold too,
            // so that nothing but the passing second lets the job go on.
            static auto* const quitting = new KRVAudioProcessor();
            static auto* const editor = new Browser (*quitting->getPatchManager(), std::make_unique<UPB_StyleSheet>());
            static auto* const hold = new krvtest::JobHold (2, 1000);
            editor->library.collectionList.onRename ("Huge", "Big");
            std::exit (krvtest::pumpUntil ([] { return hold->isHeld(); }, 20000) ? 0 : 3);
        },
        ::testing::ExitedWithCode (0), "");
    ::unsetenv (variable);

    const auto files = scanNow ({ root.getChildFile (".local/share/Vantik/Korvalinde2/Patches") }, "*.xml");
    EXPECT_TRUE (files.invalidFiles.isEmpty()) << files.invalidFiles[0].getFullPathName();
    EXPECT_EQ (files.library.getNumChildren(), 60);
    EXPECT_EQ (countWithCollection (files.library, "Huge"), 2) << "the file in hand was finished, no other begun";

    // The job never brought its result in, and the library file still says "Big" for every patch:
    // the next instance over those files notices and lists what is on disk.
    const auto ownRoot = Paths::getRootForTesting();
    Paths::setRootForTesting (root);
    {
        KRVAudioProcessor next;
        EXPECT_EQ (rowsOf (next.getPatchManager()->mdlManager.mdLib), rowsOf (files.library)) << "the next instance's library against the files";
        EXPECT_EQ (rowsOf (VK_GzipHandler::getValueTreeFromFile (libraryFile())), rowsOf (files.library)) << "the library file";
        EXPECT_TRUE (VKJuce_UnfinishedMarks::find (libraryFile()).isEmpty()) << "the library agrees with the files again";
    }
    Paths::setRootForTesting (ownRoot);
    root.deleteRecursively();
}

//==============================================================================
// The mark of a job not handed over belongs to the process: one for all its instances, locked while
// the process lives. Another instance of the project built, running a job of its own and closed
// while a rename runs, leaves the rename's mark as it is; the next library acts on a mark only once
// its process has ended, and keeps what the library lists outside the patch folders.

TEST_F (LibraryJobs, AnotherInstanceBuiltRunningAJobAndClosedDuringARenameLeavesTheRenamesMark)
{
    krvtest::JobHold hold (2, -1);
    ASSERT_NO_FATAL_FAILURE (startRenameHeldBy (hold));

    const auto marks = VKJuce_UnfinishedMarks::find (libraryFile());
    ASSERT_EQ (marks.size(), 1);
    EXPECT_TRUE (krvtest::isFileLocked (marks[0]));

    {
        auto other = std::make_unique<KRVAudioProcessor>();
        EXPECT_EQ (countWithCollection (other->getPatchManager()->mdlManager.mdLib, "Big"), 60)
            << "read from the library file: the running rename brings its result in";
        EXPECT_EQ (VKJuce_UnfinishedMarks::find (libraryFile()), marks) << "built";

        // Its own job (a refresh) runs and ends while the rename still runs.
        auto otherBrowser = std::make_unique<Browser> (*other->getPatchManager(), std::make_unique<UPB_StyleSheet>());
        otherBrowser->library.refreshTask.startRescan (*other->getPatchManager());
        ASSERT_TRUE (krvtest::pumpUntil ([] { return VKJuce_AlertWithThread::getNumUnfinishedJobs() == 1; }, 30000));
        EXPECT_EQ (VKJuce_UnfinishedMarks::find (libraryFile()), marks) << "after its job";
        EXPECT_TRUE (krvtest::isFileLocked (marks[0]));

        otherBrowser.reset();
        other.reset();
        EXPECT_EQ (VKJuce_UnfinishedMarks::find (libraryFile()), marks) << "closed";
        EXPECT_TRUE (krvtest::isFileLocked (marks[0]));
    }

    hold.release();
    ASSERT_TRUE (krvtest::pumpUntil ([] { return VKJuce_AlertWithThread::getNumUnfinishedJobs() == 0; }, 30000));
    EXPECT_TRUE (VKJuce_UnfinishedMarks::find (libraryFile()).isEmpty()) << "the rename handed over";

    browser.reset();
    processor.reset();
    expectNextInstanceListsTheFiles ([] (const juce::ValueTree& files) { EXPECT_EQ (countWithCollection (files, "Huge"), 60); });
}

TEST_F (LibraryJobs, AHandoverWhoseLibraryWriteFailsKeepsTheMarkAndTheNextInstanceRebuilds)
{
    krvtest::JobHold hold (2, -1);
    ASSERT_NO_FATAL_FAILURE (startRenameHeldBy (hold));

    // The library file as it was before the rename (every patch "Big"), and no way to write it.
    juce::MemoryBlock before;
    ASSERT_TRUE (libraryFile().loadFileAsData (before));
    ASSERT_TRUE (libraryFile().deleteFile());
    ASSERT_TRUE (libraryFile().createDirectory());

    hold.release();
    ASSERT_TRUE (krvtest::pumpUntil ([] { return VKJuce_AlertWithThread::getNumUnfinishedJobs() == 0; }, 30000));
    browser.reset();
    processor.reset();

    const auto marks = VKJuce_UnfinishedMarks::find (libraryFile());
    ASSERT_EQ (marks.size(), 1) << "the handover could not write the library file: the mark stays";
    EXPECT_TRUE (krvtest::isFileLocked (marks[0])) << "until the process ends";

    ASSERT_TRUE (libraryFile().deleteRecursively());
    ASSERT_TRUE (libraryFile().replaceWithData (before.getData(), before.getSize()));

    KRVAudioProcessor next;
    auto& library = next.getPatchManager()->mdlManager;
    const auto files = scanNow (next.getPatchManager()->patchFolders, library.wildcard);
    EXPECT_EQ (countWithCollection (files.library, "Huge"), 60);
    EXPECT_EQ (rowsOf (library.mdLib), rowsOf (files.library)) << "rebuilt from the patch files";
    EXPECT_EQ (rowsOf (VK_GzipHandler::getValueTreeFromFile (libraryFile())), rowsOf (files.library));
    EXPECT_TRUE (VKJuce_UnfinishedMarks::find (libraryFile()).isEmpty()) << "the rebuild was written";
}

TEST_F (LibraryJobs, AMarkOfAnotherProcessIsLeftAloneWhileItLivesAndActedOnOnceItEndsMidJob)
{
    // The other process is this test run again (a host with one instance that renames "Big" and is
    // held inside the second file); it works in a folder this one made and names to it.
    const char* const variable = "KRV_TEST_MARK_OWNER_ROOT";

    if (const char* inherited = std::getenv (variable))
    {
        const juce::File root (inherited);
        Paths::setRootForTesting (root);
        writeBigCollection();
        open();
        static krvtest::JobHold hold (2, 120000);
        browser->library.collectionList.onRename ("Huge", "Big");

        if (krvtest::pumpUntil ([] { return hold.isHeld(); }, 30000))
            root.getChildFile ("held").create();

        juce::Thread::sleep (120000); // until killed
        std::_Exit (3);
    }

    const auto root = scratch().getChildFile ("other process");
    root.deleteRecursively();
    ASSERT_TRUE (root.getChildFile ("tmp").createDirectory());

    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const juce::StringArray command { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                      juce::String ("--gtest_filter=") + test->test_suite_name() + "." + test->name() };
    juce::ChildProcess other;
    const auto ownTemporary = juce::SystemStats::getEnvironmentVariable ("TMPDIR", {});
    ::setenv (variable, root.getFullPathName().toRawUTF8(), 1);
    ::setenv ("TMPDIR", root.getChildFile ("tmp").getFullPathName().toRawUTF8(), 1); // its test root goes with this test's
    const bool started = other.start (command, 0);
    ::unsetenv (variable);
    if (ownTemporary.isEmpty())
        ::unsetenv ("TMPDIR");
    else
        ::setenv ("TMPDIR", ownTemporary.toRawUTF8(), 1);
    ASSERT_TRUE (started);

    struct EndsWithTheTest
    {
        ~EndsWithTheTest() { process.kill(); }
        juce::ChildProcess& process;
    } ending { other };

    ASSERT_TRUE (krvtest::pumpUntil ([&] { return root.getChildFile ("held").exists() || ! other.isRunning(); }, 120000));
    ASSERT_TRUE (root.getChildFile ("held").exists()) << "the other process did not reach its rename";

    const auto ownRoot = Paths::getRootForTesting();
    Paths::setRootForTesting (root);

    const auto marks = VKJuce_UnfinishedMarks::find (libraryFile());
    ASSERT_EQ (marks.size(), 1);
    EXPECT_TRUE (krvtest::isFileLocked (marks[0]));

    {
        KRVAudioProcessor meanwhile;
        EXPECT_EQ (countWithCollection (meanwhile.getPatchManager()->mdlManager.mdLib, "Big"), 60)
            << "read from the library file: the other process's rename brings its result in";
    }
    EXPECT_EQ (VKJuce_UnfinishedMarks::find (libraryFile()), marks) << "left alone while its process lives";

    // The other process ends in the middle of the job, cleaning nothing up.
    ASSERT_TRUE (other.kill());
    ASSERT_TRUE (krvtest::pumpUntil ([&] { return ! other.isRunning(); }, 30000));
    EXPECT_EQ (VKJuce_UnfinishedMarks::find (libraryFile()), marks) << "the file stays behind";
    EXPECT_FALSE (krvtest::isFileLocked (marks[0])) << "its lock went with the process";

    {
        KRVAudioProcessor next;
        auto& library = next.getPatchManager()->mdlManager;
        const auto files = scanNow (next.getPatchManager()->patchFolders, library.wildcard);
        EXPECT_EQ (countWithCollection (files.library, "Huge"), 1) << "the file in hand was finished, no other begun";
        EXPECT_EQ (rowsOf (library.mdLib), rowsOf (files.library)) << "rebuilt from the patch files";
        EXPECT_TRUE (VKJuce_UnfinishedMarks::find (libraryFile()).isEmpty());
    }

    Paths::setRootForTesting (ownRoot);
    root.deleteRecursively();
}

TEST_F (LibraryJobs, ARebuildAfterACutOffJobKeepsWhatTheLibraryListsOutsideThePatchFolders)
{
    // The mark a cut-off job leaves: an ended process's, or an earlier version's (held by nobody).
    for (const auto* markSuffix : { ".unfinished.4000003", ".unfinished" })
    {
        SCOPED_TRACE (markSuffix);
        clean();
        writeBigCollection();

        // Patches saved into a folder the user did not add to the patch folders: only the library lists them.
        const auto elsewhere = scratch().getChildFile ("Elsewhere");
        const auto mine = krvtest::writePatch (elsewhere, "Mine.xml", krvtest::makePatch ("Mine", "Mine"));
        const auto theirs = krvtest::writePatch (elsewhere, "Theirs.xml", krvtest::makePatch ("Theirs", "Big"));
        const auto gone = krvtest::writePatch (elsewhere, "Gone.xml", krvtest::makePatch ("Gone", "Mine"));
        const auto sameName = krvtest::writePatch (elsewhere, "Big 0.xml", krvtest::makePatch ("Big 0", "Copy"));
        {
            KRVAudioProcessor first;
            auto& library = first.getPatchManager()->mdlManager;

            for (const auto& f : { mine, theirs, gone })
                ASSERT_TRUE (library.scanAndAddPatch (f).wasOk()); // as a Save As there adds it
            ASSERT_TRUE (library.writeToFile());
            EXPECT_EQ (library.mdLib.getNumChildren(), 63);
        }

        // A rename of "Big" was cut off after it had rewritten the patch outside the folders; one of
        // the patches there has gone since; the file lists another there under the name of a patch
        // in the folders.
        krvtest::writePatch (elsewhere, "Theirs.xml", krvtest::makePatch ("Theirs", "Huge"));
        ASSERT_TRUE (gone.deleteFile());
        auto stored = VK_GzipHandler::getValueTreeFromFile (libraryFile());
        stored.appendChild (juce::ValueTree ("Patch", { { "name", "Big 0" }, { "collection", "Copy" }, { "path", sameName.getFullPathName() } }), nullptr);
        ASSERT_TRUE (VK_GzipHandler::writeValueTreeToFile (stored, libraryFile()));
        ASSERT_TRUE (libraryFile().getSiblingFile (libraryFile().getFileName() + markSuffix).replaceWithText ("1\n"));

        KRVAudioProcessor next;
        auto& library = next.getPatchManager()->mdlManager;
        auto expected = scanNow (next.getPatchManager()->patchFolders, library.wildcard).library;
        expected.appendChild (juce::ValueTree ("Patch", { { "name", "Mine" }, { "collection", "Mine" }, { "path", mine.getFullPathName() } }), nullptr);
        expected.appendChild (juce::ValueTree ("Patch", { { "name", "Theirs" }, { "collection", "Huge" }, { "path", theirs.getFullPathName() } }), nullptr);

        EXPECT_EQ (rowsOf (library.mdLib), rowsOf (expected)) << "kept whatever its folder, as the file reads now";
        EXPECT_EQ (rowsOf (VK_GzipHandler::getValueTreeFromFile (libraryFile())), rowsOf (expected));
        EXPECT_EQ (library.findPatch ("Big 0")["path"].toString(), userFolder().getChildFile ("Big 0.xml").getFullPathName())
            << "the folders' patch of a name comes first";
        EXPECT_TRUE (VKJuce_UnfinishedMarks::find (libraryFile()).isEmpty());
    }
}
