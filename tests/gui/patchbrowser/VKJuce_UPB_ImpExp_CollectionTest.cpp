// Collection import and export on a fixture library (a temporary folder of real patch files):
// the round trip, the export's file naming and unreadable patches, the import's refusals, hostile
// collection files, and deleting a collection to the trash.

#include "VK_Shared_Lib/patchbrowser/CollectionFile.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_PatchFileIO.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_Identifiers.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_ImpExp_Collection.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UniversalPatchManager.h"
#include "VK_Shared_Lib/patchbrowser/VK_GzipHandler.h"
#include "harness/GuiHarness.h"
#include "support/JobHold.h"

#include <gtest/gtest.h>

namespace
{
/** A complete patch of the given name and collection with one parameter value of its own. */
juce::ValueTree makePatch (const juce::String& name, const juce::String& collection, double value = 0.25)
{
    // Starting from the manager's template gives the tree the metadata and parameter children that
    // the reader expects. The single PARAM value lets each patch carry a number of its own, so the
    // round-trip checks can tell patches apart.
    auto patch = VKJuce_UniversalPatchManager::createPatchTemplate();
    auto metadata = patch.getChildWithName (metaDataID);
    metadata.setProperty (nameID, name, nullptr);
    metadata.setProperty (collectionID, collection, nullptr);
    metadata.setProperty (authorID, "Tester", nullptr);
    juce::ValueTree param ("PARAM");
    param.setProperty ("id", "FilterFrequency", nullptr);
    param.setProperty ("value", value, nullptr);
    patch.getChildWithName (paramDataID).appendChild (param, nullptr);
    return patch;
}

/** Every file below a folder with its bytes, to show that nothing else changed. */
std::map<juce::String, juce::MemoryBlock> snapshot (const juce::File& folder)
{
    // Keys are paths relative to the folder, so two snapshots compare by path and exact bytes.
    // Symlinks are not followed, so a link cannot pull in files from outside the folder.
    std::map<juce::String, juce::MemoryBlock> files;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
    {
        juce::MemoryBlock data;
        f.loadFileAsData (data);
        files[f.getRelativePathFrom (folder)] = data;
    }
    return files;
}

/** Writes a collection tree straight through the library container, whatever it holds. */
void writeRawCollection (const juce::ValueTree& tree, const juce::File& file)
{
    // Serialises the tree with ValueTree::writeToStream and gzips the result without any checks.
    // Tests use it to write collection files that the export code would never produce.
    juce::MemoryOutputStream raw;
    tree.writeToStream (raw);
    juce::MemoryOutputStream packed;
    {
        // The compressor is scoped so that it is destroyed, and writes its final block, before
        // packed is read; reading earlier would give a truncated gzip. Level -1 selects the
        // default compression.
        juce::GZIPCompressorOutputStream zip (packed, -1);
        zip.write (raw.getData(), raw.getDataSize());
    }
    file.replaceWithData (packed.getData(), packed.getDataSize());
}

// Hands listBoxItemClicked a single left click on c at its origin, made without any real mouse
// input, with the current time as both event and down time.
juce::MouseEvent clickOn (juce::Component& c)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::leftButtonModifier, 1.0f,
                             0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
}

// Each test gets its own temporary root holding a Factory folder, a User folder and a library
// file. The panel's file requests are answered, in queue order, from chooser.answers, and every
// completed import appends an (imported, invalid, duplicates) triple to completions.
struct CollectionFixture : ::testing::Test
{
    CollectionFixture()
    {
        // The root is created before its two subfolders, which live inside it; the destructor
        // removes the whole root again.
        root.createDirectory();
        factory.createDirectory();
        user.createDirectory();
        host.setSize (800, 600);
        panel.importCompletionCallback = [this] (int i, int v, int d) { completions.push_back ({ i, v, d }); };
    }

    ~CollectionFixture() override { root.deleteRecursively(); }

    /** Writes the patch into a folder and lists it in the library (and in the library file). */
    juce::File addPatch (const juce::ValueTree& patch, juce::File folder)
    {
        // The file name is the patch name plus .xml, and the library node is parsed from the same
        // tree with that file's path. The library is also written to disk, because the panel was
        // given libraryFile's path.
        const auto name = patch.getChildWithName (metaDataID)[nameID].toString();
        const auto file = folder.getChildFile (name + ".xml");
        EXPECT_TRUE (VKJuce_PatchFileIO::writePatchFile (patch, file));
        library.mdLib.appendChild (VKJuce_UPB_MDL_Manager::parsePatchMetadata (patch, file.getFullPathName()), nullptr);
        EXPECT_TRUE (library.writeToFile());
        return file;
    }

    void choose (const juce::String& collection)
    {
        // Rebuilds the list, then selects and clicks each row whose type matches the name, the way
        // a user would, so selectedCollection is set. updateContent comes first because the list
        // box only accepts selectRow on rows below the count it last read.
        panel.populateList();
        panel.listBox.updateContent(); // as the list's update does before anyone can click a row
        for (int row = 0; row < panel.collectionList.getNumChildren(); ++row)
            if (panel.collectionList.getChild (row).getType().toString() == collection)
            {
                panel.listBox.selectRow (row);
                panel.listBox.listBoxItemClicked (row, clickOn (panel.listBox));
            }
    }

    /** Imports the file as the Import button does and waits until the import task has ended
        (at once when the file was refused). */
    void importFile (const juce::File& file, VKJuce_UPB_ImpExp_Collection* into = nullptr)
    {
        // The file is queued as the chooser's answer first, because importCollection asks the
        // chooser for it. The wait, up to 120 seconds, ends when the import task is no longer
        // active, which is immediate when the file was refused before any task started.
        auto& target = into != nullptr ? *into : panel;
        chooser.answers.push_back ({ file });
        target.importCollection();
        ASSERT_TRUE (krvgui::pumpUntil ([&] { return ! target.importTask.isTaskActive(); }, 120000));
    }

    /** The names of the files below the user folder, sorted, separated by "|". */
    juce::String userFiles() const
    {
        // Searches User recursively, skips hidden files and sorts case-sensitively (sort(false)),
        // so any nested or leftover file shows up in the compared string.
        juce::StringArray names;
        for (const auto& f : user.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, true, "*"))
            names.add (f.getRelativePathFrom (user));
        names.sort (false);
        return names.joinIntoString ("|");
    }

    // Counts only the files directly inside User, not files in subfolders.
    int numUserFiles() const { return user.getNumberOfChildFiles (juce::File::findFiles); }

    /** A collection file of that name holding the patches. */
    juce::File writeCollection (const juce::String& name, const juce::Array<juce::ValueTree>& patches)
    {
        // Writes a complete header (root type, name, and the instrument string that imports
        // accept) around the patches, without checking them, as <name>.krv2Col in the root.
        juce::ValueTree tree (CollectionFile::rootType);
        tree.setProperty (CollectionFile::nameProperty, name, nullptr);
        tree.setProperty (CollectionFile::instrumentProperty, "Korvalinde2", nullptr);
        for (const auto& p : patches)
            tree.appendChild (p, nullptr);
        const auto file = root.getChildFile (name + ".krv2Col");
        writeRawCollection (tree, file);
        return file;
    }

    // Returns the newest alert, or null when there is none. dismissAlerts depends on closeAlert
    // removing that alert from alerts.alerts; if it did not, the loop would never end.
    VKJuce_UPB_Alert* alert() { return alerts.alerts.empty() ? nullptr : alerts.alerts.back().get(); }
    // The "<no alert>" text keeps a missing alert readable in failure messages and in equality
    // checks against expected texts.
    juce::String alertMessage() { return alert() != nullptr ? alert()->messageText : juce::String ("<no alert>"); }

    void dismissAlerts()
    {
        while (alert() != nullptr)
            alert()->closeAlert();
    }

    // One import report. PrintTo lets gtest print all three counts when a comparison fails.
    struct Completion
    {
        int imported, invalid, duplicates;
        bool operator== (const Completion& o) const { return imported == o.imported && invalid == o.invalid && duplicates == o.duplicates; }
        friend void PrintTo (const Completion& c, std::ostream* os)
        {
            *os << "{ imported " << c.imported << ", invalid " << c.invalid << ", duplicates " << c.duplicates << " }";
        }
    };

    // A folder of its own: tests run in parallel processes.
    juce::TemporaryFile tempRoot;
    juce::File root { tempRoot.getFile() };
    juce::File factory { root.getChildFile ("Factory") };
    juce::File user { root.getChildFile ("User") };
    juce::File libraryFile { root.getChildFile ("library.vantik") };
    // Factory comes first and User second; imports write into entry 1. One test replaces that
    // entry with a missing folder after the panel exists and expects the refusal, so the panel
    // reads the folders at import time.
    juce::Array<juce::File> directories { factory, user };
    juce::UndoManager undo;
    VKJuce_UPB_MDL_Manager library { &undo, libraryFile };
    juce::Component host;
    VKJuce_UPB_AlertManager alerts { &host };
    VKJuce_UPB_ImpExp_Collection panel { &library, libraryFile.getFullPathName(), directories, alerts };
    krvgui::ScriptedFileChooser chooser;
    std::vector<Completion> completions;
};
} // namespace

// exportTargetFor replaces whatever extension the typed name has: Mine.txt becomes Mine.krv2Col,
// and Vol.2 becomes Vol.krv2Col because ".2" counts as an extension. It adds the extension when
// there is none and keeps it when it is already there.
TEST (CollectionFile, ExtensionComesFromTheProductCode)
{
    EXPECT_EQ (CollectionFile::extension(), ".krv2Col");
    EXPECT_EQ (CollectionFile::extensionFor (CollectionFile::productCode), ".krv2Col");
    EXPECT_EQ (CollectionFile::extensionFor (1234), ".1234Col"); // a code whose decimal text has four digits

    struct Case { const char* typed; const char* written; };
    for (auto c : { Case { "Mine.txt", "Mine.krv2Col" }, Case { "Vol.2", "Vol.krv2Col" }, Case { "Plain", "Plain.krv2Col" },
                    Case { "Old.krv2Col", "Old.krv2Col" } })
        EXPECT_EQ (VKJuce_UPB_ImpExp_Collection::exportTargetFor (juce::File ("/tmp/out").getChildFile (c.typed)),
                   juce::File ("/tmp/out").getChildFile (c.written))
            << c.typed;
}

// Four patches in three collections. The rows are the distinct collections in order of first
// appearance in the library (Pads, Bass, Keys), not sorted. Populating again rebuilds the tree
// instead of appending to it, so the count stays 3.
TEST_F (CollectionFixture, ListShowsEachCollectionOnceInLibraryOrder)
{
    for (auto [name, collection] : { std::pair { "A1", "Pads" }, { "B1", "Bass" }, { "A2", "Pads" }, { "C1", "Keys" } })
        addPatch (makePatch (name, collection), factory);

    panel.populateList();
    EXPECT_EQ (panel.listBox.getNumRows(), 3);
    EXPECT_EQ (panel.collectionList.getChild (0).getType().toString(), "Pads");
    EXPECT_EQ (panel.collectionList.getChild (1).getType().toString(), "Bass");
    EXPECT_EQ (panel.collectionList.getChild (2).getType().toString(), "Keys");

    panel.listBox.listBoxItemClicked (2, clickOn (panel.listBox));
    EXPECT_EQ (panel.selectedCollection, "Keys");
    panel.populateList(); // a rebuild keeps no second copy
    EXPECT_EQ (panel.listBox.getNumRows(), 3);
}

// The Pads patches from both folders (Glass in Factory, Warm in User) go into one file, and Deep
// in Bass stays out. The typed base name, My Pads, becomes the name inside the file in place of
// the library's collection name.
TEST_F (CollectionFixture, ExportThenImportRoundTripsThePatches)
{
    addPatch (makePatch ("Glass", "Pads", 0.125), factory);
    addPatch (makePatch ("Deep", "Bass"), factory);
    addPatch (makePatch ("Warm", "Pads", 0.875), user);
    choose ("Pads");

    const auto out = root.getChildFile ("out");
    // The answer is queued before exportCollection because the scripted chooser answers during the
    // call, and the file is checked right after it returns.
    chooser.answers.push_back ({ out.getChildFile ("My Pads.txt") });
    panel.exportCollection (false);

    ASSERT_EQ (chooser.requests.size(), 1u);
    EXPECT_EQ (chooser.requests[0].title, "Export your collection: Pads");
    EXPECT_EQ (chooser.requests[0].filePatterns, "");
    // The request allows directories and asks the chooser to warn about overwriting, but that
    // warning only covers the exact name typed, as the next test shows.
    EXPECT_EQ (chooser.requests[0].flags, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectDirectories
                                              | juce::FileBrowserComponent::warnAboutOverwriting);
    EXPECT_EQ (alert(), nullptr) << alertMessage();

    const auto file = out.getChildFile ("My Pads.krv2Col");
    const auto collection = CollectionFile::read (file);
    ASSERT_TRUE (collection.isValid());
    EXPECT_EQ (collection[CollectionFile::nameProperty].toString(), "My Pads");
    EXPECT_EQ (collection[CollectionFile::instrumentProperty].toString(), "Korvalinde2");
    ASSERT_EQ (collection.getNumChildren(), 2);
    EXPECT_EQ (collection.getChild (0).getChildWithName (metaDataID)[nameID].toString(), "Glass");

    // Into a fresh instance: empty library, empty user folder.
    const auto otherUser = root.getChildFile ("OtherUser");
    otherUser.createDirectory();
    juce::Array<juce::File> otherDirs { factory, otherUser };
    // A library with no undo manager and no file, and a panel with an empty library path, stand
    // for a new plug-in instance with nothing in it.
    VKJuce_UPB_MDL_Manager otherLibrary (nullptr, juce::File());
    VKJuce_UPB_ImpExp_Collection otherPanel (&otherLibrary, {}, otherDirs, alerts);
    otherPanel.importCompletionCallback = [this] (int i, int v, int d) { completions.push_back ({ i, v, d }); };

    importFile (file, &otherPanel);
    EXPECT_EQ (chooser.requests.back().title, "Import a collection");
    EXPECT_EQ (chooser.requests.back().filePatterns, "*.krv2Col");
    ASSERT_EQ (completions.size(), 1u);
    // Both patches are imported, with none invalid and no duplicates, since the other library
    // starts empty.
    EXPECT_EQ (completions[0], (Completion { 2, 0, 0 }));

    // Each imported file lands in the other instance's user folder, whatever folder it came from.
    // Its text matches the exported source exactly, and it keeps Pads as its collection.
    for (auto [name, folder] : { std::pair { "Glass", factory }, { "Warm", user } })
    {
        auto error = juce::Result::ok();
        const auto original = VKJuce_PatchFileIO::readPatchFile (folder.getChildFile (juce::String (name) + ".xml"), error);
        const auto imported = VKJuce_PatchFileIO::readPatchFile (otherUser.getChildFile (juce::String (name) + ".xml"), error);
        ASSERT_TRUE (imported.isValid()) << name;
        EXPECT_TRUE (imported.isEquivalentTo (original)) << name;
        EXPECT_EQ (otherUser.getChildFile (juce::String (name) + ".xml").loadFileAsString(),
                   folder.getChildFile (juce::String (name) + ".xml").loadFileAsString());
        EXPECT_EQ (imported.getChildWithName (metaDataID)[collectionID].toString(), "Pads") << "patches keep their collection";
    }
}

// The typed name Mine.txt becomes Mine.krv2Col, which already exists. The chooser only warned
// about Mine.txt, so the panel asks itself. The loop answers Cancel (answer 1, button2) first and
// Overwrite (answer 0, button1) second, so the final file must hold the export.
TEST_F (CollectionFixture, AnExportThatWouldReplaceAnotherFileThanTheChosenOneAsksFirst)
{
    addPatch (makePatch ("Glass", "Pads"), factory);
    addPatch (makePatch ("Deep", "Bass"), factory);
    const auto out = root.getChildFile ("out");
    out.createDirectory();
    const auto existing = out.getChildFile ("Mine.krv2Col");
    ASSERT_TRUE (existing.replaceWithText ("kept"));

    for (int answer : { 1, 0 })
    {
        SCOPED_TRACE (answer);
        choose ("Pads");
        chooser.answers.push_back ({ out.getChildFile ("Mine.txt") }); // the chooser warned about Mine.txt only
        panel.exportCollection (false);

        ASSERT_NE (alert(), nullptr);
        EXPECT_EQ (alertMessage(), "The file 'Mine.krv2Col' already exists.\nDo you want to overwrite it?");
        EXPECT_EQ (alert()->button1.getButtonText(), "Overwrite");
        EXPECT_EQ (alert()->button2.getButtonText(), "Cancel");
        EXPECT_EQ (existing.loadFileAsString(), "kept") << "nothing is written before the answer";

        // What gets exported is fixed when the question is asked. Choosing Bass before answering
        // still writes Pads, as the final check shows: one child, Glass.
        choose ("Bass"); // the selection moves meanwhile: the answer still exports what it asked about
        // The click is sent only once the alert has become modal, and the test then waits for the
        // alert to go before its next round.
        ASSERT_TRUE (krvgui::pumpUntil ([&] { return alert()->isCurrentlyModal(); }));
        (answer == 0 ? alert()->button1 : alert()->button2).triggerClick();
        ASSERT_TRUE (krvgui::pumpUntil ([&] { return alert() == nullptr; }));
        if (answer == 1)
        {
            EXPECT_EQ (existing.loadFileAsString(), "kept") << "Cancel writes nothing";
        }
    }

    const auto collection = CollectionFile::read (existing);
    ASSERT_TRUE (collection.isValid()) << "Overwrite wrote the collection";
    ASSERT_EQ (collection.getNumChildren(), 1);
    EXPECT_EQ (collection.getChild (0).getChildWithName (metaDataID)[nameID].toString(), "Glass");

    // A chosen name that already carries the extension was asked about by the chooser itself.
    choose ("Pads");
    // Passing the existing .krv2Col file itself means the chooser's own warning already covered
    // it, so no second question appears.
    chooser.answers.push_back ({ existing });
    panel.exportCollection (false);
    EXPECT_EQ (alert(), nullptr) << alertMessage();
}

// Of three Pads files, one is cut off mid-tag and one is deleted after being listed. Only Good
// goes into the collection, and a WARNING alert says that patch files could not be read.
TEST_F (CollectionFixture, ExportLeavesOutPatchFilesThatNoLongerReadAndSaysSo)
{
    addPatch (makePatch ("Good", "Pads"), factory);
    const auto broken = addPatch (makePatch ("Broken", "Pads"), factory);
    const auto gone = addPatch (makePatch ("Gone", "Pads"), factory);
    broken.replaceWithText ("<patch><metadata name=\"Broken\"");
    gone.deleteFile();
    choose ("Pads");

    chooser.answers.push_back ({ root.getChildFile ("pads") });
    panel.exportCollection (false);

    const auto collection = CollectionFile::read (root.getChildFile ("pads.krv2Col"));
    ASSERT_TRUE (collection.isValid());
    ASSERT_EQ (collection.getNumChildren(), 1);
    EXPECT_EQ (collection.getChild (0).getChildWithName (metaDataID)[nameID].toString(), "Good");
    ASSERT_NE (alert(), nullptr);
    EXPECT_EQ (alert()->titleText, "WARNING");
    EXPECT_TRUE (alertMessage().startsWith ("1 patch files could not be read")) << alertMessage();
}

TEST_F (CollectionFixture, ExportNeedsAChosenCollection)
{
    addPatch (makePatch ("Glass", "Pads"), factory);
    panel.populateList();

    // Nothing chosen; chosen but the row deselected (from the button); the popup needs no row.
    struct Case { bool choose, deselect, fromMenu, refused; };
    // With nothing chosen, both the button and the popup menu refuse. After choosing Pads and then
    // deselecting the row, the button refuses but the popup exports from selectedCollection alone.
    // A refusal means the chooser gets no request.
    for (auto c : { Case { false, false, false, true }, Case { false, false, true, true }, Case { true, true, false, true },
                    Case { true, true, true, false } })
    {
        // Clearing selectedCollection each round keeps the previous case's choice from leaking
        // into the next one.
        panel.selectedCollection.clear();
        if (c.choose)
            choose ("Pads");
        if (c.deselect)
            panel.listBox.deselectAllRows();

        chooser.requests.clear();
        // The queued empty answer cancels the chooser in the one case that reaches it, so that
        // case writes no file.
        chooser.answers.push_back ({});
        panel.exportCollection (c.fromMenu);
        EXPECT_EQ (chooser.requests.empty(), c.refused);
        if (c.refused)
        {
            EXPECT_EQ (alertMessage(), "Please select a collection from the list.");
        }
        dismissAlerts();
    }
}

// Six refusals, each expected to leave User byte-identical and report no completion: plain text, a
// gzipped tree of another root type, a foreign instrument, no instrument at all, a name already
// used by a library collection, and a user folder that does not exist. The missing folder is set
// last because it stays set.
TEST_F (CollectionFixture, ImportRefusesBeforeWritingAnything)
{
    addPatch (makePatch ("Known", "Pads"), factory);
    const auto file = root.getChildFile ("in.krv2Col");

    // When instrument is void, the property is left out entirely. The message then ends after the
    // colon with an empty name.
    auto collectionNamed = [] (const juce::String& name, const juce::var& instrument) {
        juce::ValueTree tree (CollectionFile::rootType);
        tree.setProperty (CollectionFile::nameProperty, name, nullptr);
        if (! instrument.isVoid())
            tree.setProperty (CollectionFile::instrumentProperty, instrument, nullptr);
        tree.appendChild (makePatch ("Brand New", "Fresh"), nullptr);
        return tree;
    };

    struct Case { std::function<void()> prepare; juce::String message; };
    const Case cases[] = {
        { [&] { file.replaceWithText ("not a collection"); }, "The imported file is corrupted and cannot be read." },
        { [&] { VK_GzipHandler::writeValueTreeToFile (juce::ValueTree ("SOMETHING_ELSE"), file); },
          "The imported file is corrupted and cannot be read." },
        { [&] { VK_GzipHandler::writeValueTreeToFile (collectionNamed ("X", "Other Synth"), file); },
          "The imported file belongs to a different instrument: Other Synth" },
        { [&] { VK_GzipHandler::writeValueTreeToFile (collectionNamed ("X", {}), file); },
          "The imported file belongs to a different instrument: " },
        { [&] { VK_GzipHandler::writeValueTreeToFile (collectionNamed ("Pads", "Korvalinde2"), file); },
          "A collection already exists with the name: Pads\nTo avoid overwriting patches, please rename or remove the "
          "existing collection and try importing again." },
        { [&] {
              VK_GzipHandler::writeValueTreeToFile (collectionNamed ("X", "Korvalinde2"), file);
              directories.set (1, root.getChildFile ("missing"));
          },
          "Could not place the imported patches in User Directory.\nPlease add a valid User Directory location and "
          "re-attempt the import." },
    };

    // The snapshot is taken once, before any case, so every refusal is compared against the
    // untouched folder.
    const auto before = snapshot (root.getChildFile ("User"));
    for (const auto& c : cases)
    {
        c.prepare();
        chooser.answers.push_back ({ file });
        panel.importCollection();
        EXPECT_EQ (alertMessage(), c.message);
        EXPECT_EQ (alert()->titleText, "WARNING");
        EXPECT_TRUE (completions.empty());
        EXPECT_EQ (snapshot (root.getChildFile ("User")), before);
        dismissAlerts();
    }

    // A cancelled chooser does nothing at all.
    chooser.answers.push_back ({});
    // An empty answer means the chooser was cancelled. No alert follows, and nothing is imported.
    panel.importCollection();
    EXPECT_EQ (alert(), nullptr);
}

TEST_F (CollectionFixture, AHostileCollectionWritesOnlyDirectlyIntoTheUserFolderAndLosesNothing)
{
    addPatch (makePatch ("Known", "Pads"), factory);
    const auto existing = user.getChildFile ("Taken.xml");
    existing.replaceWithText ("my own file, not in the library");
    const auto outside = root.getChildFile ("evil.xml");

    juce::ValueTree tree (CollectionFile::rootType);
    tree.setProperty (CollectionFile::nameProperty, "Hostile", nullptr);
    tree.setProperty (CollectionFile::instrumentProperty, "Korvalinde2", nullptr);
    auto add = [&] (juce::ValueTree p) { tree.appendChild (p, nullptr); };
    add (makePatch ("../evil", "Hostile"));                          // made one file name: "evil.xml" inside User
    add (makePatch ("../../../../tmp/evil", "Hostile"));             // "tmpevil.xml" inside User
    add (makePatch ("..", "Hostile"));                               // no file name at all: invalid
    add (makePatch ("", "Hostile"));                                 // invalid
    add (makePatch (".hidden", "Hostile"));                          // becomes "hidden.xml"
    add (makePatch (juce::String::repeatedString ("n", 1 << 20), "Hostile")); // 1 MB name: cut to a legal length
    add (makePatch ("Twice", "Hostile", 0.1));
    add (makePatch ("Twice", "Hostile", 0.9));                       // duplicate inside the file
    add (makePatch ("Known", "Hostile"));                            // duplicate of the library
    add (makePatch ("Taken", "Hostile"));                            // its file exists: never replaced
    add (juce::ValueTree ("patch"));                                 // not a patch
    auto withEntity = makePatch ("Entity", "Hostile");
    // The notes hold a DOCTYPE that declares an entity, followed by a reference to it. The
    // read-back below expects that exact literal text, so writing and reading the patch must keep
    // it as plain characters.
    withEntity.getChildWithName (metaDataID).setProperty (notesID, "<!DOCTYPE x [<!ENTITY a \"aaaa\">]>&a;", nullptr);
    add (withEntity);
    const auto file = root.getChildFile ("hostile.krv2Col");
    writeRawCollection (tree, file);

    const auto outsideBefore = snapshot (factory);
    // The factory snapshot taken just before the import shows the import wrote nothing outside
    // User.
    importFile (file);

    ASSERT_EQ (completions.size(), 1u);
    // Imported: evil, tmpevil, hidden, the long name cut to 128 characters, the first Twice, Entity.
    // Invalid: "..", the empty name, the empty patch. Duplicates: the second Twice, Known, Taken.
    EXPECT_EQ (completions[0], (Completion { 6, 3, 3 }));
    EXPECT_FALSE (outside.exists());
    EXPECT_EQ (snapshot (factory), outsideBefore);
    // Only Factory, User, the library file and the collection file sit in the root, so no name
    // wrote a file one level up.
    EXPECT_EQ (root.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 4) << "Factory, User, the library and the collection";
    EXPECT_EQ (existing.loadFileAsString(), "my own file, not in the library");

    juce::StringArray written;
    for (const auto& f : user.findChildFiles (juce::File::findFiles, true, "*"))
        written.add (f.getRelativePathFrom (user));
    written.sort (false);
    EXPECT_EQ (written, (juce::StringArray { "Entity.xml", "Taken.xml", "Twice.xml", "evil.xml", "hidden.xml",
                                             juce::String::repeatedString ("n", 128) + ".xml", "tmpevil.xml" }));

    // The first of the two "Twice" was kept; the entity text is only text.
    auto error = juce::Result::ok();
    const auto twice = VKJuce_PatchFileIO::readPatchFile (user.getChildFile ("Twice.xml"), error);
    // Of the two patches named Twice, the one holding 0.1 came first in the file, and that is the
    // one kept.
    EXPECT_EQ ((double) twice.getChildWithName (paramDataID).getChild (0)["value"], 0.1);
    const auto entity = VKJuce_PatchFileIO::readPatchFile (user.getChildFile ("Entity.xml"), error);
    ASSERT_TRUE (entity.isValid()) << error.getErrorMessage();
    EXPECT_EQ (entity.getChildWithName (metaDataID)[notesID].toString(), "<!DOCTYPE x [<!ENTITY a \"aaaa\">]>&a;");
}

// A patch followed by a chain of nodes 200 levels deep makes the whole file count as corrupted.
// Nothing at all is written, not even the outer patch.
TEST_F (CollectionFixture, DeeplyNestedOrOversizedCollectionFilesAreRefusedAsCorrupted)
{
    juce::ValueTree deep (CollectionFile::rootType);
    deep.setProperty (CollectionFile::nameProperty, "Deep", nullptr);
    deep.setProperty (CollectionFile::instrumentProperty, "Korvalinde2", nullptr);
    auto level = makePatch ("Nested", "Deep");
    deep.appendChild (level, nullptr);
    // Each new node is appended to the previous one and becomes the next parent, so the depth
    // grows by one per step.
    for (int i = 0; i < 200; ++i)
    {
        juce::ValueTree child ("n");
        level.appendChild (child, nullptr);
        level = child;
    }
    const auto file = root.getChildFile ("deep.krv2Col");
    writeRawCollection (deep, file);

    importFile (file);
    EXPECT_EQ (alertMessage(), "The imported file is corrupted and cannot be read.");
    EXPECT_TRUE (completions.empty());
    EXPECT_EQ (user.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (CollectionFixture, DeletingACollectionMovesItsFilesToTheTrashAndReportsWhatStays)
{
    // The listener counts the library's node-removed notifications, which the cases compare per
    // confirmed Delete.
    struct Listener : VKJuce_UPB_MDL_Manager::Listener
    {
        void nodeRemoved (juce::ValueTree&) override { ++removed; }
        int removed = 0;
    } listener;
    library.listeners.add (&listener);

    const auto a = addPatch (makePatch ("A", "Pads"), factory);
    const auto b = addPatch (makePatch ("B", "Pads"), user);
    const auto missing = addPatch (makePatch ("Missing", "Pads"), user);
    addPatch (makePatch ("Other", "Bass"), factory);
    missing.deleteFile();
    // The recorder stands in for the system trash. It records each file handed to it and succeeds
    // or fails as told, so the failing case still shows 2 entries.
    krvgui::DesktopRecorder desktop;

    // Refused without a collection, whatever patches lack one.
    panel.deleteCollection();
    EXPECT_EQ (alertMessage(), "Please select a collection from the list.");
    dismissAlerts();

    choose ("Pads");
    struct Case { int answer; bool trashWorks; int trashed; juce::StringArray left; };
    // Cancel trashes nothing. A Delete whose trash fails keeps every node and reports two files. A
    // Delete whose trash works moves A and B and removes their nodes. Missing, whose file was
    // already gone, keeps its node in every case.
    for (auto c : { Case { 1, true, 0, { "A", "B", "Missing", "Other" } },
                    Case { 0, false, 2, { "A", "B", "Missing", "Other" } },
                    Case { 0, true, 2, { "Missing", "Other" } } })
    {
        desktop.trashed.clear();
        desktop.succeed = c.trashWorks;
        listener.removed = 0;
        panel.deleteCollection();
        ASSERT_NE (alert(), nullptr);
        EXPECT_EQ (alertMessage(), "Move the selected collection to the trash?\nThis action cannot be undone.");
        EXPECT_EQ (alert()->button1.getButtonText(), "Delete");
        EXPECT_EQ (alert()->button2.getButtonText(), "Cancel");
        ASSERT_TRUE (krvgui::pumpUntil ([&] { return alert()->isCurrentlyModal(); }));
        (c.answer == 0 ? alert()->button1 : alert()->button2).triggerClick();
        const auto question = alertMessage();
        // Waiting for the text to change covers both outcomes: the alert closes (Cancel, "<no
        // alert>") or it is replaced by a report.
        ASSERT_TRUE (krvgui::pumpUntil ([&] { return alertMessage() != question; }));

        EXPECT_EQ (desktop.trashed.size(), c.trashed);
        juce::StringArray left;
        for (const auto& node : library.mdLib)
            left.add (node[nameID].toString());
        EXPECT_EQ (left, c.left);
        EXPECT_EQ (listener.removed, c.answer == 0 ? 1 : 0);
        if (c.answer == 0 && ! c.trashWorks)
        {
            EXPECT_EQ (alertMessage(), "2 patch files could not be moved to the trash and stay in the library.");
        }
        dismissAlerts();
    }
    EXPECT_TRUE (desktop.trashed.contains (a) && desktop.trashed.contains (b));
    // After the working delete the list is rebuilt with two rows: Pads, because Missing stays, and
    // Bass for Other.
    EXPECT_EQ (panel.listBox.getNumRows(), 2) << "the list was rebuilt (the missing patch keeps Pads)";
    library.listeners.remove (&listener);
}

//==============================================================================
TEST_F (CollectionFixture, ExportStartsOnTheDesktopUnderALegalFileNameMadeFromTheCollection)
{
    // The chooser starts at Desktop/<name>, where the name is the collection name made into one
    // legal file name. Separators, backslashes and colons are removed, so "/etc/cron.d" becomes
    // "etccron.d", and ".." alone leaves just the Desktop. The title still shows the raw
    // collection name.
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    // This one character is four bytes in UTF-8. The last case repeats it 200 times and expects
    // the start name cut to 50 of them.
    const auto emoji = juce::String::charToString (0x1f3b9);

    struct Case { juce::String collection; juce::File start; };
    const Case cases[] = {
        { "Pads", desktop.getChildFile ("Pads") },
        { "../../Escaped", desktop.getChildFile ("Escaped") },
        { "/etc/cron.d", desktop.getChildFile ("etccron.d") },
        { "..", desktop },
        { "a\\b:c", desktop.getChildFile ("abc") },
        { juce::String::repeatedString (emoji, 200), desktop.getChildFile (juce::String::repeatedString (emoji, 50)) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.collection.substring (0, 20));
        panel.selectedCollection = c.collection;
        chooser.answers.push_back ({}); // cancelled
        panel.exportCollection (true);
        ASSERT_FALSE (chooser.requests.empty());
        const auto start = chooser.requests.back().initialFileOrDirectory;
        EXPECT_EQ (start, c.start);
        // Whatever the name, the start is the Desktop itself or a direct child of it, never
        // anywhere else.
        EXPECT_TRUE (start == desktop || start.getParentDirectory() == desktop) << start.getFullPathName();
        EXPECT_EQ (chooser.requests.back().title, "Export your collection: " + c.collection);
    }
}

//==============================================================================
TEST_F (CollectionFixture, PatchesHoldingNamesThatAreNotXmlNamesAreInvalidAndWriteNothing)
{
    // Each case spoils one patch so that writing it as XML would turn a type or property name into
    // markup. That patch counts as invalid, while Good, with quotes, <, > and & in its notes,
    // imports and reads back equal. An empty type or property name makes the whole collection file
    // unreadable instead.
    addPatch (makePatch ("My Lead", "Mine"), factory); // the user's own patch

    // The reproduction: a type that closes the element and writes another patch's metadata.
    const juce::String injected = "metadata name=\"My Lead\" author=\"Tester\" collection=\"Mine\" notes=\"\" category=\"\" "
                                  "types=\"\" timbres=\"\" favourite=\"0\" instrument=\"Korvalinde2\"/><junk";
    // Returns a spoiler that appends one child of the given type to the patch root.
    auto childOfType = [] (const juce::String& type) {
        return [type] (juce::ValueTree& p) { p.appendChild (juce::ValueTree (type), nullptr); };
    };
    // Returns a spoiler that sets a property under the given name to "1" on the patch's metadata
    // child.
    auto metadataProperty = [] (const juce::String& name) {
        return [name] (juce::ValueTree& p) { p.getChildWithName (metaDataID).setProperty (name, "1", nullptr); };
    };

    struct Case
    {
        const char* what;
        std::function<void (juce::ValueTree&)> spoil;
        bool fileRefused = false; // the collection file itself cannot be read
    };
    const Case cases[] = {
        { "markup in an extra child's type", childOfType (injected) },
        { "a blank and < in a type", childOfType ("a b<c") },
        { "> in a type, deeper down", [] (juce::ValueTree& p) { p.getChildWithName (paramDataID).appendChild (juce::ValueTree ("PARAM>x"), nullptr); } },
        { "markup in the patch's own type", [] (juce::ValueTree& p) {
              juce::ValueTree spoiled ("patch x=\"1\"");
              spoiled.copyPropertiesAndChildrenFrom (p, nullptr);
              p = spoiled;
          } },
        { "markup in a property name", metadataProperty ("x=\"1\" name") },
        { "a quote in a property name", metadataProperty ("a\"b") },
        { "an apostrophe in a property name", metadataProperty ("a'b") },
        { "< in a property name", metadataProperty ("a<b") },
        { "> in a property name", metadataProperty ("a>b") },
        { "& in a property name", metadataProperty ("a&b") },
        { "a blank in a property name", metadataProperty ("has space") },
        { "a digit first", metadataProperty ("1st") },
        { "an empty type", childOfType ({}), true },
        { "an empty property name", metadataProperty ({}), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto spoiled = makePatch ("Aaa", "Hostile");
        c.spoil (spoiled);
        auto good = makePatch ("Good", "Hostile");
        good.getChildWithName (metaDataID).setProperty (notesID, "Markup in values stays text: \"q\" 'a' <b> & >", nullptr);

        // Reports are cleared each round, so every case is checked against its own single
        // completion.
        completions.clear();
        importFile (writeCollection ("Hostile", { spoiled, good }));

        if (c.fileRefused)
        {
            EXPECT_EQ (alertMessage(), "The imported file is corrupted and cannot be read.");
            EXPECT_TRUE (completions.empty());
            EXPECT_EQ (userFiles(), "");
            dismissAlerts();
            continue;
        }

        ASSERT_EQ (completions.size(), 1u);
        EXPECT_EQ (completions[0], (Completion { 1, 1, 0 }));
        EXPECT_EQ (userFiles(), "Good.xml");

        // The next scan finds the user's own patch and the imported one, nothing else.
        juce::Array<juce::File> scanned;
        // A fresh scan of both folders finds no duplicate and no invalid file, and My Lead still
        // maps to its Factory file, so the spoiled patch planted no second My Lead.
        const auto scan = library.scanPatchFolders (nullptr, { factory, user }, scanned, {});
        EXPECT_TRUE (scan.duplicateFiles.isEmpty()) << scan.duplicateFiles.getFirst().getFullPathName();
        EXPECT_TRUE (scan.invalidFiles.isEmpty()) << scan.invalidFiles.getFirst().getFullPathName();
        EXPECT_EQ (scan.library.getChildWithProperty (nameID, "My Lead")[pathID].toString(),
                   factory.getChildFile ("My Lead.xml").getFullPathName());

        auto error = juce::Result::ok();
        EXPECT_TRUE (VKJuce_PatchFileIO::readPatchFile (user.getChildFile ("Good.xml"), error).isEquivalentTo (good));

        // The imported patch joined the library; it goes with its file, so the next case can
        // import the collection again.
        for (const auto& f : user.findChildFiles (juce::File::findFiles, false))
            f.deleteFile();
        library.populateVTFromFile();
    }
}

TEST_F (CollectionFixture, AWrittenPatchIsKeptOnlyWhenItReadsBackAsThePatchThatWasChecked)
{
    // Complete and with proper names, but its element is not "patch": a scan would refuse the file.
    auto notAPatch = juce::ValueTree ("Patch");
    notAPatch.copyPropertiesAndChildrenFrom (makePatch ("Capital", "Odd"), nullptr);

    // The capitalised root fails the read-back comparison and counts as invalid, leaving no file;
    // Fine is written, giving {1, 1, 0}.
    importFile (writeCollection ("Odd", { notAPatch, makePatch ("Fine", "Odd") }));

    ASSERT_EQ (completions.size(), 1u);
    EXPECT_EQ (completions[0], (Completion { 1, 1, 0 }));
    EXPECT_EQ (userFiles(), "Fine.xml");
}

TEST_F (CollectionFixture, NamesLongerThanAFileNameImportUnderANameCutInBytesAndScan)
{
    const auto emoji = juce::String::charToString (0x1f3b9);
    // Each of these names is cut differently. The 200 four-byte characters are cut to 50. The 100
    // pairs of "e" plus a following code point are cut to 64 whole pairs, never splitting a pair.
    // The 10 MB name counts as invalid.
    const auto emojiName = juce::String::repeatedString (emoji, 200);        // 800 bytes
    const auto accentName = juce::String::repeatedString ("e" + juce::String::charToString (0x301), 100);
    const auto hugeName = juce::String::repeatedString ("n", 10 * 1024 * 1024); // its file would be too large to scan

    importFile (writeCollection ("Long", { makePatch (emojiName, "Long"), makePatch (accentName, "Long"), makePatch (hugeName, "Long") }));

    ASSERT_EQ (completions.size(), 1u);
    EXPECT_EQ (completions[0], (Completion { 2, 1, 0 }));
    EXPECT_EQ (userFiles(), juce::String::repeatedString ("e" + juce::String::charToString (0x301), 64) + ".xml|"
                                                      + juce::String::repeatedString (emoji, 50) + ".xml");

    // What imported scans, under its full name.
    juce::Array<juce::File> scanned;
    // Rescanning User finds both files valid and lists them under their full names, taken from the
    // metadata inside rather than from the shortened file names.
    const auto scan = library.scanPatchFolders (nullptr, { user }, scanned, {});
    EXPECT_TRUE (scan.invalidFiles.isEmpty()) << scan.invalidFiles.getFirst().getFileName().substring (0, 40);
    EXPECT_TRUE (scan.library.getChildWithProperty (nameID, emojiName).isValid());
    EXPECT_TRUE (scan.library.getChildWithProperty (nameID, accentName).isValid());
}

//==============================================================================
TEST_F (CollectionFixture, TheImportRunsOnAWorkerBehindAProgressAlertAndReportsWhenItEnds)
{
    juce::Array<juce::ValueTree> patches;
    for (int i = 0; i < 50; ++i)
        patches.add (makePatch ("Patch " + juce::String (i), "Fifty", i / 50.0));
    const auto file = writeCollection ("Fifty", patches);

    chooser.answers.push_back ({ file });
    panel.importCollection();

    // Nothing reported yet: the patches are written on the worker and the report comes later, on
    // the message thread.
    EXPECT_TRUE (completions.empty());
    EXPECT_TRUE (panel.importTask.isTaskActive());
    ASSERT_NE (panel.importTask.getAlert(), nullptr);
    EXPECT_EQ (panel.importTask.getAlert()->titleText, "IMPORTING...");
    EXPECT_TRUE (panel.importTask.getAlert()->showProgressBar);

    // A second import while one runs is not started.
    chooser.answers.push_back ({ file });
    panel.importCollection();

    ASSERT_TRUE (krvgui::pumpUntil ([&] { return ! completions.empty(); }, 60000));
    EXPECT_EQ (completions, (std::vector<Completion> { { 50, 0, 0 } }));
    EXPECT_EQ (panel.importedCount, 50);
    // Progress ends at exactly 1.0 once all 50 patches are written.
    EXPECT_EQ (panel.importTask.getProgress(), 1.0);
    EXPECT_EQ (numUserFiles(), 50) << "every patch, and no temporary file left";
    // The progress alert is removed from the alert manager after the report.
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return alerts.alerts.empty(); }));
}

// Over-limit collections are refused with their patch count and nothing is written. The third file
// declares 1,200,000 children, more than the decoder would build a tree for, yet the message still
// gives that count.
TEST_F (CollectionFixture, CollectionsOfMoreThanAThousandPatchesAreRefusedSayingWhy)
{
    auto minimal = [] (int count) {
        juce::Array<juce::ValueTree> patches;
        for (int i = 0; i < count; ++i)
            patches.add (juce::ValueTree ("patch"));
        return patches;
    };

    // More children than the container's node limit lets anyone decode: written byte by byte.
    auto beyondTheNodeLimit = [this] {
        // Writes the ValueTree stream format by hand: root type, a property count of 2, name and
        // value pairs, the child count, then each child as its type followed by zero properties
        // and zero children.
        juce::MemoryOutputStream content;
        content.writeString (CollectionFile::rootType.toString());
        content.writeCompressedInt (2);
        content.writeString ("name");
        juce::var ("Huge").writeToStream (content);
        content.writeString ("instrument");
        juce::var ("Korvalinde2").writeToStream (content);
        // This declared child count is what the refusal message must report.
        content.writeCompressedInt (1200000);
        for (int i = 0; i < 1200000; ++i)
        {
            content.writeString ("patch");
            content.writeCompressedInt (0);
            content.writeCompressedInt (0);
        }
        juce::MemoryOutputStream packed;
        {
            juce::GZIPCompressorOutputStream zip (packed, -1);
            zip.write (content.getData(), content.getDataSize());
        }
        const auto file = root.getChildFile ("Huge.krv2Col");
        file.replaceWithData (packed.getData(), packed.getDataSize());
        return file;
    };

    struct Case { const char* what; std::function<juce::File()> file; int patches; };
    const Case cases[] = {
        { "one more than allowed", [&] { return writeCollection ("Over", minimal (CollectionFile::maxPatches + 1)); }, CollectionFile::maxPatches + 1 },
        { "100,000 minimal patches", [&] { return writeCollection ("Flood", minimal (100000)); }, 100000 },
        { "beyond the node limit", beyondTheNodeLimit, 1200000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        importFile (c.file());
        EXPECT_EQ (alertMessage(), "The imported collection holds " + juce::String (c.patches)
                                       + " patches, more than the 1000 a collection can hold.\nNothing has been imported.");
        ASSERT_NE (alert(), nullptr);
        EXPECT_EQ (alert()->titleText, "WARNING");
        EXPECT_TRUE (completions.empty());
        EXPECT_FALSE (panel.importTask.isTaskActive());
        EXPECT_EQ (userFiles(), "");
        dismissAlerts();
    }

    // As many as allowed are imported (these minimal ones are all invalid, so none is written).
    importFile (writeCollection ("Full", minimal (CollectionFile::maxPatches)));
    EXPECT_EQ (completions, (std::vector<Completion> { { 0, CollectionFile::maxPatches, 0 } }));

    // Another instrument's file is refused as such, however large.
    juce::ValueTree foreign (CollectionFile::rootType);
    foreign.setProperty (CollectionFile::nameProperty, "Theirs", nullptr);
    foreign.setProperty (CollectionFile::instrumentProperty, "Other Synth", nullptr);
    for (const auto& p : minimal (2000))
        foreign.appendChild (p, nullptr);
    const auto foreignFile = root.getChildFile ("Theirs.krv2Col");
    writeRawCollection (foreign, foreignFile);
    importFile (foreignFile);
    EXPECT_EQ (alertMessage(), "The imported file belongs to a different instrument: Other Synth");
}

TEST_F (CollectionFixture, AStoppedImportFinishesTheFileItBeganAndReportsWhatItWrote)
{
    juce::Array<juce::ValueTree> patches;
    for (int i = 0; i < 400; ++i)
        patches.add (makePatch ("Patch " + juce::String (i), "Many", i / 400.0));

    // The job itself: a stop seen after the third patch leaves exactly three whole files.
    {
        struct StopAfter final : VKJuce_JobProgress
        {
            int left = 3;
            // shouldStop turns true once left reaches 0. Each setProgress call lowers it by one,
            // so the job sees the stop after its third patch.
            bool shouldStop() const override { return left <= 0; }
            void setProgress (double) override { --left; }
        } progress;

        VKJuce_UPB_ImpExp_Collection::ImportJob job;
        job.collection = juce::ValueTree (CollectionFile::rootType);
        for (int i = 0; i < 10; ++i)
            job.collection.appendChild (patches[i].createCopy(), nullptr);
        job.userDirectory = user;

        // Called directly with ten patches, the job writes Patch 0 to 2, marks itself stopped and
        // counts 3 imported.
        VKJuce_UPB_ImpExp_Collection::runImport (job, &progress);
        EXPECT_TRUE (job.stopped);
        EXPECT_EQ (job.imported, 3);
        EXPECT_EQ (userFiles(), "Patch 0.xml|Patch 1.xml|Patch 2.xml");
        for (const auto& f : user.findChildFiles (juce::File::findFiles, false))
            f.deleteFile();
    }

    // Through the task: the user dismisses the progress alert.
    chooser.answers.push_back ({ writeCollection ("Many", patches) });
    panel.importCollection();
    // Waits until the progress alert is modal, or already gone because a fast machine finished
    // first, before closing it.
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return panel.importTask.getAlert() == nullptr || panel.importTask.getAlert()->isCurrentlyModal(); }, 10000));
    if (auto* progressAlert = panel.importTask.getAlert())
        progressAlert->closeAlert();
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return ! completions.empty(); }, 60000));

    // However far it got (on a fast machine, to the end), the report matches the files, and each is whole.
    const auto files = user.findChildFiles (juce::File::findFiles, false, "*");
    // However many patches finished, the report matches the files on disk, and each file reads
    // back as a valid patch.
    EXPECT_EQ (completions[0].imported, files.size());
    EXPECT_EQ (completions[0].invalid + completions[0].duplicates, 0);
    for (const auto& f : files)
    {
        auto error = juce::Result::ok();
        EXPECT_TRUE (VKJuce_PatchFileIO::readPatchFile (f, error).isValid()) << f.getFileName() << ": " << error.getErrorMessage();
    }
    // Records how far the import got in the test report, since that number depends on timing.
    RecordProperty ("importedBeforeTheStop", completions[0].imported);
}

TEST_F (CollectionFixture, AnImportWhosePanelClosesMidFileFinishesThatFileAloneAndLeavesEveryFileWhole)
{
    juce::Array<juce::ValueTree> patches;
    for (int i = 0; i < 10; ++i)
        patches.add (makePatch ("Patch " + juce::String (i), "Ten", i / 10.0));
    const auto file = writeCollection ("Ten", patches);

    // The second file takes longer than the panel's task waits for its job when it goes.
    krvtest::JobHold hold (2, 4000);
    auto closing = std::make_unique<VKJuce_UPB_ImpExp_Collection> (&library, libraryFile.getFullPathName(), directories, alerts);
    chooser.answers.push_back ({ file });
    closing->importCollection();
    // Waits until the job is held inside its second file before the panel is destroyed.
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return hold.isHeld(); }, 20000));

    closing.reset(); // the editor closes while the job is inside a file

    // The job outlives its task: it finishes the file it was in, sees the stop and writes no more.
    ASSERT_TRUE (krvgui::pumpUntil ([] { return VKJuce_AlertWithThread::getNumUnfinishedJobs() == 0; }, 30000));
    EXPECT_TRUE (hold.hasPassed());
    EXPECT_EQ (userFiles(), "Patch 0.xml|Patch 1.xml") << "no temporary file left, nothing after the stop";
    for (const auto& f : user.findChildFiles (juce::File::findFiles, false))
    {
        auto error = juce::Result::ok();
        EXPECT_TRUE (VKJuce_PatchFileIO::readPatchFile (f, error).isValid()) << f.getFileName() << ": " << error.getErrorMessage();
    }
}

// Twenty own patches exist. The collection brings 300 new ones plus Own 3. While the job runs, the
// message thread selects patches, appends Late nodes named like incoming patches, trims mdLib and
// rebuilds the list. The report {300, 0, 1} counts only Own 3 as a duplicate, so the job checked
// against the library as it stood at the start.
TEST_F (CollectionFixture, TheImportRunsWhileTheMessageThreadWorksOnTheLibrary)
{
    for (int i = 0; i < 20; ++i)
        addPatch (makePatch ("Own " + juce::String (i), "Own"), factory);

    juce::Array<juce::ValueTree> patches;
    for (int i = 0; i < 300; ++i)
        patches.add (makePatch ("Patch " + juce::String (i), "Many", i / 300.0));
    patches.add (makePatch ("Own 3", "Many")); // known to the library when the import starts
    chooser.answers.push_back ({ writeCollection ("Many", patches) });
    panel.importCollection();
    ASSERT_TRUE (panel.importTask.isTaskActive());

    // Meanwhile the library changes under the message thread's hands: selections, new and removed
    // nodes, the collection list rebuilt.
    for (int i = 0; panel.importTask.isTaskActive() && i < 100000; ++i)
    {
        library.selectPatch ("Own " + juce::String (i % 20), false);
        library.mdLib.appendChild (juce::ValueTree (MdlChildID, { { nameID, "Patch " + juce::String (i % 300) }, { collectionID, "Late" } }), nullptr);
        // Removing index 20 drops the oldest Late node and leaves the 20 own patches at 0 to 19 in
        // place, capping mdLib at 40 children.
        if (library.mdLib.getNumChildren() > 40)
            library.mdLib.removeChild (20, nullptr);
        panel.populateList();
        krvgui::pump (1);
    }
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return ! completions.empty(); }, 60000));

    // The import went by the library as it was when it started.
    EXPECT_EQ (completions[0], (Completion { 300, 0, 1 }));
    EXPECT_EQ (numUserFiles(), 300);
}
