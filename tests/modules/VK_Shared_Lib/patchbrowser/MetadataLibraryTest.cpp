// The metadata library: scanning folders into the library and its three lists, the library file,
// the selection, scans on a worker thread, and adding a saved file.

#include "PatchTestSupport.h"
#include "support/PipeGuard.h"

using namespace krvtest;

namespace
{
// Collects each child's "name" in tree order, so tests compare both content and order of the
// library.
juce::StringArray namesOf (const juce::ValueTree& library)
{
    juce::StringArray names;
    for (const auto& node : library)
        names.add (node["name"].toString());
    return names;
}

// File names only, in list order, for comparing the scan's lists.
juce::StringArray fileNames (const juce::Array<juce::File>& files)
{
    juce::StringArray names;
    for (const auto& f : files)
        names.add (f.getFileName());
    return names;
}

// Scripted job for scans. shouldStop counts every poll and answers true once the count passes
// stopAfter: with stopAfter 5, polls 1 to 5 answer false and poll 6 answers true. Atomics let the
// worker-thread tests read polls and progress from the main thread.
struct TestJob : VKJuce_JobProgress
{
    bool shouldStop() const override { return ++polls > stopAfter; }
    void setProgress (double p) override { progress = p; }

    // Mutable because shouldStop is const yet must count.
    mutable std::atomic<int> polls { 0 };
    // Large enough that a scan in these tests never sees a stop request unless a test lowers it.
    int stopAfter = 1 << 30;
    std::atomic<double> progress { 0.0 };
};

/** Notes every change of a tree with the thread it happened on. */
struct TreeWatcher : juce::ValueTree::Listener
{
    // Counts every change and, separately, those made off the message thread. A non-zero second
    // count means the tree was touched from a worker.
    void note() { ++changes; if (! juce::MessageManager::getInstance()->isThisTheMessageThread()) ++offMessageThread; }
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { note(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { note(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { note(); }
    std::atomic<int> changes { 0 }, offMessageThread { 0 };
};

// A fixed past timestamp put on the library file, so a test can tell whether the file was
// rewritten: an untouched file keeps exactly this time.
const juce::Time longAgo (2001, 0, 1, 12, 0);
} // namespace

class LibraryScan : public PatchStorageTest
{
protected:
    void SetUp() override
    {
        PatchStorageTest::SetUp();
        // The manager records selections in this undo manager and reads and writes the fixture's
        // library file. The wildcard makes scans pick up both .xml and .krm files.
        library = std::make_unique<VKJuce_UPB_MDL_Manager> (&undo, libraryFile());
        library->wildcard = "*.xml;*.krm";
    }

    // Fills the factory folder with one file per case the scan must sort, and the user folder with
    // a duplicate name and two .krm files. The expected lists in the first test follow from these
    // files.
    void fillFolders()
    {
        auto f = factoryFolder();
        writePatch (f, "Init.xml", makePatch ("Init", "Init"));
        writePatch (f, "Sub/Deep.xml", makePatch ("Deep"));
        // Named "Same" although the file is Dup.xml, so it clashes with the user folder's Same.xml
        // by patch name, not by file name.
        writePatch (f, "Dup.xml", makePatch ("Same"));
        // Root element "Patch" in capitals; the test expects this file among the invalid files.
        writeText (f, "Capital.xml", "<Patch><metadata name=\"Capital\" author=\"\" collection=\"C\"/><parameter_data/><macro_data/></Patch>");
        // An empty collection makes the file invalid, while an empty name with a collection
        // (EmptyButCollection.xml) is accepted as a node named "".
        writePatch (f, "NoCollection.xml", makePatch ("NoCollection", ""));

        auto noNotes = makePatch ("NoNotes");
        noNotes.getChildWithName ("metadata").removeProperty ("notes", nullptr);
        writePatch (f, "NoNotes.xml", noNotes);

        auto noTimbres = makePatch ("NoTimbres");
        noTimbres.getChildWithName ("metadata").removeProperty ("timbres", nullptr);
        writePatch (f, "NoTimbres.xml", noTimbres);

        auto noMacros = makePatch ("NoMacros");
        noMacros.removeChild (noMacros.getChildWithName ("macro_data"), nullptr);
        writePatch (f, "NoMacros.xml", noMacros);

        writePatch (f, "EmptyButCollection.xml", makePatch ("", "Only This"));
        // A patch without a metadata element; the expected results list it neither in the library
        // nor among the invalid files.
        writeText (f, "NoMetadata.xml", "<patch><parameter_data/><macro_data/></patch>");
        writeText (f, "Broken.xml", "<patch><metadata name=\"Broken\"");
        // Fifty thousand nested elements; the scan is expected to end and list this file as
        // invalid.
        writeText (f, "Nested.xml", "<patch>" + juce::String::repeatedString ("<a>", 50000) + "</patch>");
        // A hidden file and a file in a hidden folder; neither is expected in the library or any
        // list.
        writePatch (f, ".Hidden.xml", makePatch ("Hidden"));
        writePatch (f, ".hidden folder/InHidden.xml", makePatch ("InHidden"));
        writeText (f, "readme.txt", "not a patch");

        auto u = userFolder();
        // Same name as the factory's Dup.xml. Since the factory folder is scanned first, its file
        // wins and this one lands in duplicateFiles.
        writePatch (u, "Same.xml", makePatch ("Same"));
        writeText (u, "Old.krm", "LEGACY program");
        writeText (u, "Fake.krm", "garbage");
    }

    // The middle folder does not exist, to show that a missing folder is passed over without
    // failing the scan.
    juce::Array<juce::File> folders() const { return { factoryFolder(), scratch().getChildFile ("does not exist"), userFolder() }; }

    // Legacy means a .krm file whose text starts with "LEGACY". Fake.krm fails this and is
    // expected among the invalid files.
    static bool legacyTest (const juce::File& f) { return f.hasFileExtension ("krm") && f.loadFileAsString().startsWith ("LEGACY"); }

    juce::UndoManager undo;
    std::unique_ptr<VKJuce_UPB_MDL_Manager> library;
    juce::Array<juce::File> scanned;
};

TEST_F (LibraryScan, SortsEveryFileIntoTheLibraryOrOneList)
{
    fillFolders();
    const VKJuce_UPB_MDL_Manager::LegacyFileTest isLegacy = legacyTest;

    ASSERT_TRUE (library->rescanFromPatchFiles (nullptr, folders(), scanned, isLegacy));

    EXPECT_EQ (namesOf (library->mdLib), juce::StringArray ("Same", "", "Init", "Deep"));
    EXPECT_EQ (fileNames (library->invalidFiles),
               juce::StringArray ("Broken.xml", "Capital.xml", "Nested.xml", "NoCollection.xml", "NoMacros.xml", "NoNotes.xml",
                                  "NoTimbres.xml", "Fake.krm"));
    EXPECT_EQ (fileNames (library->legacyFiles), juce::StringArray ("Old.krm"));
    ASSERT_EQ (library->duplicateFiles.size(), 1);
    EXPECT_TRUE (library->duplicateFiles[0].isAChildOf (userFolder()));
    // The kept "Same" node points at the factory file, confirming that the first folder's copy of
    // a name is the one kept.
    EXPECT_EQ (library->findPatch ("Same")["path"].toString(), factoryFolder().getChildFile ("Dup.xml").getFullPathName());
    EXPECT_EQ (fileNames (scanned), juce::StringArray ("Fake.krm", "Old.krm", "Same.xml")); // the last folder's matches

    // No node is selected and the file holds the library.
    for (const auto& node : library->mdLib)
        EXPECT_FALSE (node.hasProperty ("selected"));
    // After a completed scan, the library file holds the same tree as memory.
    EXPECT_TRUE (VK_GzipHandler::getValueTreeFromFile (libraryFile()).isEquivalentTo (library->mdLib));

    // The same folders without the missing one give the same result; no folders empty everything.
    const auto before = library->mdLib.createCopy();
    ASSERT_TRUE (library->rescanFromPatchFiles (nullptr, { factoryFolder(), userFolder() }, scanned, isLegacy));
    EXPECT_TRUE (library->mdLib.isEquivalentTo (before));

    // An empty folder list still succeeds: it clears the library and all three lists, and writes
    // an empty MD_LIB tree to the file.
    ASSERT_TRUE (library->rescanFromPatchFiles (nullptr, {}, scanned, isLegacy));
    EXPECT_EQ (library->mdLib.getNumChildren(), 0);
    EXPECT_TRUE (library->invalidFiles.isEmpty() && library->legacyFiles.isEmpty() && library->duplicateFiles.isEmpty());
    EXPECT_EQ (VK_GzipHandler::getValueTreeFromFile (libraryFile()).getNumChildren(), 0);
    EXPECT_TRUE (VK_GzipHandler::getValueTreeFromFile (libraryFile()).hasType ("MD_LIB"));
}

TEST_F (LibraryScan, WithoutALegacyTestLegacyFilesAreJustInvalid)
{
    fillFolders();
    // With no legacy test the .krm files cannot be legacy, so both fall into the invalid list.
    ASSERT_TRUE (library->rescanFromPatchFiles (nullptr, { userFolder() }, scanned, {}));
    EXPECT_TRUE (library->legacyFiles.isEmpty());
    EXPECT_EQ (fileNames (library->invalidFiles), juce::StringArray ("Fake.krm", "Old.krm"));
}

TEST_F (LibraryScan, SymbolicLinkLoopsEndAndListEachPatchOnce)
{
    // Every layout lies in the test's own scratch folder: "Patches" is the patch folder, "X" and
    // "Y" are folders outside it. Links are written "link -> target", relative to the scratch folder.
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, const char*>> links;
        juce::StringArray patchFiles;
        const char* patchFolder;
        juce::StringArray expected;
    };

    const Case cases[] = {
        { "an outside folder that links to itself twice", { { "Patches/ext", "X" }, { "X/a", "X" }, { "X/b", "X" } },
          { "Patches/One.xml", "X/Two.xml" }, "Patches", { "One", "Two" } },
        { "two outside folders that link to each other", { { "Patches/x", "X" }, { "X/y", "Y" }, { "Y/x", "X" }, { "Y/back", "Patches" } },
          { "Patches/One.xml", "X/Two.xml", "Y/Three.xml" }, "Patches", { "One", "Three", "Two" } },
        { "links back to the patch folder and to their own folder", { { "Patches/Sub/up", "Patches" }, { "Patches/Sub/self", "Patches/Sub" } },
          { "Patches/One.xml", "Patches/Sub/Two.xml" }, "Patches", { "One", "Two" } },
        { "a link that is a loop itself, and two that point at each other", { { "Patches/knot", "Patches/knot" }, { "Patches/a", "Patches/b" }, { "Patches/b", "Patches/a" } },
          { "Patches/One.xml" }, "Patches", { "One" } },
        { "a patch folder that is a loop itself", { { "Loop", "Loop" } }, { "Patches/One.xml" }, "Loop", {} },
        { "a patch folder that is a link into a loop", { { "Entry", "X" }, { "X/back", "Entry" }, { "X/again", "X" } },
          { "X/Two.xml" }, "Entry", { "Two" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each layout starts from an empty scratch folder, so no link from a previous case leaks
        // into the next.
        scratch().deleteRecursively();
        const auto at = [] (const char* path) { return scratch().getChildFile (path); };
        at ("Patches").createDirectory();
        at ("X").createDirectory();
        at ("Y").createDirectory();
        for (const auto& file : c.patchFiles)
            writePatch (scratch(), file, makePatch (juce::File (file).getFileNameWithoutExtension()));
        for (auto [link, target] : c.links)
        {
            at (link).getParentDirectory().createDirectory();
            // Creates a link at the link path pointing at the target, replacing anything already
            // there.
            ASSERT_TRUE (at (target).createSymbolicLink (at (link), true)) << link;
        }

        ASSERT_TRUE (library->rescanFromPatchFiles (nullptr, { at (c.patchFolder) }, scanned, {}));
        auto names = namesOf (library->mdLib);
        // Sorted before comparing, because the walk order through linked folders is not fixed by
        // these expectations.
        names.sort (false);
        EXPECT_EQ (names, c.expected);
        EXPECT_TRUE (library->duplicateFiles.isEmpty()) << "each real folder is entered once";
        EXPECT_TRUE (library->invalidFiles.isEmpty());
    }
}

TEST_F (LibraryScan, TheFolderWalkStopsBetweenFoldersAndGoesNoDeeperThanItsBound)
{
    // A deep chain of empty folders: no file for the stop to be seen at, only folders.
    auto folder = scratch().getChildFile ("Deep");
    // Builds folders at depths 0 to maxFolderDepth + 1, placing Deepest at the bound and TooDeep
    // one level past it.
    for (int depth = 0; depth <= VKJuce_UPB_MDL_Manager::maxFolderDepth + 1; ++depth)
    {
        if (depth == VKJuce_UPB_MDL_Manager::maxFolderDepth)
            writePatch (folder, "Deepest.xml", makePatch ("Deepest"));
        if (depth == VKJuce_UPB_MDL_Manager::maxFolderDepth + 1)
            writePatch (folder, "TooDeep.xml", makePatch ("TooDeep"));
        folder = folder.getChildFile ("d");
    }

    TestJob job;
    job.stopAfter = 5;
    // With stopAfter 5 the sixth folder's poll returns true, so the walk ends there without
    // completing. Six polls in total shows one poll per folder.
    const auto stopped = VKJuce_UPB_MDL_Manager::scanFolders (&job, { scratch().getChildFile ("Deep") }, scanned, {}, "*.xml");
    EXPECT_FALSE (stopped.completed);
    EXPECT_EQ (job.polls.load(), 6) << "one look at the stop request per folder";

    // A full walk finds Deepest but not TooDeep, so the depth bound is inclusive of
    // maxFolderDepth.
    const auto whole = VKJuce_UPB_MDL_Manager::scanFolders (nullptr, { scratch().getChildFile ("Deep") }, scanned, {}, "*.xml");
    EXPECT_TRUE (whole.completed);
    EXPECT_EQ (namesOf (whole.library), juce::StringArray ("Deepest"));
}

TEST_F (LibraryScan, NodesCarryTheMetadataPathTagsAndMacroNames)
{
    auto patch = makePatch ("Node", "Col");
    auto metadata = patch.getChildWithName ("metadata");
    // A list with trailing empty entries, an empty timbres field and an extra "alpha" property
    // test how metadata turns into node properties.
    metadata.setProperty ("types", "Bass, Lead,,", nullptr);
    metadata.setProperty ("timbres", "", nullptr);
    metadata.setProperty ("alpha", "7", nullptr);
    // Removes the child at index 3 of the macro data, so one macro label has nothing to read.
    patch.getChildWithName ("macro_data").removeChild (3, nullptr);

    const auto node = VKJuce_UPB_MDL_Manager::parsePatchMetadata (patch, "/p/Node.xml");
    juce::StringArray properties;
    for (int i = 0; i < node.getNumProperties(); ++i)
        properties.add (node.getPropertyName (i).toString());

    // The expected order: metadata properties as given (empty timbres leaves none, alpha is kept),
    // then path, then the split type list, then the macro labels. macro_label4 is present in the
    // list yet void below.
    EXPECT_EQ (properties, juce::StringArray ({ "name", "author", "collection", "notes", "category", "favourite", "instrument", "alpha",
                                                "path", "types0", "types1", "macro_label1", "macro_label2", "macro_label3", "macro_label4" }));
    EXPECT_EQ (node["types0"].toString(), "Bass");
    EXPECT_EQ (node["types1"].toString(), "Lead");
    EXPECT_EQ (node["macro_label2"].toString(), "M2");
    EXPECT_TRUE (node["macro_label4"].isVoid());
    EXPECT_TRUE (node.hasType ("Patch"));
}

TEST (MetadataLibrary, ConvertListSplitsAtCommas)
{
    struct Case
    {
        const char* list;
        juce::StringArray expected; // "key=value" pairs
    };

    // Entries are trimmed and blanks are skipped. "a, ,b" keeps b at index 2, while ",,x," gives x
    // index 0.
    const Case cases[] {
        { "", {} },
        { "   ", {} },
        { "Bass, Lead,,", { "t0=Bass", "t1=Lead" } },
        { "a, ,b", { "t0=a", "t2=b" } },
        { ",,x,", { "t0=x" } },
        { " Soft Pad ,", { "t0=Soft Pad" } },
    };

    for (const auto& c : cases)
    {
        // The node starts with "t" holding the list. The expected pairs show "t" itself is gone
        // afterwards, even for an empty list.
        juce::ValueTree node ("Patch", { { "t", c.list } });
        VKJuce_UPB_MDL_Manager::convertList (node, c.list, "t");

        juce::StringArray got;
        for (int i = 0; i < node.getNumProperties(); ++i)
            got.add (node.getPropertyName (i).toString() + "=" + node[node.getPropertyName (i)].toString());

        EXPECT_EQ (got, c.expected) << c.list;
    }
}

//==============================================================================
TEST_F (LibraryScan, LibraryFileRoundTripsAndDropsStaleEntries)
{
    for (auto* name : { "A", "B", "C", "D" })
        writePatch (userFolder(), juce::String (name) + ".xml", makePatch (name));
    ASSERT_TRUE (library->rescanFromPatchFiles (nullptr, { userFolder() }, scanned, {}));
    // Selecting B both marks the node and, with notification, goes through the listener path
    // before the file is written.
    library->selectPatch ("B", true);

    // The selection mark exists only in memory: the stored file has no "selected" on any node,
    // while the live B still carries it.
    ASSERT_TRUE (library->writeToFile());
    const auto stored = VK_GzipHandler::getValueTreeFromFile (libraryFile());
    for (const auto& node : stored)
        EXPECT_FALSE (node.hasProperty ("selected")) << node["name"].toString();
    EXPECT_TRUE ((bool) library->findPatch ("B")["selected"]);

    // All entries good: populated as stored, the file left alone.
    libraryFile().setLastModificationTime (longAgo);
    VKJuce_UPB_MDL_Manager second (&undo, libraryFile());
    ASSERT_TRUE (second.populateVTFromFile());
    EXPECT_TRUE (second.mdLib.isEquivalentTo (stored));
    EXPECT_EQ (libraryFile().getLastModificationTime(), longAgo);

    // A deleted file, a file replaced by a folder, an empty path and a second entry of one name are dropped.
    auto edited = stored.createCopy();
    // Adds an entry with an empty path, a copy of the first entry (a second "A"), and a node of
    // another type pointing at A.xml.
    edited.appendChild (juce::ValueTree ("Patch", { { "name", "NoPath" }, { "path", "" } }), nullptr);
    edited.appendChild (edited.getChild (0).createCopy(), nullptr);
    edited.appendChild (juce::ValueTree ("Other", { { "name", "Other" }, { "path", userFolder().getChildFile ("A.xml").getFullPathName() } }), nullptr);
    // Puts a selection mark on B in the file; loading is expected to drop it.
    edited.getChild (1).setProperty ("selected", true, nullptr);
    ASSERT_TRUE (VK_GzipHandler::writeValueTreeToFile (edited, libraryFile()));
    userFolder().getChildFile ("C.xml").deleteFile();
    userFolder().getChildFile ("D.xml").deleteFile();
    // D.xml becomes a folder at the same path, so its entry must go although something still
    // exists there.
    userFolder().getChildFile ("D.xml").createDirectory();

    ASSERT_TRUE (second.populateVTFromFile());
    EXPECT_EQ (namesOf (second.mdLib), juce::StringArray ("A", "B"));
    EXPECT_FALSE (second.mdLib.getChild (1).hasProperty ("selected"));
    EXPECT_EQ (second.removedCount, 0);
    // Loading drops all of these entries and writes the trimmed library back to the file.
    EXPECT_EQ (namesOf (VK_GzipHandler::getValueTreeFromFile (libraryFile())), juce::StringArray ("A", "B"));
}

TEST_F (PatchStorageTest, DamagedOrForeignLibraryFileIsRebuiltFromTheFolders)
{
    writePatch (userFolder(), "A.xml", makePatch ("A"));
    TreeHolder holder { patchLayout() };

    // Random bytes from a fixed seed, so the damaged file is the same on every run.
    juce::MemoryBlock noise (3000);
    juce::Random random (5);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);

    // Four kinds of bad library file: random bytes, an empty file, a tree with the wrong root
    // type, and a valid file cut short by three bytes. For each, a new manager is expected to
    // rebuild from the folders and rewrite the file.
    const std::function<void()> damage[] {
        [&] { libraryFile().replaceWithData (noise.getData(), noise.getSize()); },
        [&] { libraryFile().replaceWithText (""); },
        [&] { VK_GzipHandler::writeValueTreeToFile (juce::ValueTree ("props"), libraryFile()); },
        [&] {
            juce::MemoryBlock good;
            VK_GzipHandler::writeValueTreeToFile (juce::ValueTree ("MD_LIB"), libraryFile());
            libraryFile().loadFileAsData (good);
            libraryFile().replaceWithData (good.getData(), good.getSize() - 3);
        },
    };

    for (size_t i = 0; i < std::size (damage); ++i)
    {
        libraryFile().getParentDirectory().createDirectory();
        damage[i]();
        auto manager = makeManager (holder);
        EXPECT_EQ (namesOf (manager->mdlManager.mdLib), juce::StringArray ("A")) << i;
        EXPECT_EQ (namesOf (VK_GzipHandler::getValueTreeFromFile (libraryFile())), juce::StringArray ("A")) << i;
    }

    // A library file path that names a folder: a scan, the folder stays.
    libraryFile().deleteFile();
    // A folder at the library file's path cannot be read; the manager still scans, and the folder
    // is not deleted.
    libraryFile().createDirectory();
    auto manager = makeManager (holder);
    EXPECT_EQ (namesOf (manager->mdlManager.mdLib), juce::StringArray ("A"));
    EXPECT_TRUE (libraryFile().isDirectory());
}

//==============================================================================
class LibrarySelection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Three nodes with made-up paths; no files exist for them, and the empty library file path
        // means nothing is read or written.
        for (auto* name : { "A", "B", "C" })
            library.mdLib.appendChild (juce::ValueTree ("Patch", { { "name", name }, { "path", "/p/" + juce::String (name) + ".xml" } }), nullptr);
        library.listeners.add (&listener);
    }

    juce::UndoManager undo;
    VKJuce_UPB_MDL_Manager library { &undo, {} };
    LibraryListener listener;
};

TEST_F (LibrarySelection, MovesTheMarkAndUndoReturnsToThePreviousPatch)
{
    library.selectPatch ("A", true);
    library.selectPatch ("B", true);

    EXPECT_FALSE ((bool) library.findPatch ("A")["selected"]);
    // A deselected node keeps "selected" as false rather than losing the property.
    EXPECT_TRUE (library.findPatch ("A").hasProperty ("selected"));
    EXPECT_TRUE ((bool) library.findPatch ("B")["selected"]);
    EXPECT_FALSE (library.findPatch ("C").hasProperty ("selected"));
    EXPECT_EQ (listener.selected, juce::StringArray ("A", "B"));
    EXPECT_EQ (library.currentNode, library.findPatch ("B"));

    // Undo restores A's mark and notifies again, so the listener sees A a second time and
    // currentNode follows.
    undo.undo();
    EXPECT_TRUE ((bool) library.findPatch ("A")["selected"]);
    EXPECT_FALSE ((bool) library.findPatch ("B")["selected"]);
    EXPECT_EQ (listener.selected, juce::StringArray ("A", "B", "A"));
    EXPECT_EQ (library.currentNode, library.findPatch ("A"));

    // The selected node again: selected once more (the patch is loaded again).
    library.selectPatch ("A", true);
    EXPECT_EQ (listener.selected, juce::StringArray ("A", "B", "A", "A"));
}

TEST_F (LibrarySelection, WithoutNotificationOnlyMarks)
{
    library.selectPatch ("A", true);
    // Without notification the mark moves to C, but the listener hears nothing and currentNode
    // stays on A.
    library.selectPatch ("C", false);
    EXPECT_TRUE ((bool) library.findPatch ("C")["selected"]);
    EXPECT_FALSE ((bool) library.findPatch ("A")["selected"]);
    EXPECT_EQ (listener.selected, juce::StringArray ("A"));
    EXPECT_EQ (library.currentNode, library.findPatch ("A"));

    // An unknown name only clears the mark.
    library.selectPatch ("Nobody", true);
    // An unknown name leaves no node marked and sends no notice.
    for (const auto& node : library.mdLib)
        EXPECT_FALSE ((bool) node["selected"]);
    EXPECT_EQ (listener.selected, juce::StringArray ("A"));
}

TEST_F (LibrarySelection, OnlySelectedBecomingTrueSelects)
{
    auto b = library.findPatch ("B");
    b.setProperty ("favourite", "1", nullptr);
    b.setProperty ("alpha", 5, nullptr);
    b.setProperty ("multidrag", true, nullptr);
    // Only "selected" turning true on a direct child of the library counts. Marks on the root, on
    // a nested tree, or set to false must not notify or move currentNode.
    library.mdLib.setProperty ("selected", true, nullptr); // the root is no patch
    juce::ValueTree child ("Inner");
    b.appendChild (child, nullptr);
    child.setProperty ("selected", true, nullptr); // nor is anything inside a node
    b.setProperty ("selected", false, nullptr);

    EXPECT_TRUE (listener.selected.isEmpty());
    EXPECT_FALSE (library.currentNode.isValid());
}

TEST_F (LibrarySelection, ARenamedCollectionReachesExactlyTheNodesOfTheRenamedPaths)
{
    for (auto node : library.mdLib)
        node.setProperty ("collection", "Old", nullptr);

    // A path twice, one no node has, and one differing from a node's only in case.
    library.setCollectionOfPaths ({ "/p/A.xml", "/p/C.xml", "/p/A.xml", "/p/Gone.xml", "/P/B.XML" }, "New");

    juce::StringArray collections;
    for (const auto& node : library.mdLib)
        collections.add (node["name"].toString() + "=" + node["collection"].toString());
    EXPECT_EQ (collections, juce::StringArray ("A=New", "B=Old", "C=New"));
    EXPECT_TRUE (listener.selected.isEmpty());
}

//==============================================================================
TEST_F (LibraryScan, WorkerScanChangesTheLibraryOnlyOnTheMessageThread)
{
    for (int i = 0; i < 20; ++i)
        writePatch (userFolder(), "P" + juce::String (i) + ".xml", makePatch ("P" + juce::String (i)));

    TreeWatcher watcher;
    library->mdLib.addListener (&watcher);
    TestJob job;
    std::atomic<bool> finished { false }, ok { false };

    // The scan runs on a worker thread while the main thread pumps messages until it ends. Every
    // change to the tree is expected on the message thread, progress ends at 1, and the file
    // matches the library.
    std::thread worker ([&] {
        juce::Array<juce::File> files;
        ok = library->rescanFromPatchFiles (&job, { userFolder() }, files, {});
        finished = true;
    });

    EXPECT_TRUE (pumpUntil ([&] { return finished.load(); }, 10000));
    worker.join();

    EXPECT_TRUE (ok);
    EXPECT_EQ (library->mdLib.getNumChildren(), 20);
    EXPECT_GT (watcher.changes.load(), 0);
    EXPECT_EQ (watcher.offMessageThread.load(), 0);
    EXPECT_DOUBLE_EQ (job.progress.load(), 1.0);
    EXPECT_TRUE (VK_GzipHandler::getValueTreeFromFile (libraryFile()).isEquivalentTo (library->mdLib));
    library->mdLib.removeListener (&watcher);
}

TEST_F (LibraryScan, StoppedScanKeepsTheLibraryAndItsFile)
{
    for (int i = 0; i < 10; ++i)
        writePatch (userFolder(), "P" + juce::String (i) + ".xml", makePatch ("P" + juce::String (i)));
    ASSERT_TRUE (library->rescanFromPatchFiles (nullptr, { factoryFolder(), userFolder() }, scanned, {}));
    // A new patch after the first scan means a scan that went to the end would change the library;
    // an unchanged library proves the stopped scan wrote nothing.
    writePatch (factoryFolder(), "New.xml", makePatch ("New"));

    const auto before = library->mdLib.createCopy();
    libraryFile().setLastModificationTime (longAgo);

    // Stopping at the first poll, the second, or the sixth: in every case the scan returns false
    // and leaves both the library and its backdated file untouched.
    for (int stopAfter : { 0, 1, 5 })
    {
        TestJob job;
        job.stopAfter = stopAfter;
        std::atomic<bool> finished { false }, ok { true };

        std::thread worker ([&] {
            juce::Array<juce::File> files;
            ok = library->rescanFromPatchFiles (&job, { factoryFolder(), userFolder() }, files, {});
            finished = true;
        });

        EXPECT_TRUE (pumpUntil ([&] { return finished.load(); }, 10000));
        worker.join();

        EXPECT_FALSE (ok) << stopAfter;
        EXPECT_TRUE (library->mdLib.isEquivalentTo (before)) << stopAfter;
        EXPECT_EQ (libraryFile().getLastModificationTime(), longAgo) << stopAfter;
    }
}

TEST_F (LibraryScan, SavedFileReplacesTheNodeOfItsNameAndIsSelected)
{
    writePatch (factoryFolder(), "Lead.xml", makePatch ("Lead"));
    writePatch (factoryFolder(), "Other.xml", makePatch ("Other"));
    ASSERT_TRUE (library->rescanFromPatchFiles (nullptr, { factoryFolder() }, scanned, {}));
    LibraryListener listener;
    library->listeners.add (&listener);

    library->selectPatch ("Other", true);
    // A second "Lead" in the user folder replaces the factory node of that name. It ends up last
    // in the library, with the new path and collection, and is selected after Other.
    const auto saved = writePatch (userFolder(), "Lead.xml", makePatch ("Lead", "Mine"));
    ASSERT_TRUE (library->scanAndAddPatch (saved).wasOk());

    EXPECT_EQ (namesOf (library->mdLib), juce::StringArray ("Other", "Lead"));
    EXPECT_EQ (library->findPatch ("Lead")["path"].toString(), saved.getFullPathName());
    EXPECT_EQ (library->findPatch ("Lead")["collection"].toString(), "Mine");
    EXPECT_EQ (listener.added, juce::StringArray ("Lead"));
    EXPECT_EQ (listener.selected, juce::StringArray ("Other", "Lead"));

    // The history holds the new selection only.
    EXPECT_TRUE (undo.undo());
    EXPECT_FALSE (undo.canUndo());

    // A file that is no patch changes nothing.
    const auto libraryBefore = library->mdLib.toXmlString();
    // A file with another root element, an empty patch root, and a path with no file: each call
    // fails and leaves the library's XML unchanged. The listener's added list stays at one.
    for (const auto& bad : { writeText (scratch(), "x.xml", "<other/>"), writeText (scratch(), "y.xml", "<patch/>"), scratch().getChildFile ("none.xml") })
    {
        EXPECT_TRUE (library->scanAndAddPatch (bad).failed()) << bad.getFileName();
        EXPECT_EQ (library->mdLib.toXmlString(), libraryBefore);
    }

    EXPECT_EQ (listener.added.size(), 1);
    library->listeners.remove (&listener);
}

TEST_F (LibraryScan, ExtensionsMatchWhateverTheirCase)
{
    // Extension matching ignores case in both files and subfolders, but an extension that only
    // starts with xml, or no extension at all, does not match. Neither lands in the invalid list.
    writePatch (factoryFolder(), "UPPER.XML", makePatch ("Upper"));
    writePatch (factoryFolder(), "Sub/Mixed.Xml", makePatch ("Mixed"));
    writePatch (factoryFolder(), "lower.xml", makePatch ("Lower"));
    writeText (factoryFolder(), "BANK.KRM", "LEGACY program");
    writePatch (factoryFolder(), "Other.XMLX", makePatch ("Other"));
    writePatch (factoryFolder(), "NoExtension", makePatch ("NoExtension"));
    const VKJuce_UPB_MDL_Manager::LegacyFileTest isLegacy = legacyTest;

    ASSERT_TRUE (library->rescanFromPatchFiles (nullptr, { factoryFolder() }, scanned, isLegacy));

    auto names = namesOf (library->mdLib);
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ("Lower", "Mixed", "Upper"));
    EXPECT_EQ (fileNames (library->legacyFiles), juce::StringArray ("BANK.KRM"));
    EXPECT_TRUE (library->invalidFiles.isEmpty());
}

TEST_F (LibraryScan, NamedPipesAreSkippedAndNeverOpened)
{
    writePatch (factoryFolder(), "Real.xml", makePatch ("Real"));
    // Named pipes carrying patch extensions, including upper case and one in a subfolder. Opening
    // one for reading could block, so the scan must return while they are present.
    const std::vector<juce::File> pipes { factoryFolder().getChildFile ("Pipe.xml"), factoryFolder().getChildFile ("Sub/Pipe.krm"),
                                          factoryFolder().getChildFile ("LOUD PIPE.XML") };
    for (const auto& pipe : pipes)
        ASSERT_TRUE (makeNamedPipe (pipe)) << pipe.getFullPathName();

    const VKJuce_UPB_MDL_Manager::LegacyFileTest isLegacy = legacyTest;
    VKJuce_UPB_MDL_Manager::ScanResult result;
    EXPECT_TRUE (returnsWithoutBlocking ([&] { result = library->scanPatchFolders (nullptr, { factoryFolder() }, scanned, isLegacy); },
                                         pipes));

    EXPECT_TRUE (result.completed);
    EXPECT_EQ (namesOf (result.library), juce::StringArray ("Real"));
    EXPECT_TRUE (result.invalidFiles.isEmpty());
    EXPECT_TRUE (result.legacyFiles.isEmpty());
    EXPECT_EQ (fileNames (scanned), juce::StringArray ("Real.xml"));
}
