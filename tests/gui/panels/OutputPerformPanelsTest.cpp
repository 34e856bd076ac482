// The output and performance panels: controls and places, the springing pitch-bend wheel, the
// bend-range padlock as an undo step of its own, the covers that follow the processor's flags,
// and the undo and redo buttons.

#include "PanelWalker.h"
#include "gui/panels/KRV_Output_Panel.h"
#include "gui/panels/KRV_Perform_Panel.h"

#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using Constants::StateNodes::BendRangeLock;
using Constants::StateNodes::ReleaseLock;

// Builds the output panel from the context's parameter state, XMod editor and plug-in editor; the
// registration below and the fixture's makeOutputPanel both use it, so the binding walk and these
// tests build the same panel.
std::unique_ptr<KRV_Output_Panel> makeOutput (krvgui::PanelContext& c)
{
    return std::make_unique<KRV_Output_Panel> (c.state, c.xmod, c.editor);
}

// Unlike the output panel, the performance panel also takes the processor tree, which holds the
// BendRangeLock and ReleaseLock flags its covers follow.
std::unique_ptr<KRV_Perform_Panel> makePerform (krvgui::PanelContext& c)
{
    return std::make_unique<KRV_Perform_Panel> (c.state, c.xmod, c.editor, c.processorData);
}

// Constructed during static initialisation, this pushes the entry into panelCatalogue, where
// PanelBindingWalk finds it; the listed identifiers are the ones the walk checks, and no other
// registration may list them again.
const krvgui::PanelRegistration output { { "Output", makeOutput, { "OutputGain", "OutputPan" } } };

// The padlock, the undo and redo buttons and the covers carry no parameter, so they are not listed
// here.
const krvgui::PanelRegistration perform { { "Performance", makePerform,
                                            { "PitchBend", "ModWheel", "Vintage", "PitchBendRange", "DecayMode", "MidiHold" } } };

struct OutputPerform : krvgui::PanelFixture
{
    KRV_Output_Panel& makeOutputPanel() { return add<KRV_Output_Panel> (makeOutput); }
    KRV_Perform_Panel& makePerformPanel() { return add<KRV_Perform_Panel> (makePerform); }
    juce::ValueTree& processorData() { return processor->getProcessorTree(); }
};
} // namespace

TEST_F (OutputPerform, EveryControlSitsOnItsParameterAndItsPlace)
{
    auto& output = makeOutputPanel();
    auto& perform = makePerformPanel();

    // The panels span the whole editor, so each native rectangle is also the control's place in
    // editor coordinates; an empty name marks a control with no parameter, and the range cover
    // shares the range display's rectangle exactly.
    expectNamedAndPlaced ({
        { output.outputGain.slider, "OutputGain", { 2458, 1674, 140, 140 } },
        { output.outputPan.slider, "OutputPan", { 2294, 1674, 140, 140 } },
        { perform.pitchBendWheel, "PitchBend", { 194, 1552, 57, 237 } },
        { perform.modWheel.filmStrip, "ModWheel", { 281, 1552, 57, 237 } },
        { perform.vintage.slider, "Vintage", { 64, 1667, 140, 140 } },
        { perform.pitchBendRange.display, "PitchBendRange", { 108, 1569, 51, 51 } },
        { perform.decayMode.button, "DecayMode", { 288, 1485, 40, 40 } },
        { perform.midiHold.button, "MidiHold", { 204, 1485, 40, 40 } },
        { perform.bendRangeLock.button, "", { 57, 1575, 39, 39 } },
        { perform.undoButton, "", { 204, 1417, 39, 23 } },
        { perform.redoButton, "", { 288, 1417, 39, 23 } },
        { perform.bendRangeOverlay, "", { 108, 1569, 51, 51 } },
        { perform.decayOverlay, "", { 278, 1475, 60, 60 } },
    });

    // The output knobs use the output panel's small-knob look-and-feel and the vintage knob uses
    // the performance panel's own, so each panel draws its knobs without borrowing the other's.
    for (auto* knob : { &output.outputGain.slider, &output.outputPan.slider, &perform.vintage.slider })
        EXPECT_EQ (&knob->getLookAndFeel(), knob == &perform.vintage.slider ? &perform.smallKnobLookAndFeel : &output.smallKnobLookAndFeel);
    EXPECT_EQ (perform.modWheel.filmStrip.getMidiCCManager(), nullptr) << "the mod wheel is not MIDI-learnable";
    // With scrolling off, a mouse wheel over the bend wheel cannot move it away from its sprung
    // centre.
    EXPECT_FALSE (perform.pitchBendWheel.isScrollWheelEnabled());
    EXPECT_EQ (perform.pitchBendRange.display.fontScale, 1.5f);
    EXPECT_EQ (perform.pitchBendRange.display.getComponentEffect(), &perform.pitchBendRange.glow);

    // The wheels take clicks only in their centred 70 % x 90 %.
    for (auto* wheel : { &perform.modWheel.filmStrip, static_cast<KRV_FilmStripImage*> (&perform.pitchBendWheel) })
    {
        // The wheels are 57 by 237, so 70 % of the width leaves about 8.5 pixels at each side: x 5
        // falls outside and x 28, near the middle, inside, both at the vertical centre 118.
        EXPECT_FALSE (wheel->hitTest (5, 118));
        EXPECT_TRUE (wheel->hitTest (28, 118));
    }
}

TEST_F (OutputPerform, ThePitchBendWheelSpringsBackToItsCentreWhenReleased)
{
    auto& perform = makePerformPanel();
    krvgui::Mouse mouse (editor);

    // Centre of the bend wheel is (222, 1670); dragging upwards raises the bend above its middle
    // value of 0.5.
    const auto centre = centreOf ({ 194, 1552, 57, 237 });
    EXPECT_EQ (mouse.down (centre), &perform.pitchBendWheel);
    mouse.dragTo (centre.translated (0, -60));
    mouse.dragTo (centre.translated (0, -120));
    EXPECT_GT (norm ("PitchBend"), 0.55f) << "the drag bends";

    mouse.up (centre.translated (0, -120));
    // The parameter is back at 0.5 as soon as the button is up, while the wheel's own shown value
    // is only waited for below.
    EXPECT_EQ (norm ("PitchBend"), 0.5f);
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return perform.pitchBendWheel.valueToProportionOfLength (perform.pitchBendWheel.getValue()) == 0.5; }));
}

TEST_F (OutputPerform, ThePadlockCoversTheRangeDisplayAndIsAnUndoStepOfItsOwn)
{
    auto& perform = makePerformPanel();
    krvgui::Mouse mouse (editor);
    // The padlock starts open, so the range display is uncovered.
    EXPECT_FALSE (perform.bendRangeOverlay.isVisible());

    // A knob move, then the padlock: one undo takes back the padlock only.
    undo().clearUndoHistory();
    // Undo history is cleared first, so the undos below count only this test's steps.
    const float before = norm ("Vintage");
    const auto vintage = centreOf ({ 64, 1667, 140, 140 });
    mouse.drag (vintage, vintage.translated (0, -100));
    const float moved = norm ("Vintage");
    EXPECT_GT (moved, before);
    // The tree takes the knob's value through its flush timer, inside the drag's own step.
    auto stored = [&] { return (float) state().state.getChildWithProperty ("id", "Vintage")["value"]; };
    // Asserted, not just expected: the undo checks below count on the knob move being a finished
    // step before the padlock is clicked.
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return std::abs (stored() - real ("Vintage")) < 1e-6f; }));

    // The padlock writes its flag into the processor tree, not a host parameter, and the cover
    // appears at once.
    mouse.click (centreOf ({ 57, 1575, 39, 39 }));
    EXPECT_TRUE ((bool) processorData()[BendRangeLock]);
    EXPECT_TRUE (perform.bendRangeOverlay.isVisible());
    EXPECT_EQ (mouse.down (centreOf ({ 108, 1569, 51, 51 })), &perform.bendRangeOverlay) << "the display is covered";
    // Releasing the press leaves the mouse free for the clicks that follow.
    mouse.up (centreOf ({ 108, 1569, 51, 51 }));

    undo().undo();
    EXPECT_FALSE ((bool) processorData()[BendRangeLock]);
    EXPECT_FALSE (perform.bendRangeOverlay.isVisible());
    EXPECT_FALSE (perform.bendRangeLock.button.getToggleState());
    EXPECT_EQ (norm ("Vintage"), moved) << "the knob move is a step of its own";

    // The undo button takes back the knob move.
    mouse.click (centreOf ({ 204, 1417, 39, 23 }));
    // Waited for rather than checked at once, as the undo button's result may reach the parameter
    // through the message loop.
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return norm ("Vintage") == before; }));
    mouse.click (centreOf ({ 288, 1417, 39, 23 }));
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return norm ("Vintage") == moved; }));
}

TEST_F (OutputPerform, TheCoversFollowTheProcessorFlagsAlsoWhenAnotherThreadChangesThem)
{
    // Flags are set before the panel exists, so its constructor must read them rather than only
    // listen for changes.
    processorData().setProperty (ReleaseLock, false, nullptr);
    processorData().setProperty (BendRangeLock, true, nullptr);
    auto& perform = makePerformPanel();
    EXPECT_TRUE (perform.decayOverlay.isVisible()) << "envelope types other than 0: decay covered";
    EXPECT_TRUE (perform.bendRangeOverlay.isVisible());
    EXPECT_TRUE (perform.bendRangeLock.button.getToggleState());

    processorData().setProperty (ReleaseLock, true, nullptr);
    // Checked at once: a change made on the message thread updates the cover synchronously.
    EXPECT_FALSE (perform.decayOverlay.isVisible());

    // From another thread (a host restoring its state): nothing visible changes off the message thread.
    std::thread other ([&] {
        processorData().setProperty (ReleaseLock, false, nullptr);
        processorData().setProperty (BendRangeLock, false, nullptr);
    });
    // After the join both writes are done, yet the covers still show the old flags, since updates
    // from other threads are only delivered through the message loop.
    other.join();
    EXPECT_FALSE (perform.decayOverlay.isVisible());
    EXPECT_TRUE (perform.bendRangeOverlay.isVisible());
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return perform.decayOverlay.isVisible() && ! perform.bendRangeOverlay.isVisible()
                                                 && ! perform.bendRangeLock.button.getToggleState(); }));
}

TEST_F (OutputPerform, TheOutputKnobsSelectTheirParameterInTheXModEditorAndTheVintageKnobDoesNot)
{
    makeOutputPanel();
    auto& perform = makePerformPanel();
    krvgui::Mouse mouse (editor);

    // Each case gives the knob's rectangle, the name of the control a click must hit, and the XMod
    // selection expected afterwards; the vintage case expects OutputPan because it leaves the
    // selection from the case before, so the cases' order matters.
    struct Case { juce::Rectangle<int> native; const char* id; const char* selected; };
    for (auto c : { Case { { 2458, 1674, 140, 140 }, "OutputGain", "OutputGain" }, Case { { 2294, 1674, 140, 140 }, "OutputPan", "OutputPan" },
                    Case { { 64, 1667, 140, 140 }, "Vintage", "OutputPan" } })
    {
        EXPECT_EQ (mouse.click (centreOf (c.native))->getName(), juce::String (c.id));
        EXPECT_EQ (xmod->getSelectedParamID(), juce::String (c.selected)) << c.id;
    }
    // Clicking the vintage knob leaves its look-and-feel unchanged.
    EXPECT_EQ (&perform.vintage.slider.getLookAndFeel(), &perform.smallKnobLookAndFeel);
}
