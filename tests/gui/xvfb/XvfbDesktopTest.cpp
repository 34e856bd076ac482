// The Xvfb tier: what needs a window on a display (keyboard focus, popup menu windows).
// Run by CTest under xvfb-run (test krv_gui_xvfb); skipped in the offscreen tier.

#include "harness/GuiHarness.h"
#include "harness/XvfbFixture.h"

#include <gtest/gtest.h>

namespace
{
struct Focusable : juce::Component
{
    Focusable() { setWantsKeyboardFocus (true); }
    void focusGained (FocusChangeType) override { ++gained; }
    int gained = 0;
};
} // namespace

TEST_F (XvfbDesktop, AWindowTakesKeyboardFocusAndAMenuOpensAndIsDismissedFromCode)
{
    juce::Component window;
    Focusable child;
    window.setSize (300, 200);
    window.addAndMakeVisible (child);
    child.setBounds (10, 10, 100, 50);
    showOnDesktop (window);

    child.grabKeyboardFocus();
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return child.hasKeyboardFocus (false); }));
    EXPECT_GE (child.gained, 1);

    juce::PopupMenu menu;
    menu.addItem (1, "One");
    menu.addItem (2, "Two");
    int result = -1;
    vantik::gui::PopupMenuPresenter::present (menu, juce::PopupMenu::Options().withTargetComponent (&child),
                                              [&] (int r) { result = r; });

    ASSERT_TRUE (krvgui::pumpUntil ([&] { return numOtherDesktopWindows (window) > 0; }));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return result == 0; }));
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return numOtherDesktopWindows (window) == 0; }));
}
