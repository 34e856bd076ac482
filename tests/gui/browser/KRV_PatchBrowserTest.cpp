// The instrument's patch browser in the editor's two views: the strips keep their height between the
// tall extended area and the short normal one, only the lists change; the view follows "isExtended"
// of the settings tree from its first change message on; the border lines move with the strips.

#include "gui/browser/KRV_PatchBrowser.h"
#include "gui/KRV_UPB_StyleSheet.h"
#include "VK_Shared_Lib/parameters/VK_StateNodes.h"
#include "patchbrowser/BrowserAssemblyFixture.h"

#include <gtest/gtest.h>

namespace krvgui
{
namespace
{
namespace SN = Constants::StateNodes;

class ProductBrowserTest : public BrowserAssemblyTest
{
protected:
    void TearDown() override
    {
        browser.reset();
        BrowserAssemblyTest::TearDown();
    }

    void open (bool extended)
    {
        openProcessor ({ "Alpha", "Bravo", "Charlie" });
        settings().setProperty (SN::ExtendMode, true, nullptr);
        browser = std::make_unique<KRV_PatchBrowser> (manager(), std::make_unique<KRV_UPB_StyleSheet> (processor->getSharedSettingsTree()),
                                                      processor->getSharedSettingsTree());
        settings().setProperty (SN::ExtendMode, extended, nullptr);
        browser->setSize (1000, extended ? 1062 : 702);
    }

    juce::ValueTree& settings() { return processor->getSettingsTree(); }

    /** Heights of the parts that must keep their size between the views. */
    std::vector<int> stripHeights()
    {
        auto& lib = browser->library;
        return { browser->macroSection.getHeight(), browser->patchInfo.getHeight(), browser->bottomBar.getHeight(),
                 browser->logo.getHeight(), lib.collectionHeader.getHeight(), lib.patchHeader.getHeight(),
                 lib.refreshButton.getHeight(), browser->savingMenu.collectionHeader.getHeight(),
                 browser->addCollectionMenu.header.getHeight() };
    }

    std::unique_ptr<KRV_PatchBrowser> browser;
};

TEST_F (ProductBrowserTest, TheNormalViewKeepsTheStripsOfTheExtendedOne)
{
    open (true);
    EXPECT_EQ (browser->macroSection.getBounds(), juce::Rectangle<int> (150, 0, 350, 212));
    EXPECT_EQ (browser->library.getBounds(), juce::Rectangle<int> (0, 212, 1000, 743));
    EXPECT_EQ (browser->bottomBar.getBounds(), juce::Rectangle<int> (0, 955, 1000, 106));
    EXPECT_EQ (browser->extendableBorder.getBounds(), browser->getLocalBounds());
    const auto extendedStrips = stripHeights();
    const auto extendedListHeight = browser->library.patchList.getHeight();

    settings().setProperty (SN::ExtendMode, false, nullptr);
    browser->setSize (1000, 702);
    EXPECT_EQ (browser->macroSection.getBounds(), juce::Rectangle<int> (150, 0, 350, 212));
    EXPECT_EQ (browser->patchInfo.getBounds(), juce::Rectangle<int> (500, 0, 500, 212));
    EXPECT_EQ (browser->library.getBounds(), juce::Rectangle<int> (0, 212, 1000, 383));
    EXPECT_EQ (browser->savingMenu.getBounds(), browser->library.getBounds());
    EXPECT_EQ (browser->addCollectionMenu.getBounds(), browser->library.getBounds());
    EXPECT_EQ (browser->bottomBar.getBounds(), juce::Rectangle<int> (0, 595, 1000, 106));
    EXPECT_EQ (browser->logo.getBounds(), juce::Rectangle<int> (25, 53, 100, 106));
    EXPECT_DOUBLE_EQ (browser->extendableBorder.extendRatio, 71.0 / 47.0);

    const auto normalStrips = stripHeights();
    ASSERT_EQ (normalStrips.size(), extendedStrips.size());
    for (size_t i = 0; i < normalStrips.size(); ++i)
        EXPECT_NEAR (normalStrips[i], extendedStrips[i], 1) << "strip " << i;
    EXPECT_LT (browser->library.patchList.getHeight(), extendedListHeight - 300);

    // Back to the extended view: the fractions and ratios of the start.
    settings().setProperty (SN::ExtendMode, true, nullptr);
    EXPECT_FLOAT_EQ (browser->mainHeight, 0.7f);
    EXPECT_FLOAT_EQ (browser->macroHeight, 0.2f);
    EXPECT_FLOAT_EQ (browser->barHeight, 0.1f);
    EXPECT_FLOAT_EQ (browser->barTop, 0.9f);
    EXPECT_FLOAT_EQ (browser->logoTop, 0.05f);
    EXPECT_DOUBLE_EQ (browser->extendableBorder.extendRatio, 1.0);
    browser->setSize (1000, 1062);
    EXPECT_EQ (stripHeights(), extendedStrips);
}

TEST_F (ProductBrowserTest, FollowsTheStoredViewFromItsFirstChangeMessage)
{
    openProcessor ({ "Alpha" });
    settings().setProperty (SN::ExtendMode, false, nullptr);
    browser = std::make_unique<KRV_PatchBrowser> (manager(), std::make_unique<UPB_StyleSheet>(), processor->getSharedSettingsTree());
    browser->setSize (1000, 702);

    // Not read when built ...
    EXPECT_FLOAT_EQ (browser->macroHeight, 0.2f);
    EXPECT_EQ (browser->macroSection.getHeight(), 140);

    // ... taken from the re-sent settings, as the front panel sends them while the editor is built.
    for (int i = 0; i < settings().getNumProperties(); ++i)
        settings().sendPropertyChangeMessage (settings().getPropertyName (i));
    EXPECT_EQ (browser->macroSection.getHeight(), 212);

    // Other settings leave the layout alone.
    browser->macroHeight = 0.5f;
    settings().setProperty (SN::EditorSkin, 1, nullptr);
    settings().setProperty (SN::BrowserVisibility, true, nullptr);
    EXPECT_FLOAT_EQ (browser->macroHeight, 0.5f);
}

TEST_F (ProductBrowserTest, TheBorderLinesMoveWithTheStrips)
{
    open (false);
    const auto outline = browser->lookAndFeel.findColour (juce::ListBox::outlineColourId);
    const auto image = render (*browser);
    const auto onLine = [&] (int y)
    {
        return countPixels (image, { 0, y, 1000, 1 }, [outline] (juce::Colour c) { return near (c, outline, 8); });
    };
    // 0.2 x 702 x 71/47 = 212.1 and 702 x (1 - 0.1 x 71/47) = 595.9.
    EXPECT_GT (onLine (212), 900);
    EXPECT_GT (onLine (595), 900);
    EXPECT_LT (onLine (140), 100) << "not where the extended view draws it";
}
} // namespace
} // namespace krvgui
