// The filter and amplifier panels: their controls, the envelope-time travel, the cutoff text, and
// envelope type 0 switching the release knobs off and publishing "ReleaseLock".

#include "PanelWalker.h"
#include "gui/panels/KRV_Filter_Panel.h"
#include "gui/panels/KRV_Vca_Panel.h"

#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

#include <gtest/gtest.h>

namespace
{
// Factory used both by the registration below and by the fixture's add; unlike the amplifier
// factory it also passes the processor data tree, the tree in which releaseLock() below looks for
// ReleaseLock.
std::unique_ptr<KRV_Filter_Panel> makeFilter (krvgui::PanelContext& c)
{
    return std::make_unique<KRV_Filter_Panel> (c.state, c.xmod, c.editor, c.processorData);
}

std::unique_ptr<KRV_Vca_Panel> makeVca (krvgui::PanelContext& c) { return std::make_unique<KRV_Vca_Panel> (c.state, c.xmod, c.editor); }

// Pairs the panel title with its factory and the twelve parameter IDs of the filter panel,
// including the two keyboard-control switches.
const krvgui::PanelRegistration filter { { "Filter", makeFilter,
                                           { "FilterFrequency", "FilterEmphasis", "FilterContour", "FilterAttack", "FilterDecay",
                                             "FilterSustain", "FilterRelease", "FilterType", "EnvType", "FilterModState",
                                             "KeyboardFilterControl1State", "KeyboardFilterControl2State" } } };

// The amplifier registration carries only the four envelope knobs; the panel has no switches of
// its own.
const krvgui::PanelRegistration vca { { "Amplifier", makeVca, { "VcaAttack", "VcaDecay", "VcaSustain", "VcaRelease" } } };

// Fixture shared by the tests below, wrapping the panel factories and giving access to the
// processor tree, the stored envelope type and a host-style envelope-type change.
struct FilterVca : krvgui::PanelFixture
{
    KRV_Filter_Panel& makeFilterPanel() { return add<KRV_Filter_Panel> (makeFilter); }
    KRV_Vca_Panel& makeVcaPanel() { return add<KRV_Vca_Panel> (makeVca); }
    juce::ValueTree& processorData() { return processor->getProcessorTree(); }

    // A missing ReleaseLock property reads as a void var, which casts to false, so "no flag"
    // counts as unlocked.
    bool releaseLock() { return (bool) processorData()[Constants::StateNodes::ReleaseLock]; }

    /** The parameter tree has taken the envelope type (through its flush timer, into the current undo step). */
    bool envTypeStored()
    {
        // Tests pump the message loop on this before touching the undo history, because the tree
        // child whose id property is EnvType takes the value later than the parameter itself.
        return (float) state().state.getChildWithProperty ("id", "EnvType")["value"] == real ("EnvType");
    }

    // Acts like a host edit: the new transaction keeps this change apart from earlier ones in the
    // undo history, the gesture brackets the write, and convertTo0to1 maps the real type, 0 or 1,
    // to the normalised value the parameter takes.
    void setEnvType (float v)
    {
        undo().beginNewTransaction();
        auto& p = param ("EnvType");
        p.beginChangeGesture();
        p.setValueNotifyingHost (p.convertTo0to1 (v));
        p.endChangeGesture();
    }
};
} // namespace

// Checks each control's name and native rectangle, the switch flags and child counts, and that
// each release overlay is stacked in front of its knob.
TEST_F (FilterVca, EveryControlSitsOnItsParameterAndItsPlace)
{
    auto& filter = makeFilterPanel();
    auto& vca = makeVcaPanel();

    expectNamedAndPlaced ({
        { filter.filterFrequency.slider, "FilterFrequency", { 1814, 503, 189, 189 } },
        { filter.filterEmphasis.slider, "FilterEmphasis", { 2000, 503, 189, 189 } },
        { filter.filterContour.slider, "FilterContour", { 2188, 503, 189, 189 } },
        { filter.filterAttack.slider, "FilterAttack", { 1814, 718, 189, 189 } },
        { filter.filterDecay.slider, "FilterDecay", { 2000, 718, 189, 189 } },
        { filter.filterSustain.slider, "FilterSustain", { 2188, 718, 189, 189 } },
        { filter.filterRelease.slider, "FilterRelease", { 2378, 718, 189, 189 } },
        { filter.filterType.button, "FilterType", { 2404, 500, 135, 64 } },
        { filter.envType.button, "EnvType", { 2404, 599, 135, 64 } },
        { filter.filterModState.button, "FilterModState", { 1691, 566, 135, 64 } },
        { filter.keyboardControl1.button, "KeyboardFilterControl1State", { 1691, 673, 135, 64 } },
        { filter.keyboardControl2.button, "KeyboardFilterControl2State", { 1691, 778, 135, 64 } },
        { filter.releaseOverlay, "", { 2373, 713, 199, 199 } },
        { vca.vcaAttack.slider, "VcaAttack", { 1814, 934, 189, 189 } },
        { vca.vcaDecay.slider, "VcaDecay", { 2000, 934, 189, 189 } },
        { vca.vcaSustain.slider, "VcaSustain", { 2188, 934, 189, 189 } },
        { vca.vcaRelease.slider, "VcaRelease", { 2378, 934, 189, 189 } },
        { vca.releaseOverlay, "", { 2373, 929, 199, 199 } },
    });
    // All five filter switches take a reduced hit area and none is drawn inverted, unlike the
    // pink-noise rocker of the mixer.
    for (auto* s : { &filter.filterType, &filter.envType, &filter.filterModState, &filter.keyboardControl1, &filter.keyboardControl2 })
    {
        EXPECT_TRUE (s->button.reducedHitArea) << s->button.getName();
        EXPECT_FALSE (s->button.isInverted);
    }
    // Seven filter sliders are frequency, emphasis, contour and the four envelope knobs; the
    // amplifier has only its four envelope knobs.
    EXPECT_EQ (filter.sliders.size(), 7u);
    EXPECT_EQ (vca.sliders.size(), 4u);

    // The overlays lie above the release knobs.
    EXPECT_GT (filter.getIndexOfChildComponent (&filter.releaseOverlay), filter.getIndexOfChildComponent (&filter.filterRelease.slider));
    EXPECT_GT (vca.getIndexOfChildComponent (&vca.releaseOverlay), vca.getIndexOfChildComponent (&vca.vcaRelease.slider));
}

// Checks the time mapping of the envelope knobs both ways, that a knob writes the time it shows,
// and the whole-hertz cutoff text.
TEST_F (FilterVca, EnvelopeKnobsTravelThroughTheTimeBreakpointsAndTheCutoffReadsInWholeHertz)
{
    auto& filter = makeFilterPanel();
    auto& vca = makeVcaPanel();

    // Table: knob, time in seconds, knob position.
    struct Case { juce::Slider& knob; double seconds, position; };
    // Each case is checked both ways, seconds to knob proportion and back; for example filter
    // decay puts 0.6 s at 0.4 of its travel, filter release puts 5 s at 0.7 and 48 s at full
    // travel, and filter attack covers 0.001 s to 12 s.
    for (auto c : { Case { filter.filterDecay.slider, 0.008, 0.0 }, Case { filter.filterDecay.slider, 0.6, 0.4 },
                    Case { filter.filterRelease.slider, 5.0, 0.7 }, Case { filter.filterRelease.slider, 48.0, 1.0 },
                    Case { filter.filterAttack.slider, 0.001, 0.0 }, Case { filter.filterAttack.slider, 12.0, 1.0 },
                    Case { vca.vcaAttack.slider, 10.0, 0.9 }, Case { vca.vcaDecay.slider, 3.0, 0.65 },
                    Case { vca.vcaRelease.slider, 0.01, 0.1 } })
    {
        // The 1e-6 tolerance in both directions means the breakpoints are hit exactly, not merely
        // near.
        EXPECT_NEAR (c.knob.valueToProportionOfLength (c.seconds), c.position, 1e-6) << c.knob.getName() << " " << c.seconds;
        EXPECT_NEAR (c.knob.proportionOfLengthToValue (c.position), c.seconds, 1e-6) << c.knob.getName() << " " << c.position;
    }

    // The knob writes the time it shows.
    filter.filterDecay.slider.setValue (filter.filterDecay.slider.proportionOfLengthToValue (0.7), juce::sendNotificationSync);
    // Setting the decay knob to 0.7 of its travel must store 5 s, the same time the table gives
    // the release knob at 0.7, so the displayed position and the stored parameter agree.
    EXPECT_NEAR (real ("FilterDecay"), 5.0f, 1e-3f);

    struct Text { double hertz; const char* text; };
    // The text rounds to the nearest whole hertz with halves going up: 440.5 gives 441, 1000.49
    // gives 1000 and 2.5 gives 3; the static helper and the slider's own text must agree.
    for (auto t : { Text { 440.5, "441 Hz" }, Text { 1000.49, "1000 Hz" }, Text { 20.0, "20 Hz" }, Text { 2.5, "3 Hz" } })
    {
        EXPECT_EQ (KRV_Filter_Panel::frequencyText (t.hertz), t.text);
        EXPECT_EQ (filter.filterFrequency.slider.getTextFromValue (t.hertz), t.text);
    }
}

TEST_F (FilterVca, EnvelopeTypeZeroSwitchesTheReleaseKnobsOffAndPublishesTheLockAsOneUndoStep)
{
    // Puts the processor in envelope type 0 before any panel exists, waits for the tree to take it
    // and then clears the history, so that the canUndo check below sees only what constructing the
    // panels did.
    setEnvType (0.0f);
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return envTypeStored(); }));
    undo().clearUndoHistory();

    // At construction everything already matches envelope type 0, and building the panels is no undo step.
    auto& filter = makeFilterPanel();
    auto& vca = makeVcaPanel();
    // The history was just cleared, so any undoable action recorded while the panels were built
    // would show up here.
    EXPECT_FALSE (undo().canUndo());
    // Locked means both release knobs disabled, both overlays visible and ReleaseLock true;
    // unlocked means the exact opposite of all five.
    auto matches = [&] (bool locked) {
        return filter.filterRelease.slider.isEnabled() == ! locked && vca.vcaRelease.slider.isEnabled() == ! locked
            && filter.releaseOverlay.isVisible() == locked && vca.releaseOverlay.isVisible() == locked && releaseLock() == locked;
    };
    EXPECT_TRUE (matches (true));

    // A change from the host: followed on the message thread, the lock recorded with it.
    setEnvType (1.0f);
    // The host change is followed on the message thread, so the panels match only after the loop
    // has been pumped.
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return matches (false); }));
    // The stored type must reach the tree before the next change, so that each type lands in its
    // own undo transaction and the undo below has a step to return to.
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return envTypeStored(); }));
    setEnvType (0.0f);
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return matches (true) && envTypeStored(); }));

    // Undoing the type change takes the lock back with it, and adds no record of its own.
    undo().undo();
    // Undo restores type 1, and the knobs, the overlays and the lock must follow it back.
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return matches (false); }));
    // In a JUCE UndoManager, performing a new action clears the redo list, so redo being still
    // available shows that restoring the lock recorded nothing.
    EXPECT_TRUE (undo().canRedo()) << "the undo did not start a new record";
    undo().redo();
    // Redo reapplies type 0, and the lock must come back with it.
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return matches (true); }));
}

TEST_F (FilterVca, PressingAKnobSelectsItsParameterInTheXModEditorExceptACoveredReleaseKnob)
{
    auto& filter = makeFilterPanel();
    auto& vca = makeVcaPanel();
    krvgui::Mouse mouse (editor);
    // Clicks the centre of a native rectangle; its return value is compared with the component
    // expected to take the press.
    auto press = [&] (juce::Rectangle<int> native) { return mouse.click (centreOf (native)); };

    // Type 1 hides the release overlays, so every knob, the release knobs included, can be pressed
    // in the loop.
    setEnvType (1.0f);
    struct Case { VK_ModdedComponentWrapper& knob; juce::Rectangle<int> native; };
    const Case cases[] = { { filter.filterFrequency, { 1814, 503, 189, 189 } }, { filter.filterEmphasis, { 2000, 503, 189, 189 } },
                           { filter.filterContour, { 2188, 503, 189, 189 } },   { filter.filterAttack, { 1814, 718, 189, 189 } },
                           { filter.filterDecay, { 2000, 718, 189, 189 } },     { filter.filterSustain, { 2188, 718, 189, 189 } },
                           { filter.filterRelease, { 2378, 718, 189, 189 } },   { vca.vcaAttack, { 1814, 934, 189, 189 } },
                           { vca.vcaDecay, { 2000, 934, 189, 189 } },           { vca.vcaSustain, { 2188, 934, 189, 189 } },
                           { vca.vcaRelease, { 2378, 934, 189, 189 } } };
    for (const auto& c : cases)
    {
        // Each press is checked for the component it hits, the selected XMod parameter and an
        // unchanged normalised value.
        const auto before = norm (c.knob.paramID);
        EXPECT_EQ (press (c.native), &c.knob.slider) << c.knob.paramID;
        EXPECT_EQ (xmod->getSelectedParamID(), c.knob.paramID);
        EXPECT_EQ (norm (c.knob.paramID), before) << "a press alone moves nothing";
    }

    // In envelope type 0 the cover takes the press: the selection stays.
    setEnvType (0.0f);
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return filter.releaseOverlay.isVisible() && vca.releaseOverlay.isVisible(); }));
    // Pressing the frequency knob first sets a known selection, so the last check can show that
    // the covered release presses did not change it.
    press ({ 1814, 503, 189, 189 });
    EXPECT_EQ (press ({ 2378, 718, 189, 189 }), &filter.releaseOverlay);
    EXPECT_EQ (press ({ 2378, 934, 189, 189 }), &vca.releaseOverlay);
    EXPECT_EQ (xmod->getSelectedParamID(), "FilterFrequency");
}
