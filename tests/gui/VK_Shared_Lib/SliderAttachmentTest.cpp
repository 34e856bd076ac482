// Knob to parameter through vantik::gui::SliderAttachment, on the real processor's parameters.

#include "Helpers.h"
#include "harness/ControlProbes.h"

#include <gtest/gtest.h>
#include <thread>

using krvgui::GestureProbe;

namespace
{
struct SliderAttachmentTest : krvgui::EditorProcessorFixture
{
    /** The parameter's value in the parameter tree's state (written by its flush timer). */
    juce::var storedValue (const juce::String& id)
    {
        return state().state.getChildWithProperty ("id", id)["value"];
    }
};
} // namespace

TEST_F (SliderAttachmentTest, AKnobDragWritesItsParameterInOneUndoableGestureAndUndoRestoresIt)
{
    VK_ModdedComponentWrapper knob;
    krvgui::bindKnob (knob, state(), "Glide");
    krvgui::Host host (knob.slider);
    GestureProbe probe (param ("Glide"));
    ASSERT_EQ (real ("Glide"), 0.0f);

    // Half the full drag (520 px) upwards: half the travel.
    krvgui::Mouse (host).drag (krvgui::knobCentre, krvgui::knobCentre.translated (0, -260), 13);

    EXPECT_NEAR (norm ("Glide"), 0.5f, 1e-4f);
    EXPECT_EQ (knob.slider.getName(), "Glide");
    EXPECT_EQ (probe.begins, 1);
    EXPECT_EQ (probe.ends, 1);
    EXPECT_GT (probe.changes, 1);
    EXPECT_EQ (probe.changesOutsideGesture, 0);

    // The tree takes the value through its flush timer, inside the drag's transaction.
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return std::abs ((float) storedValue ("Glide") - real ("Glide")) < 1e-6f && real ("Glide") > 0.0f; }));
    ASSERT_TRUE (undo().canUndo());
    undo().undo();
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return real ("Glide") == 0.0f && knob.slider.getValue() == 0.0; }));
}

TEST_F (SliderAttachmentTest, AChangeOnAnotherThreadReachesTheKnobOnlyThroughTheMessageLoop)
{
    VK_ModdedComponentWrapper knob;
    krvgui::bindKnob (knob, state(), "OutputGain");
    GestureProbe probe (param ("OutputGain"));

    const auto before = knob.slider.getValue();
    const auto expected = (double) param ("OutputGain").convertFrom0to1 (0.25f);
    ASSERT_NE (before, expected);

    std::thread host ([this] { param ("OutputGain").setValueNotifyingHost (0.25f); });
    host.join();

    // Nothing but the message loop moves the knob, and the knob's own pending notification
    // from its binding does not put the old value back.
    EXPECT_EQ (knob.slider.getValue(), before);
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return std::abs (knob.slider.getValue() - expected) < 1e-6; }));
    EXPECT_FLOAT_EQ (norm ("OutputGain"), 0.25f);

    // Following the parameter writes nothing back.
    krvgui::pump (20);
    EXPECT_EQ (probe.changes, 1);
}

TEST_F (SliderAttachmentTest, TheKnobUsesTheParametersOwnMappingAndSteps)
{
    for (auto id : { "FilterFrequency", "Osc1Detune", "Polyphony", "Osc1AmpLfoRate" })
    {
        SCOPED_TRACE (id);
        VK_ModdedComponentWrapper knob;
        krvgui::bindKnob (knob, state(), id);
        auto& p = param (id);

        const auto range = p.getNormalisableRange();
        for (double proportion = 0.0; proportion <= 1.0; proportion += 0.0625)
        {
            const auto v = knob.slider.proportionOfLengthToValue (proportion);
            EXPECT_NEAR (v, range.convertFrom0to1 ((float) proportion), 1e-6 * std::abs (range.end));
            EXPECT_NEAR (knob.slider.valueToProportionOfLength (v), range.convertTo0to1 ((float) v), 1e-6);
        }
    }

    // A stepped parameter takes whole values only; a 0.01 grid keeps to its grid.
    VK_ModdedComponentWrapper voices, detune;
    krvgui::bindKnob (voices, state(), "Polyphony");
    krvgui::bindKnob (detune, state(), "Osc1Detune");
    voices.slider.setValue (3.7, juce::sendNotificationSync);
    detune.slider.setValue (1.234, juce::sendNotificationSync);
    EXPECT_EQ (voices.slider.getValue(), 4.0);
    EXPECT_EQ (real ("Polyphony"), 4.0f);
    EXPECT_NEAR (detune.slider.getValue(), 1.23, 1e-6);
}

TEST_F (SliderAttachmentTest, MovingTheKnobToTheValueTheParameterHasWritesNothing)
{
    VK_ModdedComponentWrapper knob;
    krvgui::bindKnob (knob, state(), "OutputGain");
    krvgui::pump (20); // the attachment's initial asynchronous notification

    // The host moves the parameter on its thread; before that reaches the knob, the user moves the
    // knob to the same value. The knob announces its move (it differs from what the knob showed),
    // and the attachment finds the parameter already there: nothing is written or announced.
    auto& p = param ("OutputGain");
    std::thread host ([&p] { p.setValueNotifyingHost (0.25f); });
    host.join();
    const auto value = (double) p.convertFrom0to1 (p.getValue());
    ASSERT_EQ (p.convertTo0to1 ((float) value), p.getValue()) << "a value the knob maps back to the same parameter value";
    ASSERT_NE (knob.slider.getValue(), value) << "the host's change must not have reached the knob yet";

    GestureProbe probe (p);
    knob.slider.setValue (value, juce::sendNotificationSync);
    ASSERT_EQ (knob.slider.getValue(), value);
    EXPECT_EQ (probe.changes, 0);

    // Nor when the host's change then arrives, or the knob is read again from the parameter.
    krvgui::pump (20);
    knob.attachment->refreshComponent();
    krvgui::pump (20);
    EXPECT_EQ (probe.changes, 0);
    EXPECT_EQ (knob.slider.getValue(), value);
}

TEST_F (SliderAttachmentTest, ALockedParameterKeepsTheKnobWhereItIs)
{
    VK_ModdedComponentWrapper knob;
    krvgui::bindKnob (knob, state(), "OutputGain");
    processor->lockParameters ({ "OutputGain" }, true);

    const auto before = knob.slider.getValue();
    param ("OutputGain").setValueNotifyingHost (0.9f); // announced, not taken
    krvgui::pump (20);
    EXPECT_EQ (knob.slider.getValue(), before);

    processor->lockParameters ({ "OutputGain" }, false);
    param ("OutputGain").setValueNotifyingHost (0.9f);
    EXPECT_NEAR (knob.slider.getValue(), param ("OutputGain").convertFrom0to1 (0.9f), 1e-6);
}

TEST_F (SliderAttachmentTest, AChangeFromAnotherThreadShowsWhatTheParameterHoldsWhenTheLockMovedOnTheWay)
{
    VK_ModdedComponentWrapper knob;
    krvgui::bindKnob (knob, state(), "OutputGain");

    // Locked when announced (refused) and unlocked when it arrives, and the other way round (taken,
    // then locked before it arrives): either way the knob ends on the value the parameter holds.
    struct Case { bool lockedWhenAnnounced, lockedWhenArriving; float announced; };
    for (auto c : { Case { true, false, 0.9f }, Case { false, true, 0.3f }, Case { true, true, 0.7f }, Case { false, false, 0.6f } })
    {
        processor->lockParameters ({ "OutputGain" }, c.lockedWhenAnnounced);
        std::thread host ([this, &c] { param ("OutputGain").setValueNotifyingHost (c.announced); });
        host.join();
        ASSERT_TRUE (knob.attachment->attachment.isPending());
        processor->lockParameters ({ "OutputGain" }, c.lockedWhenArriving);
        ASSERT_TRUE (krvgui::pumpUntil ([&] { return ! knob.attachment->attachment.isPending(); }));

        EXPECT_EQ (norm ("OutputGain") == c.announced, ! c.lockedWhenAnnounced);
        EXPECT_EQ (knob.slider.getValue(), (double) real ("OutputGain"))
            << "announced " << (c.lockedWhenAnnounced ? "locked" : "unlocked") << ", arrived " << (c.lockedWhenArriving ? "locked" : "unlocked");
    }
    processor->lockParameters ({ "OutputGain" }, false);
}

TEST_F (SliderAttachmentTest, WithoutFollowingTheParameterNothingIsWrittenFollowedOrBracketed)
{
    juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    slider.setMouseDragSensitivity (520);
    vantik::gui::SliderAttachment attachment (&param ("Glide"), slider, &undo(), false, false);
    krvgui::Host host (slider);
    GestureProbe probe (param ("Glide"));

    EXPECT_EQ (slider.getName(), "Glide"); // still named, ranged and set
    krvgui::Mouse (host).drag (krvgui::knobCentre, krvgui::knobCentre.translated (0, -100));
    EXPECT_GT (slider.valueToProportionOfLength (slider.getValue()), 0.1);
    EXPECT_EQ (real ("Glide"), 0.0f);

    param ("Glide").setValueNotifyingHost (0.8f);
    krvgui::pump (20);
    EXPECT_LT (slider.valueToProportionOfLength (slider.getValue()), 0.5);

    // No gesture for a parameter the attachment does not follow.
    EXPECT_EQ (probe.begins, 0);
    EXPECT_EQ (probe.ends, 0);
}

TEST_F (SliderAttachmentTest, DoubleClickReturnsToTheDefaultInsideGesturesThatNeverNest)
{
    VK_ModdedComponentWrapper knob;
    krvgui::bindKnob (knob, state(), "OutputGain");
    krvgui::Host host (knob.slider);
    param ("OutputGain").setValueNotifyingHost (0.9f);
    GestureProbe probe (param ("OutputGain"));

    krvgui::Mouse (host).doubleClick (krvgui::knobCentre);

    EXPECT_FLOAT_EQ (real ("OutputGain"), 0.5f);
    EXPECT_EQ (probe.begins, probe.ends);
    EXPECT_EQ (probe.maxDepth, 1);
    EXPECT_EQ (probe.changesOutsideGesture, 0);
}

TEST_F (SliderAttachmentTest, DestroyingTheAttachmentMidDragClosesItsGesture)
{
    VK_ModdedComponentWrapper knob;
    krvgui::bindKnob (knob, state(), "Glide");
    krvgui::Host host (knob.slider);
    GestureProbe probe (param ("Glide"));

    krvgui::Mouse mouse (host);
    mouse.down (krvgui::knobCentre);
    mouse.dragTo (krvgui::knobCentre.translated (0, -20));
    ASSERT_EQ (probe.depth, 1);

    ASSERT_TRUE (knob.swapAttachment (state(), "OutputGain"));
    EXPECT_EQ (probe.depth, 0);
    mouse.up (krvgui::knobCentre.translated (0, -20));
    EXPECT_EQ (probe.begins, probe.ends);
}

TEST_F (SliderAttachmentTest, TheGlobalTuneKnobsOwnTravelHoldsItsLimitsInTheOuterTenths)
{
    VK_ModdedComponentWrapper tune;
    krvgui::bindKnob (tune, state(), "GlobalTune");
    // As the controllers panel does after binding: its own travel on -12..12, no legal-value function.
    tune.slider.setNormalisableRange (juce::NormalisableRange<double> (-12.0, 12.0, Helpers::Scaling::denormaliseGlobalTune,
                                                                       Helpers::Scaling::normaliseGlobalTune));

    struct Case { double position, value; };
    const Case cases[] = { { 0.0, -12.0 }, { 0.05, -12.0 }, { 0.1, -12.0 }, { 0.3, -6.0 }, { 0.5, 0.0 },
                           { 0.7, 6.0 },   { 0.9, 12.0 },   { 0.95, 12.0 }, { 1.0, 12.0 } };
    for (const auto& c : cases)
    {
        tune.slider.setValue (tune.slider.proportionOfLengthToValue (c.position), juce::sendNotificationSync);
        EXPECT_NEAR (tune.slider.getValue(), c.value, 1e-9) << c.position;
        EXPECT_NEAR (real ("GlobalTune"), (float) c.value, 1e-5f) << c.position;
    }

    EXPECT_DOUBLE_EQ (Helpers::Scaling::normaliseGlobalTune (0, 0, 40.0), 1.0);
    EXPECT_DOUBLE_EQ (Helpers::Scaling::normaliseGlobalTune (0, 0, -40.0), 0.0);
    EXPECT_DOUBLE_EQ (Helpers::Scaling::normaliseGlobalTune (0, 0, 6.0), 0.7);
}
