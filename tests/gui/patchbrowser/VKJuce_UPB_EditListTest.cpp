// The save dialog's tag lists: items gathered from the library's patches, "NO TAG" first and as
// the fallback, the ten-tag limit, keys, and the choice brought back after a rebuild.

#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_EditList.h"
#include "harness/PatchLibraryFixture.h"

#include <gtest/gtest.h>

using namespace krvgui;

namespace
{
// Builds edit lists over the fixture library and reads back both sides of a selection: what the
// list box reports through its row API, and what the list writes into the "selected" properties of
// its listTree children.
class EditList : public PatchLibraryFixture
{
protected:
    // The multi flag sets three things together: the list's own multiTag field, multiple selection
    // and click-to-toggle. They must agree, or clicks would replace the selection instead of
    // adding to it. The 700-pixel height leaves every row of these small libraries on screen, so
    // clicking by row index lands on a real row.
    std::unique_ptr<VKJuce_UPB_EditList> makeList (const char* type, bool multi)
    {
        auto list = std::make_unique<VKJuce_UPB_EditList> (juce::Identifier (type), *manager, &library());
        list->multiTag = multi;
        list->setMultipleSelectionEnabled (multi);
        list->setClickingTogglesRowSelection (multi);
        list->setSize (200, 700);
        return list;
    }

    // Clicks the vertical middle of the row. With row height h, row 2 is clicked at y = 2h + h/2
    // and x = 50, which is inside the 200-wide list. The default is a plain left click; callers
    // pass the command modifier to toggle a row off.
    static void clickRow (VKJuce_UPB_EditList& list, int row, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        Mouse mouse (list);
        mouse.click ({ 50.0f, (float) (row * list.getRowHeight() + list.getRowHeight() / 2) }, mods);
    }

    // The texts are the types of the listTree children in order, which is the order the rows are
    // shown in.
    static juce::StringArray rows (const VKJuce_UPB_EditList& list)
    {
        juce::StringArray texts;
        for (const auto& child : list.listTree)
            texts.add (child.getType().toString());
        return texts;
    }

    // Keeps only children whose "selected" property converts to true; a child without that
    // property counts as unflagged.
    static juce::StringArray flagged (const VKJuce_UPB_EditList& list)
    {
        juce::StringArray texts;
        for (const auto& child : list.listTree)
            if ((bool) child["selected"])
                texts.add (child.getType().toString());
        return texts;
    }
};
} // namespace

// Three patches give each list its items. Types split "Bass,Init,", "Bass,Lead," and "Arp," into
// Arp, Bass and Lead: Bass appears once and Init is dropped. Collections Init, Acid and User give
// Acid and User. Categories Keys, Bass and an empty one give Bass and Keys, since the empty value
// adds no row. Every list starts with NO TAG and sorts the rest after it.
TEST_F (EditList, ItemsComeFromThePatchesWithoutInitAndNoTagFirst)
{
    makeLibrary ({ { "One", "Init", "Keys", "Bass,Init," }, { "Two", "Acid", "Bass", "Bass,Lead," }, { "Three", "User", "", "Arp," } });

    auto types = makeList ("Edit_Type_VT", true);
    types->setDataList (library().mdLib, "types", true);
    EXPECT_EQ (rows (*types), (juce::StringArray { "NO TAG", "Arp", "Bass", "Lead" }));

    auto collections = makeList ("Edit_Col_VT", false);
    collections->setDataList (library().mdLib, "collection", false);
    EXPECT_EQ (rows (*collections), (juce::StringArray { "NO TAG", "Acid", "User" }));

    auto categories = makeList ("Edit_Cat_VT", false);
    categories->setDataList (library().mdLib, "category", false);
    EXPECT_EQ (rows (*categories), (juce::StringArray { "NO TAG", "Bass", "Keys" }));
}

// Twelve tags make rows 1 to 12 after NO TAG. Clicking rows 1 to 11 tries to pick eleven tags. The
// click on row 11 (Tag10) is refused, so both the list box and the flags stay at ten.
TEST_F (EditList, TenTagsAtMostAndNoTagClearsThem)
{
    juce::String types;
    // Padding to two digits (Tag00 … Tag11) makes the sorted order match the loop order, so row r
    // holds Tag(r-1).
    for (int i = 0; i < 12; ++i)
        types << "Tag" << juce::String (i).paddedLeft ('0', 2) << ",";
    makeLibrary ({ { "Many", "User", "", types } });
    auto list = makeList ("Edit_Type_VT", true);
    list->setDataList (library().mdLib, "types", true);
    pump (10);

    for (int row = 1; row <= 11; ++row)
        clickRow (*list, row);
    EXPECT_EQ (list->getNumSelectedRows(), 10);
    EXPECT_FALSE (list->isRowSelected (11)) << "the eleventh tag is refused";
    EXPECT_EQ (flagged (*list).size(), 10);
    EXPECT_FALSE (flagged (*list).contains ("Tag10"));

    // Choosing NO TAG in a multi-tag list drops every other tag, in the row selection and in the
    // flags alike.
    clickRow (*list, 0); // NO TAG
    EXPECT_EQ (list->getNumSelectedRows(), 1);
    EXPECT_TRUE (list->isRowSelected (0));
    EXPECT_EQ (flagged (*list), juce::StringArray { "NO TAG" });
}

// When the last tag is removed by a click, NO TAG is selected at once. When the selection is
// emptied by code, the fallback comes only on a later refresh, so the test waits for it.
TEST_F (EditList, ListLeftWithoutATagFallsBackToNoTag)
{
    makeLibrary ({ { "One", "User", "", "Keys,Bass," } });
    auto list = makeList ("Edit_Type_VT", true);
    list->setDataList (library().mdLib, "types", true); // NO TAG, Bass, Keys
    pump (10);

    clickRow (*list, 2); // Keys
    EXPECT_EQ (flagged (*list), juce::StringArray { "Keys" });
    // A command click toggles Keys off, the only tag chosen, which leaves nothing selected and
    // triggers the fallback.
    clickRow (*list, 2, juce::ModifierKeys (juce::ModifierKeys::commandModifier | juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (list->isRowSelected (0));
    EXPECT_EQ (list->getNumSelectedRows(), 1);
    EXPECT_EQ (flagged (*list), juce::StringArray { "NO TAG" });

    // Emptied by code: the next refresh falls back to NO TAG.
    clickRow (*list, 1);
    // deselectAllRows bypasses the click handling, so the NO TAG fallback does not follow right
    // away; pumpUntil waits for it.
    list->deselectAllRows();
    EXPECT_TRUE (pumpUntil ([&] { return list->isRowSelected (0); }));
    // The fallback also clears the flag of Bass, the tag that was chosen before the code emptied
    // the list.
    EXPECT_FALSE ((bool) list->listTree.getChildWithName ("Bass")["selected"]);
}

// In a single-selection list of NO TAG, A and B, up from row 1 reaches row 0, down from row 1
// reaches row 2, and down from the last row stays on it. keyPressed reports the key as handled in
// all three cases, including at the end.
TEST_F (EditList, UpAndDownStopAtTheEnds)
{
    makeLibrary ({ { "One", "User", "A" }, { "Two", "User", "B" } }); // NO TAG, A, B
    auto list = makeList ("Edit_Cat_VT", false);
    list->setDataList (library().mdLib, "category", false);
    pump (10);

    struct Case { int from; int key; int expected; };
    for (auto c : { Case { 1, juce::KeyPress::upKey, 0 }, Case { 2, juce::KeyPress::downKey, 2 }, Case { 1, juce::KeyPress::downKey, 2 } })
    {
        list->selectRow (c.from);
        EXPECT_TRUE (list->keyPressed (juce::KeyPress (c.key)));
        EXPECT_EQ (list->getSelectedRow (0), c.expected) << c.from;
    }
}

// Rows 1 and 3 (Bass, Pad) are clicked, so selectedTags holds them in row order. The patch node is
// then edited directly and the list rebuilt, which checks that the selection is restored by tag
// name rather than by row index.
TEST_F (EditList, RebuildBringsBackTheChosenTagsWithoutTouchingFlags)
{
    makeLibrary ({ { "One", "User", "", "Bass,Lead,Pad," } });
    auto list = makeList ("Edit_Type_VT", true);
    list->setDataList (library().mdLib, "types", true); // NO TAG, Bass, Lead, Pad
    pump (10);
    clickRow (*list, 1);
    clickRow (*list, 3);
    EXPECT_EQ (list->selectedTags, (juce::StringArray { "Bass", "Pad" }));

    // Lead leaves the library; Bass and Pad come back selected at their new rows.
    node ("One").setProperty ("types1", juce::var(), nullptr);
    node ("One").setProperty ("types0", "Arp", nullptr);
    node ("One").setProperty ("types3", "Bass", nullptr);
    list->setDataList (library().mdLib, "types", true); // NO TAG, Arp, Bass, Pad
    list->updatePaintedRows();
    // Two rows are selected, Bass at 2 and Pad at 3, which are their new positions. The rebuilt
    // children still carry no "selected" property, so the selection is restored without writing
    // flags.
    EXPECT_EQ (list->getSelectedRows().size(), 2);
    EXPECT_TRUE (list->isRowSelected (2));
    EXPECT_TRUE (list->isRowSelected (3));
    EXPECT_TRUE (flagged (*list).isEmpty()) << "the new items carry no flags";
}
