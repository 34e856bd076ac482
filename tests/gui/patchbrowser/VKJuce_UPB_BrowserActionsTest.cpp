// The browser's actions on a fixture library of real patch files, with the real save menu, bottom
// bar, directories menu, patch list and tag lists, and a small stand-in for the library panel:
// quick save (its refusals, the question and the patch it was about), save as, the views,
// Init Patch, the font scale, favourite and alpha marks written back to each patch's own file,
// random, audition, the import report, and the collection rename, whose job rewrites only each
// file's collection while the message thread keeps working, and never leaves a cut file.

#include "VK_Shared_Lib/patchbrowser/UPB_StyleSheet.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_PatchFileIO.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_BrowserActions.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_GUIState.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_LookAndFeel.h"
#include "VK_Shared_Lib/patchbrowser/VK_GzipHandler.h"
#include "harness/PatchLibraryFixture.h"
#include "support/JobHold.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace krvgui;

namespace
{
juce::ValueTree readPatch (const juce::File& file)
{
    // The read error is discarded; a file that cannot be read yields a tree whose metadata lookups
    // come back empty.
    auto error = juce::Result::ok();
    return VKJuce_PatchFileIO::readPatchFile (file, error);
}

juce::String metadataOf (const juce::File& file, const char* key)
{
    return readPatch (file).getChildWithName ("metadata")[key].toString();
}

/** A patch with parameters, macro mappings and response curves of its own, told apart by `seed`. */
juce::ValueTree distinctPatch (const juce::String& name, const juce::String& collection, double seed)
{
    // As in the assembled test, but the curve is stored as the string form of `seed * 10.0`, and
    // the second parameter is Osc2Detune.
    auto patch = krvtest::makePatch (name, collection, { { "FilterFrequency", seed }, { "Osc2Detune", 1.0 - seed } });
    auto macro = patch.getChildWithName ("macro_data").getChild (0);
    macro.appendChild (juce::ValueTree ("Mapping", { { "id", "FilterFrequency" }, { "amount", seed / 2.0 } }), nullptr);
    juce::ValueTree curves ("curve_data");
    curves.appendChild (juce::ValueTree ("mapping", { { "id", "macro1" }, { "curve", juce::String (seed * 10.0) } }), nullptr);
    patch.appendChild (curves, nullptr);
    return patch;
}

/** The patch with its collection blanked, for comparing everything else. */
juce::ValueTree withoutCollection (juce::ValueTree patch)
{
    // ValueTree copies share their data, so without `createCopy` blanking the collection would
    // also change the caller's tree.
    patch = patch.createCopy();
    patch.getChildWithName ("metadata").setProperty ("collection", "", nullptr);
    return patch;
}

// Tests the actions over the fixture's real library and manager. Each test calls `makeLibrary` or
// writes files, then `build`, and talks to alerts through `answer`.
class BrowserActions : public PatchLibraryFixture
{
protected:
    /** The browser's parts, built over the fixture's manager, and the actions over them. */
    struct Rig
    {
        // Members are built in declaration order, not in this list's order; `actions` is declared
        // last, so every part it is given and that `access()` points to already exists.
        explicit Rig (BrowserActions& t)
            : saving (t.manager->patchFolders, t.gui, *t.manager, t.alerts),
              menu (t.manager->patchFolders, t.manager->defaultPatchFolders, t.gui, &t.library(), t.library().libraryFilePath, t.alerts),
              patchList ("Patch_VT", t.gui, "patchLBState", *t.manager, &t.library(), t.alerts),
              collections ("Col_VT", t.gui, "colLBState", *t.manager, &t.library(), t.alerts),
              categories ("Cat_VT", t.gui, "catLBState", *t.manager, &t.library(), t.alerts),
              types ("Type_VT", t.gui, "typLBState", *t.manager, &t.library(), t.alerts),
              timbres ("Timbre_VT", t.gui, "timLBState", *t.manager, &t.library(), t.alerts),
              library (t.library()),
              renameTask ("RENAMING...", true, false, 3000, {}, t.alerts),
              actions ({ browser, *t.manager, t.gui, t.alerts, saving, bar, menu, renameTask, chooserHandle, onPatchSaved,
                         popupTransform, nullptr, nullptr },
                       access())
        {
            browser.setLookAndFeel (&lookAndFeel);
            browser.setSize (1000, 600);
            // The real parts become visible children of a plain browser component drawn by the
            // browser look-and-feel.
            for (auto* c : std::initializer_list<juce::Component*> { &saving, &bar, &menu, &patchList, &collections, &categories, &types, &timbres })
                browser.addAndMakeVisible (c);
            patchList.setBounds (0, 0, 300, 400);
            // The three tag lists start empty, leaving only the patch and collection lists with
            // content.
            for (auto* list : { &categories, &types, &timbres })
                list->setDataList ({});
            updatePatches();
        }

        // Detaches the look-and-feel so the browser component holds no pointer into the rig once
        // it goes.
        ~Rig() { browser.setLookAndFeel (nullptr); }

        /** The bottom bar in its library mode. */
        bool inLoadMode() const { return bar.randomButton.isVisible() && ! bar.saveButton.isVisible(); }

        // Gives the actions the real lists plus callbacks that only record: the state tree passed
        // after a save, a count of refreshes, and the program-change flag with its call history.
        VKJuce_UPB_BrowserActions::LibraryAccess access()
        {
            VKJuce_UPB_BrowserActions::LibraryAccess a;
            a.patchList = &patchList;
            a.filterLists = { &collections, &categories, &types, &timbres };
            a.sortPopup = &sortPopup;
            a.updatePatches = [this] { updatePatches(); };
            a.updateListboxesAfterSave = [this] (juce::ValueTree s) { restoredFrom.push_back (s); };
            a.refresh = [this] { ++refreshes; };
            a.isProgChangeShown = [this] { return progChangeShown; };
            a.setProgChangeShown = [this] (bool shown) { progChangeShown = shown; progChangeCalls.add (shown); };
            return a;
        }

        /** What the library panel does on updatePatches, without filters: every patch, library order. */
        void updatePatches()
        {
            // Rebuilds the patch rows from every library node. Favourite is parsed as an int,
            // alpha is -1 when absent, and collection names are kept once each in first-seen
            // order.
            patchList.listTree.removeAllChildren (nullptr);
            juce::Array<juce::String> names;
            for (const auto& n : library.mdLib)
            {
                patchList.setPatchData (n["name"], n["path"], n["favourite"].toString().getIntValue(),
                                        n.hasProperty ("alpha") ? (int) n["alpha"] : -1);
                names.addIfNotAlreadyThere (n["collection"].toString());
            }
            collections.setDataList (names);
            patchList.updateContent();
        }

        // The look-and-feel is given a style sheet of its own.
        VKJuce_UPB_LookAndFeel lookAndFeel { std::make_unique<UPB_StyleSheet>() };
        juce::Component browser;
        VKJuce_UPB_Saving saving;
        VKJuce_UPB_BottomBar bar;
        VKJuce_UPB_AddCollectionMenu menu;
        VKJuce_UPB_PatchList patchList;
        VKJuce_UPB_List collections, categories, types, timbres;
        TransformablePopup sortPopup;
        // Refers to the fixture's library, which the fixture owns and which outlives the rig.
        VKJuce_UPB_MDL_Manager& library;
        std::vector<juce::ValueTree> restoredFrom;
        int refreshes = 0;
        bool progChangeShown = false;
        juce::Array<bool> progChangeCalls;
        std::unique_ptr<vantik::gui::FileChooserPresenter::Handle> chooserHandle;
        std::function<void()> onPatchSaved = [] {};
        juce::AffineTransform popupTransform;
        ThreadTasks::RenameCollectionTask renameTask;
        VKJuce_UPB_BrowserActions actions;
    };

    void TearDown() override
    {
        // The font multiplier is static, so it is reset here for the next test.
        UPB_StyleSheet::fontSizeMultiplier = 1.0f;
        // Open alerts are closed newest first before the parts they may refer to are torn down.
        while (newestAlert() != nullptr)
            newestAlert()->closeAlert();
        // The listener is removed only when a manager exists, and before the rig and the base
        // fixture are destroyed.
        if (manager != nullptr)
            manager->removeListener (&heard);
        // The rig goes before the base teardown, because its parts refer to the fixture's manager
        // and library.
        rig.reset();
        PatchLibraryFixture::TearDown();
    }

    /** Builds the parts over the library (made first) with a fresh browser state. */
    void build()
    {
        // The GUI state is rebuilt from the manager's current folder list, so it must run after
        // the library and manager are made.
        gui = VKJuce_UPB_GUIState::generateDefaultGUIProperties (manager->patchFolders);
        rig = std::make_unique<Rig> (*this);
        manager->addListener (&heard);
        // Lets the parts finish the set-up work they leave to later loop turns.
        pump (20);
    }

    /** Selects the patch in the library (which loads it) and lets the save menu take it over. */
    void choosePatch (const juce::String& name)
    {
        // Selecting with true also loads the patch; the pump lets the save page take over its
        // metadata.
        library().selectPatch (name, true);
        pump (20);
    }

    void typeName (const juce::String& name)
    {
        // The text is set with a notification, and the save page copies it into its pending
        // metadata on a later turn, so the test waits until the two match.
        rig->saving.nameBar.setText (name, true);
        ASSERT_TRUE (pumpUntil ([&] { return rig->saving.pendingMetadata["name"].toString() == name; }));
    }

    juce::String alertMessage() { return newestAlert() != nullptr ? newestAlert()->messageText : juce::String ("<no alert>"); }

    /** Presses the newest alert's button (0, 1 or 2) and waits until that alert has gone. */
    void answer (int button)
    {
        // Buttons only act once the alert is shown and modal. The wait ends when the list shrinks
        // or a different alert is newest, which covers an answer that raises another alert.
        auto* alert = newestAlert();
        ASSERT_NE (alert, nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return alert->isCurrentlyModal(); }));
        const auto before = alerts.alerts.size();
        (button == 0 ? alert->button1 : button == 1 ? alert->button2 : alert->button3).triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return alerts.alerts.size() < before || newestAlert() != alert; }));
    }

    // `heard` records the manager's events by name, such as "overwritten"; `chooser` hands out
    // queued answers in order and records each request it is given.
    std::unique_ptr<Rig> rig;
    krvtest::RecordingListener heard;
    ScriptedFileChooser chooser;
};

//==============================================================================
TEST_F (BrowserActions, QuickSaveRefusesWithoutWritingWhenThereIsNothingToOverwrite)
{
    makeLibrary ({ { "Warm Pad" }, { "Deep Bass" } });
    build();
    // A snapshot of the whole user folder shows that no refusal writes or creates anything.
    const auto before = krvtest::snapshot (userFolder());

    rig->actions.doQuickSave();
    // With no patch loaded, the message quotes an empty file name.
    EXPECT_EQ (alertMessage(), "''\nFile not found") << "no patch loaded";
    EXPECT_EQ (newestAlert()->button1.getButtonText(), "OK");
    EXPECT_FALSE (newestAlert()->button2.isVisible());
    answer (0);

    choosePatch ("Warm Pad");
    struct Case { const char* pendingName; const char* message; };
    // A pending name that does not match the current file, or an empty one, is refused; an empty
    // name is shown as ' ' in the message.
    for (auto c : { Case { "Warm Pad 2", "'Warm Pad.xml' does not match 'Warm Pad 2'" }, Case { "", "'Warm Pad.xml' does not match ' '" } })
    {
        SCOPED_TRACE (c.pendingName);
        typeName (c.pendingName);
        rig->actions.doQuickSave();
        EXPECT_EQ (alertMessage(), "Could not find file to overwrite.\nIf you want to create a new patch, press Save without the Command key.\n"
                                   "The current patch " + juce::String (c.message));
        EXPECT_EQ (newestAlert()->titleText, "WARNING");

        rig->actions.doQuickSave(); // while an alert is open: nothing, not even a second alert
        EXPECT_EQ (alerts.alerts.size(), 1u);
        answer (0);
    }

    // No file changed and the manager never reported an overwrite.
    EXPECT_EQ (krvtest::snapshot (userFolder()), before);
    EXPECT_EQ (heard.count ("overwritten"), 0);
}

TEST_F (BrowserActions, QuickSaveAsksAndOverwritesTheCurrentPatchFileWithThePendingMetadata)
{
    makeLibrary ({ { "Warm Pad", "User", {}, {}, {}, "Anna" }, { "Deep Bass" } });
    build();
    const auto file = userFolder().getChildFile ("Warm Pad.xml");

    struct Case { int button; const char* author; bool asksAgain; };
    // Button 2 is Cancel and leaves "Anna"; button 0 writes and keeps asking; button 1 writes and
    // turns the question off for later saves.
    for (auto c : { Case { 2, "Anna", true }, Case { 0, "Cleo", true }, Case { 1, "Dora", false } })
    {
        SCOPED_TRACE (c.button);
        choosePatch ("Warm Pad");
        // For the cancel case a different author is typed, so the pending metadata differs from
        // the file, yet the file must still read "Anna".
        rig->saving.authorBar.setText (c.button == 2 ? "Cancelled" : c.author, true);
        ASSERT_TRUE (pumpUntil ([&] { return rig->saving.pendingMetadata["author"].toString() != "Anna"; }));
        const int overwrites = heard.count ("overwritten");

        rig->actions.doQuickSave();
        EXPECT_EQ (alertMessage(), "This action will overwrite the currently selected patch. Do you want to continue?\n"
                                   "Select OK & Hide to not show this message again when this plugin is reopened.");
        EXPECT_EQ (newestAlert()->button3.getButtonText(), "Cancel");
        answer (c.button);

        EXPECT_EQ (metadataOf (file, "author"), c.author);
        EXPECT_EQ (heard.count ("overwritten"), overwrites + (c.button == 2 ? 0 : 1));
        // The confirmation state holds whether the question will be asked again; only button 1
        // clears it.
        EXPECT_EQ ((bool) manager->qsConfimationState["state"], c.asksAgain);
        EXPECT_EQ (alerts.alerts.size(), 0u);
    }

    // Hidden: the next quick save writes at once, still into the current patch's own file.
    choosePatch ("Warm Pad");
    rig->saving.authorBar.setText ("Ella", true);
    ASSERT_TRUE (pumpUntil ([&] { return rig->saving.pendingMetadata["author"].toString() == "Ella"; }));
    rig->actions.doQuickSave();
    EXPECT_EQ (alerts.alerts.size(), 0u);
    EXPECT_EQ (metadataOf (file, "author"), "Ella");
    // The overwrite creates no new file; the user folder still holds exactly its two patches.
    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFiles, false).size(), 2);
    ASSERT_FALSE (rig->restoredFrom.empty()) << "the filter selections are restored after the save";
    // After the save the stored filter state is restored, leaving the collection list's first row
    // selected.
    EXPECT_TRUE (rig->collections.isRowSelected (0));
}

TEST_F (BrowserActions, AQuickSaveAnsweredAfterTheCurrentPatchChangedWritesNothing)
{
    makeLibrary ({ { "Warm Pad" }, { "Deep Bass" } });
    build();
    choosePatch ("Warm Pad");
    const auto before = krvtest::snapshot (userFolder());

    rig->actions.doQuickSave();
    ASSERT_NE (newestAlert(), nullptr);
    // The current patch changes while the question is still open.
    choosePatch ("Deep Bass"); // e.g. a program change while the question is open
    answer (0);

    // The answer is checked against the patch current at that moment, so the Deep Bass file is
    // refused against the pending name Warm Pad.
    EXPECT_EQ (alertMessage(), "Could not find file to overwrite.\nIf you want to create a new patch, press Save without the Command key.\n"
                               "The current patch 'Deep Bass.xml' does not match 'Warm Pad'");
    EXPECT_EQ (krvtest::snapshot (userFolder()), before);
    EXPECT_EQ (heard.count ("overwritten"), 0);
}

TEST_F (BrowserActions, QuickSaveWritesIntoTheCurrentPatchsFolderEvenOutsideTheDirectoryList)
{
    makeLibrary ({ { "Warm Pad" } });
    build();
    // Turns the confirmation off, so the quick save writes at once.
    manager->qsConfimationState.setProperty ("state", false, nullptr);
    // The patch lives in scratch, outside every listed folder, and is loaded directly by path.
    const auto file = krvtest::writePatch (scratch(), "Outside.xml", krvtest::makePatch ("Outside", "User"));
    ASSERT_TRUE (manager->handlePatchLoad (file.getFullPathName()).wasOk());
    typeName ("Outside");
    rig->saving.authorBar.setText ("Finn", true);
    ASSERT_TRUE (pumpUntil ([&] { return rig->saving.pendingMetadata["author"].toString() == "Finn"; }));

    rig->actions.doQuickSave();
    EXPECT_EQ (metadataOf (file, "author"), "Finn");
    EXPECT_EQ (alerts.alerts.size(), 0u) << "no question about the directory list: " << alertMessage();
    // Saving outside the list neither asks nor adds the folder; the list keeps its 2 entries.
    EXPECT_EQ (manager->patchFolders.size(), 2);

    // A current file not named after its patch would not be overwritten by the name: refused.
    const auto odd = krvtest::writePatch (scratch(), "odd file.xml", krvtest::makePatch ("Odd", "User"));
    ASSERT_TRUE (manager->handlePatchLoad (odd.getFullPathName()).wasOk());
    typeName ("Odd");
    rig->actions.doQuickSave();
    EXPECT_TRUE (alertMessage().startsWith ("Could not find file to overwrite.")) << alertMessage();
    // The refusal also means no file is made under the patch's own name.
    EXPECT_FALSE (scratch().getChildFile ("Odd.xml").exists());
}

//==============================================================================
TEST_F (BrowserActions, SaveAsSavesUnderTheChosenNameAndOffersToListANewFolder)
{
    makeLibrary ({ { "Warm Pad" } });
    build();
    scratch().createDirectory();
    // Queued for the chooser's next request.
    chooser.answers.push_back ({ scratch().getChildFile ("My Pad.xml") });
    rig->actions.save();
    ASSERT_EQ (chooser.requests.size(), 1u);
    EXPECT_EQ (chooser.requests[0].title, "Save Patch");
    EXPECT_EQ (chooser.requests[0].filePatterns, "*.xml");
    // The chooser opens at "Untitled" in the user folder, the save location in use.
    EXPECT_EQ (chooser.requests[0].initialFileOrDirectory, userFolder().getChildFile ("Untitled"));
    EXPECT_EQ (chooser.requests[0].flags, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                              | juce::FileBrowserComponent::warnAboutOverwriting);

    // The chosen file sets the save folder, its label, and the pending name taken from the file
    // name without extension; afterwards the bar returns to load mode.
    EXPECT_EQ (rig->saving.saveDirectory, scratch());
    EXPECT_EQ (rig->menu.saveLocationLabel.getText(), "Save Location: " + scratch().getFullPathName());
    EXPECT_EQ (rig->saving.pendingMetadata["name"].toString(), "My Pad");
    EXPECT_EQ (metadataOf (scratch().getChildFile ("My Pad.xml"), "name"), "My Pad");
    EXPECT_TRUE (rig->inLoadMode());
    EXPECT_EQ (alertMessage(), "Could not find the directory for your newly saved patch. Would you like to add this directory now?\n"
                               " This process will rescan all patches.");
    // Answering yes adds the folder to the list and triggers exactly one refresh.
    answer (0);
    EXPECT_TRUE (manager->patchFolders.contains (scratch()));
    EXPECT_EQ (rig->refreshes, 1);

    // A folder inside a listed one is not asked about; a cancel changes nothing.
    chooser.answers.push_back ({ userFolder().getChildFile ("Pads").getChildFile ("Inner.xml") });
    // The empty answer stands for a cancelled chooser; the second save below must change nothing
    // and raise no alert.
    chooser.answers.push_back ({});
    rig->actions.save();
    EXPECT_TRUE (userFolder().getChildFile ("Pads").getChildFile ("Inner.xml").existsAsFile());
    EXPECT_EQ (alerts.alerts.size(), 0u) << alertMessage();
    const auto before = krvtest::snapshot (userFolder());
    rig->actions.save();
    EXPECT_EQ (krvtest::snapshot (userFolder()), before);
    EXPECT_EQ (alerts.alerts.size(), 0u);
}

TEST_F (BrowserActions, SaveAsAsksBeforeReplacingAnotherFileThanTheChosenOne)
{
    makeLibrary ({ { "Pad" } });
    build();
    const auto existing = userFolder().getChildFile ("Pad.xml");
    const auto original = existing.loadFileAsString();
    rig->saving.authorBar.setText ("Gus", true);
    ASSERT_TRUE (pumpUntil ([&] { return rig->saving.pendingMetadata["author"].toString() == "Gus"; }));

    for (int button : { 1, 0 })
    {
        // The chosen file is saved as "Pad.xml", which the chooser never warned about, so the
        // actions ask themselves.
        chooser.answers.push_back ({ userFolder().getChildFile ("Pad.txt") }); // the chooser warned about Pad.txt only
        rig->actions.save();
        // Both while asking and after a "no" (button 1), the existing file keeps its old content.
        EXPECT_EQ (alertMessage(), "The file 'Pad.xml' already exists.\nDo you want to overwrite it?");
        EXPECT_EQ (existing.loadFileAsString(), original);
        answer (button);
    }
    // Only the "yes" (button 0) writes the new author, and no ".txt" file is created.
    EXPECT_EQ (metadataOf (existing, "author"), "Gus");
    EXPECT_FALSE (userFolder().getChildFile ("Pad.txt").exists());
}

TEST_F (BrowserActions, SaveIntoAMissingFolderOnlyWarns)
{
    makeLibrary ({ { "Pad" } });
    build();
    // The save folder no longer exists, so the save stops with a warning before any chooser
    // request is made.
    rig->saving.saveDirectory = scratch().getChildFile ("gone");
    rig->actions.save();
    EXPECT_EQ (alertMessage(), "Invalid save location!");
    EXPECT_TRUE (chooser.requests.empty());
}

//==============================================================================
TEST_F (BrowserActions, TheViewsFollowTheirOperationsAndTheStateRemembersThem)
{
    makeLibrary ({ { "Pad" } });
    build();
    auto& state = *gui;

    // The directories menu is opened first to show that the save page hides it while the state
    // keeps it marked open.
    rig->actions.openDirectoriesMenu();
    rig->actions.showSaveMenu();
    EXPECT_TRUE (rig->saving.isVisible());
    EXPECT_FALSE (rig->menu.isVisible());
    EXPECT_TRUE ((bool) state["saveMenuVisible"]);
    EXPECT_TRUE ((bool) state["addCollectionVisible"]) << "left as it was";
    EXPECT_TRUE (rig->bar.saveButton.isVisible());

    // With false, returning to the library brings back the directories menu that was open before,
    // and the bar shows directories mode.
    rig->actions.showLoadMenu (false);
    EXPECT_FALSE (rig->saving.isVisible());
    EXPECT_TRUE (rig->menu.isVisible()) << "the directories menu open before comes back";
    EXPECT_FALSE (rig->bar.prevButton.isVisible()) << "directories mode";

    rig->actions.showSaveMenu();
    // With true, the directories menu is closed too and both state flags are cleared.
    rig->actions.showLoadMenu (true);
    EXPECT_FALSE (rig->menu.isVisible());
    EXPECT_FALSE ((bool) state["addCollectionVisible"]);
    EXPECT_FALSE ((bool) state["saveMenuVisible"]);
    EXPECT_TRUE (rig->inLoadMode());

    // Closing the directories menu rescans only when the folder list changed.
    rig->actions.openDirectoriesMenu();
    // The folder list did not change, so closing does not refresh.
    rig->actions.closeDirectoriesMenu();
    EXPECT_EQ (rig->refreshes, 0);
    rig->actions.openDirectoriesMenu();
    scratch().createDirectory();
    rig->menu.addDirectory (scratch());
    // A folder was added while the menu was open, so closing refreshes once.
    rig->actions.closeDirectoriesMenu();
    EXPECT_EQ (rig->refreshes, 1);
    EXPECT_FALSE ((bool) state["addCollectionVisible"]);

    // Prog Change twice: back to hidden.
    rig->actions.toggleProgChange();
    rig->actions.toggleProgChange();
    // The first toggle shows the program-change view and the second hides it; the state flag and
    // the patch list both end off.
    EXPECT_EQ (rig->progChangeCalls, (juce::Array<bool> { true, false }));
    EXPECT_FALSE ((bool) state["showProgChange"]);
    EXPECT_FALSE (rig->patchList.showProgChange);
}

TEST_F (BrowserActions, InitPatchResetsTheSaveMenuAndFiltersAndLoadsInitWhenThereIsOne)
{
    makeLibrary ({ { "Warm Pad", "Acid", "Pads" }, { "Deep Bass" } });
    build();
    choosePatch ("Warm Pad");
    // The test puts an alpha mark in the pending metadata and selects a second collection row, so
    // the reset has something to undo.
    rig->saving.pendingMetadata.setProperty ("alpha", 2, nullptr);
    rig->collections.setToValue (1, true);

    // Without an Init patch the name is cleared, alpha removed, favourite set to the string "0",
    // and the first collection row selected; the current sound is not replaced.
    rig->actions.loadInitPatch();
    EXPECT_EQ (rig->saving.nameBar.getText(), "");
    EXPECT_FALSE (rig->saving.pendingMetadata.hasProperty ("alpha"));
    EXPECT_TRUE (rig->saving.pendingMetadata["favourite"].isString());
    EXPECT_EQ (rig->saving.pendingMetadata["favourite"].toString(), "0");
    EXPECT_TRUE (rig->collections.isRowSelected (0));
    EXPECT_EQ (selectedPatch(), "") << "no Init patch: the old mark is cleared";
    EXPECT_EQ (manager->currentMetadata["name"].toString(), "Warm Pad") << "and the sound stays";

    krvtest::writePatch (userFolder(), "Init.xml", krvtest::makePatch ("Init", "Init"));
    // A rescan makes the new Init file known to the library, so the next call loads it.
    library().rescanFromPatchFiles (nullptr, manager->patchFolders, manager->scannedFiles, manager->isLegacyFile);
    rig->actions.loadInitPatch();
    EXPECT_EQ (manager->currentMetadata["name"].toString(), "Init");
}

TEST_F (BrowserActions, FontScaleSetsRowAndPopupHeights)
{
    makeLibrary ({ { "Pad" } });
    build();
    const auto transform = juce::AffineTransform::scale (0.5f);

    struct Case { float scale; int rowHeight; float popupHeight; };
    // Worked: rows are 35 at scale 1 and (int) 52.5 = 52 at 1.5, with directory rows twice that.
    // Popups are 50 × scale × 0.5 under the transform, giving 25 and 37.5.
    for (auto c : { Case { 1.5f, 52, 37.5f }, Case { 1.0f, 35, 25.0f } })
    {
        SCOPED_TRACE (c.scale);
        rig->popupTransform = transform;
        rig->actions.setFontSize (c.scale);
        EXPECT_EQ (UPB_StyleSheet::fontSizeMultiplier, c.scale);
        ASSERT_TRUE (pumpUntil ([&] { return rig->patchList.getRowHeight() == c.rowHeight; }));
        ASSERT_TRUE (pumpUntil ([&] { return rig->collections.getRowHeight() == c.rowHeight && rig->menu.listBox.getRowHeight() == 2 * c.rowHeight; }));
        // The same item height reaches each popup, from the patch list through the save page's
        // fill fields to the sort popup.
        for (auto* popup : { &rig->patchList.popup, &rig->collections.popup, &rig->menu.listBox.popup, &rig->saving.authorFill.popup,
                             &rig->saving.macroFill4.popup, &rig->sortPopup })
            EXPECT_FLOAT_EQ (popup->itemHeight, c.popupHeight);
    }
    // The loop leaves the scale at 1.0, so the untransformed height is the base 50.
    EXPECT_FLOAT_EQ (VKJuce_UPB_BrowserActions::popupItemHeight (juce::AffineTransform()), 50.0f);
}

//==============================================================================
TEST_F (BrowserActions, FavouriteAndAlphaGoBackToThePatchsOwnFileAndEveryCopy)
{
    // Warm Pad lives in a file not named after it, so a write that rebuilt the path from the patch
    // name would create "Warm Pad.xml".
    krvtest::writePatch (userFolder(), "odd name.xml", krvtest::makePatch ("Warm Pad", "User"));
    krvtest::writePatch (userFolder(), "Deep Bass.xml", krvtest::makePatch ("Deep Bass", "User"));
    // The manager is remade so it scans these two files.
    manager = makeManager (holder);
    build();
    choosePatch ("Deep Bass");
    const auto odd = userFolder().getChildFile ("odd name.xml");
    auto warmRow = rig->patchList.listTree.getChildWithName ("Warm Pad");
    ASSERT_TRUE (warmRow.isValid());

    rig->actions.setPatchFavState (true, warmRow);
    EXPECT_EQ (metadataOf (odd, "favourite"), "1");
    // The rewritten file has CRLF line ends.
    EXPECT_TRUE (odd.loadFileAsString().contains ("\r\n"));
    EXPECT_FALSE (userFolder().getChildFile ("Warm Pad.xml").exists()) << "never rebuilt from the name";
    EXPECT_EQ (node ("Warm Pad")["favourite"].toString(), "1");
    EXPECT_EQ (node ("Deep Bass")["favourite"].toString(), "0");
    // Deep Bass is the selected patch, so its pending copy must not take Warm Pad's mark.
    EXPECT_EQ (rig->saving.pendingMetadata["favourite"].toString(), "0") << "another patch's flag leaves the selected copies";
    // The mark is also stored in the compressed library file.
    const auto stored = VK_GzipHandler::getValueTreeFromFile (libraryFile());
    EXPECT_EQ (stored.getChildWithProperty ("name", "Warm Pad")["favourite"].toString(), "1");

    rig->actions.setPatchAlphaState (3, warmRow);
    EXPECT_EQ (metadataOf (odd, "alpha"), "3");
    // Alpha -1 removes the property from both the file and the library node instead of storing -1.
    rig->actions.setPatchAlphaState (-1, warmRow);
    EXPECT_FALSE (readPatch (odd).getChildWithName ("metadata").hasProperty ("alpha"));
    EXPECT_FALSE (node ("Warm Pad").hasProperty ("alpha"));

    // The selected patch: its copies in the save menu, the current patch and the library follow.
    auto bassRow = rig->patchList.listTree.getChildWithName ("Deep Bass");
    // For the selected patch the mark also reaches the pending metadata, the manager's current
    // metadata and the library's current node, without any alert.
    rig->actions.setPatchFavState (true, bassRow);
    EXPECT_TRUE ((bool) rig->saving.pendingMetadata["favourite"]);
    EXPECT_TRUE ((bool) manager->currentMetadata["favourite"]);
    EXPECT_TRUE ((bool) library().currentNode["favourite"]);
    EXPECT_EQ (alerts.alerts.size(), 0u);
}

TEST_F (BrowserActions, AMarkOnAPatchWithoutAUsableFileChangesNothing)
{
    makeLibrary ({ { "Warm Pad" }, { "Broken" } });
    build();
    const auto broken = userFolder().getChildFile ("Broken.xml");
    // The file is cut off mid-tag, so it exists but cannot be read as a patch.
    ASSERT_TRUE (broken.replaceWithText ("<patch><metadata name=\"Broken\""));
    const auto before = krvtest::snapshot (userFolder());
    const auto libraryBefore = library().mdLib.createCopy();

    struct Case { const char* what; juce::String path; bool tellsTheUser; };
    // A missing path, a missing file or a folder is ignored silently; only the unreadable file is
    // reported, once for the favourite and once for the alpha, giving 2 alerts.
    for (const auto& c : { Case { "no path", {}, false }, Case { "missing", userFolder().getChildFile ("gone.xml").getFullPathName(), false },
                           Case { "folder", userFolder().getFullPathName(), false }, Case { "cut file", broken.getFullPathName(), true } })
    {
        SCOPED_TRACE (c.what);
        juce::ValueTree row ("Broken", { { "path", c.path } });
        rig->actions.setPatchFavState (true, row);
        rig->actions.setPatchAlphaState (1, row);
        EXPECT_EQ (alerts.alerts.size(), c.tellsTheUser ? 2u : 0u);
        EXPECT_TRUE (! c.tellsTheUser || alertMessage().startsWith ("The patch file could not be changed:")) << alertMessage();
        // Alerts are closed between cases so each case's count starts at 0.
        while (newestAlert() != nullptr)
            newestAlert()->closeAlert();
    }
    // No file and no library node changed in any case.
    EXPECT_EQ (krvtest::snapshot (userFolder()), before);
    EXPECT_TRUE (library().mdLib.isEquivalentTo (libraryBefore));
}

//==============================================================================
TEST_F (BrowserActions, RandomPicksAnUnselectedRowAndAlwaysEnds)
{
    makeLibrary ({ { "Alpha" }, { "Beta" } });
    build();
    // With one row left there is nothing else to draw, so random selects nothing.
    rig->patchList.listTree.removeChild (1, nullptr);
    rig->patchList.updateContent();
    rig->actions.randomPatch();
    EXPECT_EQ (selectedPatch(), "") << "one row: nothing";
    rig->updatePatches();

    choosePatch ("Alpha");
    ASSERT_TRUE (rig->patchList.isRowSelected (0));
    // Each draw picks a row other than the selected one and loads it, so the current metadata
    // follows the selection.
    for (int i = 0; i < 10; ++i)
    {
        const auto before = selectedPatch();
        rig->actions.randomPatch();
        EXPECT_NE (selectedPatch(), before);
        EXPECT_EQ (manager->currentMetadata["name"].toString(), selectedPatch());
    }

    rig->patchList.setMultipleSelectionEnabled (true);
    // All rows are selected without running the row-selected handler, so no patch is loaded.
    rig->patchList.suppressRowSelected = true;
    rig->patchList.selectRangeOfRows (0, 1);
    rig->patchList.suppressRowSelected = false;
    const auto before = selectedPatch();
    rig->actions.randomPatch();
    EXPECT_EQ (selectedPatch(), before) << "every row selected: nothing to draw";
}

TEST_F (BrowserActions, AuditionPlaysTheNoteWhileTheButtonIsDown)
{
    makeLibrary ({ { "Pad" } });
    build();
    auto& keys = manager->auditionKeyboardState;
    // Wires the bar's controls to the actions the same way the browser would.
    rig->bar.auditionButton.onStateChange = [&] { rig->actions.auditionStateChanged(); };
    rig->bar.noteSlider.onValueChange = [&] { rig->actions.auditionNoteChanged(); };

    rig->bar.noteSlider.setValue (64, juce::sendNotificationSync);
    EXPECT_EQ (manager->auditionNote, 64);

    // Pressing starts the slider's note on channel 1.
    rig->bar.auditionButton.setState (juce::Button::buttonDown);
    EXPECT_TRUE (keys.isNoteOn (1, 64));
    rig->bar.noteSlider.setValue (67, juce::sendNotificationSync);
    // The note changed while held; releasing ends 64, the note that is sounding.
    rig->bar.auditionButton.setState (juce::Button::buttonOver);
    EXPECT_FALSE (keys.isNoteOn (1, 64)) << "the sounding note ends, not the new one";
    rig->bar.auditionButton.setState (juce::Button::buttonDown);
    EXPECT_TRUE (keys.isNoteOn (1, 67));
    rig->bar.auditionButton.setState (juce::Button::buttonNormal);
    // After release, 67 is on for none of the channels in the mask.
    EXPECT_FALSE (keys.isNoteOnForChannels (0xffff, 67));
}

TEST_F (BrowserActions, TheImportReportCountsAndRescansWhenDismissed)
{
    makeLibrary ({ { "Pad" } });
    build();
    struct Case { int imported, invalid, duplicate; const char* title; const char* message; };
    // The invalid and duplicate lines appear only when one of those counts is non-zero; zero
    // imports give a WARNING in place of SUCCESS.
    const Case cases[] = {
        { 3, 0, 2, "SUCCESS", "Imported 3 patches.\n0 invalid patches found.\n2 duplicate patches found.\nInvalid and Duplicate patches have not been imported." },
        { 4, 0, 0, "SUCCESS", "Imported 4 patches.\n" },
        { 0, 0, 0, "WARNING", "No valid patches found.\n" },
    };
    int refreshes = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        rig->actions.showImportAlert (c.imported, c.invalid, c.duplicate);
        EXPECT_EQ (newestAlert()->titleText, c.title);
        EXPECT_EQ (alertMessage(), c.message);
        // The rescan waits for the report to be dismissed; showing it does not refresh.
        EXPECT_EQ (rig->refreshes, refreshes);
        answer (0);
        EXPECT_EQ (rig->refreshes, ++refreshes);
    }
}

//==============================================================================
class CollectionRename : public BrowserActions
{
protected:
    /** Files not named after their patches, each with its own parameters, mappings and curves. */
    void SetUp() override
    {
        BrowserActions::SetUp();
        // "Low" sits in "bass" and "Mid" in "Bass 1", names close to "Bass", to show the rename
        // matches the collection name exactly, case included.
        const std::tuple<const char*, const char*, const char*, double> patches[] = {
            { "bass-one.xml", "Deep Bass", "Bass", 0.2 }, { "Sub.xml", "Sub", "Bass", 0.4 },
            { "Low.xml", "Low", "bass", 0.6 }, { "Mid.xml", "Mid", "Bass 1", 0.8 },
        };
        for (auto [file, name, collection, seed] : patches)
            originals[name] = krvtest::writePatch (userFolder(), file, distinctPatch (name, collection, seed));
        // The manager is remade after the files are written, so it scans them.
        manager = makeManager (holder);
        build();
    }

    void renameAndWait (const juce::String& newName, const juce::String& oldName)
    {
        rig->actions.renameCollection (newName, oldName);
        // The rename returns at once with its job still running in the background.
        ASSERT_TRUE (rig->renameTask.isTaskActive());
        ASSERT_TRUE (pumpUntil ([&] { return ! rig->renameTask.isTaskActive(); }, 20000));
    }

    std::map<juce::String, juce::File> originals;
};

TEST_F (CollectionRename, RewritesOnlyTheCollectionOfExactlyThatCollectionsFiles)
{
    choosePatch ("Mid"); // a current patch with curves of its own, which must not spread
    std::map<juce::String, juce::ValueTree> before;
    std::map<juce::String, juce::String> text;
    for (auto& [name, file] : originals)
    {
        before[name] = readPatch (file);
        text[name] = file.loadFileAsString();
    }
    const auto filesBefore = userFolder().findChildFiles (juce::File::findFiles, true).size();

    renameAndWait ("Bass 2", "Bass");

    for (auto& [name, file] : originals)
    {
        SCOPED_TRACE (name);
        const auto after = readPatch (file);
        // Only the two files in "Bass" exactly are renamed.
        const bool renamed = name == "Deep Bass" || name == "Sub";
        EXPECT_EQ (after.getChildWithName ("metadata")["collection"].toString(),
                   renamed ? "Bass 2" : before[name].getChildWithName ("metadata")["collection"].toString());
        EXPECT_TRUE (withoutCollection (after).isEquivalentTo (withoutCollection (before[name])))
            << "parameters, mappings and curves are the file's own";
        // Files outside the collection are not rewritten at all; their text matches byte for byte.
        if (! renamed)
        {
            EXPECT_EQ (file.loadFileAsString(), text[name]);
        }
        // Each library node shows the same collection as its file.
        EXPECT_EQ (node (name)["collection"].toString(), after.getChildWithName ("metadata")["collection"].toString());
    }
    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFiles, true).size(), filesBefore) << "no file made from a name";

    const auto stored = VK_GzipHandler::getValueTreeFromFile (libraryFile());
    EXPECT_EQ (stored.getChildWithProperty ("name", "Sub")["collection"].toString(), "Bass 2");

    ASSERT_FALSE (rig->restoredFrom.empty());
    // After the rename, the restored filter state selects the row of "Bass 2".
    const auto row = rig->collections.listTree.indexOf (rig->collections.listTree.getChildWithName ("Bass 2"));
    ASSERT_GE (row, 0);
    const auto* selection = rig->restoredFrom.back()["colLBState"].getArray();
    ASSERT_NE (selection, nullptr);
    EXPECT_EQ (*selection, (juce::Array<juce::var> { row })) << "the renamed collection's row is selected afterwards";
    EXPECT_EQ (alerts.alerts.size(), 0u) << alertMessage();
}

TEST_F (CollectionRename, AStoppedJobLeavesEveryFileWholeAndTheLibraryMatchingThem)
{
    for (int i = 0; i < 60; ++i)
        krvtest::writePatch (userFolder(), "Big " + juce::String (i) + ".xml", distinctPatch ("Big " + juce::String (i), "Big", i / 60.0));
    library().rescanFromPatchFiles (nullptr, manager->patchFolders, manager->scannedFiles, manager->isLegacyFile);

    // The stop comes while the job has its first file in hand.
    krvtest::JobHold hold (1, -1);
    rig->actions.renameCollection ("Huge", "Big");
    ASSERT_TRUE (pumpUntil ([&] { return hold.isHeld(); }, 20000));
    // The stop is signalled while the job is held, and the hold is released only after it.
    rig->renameTask.signalThreadShouldExit();
    hold.release();
    ASSERT_TRUE (pumpUntil ([&] { return ! rig->renameTask.isTaskActive(); }, 20000));

    int renamed = 0;
    for (int i = 0; i < 60; ++i)
    {
        const auto name = "Big " + juce::String (i);
        const auto patch = readPatch (userFolder().getChildFile (name + ".xml"));
        ASSERT_TRUE (patch.isValid()) << name << " is whole";
        const auto collection = patch.getChildWithName ("metadata")["collection"].toString();
        EXPECT_TRUE (collection == "Big" || collection == "Huge") << collection;
        EXPECT_EQ (node (name)["collection"].toString(), collection) << name;
        renamed += collection == "Huge" ? 1 : 0;
    }
    EXPECT_EQ (renamed, 1) << "the job finished the file it had in hand and began no other";
    // 60 "Big" files plus the 4 from SetUp: no leftover temporary file.
    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFiles, true).size(), 64) << "no temporary file left";
}

TEST_F (CollectionRename, RunsWhileTheMessageThreadSelectsPatchesAndAProgramChangeArrives)
{
    for (int i = 0; i < 40; ++i)
        krvtest::writePatch (userFolder(), "Many " + juce::String (i) + ".xml", distinctPatch ("Many " + juce::String (i), "Bass", i / 40.0));
    library().rescanFromPatchFiles (nullptr, manager->patchFolders, manager->scannedFiles, manager->isLegacyFile);
    // Program-change slots 5 and 6 point at patches in the collection being renamed.
    manager->progChangeSlots.getChild (5).setProperty ("assigned_patch", "Sub", nullptr);
    manager->progChangeSlots.getChild (6).setProperty ("assigned_patch", "Many 3", nullptr);

    std::atomic<bool> stop { false };
    // A second thread alternates program changes 5 and 6 until told to stop, while the rename
    // runs.
    std::thread audio ([&]
    {
        for (int n = 0; ! stop.load(); n = (n + 1) % 2)
        {
            manager->progChangeReceiver.handleProgramChange (5 + n);
            std::this_thread::yield();
        }
    });

    rig->actions.renameCollection ("Bass 2", "Bass");
    const juce::StringArray names { "Deep Bass", "Many 7", "Low", "Many 20" };
    // The message thread keeps selecting and loading patches while the task is active, up to
    // 100000 rounds.
    for (int i = 0; rig->renameTask.isTaskActive() && i < 100000; ++i)
    {
        library().selectPatch (names[i % names.size()], true);
        pump (1);
    }
    stop = true;
    // The thread is joined before any check, so it no longer touches the manager.
    audio.join();
    ASSERT_FALSE (rig->renameTask.isTaskActive());

    // Every one of the 40 files ends renamed despite the concurrent loads and program changes.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ (metadataOf (userFolder().getChildFile ("Many " + juce::String (i) + ".xml"), "collection"), "Bass 2");
    EXPECT_EQ (node ("Many 0")["collection"].toString(), "Bass 2");
    EXPECT_TRUE (manager->currentPatch.isValid());
}
} // namespace
