// The reverb preset display on its own: plain clicks cycle, the menu gesture opens the menu.

#include "gui/panels/KRV_ReverbPresetDisplay.h"
#include "harness/ControlProbes.h"

#include <gtest/gtest.h>

// Puts a KRV_ReverbPresetDisplay in a test host, clicks it with a simulated mouse and records each
// onPresetChosen report. The first test checks that plain clicks step the value by one through the
// range 1 to 5 and then wrap back to 1. The second test checks that a right click or a
// command-left click shows the recorded menu without stepping, and that only choosing a menu item
// changes the value and reports.
TEST (ReverbPresetDisplay, PlainClicksCycleOneToFiveAndRoundAndEachOneReportsAChoice)
{
    KRV_ReverbPresetDisplay d;
    d.setRange (1.0, 5.0, 1.0);
    d.setValue (1.0, juce::dontSendNotification);
    std::vector<double> chosen;
    d.onPresetChosen = [&] { chosen.push_back (d.getValue()); };

    // The host is 51 pixels high, so clicks at y 10 and y 40 land in the upper and lower halves in
    // turn.
    krvgui::Host host (d, { 0, 0, 51, 51 });
    krvgui::Mouse mouse (host);
    for (int i = 0; i < 6; ++i)
        mouse.click ({ 25.0f, i % 2 == 0 ? 10.0f : 40.0f }); // either half: always the next preset

    // Each report reads the value inside the callback, so it sees the stepped value: starting from
    // 1, the six clicks give 2, 3, 4, 5, then wrap to 1 and go on to 2.
    EXPECT_EQ (chosen, (std::vector<double> { 2, 3, 4, 5, 1, 2 }));
}

TEST (ReverbPresetDisplay, TheMenuGestureOpensTheMenuInsteadOfStepping)
{
    krvgui::MenuRecorder menus;
    KRV_ReverbPresetDisplay d;
    d.setRange (1.0, 5.0, 1.0);
    d.setValue (2.0, juce::dontSendNotification);
    d.menu.addItem (1, "one");
    d.menu.addItem (4, "four");
    int reports = 0;
    d.onPresetChosen = [&] { ++reports; };

    krvgui::Host host (d, { 0, 0, 51, 51 });
    krvgui::Mouse (host).click ({ 25.0f, 25.0f }, juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ (menus.getNumShown(), 1);
    EXPECT_EQ (d.getValue(), 2.0);
    EXPECT_EQ (reports, 0);

    menus.dismiss();
    EXPECT_EQ (reports, 0) << "dismissing chooses nothing";

    krvgui::Mouse (host).click ({ 25.0f, 25.0f }, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier);
    ASSERT_TRUE (menus.choose ("four"));
    EXPECT_EQ (d.getValue(), 4.0);
    EXPECT_EQ (reports, 1);
}
