// The product library page: with ratio 1 it is laid out exactly as the library panel; with the
// normal view's ratio, in a page shortened by that ratio, its headers and buttons keep their
// height and only the lists get shorter; a new ratio brings each list's selection back on screen.

#include "gui/browser/KRV_UPB_PatchLibrary.h"
#include "harness/PatchLibraryFixture.h"

#include <gtest/gtest.h>

using namespace krvgui;

namespace
{
class ProductLibrary : public PatchLibraryFixture
{
protected:
    void SetUp() override
    {
        PatchLibraryFixture::SetUp();
        makeLibrary ({ { "A Pad", "Alpha", "Pads", "Bass,Lead", "Warm" }, { "B Bass", "Beta", "Basses", "Bass", "Dark" } });
    }

    template <typename Panel>
    std::unique_ptr<Panel> make (int w, int h)
    {
        auto p = std::make_unique<Panel> (manager->patchFolders, *manager, gui, alerts);
        p->setSize (w, h);
        pump (10);
        return p;
    }

    /** Every child's bounds, in child order. */
    static std::vector<juce::Rectangle<int>> layoutOf (juce::Component& c)
    {
        std::vector<juce::Rectangle<int>> b;
        for (auto* child : c.getChildren())
            b.push_back (child->getBounds());
        return b;
    }
};
} // namespace

TEST_F (ProductLibrary, RatioOneIsThePanelsOwnLayoutInBothColumnModes)
{
    for (bool programChange : { false, true })
    {
        gui->setProperty ("showProgChange", programChange, nullptr);
        auto base = make<VKJuce_UPB_PatchLibrary> (1700, 640);
        auto product = make<KRV_UPB_PatchLibrary> (1700, 640);
        EXPECT_EQ (product->getExtendRatio(), 1.0);
        EXPECT_EQ (layoutOf (*product), layoutOf (*base)) << (programChange ? "program-change view" : "no program-change view");
    }
}

TEST_F (ProductLibrary, NormalViewKeepsStripHeightsAndShortensOnlyTheLists)
{
    const double ratio = 1.28 * 71.0 / 47.0;
    const int extendedHeight = 800, normalHeight = (int) (extendedHeight / ratio);

    auto extended = make<KRV_UPB_PatchLibrary> (1600, extendedHeight);
    auto normal = make<KRV_UPB_PatchLibrary> (1600, normalHeight);
    normal->setExtendRatio (ratio);
    EXPECT_EQ (normal->getExtendRatio(), ratio);

    // Headers and buttons: same height and place (within a pixel of rounding).
    for (auto member : { &VKJuce_UPB_PatchLibrary::collectionHeader, &VKJuce_UPB_PatchLibrary::patchHeader })
    {
        EXPECT_NEAR ((normal.get()->*member).getHeight(), (extended.get()->*member).getHeight(), 1);
        EXPECT_EQ ((normal.get()->*member).getWidth(), (extended.get()->*member).getWidth());
    }
    for (auto member : { &VKJuce_UPB_PatchLibrary::sortButton, &VKJuce_UPB_PatchLibrary::folderButton, &VKJuce_UPB_PatchLibrary::refreshButton })
    {
        const auto a = (normal.get()->*member).getBounds(), b = (extended.get()->*member).getBounds();
        EXPECT_NEAR (a.getY(), b.getY(), 1);
        EXPECT_NEAR (a.getHeight(), b.getHeight(), 1);
        EXPECT_EQ (a.getX(), b.getX());
    }

    // The lists start under the header and end at the bottom in both views; only their height differs.
    for (auto* panel : { extended.get(), normal.get() })
    {
        EXPECT_EQ (panel->typesList.getY(), panel->typesHeader.getBottom());
        EXPECT_NEAR (panel->patchList.getBottom(), panel->getHeight(), 1);
    }
    EXPECT_LT (normal->patchList.getHeight(), extended->patchList.getHeight() - 200);

    // Back to ratio 1: the panel's own layout again.
    normal->setExtendRatio (1.0);
    auto base = make<VKJuce_UPB_PatchLibrary> (1600, normalHeight);
    EXPECT_EQ (layoutOf (*normal), layoutOf (*base));
}

TEST_F (ProductLibrary, NewRatioShowsTheFirstSelectedRowOfEachList)
{
    for (int i = 0; i < 40; ++i)
        krvtest::writePatch (userFolder(), "Many " + juce::String (i) + ".xml", krvtest::makePatch ("Many " + juce::String (i), "Gamma"));
    libraryFile().deleteFile();
    manager = makeManager (holder);
    auto panel = make<KRV_UPB_PatchLibrary> (1600, 600);

    auto& list = panel->patchList;
    const auto row = list.getNumRows() - 3;
    list.selectRow (row);
    const auto rowShown = [&]
    {
        const auto view = list.getViewport()->getViewArea();
        const auto top = row * list.getRowHeight();
        return top >= view.getY() && top + list.getRowHeight() <= view.getBottom();
    };
    list.getViewport()->setViewPosition (0, 0);
    ASSERT_FALSE (rowShown()) << "scrolled away";

    panel->setExtendRatio (1.5);
    EXPECT_TRUE (rowShown()) << "in the shorter list of the new layout";
}
