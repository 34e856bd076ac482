#pragma once

// Base of the Xvfb tier's tests: skips without a display, except under krv_gui_xvfb (which sets
// KRV_GUI_REQUIRE_DISPLAY), where a missing display is a failure. Puts components on the desktop
// and takes them off again at the end of the test.

#include "harness/EditorProcessorFixture.h"
#include "harness/GuiHarness.h"
#include "harness/RealDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>

struct XvfbDesktop : ::testing::Test
{
    void SetUp() override
    {
        if (! krvgui::hasDisplay())
        {
            if (std::getenv ("KRV_GUI_REQUIRE_DISPLAY") != nullptr)
                FAIL() << "the Xvfb tier needs a display";
            GTEST_SKIP() << "no display";
        }
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        for (auto& c : onDesktop)
            if (c != nullptr)
                c->removeFromDesktop();
        krvgui::pump (20);
    }

    /** Puts the component in a window of its own and waits until the window shows and has the
        keyboard focus (see krvgui::showWindow). */
    void showOnDesktop (juce::Component& c)
    {
        onDesktop.push_back (&c);
        ASSERT_TRUE (krvgui::showWindow (c, { 100, 100 }, juce::ComponentPeer::windowIsTemporary));
    }

    /** Windows on the desktop other than the given one that are showing (popup menus, alerts). */
    static int numOtherDesktopWindows (juce::Component& mine)
    {
        int n = 0;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != &mine && c->isShowing())
                ++n;
        return n;
    }

    std::vector<juce::Component::SafePointer<juce::Component>> onDesktop;
};

/** The same with the real processor (built only when there is a display). */
struct XvfbDesktopWithProcessor : XvfbDesktop
{
    void SetUp() override
    {
        XvfbDesktop::SetUp();
        if (! IsSkipped() && ! HasFailure())
            fixture.emplace();
    }

    juce::AudioProcessorValueTreeState& state() { return fixture->processor->getValueTreeState(); }
    vantik::MidiCCManager& controllers() { return fixture->processor->getMidiCCManager(); }
    float norm (const juce::String& id) { return state().getParameter (id)->getValue(); }

    std::optional<krvgui::ProcessorUnderTest> fixture;
};
