// The product save page: in the extended view all eight metadata fields at once and no page
// button; in the normal view two pages, "Pg 1" (name, author, notes) and "Pg 2" (the macro labels
// in the same places), every layout pass returning to the first; the strips keep their height
// between the views; the background darkens the bottom strip and the metadata column.

#include "gui/browser/KRV_PatchBrowser_SavingMenu.h"
#include "harness/PatchLibraryFixture.h"

#include <gtest/gtest.h>

using namespace krvgui;

namespace
{
// Each test gets a one-patch library, and the default pending save state is added to the gui tree
// before any menu is made.
class ProductSaveMenu : public PatchLibraryFixture
{
protected:
    void SetUp() override
    {
        PatchLibraryFixture::SetUp();
        makeLibrary ({ { "A Pad", "Alpha", "Pads", "Pad", "Warm", "Anna" } });
        gui->appendChild (VKJuce_UPB_Saving::createDefaultPendingState(), nullptr);
    }

    // Builds a save menu at the given size. Ratio 1.0 gives the extended view, and a larger ratio
    // gives the normal view. extendRatio is set before setSize, so the first layout already uses
    // it. resized is then called once more, and pump lets queued messages run before any check.
    std::unique_ptr<KRV_PatchBrowser_SavingMenu> make (int w, int h, double ratio)
    {
        auto menu = std::make_unique<KRV_PatchBrowser_SavingMenu> (manager->patchFolders, gui, *manager, alerts);
        menu->extendRatio = ratio;
        menu->setSize (w, h);
        menu->resized();
        pump (10);
        return menu;
    }

    // The first normal-view page has seven components: bars and headers for name, author and
    // notes, plus the author fill.
    static std::vector<juce::Component*> firstPage (KRV_PatchBrowser_SavingMenu& m)
    {
        return { &m.nameBar, &m.nameHeader, &m.authorBar, &m.authorHeader, &m.authorFill, &m.notesBar, &m.notesHeader };
    }

    // The second page has a bar, a header and a fill for each of the four macros.
    static std::vector<juce::Component*> secondPage (KRV_PatchBrowser_SavingMenu& m)
    {
        return { &m.macroBar1, &m.macroHeader1, &m.macroFill1, &m.macroBar2, &m.macroHeader2, &m.macroFill2,
                 &m.macroBar3, &m.macroHeader3, &m.macroFill3, &m.macroBar4, &m.macroHeader4, &m.macroFill4 };
    }

    // Checks that every component has the same visibility. The label names the step in any
    // failure.
    static void expectVisible (const std::vector<juce::Component*>& items, bool visible, const char* what)
    {
        for (auto* c : items)
            EXPECT_EQ (c->isVisible(), visible) << what;
    }
};
} // namespace

TEST_F (ProductSaveMenu, NormalViewSplitsTheFieldsOverTwoPagesAndALayoutReturnsToTheFirst)
{
    // A ratio above 1 gives the normal view, so the page button is shown and the first page is
    // open.
    auto menu = make (1600, 450, 1.5);
    EXPECT_TRUE (menu->pageButton.isVisible());
    EXPECT_EQ (menu->pageButton.getButtonText(), "Pg 1");
    expectVisible (firstPage (*menu), true, "page 1 shown");
    expectVisible (secondPage (*menu), false, "page 2 hidden");

    // triggerClick delivers the click through the message loop, so the test pumps until the page
    // changes.
    menu->pageButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return menu->page == 1; }));
    EXPECT_EQ (menu->pageButton.getButtonText(), "Pg 2");
    expectVisible (firstPage (*menu), false, "page 1 hidden");
    expectVisible (secondPage (*menu), true, "page 2 shown");

    // The macro labels sit where name and author were, macros 3 and 4 at the notes' height.
    EXPECT_EQ (menu->macroBar1.getBounds(), menu->nameBar.getBounds());
    EXPECT_EQ (menu->macroBar2.getBounds(), menu->authorBar.getBounds());
    EXPECT_EQ (menu->macroHeader1.getBounds(), menu->nameHeader.getBounds());
    EXPECT_EQ (menu->macroHeader3.getY(), menu->notesHeader.getY());
    EXPECT_EQ (menu->macroBar3.getY(), menu->notesBar.getY());
    EXPECT_EQ (menu->macroBar3.getHeight(), menu->notesBar.getHeight());
    EXPECT_EQ (menu->macroFill1.getY(), menu->authorFill.getY());

    menu->pageButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return menu->page == 0; }));
    EXPECT_EQ (menu->pageButton.getButtonText(), "Pg 1");
    expectVisible (firstPage (*menu), true, "page 1 again");

    // Any layout pass in the normal view goes back to the first page.
    menu->pageButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return menu->page == 1; }));
    // A new size runs a layout pass. The page is back at 0 straight after setSize, with no
    // pumping.
    menu->setSize (1500, 420);
    EXPECT_EQ (menu->page, 0);
    EXPECT_EQ (menu->pageButton.getButtonText(), "Pg 1");
    expectVisible (firstPage (*menu), true, "after resizing");
    expectVisible (secondPage (*menu), false, "after resizing");
}

TEST_F (ProductSaveMenu, ExtendedViewShowsAllEightFieldsWithoutAPageButton)
{
    // Ratio 1.0 is the extended view. The page button is hidden and both pages' components are
    // shown.
    auto menu = make (1600, 700, 1.0);
    EXPECT_FALSE (menu->pageButton.isVisible());
    expectVisible (firstPage (*menu), true, "page 1");
    expectVisible (secondPage (*menu), true, "page 2");

    // Eight separate places, none overlapping another.
    juce::Component* fields[] = { &menu->nameBar, &menu->authorBar, &menu->notesBar, &menu->macroBar1,
                                  &menu->macroBar2, &menu->macroBar3, &menu->macroBar4 };
    // Every bar must be non-empty and to the right of the timbres header column. The inner loop
    // compares each pair of different bars.
    for (auto* a : fields)
    {
        EXPECT_FALSE (a->getBounds().isEmpty());
        EXPECT_GE (a->getX(), menu->timbresHeader.getRight());
        for (auto* b : fields)
            if (a != b)
            {
                EXPECT_FALSE (a->getBounds().intersects (b->getBounds()));
            }
    }
    // The expected tops copy the menu's truncation: the integer part of 0.7 (first row) or 0.9
    // (second row) of the 700-pixel height, plus the integer part of 0.05 × 70 = 3.5, which is 3.
    // Here 70 is a tenth of the height.
    EXPECT_EQ (menu->macroBar1.getY(), (int) (0.7 * 700) + (int) (0.05 * 70.0));
    EXPECT_EQ (menu->macroBar3.getY(), (int) (0.9 * 700) + (int) (0.05 * 70.0));
}

TEST_F (ProductSaveMenu, StripsKeepTheirHeightBetweenTheViews)
{
    const double ratio = 1.5;
    // 750 / 500 = 1.5, so the normal menu is the extended one shortened by its ratio.
    auto extended = make (1600, 750, 1.0);
    auto normal = make (1600, 500, ratio);

    for (auto member : { &KRV_PatchBrowser_SavingMenu::collectionHeader, &KRV_PatchBrowser_SavingMenu::timbresHeader,
                         &KRV_PatchBrowser_SavingMenu::metadataHeader, &KRV_PatchBrowser_SavingMenu::nameHeader })
    {
        // The member pointer picks the same component from both menus.
        const auto a = (extended.get()->*member).getBounds(), b = (normal.get()->*member).getBounds();
        EXPECT_NEAR (a.getHeight(), b.getHeight(), 1);
        EXPECT_NEAR (a.getY(), b.getY(), 1);
        EXPECT_EQ (a.getWidth(), b.getWidth());
    }

    // The add-tag boxes stay in a strip of the same height at the bottom.
    for (auto member : { &KRV_PatchBrowser_SavingMenu::collectionAdd, &KRV_PatchBrowser_SavingMenu::timbresAdd })
    {
        const auto a = (extended.get()->*member).getBounds(), b = (normal.get()->*member).getBounds();
        EXPECT_NEAR (a.getHeight(), b.getHeight(), 1);
        // These boxes are anchored at the bottom, so their distance from the bottom edge is
        // compared rather than their top.
        EXPECT_NEAR (750 - a.getY(), 500 - b.getY(), 1);
    }
    EXPECT_NEAR (normal->refreshButton.getHeight(), extended->refreshButton.getHeight(), 1);
    // In the normal view, the page button takes the refresh button's vertical place.
    EXPECT_NEAR (normal->pageButton.getY(), extended->refreshButton.getY(), 1);

    // Only the tag lists change height.
    EXPECT_NEAR (extended->typesList.getHeight() - normal->typesList.getHeight(), 250, 2);
    // In both views the types list ends 5% of its header's height, truncated, above the add box.
    // The 250-pixel drop checked just above is all of 750 − 500, so only the lists absorb it.
    for (auto* m : { extended.get(), normal.get() })
        EXPECT_NEAR (m->typesList.getBottom(), m->typesAdd.getY() - (int) (0.05 * m->typesHeader.getHeight()), 1);
}

TEST_F (ProductSaveMenu, BackgroundDarkensTheBottomStripAndTheMetadataColumn)
{
    // A ratio of 1.5 gives the normal view.
    auto menu = make (1000, 500, 1.5);
    juce::LookAndFeel_V4 lookAndFeel;
    lookAndFeel.setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xff505050));
    menu->setLookAndFeel (&lookAndFeel);
    // Hiding every child leaves only the menu's own painted background in the image.
    for (auto* child : menu->getChildren())
        child->setVisible (false);

    const auto image = render (*menu);
    const auto dark = juce::Colour (0xff505050).darker (0.25f);
    EXPECT_TRUE (near (image.getPixelAt (100, 100), juce::Colour (0xff505050))) << "the tag columns";
    // These sample points are 20 and 70 pixels above the bottom edge.
    EXPECT_TRUE (near (image.getPixelAt (100, 500 - 20), dark)) << "the bottom strip (0.15 of the height)";
    EXPECT_TRUE (near (image.getPixelAt (100, 500 - 70), dark)) << "still the bottom strip with the ratio";
    EXPECT_TRUE (near (image.getPixelAt (900, 100), dark)) << "the metadata column";
    // The menu must drop its pointer before the local look and feel is destroyed at the end of the
    // test.
    menu->setLookAndFeel (nullptr);
}
