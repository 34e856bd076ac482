// The library panel over a fixture library of real patch files: the tag lists and the patch list
// after clicks in AND and OR mode, the search with and without "~", the sort menu, loading a patch
// from the list, restoring selections and modes from the stored state, the program-change column's
// layout, the clear-all question, the browser's favourite and alpha hooks, and a patch leaving the
// library.

#include "VK_Shared_Lib/patchbrowser/UPB_StyleSheet.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_GUIState.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_LookAndFeel.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_PatchLibrary.h"
#include "harness/PatchLibraryFixture.h"

#include <gtest/gtest.h>

using namespace krvgui;

namespace
{
// Builds the stored form of a list selection, an array of row indices, as read from "colLBState"
// and "typLBState".
juce::var rows (std::initializer_list<int> r)
{
    juce::Array<juce::var> a;
    for (auto i : r)
        a.add (i);
    return a;
}

/** The texts of a list's rows (or selected rows) joined with "|", so that failures show them. */
juce::String texts (const juce::ValueTree& listTree)
{
    juce::StringArray t;
    for (const auto& child : listTree)
        t.add (child.getType().toString());
    return t.joinIntoString ("|");
}

// Maps the selected row numbers back to their texts through itemText, in selection order.
juce::String selectedTexts (const VKJuce_UPB_List& list)
{
    juce::StringArray t;
    for (const auto& row : list.getSelectedRowsAsInts())
        t.add (list.itemText ((int) row));
    return t.joinIntoString ("|");
}

juce::String joined (const juce::StringArray& a) { return a.joinIntoString ("|"); }

class PatchLibraryPanel : public PatchLibraryFixture
{
protected:
    void SetUp() override
    {
        PatchLibraryFixture::SetUp();
        // Types and timbres as in the files: comma-separated.
        makeLibrary ({ { "A Pad", "Alpha", "Pads", "Bass,Lead", "Warm" },
                       { "B Bass", "Alpha", "Basses", "Bass", "Dark", {}, true },
                       { "C Lead", "Beta", "Leads", "Lead", "Warm,Dark", {}, false, 1 },
                       { "d pad 2", "Beta", "Pads", {}, {}, {}, true, 0 },
                       { "Init", "Init", "Init" } });
        // Fixing A to Z makes every expected patch list below sorted by name without regard to
        // case ("C Lead", "d pad 2", "Init").
        manager->patchSortState.setProperty ("id", PatchSortType::AtoZ, nullptr);
    }

    void TearDown() override
    {
        // The panel holds references to the manager, gui and alerts, so it is destroyed before the
        // fixture tears them down.
        panel.reset();
        PatchLibraryFixture::TearDown();
    }

    void build (juce::Rectangle<int> size = { 0, 0, 1200, 400 })
    {
        // Each build constructs the panel from the stored gui and manager state, which is what the
        // restore tests depend on.
        panel = std::make_unique<VKJuce_UPB_PatchLibrary> (manager->patchFolders, *manager, gui, alerts);
        panel->setBounds (size);
        settle();
    }

    /** Lets the lists' pending updates and the search field's notification run. */
    void settle()
    {
        pump (10);
        // List updates are deferred, so both the collection list and the patch list must report
        // nothing pending before a test reads them.
        ASSERT_TRUE (pumpUntil ([this] { return ! panel->collectionList.isUpdatePending() && ! panel->patchList.isUpdatePending(); }));
    }

    juce::String patches() const { return texts (panel->patchList.listTree); }

    int rowOf (const VKJuce_UPB_List& list, const juce::String& text) const
    {
        // Rows are children of listTree whose type is their text; an absent text gives -1, which
        // the callers assert against.
        return list.listTree.indexOf (list.listTree.getChildWithName (text));
    }

    /** Adds a row to a list's selection as a Command-click does. */
    void add (VKJuce_UPB_List& list, const juce::String& text)
    {
        const auto row = rowOf (list, text);
        ASSERT_GE (row, 0) << text.toStdString();
        list.setToValue (row, false);
    }

    void choose (VKJuce_UPB_List& list, const juce::String& text)
    {
        const auto row = rowOf (list, text);
        ASSERT_GE (row, 0) << text.toStdString();
        // Passing true makes the row the only selection, unlike add, which passes false to extend
        // the selection.
        list.setToValue (row, true);
    }

    void search (const juce::String& text)
    {
        panel->patchHeader.searchBar.setText (text, true);
        // The search reaches the query later, so the test waits until the panel's current query
        // carries the text.
        ASSERT_TRUE (pumpUntil ([&] { return panel->currentQuery().searchFieldText == text; }));
    }

    std::unique_ptr<VKJuce_UPB_PatchLibrary> panel;
};
} // namespace

TEST_F (PatchLibraryPanel, StartsWithEveryListOnAllAndTheWholeLibrary)
{
    build();
    EXPECT_EQ (texts (panel->collectionList.listTree), joined ({ "ALL", "Init", "Alpha", "Beta" }));
    // The library's collections include Init, but the category list does not.
    EXPECT_EQ (texts (panel->categoryList.listTree), joined ({ "ALL", "Basses", "Leads", "Pads" })) << "no Init";
    EXPECT_EQ (texts (panel->typesList.listTree), joined ({ "ALL", "Bass", "Lead" }));
    EXPECT_EQ (texts (panel->timbresList.listTree), joined ({ "ALL", "Dark", "Warm" }));
    for (auto* list : { &panel->collectionList, &panel->categoryList, &panel->typesList, &panel->timbresList })
        EXPECT_EQ (selectedTexts (*list), joined ({ "ALL" }));
    EXPECT_EQ (patches(), joined ({ "A Pad", "B Bass", "C Lead", "d pad 2", "Init" }));
}

TEST_F (PatchLibraryPanel, TypesInOrAndAndModes)
{
    build();
    struct Case
    {
        bool andMode;
        juce::StringArray expected;
    };
    // OR needs any one of the chosen types, which gives A, B and C. AND needs both Bass and Lead,
    // which only A Pad carries.
    for (const auto& c : { Case { false, { "A Pad", "B Bass", "C Lead" } }, Case { true, { "A Pad" } } })
    {
        if (panel->typesAndOrButton.getToggleState() != c.andMode)
        {
            panel->typesAndOrButton.triggerClick();
            ASSERT_TRUE (pumpUntil ([&] { return panel->typesAnd == c.andMode; }));
        }
        EXPECT_EQ (panel->typesAndOrButton.getButtonText(), c.andMode ? "AND" : "OR");
        // The mode is stored in two places: as "and" or "or" in the manager's andOrStates, and as
        // a bool in the gui tree.
        EXPECT_EQ (manager->andOrStates["typeAndFilterState"].toString(), c.andMode ? "and" : "or");
        EXPECT_EQ ((bool) (*gui)["typeAndFilterState"], c.andMode);

        // Resetting to ALL first clears the previous iteration's selection before Bass and Lead
        // are added.
        choose (panel->typesList, "ALL");
        add (panel->typesList, "Bass");
        add (panel->typesList, "Lead");
        EXPECT_EQ (selectedTexts (panel->typesList), joined ({ "Bass", "Lead" }));
        EXPECT_EQ (patches(), joined (c.expected)) << (c.andMode ? "AND" : "OR");
    }

    // Switching back to OR filters the same selection again in the new mode.
    panel->typesAndOrButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! panel->typesAnd; }));
    EXPECT_EQ (selectedTexts (panel->typesList), joined ({ "Bass", "Lead" }));
    EXPECT_EQ (patches(), joined ({ "A Pad", "B Bass", "C Lead" }));

    // Dropping Lead while Bass stays keeps A, which carries both.
    panel->typesList.deselectRow (rowOf (panel->typesList, "Lead"));
    EXPECT_EQ (patches(), joined ({ "A Pad", "B Bass" }));
}

TEST_F (PatchLibraryPanel, TimbresAndModeNeedsEveryTimbre)
{
    build();
    panel->timbresAndOrButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return panel->timbresAnd; }));
    EXPECT_EQ (manager->andOrStates["timbreAndFilterState"].toString(), "and");

    add (panel->timbresList, "Dark");
    add (panel->timbresList, "Warm");
    // Only C Lead is tagged both Warm and Dark.
    EXPECT_EQ (patches(), joined ({ "C Lead" }));
}

TEST_F (PatchLibraryPanel, ACollectionResetsTheListsToItsRightAndOffersOnlyItsNames)
{
    build();
    add (panel->typesList, "Lead");
    // Choosing a collection resets the lists to its right to ALL, so the earlier Lead selection is
    // lost.
    choose (panel->collectionList, "Beta");

    EXPECT_EQ (selectedTexts (panel->collectionList), joined ({ "Beta" }));
    // Beta holds only C Lead (Leads) and d pad 2 (Pads), so only those names are offered.
    EXPECT_EQ (texts (panel->categoryList.listTree), joined ({ "ALL", "Leads", "Pads" }));
    EXPECT_EQ (texts (panel->typesList.listTree), joined ({ "ALL", "Lead" }));
    EXPECT_EQ (texts (panel->timbresList.listTree), joined ({ "ALL", "Dark", "Warm" }));
    for (auto* list : { &panel->categoryList, &panel->typesList, &panel->timbresList })
        EXPECT_EQ (selectedTexts (*list), joined ({ "ALL" }));
    EXPECT_EQ (patches(), joined ({ "C Lead", "d pad 2" }));

    // A category narrows the lists to its right in the same way.
    choose (panel->categoryList, "Pads");
    // d pad 2 has no types, so the types list keeps only ALL.
    EXPECT_EQ (texts (panel->typesList.listTree), joined ({ "ALL" }));
    EXPECT_EQ (patches(), joined ({ "d pad 2" }));

    // Two collections at once.
    choose (panel->collectionList, "Alpha");
    add (panel->collectionList, "Beta");
    // Alpha and Beta together give four patches; Init is in its own collection and stays out.
    EXPECT_EQ (patches(), joined ({ "A Pad", "B Bass", "C Lead", "d pad 2" }));
}

TEST_F (PatchLibraryPanel, SearchNarrowsTheFilteredListAndTildeSearchesTheWholeLibrary)
{
    build();
    choose (panel->collectionList, "Alpha");

    // Within Alpha (A Pad, B Bass), "pad" matches only A Pad.
    search ("pad");
    EXPECT_EQ (patches(), joined ({ "A Pad" })) << "case-insensitive, within the filters";
    EXPECT_EQ ((*gui)["searchBarText"].toString(), "pad");

    // The tilde ignores the collection filter, so d pad 2 from Beta matches as well.
    search ("~PAD");
    EXPECT_EQ (patches(), joined ({ "A Pad", "d pad 2" })) << "whole library";
    EXPECT_EQ ((*gui)["searchBarText"].toString(), "PAD") << "kept without the tilde";

    // A tilde with no text matches every patch in the library.
    search ("~");
    EXPECT_EQ (patches(), joined ({ "A Pad", "B Bass", "C Lead", "d pad 2", "Init" }));

    search ({});
    EXPECT_EQ (patches(), joined ({ "A Pad", "B Bass" })) << "the filtered list comes back";

    // The next opening finds the stored text and searches the filtered list with it.
    search ("~bass");
    // Rebuilding reads "searchBarText" back from the gui tree, which is why the search field shows
    // "bass" without its tilde.
    panel.reset();
    build();
    EXPECT_EQ (panel->patchHeader.searchBar.getText(), "bass");
    EXPECT_EQ (patches(), joined ({ "B Bass" }));
}

TEST_F (PatchLibraryPanel, SortMenuOrdersThePatchListAndKeepsTheOrder)
{
    MenuRecorder menus;
    build();
    // The ticked item comes from patchSortState, which SetUp set to A to Z.
    EXPECT_EQ (panel->sortPopup.tickedItem, PatchSortType::AtoZ) << "from PatchSortState";

    struct Case
    {
        const char* item;
        int id;
        juce::StringArray order;
    };
    // Item ids 1 to 4 follow the menu order. Favourites puts B Bass and d pad 2 first, and each
    // case's id is also written to patchSortState.
    const Case cases[] = {
        { "Z - A", 2, { "Init", "d pad 2", "C Lead", "B Bass", "A Pad" } },
        { "Favourites", 3, { "B Bass", "d pad 2", "A Pad", "C Lead", "Init" } },
        { "Alpha Patches", 4, { "d pad 2", "C Lead", "A Pad", "B Bass", "Init" } },
        { "A - Z", 1, { "A Pad", "B Bass", "C Lead", "d pad 2", "Init" } },
    };
    for (const auto& c : cases)
    {
        panel->sortButton.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return menus.hasMenu(); }));
        EXPECT_EQ (joined (menus.itemTexts()), joined ({ "A - Z", "Z - A", "Favourites", "Alpha Patches" }));
        ASSERT_TRUE (menus.choose (c.item));

        EXPECT_EQ (patches(), joined (c.order)) << c.item;
        EXPECT_EQ (panel->sortPopup.tickedItem, c.id);
        EXPECT_EQ ((int) manager->patchSortState["id"], c.id);
    }

    // A new list (after a filter change) keeps the order.
    panel->sortTypeChanged (PatchSortType::ZtoA);
    choose (panel->collectionList, "Alpha");
    EXPECT_EQ (patches(), joined ({ "B Bass", "A Pad" }));
}

TEST_F (PatchLibraryPanel, ChoosingAPatchRowLoadsThePatch)
{
    auto patch = krvtest::makePatch ("Bright", "Alpha", { { "FilterFrequency", 0.9 }, { "Osc1Wave", 1.0 } });
    krvtest::writePatch (userFolder(), "Bright.xml", patch);
    libraryFile().deleteFile(); // the new manager scans the folders again
    // A new manager over the same holder picks up Bright.xml on its rescan.
    manager = makeManager (holder);
    build();

    auto* frequency = holder.tree.getParameter ("FilterFrequency");
    ASSERT_NE (frequency, nullptr);
    const auto before = frequency->getValue();

    const auto row = rowOf (panel->patchList, "Bright");
    ASSERT_GE (row, 0);
    // Selecting the row loads the patch later, so the test waits until the current patch's
    // metadata names Bright before it checks the parameters.
    panel->patchList.selectRow (row);

    EXPECT_EQ (selectedPatch(), "Bright");
    ASSERT_TRUE (pumpUntil ([&] { return manager->getCurrentPatch().getChildWithName ("metadata")["name"] == "Bright"; }));
    EXPECT_NE (frequency->getValue(), before);
    EXPECT_NEAR (frequency->getValue(), 0.9f, 1.0e-4f);
    EXPECT_NEAR (holder.tree.getParameter ("Osc1Wave")->getValue(), 1.0f, 1.0e-4f);
}

TEST_F (PatchLibraryPanel, RestoresSelectionsModesAndTheProgramChangeViewFromTheStoredState)
{
    // Collection rows: ALL, Init, Alpha, Beta; Types rows after "ALL" collections: ALL, Bass, Lead.
    gui->setProperty ("colLBState", rows ({ 2, 3 }), nullptr);
    gui->setProperty ("typLBState", rows ({ 1, 2 }), nullptr);
    manager->andOrStates.setProperty ("typeAndFilterState", "and", nullptr);
    // "maybe" is neither "and" nor "or", so the timbres mode stays OR.
    manager->andOrStates.setProperty ("timbreAndFilterState", "maybe", nullptr);
    build();

    EXPECT_EQ (selectedTexts (panel->collectionList), joined ({ "Beta" })) << "exclusive: the last stored row";
    EXPECT_EQ (selectedTexts (panel->categoryList), joined ({ "ALL" })) << "nothing stored";
    EXPECT_EQ (selectedTexts (panel->typesList), joined ({ "Lead" })) << "Beta has no Bass: row 2 is gone";
    // Beta with type Lead leaves only C Lead.
    EXPECT_EQ (patches(), joined ({ "C Lead" }));

    EXPECT_TRUE (panel->typesAnd);
    EXPECT_EQ (panel->typesAndOrButton.getButtonText(), "AND");
    EXPECT_FALSE (panel->timbresAnd) << "an unknown stored mode leaves OR";
    EXPECT_EQ (panel->timbresAndOrButton.getButtonText(), "OR");

    // Not exclusive: both stored type rows stay selected.
    panel.reset();
    // With collection ALL the types list is ALL, Bass, Lead, so both stored rows exist, and AND
    // mode narrows to A Pad.
    gui->setProperty ("colLBState", rows ({ 0 }), nullptr);
    gui->setProperty ("typLBState", rows ({ 1, 2 }), nullptr);
    build();
    EXPECT_EQ (selectedTexts (panel->typesList), joined ({ "Bass", "Lead" }));
    EXPECT_EQ (patches(), joined ({ "A Pad" })) << "AND mode";

    // A state that is not an array, or rows the list does not have, leave "ALL".
    panel.reset();
    // A plain string where an array is expected, and a row number past the end, are both ignored.
    gui->setProperty ("colLBState", "2", nullptr);
    gui->setProperty ("typLBState", rows ({ 9 }), nullptr);
    build();
    EXPECT_EQ (selectedTexts (panel->collectionList), joined ({ "ALL" }));
    EXPECT_EQ (selectedTexts (panel->typesList), joined ({ "ALL" }));
}

TEST_F (PatchLibraryPanel, LayoutWithAndWithoutTheProgramChangeColumn)
{
    for (bool shown : { false, true })
    {
        gui->setProperty ("showProgChange", shown, nullptr);
        panel.reset();
        build ({ 0, 0, 1600, 480 });
        // r mirrors the panel's float ratio. Without the column, cw = 1600 * 0.2 * 0.925 = 296, pw
        // = 416 and hh = 48, so 4 * 296 + 416 fills 1600. With the column, 4 * 246 + 346 + 266 =
        // 1596.
        const double W = 1600, H = 480, r = shown ? (double) 0.1666f : 0.2;
        const auto cw = (int) (W * r * 0.925), pw = (int) (W * r * 1.3), hh = (int) (0.1 * H);
        SCOPED_TRACE (shown ? "program-change view" : "no program-change view");

        EXPECT_EQ (panel->isProgramChangeViewShown(), shown);
        EXPECT_EQ (panel->patchList.showProgChange, shown);
        EXPECT_EQ (panel->collectionList.getBounds(), juce::Rectangle<int> (0, hh, cw, (int) (H - 0.1 * H)));
        EXPECT_EQ (panel->timbresList.getBounds(), juce::Rectangle<int> (3 * cw, hh, cw, (int) (H - 0.1 * H)));
        EXPECT_EQ (panel->whiteBorder.getBounds(), panel->timbresList.getBounds());
        EXPECT_EQ (panel->patchList.getBounds(), juce::Rectangle<int> (4 * cw, hh, pw, (int) (H - 0.1 * H)));
        EXPECT_EQ (panel->patchHeader.getBounds(), juce::Rectangle<int> (4 * cw, 0, pw, hh));
        EXPECT_EQ (panel->programChangeHeader.getBounds(), juce::Rectangle<int> (4 * cw + pw, 0, (int) (W * r), hh));
        EXPECT_EQ (panel->programChangeList.getBounds(), juce::Rectangle<int> (4 * cw + pw, hh, (int) (W * r), (int) (H - 0.1 * H)));

        if (shown)
        {
            EXPECT_LE (panel->programChangeHeader.getRight(), 1600);
            EXPECT_EQ (panel->deleteButton.getBounds(), juce::Rectangle<int> (1552, 12, 40, 24));
            EXPECT_EQ (panel->sortButton.getBounds(), juce::Rectangle<int> (1273, 12, 67, 24));
        }
        else
        {
            // Without the view, the program-change column starts at 4 * 296 + 416 = 1600, off the
            // right edge.
            EXPECT_GE (panel->programChangeHeader.getX(), 1600 - 4) << "past the right edge";
            EXPECT_TRUE (panel->deleteButton.getBounds().isEmpty());
            EXPECT_EQ (panel->sortButton.getBounds(), juce::Rectangle<int> (1528, 12, 64, 24));
            EXPECT_EQ (panel->typesAndOrButton.getBounds(), juce::Rectangle<int> (777, 12, 40, 24));
        }
    }

    // The browser's program-change button switches the view afterwards.
    panel->setProgramChangeView (false);
    // After the switch, 1600 * 0.2 * 0.925 = 296 again.
    EXPECT_EQ (panel->collectionList.getWidth(), (int) (1600 * 0.2 * 0.925));
    EXPECT_FALSE (panel->patchList.showProgChange);
}

TEST_F (PatchLibraryPanel, OnlyTheClearAnswerEmptiesTheProgramChangeSlots)
{
    build();
    const auto assign = [this]
    {
        // Every seventh slot gets A Pad and its path, so that a clear, or its absence, can be
        // seen.
        for (int i = 0; i < VKJuce_UniversalPatchManager::numProgramSlots; i += 7)
        {
            auto slot = manager->progChangeSlots.getChild (i);
            slot.setProperty ("assigned_patch", "A Pad", nullptr);
            slot.setProperty ("path", node ("A Pad")["path"], nullptr);
        }
    };
    const auto emptySlots = [this]
    {
        int n = 0;
        for (const auto& slot : manager->progChangeSlots)
            n += slot["assigned_patch"].toString() == "Empty" && slot["path"].toString().isEmpty() ? 1 : 0;
        return n;
    };

    struct Case
    {
        const char* what;
        std::function<void (VKJuce_UPB_Alert&)> answer;
        bool clears;
    };
    const Case cases[] = {
        { "Cancel", [] (VKJuce_UPB_Alert& a) { a.button2.triggerClick(); }, false },
        { "closed otherwise", [] (VKJuce_UPB_Alert& a) { a.closeAlert(); }, false },
        { "Clear", [] (VKJuce_UPB_Alert& a) { a.button1.triggerClick(); }, true },
    };
    for (const auto& c : cases)
    {
        assign();
        // Snapshot taken so that the cases which do not clear can check the slots are unchanged.
        const auto before = manager->progChangeSlots.createCopy();
        panel->deleteButton.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return newestAlert() != nullptr; }));
        auto* alert = newestAlert();
        EXPECT_EQ (alert->titleText, "WARNING");
        EXPECT_EQ (alert->messageText, "Clear all Program Change assignments?\nThis action cannot be undone.");
        EXPECT_EQ (alert->button1.getButtonText(), "Clear");
        EXPECT_EQ (alert->button2.getButtonText(), "Cancel");

        c.answer (*alert);
        ASSERT_TRUE (pumpUntil ([&] { return alerts.alerts.empty(); })) << c.what;

        if (c.clears)
        {
            EXPECT_EQ (emptySlots(), VKJuce_UniversalPatchManager::numProgramSlots);
            ASSERT_EQ (manager->progChangeSlots.getNumChildren(), VKJuce_UniversalPatchManager::numProgramSlots);
            // After clearing, the slots are named Slot1 to SlotN in order, and there are exactly
            // numProgramSlots of them.
            for (int i = 0; i < VKJuce_UniversalPatchManager::numProgramSlots; ++i)
                EXPECT_EQ (manager->progChangeSlots.getChild (i).getType().toString(), "Slot" + juce::String (i + 1));
        }
        else
        {
            EXPECT_TRUE (manager->progChangeSlots.isEquivalentTo (before)) << c.what;
        }
    }
}

TEST_F (PatchLibraryPanel, FavouriteAndAlphaChangesOfPatchRowsReachTheBrowserHooks)
{
    build();
    std::vector<std::pair<juce::String, int>> heardChanges;
    panel->onFavouriteChanged = [&] (bool on, juce::ValueTree& row) { heardChanges.push_back ({ "fav " + row.getType().toString(), on ? 1 : 0 }); };
    panel->onAlphaChanged = [&] (int alpha, juce::ValueTree& row) { heardChanges.push_back ({ "alpha " + row.getType().toString(), alpha }); };

    auto row = panel->patchList.listTree.getChildWithName ("A Pad");
    row.setProperty ("favourite", true, nullptr);
    row.setProperty ("favourite", false, nullptr);
    row.setProperty ("alpha", 5, nullptr);
    // Removing "alpha" reaches the hook as -1.
    row.removeProperty ("alpha", nullptr);
    // A change to any other property, such as "multidrag", reaches neither hook, so four changes
    // are expected, not five.
    row.setProperty ("multidrag", true, nullptr);

    const std::vector<std::pair<juce::String, int>> expected { { "fav A Pad", 1 }, { "fav A Pad", 0 }, { "alpha A Pad", 5 }, { "alpha A Pad", -1 } };
    EXPECT_EQ (heardChanges, expected);
}

TEST_F (PatchLibraryPanel, APatchLeavingTheLibraryKeepsTheSelectionsAndTheScrollPosition)
{
    // Enough patches in one collection to scroll.
    for (int i = 0; i < 40; ++i)
        krvtest::writePatch (userFolder(), "Many " + juce::String (i) + ".xml", krvtest::makePatch ("Many " + juce::String (i), "Beta"));
    libraryFile().deleteFile();
    manager = makeManager (holder);
    build ({ 0, 0, 1200, 400 });

    choose (panel->collectionList, "Beta");
    choose (panel->categoryList, "ALL");
    const auto rowsBefore = panel->patchList.getNumRows();
    auto* viewport = panel->patchList.getViewport();
    const auto range = viewport->getViewedComponent()->getHeight() - viewport->getViewHeight();
    ASSERT_GT (range, 100);
    viewport->setViewPosition (0, range / 2);

    ASSERT_TRUE (juce::File (node ("Many 3")["path"].toString()).deleteFile());
    // The file is deleted first, then the removal is announced to every listener, so the library
    // is read back without the file.
    library().listeners.call ([&] (VKJuce_UPB_MDL_Manager::Listener& l) { auto n = node ("Many 3"); l.nodeRemoved (n); });
    settle();

    EXPECT_FALSE (node ("Many 3").isValid()) << "the library was read back without the file";
    EXPECT_EQ (selectedTexts (panel->collectionList), joined ({ "Beta" }));
    EXPECT_EQ (panel->patchList.getNumRows(), rowsBefore - 1);
    EXPECT_FALSE (panel->patchList.listTree.getChildWithName ("Many 3").isValid());
    const auto newRange = viewport->getViewedComponent()->getHeight() - viewport->getViewHeight();
    // The scroll position keeps its proportion: half of the new, shorter range, within 2 pixels.
    EXPECT_NEAR (viewport->getViewPositionY(), juce::roundToInt (0.5 * newRange), 2.0);
}

TEST_F (PatchLibraryPanel, SearchFieldTakesTheBrowserStyleSheetsFont)
{
    struct LargeFontSheet : UPB_StyleSheet
    {
        juce::Font getCustomFont() override { return juce::Font (31.0f, juce::Font::italic); }
    };
    build();
    panel->patchHeader.searchBar.setText ("abc", false);

    VKJuce_UPB_LookAndFeel browserLook (std::make_unique<LargeFontSheet>());
    panel->setLookAndFeel (&browserLook);
    // Setting the browser's look-and-feel applies the sheet's custom font to the search field.
    EXPECT_EQ (panel->patchHeader.searchBar.getFont().getHeight(), 31.0f);
    EXPECT_TRUE (panel->patchHeader.searchBar.getFont().isItalic());

    // Another look-and-feel leaves the field alone.
    juce::LookAndFeel_V4 other;
    panel->setLookAndFeel (&other);
    // A look-and-feel of another kind keeps the font set earlier.
    EXPECT_EQ (panel->patchHeader.searchBar.getFont().getHeight(), 31.0f);
    panel->setLookAndFeel (nullptr);
}

TEST_F (PatchLibraryPanel, ALibraryFileThatCannotBeWrittenLosesNoPatchWhenOneLeaves)
{
    build();
    // The library file's folder cannot be made: a plain file stands in its way.
    auto blocker = scratch().getChildFile ("blocker");
    ASSERT_TRUE (blocker.create());
    // The path runs through a plain file, so the library file cannot be written.
    library().libraryFilePath = blocker.getChildFile ("library.vantik").getFullPathName();

    auto leaving = node ("B Bass");
    library().mdLib.removeChild (leaving, nullptr);
    panel->nodeRemoved (leaving);
    settle();

    // The write fails, but the other four patches stay in mdLib and in the patch list.
    EXPECT_EQ (library().mdLib.getNumChildren(), 4);
    EXPECT_EQ (patches(), joined ({ "A Pad", "C Lead", "d pad 2", "Init" }));
}

TEST_F (PatchLibraryPanel, ARescanRebuildsTheListsAndReportsWhatItFound)
{
    build();
    choose (panel->collectionList, "Beta");

    // A new patch in a new collection, and a second file of an existing patch.
    krvtest::writePatch (userFolder(), "Echo.xml", krvtest::makePatch ("Echo", "Gamma"));
    // A second file named "A Pad" in a subfolder is what the rescan reports as one duplicate.
    krvtest::writePatch (userFolder(), "Sub/A Pad copy.xml", krvtest::makePatch ("A Pad", "Alpha"));

    panel->refreshTask.startRescan (*manager);
    // The rescan runs as a task, so the test waits for it to finish and then for the lists to
    // settle.
    ASSERT_TRUE (pumpUntil ([&] { return ! panel->refreshTask.isTaskActive(); }));
    settle();

    EXPECT_EQ (texts (panel->collectionList.listTree), joined ({ "ALL", "Init", "Alpha", "Beta", "Gamma" }));
    // After the rescan the collection list offers Gamma, and its selection goes back to ALL,
    // dropping Beta.
    EXPECT_EQ (selectedTexts (panel->collectionList), joined ({ "ALL" })) << "starts again from ALL";
    EXPECT_TRUE (panel->patchList.listTree.getChildWithName ("Echo").isValid());

    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_TRUE (newestAlert()->messageText.startsWith ("1 duplicate patch(es) detected.")) << newestAlert()->messageText;
}
