// The desktop-action seam (argument vectors, refused addresses, the trash) and the stand-ins of the other seams.

#include "harness/GuiHarness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using vantik::gui::SystemDesktopActions;

namespace
{
// Records each argument vector that SystemDesktopActions hands to its launch function, so no
// process starts. The launch function always reports success, so a false result from an action
// comes from the action's own checks.
struct LaunchRecorder
{
    // The lambda captures this and writes to launched, which is built after actions; that is fine
    // because the lambda only runs later, when an action is called.
    SystemDesktopActions actions { [this] (const juce::StringArray& args) {
        launched.push_back (args);
        return true;
    } };
    std::vector<juce::StringArray> launched;
};
} // namespace

TEST (SystemDesktopActions, RevealPassesTheFolderAsOneArgumentWhateverItsName)
{
    // createDirectory on a child also creates the temporary path itself as a folder. The recursive
    // delete at the end removes every folder the loop made.
    const juce::TemporaryFile tmp;
    // Names that a shell would run or split.
    for (const auto* name : { "plain", "with space", "$(touch pwned)", "`id`", "quote\"d", "semi;colon", "-dash" })
    {
        // Each failure is labelled with the folder name that caused it.
        SCOPED_TRACE (name);
        const auto folder = tmp.getFile().getChildFile (name);
        ASSERT_TRUE (folder.createDirectory());
        const auto file = folder.getChildFile ("patch.xml");
        ASSERT_TRUE (file.replaceWithText ("x"));

        // A fresh recorder for each name, so launched[0] is this name's first launch.
        LaunchRecorder r;
        EXPECT_TRUE (r.actions.revealToUser (file));
        ASSERT_EQ (r.launched.size(), 1u);
        // Revealing a file opens its containing folder. The folder path is the single argument
        // after xdg-open, so the name reaches the opener whole, whatever characters it holds.
        EXPECT_EQ (r.launched[0], juce::StringArray (juce::String ("xdg-open"), folder.getFullPathName()));

        EXPECT_TRUE (r.actions.revealToUser (folder)); // a folder is shown itself
        // back() is the second launch, made for the folder itself.
        EXPECT_EQ (r.launched.back(), juce::StringArray (juce::String ("xdg-open"), folder.getFullPathName()));
    }
    tmp.getFile().deleteRecursively();
}

TEST (SystemDesktopActions, MissingFilesAndMalformedAddressesLaunchNothing)
{
    LaunchRecorder r;
    // Each of these is refused before anything is launched: a path that does not exist, a string
    // with no scheme, and a string that begins with dashes.
    EXPECT_FALSE (r.actions.revealToUser (juce::File ("/nonexistent/folder/x.xml")));
    EXPECT_FALSE (r.actions.openUrl (juce::URL ("not an address")));
    EXPECT_FALSE (r.actions.openUrl (juce::URL ("--help")));
    EXPECT_TRUE (r.launched.empty());

    // A well-formed https address is passed on even with shell characters in its query. Only the
    // start is compared, so the test does not depend on how the query is encoded.
    EXPECT_TRUE (r.actions.openUrl (juce::URL ("https://vantik.example/support?a=1&b=$(x)")));
    ASSERT_EQ (r.launched.size(), 1u);
    EXPECT_EQ (r.launched[0].size(), 2);
    EXPECT_EQ (r.launched[0][0], "xdg-open");
    EXPECT_TRUE (r.launched[0][1].startsWith ("https://vantik.example/support"));
}

TEST (SystemDesktopActions, TrashMovesTheFileIntoTheUsersTrash)
{
    // A private home with a trash folder (JUCE moves files there on Linux).
    const juce::TemporaryFile home;
    const auto trash = home.getFile().getChildFile (".local/share/Trash/files");
    // Also creates the private home and every folder between it and the trash.
    ASSERT_TRUE (trash.createDirectory());
    const auto oldHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    // HOME is changed for the whole process and set back at the end of the test.
    setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);

    const auto victim = home.getFile().getChildFile ("old patch.xml");
    ASSERT_TRUE (victim.replaceWithText ("x"));
    SystemDesktopActions actions;
    EXPECT_TRUE (actions.moveToTrash (victim));
    EXPECT_FALSE (victim.exists());
    EXPECT_TRUE (trash.getChildFile ("old patch.xml").exists());
    // A second move of the same path returns false, because the file is no longer there.
    EXPECT_FALSE (actions.moveToTrash (victim)); // gone: nothing to move

    setenv ("HOME", oldHome.toRawUTF8(), 1);
    home.getFile().deleteRecursively();
}

TEST (SystemDesktopActions, MissingTrashIsCreatedAndABlockedTrashFailsKeepingTheFile)
{
    // One row per trash situation: the label printed with failures, whether to block the trash
    // path, and the expected move result.
    struct Case
    {
        const char* what;
        bool blockTrash; // a plain file where the trash folder's parent must go
        bool moved;
    };

    for (auto c : { Case { "no trash yet: created, private", false, true }, Case { "trash cannot be made", true, false } })
    {
        const juce::TemporaryFile home;
        // No trash folder is made here, so the home folder has to be created directly.
        ASSERT_TRUE (home.getFile().createDirectory());
        const auto oldHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);
        // A plain file named .local means .local/share/Trash cannot be created under it.
        if (c.blockTrash)
            ASSERT_TRUE (home.getFile().getChildFile (".local").replaceWithText ("not a folder"));

        const auto victim = home.getFile().getChildFile ("patch.xml");
        ASSERT_TRUE (victim.replaceWithText ("x"));
        SystemDesktopActions actions;
        EXPECT_EQ (actions.moveToTrash (victim), c.moved) << c.what;
        EXPECT_EQ (victim.existsAsFile(), ! c.moved) << c.what;

        const auto trash = home.getFile().getChildFile (".local/share/Trash");
        EXPECT_EQ (trash.getChildFile ("files/patch.xml").existsAsFile(), c.moved) << c.what;
        if (c.moved)
        {
            EXPECT_TRUE (trash.getChildFile ("info").isDirectory());
            // The mask 0777 keeps only the permission bits. 0700 means only the owner may read,
            // write or enter the trash folder.
            struct stat info {};
            ASSERT_EQ (::stat (trash.getFullPathName().toRawUTF8(), &info), 0);
            EXPECT_EQ (info.st_mode & 0777, 0700u);
        }

        setenv ("HOME", oldHome.toRawUTF8(), 1);
        home.getFile().deleteRecursively();
    }
}

// Constructing a DesktopRecorder installs it as current(). Leaving its scope brings back the same
// default object as before.
TEST (Seams, AnInstalledStandInIsUsedOnlyWhileItLives)
{
    auto& defaultActions = vantik::gui::DesktopActions::getDefault();
    {
        krvgui::DesktopRecorder recorder;
        EXPECT_EQ (&vantik::gui::DesktopActions::current(), &recorder);
        vantik::gui::DesktopActions::current().openUrl (juce::URL ("https://vantik.example"));
        EXPECT_EQ (recorder.opened, juce::StringArray ({ "https://vantik.example" }));
    }
    EXPECT_EQ (&vantik::gui::DesktopActions::current(), &defaultActions);
}

TEST (Seams, HeadlessScreenAreaIsEmptyAndTheStandInAnswersItsRectangle)
{
    // Without a display, the real screen area is empty. With a display, its size is unknown, so it
    // is not checked.
    if (! krvgui::hasDisplay())
    {
        EXPECT_TRUE (vantik::gui::ScreenArea::userAreaNear ({ 10, 10 }).isEmpty());
    }

    krvgui::FixedScreenArea screen;
    EXPECT_EQ (vantik::gui::ScreenArea::userAreaNear ({ 10, 10 }), juce::Rectangle<int> (0, 0, 1440, 900));
}

TEST (Seams, MenuRecorderRunsTheChosenItemsActionThenTheCallback)
{
    krvgui::MenuRecorder menus;
    juce::PopupMenu sub;
    juce::StringArray log;
    sub.addItem ("Deep", [&] { log.add ("deep action"); });
    juce::PopupMenu menu;
    menu.addItem (1, "First");
    menu.addItem (2, "Disabled", false);
    menu.addSubMenu ("More", sub);

    vantik::gui::PopupMenuPresenter::present (menu, {}, [&] (int r) { log.add ("result " + juce::String (r)); });
    // Submenu items are listed with their path joined by " > ". Disabled items are listed too.
    EXPECT_EQ (menus.itemTexts(), juce::StringArray ({ "First", "Disabled", "More", "More > Deep" }));
    // A disabled item cannot be chosen and runs nothing.
    EXPECT_FALSE (menus.choose ("Disabled"));
    EXPECT_TRUE (menus.choose ("Deep"));
    // The item's own action runs before the presenter's callback. The result number is not
    // checked, only that the callback came second.
    EXPECT_EQ (log[0], "deep action");
    EXPECT_TRUE (log[1].startsWith ("result "));
    // Once an item is chosen, no menu is held any more.
    EXPECT_FALSE (menus.hasMenu());
}

TEST (Seams, ScriptedFileChooserAnswersInOrderAndCancelsWhenEmpty)
{
    // Scripted answers are used front first. When none are left, the callback gets an empty array,
    // as on cancel.
    krvgui::ScriptedFileChooser chooser;
    chooser.answers.push_back ({ juce::File ("/tmp/a.xml") });
    juce::Array<juce::File> got;
    int calls = 0;
    auto cb = [&] (const juce::Array<juce::File>& r) { got = r; ++calls; };

    vantik::gui::FileChooserPresenter::open ({ "Save Patch", {}, "*.xml", 0 }, cb);
    EXPECT_EQ (got, juce::Array<juce::File> ({ juce::File ("/tmp/a.xml") }));
    vantik::gui::FileChooserPresenter::open ({ "Save Patch", {}, "*.xml", 0 }, cb);
    EXPECT_TRUE (got.isEmpty());
    EXPECT_EQ (calls, 2);
    // Every request is recorded, including the one that was answered with a cancel.
    ASSERT_EQ (chooser.requests.size(), 2u);
    EXPECT_EQ (chooser.requests[0].title, "Save Patch");
}
