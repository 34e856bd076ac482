// The Xvfb tier of the in-editor alerts: on a real window an alert takes the keyboard focus, blocks
// clicks on the rest of the editor while it is modal, answers real clicks on its buttons, and a
// nested alert hands modality and focus back to the older one when it closes.

#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_AlertManager.h"
#include "harness/RealDisplay.h"
#include "harness/XvfbFixture.h"

#include <gtest/gtest.h>

namespace
{
/** A window holding a plain button and the alerts' manager, as the editor root does. */
struct AlertWindow : juce::Component
{
    AlertWindow()
    {
        setLookAndFeel (&lnf);
        addAndMakeVisible (behind);
        behind.setButtonText ("Behind");
        behind.onClick = [this] { ++behindClicks; };
        setSize (400, 300);
    }
    ~AlertWindow() override { setLookAndFeel (nullptr); }

    void resized() override
    {
        behind.setBounds (5, 5, 80, 30);
        for (auto& a : manager.alerts)
            a->setBounds (getLocalBounds());
    }

    VKJuce_UPB_Alert* newest() { return manager.alerts.empty() ? nullptr : manager.alerts.back().get(); }

    VKJuce_UPB_LookAndFeel lnf;
    juce::TextButton behind;
    int behindClicks = 0;
    VKJuce_UPB_AlertManager manager { this };
};

juce::Point<float> centreOf (juce::Component& c, juce::Component& window)
{
    return window.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
}
} // namespace

TEST_F (XvfbDesktop, AnAlertTakesTheFocusBlocksTheEditorAndAnswersARealClick)
{
    AlertWindow window;
    showOnDesktop (window);
    ASSERT_TRUE (krvgui::RealPointer (window).click (centreOf (window.behind, window)));
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return window.behindClicks == 1; })) << "the window takes clicks";

    std::vector<int> reported;
    window.manager.createAndShowAlert ([&] (int i) { reported.push_back (i); }, "QUESTION", "Keep it?", "Keep", "Discard",
                                       {}, false, false);
    auto* alert = window.newest();
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return alert->isShowing() && alert->hasKeyboardFocus (true); }));
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), alert);

    // The button behind the alert's transparent area gets nothing while the alert is modal (the click
    // has been handled once its release has).
    ASSERT_TRUE (krvgui::RealPointer (window).click (centreOf (window.behind, window)));
    EXPECT_EQ (window.behindClicks, 1);
    EXPECT_TRUE (reported.empty());

    ASSERT_TRUE (krvgui::RealPointer (window).click (centreOf (alert->button2, window)));
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return ! reported.empty(); }));
    EXPECT_EQ (reported, std::vector<int> { 1 });
    EXPECT_TRUE (window.manager.alerts.empty());

    ASSERT_TRUE (krvgui::RealPointer (window).click (centreOf (window.behind, window)));
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return window.behindClicks == 2; })) << "the editor takes clicks again";
}

TEST_F (XvfbDesktop, ANestedAlertClosesFirstAndHandsModalityAndFocusBack)
{
    AlertWindow window;
    showOnDesktop (window);

    std::vector<juce::String> events;
    window.manager.createAndShowAlert ([&] (int i) { events.push_back ("outer " + juce::String (i)); }, "OUTER", "M", "OK",
                                       {}, {}, false, false);
    auto* outer = window.newest();
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return outer->isCurrentlyModal() && outer->hasKeyboardFocus (true); }));

    window.manager.createAndShowAlert ([&] (int i) { events.push_back ("inner " + juce::String (i)); }, "INNER", "M", "Yes",
                                       "No", "Later", false, false);
    auto* inner = window.newest();
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return inner->isCurrentlyModal() && inner->hasKeyboardFocus (true); }));
    EXPECT_TRUE (outer->isCurrentlyBlockedByAnotherModalComponent());

    // The outer alert's button lies under the inner alert's box: a real click there reaches the inner alert only.
    ASSERT_TRUE (krvgui::RealPointer (window).click (centreOf (inner->button3, window)));
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return events.size() == 1; }));
    EXPECT_EQ (events, std::vector<juce::String> { "inner 2" });
    ASSERT_EQ (window.newest(), outer);
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return juce::Component::getCurrentlyModalComponent() == outer; }));
    EXPECT_FALSE (outer->isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return outer->hasKeyboardFocus (true); }));

    ASSERT_TRUE (krvgui::RealPointer (window).click (centreOf (outer->button1, window)));
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return events.size() == 2; }));
    EXPECT_EQ (events.back(), "outer 0");
    EXPECT_TRUE (window.manager.alerts.empty());
    EXPECT_TRUE (window.isVisible());
}
