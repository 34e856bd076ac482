// The assembled patch browser over a small patch library, through the real instrument processor:
// the parts and their places, the GUI state shared by the browsers of one plug-in instance, the
// macro knobs bound to the macro parameters, the library's mark following the loaded patch, the
// popup sizes for the editor's scale, the border on top, and the triggers reaching their actions.

#include "BrowserAssemblyFixture.h"

#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_GUIState.h"

#include <gtest/gtest.h>

namespace krvgui
{
namespace
{
// At 1000 by 500 the top strip is 100 high and the bottom bar 50, which leaves 500 - 100 - 50 =
// 350 for the middle. The macro section runs from x 150 to 500, where the patch info starts and
// fills to 1000. The 100 by 50 logo sits in the 150 by 100 corner left of the macros, with (150 -
// 100) / 2 = 25 and (100 - 50) / 2 = 25 on each side.
TEST_F (BrowserAssemblyTest, PlacesItsPartsAndKeepsTheBorderOnTop)
{
    openProcessor ({ "Alpha", "Bravo" });
    auto browser = makeBrowser();
    browser->setSize (1000, 500);

    EXPECT_EQ (browser->macroSection.getBounds(), juce::Rectangle<int> (150, 0, 350, 100));
    EXPECT_EQ (browser->patchInfo.getBounds(), juce::Rectangle<int> (500, 0, 500, 100));
    // The library, the saving menu and the add-collection menu get the same middle rectangle, so
    // they lie on top of each other and visibility decides which one is seen.
    for (juce::Component* middle : { (juce::Component*) &browser->library, (juce::Component*) &browser->savingMenu,
                                     (juce::Component*) &browser->addCollectionMenu })
        EXPECT_EQ (middle->getBounds(), juce::Rectangle<int> (0, 100, 1000, 350));
    EXPECT_EQ (browser->bottomBar.getBounds(), juce::Rectangle<int> (0, 450, 1000, 50));
    EXPECT_EQ (browser->logo.getBounds(), juce::Rectangle<int> (25, 25, 100, 50));

    EXPECT_TRUE (browser->logo.getImage().isValid());
    EXPECT_EQ (browser->logo.getName(), "vkLogo");
    EXPECT_TRUE (browser->isOpaque());
    EXPECT_EQ (&browser->getLookAndFeel(), &browser->lookAndFeel);
    // The library holds pointers to its sibling parts, and the add-collection menu holds one to
    // the saving menu, so each must point at this browser's own members.
    EXPECT_EQ (browser->library.saveMenu, &browser->savingMenu);
    EXPECT_EQ (browser->library.collectionMenu, &browser->addCollectionMenu);
    EXPECT_EQ (browser->library.patchInfo, &browser->patchInfo);
    EXPECT_EQ (browser->addCollectionMenu.saveMenu, &browser->savingMenu);
    // The browser registers with the manager as soon as it is built, and the end of this test
    // checks that destroying it unregisters it.
    EXPECT_TRUE (manager().isListening (browser.get()));

    // The separating lines are drawn over the parts, in the outline colour, where the strips meet.
    const auto outline = browser->lookAndFeel.findColour (juce::ListBox::outlineColourId);
    const auto image = render (*browser);
    // Rows 100 and 450 are where the strips meet. More than 900 of the 1000 pixels must lie within
    // 8 of the outline colour, which leaves a few pixels free.
    for (int y : { 100, 450 })
        EXPECT_GT (countPixels (image, { 0, y, 1000, 1 }, [outline] (juce::Colour c) { return near (c, outline, 8); }), 900) << y;

    // An open alert covers the browser, also after a resize.
    browser->alertManager.createAndShowAlert ({}, "WARNING", "Test", "OK", {}, {}, false, false);
    // The alert is created at 1000 by 500 and the browser is then resized, so the alert's bounds
    // must follow the new size rather than keep the old one.
    browser->setSize (800, 400);
    ASSERT_EQ (browser->alertManager.alerts.size(), 1u);
    EXPECT_EQ (browser->alertManager.alerts.back()->getBounds(), juce::Rectangle<int> (0, 0, 800, 400));

    // The pointer is kept only as an address to ask the manager about after destruction and is
    // never dereferenced.
    const auto* raw = browser.get();
    browser.reset();
    EXPECT_FALSE (manager().isListening (const_cast<Browser*> (raw)));
}

TEST_F (BrowserAssemblyTest, ListsTheLibraryAndLoadsAPatchClickedInTheList)
{
    openProcessor ({ "Alpha", "Bravo", "Charlie" });
    auto browser = makeBrowser();
    browser->setSize (1200, 600);
    settle (*browser);
    // The rows are joined with '|' and keep the library's order.
    EXPECT_EQ (patchRows (*browser), "Alpha|Bravo|Charlie");

    // Bravo's file holds FilterFrequency 0.2 and VcaRelease 0.8.
    auto& list = browser->library.patchList;
    // The row is found by the child's name in the list's tree, and the assertion stops the test on
    // -1 when no such child exists.
    const auto row = list.listTree.indexOf (list.listTree.getChildWithName ("Bravo"));
    ASSERT_GE (row, 0);
    // The row's rectangle is in list coordinates, but the Mouse drives the browser, so the centre
    // is converted into the browser's space first.
    const auto rowCentre = browser->getLocalPoint (&list, list.getRowPosition (row, true).getCentre()).toFloat();
    Mouse mouse (*browser);
    mouse.click (rowCentre);

    // Loading is not finished when the click returns, so the test pumps until the manager's
    // current metadata names Bravo.
    EXPECT_TRUE (pumpUntil ([&] { return manager().currentMetadata[nameID].toString() == "Bravo"; }));
    // A tolerance of 1e-4 is allowed when reading back the 0.2 and 0.8 stored in the file.
    EXPECT_NEAR (state().getParameter ("FilterFrequency")->getValue(), 0.2f, 1.0e-4f);
    EXPECT_NEAR (state().getParameter ("VcaRelease")->getValue(), 0.8f, 1.0e-4f);
    // One click moves three things: the library's mark, the patch info's name field and the loaded
    // patch.
    EXPECT_EQ (selectedPatch(), "Bravo");
    EXPECT_EQ (browser->patchInfo.nameValue.getText(), "Bravo");
}

TEST_F (BrowserAssemblyTest, LaterBrowsersReopenWhereTheLastOneStopped)
{
    openProcessor ({ "Alpha" });
    // A new processor's manager has no GUI state. The first browser creates it, and the state
    // outlives that browser, so later browsers share the same tree.
    ASSERT_EQ (manager().guiProperties, nullptr);

    auto first = makeBrowser();
    const auto state = manager().guiProperties;
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (first->guiProperties, state);
    first.reset();
    EXPECT_EQ (manager().guiProperties, state);

    struct Case
    {
        bool saveMenu, directories;
        bool saveShown, directoriesShown;
        const char* barMode; // which of Save / Close-only / Random the bar shows
    };
    // When both flags are set, only the saving menu shows and the bar is in save mode. The
    // directories menu shows only when the save flag is clear, and the library is visible in every
    // case.
    const Case cases[] = {
        { false, false, false, false, "load" },
        { true, false, true, false, "save" },
        { true, true, true, false, "save" },
        { false, true, false, true, "directories" },
    };

    for (const auto& c : cases)
    {
        // The flags are written before each browser is made, so each new browser reads them while
        // it is being built.
        state->setProperty (VKJuce_UPB_GUIState::saveMenuVisible, c.saveMenu, nullptr);
        state->setProperty (VKJuce_UPB_GUIState::addCollectionVisible, c.directories, nullptr);
        auto browser = makeBrowser();
        SCOPED_TRACE (c.barMode);
        EXPECT_EQ (browser->guiProperties, state);
        EXPECT_TRUE (browser->library.isVisible());
        EXPECT_EQ (browser->savingMenu.isVisible(), c.saveShown);
        EXPECT_EQ (browser->addCollectionMenu.isVisible(), c.directoriesShown);
        EXPECT_EQ (barMode (*browser), juce::String (c.barMode));
    }
}

TEST_F (BrowserAssemblyTest, MacroKnobsTurnTheMacroParameters)
{
    openProcessor ({ "Alpha" });
    auto browser = makeBrowser();

    // Each of macro1 to macro4 is checked in both directions.
    for (int n = 1; n <= 4; ++n)
    {
        auto& entry = browser->macroSection.getEntry (n);
        ASSERT_NE (entry.attachment, nullptr) << n;
        auto& parameter = *state().getParameter ("macro" + juce::String (n));

        // Turning the knob writes the parameter synchronously: for n = 1 the value is 0.15, and
        // for n = 4 it is 0.9, all inside 0 to 1.
        entry.knob.setValue (0.25 * n - 0.1, juce::sendNotificationSync);
        EXPECT_NEAR (parameter.getValue(), 0.25f * (float) n - 0.1f, 1.0e-5f) << n;

        // The way back, from parameter to knob, is not synchronous, so the test waits for the knob
        // to reach 0.5.
        parameter.setValueNotifyingHost (0.5f);
        EXPECT_TRUE (pumpUntil ([&] { return std::abs (entry.knob.getValue() - 0.5) < 1.0e-6; })) << n;
    }
}

TEST (VKJuce_UniversalPatchBrowser, AMissingMacroParameterLeavesOnlyItsKnobUnbound)
{
    // The layout has macro1, macro2 and macro4 but no macro3.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (int n : { 1, 2, 4 })
        layout.add (std::make_unique<juce::AudioParameterFloat> ("macro" + juce::String (n), "Macro", 0.0f, 1.0f, 0.0f));
    krvtest::TreeHolder holder (std::move (layout));
    VKJuce_UniversalPatchManager manager (holder.tree);

    // The browser is built straight on a bare manager, with no processor, and takes ownership of
    // its style sheet.
    Browser browser (manager, std::make_unique<UPB_StyleSheet>());
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ (browser.macroSection.getEntry (n).attachment != nullptr, n != 3) << n;
}

TEST_F (BrowserAssemblyTest, TheLibraryMarkAndThePartsFollowTheLoadedPatch)
{
    openProcessor ({ "Alpha", "Bravo", "Charlie" });
    // Passing true loads the patch. Passing false, as just below, only moves the library's mark.
    library().selectPatch ("Bravo", true);
    ASSERT_TRUE (pumpUntil ([&] { return manager().currentMetadata[nameID].toString() == "Bravo"; }));

    // The library's mark moved away without loading anything: a new browser puts it back.
    library().selectPatch ("Charlie", false);
    // Building a browser puts the mark back on the loaded patch, and every part takes its values
    // from the loaded patch, not from the moved mark.
    auto browser = makeBrowser();

    EXPECT_EQ (selectedPatch(), "Bravo");
    EXPECT_EQ (library().currentNode[nameID].toString(), "Bravo");
    EXPECT_EQ (browser->patchInfo.nameValue.getText(), "Bravo");
    // With a patch loaded, macro 2's label reads "M2", while the next test shows the labels empty
    // when nothing is loaded.
    EXPECT_EQ (browser->macroSection.getEntry (2).label.getText(), "M2");
    EXPECT_EQ (browser->savingMenu.pendingMetadata[nameID].toString(), "Bravo");
    EXPECT_EQ (browser->library.patchList.currentNode[nameID].toString(), "Bravo");
}

TEST_F (BrowserAssemblyTest, WithNoPatchLoadedThePartsShowNothing)
{
    openProcessor ({ "Alpha" });
    // On a fresh processor, moving the mark without loading leaves the current metadata invalid.
    library().selectPatch ("Alpha", false);
    ASSERT_FALSE (manager().currentMetadata.isValid());

    auto browser = makeBrowser();

    // With nothing loaded, the new browser clears the mark instead of keeping Alpha.
    EXPECT_EQ (selectedPatch(), "");
    EXPECT_FALSE (library().currentNode.isValid());
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ (browser->macroSection.getEntry (n).label.getText(), "") << n;
    EXPECT_EQ (browser->patchInfo.nameValue.getText(), "");
}

TEST_F (BrowserAssemblyTest, PopupsTakeTheEditorScaleAndTheFontScale)
{
    openProcessor ({ "Alpha" });
    auto browser = makeBrowser();
    // The font scale of 1.2 stays in force only until this scope ends.
    const ScopedFontScale fontScale (1.2f);

    const auto half = juce::AffineTransform::scale (0.5f);
    browser->setPopupTransform (half);

    // Both expected heights fit the y of the point (50, 50) after the transform, times 1.2. For
    // scale 0.5 that is 25 × 1.2 = 30, and for scale 2 then +10 it is (100 + 10) × 1.2 = 132.
    EXPECT_FLOAT_EQ (browser->popupItemHeight(), 30.0f);
    for (auto* popup : popupsOf (*browser))
        EXPECT_FLOAT_EQ (popup->itemHeight, 30.0f);
    // The program-change list keeps the transform itself rather than a height.
    EXPECT_TRUE (browser->library.programChangeList.popupTransform == half);

    // A translation moves the point (50, 50) as well.
    browser->setPopupTransform (juce::AffineTransform::scale (2.0f).translated (0.0f, 10.0f));
    for (auto* popup : popupsOf (*browser))
        EXPECT_FLOAT_EQ (popup->itemHeight, 132.0f);
}

TEST_F (BrowserAssemblyTest, TriggersReachTheirActions)
{
    openProcessor ({ "Alpha" });
    auto browser = makeBrowser();
    auto& a = browser->actions;
    auto& bar = browser->bottomBar;

    juce::StringArray calls;
    // Every recorder appends to the one shared list, so the list holds the order in which the
    // triggers fired.
    const auto record = [&calls] (const char* name) { return [&calls, name] { calls.add (name); }; };

    // The slot points at the action member, so the loops can clear it and refill it; fire reaches
    // the action through the part the user touches.
    struct Trigger
    {
        const char* name;
        std::function<void()>* slot;
        std::function<void()> fire;
    };
    const std::vector<Trigger> triggers {
        { "refresh", &a.refresh, [&] { browser->library.refreshButton.onClick(); browser->savingMenu.refreshButton.onClick(); } },
        { "previous", &a.previous, [&] { bar.prevButton.onClick(); } },
        { "next", &a.next, [&] { bar.nextButton.onClick(); } },
        { "random", &a.random, [&] { bar.randomButton.onClick(); } },
        { "audition", &a.audition, [&] { bar.auditionButton.onStateChange(); } },
        { "note", &a.auditionNoteChanged, [&] { bar.noteSlider.setValue (bar.noteSlider.getValue() + 1.0, juce::sendNotificationSync); } },
        { "save", &a.save, [&] { bar.saveButton.onClick(); } },
        { "clear", &a.clearBoxes, [&] { bar.clearBoxesButton.onClick(); } },
        { "progChange", &a.toggleProgramChange, [&] { bar.progChangeButton.onClick(); } },
        { "openDirectories", &a.openDirectoriesMenu, [&] { browser->library.folderButton.onClick(); browser->savingMenu.folderButton.onClick(); } },
        { "closeDirectories", &a.closeDirectoriesMenu, [&] { browser->addCollectionMenu.closeButton.onClick(); } },
        { "quickSave", &a.quickSave, [&] { browser->doQuickSave(); } },
        { "saveAs", &a.saveAs, [&] { browser->doSaveAs(); } },
        { "showSave", &a.showSaveMenu, [&] { browser->showSaveMenu(); } },
        { "init", &a.loadInitPatch, [&] { browser->loadInitPatch(); } },
    };

    // Empty slots do nothing.
    for (const auto& t : triggers)
    {
        *t.slot = nullptr;
        t.fire();
    }

    // The recorders are installed only after the empty-slot pass, so nothing from that pass is
    // counted.
    for (const auto& t : triggers)
        *t.slot = record (t.name);
    for (const auto& t : triggers)
        t.fire();

    juce::StringArray expected;
    // Refresh and openDirectories each have two buttons, one in the library and one in the saving
    // menu, so they appear twice in a row; every other trigger appears once, in table order.
    for (const auto& t : triggers)
        for (int i = 0; i < (juce::String (t.name) == "refresh" || juce::String (t.name) == "openDirectories" ? 2 : 1); ++i)
            expected.add (t.name);
    // The lists are compared as joined strings, so a failure shows the whole sequence.
    EXPECT_EQ (calls.joinIntoString (" "), expected.joinIntoString (" "));

    // Triggers with arguments pass them on unchanged.
    juce::String seen;
    // The new name comes first and the old one second, which gives "Bass 2<Bass".
    a.renameCollection = [&] (juce::Identifier n, juce::Identifier o) { seen = n.toString() + "<" + o.toString(); };
    browser->library.collectionList.onRename ("Bass 2", "Bass");
    EXPECT_EQ (seen, "Bass 2<Bass");
    a.exportCollection = [&] (juce::String name) { seen = "export " + name; };
    browser->library.collectionList.onExport ("Pads");
    EXPECT_EQ (seen, "export Pads");
    a.saveLocationChosen = [&] (juce::String path) { seen = "folder " + path; };
    browser->savingMenu.onSaveDirectoryChosen ("/x/y");
    EXPECT_EQ (seen, "folder /x/y");
    // The three counts are joined in the order they are passed: 3, 0 and 2 give "302".
    a.importFinished = [&] (int i, int v, int d) { seen = juce::String (i) + juce::String (v) + juce::String (d); };
    browser->addCollectionMenu.collectionPanel.importCompletionCallback (3, 0, 2);
    EXPECT_EQ (seen, "302");
    a.showLoadMenu = [&] (bool close) { seen = close ? "load+close" : "load"; };
    browser->showLoadMenu (true);
    EXPECT_EQ (seen, "load+close");
    a.saveActions = [&] (juce::String folder) { seen = "saved in " + folder; };
    browser->saveActions ("/p");
    EXPECT_EQ (seen, "saved in /p");
    // Printing with one decimal place turns 1.3f into "1.3" and hides float rounding.
    a.setFontSize = [&] (float s) { seen = juce::String (s, 1); };
    browser->setFontSize (1.3f);
    EXPECT_EQ (seen, "1.3");

    juce::ValueTree node ("Patch");
    a.favouriteChanged = [&] (bool f, juce::ValueTree& n) { seen = (f ? "fav " : "nofav ") + n.getType().toString(); };
    // The node is passed by reference and reaches the action as the same tree type.
    browser->library.onFavouriteChanged (true, node);
    EXPECT_EQ (seen, "fav Patch");
    a.alphaChanged = [&] (int v, juce::ValueTree& n) { seen = "alpha " + juce::String (v) + n.getType().toString(); };
    // A negative value such as -1 is passed on unchanged.
    browser->library.onAlphaChanged (-1, node);
    EXPECT_EQ (seen, "alpha -1Patch");
}

TEST_F (BrowserAssemblyTest, DoubleClickClosesTheBrowserThroughWhateverCloseDoes)
{
    openProcessor ({ "Alpha" });
    auto browser = makeBrowser();
    browser->setVisible (true);

    // By default Close hides the browser, and a double-click on a patch clicks Close.
    browser->library.patchList.onDoubleClick();
    // The hiding does not happen at once, so the test pumps until the browser is invisible.
    EXPECT_TRUE (pumpUntil ([&] { return ! browser->isVisible(); }));

    // The editor replaces the Close action; the double-click follows it.
    int closes = 0;
    // The close action is replaced after the browser was built, and the double-click still reaches
    // the new one. So the double-click looks up close when it fires and does not keep the first
    // one.
    browser->actions.close = [&] { ++closes; };
    browser->setVisible (true);
    browser->library.patchList.onDoubleClick();
    EXPECT_TRUE (pumpUntil ([&] { return closes == 1; }));
    // The replaced close no longer hides the browser.
    EXPECT_TRUE (browser->isVisible());
}

TEST_F (BrowserAssemblyTest, TheNoteSliderShowsTheAuditionNote)
{
    openProcessor ({ "Alpha" });
    // The note is set before the browser exists, so the slider takes it while the browser is
    // built.
    manager().auditionNote = 67;
    auto browser = makeBrowser();
    EXPECT_EQ ((int) browser->bottomBar.noteSlider.getValue(), 67);
}
} // namespace
} // namespace krvgui
