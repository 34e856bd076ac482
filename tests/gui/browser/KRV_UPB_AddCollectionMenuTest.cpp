// The product directories page: with the normal view's ratio, in a page shortened by that ratio,
// its header, buttons, bottom strip and the collection panel's strips keep their height and only
// the lists get shorter.

#include "gui/browser/KRV_UPB_AddCollectionMenu.h"
#include "harness/PatchLibraryFixture.h"

#include <gtest/gtest.h>

using namespace krvgui;

namespace
{
// Every test gets a library with a single patch.
class ProductDirectoriesMenu : public PatchLibraryFixture
{
protected:
    void SetUp() override
    {
        PatchLibraryFixture::SetUp();
        makeLibrary ({ { "A Pad", "Alpha" } });
    }

    std::unique_ptr<KRV_UPB_AddCollectionMenu> make (int w, int h, double ratio)
    {
        auto menu = std::make_unique<KRV_UPB_AddCollectionMenu> (manager->patchFolders, manager->defaultPatchFolders, gui, &library(),
                                                                 library().libraryFilePath, alerts);
        // The ratio is set before the size, so the first layout already uses it.
        menu->extendRatio = ratio;
        menu->setSize (w, h);
        menu->resized();
        return menu;
    }
};
} // namespace

TEST_F (ProductDirectoriesMenu, StripsKeepTheirHeightInBothViewsAndOnlyTheListsChange)
{
    // 600 / 400 = 1.5, so the normal menu is the extended one shortened by exactly the ratio.
    const double ratio = 1.5;
    auto extended = make (1500, 600, 1.0);
    auto normal = make (1500, 400, ratio);

    // The extended view: the layout of the table at ratio 1.
    EXPECT_EQ (extended->header.getBounds(), juce::Rectangle<int> (0, 0, 1050, 60));
    // The extended list fills 60 to 540, between a 60-pixel header and a 60-pixel footer.
    EXPECT_EQ (extended->listBox.getBounds(), juce::Rectangle<int> (0, 60, 1050, 480));
    EXPECT_EQ (extended->footer.getBounds(), juce::Rectangle<int> (0, 540, 1050, 60));
    // The table takes 1050 of the 1500 pixels of width, which is 0.7, and the collection panel
    // takes the remaining 450 at full height.
    EXPECT_EQ (extended->collectionPanel.getBounds(), juce::Rectangle<int> (1050, 0, 450, 600));

    // fromBottom chooses what is compared: the distance from the page bottom for strips anchored
    // there, or the top for the others.
    struct Strip
    {
        const char* what;
        std::function<juce::Rectangle<int> (KRV_UPB_AddCollectionMenu&)> bounds;
        bool fromBottom;
    };
    const Strip strips[] = {
        { "header", [] (KRV_UPB_AddCollectionMenu& m) { return m.header.getBounds(); }, false },
        { "close button", [] (KRV_UPB_AddCollectionMenu& m) { return m.closeButton.getBounds(); }, false },
        { "RESET", [] (KRV_UPB_AddCollectionMenu& m) { return m.resetButton.getBounds(); }, false },
        { "footer", [] (KRV_UPB_AddCollectionMenu& m) { return m.footer.getBounds(); }, true },
        { "save location", [] (KRV_UPB_AddCollectionMenu& m) { return m.saveLocationButton.getBounds(); }, true },
        { "save location label", [] (KRV_UPB_AddCollectionMenu& m) { return m.saveLocationLabel.getBounds(); }, true },
        { "collection header", [] (KRV_UPB_AddCollectionMenu& m) { return m.collectionPanel.header.getBounds(); }, false },
        { "collection footer", [] (KRV_UPB_AddCollectionMenu& m) { return m.collectionPanel.footer.getBounds(); }, true },
    };
    // Position and width must match exactly. Height and vertical place may differ by one pixel
    // from rounding.
    for (const auto& s : strips)
    {
        const auto a = s.bounds (*extended), b = s.bounds (*normal);
        EXPECT_NEAR (a.getHeight(), b.getHeight(), 1) << s.what;
        EXPECT_EQ (a.getX(), b.getX()) << s.what;
        EXPECT_EQ (a.getWidth(), b.getWidth()) << s.what;
        if (s.fromBottom)
            EXPECT_NEAR (600 - a.getY(), 400 - b.getY(), 1) << s.what;
        else
            EXPECT_NEAR (a.getY(), b.getY(), 1) << s.what;
    }

    // The lists fill what is between the strips.
    for (auto* m : { extended.get(), normal.get() })
    {
        // The list starts exactly at the header's bottom. Its end may be off by one from rounding.
        EXPECT_EQ (m->listBox.getY(), m->header.getBottom());
        EXPECT_NEAR (m->listBox.getBottom(), m->footer.getY(), 1);
        EXPECT_NEAR (m->collectionPanel.listBox.getY(), m->collectionPanel.header.getBottom(), 1);
        EXPECT_NEAR (m->collectionPanel.listBox.getBottom(), m->collectionPanel.footer.getY(), 1);
    }
    // In the normal view, 400 − 60 − 60 = 280. The list loses all 200 of the pixels removed from
    // the page.
    EXPECT_NEAR (normal->listBox.getHeight(), 280, 1);
    EXPECT_NEAR (normal->collectionPanel.exportButton.getHeight(), extended->collectionPanel.exportButton.getHeight(), 1);
    // The export button stays inside the collection panel's footer strip.
    EXPECT_GT (normal->collectionPanel.exportButton.getY(), normal->collectionPanel.footer.getY());
}
