// The patch list on a fixture library of real patch files: choosing and reloading patches,
// previous/next without wrapping, following the library's selection, favourites, the rows' icons,
// deleting to the trash (asked first; a failing trash keeps the patch), showing the file, and the
// program-change marks and drag data.

#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_PatchList.h"
#include "harness/PatchLibraryFixture.h"

#include <gtest/gtest.h>

using namespace krvgui;

namespace
{
class PatchList : public PatchLibraryFixture
{
protected:
    void SetUp() override
    {
        PatchLibraryFixture::SetUp();
        // Arp and Drone carry the favourite flag, and Bass 2 and Drone carry alpha values 1 and 0.
        // The row icon and sort tests read these fields back; the other three patches keep the
        // defaults.
        makeLibrary ({ { "Bass 10" }, { "Arp", "User", {}, {}, {}, {}, true }, { "Bass 2", "User", {}, {}, {}, {}, false, 1 },
                       { "Choir" }, { "Drone", "User", {}, {}, {}, {}, true, 0 } });
        // The list writes its selected rows into the gui tree under "patchLBState", which the
        // click test reads back.
        list = std::make_unique<VKJuce_UPB_PatchList> ("Patch_VT", gui, "patchLBState", *manager, &library(), alerts);
        list->listPosition = 1;
        // Forty rows tall, far more than the five patches, so the list builds a component for
        // every row and rowComponent can find each one.
        list->setSize (300, 40 * list->getRowHeight());
        // An empty filter, so every library patch becomes a row before the sort.
        fill ({});
        // Later tests address rows by these indices: Arp 0, Bass 2 1, Bass 10 2, Choir 3, Drone 4.
        // Bass 2 comes before Bass 10, so the order is not plain character order.
        list->sortPatchData (PatchSortType::AtoZ); // Arp, Bass 2, Bass 10, Choir, Drone
        // Lets the new list's queued updates run, so each test starts from a settled list.
        pump (10);
        // Added last, so the listener records only selections made by the tests, not those made
        // during setup.
        library().listeners.add (&heard);
    }

    void TearDown() override
    {
        // Removed first, while the library that notifies it still exists.
        library().listeners.remove (&heard);
        // The list holds the manager, library and alert manager it was built with, so it is
        // destroyed before the fixture tears them down.
        list.reset();
        PatchLibraryFixture::TearDown();
    }

    /** Fills the list as the library panel does, leaving out the given names (a filter). */
    void fill (juce::StringArray hidden)
    {
        // Rows are cleared first because setPatchData keeps the first data stored under a name, as
        // the sort test checks. Without this, hidden names would keep their rows and old values
        // would stay.
        list->listTree.removeAllChildren (nullptr);
        // The favourite flag is passed as an integer parsed from its text; a patch without an
        // alpha value gets -1.
        for (const auto& n : library().mdLib)
            if (! hidden.contains (n["name"].toString()))
                list->setPatchData (n["name"], n["path"], n["favourite"].toString().getIntValue(),
                                    n.hasProperty ("alpha") ? (int) n["alpha"] : -1);
    }

    // Row names in list order: each row is a child of listTree whose type is the patch name.
    juce::StringArray rows() const
    {
        juce::StringArray texts;
        for (const auto& child : list->listTree)
            texts.add (child.getType().toString());
        return texts;
    }

    // A point 60 pixels in, halfway down the row; with a row height of 20, row 2 gives y = 40 + 10
    // = 50.
    juce::Point<float> rowCentre (int row) const
    {
        return { 60.0f, (float) (row * list->getRowHeight() + list->getRowHeight() / 2) };
    }

    // Null when the row has no component or it is not a patch row; the tests guard this with
    // ASSERT_NE.
    PatchListboxRowComponent* rowComponent (int row)
    {
        return dynamic_cast<PatchListboxRowComponent*> (list->getComponentForRowNumber (row));
    }

    krvtest::LibraryListener heard;
    std::unique_ptr<VKJuce_UPB_PatchList> list;
};

// Modifier sets for plain left and right clicks through frameworkClick.
const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };

/** A press and release at the point as the framework delivers them: the release still carries the
    buttons that were held (a list row selects an already selected row, and opens menus, on release). */
void frameworkClick (juce::Component& root, juce::Point<float> p, juce::ModifierKeys mods)
{
    // getComponentAt descends to the deepest child under the point, so the row component, not the
    // list, receives the events. The assertion ends the helper when the point hits nothing.
    auto* c = root.getComponentAt (p.roundToInt());
    ASSERT_NE (c, nullptr);
    // The event position is given in the hit component's own coordinates.
    const auto local = c->getLocalPoint (&root, p);
    const auto now = juce::Time::getCurrentTime();
    // One event serves both press and release, so the release carries the same buttons as the
    // press.
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), local, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                              c, c, now, local, now, 1, false);
    c->mouseDown (e);
    c->mouseUp (e);
}
} // namespace

TEST_F (PatchList, ClickSelectsInTheLibraryAndAClickOnTheSelectedRowReloads)
{
    Mouse mouse (*list);
    // Row 2 is Bass 10 in the A to Z order.
    frameworkClick (*list, rowCentre (2), left);
    EXPECT_EQ (selectedPatch(), "Bass 10");
    EXPECT_EQ (heard.selected, juce::StringArray { "Bass 10" });
    EXPECT_EQ (list->getSelectedRow (0), 2);
    // The gui state holds the selected row indices as an array, here the single row 2.
    EXPECT_EQ ((*gui)["patchLBState"], juce::var (juce::Array<juce::var> { 2 }));

    // A click on the already selected row selects the patch in the library again, which is how it
    // reloads; the second entry in heard.selected shows it.
    frameworkClick (*list, rowCentre (2), left);
    EXPECT_EQ (heard.selected, (juce::StringArray { "Bass 10", "Bass 10" })) << "the same patch is selected again";

    int doubleClicks = 0;
    // Counts the list's double-click callback alongside the library selections.
    list->onDoubleClick = [&] { ++doubleClicks; };
    // Cleared so only the double click's selections are counted.
    heard.selected.clear();
    mouse.doubleClick (rowCentre (0));
    EXPECT_EQ (heard.selected, juce::StringArray { "Arp" }) << "a double click loads once";
    EXPECT_EQ (doubleClicks, 1);
}

TEST_F (PatchList, PreviousAndNextStepWithoutWrapping)
{
    // Each case starts the library at a patch, presses a key and names the patch expected
    // afterwards; the first two cases check the two ends of the list.
    struct Case { const char* current; int key; const char* expected; };
    const Case cases[] = {
        { "Arp", juce::KeyPress::upKey, "Arp" },       // first: no wrap
        { "Drone", juce::KeyPress::downKey, "Drone" }, // last: no wrap
        { "Bass 2", juce::KeyPress::downKey, "Bass 10" },
        { "Bass 10", juce::KeyPress::upKey, "Bass 2" },
    };
    for (auto c : cases)
    {
        // The selection comes from the library, and the list must move its own row to match.
        library().selectPatch (c.current, true);
        // The key counts as handled even at an end, where the selection does not move.
        EXPECT_TRUE (list->keyPressed (juce::KeyPress (c.key)));
        EXPECT_EQ (selectedPatch(), c.expected) << c.current;
        EXPECT_EQ (list->itemText (list->getSelectedRow (0)), c.expected) << "the list follows the library";
    }

    // In program-change mode Up and Down are not the list's.
    list->showProgChange = true;
    // Up is declined in this mode, while Right is still reported as handled.
    EXPECT_FALSE (list->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_TRUE (list->keyPressed (juce::KeyPress (juce::KeyPress::rightKey))) << "consumed though the focus stays";
}

TEST_F (PatchList, FilteredOutCurrentPatchBlocksPreviousAndNextAndShowsNoRow)
{
    // Choir is current but hidden by the filter, so after the refill no row is selected.
    library().selectPatch ("Choir", true);
    fill ({ "Choir" });
    list->sortPatchData (PatchSortType::AtoZ);
    EXPECT_EQ (list->getNumSelectedRows(), 0);

    // With no current row in the list, neither step has a starting point, so the library keeps
    // Choir.
    list->selectNext (false);
    list->selectPrev (false);
    EXPECT_EQ (selectedPatch(), "Choir");
}

TEST_F (PatchList, RowsKeepTheirFirstDataAndSortByEveryOrder)
{
    // Arp already has a row; a second setPatchData for it neither changes its path nor adds the
    // alpha.
    const auto firstPath = list->listTree.getChildWithName ("Arp")["path"].toString();
    list->setPatchData ("Arp", "/elsewhere/Arp.xml", 0, 3);
    EXPECT_EQ (list->listTree.getChildWithName ("Arp")["path"].toString(), firstPath);
    EXPECT_FALSE (list->listTree.getChildWithName ("Arp").hasProperty ("alpha"));

    struct Case { int sort; juce::StringArray expected; };
    // Fav puts the favourites Arp and Drone first. Alpha puts the patches with an alpha ahead,
    // ordered by that value (Drone 0, Bass 2 1). Within each group the rest follow A to Z.
    const Case cases[] = {
        { PatchSortType::AtoZ, { "Arp", "Bass 2", "Bass 10", "Choir", "Drone" } },
        { PatchSortType::ZtoA, { "Drone", "Choir", "Bass 10", "Bass 2", "Arp" } },
        { PatchSortType::Fav, { "Arp", "Drone", "Bass 2", "Bass 10", "Choir" } },
        { PatchSortType::Alpha, { "Drone", "Bass 2", "Arp", "Bass 10", "Choir" } },
    };
    for (const auto& c : cases)
    {
        list->sortPatchData (c.sort);
        // The sort type is streamed as its number when a case fails.
        EXPECT_EQ (rows(), c.expected) << c.sort;
    }
}

TEST_F (PatchList, RowIconsHeartStateTintAndHitArea)
{
    // Pumping after the selection lets the rows update to show it.
    library().selectPatch ("Bass 2", true);
    pump (20);
    auto* selectedRow = rowComponent (1); // Bass 2: alpha 1, not a favourite, selected
    auto* favouriteRow = rowComponent (0); // Arp: favourite
    ASSERT_NE (selectedRow, nullptr);
    ASSERT_NE (favouriteRow, nullptr);

    // The alpha button shows only on a row with an alpha value: Bass 2 has one, Arp has none.
    EXPECT_TRUE (selectedRow->alphaButton.isVisible());
    EXPECT_FALSE (favouriteRow->alphaButton.isVisible());
    EXPECT_TRUE (favouriteRow->favButton.getToggleState());
    EXPECT_FALSE (selectedRow->favButton.getToggleState());
    EXPECT_TRUE (selectedRow->isSelectedRow);

    // The heart reacts only in the middle 55 % of its width.
    auto& heart = favouriteRow->favButton;
    // With a width of 40, 55 % is 22 pixels, leaving 9 on each side: x 9 to 30 hits, while 0 to 8
    // and 31 to 39 miss.
    heart.setSize (40, 30);
    struct Case { int x; bool hit; };
    for (auto c : { Case { 0, false }, Case { 8, false }, Case { 9, true }, Case { 30, true }, Case { 31, false }, Case { 39, false } })
        EXPECT_EQ (heart.hitTest (c.x, 10), c.hit) << c.x;
    // y 30 lies just below the 30-pixel height, so even the middle column misses there.
    EXPECT_FALSE (heart.hitTest (20, 30));

    // A click on the heart writes the flag into the row (the library panel writes it to the file).
    heart.triggerClick();
    pump (20);
    EXPECT_FALSE (heart.getToggleState());
    EXPECT_EQ (list->listTree.getChildWithName ("Arp")["favourite"], juce::var (false));
}

TEST_F (PatchList, DeleteAsksFirstThenMovesTheFileToTheTrashAndDropsThePatch)
{
    // The recorders capture popup menus and desktop actions (trash, reveal). This lets the test
    // choose menu items and read back which files were handled.
    MenuRecorder menus;
    DesktopRecorder desktop;
    // Records the names of nodes the library removes, showing that the patch leaves the library
    // after the trash.
    struct Removed : VKJuce_UPB_MDL_Manager::Listener
    {
        void nodeRemoved (juce::ValueTree& n) override { names.add (n["name"].toString()); }
        juce::StringArray names;
    } removed;
    library().listeners.add (&removed);
    // Taken before the delete, while the Choir node still holds the path.
    const auto file = juce::File (node ("Choir")["path"].toString());

    Mouse mouse (*list);
    // Row 3 is Choir; the right button opens the row's menu on release.
    frameworkClick (*list, rowCentre (3), right);
    ASSERT_TRUE (menus.choose ("Delete Patch"));
    ASSERT_NE (newestAlert(), nullptr);
    EXPECT_EQ (newestAlert()->titleText, "DELETE PATCH");
    EXPECT_TRUE (desktop.trashed.isEmpty()) << "nothing happens before the answer";

    newestAlert()->button2.triggerClick(); // Cancel
    // Lets the cancelled question close before checking that nothing was trashed.
    pump (30);
    EXPECT_TRUE (desktop.trashed.isEmpty());
    EXPECT_TRUE (node ("Choir").isValid());

    frameworkClick (*list, rowCentre (3), right);
    ASSERT_TRUE (menus.choose ("Delete Patch"));
    // button1 confirms. The removal completes later, so the test waits for the listener instead of
    // checking at once.
    newestAlert()->button1.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! removed.names.isEmpty(); }));
    EXPECT_EQ (desktop.trashed, juce::Array<juce::File> { file });
    EXPECT_FALSE (node ("Choir").isValid());
    EXPECT_EQ (removed.names, juce::StringArray { "Choir" });
    // Removed while the local listener is still alive.
    library().listeners.remove (&removed);
}

TEST_F (PatchList, FailingTrashIsReportedAndThePatchStays)
{
    MenuRecorder menus;
    DesktopRecorder desktop;
    // Makes the recorded trash request report failure.
    desktop.succeed = false;
    const auto file = juce::File (node ("Choir")["path"].toString());

    Mouse mouse (*list);
    frameworkClick (*list, rowCentre (3), right);
    ASSERT_TRUE (menus.choose ("Delete Patch"));
    newestAlert()->button1.triggerClick();
    // The failure shows as a new "WARNING" alert; the test waits for it before checking that one
    // trash attempt was made and that node and file remain.
    ASSERT_TRUE (pumpUntil ([&] { return newestAlert() != nullptr && newestAlert()->titleText == "WARNING"; }));
    EXPECT_EQ (desktop.trashed.size(), 1);
    EXPECT_TRUE (node ("Choir").isValid());
    EXPECT_TRUE (file.existsAsFile());
}

TEST_F (PatchList, DeleteMovesThePatchIntoTheRealTrashOfTheUser)
{
    // The production desktop actions under a temporary home without a trash yet.
    MenuRecorder menus;
    // The temporary path is made into a directory and used as the home, so the real trash lands
    // under it.
    const juce::TemporaryFile home;
    ASSERT_TRUE (home.getFile().createDirectory());
    const auto oldHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    // POSIX setenv with overwrite set replaces HOME for the production desktop code.
    setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);

    const auto file = juce::File (node ("Drone")["path"].toString());
    Mouse mouse (*list);
    // Row 4 is Drone.
    frameworkClick (*list, rowCentre (4), right);
    ASSERT_TRUE (menus.choose ("Delete Patch"));
    newestAlert()->button1.triggerClick();
    // The wait's result is kept so HOME can be restored right after it, whatever the result,
    // before any expectation runs.
    const auto ok = pumpUntil ([&] { return ! node ("Drone").isValid(); });

    setenv ("HOME", oldHome.toRawUTF8(), 1);
    EXPECT_TRUE (ok);
    EXPECT_FALSE (file.exists());
    // The freedesktop trash puts a trashed file, under its own name, in .local/share/Trash/files
    // of the home.
    EXPECT_TRUE (home.getFile().getChildFile (".local/share/Trash/files/Drone.xml").existsAsFile());
    // Removes the temporary home together with its trash.
    home.getFile().deleteRecursively();
}

TEST_F (PatchList, ShowPatchFileRevealsOnlyAnExistingFile)
{
    MenuRecorder menus;
    DesktopRecorder desktop;
    Mouse mouse (*list);

    // Arp's original path, before the loop below changes it.
    const auto file = juce::File (list->listTree.getChildWithName ("Arp")["path"].toString());
    frameworkClick (*list, rowCentre (0), right);
    ASSERT_TRUE (menus.choose ("Show Patch File"));
    EXPECT_EQ (desktop.revealed, juce::Array<juce::File> { file });

    // An empty path and one naming a file that does not exist. For each, the menu item is still
    // chosen, yet the revealed count stays at the one from the first choice.
    for (auto path : { juce::String(), userFolder().getChildFile ("gone.xml").getFullPathName() })
    {
        list->listTree.getChildWithName ("Arp").setProperty ("path", path, nullptr);
        frameworkClick (*list, rowCentre (0), right);
        ASSERT_TRUE (menus.choose ("Show Patch File"));
    }
    EXPECT_EQ (desktop.revealed.size(), 1);
}

TEST_F (PatchList, ProgramChangeMarksAndDragData)
{
    library().selectPatch ("Bass 2", true);
    // In program-change mode, clicks mark rows for dragging instead of loading patches.
    list->showProgChange = true;
    // The flag is set only around deselectAllRows; the library still has Bass 2 afterwards, as the
    // marking checks show.
    list->suppressRowSelected = true;
    list->deselectAllRows();
    list->suppressRowSelected = false;
    // Rebuilds the rows with the cleared selection and the new mode.
    list->updateContent();
    pump (20);

    // Names of the rows whose "multidrag" property is set, in list order.
    const auto marks = [this]
    {
        juce::StringArray m;
        for (const auto& child : list->listTree)
            if ((bool) child["multidrag"])
                m.add (child.getType().toString());
        return m;
    };
    const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier };
    const juce::ModifierKeys command { juce::ModifierKeys::commandModifier | juce::ModifierKeys::leftButtonModifier };

    Mouse mouse (*list);
    // mouse.down returns the component that took the press, here the row component itself.
    EXPECT_EQ (mouse.down (rowCentre (2)), rowComponent (2)) << "in this mode the row takes its presses";
    mouse.up (rowCentre (2));
    EXPECT_EQ (marks(), juce::StringArray { "Bass 10" });
    EXPECT_EQ (selectedPatch(), "Bass 2") << "marking loads nothing";

    list->setAllMultiDragFalse();
    // With no anchor, shift marks from row 0 through the clicked row 2.
    mouse.click (rowCentre (2), shift); // nothing marked: from the top
    EXPECT_EQ (marks(), (juce::StringArray { "Arp", "Bass 2", "Bass 10" }));

    // Command toggles Bass 2 off and makes row 1 the anchor for the next shift click.
    mouse.click (rowCentre (1), command); // toggles one row
    EXPECT_EQ (marks(), (juce::StringArray { "Arp", "Bass 10" }));
    // Shift marks rows 1 to 4; Arp stays marked, so all five rows are marked.
    mouse.click (rowCentre (4), shift); // from the anchor (row 1) down
    EXPECT_EQ (marks(), (juce::StringArray { "Arp", "Bass 2", "Bass 10", "Choir", "Drone" }));

    // Sorted copies of the marked rows, whatever the marking order.
    list->setAllMultiDragFalse();
    // Marked in the order Drone, Arp, Bass 10; under ZtoA the copies come back as Drone, Bass 10,
    // Arp.
    for (int row : { 4, 0, 2 })
        mouse.click (rowCentre (row), command);
    list->sortType = PatchSortType::ZtoA;
    const auto sorted = list->getSortedMultiDragChildren();
    EXPECT_EQ (sorted.getType().toString(), "multidragVT");
    ASSERT_EQ (sorted.getNumChildren(), 3);
    EXPECT_EQ (sorted.getChild (0).getType().toString(), "Drone");
    EXPECT_EQ (sorted.getChild (2).getType().toString(), "Arp");
    // Restored so the row indices below keep the A to Z order.
    list->sortType = PatchSortType::AtoZ;

    // Dragging an unmarked row while others are marked starts nothing; a marked one carries the group.
    auto* unmarked = rowComponent (1);
    // dragDescription is read back to see what the drag carries.
    unmarked->mouseDrag (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                           unmarked, unmarked, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false));
    EXPECT_EQ (unmarked->dragDescription, "ProgramChange");
    auto* marked = rowComponent (2);
    marked->mouseDrag (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                         marked, marked, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false));
    EXPECT_EQ (marked->dragDescription, "ProgramChangeMulti");
    // What a program-change slot reads of the dragged row: the patch name and its file.
    EXPECT_EQ (marked->node.getType().toString(), "Bass 10");
    EXPECT_EQ (marked->node["path"].toString(), node ("Bass 10")["path"].toString());

    // One marked row drags alone.
    list->setAllMultiDragFalse();
    // A plain click marks Choir alone.
    mouse.click (rowCentre (3));
    rowComponent (3)->mouseDrag (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                                   0.0f, rowComponent (3), rowComponent (3), juce::Time::getCurrentTime(), {},
                                                   juce::Time::getCurrentTime(), 1, false));
    EXPECT_EQ (rowComponent (3)->dragDescription, "ProgramChange");

    // Leaving the mode selects the current patch's row again.
    list->showProgChange = false;
    // After this call with an empty argument, the list selects row 1, Bass 2, the library's
    // current patch.
    list->updatePaintedPatchRow ({});
    EXPECT_EQ (list->getSelectedRow (0), 1);
}
