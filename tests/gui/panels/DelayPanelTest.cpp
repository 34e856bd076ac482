// The delay panel on the real processor: bindings by identifier, the padlock (one undo step, the
// cover takes the clicks), the time link and patch loads, XMod selection and the synced times.

#include "PanelWalker.h"
#include "StripFixture.h"

#include "gui/panels/KRV_Delay_Panel.h"

namespace
{
// Registers the delay panel under "Delay" with a factory that builds it from the shared context,
// and lists its eight parameter identifiers, the same ones the naming test below checks control by
// control.
const krvgui::PanelRegistration delay { { "Delay", [] (krvgui::PanelContext& c) -> std::unique_ptr<juce::Component>
                                          { return std::make_unique<KRV_Delay_Panel> (c.state, c.xmod, c.editor, c.processorData); },
                                          { "DelayAmount", "DelayFeedback", "DelayTimeL", "DelayTimeR", "DelayState", "DelayMode",
                                            "DelayLink", "DelaySync" } } };

struct DelayPanel : krvgui::StripFixture
{
    DelayPanel() { place (panel, { 1365, 105, 306, 357 }); }
    ~DelayPanel() override { editor.removeChildComponent (&panel); }

    // Takes a value in the parameter's own units and converts it through the parameter's range to
    // the 0..1 value the host call expects.
    void setReal (const juce::String& id, float v) { auto& p = param (id); p.setValueNotifyingHost (p.convertTo0to1 (v)); }
    // The lock is a property of the processor tree, not a parameter, so the tests read it from the
    // tree and the norm checks show that locking changes no parameter.
    bool locked() { return (bool) processorTree()["DelayLock"]; }

    // The XMod panel is declared before the delay panel because members are built in declaration
    // order and the panel's constructor dereferences this pointer.
    std::unique_ptr<KRV_XMod_Panel> xmod = makeXModPanel();
    KRV_Delay_Panel panel { state(), *xmod, editor, processorTree() };
};

TEST_F (DelayPanel, EveryControlIsNamedByItsParameterAndFollowsIt)
{
    struct Case { juce::Component& control; const char* id; };
    const Case cases[] = { { panel.delayAmount.slider, "DelayAmount" }, { panel.delayFeedback.slider, "DelayFeedback" },
                           { panel.delayTimeL.slider, "DelayTimeL" },   { panel.delayTimeR.slider, "DelayTimeR" },
                           { panel.delayState.button, "DelayState" },   { panel.delayMode.button, "DelayMode" },
                           { panel.delayLink.button, "DelayLink" },     { panel.delaySync.button, "DelaySync" } };
    for (const auto& c : cases)
        EXPECT_EQ (c.control.getName(), c.id);

    // Each time knob keeps its own parameter's range although the link attachments came first.
    EXPECT_EQ (panel.delayTimeL.slider.getName(), "DelayTimeL");
    // Checks the right knob's range against DelayTimeR's own, which would fail if it had taken the
    // left time's range from the link attachments.
    EXPECT_EQ (panel.delayTimeR.slider.getMaximum(), (double) param ("DelayTimeR").getNormalisableRange().end);

    // Both times are synced time controls following DelaySync.
    for (auto* knob : { &panel.delayTimeL, &panel.delayTimeR })
    {
        EXPECT_TRUE (knob->slider.isTimebaseSlider);
        EXPECT_EQ (knob->slider.syncListener.getParameter(), &param ("DelaySync"));
    }

    // Switches write their parameter.
    const auto before = norm ("DelayMode");
    mouse.click (centreOf (panel.delayMode.button));
    EXPECT_NE (norm ("DelayMode"), before);
}

TEST_F (DelayPanel, ThePadlockLocksAsOneUndoStepCoversThePanelAndChangesNoParameter)
{
    const auto amountBefore = norm ("DelayAmount");
    // Clearing the history first lets the single undo below prove that the padlock click made
    // exactly one undo step.
    undo().clearUndoHistory();
    EXPECT_FALSE (panel.lockOverlay.isVisible());

    mouse.click (centreOf (panel.lockSwitch.button));
    EXPECT_TRUE (locked());
    EXPECT_TRUE (panel.lockSwitch.button.getToggleState());
    EXPECT_TRUE (panel.lockOverlay.isVisible());
    // The cover is inset 5 pixels on each side of the panel's native rectangle (1365, 105, 306,
    // 357): 1365 + 5 = 1370, 105 + 5 = 110, 306 - 10 = 296, 357 - 10 = 347.
    EXPECT_EQ (editor.getLocalArea (&panel, panel.lockOverlay.getBounds()), juce::Rectangle<int> (1370, 110, 296, 347));

    // The cover takes the presses meant for the knobs; the padlock stays on top of it.
    auto& knob = panel.delayAmount.slider;
    // The drag's result is compared with the cover, so the press landed on the cover and not on
    // the knob; the unchanged DelayAmount confirms it.
    EXPECT_EQ (mouse.drag (centreOf (knob), centreOf (knob) - juce::Point<float> (0.0f, 100.0f)), &panel.lockOverlay);
    EXPECT_EQ (norm ("DelayAmount"), amountBefore);
    EXPECT_EQ (editor.getComponentAt (centreOf (panel.lockSwitch.button).roundToInt()), &panel.lockSwitch.button);

    undo().undo();
    EXPECT_FALSE (locked());
    EXPECT_FALSE (panel.lockSwitch.button.getToggleState());
    EXPECT_FALSE (panel.lockOverlay.isVisible());
    EXPECT_EQ (norm ("DelayAmount"), amountBefore);

    // The flag written from elsewhere (a restored state) moves padlock and cover too.
    processorTree().setProperty ("DelayLock", true, nullptr);
    EXPECT_TRUE (panel.lockSwitch.button.getToggleState());
    EXPECT_TRUE (panel.lockOverlay.isVisible());
}

TEST_F (DelayPanel, WhileLinkedEitherTimeKnobMovesBothTimesAndOtherwiseOnlyItsOwn)
{
    struct Case { bool linked; bool turnLeft; };
    const Case cases[] = { { true, true }, { true, false }, { false, true }, { false, false } };

    for (const auto& c : cases)
    {
        // Different times, set while the knobs are independent; then the link as the case asks.
        setReal ("DelayLink", 0.0f);
        // The link is switched off and awaited before the times are set, so an active link cannot
        // copy one time onto the other and both start at different values.
        ASSERT_TRUE (krvgui::pumpUntil ([&] { return ! panel.isLinkActive(); }));
        param ("DelayTimeL").setValueNotifyingHost (0.2f);
        param ("DelayTimeR").setValueNotifyingHost (0.6f);
        ASSERT_TRUE (krvgui::pumpUntil ([&] { return panel.delayTimeL.slider.getValue() == (double) real ("DelayTimeL")
                                                     && panel.delayTimeR.slider.getValue() == (double) real ("DelayTimeR"); }));
        setReal ("DelayLink", c.linked ? 1.0f : 0.0f);
        ASSERT_TRUE (krvgui::pumpUntil ([&] { return panel.isLinkActive() == c.linked; }));

        auto& turned = c.turnLeft ? panel.delayTimeL.slider : panel.delayTimeR.slider;
        const auto* own = c.turnLeft ? "DelayTimeL" : "DelayTimeR";
        const auto* other = c.turnLeft ? "DelayTimeR" : "DelayTimeL";
        const auto otherBefore = norm (other);

        mouse.drag (centreOf (turned), centreOf (turned) - juce::Point<float> (0.0f, 60.0f));
        // The dragged knob must have moved its own parameter away from its start value (0.2 left,
        // 0.6 right); otherwise the later checks would prove nothing.
        ASSERT_NE (norm (own), c.turnLeft ? 0.2f : 0.6f) << own;

        if (c.linked)
        {
            // A tolerance is used because the copied value may pass through the other parameter's
            // range conversion.
            EXPECT_NEAR (norm (other), norm (own), 1e-6f) << own;
            EXPECT_TRUE (krvgui::pumpUntil ([&] { return panel.delayTimeL.slider.getValue() == panel.delayTimeR.slider.getValue(); })) << own;
        }
        else
        {
            EXPECT_EQ (norm (other), otherBefore) << own;
        }
    }
}

TEST_F (DelayPanel, LoadingAStateNeverCopiesOneTimeOntoTheOtherAndTheLinkComesBackAfter)
{
    setReal ("DelayLink", 1.0f);
    param ("DelayTimeL").setValueNotifyingHost (0.25f);
    param ("DelayTimeR").setValueNotifyingHost (0.75f);
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return panel.isLinkActive(); }));

    juce::MemoryBlock saved;
    // Saves a state with the link on and the times 0.25 and 0.75, which differ, so a restore that
    // copied one time onto the other would show.
    processor->getStateInformation (saved);

    // While the link is on, setting both to 0.5 leaves the panel with equal times before the
    // restore.
    param ("DelayTimeL").setValueNotifyingHost (0.5f);
    param ("DelayTimeR").setValueNotifyingHost (0.5f);
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return panel.delayTimeL.slider.getValue() == (double) real ("DelayTimeL"); }));

    processor->setStateInformation (saved.getData(), (int) saved.getSize());

    // The restored DelayLink switches the link on again; neither time was copied onto the other.
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return panel.isLinkActive(); }));
    EXPECT_NEAR (norm ("DelayTimeL"), 0.25f, 1e-6f);
    EXPECT_NEAR (norm ("DelayTimeR"), 0.75f, 1e-6f);

    // Before a load the link stops copying at once.
    panel.prePatchChange (processor->getPatchManager());
    EXPECT_FALSE (panel.isLinkActive());
}

TEST_F (DelayPanel, PressingAnXModKnobSelectsItsParameterInTheXModEditor)
{
    for (auto* knob : { &panel.delayAmount, &panel.delayFeedback, &panel.delayTimeL, &panel.delayTimeR })
    {
        mouse.click (centreOf (knob->slider));
        // Each of the four modulatable knobs must select its own parameter identifier in the XMod
        // editor when clicked.
        EXPECT_EQ (selectedXModParameter(), knob->paramID);
    }
}
} // namespace
