// The control wrapper: macro marks, modulation ring and re-binding, on the real processor.

#include "harness/ControlProbes.h"

#include <gtest/gtest.h>
#include <thread>

using Wrapper = krvgui::EditorProcessorFixture;

TEST_F (Wrapper, AKnobShowsTheMacroThatAlreadyMapsItsParameterAtBinding)
{
    // macro (2) fills slot 1 of macroAssigned and macroAmounts, so macros count from 1 and slots
    // from 0; the mapping exists before bindKnob, which must pick it up at binding.
    macro (2).getMappingTree().appendChild (krvgui::mappingTree ("Glide", 0.3), nullptr);

    VK_ModdedComponentWrapper knob;
    krvgui::bindKnob (knob, state(), "Glide");
    EXPECT_TRUE (knob.slider.macroAssigned[1]);
    EXPECT_NEAR (knob.slider.macroAmounts[1], 0.3f, 1e-6f);
    EXPECT_FALSE (knob.slider.macroAssigned[0]);

    // Amount changes follow; removing the mapping clears the mark.
    macro (2).setMappingAmount ("Glide", 0.5f);
    EXPECT_NEAR (knob.slider.macroAmounts[1], 0.5f, 1e-6f);
    // Removing the mapping also resets the stored amount to 0.
    macro (2).getMappingTree().removeChild (macro (2).getMapping ("Glide"), nullptr);
    EXPECT_FALSE (knob.slider.macroAssigned[1]);
    EXPECT_EQ (knob.slider.macroAmounts[1], 0.0f);

    // Mappings of other parameters are none of this knob's business.
    macro (1).getMappingTree().appendChild (krvgui::mappingTree ("OutputGain", 0.2), nullptr);
    EXPECT_FALSE (knob.slider.macroAssigned[0]);
}

TEST_F (Wrapper, AMappingChangedOnAnotherThreadArrivesThroughTheMessageLoop)
{
    VK_ModdedComponentWrapper knob;
    krvgui::bindKnob (knob, state(), "Glide");

    // The append runs on its own thread, finished once join returns; the mark is still unset
    // afterwards and only arrives when pumpUntil runs the message loop.
    std::thread restore ([this] { macro (3).getMappingTree().appendChild (krvgui::mappingTree ("Glide", -0.25), nullptr); });
    restore.join();
    EXPECT_FALSE (knob.slider.macroAssigned[2]);
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return knob.slider.macroAssigned[2]; }));
    EXPECT_NEAR (knob.slider.macroAmounts[2], -0.25f, 1e-6f);
}

TEST_F (Wrapper, TheRingLevelIsLfoDepthPlusTheEnvelopeAmountsMagnitudeLimitedToOne)
{
    VK_ModdedComponentWrapper knob;
    // The last argument of bindKnob asks for a modulation ring, which Osc1Amp gets.
    krvgui::bindKnob (knob, state(), "Osc1Amp", juce::Slider::RotaryVerticalDrag, true);
    EXPECT_TRUE (knob.slider.hasXModRing);
    EXPECT_EQ (knob.slider.xmodGlow, 0.0f);

    struct Case { float depth, envAmp, glow; };
    // glow is depth plus the envelope amount's magnitude, capped at 1: 0.5 + 0.6 is 1.1, limited
    // to 1.0; 0.2 + 0.1 is 0.3; 0 + 0.4 is 0.4.
    const Case cases[] = { { 0.5f, -0.6f, 1.0f }, { 0.2f, 0.1f, 0.3f }, { 0.0f, -0.4f, 0.4f }, { 0.0f, 0.0f, 0.0f } };
    for (const auto& c : cases)
    {
        auto& depth = param ("Osc1AmpLfoDepth");
        auto& envAmp = param ("Osc1AmpEnvAmp");
        // Values go in real units through convertTo0to1, and the knob must follow at once, since
        // nothing pumps the message loop before the check.
        depth.setValueNotifyingHost (depth.convertTo0to1 (c.depth));
        envAmp.setValueNotifyingHost (envAmp.convertTo0to1 (c.envAmp));
        EXPECT_NEAR (knob.slider.xmodGlow, c.glow, 1e-5f) << c.depth << " " << c.envAmp;
        EXPECT_NEAR (knob.slider.xmodEnvAmpMagnitude, std::abs (c.envAmp), 1e-5f);
    }

    // A parameter without modulation sub-parameters gets no ring.
    VK_ModdedComponentWrapper plain;
    krvgui::bindKnob (plain, state(), "Osc1Detune", juce::Slider::RotaryVerticalDrag, true);
    EXPECT_FALSE (plain.slider.hasXModRing);
}

TEST_F (Wrapper, ReBindingTakesTheNewParametersNameRangeAndValueAndTheOldOneHearsNoMore)
{
    VK_ModdedComponentWrapper knob;
    krvgui::bindKnob (knob, state(), "GainVelAmount");
    // Polyphony is set to 5 first so the slider's value after the swap shows it took the new
    // parameter's current value, within its 1 to 16 range.
    param ("Polyphony").setValueNotifyingHost (param ("Polyphony").convertTo0to1 (5.0f));
    const auto before = param ("GainVelAmount").getValue();

    ASSERT_TRUE (knob.swapAttachment (state(), "Polyphony"));
    EXPECT_EQ (knob.slider.getName(), "Polyphony");
    EXPECT_EQ (knob.slider.getMinimum(), 1.0);
    EXPECT_EQ (knob.slider.getMaximum(), 16.0);
    EXPECT_EQ (knob.slider.getValue(), 5.0);

    // A synchronous slider change must write only the new parameter; GainVelAmount keeps its
    // earlier value.
    knob.slider.setValue (9.0, juce::sendNotificationSync);
    EXPECT_EQ (real ("Polyphony"), 9.0f);
    EXPECT_EQ (param ("GainVelAmount").getValue(), before);

    // An identifier with no parameter changes nothing.
    EXPECT_FALSE (knob.swapAttachment (state(), "NoSuchParameter"));
    EXPECT_EQ (knob.slider.getName(), "Polyphony");
    // After the failed swap the slider still writes Polyphony.
    knob.slider.setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (real ("Polyphony"), 3.0f);
}
