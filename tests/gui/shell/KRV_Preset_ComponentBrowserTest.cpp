// The patch strip wired to a real patch browser over patch files: BROWSE and SAVE show and hide
// the browser and its save menu, SAVE with Command quick-saves, and the triangles step through
// the browser's patch list, loading each patch.

#include "gui/shell/KRV_Preset_Component.h"
#include "panels/StripFixture.h"
#include "patchbrowser/BrowserAssemblyFixture.h"

#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

namespace
{
struct StripOnBrowser : krvgui::BrowserAssemblyTest
{
    void open()
    {
        openProcessor ({ "Alpha", "Bravo", "Charlie" });
        library().selectPatch ("Bravo", true);
        ASSERT_TRUE (krvgui::pumpUntil ([&] { return currentName() == "Bravo"; }));

        browser = makeBrowser();
        // The browser's own view switching is the browser actions'; here, just the save menu.
        browser->actions.showSaveMenu = [this] { browser->savingMenu.setVisible (true); };
        browser->actions.showLoadMenu = [this] (bool) { browser->savingMenu.setVisible (false); };
        browser->actions.quickSave = [this] { ++quickSaves; };
        browser->setVisible (false);

        // The patch list as the library panel fills it (this stand-in panel does not filter).
        for (auto* name : { "Alpha", "Bravo", "Charlie" })
            browser->library.patchList.setPatchData (name, library().mdLib.getChildWithProperty ("name", name)["path"].toString(), 0, -1);

        editor = std::make_unique<krvgui::StripEditor> (*processor);
        strip = std::make_unique<KRV_Preset_Component> (state(), *editor, *processor);
        settings = processor->getSharedSettingsTree();
        strip->initialiseButtonActions (*browser, settings);
    }

    void TearDown() override
    {
        strip.reset();
        editor.reset();
        browser.reset();
        BrowserAssemblyTest::TearDown();
    }

    juce::String currentName() { return manager().currentMetadata["name"].toString(); }
    bool stored() { return (bool) settings->getProperty (Constants::StateNodes::BrowserVisibility); }

    std::unique_ptr<krvgui::Browser> browser;
    std::unique_ptr<krvgui::StripEditor> editor;
    std::unique_ptr<KRV_Preset_Component> strip;
    std::shared_ptr<juce::ValueTree> settings;
    krvgui::HeldModifiers modifiers;
    int quickSaves = 0;
};

TEST_F (StripOnBrowser, ShowsAndHidesTheBrowserAndItsSaveMenu)
{
    ASSERT_NO_FATAL_FAILURE (open());

    strip->browseButton.onClick();
    EXPECT_TRUE (browser->isVisible());
    EXPECT_FALSE (browser->savingMenu.isVisible());
    EXPECT_TRUE (stored());

    strip->saveButton.onClick();
    EXPECT_TRUE (browser->isVisible());
    EXPECT_TRUE (browser->savingMenu.isVisible());

    modifiers.held = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
    strip->saveButton.onClick();
    EXPECT_EQ (quickSaves, 1);
    EXPECT_TRUE (browser->isVisible());
    modifiers.held = {};

    strip->saveButton.onClick();
    EXPECT_FALSE (browser->isVisible());
    EXPECT_FALSE (stored());
}

TEST_F (StripOnBrowser, TheTrianglesLoadTheNeighbouringPatches)
{
    ASSERT_NO_FATAL_FAILURE (open());

    strip->nextButton.onClick();
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return currentName() == "Charlie"; }));
    strip->nextButton.onClick();   // the last patch: nothing further
    krvtest::drainMessages();
    EXPECT_EQ (currentName(), "Charlie");

    strip->previousButton.onClick();
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return currentName() == "Bravo"; }));
    EXPECT_EQ (strip->parameterDisplay.nameLabel.getText(), "Bravo");
}
} // namespace
