// The save dialog on a fixture library: the pending metadata ("IVT") that the text fields and tag
// lists build, adding new tags, filling from a selected patch, suggestions, Tab order, the save
// directory, the file a save makes from it, and the "IVT_State" kept while the editor is closed.

#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_Saving.h"
#include "harness/PatchLibraryFixture.h"

#include <gtest/gtest.h>

using namespace krvgui;

namespace
{
// Fixture for the save dialog tests. Before each test it writes one factory patch and three user
// patches, then puts the default pending state into the gui tree. makeDialog builds the dialog on
// that tree, so every test starts from the same library and the same pending metadata.
class SaveDialog : public PatchLibraryFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so factoryFolder(), gui and the manager exist before patches
        // are written into them.
        PatchLibraryFixture::SetUp();
        // The factory patch gets its own author so the suggestion test can check that factory
        // authors are left out of the author menu.
        krvtest::writePatch (factoryFolder(), "Factory One.xml", [] {
            auto p = krvtest::makePatch ("Factory One", "Init");
            p.getChildWithName ("metadata").setProperty ("author", "Factory Author", nullptr);
            return p;
        }());
        // Each entry gives a name, collection, category, comma-terminated type and timbre lists,
        // and an author. Both Acid patches share the author Anna, so the user authors are Anna and
        // Ben, each counted once.
        makeLibrary ({ { "Warm Pad", "Acid", "Pads", "Pad,Warm,", "Soft,", "Anna" },
                       { "Deep Bass", "User", "Bass", "Bass,", "", "Ben" },
                       { "Second Pad", "Acid", "Pads", "Pad,", "", "Anna" } });
        // The dialog reads this pending state when it is built. The reopening test removes it
        // again to cover a dialog started without one.
        gui->appendChild (VKJuce_UPB_Saving::createDefaultPendingState(), nullptr);
    }

    std::unique_ptr<VKJuce_UPB_Saving> makeDialog()
    {
        // The dialog shares the fixture's gui tree, manager and alert recorder, so its edits and
        // warnings can be checked through them.
        auto dialog = std::make_unique<VKJuce_UPB_Saving> (directories, gui, *manager, alerts);
        // The layout test derives every expected rectangle from this 1600 by 700 size.
        dialog->setSize (1600, 700);
        pump (20); // the fields' change handlers
        return dialog;
    }

    // A key missing from the pending metadata gives an empty string, which the tests read as a
    // cleared field or tag slot.
    juce::String pending (const VKJuce_UPB_Saving& d, const char* key) const { return d.pendingMetadata[key].toString(); }

    static int rowOf (const VKJuce_UPB_EditList& list, const juce::String& tag)
    {
        // indexOf returns -1 for the invalid tree that getChildWithName gives back for an unknown
        // tag, so a missing tag yields -1. The check after adding " Glassy " relies on this.
        return list.listTree.indexOf (list.listTree.getChildWithName (tag));
    }

    static void chooseRow (VKJuce_UPB_EditList& list, int row)
    {
        Mouse mouse (list);
        // Clicks at x = 20 in the vertical middle of the row. With a row height of 30, row 2 is
        // clicked at y = 75. Row 0 is the NO TAG row.
        mouse.click ({ 20.0f, (float) (row * list.getRowHeight() + list.getRowHeight() / 2) });
    }

    juce::Array<juce::File> directories;
};
} // namespace

TEST_F (SaveDialog, StartsFromTheDefaultPendingStateWithNoTagSelected)
{
    auto dialog = makeDialog();
    EXPECT_EQ (dialog->nameBar.getText(), "Untitled");
    EXPECT_EQ (dialog->macroBar3.getText(), "Macro 3");
    EXPECT_EQ (pending (*dialog, "collection"), "Init");
    for (auto* list : { &dialog->collectionList, &dialog->categoryList, &dialog->typesList, &dialog->timbresList })
    {
        EXPECT_EQ (list->getNumSelectedRows(), 1);
        // Row 0 is NO TAG. It is the only selected row while the pending state holds the Init
        // collection and no category or tags.
        EXPECT_TRUE (list->isRowSelected (0)) << "the stored Init collection and empty tags show NO TAG";
    }
    EXPECT_EQ (dialog->nameBar.placeholderText, " Add Patch Name");
    EXPECT_EQ (dialog->typesAdd.placeholderText, " Add Type Tag");
    EXPECT_EQ (dialog->nameBar.getName(), "textbar");
}

TEST_F (SaveDialog, TextFieldsAndTagChoicesWriteThePendingMetadata)
{
    auto dialog = makeDialog();
    dialog->authorBar.setText ("Cleo", true);
    dialog->macroBar2.setText ("Cutoff", true);
    // Field edits reach the pending metadata through handlers that run on the message loop, hence
    // the pump. The author is set in the same pass, so it is checked afterwards without waiting
    // again.
    ASSERT_TRUE (pumpUntil ([&] { return pending (*dialog, "macro_label2") == "Cutoff"; }));
    EXPECT_EQ (pending (*dialog, "author"), "Cleo");

    chooseRow (dialog->collectionList, rowOf (dialog->collectionList, "Acid"));
    chooseRow (dialog->categoryList, rowOf (dialog->categoryList, "Pads"));
    // Clicking a second type adds it to the selection rather than replacing Warm. Both types then
    // stay selected.
    chooseRow (dialog->typesList, rowOf (dialog->typesList, "Warm"));
    chooseRow (dialog->typesList, rowOf (dialog->typesList, "Bass"));
    EXPECT_EQ (pending (*dialog, "collection"), "Acid");
    EXPECT_EQ (pending (*dialog, "category"), "Pads");
    // Warm was clicked first, but Bass fills types0. The slots follow row order in the list, not
    // click order.
    EXPECT_EQ (pending (*dialog, "types0"), "Bass") << "tags in list order";
    EXPECT_EQ (pending (*dialog, "types1"), "Warm");

    // The NO TAG rows: the factory collection, no category, no types.
    chooseRow (dialog->collectionList, 0);
    // Row 0 of each list means NO TAG. It puts the collection back to Init and empties category
    // and every type slot, types0 through types9.
    chooseRow (dialog->categoryList, 0);
    chooseRow (dialog->typesList, 0);
    EXPECT_EQ (pending (*dialog, "collection"), "Init");
    EXPECT_EQ (pending (*dialog, "category"), "");
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (pending (*dialog, ("types" + juce::String (i)).toRawUTF8()), "");

    // At most ten tags reach the pending metadata, the first ten in list order.
    for (int i = 0; i < 12; ++i)
        dialog->timbresList.listTree.appendChild (juce::ValueTree (juce::Identifier ("T" + juce::String (i).paddedLeft ('0', 2))), nullptr);
    // Selection is driven here by each row's "selected" property on the tree rather than by
    // clicks. This shows the pending metadata follows the tree itself. NO TAG is cleared first so
    // only the twelve T rows count.
    dialog->timbresList.listTree.getChild (0).setProperty ("selected", false, nullptr); // NO TAG
    for (auto row : dialog->timbresList.listTree)
        if (row.getType().toString().startsWith ("T"))
            row.setProperty ("selected", true, nullptr);
    // Of twelve selected rows, T00 to T11, only T00 to T09 fill timbres0 to timbres9; T10 and T11
    // are dropped.
    EXPECT_EQ (pending (*dialog, "timbres0"), "T00");
    EXPECT_EQ (pending (*dialog, "timbres9"), "T09");
}

TEST_F (SaveDialog, AddFieldsAcceptNewTagsAndRefuseInvalidText)
{
    auto dialog = makeDialog();
    struct Case
    {
        const char* what;
        juce::String text;
        // Whether the case must raise the invalid-text alert.
        bool warns;
        // Whether a row must be added and the field emptied. Otherwise the typed text must stay in
        // the field.
        bool added;
    };
    // A comma or blank text warns. An existing tag is neither added nor warned about. A new tag is
    // stored untrimmed, leading and trailing spaces included.
    const Case cases[] = {
        { "two words with a comma", "Warm, Bright", true, false },
        { "spaces only", "   ", true, false },
        { "an existing tag", "Bass", false, false },
        { "a new tag keeps its spaces", " Glassy ", false, true },
    };

    for (const auto& c : cases)
    {
        // Clearing the alerts lets newestAlert() report only what this case raised.
        alerts.alerts.clear();
        const auto rowsBefore = dialog->typesList.getNumRows();
        // Setting the text with notification lets the field's change handler see it before Return
        // is handled.
        dialog->typesAdd.setText (c.text, true);
        pump (10);
        dialog->textEditorReturnKeyPressed (dialog->typesAdd); // Return works like the add button
        pump (30);

        EXPECT_EQ (newestAlert() != nullptr, c.warns) << c.what;
        if (c.warns)
        {
            EXPECT_EQ (newestAlert()->messageText, "Invalid text, please use valid characters.") << c.what;
        }
        EXPECT_EQ (dialog->typesList.getNumRows(), rowsBefore + (c.added ? 1 : 0)) << c.what;
        EXPECT_EQ (dialog->typesAdd.getText(), c.added ? juce::String() : c.text) << c.what;
    }

    // The added tag sits after NO TAG at row 0, so its row must be greater than zero.
    const auto row = rowOf (dialog->typesList, " Glassy ");
    ASSERT_GT (row, 0);
    // A newly added tag is selected at once, and as the only selected type it becomes types0.
    EXPECT_TRUE (dialog->typesList.isRowSelected (row));
    EXPECT_EQ (pending (*dialog, "types0"), " Glassy ");

    // Return in a text field that is not an add field does nothing here.
    const auto rows = dialog->typesList.getNumRows();
    dialog->nameBar.setText ("Tag?", true);
    // nameBar is not an add field, so Return here must not add "Tag?" or any other row.
    dialog->textEditorReturnKeyPressed (dialog->nameBar);
    pump (30);
    EXPECT_EQ (dialog->typesList.getNumRows(), rows);
}

TEST_F (SaveDialog, SelectedPatchFillsTheDialogButInitLeavesItEmpty)
{
    auto dialog = makeDialog();
    auto warm = node ("Warm Pad");
    // The patch carries a negative alpha while the pending metadata holds "4". After selection the
    // property must be gone rather than copied.
    warm.setProperty ("alpha", -1, nullptr);
    dialog->pendingMetadata.setProperty ("alpha", "4", nullptr);
    // Selection through the library reaches the dialog asynchronously, so the test waits for the
    // name field to change.
    library().selectPatch ("Warm Pad", true);
    ASSERT_TRUE (pumpUntil ([&] { return dialog->nameBar.getText() == "Warm Pad"; }));
    pump (20);

    EXPECT_EQ (dialog->authorBar.getText(), "Anna");
    EXPECT_EQ (pending (*dialog, "name"), "Warm Pad");
    EXPECT_EQ (pending (*dialog, "collection"), "Acid");
    EXPECT_EQ (pending (*dialog, "types1"), "Warm");
    // The patch's file path is copied into the pending metadata along with its tags.
    EXPECT_EQ (pending (*dialog, "path"), warm["path"].toString());
    EXPECT_FALSE (dialog->pendingMetadata.hasProperty ("alpha")) << "a negative alpha is removed";
    EXPECT_TRUE (dialog->collectionList.isRowSelected (rowOf (dialog->collectionList, "Acid")));
    EXPECT_TRUE (dialog->typesList.isRowSelected (rowOf (dialog->typesList, "Pad")));
    EXPECT_TRUE (dialog->typesList.isRowSelected (rowOf (dialog->typesList, "Warm")));

    warm.setProperty ("alpha", 0, nullptr);
    // Called directly, so the update is synchronous. An alpha of zero counts as non-negative and
    // is copied as "0".
    dialog->patchSelected (warm);
    EXPECT_EQ (pending (*dialog, "alpha"), "0");

    // A patch named Init in the Init collection empties the text fields. It leaves the pending
    // author and collection from the previous selection, so the collection is still Acid.
    juce::ValueTree init ("Patch", { { "name", "Init" }, { "author", "Nobody" }, { "collection", "Init" } });
    dialog->patchSelected (init);
    pump (30);
    for (auto* bar : { &dialog->nameBar, &dialog->authorBar, &dialog->notesBar, &dialog->macroBar1 })
        EXPECT_TRUE (bar->getText().isEmpty());
    EXPECT_NE (pending (*dialog, "author"), "Nobody");
    EXPECT_EQ (pending (*dialog, "collection"), "Acid") << "nothing of the Init patch is copied";
}

TEST_F (SaveDialog, SuggestionsComeFromUserPatchesOnceEachAndFillOnlyTheirField)
{
    // The recorder is created before the dialog so it captures every popup menu the dialog shows.
    MenuRecorder menus;
    auto dialog = makeDialog();
    dialog->authorFill.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return menus.getNumShown() == 1; }));
    // The expected list is built from the library itself: authors in library order, duplicates
    // dropped and the factory author skipped. That leaves Anna and Ben.
    juce::StringArray expected; // in library order, once each, without the factory patch's author
    for (const auto& n : library().mdLib)
        if (n["author"].toString() != "Factory Author")
            expected.addIfNotAlreadyThere (n["author"].toString());
    EXPECT_EQ (expected.size(), 2);
    EXPECT_EQ (menus.itemTexts(), expected);

    const auto authorBefore = pending (*dialog, "author");
    // The second macro's menu offers only "M2". Choosing it fills macroBar2 and macro_label2
    // alone, leaving macro 1 and the author unchanged.
    dialog->macroFill2.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return menus.getNumShown() == 2; }));
    EXPECT_EQ (menus.itemTexts(), juce::StringArray { "M2" });
    ASSERT_TRUE (menus.choose ("M2"));
    ASSERT_TRUE (pumpUntil ([&] { return pending (*dialog, "macro_label2") == "M2"; }));
    EXPECT_EQ (dialog->macroBar2.getText(), "M2");
    EXPECT_EQ (dialog->macroBar1.getText(), "Macro 1");
    EXPECT_EQ (pending (*dialog, "author"), authorBefore);

    dialog->macroFill4.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return menus.getNumShown() == 3; }));
    // Dismissing the menu without a choice leaves the field at its default text.
    menus.dismiss();
    pump (10);
    EXPECT_EQ (dialog->macroBar4.getText(), "Macro 4");
}

TEST_F (SaveDialog, TabOrderSkipsAddButtonsAndStopsAtBothEnds)
{
    auto dialog = makeDialog();
    // The traverser does not wrap at either end. Moving forward skips the add buttons, but moving
    // backward from a field can land on one. The last add field leads on to the name field.
    auto traverser = dialog->createKeyboardFocusTraverser();
    struct Case { const char* what; juce::Component* from; bool next; juce::Component* expected; };
    const Case cases[] = {
        { "Tab from the last macro field stays", &dialog->macroBar4, true, &dialog->macroBar4 },
        { "Shift+Tab from the first add field stays", &dialog->collectionAdd, false, &dialog->collectionAdd },
        { "Tab from an add field skips its button", &dialog->collectionAdd, true, &dialog->categoryAdd },
        { "Tab from the Timbres field goes to the name", &dialog->timbresAdd, true, &dialog->nameBar },
        { "Shift+Tab from the name goes to the Timbres button", &dialog->nameBar, false, &dialog->timbresAdd.addButton },
        { "an add button goes back to its field", &dialog->typesAdd.addButton, false, &dialog->typesAdd },
        { "a component outside the list goes to the first field", &dialog->border, true, &dialog->collectionAdd },
    };
    for (const auto& c : cases)
    {
        auto* result = c.next ? traverser->getNextComponent (c.from) : traverser->getPreviousComponent (c.from);
        EXPECT_EQ (result, c.expected) << c.what;
    }
    // Fifteen components take part in the traversal order.
    EXPECT_EQ (traverser->getAllComponents (dialog.get()).size(), 15u);
}

TEST_F (SaveDialog, ChosenDirectoryBecomesTheSaveDirectoryAndCancelChangesNothing)
{
    // Answers are used in the order they were queued. An empty answer acts as a cancelled chooser.
    ScriptedFileChooser chooser;
    auto dialog = makeDialog();
    juce::StringArray announced;
    dialog->onSaveDirectoryChosen = [&] (juce::String path) { announced.add (path); };

    // After a cancel there is no callback, and lastDirectorySaved is never created in the gui
    // tree.
    chooser.answers.push_back ({});
    dialog->chooseDirectory();
    pump (10);
    EXPECT_TRUE (announced.isEmpty());
    EXPECT_FALSE (gui->hasProperty ("lastDirectorySaved"));

    // Choosing a folder sets saveDirectory, stores the folder's full path in the gui tree and
    // announces that path once.
    chooser.answers.push_back ({ userFolder() });
    dialog->chooseDirectory();
    ASSERT_TRUE (pumpUntil ([&] { return ! announced.isEmpty(); }));
    EXPECT_EQ (dialog->saveDirectory, userFolder());
    EXPECT_EQ ((*gui)["lastDirectorySaved"].toString(), userFolder().getFullPathName());
    EXPECT_EQ (announced, juce::StringArray { userFolder().getFullPathName() });
    // Both requests are recorded, the cancelled one included. The last one asks for directories
    // with this title.
    ASSERT_EQ (chooser.requests.size(), 2u);
    EXPECT_EQ (chooser.requests.back().title, "Select a directory to save your patch...");
    EXPECT_NE (chooser.requests.back().flags & juce::FileBrowserComponent::canSelectDirectories, 0);

    // The warning goes through the same alert recorder as the invalid-text warning.
    dialog->showInvalidLocationWarning();
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->messageText, "Invalid save location!");
}

TEST_F (SaveDialog, PendingMetadataMakesTheSavedFileWithItsTags)
{
    auto dialog = makeDialog();
    dialog->nameBar.setText ("Glass Keys", true);
    dialog->authorBar.setText ("Cleo", true);
    dialog->notesBar.setText ("Bright and short", true);
    dialog->typesAdd.setText ("Glass", true);
    pump (10);
    // The tag is added with the button this time instead of Return. The test then waits until both
    // the new tag and the notes have reached the pending metadata.
    dialog->typesAdd.addButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return pending (*dialog, "types0") == "Glass" && pending (*dialog, "notes").isNotEmpty(); }));
    chooseRow (dialog->categoryList, rowOf (dialog->categoryList, "Pads"));

    // The pending metadata is passed straight to the manager. The file is named after the pending
    // name plus ".xml".
    const auto result = manager->savePatch (dialog->pendingMetadata, userFolder().getFullPathName());
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    const auto file = userFolder().getChildFile ("Glass Keys.xml");
    ASSERT_TRUE (file.existsAsFile());

    const auto saved = juce::ValueTree::fromXml (*juce::parseXML (file));
    const auto metadata = saved.getChildWithName ("metadata");
    EXPECT_EQ (metadata["name"].toString(), "Glass Keys");
    EXPECT_EQ (metadata["author"].toString(), "Cleo");
    EXPECT_EQ (metadata["notes"].toString(), "Bright and short");
    // No collection row was chosen, so the default Init collection is saved.
    EXPECT_EQ (metadata["collection"].toString(), "Init");
    EXPECT_EQ (metadata["category"].toString(), "Pads");
    // Types are saved in the same comma-terminated form the fixture uses for its patches.
    EXPECT_EQ (metadata["types"].toString(), "Glass,");

    // The new patch and its new tag join the library and the dialog's lists.
    pump (30);
    EXPECT_TRUE (node ("Glass Keys").isValid());
}

TEST_F (SaveDialog, PendingStateSurvivesClosingAndReopeningTheEditor)
{
    {
        auto dialog = makeDialog();
        dialog->nameBar.setText ("Kept Name", true);
        dialog->macroBar4.setText ("Drive", true);
        ASSERT_TRUE (pumpUntil ([&] { return pending (*dialog, "macro_label4") == "Drive"; }));
        chooseRow (dialog->collectionList, rowOf (dialog->collectionList, "Acid"));
        chooseRow (dialog->typesList, rowOf (dialog->typesList, "Pad"));
        chooseRow (dialog->typesList, rowOf (dialog->typesList, "Warm"));
    }

    const auto state = gui->getChildWithName ("IVT_State");
    EXPECT_EQ (state["name"].toString(), "Kept Name");
    EXPECT_EQ (state["collection"].toString(), "Acid");
    EXPECT_EQ (state["types1"].toString(), "Warm");

    // The reopened dialog restores the text fields and the list selections. NO TAG stays
    // unselected because tags are present, and types0 is Pad because slots follow list order.
    auto reopened = makeDialog();
    EXPECT_EQ (reopened->nameBar.getText(), "Kept Name");
    EXPECT_EQ (reopened->macroBar4.getText(), "Drive");
    EXPECT_TRUE (reopened->collectionList.isRowSelected (rowOf (reopened->collectionList, "Acid")));
    EXPECT_TRUE (reopened->typesList.isRowSelected (rowOf (reopened->typesList, "Pad")));
    EXPECT_TRUE (reopened->typesList.isRowSelected (rowOf (reopened->typesList, "Warm")));
    EXPECT_FALSE (reopened->typesList.isRowSelected (0));
    EXPECT_EQ (pending (*reopened, "types0"), "Pad");

    // Without "IVT_State" the dialog starts empty and stores nothing.
    gui->removeAllChildren (nullptr);
    reopened.reset();
    auto fresh = makeDialog();
    EXPECT_TRUE (fresh->nameBar.getText().isEmpty());
    fresh.reset();
    EXPECT_FALSE (gui->getChildWithName ("IVT_State").isValid());
}

TEST_F (SaveDialog, LayoutFollowsTheColumnsAndTheMetadataSide)
{
    auto dialog = makeDialog();
    dialog->resized(); // margins come from the fields' heights: the second pass settles them
    // cw is (int) (0.185 × 1600) = 296, giving four tag columns at x = 0, 296, 592 and 888. The
    // lists are 560 high below the 70-high headers.
    const int W = 1600, H = 700, cw = (int) (0.2 * 0.925 * W), hh = 70;
    EXPECT_EQ (dialog->typesList.getBounds(), juce::Rectangle<int> (2 * cw, hh, cw, (int) (H - 0.2 * H)));
    EXPECT_EQ (dialog->timbresHeader.getBounds(), juce::Rectangle<int> (3 * cw, 0, cw, hh));
    // X = 4 × 296 = 1184 and D = 416, so the metadata side takes the remaining width.
    const int X = 4 * cw, D = W - X;
    EXPECT_EQ (dialog->metadataHeader.getBounds(), juce::Rectangle<int> (X, 0, D, hh));
    // m is 5% of the name field's own height. That is why the second resized() pass is needed
    // before the bounds settle.
    const int m = (int) (0.05 * dialog->nameBar.getHeight());
    EXPECT_EQ (dialog->nameBar.getBounds(), juce::Rectangle<int> (X + m, 140 + m, (int) (0.5 * D) - 2 * m, 70 - 2 * m));
    // The border covers the Timbres column and reaches H / 10 = 70 below the lists, 630 high in
    // all.
    EXPECT_EQ (dialog->border.getBounds(), juce::Rectangle<int> (3 * cw, hh, cw, (int) (H - 0.2 * H) + H / 10));
}

TEST_F (SaveDialog, FactoryCollectionOrderDoesNotChooseACollection)
{
    // A product with a second factory collection: sorting the Collection list gives it an order
    // number, which must not be taken for the user's choice of that collection.
    struct TwoFactoryCollections : VKJuce_UniversalPatchManager
    {
        using VKJuce_UniversalPatchManager::VKJuce_UniversalPatchManager;
        // Returns two factory collections, so Acid gets order number 1 when the Collection list is
        // sorted.
        juce::StringArray getFactoryCollectionOrder() override { return { "Init", "Acid" }; }
    };
    // The fixture's manager is replaced before the dialog is built, so the dialog works with the
    // subclass.
    manager.reset();
    manager = std::make_unique<TwoFactoryCollections> (holder.tree, juce::Array<juce::File> { factoryFolder(), userFolder() },
                                                       juce::Array<juce::File> { factoryFolder(), userFolder() },
                                                       propertiesFile(), libraryFile());

    auto dialog = makeDialog();
    dialog->setSaveMenuVTs(); // the lists rebuilt, as after a rescan of the library
    // Acid carries its factory order number, yet the pending collection stays Init and NO TAG
    // stays selected.
    EXPECT_EQ ((int) dialog->collectionList.listTree.getChildWithName ("Acid")["colOrder"], 1);
    EXPECT_EQ (pending (*dialog, "collection"), "Init");
    EXPECT_TRUE (dialog->collectionList.isRowSelected (0));
}
