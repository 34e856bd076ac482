// The control slider's macro drop, macro-amount drags, snapping and coronas, on the real processor.

#include "harness/ControlProbes.h"
#include "VK_Shared_Lib/parameters/VK_ProcessorParameterFloat.h"

#include <gtest/gtest.h>

using krvgui::GestureProbe;
using vantik::gui::Slider;

namespace
{
// Every test starts with a knob bound to "Glide" and with the right mouse button as its
// macro-adjust modifier, so a test that holds that button gets macro-amount drags unless it
// rebinds the predicate.
struct SliderTest : krvgui::EditorProcessorFixture
{
    void SetUp() override
    {
        // The base fixture's SetUp runs first, because the knob is bound to the tree that state()
        // returns.
        EditorProcessorFixture::SetUp();
        krvgui::bindKnob (knob, state(), "Glide");
        // setModifier writes into the knob's own isMacroAdjustModifierDown predicate;
        // TheModifierChoicesTestTheirKeys shows that this choice answers true for
        // rightButtonModifier alone.
        Slider::setModifier (Slider::rightMouseButton, knob.slider.isMacroAdjustModifierDown);
    }

    void drop (const juce::String& description)
    {
        // The drag source only has to exist while itemDropped runs, so a local Component is
        // enough; the description, such as "macro2", names the macro being dropped.
        juce::Component source;
        knob.slider.itemDropped ({ description, &source, { 70, 70 } });
    }

    // Counts the children of macro k's mapping tree: 0 means nothing is mapped to it, and one drop
    // onto the knob makes it 1.
    int numMappings (int k) { return macro (k).getMappingTree().getNumChildren(); }

    /** The blink as a sequence of highlight states, one per timer tick until the timer stops. */
    juce::String blink()
    {
        // The first character is the state before any tick, so the string starts with the
        // highlight as the drop left it.
        juce::String states = knob.slider.macroHighlight ? "1" : "0";
        // At most ten ticks, so a timer that never stops cannot hang the test; the loop ends as
        // soon as the timer does.
        for (int i = 0; i < 10 && knob.slider.isTimerRunning(); ++i)
        {
            // Calls the callback directly rather than waiting on the message loop, so each
            // character is exactly one tick.
            knob.slider.timerCallback();
            states << (knob.slider.macroHighlight ? "1" : "0");
        }
        return states;
    }

    // The listener hears drops.
    struct DropCounter : Slider::Listener
    {
        void sliderClicked (Slider*) override { ++clicks; }
        void itemDropped (Slider*) override { ++drops; }
        int clicks = 0, drops = 0;
    };

    // Declared before knob so it is destroyed after it, since members go in reverse order and the
    // knob listens to this tree through setMacroGUIState.
    juce::ValueTree gui { "MacroGUIState" }; // outlives the knob that listens to it
    VK_ModdedComponentWrapper knob;
};
} // namespace

TEST_F (SliderTest, AMacroDropMapsTheMacroWithAmountZeroShowsTheCoronaAndBlinks)
{
    DropCounter counter;
    // The listener is added before the drop so that the drop itself is counted.
    knob.slider.addListener (&counter);
    drop ("macro2");

    auto mapping = macro (2).getMapping ("Glide");
    ASSERT_TRUE (mapping.isValid());
    // The amount is stored as an int 0, not as a float.
    EXPECT_TRUE (mapping["amount"].isInt());
    EXPECT_EQ ((int) mapping["amount"], 0);
    // macroAssigned is zero-based: "macro2" sets index 1.
    EXPECT_TRUE (knob.slider.macroAssigned[1]); // through the wrapper's macro listener
    EXPECT_TRUE (knob.slider.showCorona);
    EXPECT_EQ (counter.drops, 1);

    // On 100 ms, off, on, off, on, off: five inversions, then the highlight stays off.
    EXPECT_EQ (knob.slider.getTimerInterval(), 100);
    // Trace: "1" as dropped, then ticks give 0,1,0,1,0 (the five inversions) and a final 0 after
    // which the timer stops.
    EXPECT_EQ (blink(), "1010100");
    EXPECT_FALSE (knob.slider.isTimerRunning());

    // Undo takes the mapping away again.
    undo().undo();
    // One undo removes the mapping, so the drop is a single undoable step.
    EXPECT_FALSE (macro (2).getMapping ("Glide").isValid());
    EXPECT_FALSE (knob.slider.macroAssigned[1]);
    // Removed before counter goes out of scope, so the knob keeps no pointer to a dead listener.
    knob.slider.removeListener (&counter);
}

TEST_F (SliderTest, AControlCarriesOneMacroAndARepeatedDropChangesNothing)
{
    drop ("macro1");
    // Dropping a second macro moves the mapping: macro1 is left with none.
    drop ("macro2");
    EXPECT_EQ (numMappings (1), 0);
    EXPECT_EQ (numMappings (2), 1);
    EXPECT_FALSE (knob.slider.macroAssigned[0]);
    EXPECT_TRUE (knob.slider.macroAssigned[1]);

    DropCounter counter;
    knob.slider.addListener (&counter);
    // A repeated drop of the macro already mapped adds nothing and tells no listener, yet the
    // blink timer is still running afterwards.
    drop ("macro2");
    EXPECT_EQ (numMappings (2), 1);
    EXPECT_EQ (counter.drops, 0);
    EXPECT_TRUE (knob.slider.isTimerRunning()); // still blinks
    knob.slider.removeListener (&counter);
}

TEST_F (SliderTest, DropsNamingNoMacroOrOnAnUnknownParameterMapNothing)
{
    // A macro number past four, an empty description, a parameter name and the wrong case: none of
    // them maps anything.
    for (auto description : { "macro5", "", "Glide", "MACRO1" })
    {
        SCOPED_TRACE (description);
        drop (description);
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ (numMappings (k), 0);
        // The corona is shown after each of these drops even though no mapping is made.
        EXPECT_TRUE (knob.slider.showCorona);
    }

    // A control whose name is no parameter of the tree never gets a mapping.
    KRV_Slider stray;
    stray.setName ("NoSuchParameter");
    stray.setTreeState (state());
    juce::Component source;
    // The drop is handed to the control directly; with no parameter of that name in the tree,
    // macro1 stays unmapped.
    stray.itemDropped ({ "macro1", &source, {} });
    EXPECT_EQ (numMappings (1), 0);
}

TEST_F (SliderTest, DragOverHighlightsAndShowsThatMacrosCoronasUnlessTheControlRefusesMacros)
{
    // Drag-over writes coronasAreVisible only into a GUI state that has been set this way.
    knob.slider.setMacroGUIState (&gui);
    juce::Component source;

    knob.slider.itemDragEnter ({ "macro3", &source, {} });
    EXPECT_TRUE (knob.slider.macroHighlight);
    // The property holds the number of the macro being dragged, 3 for "macro3".
    EXPECT_EQ ((int) gui["coronasAreVisible"], 3);
    knob.slider.itemDragExit ({ "macro3", &source, {} });
    EXPECT_FALSE (knob.slider.macroHighlight);

    knob.slider.acceptsMacros = false;
    // Reset to 0 so that any write by the refusing control would show.
    gui.setProperty ("coronasAreVisible", 0, nullptr);
    knob.slider.itemDragEnter ({ "macro3", &source, {} });
    drop ("macro3");
    // With acceptsMacros false there is no highlight, no corona property written and no mapping.
    EXPECT_FALSE (knob.slider.macroHighlight);
    EXPECT_EQ ((int) gui["coronasAreVisible"], 0);
    EXPECT_EQ (numMappings (3), 0);
}

TEST_F (SliderTest, AMacroAmountDragChangesTheAmountNotTheValueInOneGesture)
{
    drop ("macro1");
    krvgui::Host host (knob.slider);
    // held keeps the right button reported as down, which the fixture's predicate takes as the
    // macro-adjust modifier.
    krvgui::HeldModifiers held;
    held.held = juce::ModifierKeys::rightButtonModifier;
    GestureProbe probe (param ("Glide"));

    // 52 px of the knob's 520 px full drag: a tenth.
    krvgui::Mouse (host).drag (krvgui::knobCentre, krvgui::knobCentre.translated (0, -52), 4,
                               juce::ModifierKeys::rightButtonModifier);

    // 52 px of the 520 px full drag: 52 / 520 = 0.1.
    EXPECT_NEAR (macro (1).getMappingAmount ("Glide"), 0.1f, 1e-5f);
    EXPECT_NEAR (knob.slider.macroAmounts[0], 0.1f, 1e-5f);
    // The parameter value itself does not move during an amount drag.
    EXPECT_EQ (real ("Glide"), 0.0f);
    // The amount drag is bracketed by exactly one begin and one end on the parameter.
    EXPECT_EQ (probe.begins, 1);
    EXPECT_EQ (probe.ends, 1);
    // The amount-drag state is cleared once the mouse comes up.
    EXPECT_FALSE (knob.slider.isMacroAmountDragActive());

    // Down again lowers it; the macro's own limit keeps value + amount inside 0..1.
    krvgui::Mouse (host).drag (krvgui::knobCentre, krvgui::knobCentre.translated (0, 104), 4,
                               juce::ModifierKeys::rightButtonModifier);
    // 104 px down would take 0.1 to -0.1; with the value at 0 the limit holds the amount at 0.
    EXPECT_NEAR (macro (1).getMappingAmount ("Glide"), 0.0f, 1e-5f);
}

TEST_F (SliderTest, OnAFaderTheMacroAmountFollowsThePointersHeight)
{
    VK_ModdedComponentWrapper fader;
    krvgui::bindKnob (fader, state(), "OutputGain", juce::Slider::LinearVertical);
    // 0.25 leaves room above for an amount of 0.25 without value + amount passing 1.
    param ("OutputGain").setValueNotifyingHost (0.25f); // room for the amount: value + amount stays within 0..1
    // This fader answers to the alt key instead of the right button.
    Slider::setModifier (Slider::altKey, fader.slider.isMacroAdjustModifierDown);
    juce::Component source;
    fader.slider.itemDropped ({ "macro4", &source, {} });
    krvgui::Host host (fader.slider, { 0, 0, 40, 200 });
    krvgui::HeldModifiers held;
    held.held = juce::ModifierKeys::altModifier;

    // 50 px up on the 200 px tall fader: 50 / 200 = 0.25.
    krvgui::Mouse (host).drag ({ 20, 150 }, { 20, 100 }, 5);
    EXPECT_NEAR (macro (4).getMappingAmount ("OutputGain"), 0.25f, 1e-5f);
    EXPECT_FLOAT_EQ (norm ("OutputGain"), 0.25f);
}

TEST_F (SliderTest, PressingTheModifierMidDragReAnchorsWithoutAJumpOrEditsOutsideAGesture)
{
    drop ("macro1");
    krvgui::Host host (knob.slider);
    // Nothing is held at first, so the opening moves are an ordinary value drag.
    krvgui::HeldModifiers held;
    GestureProbe probe (param ("Glide"));
    krvgui::Mouse mouse (host);
    const auto c = krvgui::knobCentre;

    mouse.down (c);
    mouse.dragTo (c.translated (0, -26));
    mouse.dragTo (c.translated (0, -52)); // an ordinary value drag: a tenth of the travel
    EXPECT_NEAR (norm ("Glide"), 0.1f, 1e-4f);

    held.held = juce::ModifierKeys::rightButtonModifier; // the modifier comes down mid-drag
    // An event at the same spot after the modifier comes down re-anchors, so the amount starts
    // from 0 with no jump.
    mouse.dragTo (c.translated (0, -52));
    EXPECT_NEAR (macro (1).getMappingAmount ("Glide"), 0.0f, 1e-6f); // no jump at the switch
    // 52 more px from the switch point: an amount of 0.1.
    mouse.dragTo (c.translated (0, -104));
    EXPECT_NEAR (macro (1).getMappingAmount ("Glide"), 0.1f, 1e-4f); // counted from the switch point
    EXPECT_NEAR (norm ("Glide"), 0.1f, 1e-4f);                     // the value stays

    held.held = {}; // and up again: a value drag from here, again without a jump
    // Letting go of the modifier re-anchors again, and the next 52 px take the value from 0.1 to
    // 0.2.
    mouse.dragTo (c.translated (0, -104));
    EXPECT_NEAR (norm ("Glide"), 0.1f, 1e-4f);
    mouse.dragTo (c.translated (0, -156));
    EXPECT_NEAR (norm ("Glide"), 0.2f, 1e-4f);
    mouse.up (c.translated (0, -156));

    // The whole drag stays one unnested gesture across both switches, with no change written
    // outside it.
    EXPECT_EQ (probe.begins, probe.ends);
    EXPECT_EQ (probe.maxDepth, 1);
    EXPECT_EQ (probe.changesOutsideGesture, 0);
}

TEST_F (SliderTest, WithoutMacrosTheModifierPressIsAnOrdinaryPress)
{
    krvgui::Host host (knob.slider);
    krvgui::HeldModifiers held;
    held.held = juce::ModifierKeys::rightButtonModifier;
    DropCounter counter;
    knob.slider.addListener (&counter);

    krvgui::Mouse (host).drag (krvgui::knobCentre, krvgui::knobCentre.translated (0, -52), 4,
                               juce::ModifierKeys::rightButtonModifier);
    // With nothing mapped, the right-button press is reported as a click and the drag moves the
    // value by a tenth.
    EXPECT_EQ (counter.clicks, 1);
    EXPECT_NEAR (norm ("Glide"), 0.1f, 1e-4f);
    knob.slider.removeListener (&counter);
}

TEST_F (SliderTest, DoubleClickWithTheModifierRemovesTheMacrosAndKeepsTheValue)
{
    param ("Glide").setValueNotifyingHost (0.3f);
    drop ("macro3");
    // Value 0.3 with amount 0.4, so the removal below can be seen to leave the value at 0.3.
    macro (3).setMappingAmount ("Glide", 0.4f);
    krvgui::Host host (knob.slider);
    krvgui::HeldModifiers held;
    held.held = juce::ModifierKeys::rightButtonModifier;

    krvgui::Mouse (host).doubleClick (krvgui::knobCentre, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (numMappings (3), 0);
    // macro3 is index 2 in macroAssigned.
    EXPECT_FALSE (knob.slider.macroAssigned[2]);
    EXPECT_NEAR (norm ("Glide"), 0.3f, 1e-6f);

    held.held = {}; // without it, the double-click returns to the default
    krvgui::Mouse (host).doubleClick (krvgui::knobCentre);
    // Without the modifier the double-click goes back to the default, which for "Glide" is a real
    // value of 0.
    EXPECT_EQ (real ("Glide"), 0.0f);
}

TEST_F (SliderTest, TheModifierChoicesTestTheirKeys)
{
    struct Case { Slider::Modifiers choice; juce::ModifierKeys down; };
    const Case cases[] = { { Slider::commandKey, juce::ModifierKeys::commandModifier },
                           { Slider::rightMouseButton, juce::ModifierKeys::rightButtonModifier },
                           { Slider::altKey, juce::ModifierKeys::altModifier } };
    // Shift is in the list but in no case, so every predicate must answer false for it.
    const juce::ModifierKeys all[] = { juce::ModifierKeys::commandModifier, juce::ModifierKeys::rightButtonModifier,
                                       juce::ModifierKeys::altModifier, juce::ModifierKeys::shiftModifier };

    for (const auto& c : cases)
    {
        std::function<bool (const juce::ModifierKeys&)> predicate;
        Slider::setModifier (c.choice, predicate);
        for (const auto& keys : all)
            EXPECT_EQ (predicate (keys), keys == c.down) << (int) c.choice;
    }

    std::function<bool (const juce::ModifierKeys&)> untouched = [] (const juce::ModifierKeys&) { return true; };
    // 7 is not one of the choices, so setModifier leaves the predicate as it was.
    Slider::setModifier ((Slider::Modifiers) 7, untouched);
    EXPECT_TRUE (untouched ({}));
}

TEST (SliderNotches, SnapToTheNearestNotchWithTiesGoingUp)
{
    const std::vector<float> notches { 0.25f, 1.0f / 3.0f, 0.5f, 1.0f };
    struct Case { float in, out; };
    // 0.3 is 0.033 from 1/3 and 0.05 from 0.25, so it takes 1/3; 0.75 is 0.25 from both 0.5 and
    // 1.0 and takes the larger; values outside the list go to its nearest end.
    const Case cases[] = { { 0.3f, 1.0f / 3.0f },  { 0.26f, 0.25f }, { 0.75f, 1.0f }, // a tie takes the larger
                           { 0.1f, 0.25f },        { 7.0f, 1.0f },   { 0.5f, 0.5f },  { 0.25f, 0.25f } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (Slider::snapToNotch (notches, c.in), c.out) << c.in;
}

TEST_F (SliderTest, ASyncedTimeKnobSnapsToNotchesExceptWithShiftAndSnapsAtOnceWhenSyncComesOn)
{
    VK_ModdedComponentWrapper rate;
    krvgui::bindKnob (rate, state(), "Osc1AmpLfoRate");
    // The knob snaps to the notch list only while the "XModSync" parameter is on.
    rate.slider.setIsTimebaseSlider (true, vantik::TimebaseProcessorParameterFloat::XLfoPeriodNotchList, &param ("XModSync"));
    krvgui::HeldModifiers held;

    rate.slider.setValue (0.3, juce::sendNotificationSync);
    // With sync off snapValue passes 0.3 through unchanged.
    EXPECT_NEAR (rate.slider.snapValue (0.3, juce::Slider::absoluteDrag), 0.3, 1e-6); // sync off

    // Switching sync on snaps the current 0.3 to the nearest notch, 1/3, and writes the parameter
    // without any drag.
    param ("XModSync").setValueNotifyingHost (1.0f); // sync on: the knob snaps and writes at once
    EXPECT_NEAR (rate.slider.getValue(), 1.0 / 3.0, 1e-6);
    EXPECT_NEAR (real ("Osc1AmpLfoRate"), 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR (rate.slider.snapValue (0.72, juce::Slider::absoluteDrag), 0.75, 1e-6);

    held.held = juce::ModifierKeys::shiftModifier;
    // With shift held the notch snapping is bypassed and 0.72 stays 0.72.
    EXPECT_NEAR (rate.slider.snapValue (0.72, juce::Slider::absoluteDrag), 0.72, 1e-6);
    // A timebase knob turns the scroll wheel off.
    EXPECT_FALSE (rate.slider.isScrollWheelEnabled());
}

TEST_F (SliderTest, TheSteppedTuneModifierGivesWholeStepsOnADiscreteKnob)
{
    VK_ModdedComponentWrapper tune;
    krvgui::bindKnob (tune, state(), "GlobalTune");
    tune.slider.discreteAdjust = true;
    // Both the discreteAdjust flag and a command-key predicate are set for whole-step snapping.
    Slider::setModifier (Slider::commandKey, tune.slider.isDiscreteAdjustModifierDown);
    krvgui::HeldModifiers held;

    EXPECT_DOUBLE_EQ (tune.slider.snapValue (3.7, juce::Slider::absoluteDrag), 3.7);
    held.held = juce::ModifierKeys::commandModifier;
    // The snap rounds down: 3.7 gives 3 and -0.2 gives -1, not 0.
    EXPECT_DOUBLE_EQ (tune.slider.snapValue (3.7, juce::Slider::absoluteDrag), 3.0);
    EXPECT_DOUBLE_EQ (tune.slider.snapValue (-0.2, juce::Slider::absoluteDrag), -1.0);

    // A drag with the modifier lands on whole semitones only.
    krvgui::Host host (tune.slider);
    krvgui::Mouse mouse (host);
    mouse.down (krvgui::knobCentre);
    // The value is checked after each 5 px of the drag, so any fractional stop on the way fails
    // the test.
    for (int dy = 5; dy <= 100; dy += 5)
    {
        mouse.dragTo (krvgui::knobCentre.translated (0, (float) -dy));
        EXPECT_EQ (tune.slider.getValue(), std::floor (tune.slider.getValue()));
    }
    mouse.up (krvgui::knobCentre.translated (0, -100));
    EXPECT_GT (real ("GlobalTune"), 1.0f);
    EXPECT_EQ (real ("GlobalTune"), std::floor (real ("GlobalTune")));
}

TEST_F (SliderTest, MacroCoronasShowOnTheControlsTheyName)
{
    knob.slider.setMacroGUIState (&gui);
    drop ("macro3");
    // Cleared so that only the reaction to the property below can set it again.
    knob.slider.showCorona = false;

    struct Case { int value; bool shown; };
    // With macro3 mapped, the corona shows for 3, 5 and 9 and not for 1, 0 or 4; 5 comes twice, so
    // showing it again after hiding it for 4 is checked too.
    const Case cases[] = { { 3, true }, { 1, false }, { 5, true }, { 0, false }, { 4, false }, { 5, true }, { 9, true } };
    for (const auto& c : cases)
    {
        gui.setProperty ("coronasAreVisible", c.value, nullptr);
        EXPECT_EQ (knob.slider.showCorona, c.shown) << c.value;
    }
}

TEST_F (SliderTest, AWheelStepIsReportedFirstAndMovesTheKnobInOneGestureExceptOnASyncedTimeKnob)
{
    struct WheelCounter : Slider::Listener
    {
        void sliderClicked (Slider*) override {}
        // Records the value at the moment of the notification, to show whether the knob had moved
        // yet.
        void sliderMouseWheeled (Slider* s) override { valueWhenHeard = s->getValue(); ++wheels; }
        int wheels = 0;
        double valueWhenHeard = -1.0;
    } counter;
    knob.slider.addListener (&counter);
    krvgui::Host host (knob.slider);
    GestureProbe probe (param ("Glide"));

    krvgui::Mouse (host).wheel (krvgui::knobCentre, 0.5f);
    EXPECT_EQ (counter.wheels, 1);
    // The listener hears the wheel while the knob is still at 0, before it moves.
    EXPECT_EQ (counter.valueWhenHeard, 0.0); // heard before the knob moved
    EXPECT_GT (norm ("Glide"), 0.0f);
    // The wheel step writes inside exactly one gesture.
    EXPECT_EQ (probe.begins, 1);
    EXPECT_EQ (probe.ends, 1);
    knob.slider.removeListener (&counter);

    VK_ModdedComponentWrapper rate;
    krvgui::bindKnob (rate, state(), "Osc1AmpLfoRate");
    rate.slider.setIsTimebaseSlider (true, vantik::TimebaseProcessorParameterFloat::XLfoPeriodNotchList, &param ("XModSync"));
    // The same counter is reused, so its count goes on from 1.
    rate.slider.addListener (&counter);
    krvgui::Host rateHost (rate.slider);
    const auto before = norm ("Osc1AmpLfoRate");
    krvgui::Mouse (rateHost).wheel (krvgui::knobCentre, 0.5f);
    EXPECT_EQ (counter.wheels, 2);
    // The listener still hears the wheel (count 2), but the synced time knob's value does not
    // move.
    EXPECT_EQ (norm ("Osc1AmpLfoRate"), before);
    rate.slider.removeListener (&counter);
}
