// The browser's tag lists: filling and sorting, selection by clicks ("ALL" dropped and restored),
// the rows kept in "GUIProperties", keys, and the Collection list's popup with its rename checks.

#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_List.h"
#include "harness/PatchLibraryFixture.h"

#include <gtest/gtest.h>

using namespace krvgui;

namespace
{
// Every test in this group runs over a library made with no patches, so the only rows a list ever
// shows are the ones the test itself adds through setDataList or setData.
class TagList : public PatchLibraryFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first and makeLibrary comes after it, with an empty list.
        PatchLibraryFixture::SetUp();
        makeLibrary ({});
    }

    // The defaults build a category list whose selection is stored under "catLBState" in gui; the
    // collection tests pass "Col_VT" and "colLBState" instead. Multiple selection is switched on
    // so that command-clicks add rows to the selection. The 200 x 400 size gives the rows real
    // bounds, which clickRow needs to hit them.
    std::unique_ptr<VKJuce_UPB_List> makeList (const char* type = "Cat_VT", const char* key = "catLBState")
    {
        auto list = std::make_unique<VKJuce_UPB_List> (juce::Identifier (type), gui, juce::Identifier (key), *manager, &library(), alerts);
        list->setMultipleSelectionEnabled (true);
        list->setSize (200, 400);
        return list;
    }

    /** Clicks the middle of a row of the list. */
    static void clickRow (VKJuce_UPB_List& list, int row, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        Mouse mouse (list);
        // The click lands at x 50, halfway down the row. With a row height of 20, row 3 is clicked
        // at y = 3 x 20 + 10 = 70.
        mouse.click ({ 50.0f, (float) (row * list.getRowHeight() + list.getRowHeight() / 2) }, mods);
    }

    // Gives the type names of listTree's children in tree order, which is the order the sort tests
    // compare.
    static juce::StringArray rows (const VKJuce_UPB_List& list)
    {
        juce::StringArray texts;
        for (const auto& child : list.listTree)
            texts.add (child.getType().toString());
        return texts;
    }

    // Only children whose "selected" property is true are listed, still in tree order, so they can
    // be compared with the rows a click chose.
    static juce::StringArray selectedItems (const VKJuce_UPB_List& list)
    {
        juce::StringArray texts;
        for (const auto& child : list.listTree)
            if ((bool) child["selected"])
                texts.add (child.getType().toString());
        return texts;
    }

    // The command modifier makes a click toggle one row in or out of the selection instead of
    // replacing the selection.
    const juce::ModifierKeys command { juce::ModifierKeys::commandModifier | juce::ModifierKeys::leftButtonModifier };
};
} // namespace

// setDataList puts "ALL" first, leaves out "Init", sorts the rest ascending and selects "ALL". The
// ZtoA sort keeps "ALL" at row 0. setData skips a name already listed and appends a new one at the
// end without sorting again.
TEST_F (TagList, FillingListsAllFirstWithoutInitSortedAndSelected)
{
    auto list = makeList();
    list->setDataList ({ "Pads", "Init", "Bass" });
    EXPECT_EQ (rows (*list), (juce::StringArray { "ALL", "Bass", "Pads" }));
    EXPECT_EQ (selectedItems (*list), juce::StringArray { "ALL" });
    EXPECT_TRUE (list->isRowSelected (0));

    list->sortData (PatchSortType::ZtoA);
    EXPECT_EQ (rows (*list), (juce::StringArray { "ALL", "Pads", "Bass" }));
    EXPECT_EQ (list->sortType, PatchSortType::ZtoA);

    list->setData ("Bass"); // listed already
    list->setData ("Arp");
    EXPECT_EQ (rows (*list), (juce::StringArray { "ALL", "Pads", "Bass", "Arp" }));
}

// A list with no rows must not schedule further async updates after handling one, and it must
// select nothing.
TEST_F (TagList, AnEmptyListsUpdateSettles)
{
    auto list = makeList();
    list->triggerAsyncUpdate();
    ASSERT_TRUE (pumpUntil ([&] { return ! list->isUpdatePending(); }));
    pump (20);
    EXPECT_FALSE (list->isUpdatePending()) << "an empty list does not keep asking for updates";
    EXPECT_EQ (list->getNumSelectedRows(), 0);
}

// The requested sort type is ignored for the collection list. Rows follow "colOrder", where "Init"
// holds 0, and "User" goes last. The list's own sortType stays AtoZ.
TEST_F (TagList, CollectionListAlwaysSortsInCollectionOrder)
{
    auto list = makeList ("Col_VT", "colLBState");
    for (auto name : { "ALL", "User", "Init", "Acid" })
        list->setData (name);
    list->sortType = PatchSortType::AtoZ;
    list->sortData (PatchSortType::ZtoA);
    EXPECT_EQ (rows (*list), (juce::StringArray { "ALL", "Init", "Acid", "User" }));
    EXPECT_EQ (list->sortType, PatchSortType::AtoZ);
    EXPECT_EQ ((int) list->listTree.getChildWithName ("Init")["colOrder"], 0);
}

TEST_F (TagList, ClicksChooseItemsDropAllAndFallBackToAll)
{
    auto list = makeList();
    // After sorting, rows are ALL 0, Bass 1, Keys 2, Pads 3, so the row numbers below refer to
    // these items.
    list->setDataList ({ "Bass", "Pads", "Keys" }); // ALL, Bass, Keys, Pads
    pump (10);

    clickRow (*list, 3, command); // Pads
    EXPECT_EQ (selectedItems (*list), juce::StringArray { "Pads" });
    EXPECT_FALSE (list->isRowSelected (0));

    clickRow (*list, 1, command); // and Bass
    EXPECT_EQ (selectedItems (*list), (juce::StringArray { "Bass", "Pads" }));
    // The saved state is the selected row indices, here rows 1 and 3, not the item names.
    EXPECT_EQ ((*gui)["catLBState"], juce::var (juce::Array<juce::var> { 1, 3 }));

    clickRow (*list, 0); // ALL
    EXPECT_EQ (selectedItems (*list), juce::StringArray { "ALL" });
    EXPECT_EQ ((*gui)["catLBState"], juce::var (juce::Array<juce::var> { 0 }));

    clickRow (*list, 3, command); // Pads alone
    // Toggling off the only selected item leaves the selection empty, and the list falls back to
    // selecting "ALL" (row 0).
    clickRow (*list, 3, command); // toggled off: nothing left, back to ALL
    EXPECT_EQ (selectedItems (*list), juce::StringArray { "ALL" });
    EXPECT_TRUE (list->isRowSelected (0));
}

// Up on row 0 and Down on the last row (3) both leave the selection where it was, yet the key is
// still reported as handled.
TEST_F (TagList, KeysStepThroughRowsAndStopAtTheEnds)
{
    auto list = makeList();
    list->setDataList ({ "A", "B", "C" }); // ALL, A, B, C

    struct Case { int from; int key; int expected; };
    const Case cases[] = {
        { 1, juce::KeyPress::upKey, 0 }, { 0, juce::KeyPress::upKey, 0 }, { 2, juce::KeyPress::upKey, 1 },
        { 3, juce::KeyPress::downKey, 3 }, { 1, juce::KeyPress::downKey, 2 },
    };
    for (auto c : cases)
    {
        // Each case starts from the single row it names, so the key press is checked from a known
        // selection.
        list->setToValue (c.from, true);
        EXPECT_TRUE (list->keyPressed (juce::KeyPress (c.key)));
        EXPECT_EQ (list->getSelectedRows().size(), 1);
        EXPECT_EQ (list->getSelectedRow (0), c.expected) << c.from << " key " << c.key;
    }

    // Left and Right are consumed even where the focus cannot move on.
    list->listPosition = -1;
    // Even with listPosition at -1, Left is still reported as handled; a letter key is not.
    EXPECT_TRUE (list->keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_FALSE (list->keyPressed (juce::KeyPress ('a')));
}

TEST_F (TagList, PopupOnlyForRealItemsAndRenameDisabledOnInit)
{
    MenuRecorder menus;
    auto list = makeList ("Col_VT", "colLBState");
    list->initListPopup();
    for (auto name : { "ALL", "Init", "Acid" })
        list->setData (name);
    // Sorting puts the rows in the order ALL, Init, Acid, which the right-clicks on rows 0, 1 and
    // 2 below depend on.
    list->sortData (1);
    pump (10);

    clickRow (*list, 0, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (menus.getNumShown(), 0) << "no popup on ALL";

    clickRow (*list, 1, juce::ModifierKeys::rightButtonModifier); // Init
    ASSERT_EQ (menus.getNumShown(), 1);
    EXPECT_EQ (menus.itemTexts(), (juce::StringArray { "Export", "Rename" }));
    // choose returns false because Rename is disabled for Init, even though the item appears in
    // the menu.
    EXPECT_FALSE (menus.choose ("Rename")) << "Init keeps its name";

    juce::String exported;
    list->onExport = [&] (juce::String name) { exported = name; };
    clickRow (*list, 2, juce::ModifierKeys::rightButtonModifier); // Acid
    EXPECT_TRUE (menus.choose ("Export"));
    EXPECT_EQ (exported, "Acid");
}

// Only the first case is accepted. An empty name, spaces only, a comma, "Init", the current name,
// an existing collection and "ALL" are each refused with a WARNING alert.
TEST_F (TagList, RenameAcceptsANewNameAndRefusesNamesThatCannotBeACollection)
{
    struct Case
    {
        const char* what;
        juce::String entered;
        bool accepted;
    };
    const Case cases[] = {
        { "a new name", "Acid Lines", true },
        { "empty", "", false },
        { "spaces only", "   ", false },
        { "a comma", "Acid, Lines", false },
        { "the factory collection", "Init", false },
        { "the same name", "Acid", false },
        { "another collection (would merge)", "User", false },
        { "the no-filter row", "ALL", false },
    };

    for (const auto& c : cases)
    {
        // A new recorder and list for each case, so that neither a menu nor a rename from an
        // earlier case can affect this one.
        MenuRecorder menus;
        auto list = makeList ("Col_VT", "colLBState");
        list->initListPopup();
        for (auto name : { "ALL", "Acid", "User" })
            list->setData (name);
        pump (10);

        juce::StringArray renames;
        // Each accepted rename is recorded as "new<-old".
        list->onRename = [&] (juce::Identifier newName, juce::Identifier oldName) { renames.add (newName.toString() + "<-" + oldName.toString()); };

        clickRow (*list, 1, juce::ModifierKeys::rightButtonModifier); // Acid
        ASSERT_TRUE (menus.choose ("Rename")) << c.what;
        auto* alert = newestAlert();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->titleText, "RENAME COLLECTION");
        EXPECT_EQ (alert->messageText, "Enter a new name.");
        ASSERT_NE (alert->textEntry, nullptr);
        EXPECT_EQ (alert->textEntry->getText(), "Acid");

        alert->textEntry->setText (c.entered, true);
        alert->button1.triggerClick();
        // The wait ends on either outcome: the rename callback fired, or the newest alert is a
        // WARNING.
        ASSERT_TRUE (pumpUntil ([&] {
            return ! renames.isEmpty() || (newestAlert() != nullptr && newestAlert()->titleText == "WARNING");
        })) << c.what;
        // renameText keeps what was entered whether the rename was accepted or refused.
        EXPECT_EQ (list->renameText, c.entered);

        if (c.accepted)
            EXPECT_EQ (renames, juce::StringArray { c.entered + "<-Acid" }) << c.what;
        else
        {
            EXPECT_TRUE (renames.isEmpty()) << c.what;
            auto* warning = newestAlert();
            ASSERT_NE (warning, nullptr) << c.what;
            EXPECT_EQ (warning->titleText, "WARNING") << c.what;
        }
        // Clearing the alerts means newestAlert in the next case only sees alerts from that case.
        alerts.alerts.clear();
    }
}

TEST_F (TagList, RenameCancelledChangesNothing)
{
    MenuRecorder menus;
    auto list = makeList ("Col_VT", "colLBState");
    list->initListPopup();
    for (auto name : { "ALL", "Acid" })
        list->setData (name);
    pump (10);

    bool renamed = false;
    list->onRename = [&] (juce::Identifier, juce::Identifier) { renamed = true; };
    clickRow (*list, 1, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (menus.choose ("Rename"));
    newestAlert()->textEntry->setText ("Other", true);
    // button2 cancels the dialog, so the entered "Other" must never reach onRename.
    newestAlert()->button2.triggerClick();
    pump (50);
    EXPECT_FALSE (renamed);
    EXPECT_EQ (rows (*list), (juce::StringArray { "ALL", "Acid" }));
}
