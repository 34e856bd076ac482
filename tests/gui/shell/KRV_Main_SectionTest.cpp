// The front panel inside the real editor: its panels at their native places, the background drawn
// only in the normal view (from the first paint on), and the voice level fed every 33 ms.

#include "harness/EditorFixture.h"

using namespace krvgui;
namespace StateNodes = Constants::StateNodes;
using Layout = KRV_Main_Section::Layout;

namespace
{
struct FrontPanel : EditorFixture
{
};
} // namespace

TEST_F (FrontPanel, PlacesEveryPanelAtItsNativeRectangleInBothViews)
{
    openEditor();

    for (bool extended : { true, false })
    {
        setSetting (StateNodes::ExtendMode, extended);
        auto& f = frontPanel();
        const std::pair<juce::Component*, juce::Rectangle<int>> places[] = {
            { &f.controllersPanel, Layout::controllers }, { &f.oscPanel, Layout::osc }, { &f.oscModPanel, Layout::oscMod },
            { &f.mixerPanel, Layout::mixer },             { &f.macroPanel, Layout::macro },
        };

        // In the extended view the front panel sits at y 361 of the root, where the native
        // rectangles were measured; in the normal view everything moves up by those 361 units.
        const int shift = extended ? 0 : -361;
        for (auto& [child, native] : places)
        {
            SCOPED_TRACE (child->getName() + (extended ? " extended" : " normal"));
            EXPECT_EQ (inRoot (*child), native.translated (0, shift));
            EXPECT_TRUE (child->isVisible());
        }
    }
}

TEST_F (FrontPanel, DrawsItsBackgroundOnlyInTheNormalViewFromTheFirstPaint)
{
    for (bool extended : { true, false })
    {
        SCOPED_TRACE (extended ? "extended" : "normal");
        setSetting (StateNodes::ExtendMode, extended);
        setSetting (StateNodes::EditorSkin, (int) SkinHandler::Dark);
        openEditor();
        auto& f = frontPanel();
        EXPECT_EQ (f.isDrawingBackground(), ! extended);

        // Paint the front panel alone: with the background drawn, its corner shows the image;
        // without, nothing is drawn there.
        const auto image = render (f);
        const auto corner = image.getPixelAt (2, 2);
        if (extended)
            EXPECT_EQ (corner.getAlpha(), 0);
        else
            EXPECT_TRUE (near (corner, f.getBackgroundImage().getPixelAt (2, 2), 8));
        closeEditor();
    }
}

TEST_F (FrontPanel, ReadsTheVoiceLevelOnItsTimer)
{
    openEditor();
    EXPECT_EQ (frontPanel().getTimerInterval(), KRV_Main_Section::overloadFeedIntervalMs);
    EXPECT_EQ (KRV_Main_Section::overloadFeedIntervalMs, 33);
}
