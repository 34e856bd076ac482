// The oscillator and oscillator-modulation panels: the tuning knobs' travel, velocity dragging and
// whole-semitone steps, and selectors that the mouse wheel does not move.

#include "Helpers.h"
#include "PanelWalker.h"
#include "gui/panels/KRV_Controllers_Panel.h"
#include "gui/panels/KRV_OscMod_Panel.h"
#include "gui/panels/KRV_Osc_Panel.h"

#include <gtest/gtest.h>

namespace
{
// Factory for the oscillator panel, which takes no processor data tree.
std::unique_ptr<KRV_Osc_Panel> makeOsc (krvgui::PanelContext& c) { return std::make_unique<KRV_Osc_Panel> (c.state, c.xmod, c.editor); }

// Ten IDs: range and waveform selectors for each oscillator, two detune knobs, pulse-width
// modulation and the third oscillator's control switch.
const krvgui::PanelRegistration osc { { "Oscillators", makeOsc,
                                        { "Osc1Range", "Osc2Range", "Osc3Range", "Osc1Waveform", "Osc2Waveform", "Osc3Waveform",
                                          "Osc2Detune", "Osc3Detune", "Osc1PWM", "Osc3ControlState" } } };

// A lambda stands in for a named factory; its return type is stated as a plain component pointer
// so it converts to the registration's factory type.
const krvgui::PanelRegistration oscMod { { "Oscillator modulation",
                                           [] (krvgui::PanelContext& c) -> std::unique_ptr<juce::Component>
                                           { return std::make_unique<KRV_OscMod_Panel> (c.state, c.xmod, c.editor); },
                                           { "OscModState" } } };

using OscPanel = krvgui::PanelFixture;
} // namespace

TEST_F (OscPanel, EveryControlOfBothPanelsSitsOnItsParameterAndItsPlace)
{
    auto& panel = add<KRV_Osc_Panel> (makeOsc);
    // Builds the modulation panel with the same constructor arguments as its registration.
    auto& oscMod = add<KRV_OscMod_Panel> ([] (krvgui::PanelContext& c) { return std::make_unique<KRV_OscMod_Panel> (c.state, c.xmod, c.editor); });

    expectNamedAndPlaced ({
        { panel.Osc1Range.filmStrip, "Osc1Range", { 525, 500, 195, 195 } },
        { panel.Osc2Range.filmStrip, "Osc2Range", { 525, 712, 195, 195 } },
        { panel.Osc3Range.filmStrip, "Osc3Range", { 525, 927, 195, 195 } },
        { panel.Osc1Waveform.filmStrip, "Osc1Waveform", { 907, 500, 195, 195 } },
        { panel.Osc2Waveform.filmStrip, "Osc2Waveform", { 907, 712, 195, 195 } },
        { panel.Osc3Waveform.filmStrip, "Osc3Waveform", { 907, 927, 195, 195 } },
        { panel.Osc2Detune.slider, "Osc2Detune", { 687, 685, 255, 255 } },
        { panel.Osc3Detune.slider, "Osc3Detune", { 687, 901, 255, 255 } },
        { panel.Osc1PWM.slider, "Osc1PWM", { 720, 503, 189, 189 } },
        { panel.Osc3ControlState.button, "Osc3ControlState", { 500, 841, 64, 135 } },
        { oscMod.OscModState.button, "OscModState", { 413, 708, 135, 64 } },
    });
}

TEST_F (OscPanel, TheTuningKnobsTravelFromMinusEightToPlusEightSemitones)
{
    auto& panel = add<KRV_Osc_Panel> (makeOsc);

    struct Case { double position, semitones; };
    // The travel is linear, four semitones for each quarter of the knob's travel, with centre at
    // 0.
    const Case cases[] = { { 0.0, -8.0 }, { 0.25, -4.0 }, { 0.5, 0.0 }, { 0.75, 4.0 }, { 1.0, 8.0 } };
    for (auto* knob : { &panel.Osc2Detune, &panel.Osc3Detune })
        for (const auto& c : cases)
        {
            // The value is set through the slider's own proportion, so the slider's mapping is
            // what is tested, and the stored parameter must follow it.
            knob->slider.setValue (knob->slider.proportionOfLengthToValue (c.position), juce::sendNotificationSync);
            EXPECT_NEAR (knob->slider.getValue(), c.semitones, 1e-9) << knob->paramID << " " << c.position;
            EXPECT_NEAR (real (knob->paramID), (float) c.semitones, 1e-5f) << knob->paramID << " " << c.position;
        }

    struct Norm { double value, position; };
    // Values outside the range clamp: -9 gives 0 and 9 gives 1, while 2 gives (2 + 8) / 16 =
    // 0.625; mapping back returns the clamped value.
    const Norm norms[] = { { -9.0, 0.0 }, { -8.0, 0.0 }, { 0.0, 0.5 }, { 2.0, 0.625 }, { 8.0, 1.0 }, { 9.0, 1.0 } };
    for (const auto& n : norms)
    {
        EXPECT_DOUBLE_EQ (Helpers::Scaling::normaliseOscTune (-8.0, 8.0, n.value), n.position) << n.value;
        EXPECT_DOUBLE_EQ (Helpers::Scaling::denormaliseOscTune (-8.0, 8.0, n.position), juce::jlimit (-8.0, 8.0, n.value)) << n.value;
    }
}

TEST_F (OscPanel, TuningKnobsDragByVelocityTheThirdMoreFinely)
{
    auto& panel = add<KRV_Osc_Panel> (makeOsc);

    struct Case { KRV_Slider& slider; double offset; };
    // The third oscillator's offset, 0.0001, is a tenth of the second's, 0.001; both share
    // sensitivity 3 and threshold 1.
    const Case cases[] = { { panel.Osc2Detune.slider, 0.001 }, { panel.Osc3Detune.slider, 0.0001 } };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (c.slider.getVelocityBasedMode()) << c.slider.getName();
        EXPECT_EQ (c.slider.getVelocitySensitivity(), 3.0);
        EXPECT_EQ (c.slider.getVelocityThreshold(), 1);
        EXPECT_EQ (c.slider.getVelocityOffset(), c.offset) << c.slider.getName();
        EXPECT_TRUE (c.slider.getVelocityModeIsSwappable());
        EXPECT_EQ (&c.slider.getLookAndFeel(), &panel.largeKnobLookAndFeel);
    }
}

TEST_F (OscPanel, TuningKnobsMoveInWholeSemitonesWhileTheSteppedTuneModifierIsHeld)
{
    // The controllers panel is added as well, because the global tuning knob that is tested here
    // lives on it.
    auto& controllers = add<KRV_Controllers_Panel> ([] (krvgui::PanelContext& c)
                                                    { return std::make_unique<KRV_Controllers_Panel> (c.state, c.xmod, c.editor, c.processorData); });
    auto& panel = add<KRV_Osc_Panel> (makeOsc);
    krvgui::HeldModifiers keys;
    krvgui::Mouse mouse (editor);

    struct Case { VK_ModdedComponentWrapper& knob; juce::Rectangle<int> area; };
    const Case cases[] = { { controllers.GlobalTune, KRV_Controllers_Panel::globalTuneArea },
                           { panel.Osc2Detune, KRV_Osc_Panel::osc2DetuneArea },
                           { panel.Osc3Detune, KRV_Osc_Panel::osc3DetuneArea } };
    for (const auto& c : cases)
    {
        auto& slider = c.knob.slider;
        EXPECT_TRUE (slider.discreteAdjust) << c.knob.paramID;
        vantik::gui::Slider::setModifier (vantik::gui::Slider::commandKey, slider.isDiscreteAdjustModifierDown);

        for (bool stepped : { true, false })
        {
            // The same held keys go to the helper and into each mouse event's flags, so the slider
            // sees the command key both ways.
            keys.held = stepped ? juce::ModifierKeys::commandModifier : juce::ModifierKeys();
            // Each run starts from 0, so a final value above 0 shows the upward drag moved the
            // knob.
            slider.setValue (0.0, juce::sendNotificationSync);
            const auto centre = centreOf (c.area);
            bool allWhole = true;
            mouse.down (centre, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier).withFlags (keys.held.getRawFlags()));
            // Ten upward drags of 20 px each, 200 px in all, matching the release point.
            for (int step = 1; step <= 10; ++step)
            {
                mouse.dragTo (centre.translated (0.0f, -20.0f * (float) step),
                              juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier).withFlags (keys.held.getRawFlags()));
                // allWhole stays true only while every value along the drag is a whole number.
                allWhole = allWhole && slider.getValue() == std::round (slider.getValue());
            }
            mouse.up (centre.translated (0.0f, -200.0f));

            EXPECT_GT (slider.getValue(), 0.0) << c.knob.paramID;
            // With the modifier held every value must be whole; without it at least one value
            // along the drag must fall between semitones.
            EXPECT_EQ (allWhole, stepped) << c.knob.paramID << " stepped " << stepped << " at " << slider.getValue();
            EXPECT_NEAR (real (c.knob.paramID), (float) slider.getValue(), 1e-5f) << c.knob.paramID;
        }
    }
}

TEST_F (OscPanel, TheMouseWheelTurnsTheTuningKnobsButNotTheSelectors)
{
    auto& panel = add<KRV_Osc_Panel> (makeOsc);
    krvgui::Mouse mouse (editor);

    struct Case { juce::Slider& control; juce::Rectangle<int> area; bool moves; };
    const Case cases[] = { { panel.Osc1Range.filmStrip, KRV_Osc_Panel::osc1RangeArea, false },
                           { panel.Osc2Range.filmStrip, KRV_Osc_Panel::osc2RangeArea, false },
                           { panel.Osc3Range.filmStrip, KRV_Osc_Panel::osc3RangeArea, false },
                           { panel.Osc1Waveform.filmStrip, KRV_Osc_Panel::osc1WaveformArea, false },
                           { panel.Osc2Waveform.filmStrip, KRV_Osc_Panel::osc2WaveformArea, false },
                           { panel.Osc3Waveform.filmStrip, KRV_Osc_Panel::osc3WaveformArea, false },
                           { panel.Osc2Detune.slider, KRV_Osc_Panel::osc2DetuneArea, true },
                           { panel.Osc3Detune.slider, KRV_Osc_Panel::osc3DetuneArea, true } };
    for (const auto& c : cases)
    {
        // The control's name serves as its parameter ID here, as the layout test checks for each
        // control.
        const auto before = norm (c.control.getName());
        // The wheel event must reach the control itself, so an unmoved selector shows that it
        // ignored the wheel, not that the wheel missed it.
        EXPECT_EQ (mouse.wheel (centreOf (c.area), 0.5f), &c.control) << c.control.getName();
        EXPECT_EQ (norm (c.control.getName()) != before, c.moves) << c.control.getName();
    }
}
