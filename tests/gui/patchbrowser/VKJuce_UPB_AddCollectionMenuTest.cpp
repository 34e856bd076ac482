// The directories page: row texts, adding, inserting, removing and resetting directories with the
// rules for duplicates and subfolders, the row menu (remove, show folder, file count) and the
// opening snapshot.

#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_AddCollectionMenu.h"
#include "harness/GuiHarness.h"

#include <gtest/gtest.h>

namespace
{
// Builds a single click at the component's origin with the given modifiers. That is enough for
// listBoxItemClicked to tell right and command clicks apart from a plain left click.
juce::MouseEvent clickOn (juce::Component& c, juce::ModifierKeys mods)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
}

struct DirectoriesFixture : ::testing::Test
{
    // Creates every listed and default folder before each test, and sizes the host and the menu so
    // the list has room for its rows.
    DirectoriesFixture()
    {
        for (auto* d : { &factory, &user, &extra, &defaultFactory, &defaultUser })
            d->createDirectory();
        host.setSize (800, 600);
        menu.setSize (1000, 500);
    }
    // Removes the whole temporary tree, including any folders a test created under root.
    ~DirectoriesFixture() override { root.deleteRecursively(); }

    // The newest alert is the last one in the manager's list. dismissAlerts ends only because each
    // closeAlert takes its alert out of that list.
    VKJuce_UPB_Alert* alert() { return alerts.alerts.empty() ? nullptr : alerts.alerts.back().get(); }
    juce::String alertMessage() { return alert() != nullptr ? alert()->messageText : juce::String ("<no alert>"); }
    void dismissAlerts()
    {
        while (alert() != nullptr)
            alert()->closeAlert();
    }
    // Calls updateContent first so the list box picks up a row count that changed through the
    // shared array. A negative row clears the selection.
    void selectRow (int row)
    {
        menu.listBox.updateContent();
        if (row < 0)
            menu.listBox.deselectAllRows();
        else
            menu.listBox.selectRow (row);
    }
    juce::StringArray paths()
    {
        juce::StringArray p;
        for (auto& d : directories)
            p.add (d.getFullPathName());
        return p;
    }

    // A folder of its own: tests run in parallel processes.
    juce::TemporaryFile tempRoot;
    // The temporary file's path is used as a directory. The destructor deletes it together with
    // everything created under it.
    juce::File root { tempRoot.getFile() };
    juce::File factory { root.getChildFile ("Factory") }, user { root.getChildFile ("User") }, extra { root.getChildFile ("Extra") };
    juce::File defaultFactory { root.getChildFile ("DefaultFactory") }, defaultUser { root.getChildFile ("DefaultUser") };
    // The menu works on these arrays, so a test that edits them directly changes what the menu
    // shows, as when adding a fourth directory makes a fourth row.
    juce::Array<juce::File> directories { factory, user, extra };
    juce::Array<juce::File> defaults { defaultFactory, defaultUser };
    std::shared_ptr<juce::ValueTree> gui = std::make_shared<juce::ValueTree> ("GUIProperties");
    VKJuce_UPB_MDL_Manager library { nullptr, juce::File() };
    juce::Component host;
    VKJuce_UPB_AlertManager alerts { &host };
    // Declared after the arrays, the tree, the library and the alert manager it is given, so all
    // of these are built before it.
    VKJuce_UPB_AddCollectionMenu menu { directories, defaults, gui, &library, {}, alerts };
    krvgui::ScriptedFileChooser chooser;
    krvgui::MenuRecorder menus;
    krvgui::DesktopRecorder desktop;
};
} // namespace

TEST_F (DirectoriesFixture, RowsNameTheirSlotsAndNumberTheExtras)
{
    // The fourth directory becomes the fourth row. Rows 0 and 1 are the named slots, and extras
    // are numbered from 1 starting at row 2.
    directories.add (root.getChildFile ("More"));
    EXPECT_EQ (menu.listBox.getNumRows(), 4);
    EXPECT_EQ (menu.listBox.rowText (0), "Factory Directory   |  " + factory.getFullPathName());
    EXPECT_EQ (menu.listBox.rowText (1), "User Directory       |  " + user.getFullPathName());
    EXPECT_EQ (menu.listBox.rowText (2), "Extra Directory 1   |  " + extra.getFullPathName());
    EXPECT_EQ (menu.listBox.rowText (3), "Extra Directory 2   |  " + root.getChildFile ("More").getFullPathName());
    EXPECT_EQ (menu.header.title, "DIRECTORIES TO USE");
}

TEST_F (DirectoriesFixture, TheAddButtonAppendsReplacesOrRefusesByTheSelectedRow)
{
    const auto fresh = root.getChildFile ("Fresh");
    const auto inFactory = factory.getChildFile ("Sub");
    // The factory path in upper case. The warning expected for it shows that the duplicate check
    // ignores case.
    const auto factoryUpper = juce::File (factory.getFullPathName().toUpperCase());

    struct Case { int selected; juce::File chosen; juce::String warning; juce::StringArray expected; };
    const auto base = juce::StringArray { factory.getFullPathName(), user.getFullPathName(), extra.getFullPathName() };
    // Builds an expected list. An index inside the list replaces that entry, and an index past the
    // end appends: index 3 on three paths gives four.
    auto with = [&] (juce::StringArray p, int index, const juce::File& f) {
        if (index < p.size())
            p.set (index, f.getFullPathName());
        else
            p.add (f.getFullPathName());
        return p;
    };
    // A selection of -1 means no row is selected. The factory and user rows are replaced and an
    // extra row appends. A folder equal to or inside a listed one gets the exists warning, except
    // that an exact duplicate chosen on an extra row is dropped without one.
    const Case cases[] = {
        { -1, fresh, {}, with (base, 3, fresh) },                       // nothing selected: appended
        { 1, fresh, {}, with (base, 1, fresh) },                        // user row: replaced
        { 0, fresh, {}, with (base, 0, fresh) },                        // factory row: replaced
        { 2, fresh, {}, with (base, 3, fresh) },                        // extra row: appended
        { -1, inFactory, VKJuce_UPB_AddCollectionMenu::directoryExistsMessage, base },
        { 2, inFactory, VKJuce_UPB_AddCollectionMenu::directoryExistsMessage, base },
        { -1, factory, VKJuce_UPB_AddCollectionMenu::directoryExistsMessage, base },
        { 1, factoryUpper, VKJuce_UPB_AddCollectionMenu::directoryExistsMessage, base },
        { 2, factory, {}, base },                                       // extra row, already listed: silently ignored
        { -1, root, {}, with (base, 3, root) },                         // a parent of listed directories is fine
    };
    for (const auto& c : cases)
    {
        // Each case starts from the same three directories, because earlier cases change the list.
        directories = { factory, user, extra };
        selectRow (c.selected);
        chooser.answers.push_back ({ c.chosen });
        menu.addButton.triggerClick();
        // The chooser answers asynchronously, so the test pumps until the queued answer has been
        // taken.
        ASSERT_TRUE (krvgui::pumpUntil ([&] { return chooser.answers.empty(); }));
        EXPECT_EQ (paths(), c.expected) << c.selected << " " << c.chosen.getFullPathName();
        if (c.warning.isEmpty())
        {
            EXPECT_EQ (alert(), nullptr) << alertMessage();
        }
        else
        {
            EXPECT_EQ (alertMessage(), c.warning);
        }
        dismissAlerts();
    }
    EXPECT_EQ (chooser.requests.back().title, "Select a directory to add to the browser");

    // A cancelled chooser changes nothing.
    directories = { factory, user, extra };
    // An empty answer stands for a cancelled chooser.
    chooser.answers.push_back ({});
    menu.chooseDirectoryToAdd();
    EXPECT_EQ (paths(), base);
}

TEST_F (DirectoriesFixture, RemovingKeepsTheFactoryAndUserSlotsAndResetPutsTheDefaultsBack)
{
    // Removing the factory row blanks that slot instead of shrinking the list, and the row keeps
    // its label with an empty path.
    selectRow (0);
    menu.removeButton.triggerClick();
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return directories[0] == juce::File(); }));
    EXPECT_EQ (directories.size(), 3);
    EXPECT_EQ (menu.listBox.rowText (0), "Factory Directory   |  ");

    // Deleting an extra row shrinks the list. With nothing selected, deleteSelection leaves the
    // list as it is.
    selectRow (2);
    menu.listBox.deleteSelection();
    EXPECT_EQ (directories.size(), 2);
    selectRow (-1);
    menu.listBox.deleteSelection();
    EXPECT_EQ (directories.size(), 2);

    directories.add (extra);
    // Answer 1 presses the second button and leaves the blank factory slot alone. Answer 0 presses
    // the first button and puts both defaults back while keeping the extra.
    for (int answer : { 1, 0 })
    {
        menu.resetDirectories();
        ASSERT_NE (alert(), nullptr);
        EXPECT_EQ (alertMessage(), "This will reset the Factory and User Directory back to their default locations.\nDo you want to continue?");
        ASSERT_TRUE (krvgui::pumpUntil ([&] { return alert()->isCurrentlyModal(); }));
        (answer == 0 ? alert()->button1 : alert()->button2).triggerClick();
        ASSERT_TRUE (krvgui::pumpUntil ([&] { return alert() == nullptr; }));
        if (answer == 1)
        {
            EXPECT_EQ (directories[0], juce::File());
        }
    }
    EXPECT_EQ (paths(), (juce::StringArray { defaultFactory.getFullPathName(), defaultUser.getFullPathName(), extra.getFullPathName() }));

    // Fewer than two defaults: empty slots.
    defaults.clear();
    // With no defaults, confirming through indexCallback (0) empties both named slots and leaves
    // the extra directory untouched.
    menu.resetDirectories();
    alert()->indexCallback (0);
    dismissAlerts();
    EXPECT_EQ (directories[0], juce::File());
    EXPECT_EQ (directories[1], juce::File());
    EXPECT_EQ (directories[2], extra);
}

TEST_F (DirectoriesFixture, TheRowMenuRemovesExtrasShowsFoldersWithoutAShellAndCountsPatches)
{
    // The folder name holds shell syntax and quotes. After the reveal, the check that no "pwned"
    // file exists shows the path was not handed to a shell.
    const auto odd = root.getChildFile ("$(touch pwned) \"quoted\"");
    odd.createDirectory();
    // Two xml files, one of them two levels down, plus one txt file. The expected count of 2 means
    // only xml files are counted, and nested ones are included.
    odd.getChildFile ("a.xml").create();
    odd.getChildFile ("deep/er").createDirectory();
    odd.getChildFile ("deep/er/b.xml").create();
    odd.getChildFile ("deep/c.txt").create();
    directories.add (odd);

    // A plain left click opens nothing.
    selectRow (1);
    menu.listBox.listBoxItemClicked (1, clickOn (menu.listBox, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (menus.getNumShown(), 0);

    struct Case { int row; juce::ModifierKeys mods; juce::StringArray items; };
    // The factory and user rows offer no Remove, while row 3, an extra, does. A command click
    // opens the same menu as a right click.
    for (auto c : { Case { 0, juce::ModifierKeys::rightButtonModifier, { "Show Folder", "No. of Files" } },
                    Case { 1, juce::ModifierKeys::commandModifier, { "Show Folder", "No. of Files" } },
                    Case { 3, juce::ModifierKeys::rightButtonModifier, { "Remove", "Show Folder", "No. of Files" } } })
    {
        selectRow (c.row);
        menu.listBox.listBoxItemClicked (c.row, clickOn (menu.listBox, c.mods));
        EXPECT_EQ (menus.itemTexts(), c.items) << c.row;
    }

    // Picks an item from the menu shown last, which is the one for row 3, the odd folder.
    ASSERT_TRUE (menus.choose ("Show Folder"));
    ASSERT_EQ (desktop.revealed.size(), 1);
    EXPECT_EQ (desktop.revealed[0], odd);
    EXPECT_FALSE (root.getChildFile ("pwned").exists());

    menu.listBox.listBoxItemClicked (3, clickOn (menu.listBox, juce::ModifierKeys::rightButtonModifier));
    ASSERT_TRUE (menus.choose ("No. of Files"));
    EXPECT_EQ (alert()->titleText, "Compatible Files Found");
    EXPECT_EQ (alertMessage(), "2");
    dismissAlerts();

    // A missing folder: nothing shown, and no files counted.
    directories.set (2, root.getChildFile ("gone"));
    selectRow (2);
    menu.listBox.listBoxItemClicked (2, clickOn (menu.listBox, juce::ModifierKeys::rightButtonModifier));
    ASSERT_TRUE (menus.choose ("Show Folder"));
    EXPECT_EQ (desktop.revealed.size(), 1);
    menu.listBox.listBoxItemClicked (2, clickOn (menu.listBox, juce::ModifierKeys::rightButtonModifier));
    ASSERT_TRUE (menus.choose ("No. of Files"));
    EXPECT_EQ (alertMessage(), "0");
    dismissAlerts();

    selectRow (3);
    menu.listBox.listBoxItemClicked (3, clickOn (menu.listBox, juce::ModifierKeys::rightButtonModifier));
    // Removing an extra row through the menu takes it out of the list, leaving three directories.
    ASSERT_TRUE (menus.choose ("Remove"));
    EXPECT_EQ (directories.size(), 3);
    EXPECT_FALSE (directories.contains (odd));
}

TEST_F (DirectoriesFixture, SnapshotAndSaveLocation)
{
    gui->setProperty ("lastDirectorySaved", "/some/where", nullptr);
    // The label is built from the tree's lastDirectorySaved property when the menu is constructed.
    VKJuce_UPB_AddCollectionMenu other (directories, defaults, gui, &library, {}, alerts);
    EXPECT_EQ (other.saveLocationLabel.getText(), "Save Location: /some/where");

    // setOpened stores a copy of the directories, so adding one afterwards leaves the snapshot
    // unequal to the live list.
    other.setOpened();
    EXPECT_EQ (other.openingSnapshot, directories);
    directories.add (root.getChildFile ("Later"));
    EXPECT_NE (other.openingSnapshot, directories);

    // Without a save menu the save-location button does nothing.
    other.saveLocationButton.triggerClick();
    krvgui::pump (20);
    EXPECT_TRUE (chooser.requests.empty());
}
