// The browser's actions in the assembled browser over the real instrument processor: every action
// slot is filled, and a collection rename through the Collection list's callback leaves each
// patch file's parameters, mappings and response curves as they were, although the instrument's
// patch manager holds other curves for the loaded patch.

#include "BrowserAssemblyFixture.h"

#include "VK_Shared_Lib/patchbrowser/VKJuce_PatchFileIO.h"

#include <gtest/gtest.h>

namespace krvgui
{
namespace
{
juce::ValueTree readPatch (const juce::File& file)
{
    // The read error is discarded; callers check `isValid` on the result where it matters.
    auto error = juce::Result::ok();
    return VKJuce_PatchFileIO::readPatchFile (file, error);
}

/** A patch with parameters, a macro mapping and response curves of its own, told apart by `seed`. */
juce::ValueTree patchWithCurves (const juce::String& name, const juce::String& collection, double seed)
{
    // Worked for seed 0.4: FilterFrequency 0.4, VcaRelease 0.6, mapping amount 0.2, curve (int) 4,
    // so each patch differs in all three parts.
    auto patch = krvtest::makePatch (name, collection, { { "FilterFrequency", seed }, { "VcaRelease", 1.0 - seed } });
    // Appends to the first child of `macro_data`, which `makePatch` has to provide.
    patch.getChildWithName ("macro_data").getChild (0).appendChild (
        juce::ValueTree ("Mapping", { { "id", "FilterFrequency" }, { "amount", seed / 2.0 } }), nullptr);
    juce::ValueTree curves ("curve_data");
    curves.appendChild (juce::ValueTree ("mapping", { { "id", "macro1" }, { "curve", (int) (seed * 10.0) } }), nullptr);
    patch.appendChild (curves, nullptr);
    return patch;
}

using BrowserActionsAssembled = BrowserAssemblyTest;

TEST_F (BrowserActionsAssembled, EverySlotButCloseIsFilledByTheBrowsersActions)
{
    openProcessor ({ "Alpha" });
    auto browser = makeBrowser();
    auto& a = browser->actions;

    // Each action slot converts to true only when a function has been assigned to it.
    const std::pair<const char*, bool> filled[] = {
        { "refresh", (bool) a.refresh }, { "favourite", (bool) a.favouriteChanged }, { "alpha", (bool) a.alphaChanged },
        { "rename", (bool) a.renameCollection }, { "previous", (bool) a.previous }, { "next", (bool) a.next },
        { "random", (bool) a.random }, { "audition", (bool) a.audition }, { "note", (bool) a.auditionNoteChanged },
        { "save", (bool) a.save }, { "clear", (bool) a.clearBoxes }, { "progChange", (bool) a.toggleProgramChange },
        { "openDirectories", (bool) a.openDirectoriesMenu }, { "closeDirectories", (bool) a.closeDirectoriesMenu },
        { "saveLocation", (bool) a.saveLocationChosen }, { "import", (bool) a.importFinished }, { "export", (bool) a.exportCollection },
        { "quickSave", (bool) a.quickSave }, { "saveAs", (bool) a.saveAs }, { "showSave", (bool) a.showSaveMenu },
        { "init", (bool) a.loadInitPatch }, { "saveActions", (bool) a.saveActions }, { "showLoad", (bool) a.showLoadMenu },
        { "fontSize", (bool) a.setFontSize }, { "setFav", (bool) a.setPatchFavState }, { "setAlpha", (bool) a.setPatchAlphaState },
        { "importAlert", (bool) a.showImportAlert },
    };
    for (auto [name, isFilled] : filled)
        EXPECT_TRUE (isFilled) << name;

    // Through the triggers: Prog Change twice leaves the view off; Save shows the save page.
    browser->bottomBar.progChangeButton.onClick();
    EXPECT_TRUE (browser->library.isProgramChangeViewShown());
    browser->bottomBar.progChangeButton.onClick();
    EXPECT_FALSE (browser->library.isProgramChangeViewShown());
    EXPECT_FALSE ((bool) (*browser->guiProperties)[VKJuce_UPB_GUIState::showProgChange]);
    browser->showSaveMenu();
    EXPECT_TRUE (browser->savingMenu.isVisible());
    // Opening the save page also switches the bottom bar to its save mode.
    EXPECT_EQ (barMode (*browser), "save");
}

TEST_F (BrowserActionsAssembled, RenamingACollectionKeepsEachFilesOwnCurves)
{
    // File name, patch name, collection and seed. "deep.xml" is not named after its patch, so a
    // rewrite that rebuilt the path from the name would land in a new file.
    const std::tuple<const char*, const char*, const char*, double> patches[] = {
        { "deep.xml", "Deep Bass", "Bass", 0.2 }, { "Sub.xml", "Sub", "Bass", 0.4 }, { "Lead.xml", "Lead", "Leads", 0.7 },
    };
    std::map<juce::String, juce::File> files;
    for (auto [file, name, collection, seed] : patches)
        files[name] = krvtest::writePatch (userFolder(), file, patchWithCurves (name, collection, seed));
    // The processor is created after the files are written, so its library picks them up.
    processor = std::make_unique<KRVAudioProcessor>();
    auto browser = makeBrowser();

    library().selectPatch ("Lead", true); // the loaded patch's curves are not those of the Bass files
    pump (20);
    std::map<juce::String, juce::ValueTree> before;
    for (auto& [name, file] : files)
        before[name] = readPatch (file);

    // `onRename` takes the new name first and the old one second.
    browser->library.collectionList.onRename ("Bass 2", "Bass");
    // The rename runs as a background task, so the test pumps with a longer limit until the task
    // is no longer active.
    ASSERT_TRUE (pumpUntil ([&] { return ! browser->renameCollectionTask.isTaskActive(); }, 20000));

    for (auto& [name, file] : files)
    {
        SCOPED_TRACE (name);
        auto after = readPatch (file);
        ASSERT_TRUE (after.isValid());
        // Only the two Bass patches change collection; Lead keeps "Leads" both in its file and in
        // the library.
        const bool renamed = name != "Lead";
        EXPECT_EQ (after.getChildWithName ("metadata")["collection"].toString(), renamed ? "Bass 2" : "Leads");
        // Parameters, macro mappings and curves must all match what each file held before.
        for (const auto* child : { "parameter_data", "macro_data", "curve_data" })
            EXPECT_TRUE (after.getChildWithName (child).isEquivalentTo (before[name].getChildWithName (child))) << child;
        EXPECT_EQ (library().findPatch (name)["collection"].toString(), renamed ? "Bass 2" : "Leads");
    }
    EXPECT_FALSE (userFolder().getChildFile ("Deep Bass.xml").exists()) << "rewritten in place, not rebuilt from the name";
}
TEST_F (BrowserActionsAssembled, AfterARenameTheNextSaveKeepsTheNewCollection)
{
    const auto sub = krvtest::writePatch (userFolder(), "Sub.xml", patchWithCurves ("Sub", "Bass", 0.4));
    krvtest::writePatch (userFolder(), "Lead.xml", patchWithCurves ("Lead", "Leads", 0.7));
    processor = std::make_unique<KRVAudioProcessor>();
    auto browser = makeBrowser();
    // References into the save page: the metadata a save would write and the save page's own
    // collection list.
    auto& pending = browser->savingMenu.pendingMetadata;
    auto& list = browser->savingMenu.collectionList;
    const auto rename = [&] (const char* newName, const char* oldName)
    {
        browser->library.collectionList.onRename (newName, oldName);
        ASSERT_TRUE (pumpUntil ([&] { return ! browser->renameCollectionTask.isTaskActive(); }, 20000));
        pump (20);
    };
    const auto chosenInTheList = [&]
    {
        // Gives the type of the single selected row, or "(none)" unless exactly one row is
        // selected.
        return list.getNumSelectedRows() == 1 ? list.listTree.getChild (list.getSelectedRow()).getType().toString() : juce::String ("(none)");
    };

    // The pending save of a renamed patch follows the rename, and saving writes the new collection.
    library().selectPatch ("Sub", true);
    // Selecting Sub loads it, and the save page takes its collection on a later turn, so the test
    // waits for "Bass".
    ASSERT_TRUE (pumpUntil ([&] { return pending["collection"].toString() == "Bass"; }));
    rename ("Bass 2", "Bass");
    ASSERT_EQ (readPatch (sub).getChildWithName ("metadata")["collection"].toString(), "Bass 2");
    EXPECT_EQ (pending["collection"].toString(), "Bass 2");
    EXPECT_EQ (chosenInTheList(), "Bass 2");
    // Saves into the user folder with the pending metadata, which must now carry the new name.
    browser->saveActions (userFolder().getFullPathName());
    pump (20);
    EXPECT_EQ (readPatch (sub).getChildWithName ("metadata")["collection"].toString(), "Bass 2");
    EXPECT_EQ (library().findPatch ("Sub")["collection"].toString(), "Bass 2");

    // One meant for another collection keeps it.
    library().selectPatch ("Lead", true);
    ASSERT_TRUE (pumpUntil ([&] { return pending["collection"].toString() == "Leads"; }));
    rename ("Bass 3", "Bass 2");
    // Lead's pending collection was never the renamed one, so both it and the list's choice stay
    // "Leads".
    EXPECT_EQ (pending["collection"].toString(), "Leads");
    EXPECT_EQ (chosenInTheList(), "Leads");
}
TEST_F (BrowserActionsAssembled, ARenameWhoseLibraryFileCannotBeWrittenKeepsTheLibraryAsRenamed)
{
    krvtest::writePatch (userFolder(), "Sub.xml", patchWithCurves ("Sub", "Bass", 0.4));
    krvtest::writePatch (userFolder(), "Lead.xml", patchWithCurves ("Lead", "Leads", 0.7));
    processor = std::make_unique<KRVAudioProcessor>();
    auto browser = makeBrowser();
    // The library file's folder cannot be made: a plain file stands in its way.
    const auto blocker = userFolder().getSiblingFile ("blocker");
    // A plain file is created where the library file's folder would have to go.
    ASSERT_TRUE (blocker.create());
    library().libraryFilePath = blocker.getChildFile ("library.vantik").getFullPathName();

    browser->library.collectionList.onRename ("Bass 2", "Bass");
    ASSERT_TRUE (pumpUntil ([&] { return ! browser->renameCollectionTask.isTaskActive(); }, 20000));
    pump (20);
    // Even though the library file cannot be written, the in-memory library still shows the
    // renamed collection for Sub and leaves Lead unchanged.
    EXPECT_EQ (library().findPatch ("Sub")["collection"].toString(), "Bass 2");
    EXPECT_EQ (library().findPatch ("Lead")["collection"].toString(), "Leads");
}
} // namespace
} // namespace krvgui
