// The macro panel on the real processor: bindings, the corona state and its ten seconds (on the
// test clock), clicks in and around the macro areas, value changes from the host, patch loads,
// the removal menus and the menu height.

#include "PanelWalker.h"
#include "StripFixture.h"

#include "gui/panels/KRV_Macro_Panel.h"

#include <thread>

namespace
{
const krvgui::PanelRegistration macros { { "Macros", [] (krvgui::PanelContext& c) -> std::unique_ptr<juce::Component>
                                           { return std::make_unique<KRV_Macro_Panel> (c.state, c.xmod, c.editor); },
                                           { "macro1", "macro2", "macro3", "macro4" } } };

struct MacroPanel : krvgui::StripFixture
{
    MacroPanel() { place (panel, panelArea); }
    ~MacroPanel() override { editor.removeChildComponent (&panel); }

    int coronas() { return (int) panel.getMacroGUIState()["coronasAreVisible"]; }

    static inline const juce::Rectangle<int> panelArea { 900, 1240, 900, 200 };

    std::unique_ptr<KRV_XMod_Panel> xmod = makeXModPanel();
    KRV_Macro_Panel panel { state(), *xmod, editor };
};

TEST_F (MacroPanel, BindsEachKnobToItsMacroAndEachHandleToItsMacrosNumber)
{
    for (int i = 0; i < 4; ++i)
    {
        auto& m = panel.getMacro (i);
        const auto id = "macro" + juce::String (i + 1);
        EXPECT_EQ (m.slider.getName(), id);
        EXPECT_EQ (m.handle.macroID, id);
        EXPECT_EQ (m.handle.macroNumber, i + 1);
        EXPECT_FALSE (m.slider.acceptsMacros) << "a macro cannot drive a macro";
        EXPECT_EQ (m.display.macroParameter, &macro (i + 1));

        // Placed at the native rectangles, whatever the panel's own position.
        const auto& l = KRV_Macro_Panel::layout[(size_t) i];
        EXPECT_EQ (editor.getLocalArea (&panel, m.slider.getBounds()), l.knob);
        EXPECT_EQ (editor.getLocalArea (&panel, m.handle.getBounds()), l.handle);
        EXPECT_EQ (editor.getLocalArea (&panel, m.display.getBounds()), l.display);
        EXPECT_EQ (editor.getLocalArea (&panel, m.clickArea), l.clickArea);
    }

    // Turning a macro knob moves its host parameter.
    auto& knob = panel.getMacro (1).slider;
    mouse.drag (centreOf (knob), centreOf (knob) - juce::Point<float> (0.0f, 130.0f));
    EXPECT_GT (norm ("macro2"), 0.2f);
}

TEST_F (MacroPanel, AClickSelectsTheCoronasOfTheMacroWhoseAreaHoldsItAndAllOutsideTheAreas)
{
    struct Case { juce::Point<float> at; int expected; const char* what; };
    const Case cases[] = {
        { { 1270.0f, 1295.0f }, 2, "macro 2's area, on the knob's corona (outside its hit box)" },
        { { 1330.0f, 1300.0f }, 2, "macro 2's area, beside the handle" },
        { { 960.0f, 1290.0f }, 1, "macro 1's area, top left corner" },
        { { 1761.0f, 1384.0f }, 4, "macro 4's area, bottom right pixel" },
        { { 1762.0f, 1384.0f }, 5, "right of macro 4's area" },
        { { 1140.0f, 1300.0f }, 5, "between the areas of macros 1 and 2" },
        { { 1400.0f, 1275.0f }, 5, "above macro 3's area" },
    };

    for (const auto& c : cases)
    {
        panel.getMacroGUIState().setProperty ("coronasAreVisible", 0, nullptr);
        ASSERT_EQ (mouse.click (c.at), &panel) << c.what;
        EXPECT_EQ (coronas(), c.expected) << c.what;
    }
}

TEST_F (MacroPanel, PressesOnTheChildrenReachThePanelInItsCoordinates)
{
    // The panel hears its knobs, handles and displays as a mouse listener; the event it gets is
    // relative to the child. The top of macro 3's knob lies above macro 3's area.
    auto& knob = panel.getMacro (2).slider;
    const auto topOfKnob = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 70.0f, 5.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                             &knob, &knob, juce::Time::getCurrentTime(), { 70.0f, 5.0f }, juce::Time::getCurrentTime(), 1, false);
    panel.mouseDown (topOfKnob);
    EXPECT_EQ (coronas(), 5);

    auto& display = panel.getMacro (2).display;
    const auto onDisplay = topOfKnob.getEventRelativeTo (&display).withNewPosition (juce::Point<float> (10.0f, 10.0f));
    panel.mouseDown (onDisplay);
    EXPECT_EQ (coronas(), 3);

    // A press on a handle shows its macro.
    mouse.click (centreOf (panel.getMacro (3).handle));
    EXPECT_EQ (coronas(), 4);
}

TEST_F (MacroPanel, CoronasGoBackToNoneTenSecondsAfterTheLastChangeAndAmountChangesRestartTheWait)
{
    mouse.click ({ 1330.0f, 1300.0f });
    ASSERT_EQ (coronas(), 2);
    EXPECT_TRUE (panel.getCoronaTimer().isRunning());
    EXPECT_EQ (panel.getCoronaTimer().getInterval(), 10000);

    clock.advance (9999.0);
    EXPECT_EQ (coronas(), 2);
    clock.advance (1.0);
    EXPECT_EQ (coronas(), 0);

    // A mapping amount that changes (a macro amount dragged on a knob) keeps the coronas up.
    macro (1).getMappingTree().appendChild (krvgui::mappingTree ("Glide", 0.2), nullptr);
    panel.getMacroGUIState().setProperty ("coronasAreVisible", 1, nullptr); // as a slider sets it
    clock.advance (6000.0);
    macro (1).setMappingAmount ("Glide", 0.4f);
    clock.advance (6000.0);
    EXPECT_EQ (coronas(), 1);
    clock.advance (4000.0);
    EXPECT_EQ (coronas(), 0);

    // Setting the value it already has restarts nothing.
    panel.getMacroGUIState().setProperty ("coronasAreVisible", 3, nullptr);
    clock.advance (8000.0);
    panel.getMacroGUIState().setProperty ("coronasAreVisible", 3, nullptr);
    clock.advance (2000.0);
    EXPECT_EQ (coronas(), 0);
}

TEST_F (MacroPanel, TheReturnToNoneReachesEveryOtherListenerOfTheTree)
{
    struct Probe : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree& t, const juce::Identifier& p) override { seen.add ((int) t[p]); }
        juce::Array<int> seen;
    } probe;
    panel.getMacroGUIState().addListener (&probe);

    mouse.click ({ 960.0f, 1290.0f });
    clock.advance (10000.0);
    EXPECT_EQ (probe.seen, juce::Array<int> ({ 5, 1, 0 }));
    EXPECT_EQ (clock.getNumPending(), 0) << "back at none, nothing is left to wait for";

    panel.getMacroGUIState().removeListener (&probe);
}

TEST_F (MacroPanel, AMacroMovedByTheHostOrAnotherThreadShowsItsCoronas)
{
    mouse.click ({ 1330.0f, 1300.0f });
    ASSERT_EQ (coronas(), 2);

    // Host automation on a host thread; the panel hears it on the message thread.
    std::thread host ([this] { param ("macro3").setValueNotifyingHost (0.7f); });
    host.join();
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return coronas() == 3; }));

    // Every new value shows the macro again, whatever the coronas are meanwhile.
    panel.getMacroGUIState().setProperty ("coronasAreVisible", 0, nullptr);
    param ("macro3").setValueNotifyingHost (0.2f);
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return coronas() == 3; }));
}

TEST_F (MacroPanel, APatchChangeShowsAllCoronas)
{
    panel.getMacroGUIState().setProperty ("coronasAreVisible", 0, nullptr);

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    processor->setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_TRUE (krvgui::pumpUntil ([&] { return coronas() == 5; }));
    clock.advance (10000.0);
    EXPECT_EQ (coronas(), 0);
}

TEST_F (MacroPanel, TheDisplayCountsAndRemovesThroughItsMenu)
{
    macro (2).getMappingTree().appendChild (krvgui::mappingTree ("Osc1Amp", -0.375), nullptr);
    auto& display = panel.getMacro (1).display;
    EXPECT_EQ (display.count, 1);

    mouse.click (centreOf (display));
    ASSERT_EQ (menus.getNumShown(), 1);
    EXPECT_EQ (menus.itemTexts()[0], param ("Osc1Amp").getName (30) + " (-37%)");
    ASSERT_TRUE (menus.choose ("Remove"));
    EXPECT_FALSE (macro (2).getMapping ("Osc1Amp").isValid());
    EXPECT_EQ (display.count, 0);
}

TEST_F (MacroPanel, TheMenusGrowWithTheEditor)
{
    struct Case { juce::AffineTransform t; float height; };
    const Case cases[] = { { juce::AffineTransform::scale (0.5f), 25.0f }, { juce::AffineTransform::scale (1.2f), 60.0f },
                           { juce::AffineTransform::scale (0.5f).translated (0.0f, 4.0f), 29.0f } };

    for (const auto& c : cases)
    {
        panel.transformChanged (c.t);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ (panel.getMacro (i).display.menuItemHeight, c.height);
    }
}
} // namespace
