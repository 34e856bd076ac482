// The mixer panel: oscillator and external-input levels in decibels, the noise level in its own
// text, and the pink-noise rocker drawn the other way round.

#include "PanelWalker.h"
#include "harness/DiagnosticImages.h"
#include "gui/panels/KRV_Mixer_Panel.h"

#include <gtest/gtest.h>

namespace
{
// The mixer factory passes no processor data tree, unlike the filter and controllers panels.
std::unique_ptr<KRV_Mixer_Panel> makeMixer (krvgui::PanelContext& c) { return std::make_unique<KRV_Mixer_Panel> (c.state, c.xmod, c.editor); }

// Eleven IDs: five level knobs and six on/off rockers, pink noise among them.
const krvgui::PanelRegistration mixer { { "Mixer", makeMixer,
                                          { "Osc1Amp", "Osc2Amp", "Osc3Amp", "ExternalInputAmp", "NoiseAmp", "Osc1State", "Osc2State",
                                            "Osc3State", "NoiseState", "PinkNoiseState", "ExternalInputState" } } };

using MixerPanel = krvgui::PanelFixture;
} // namespace

TEST_F (MixerPanel, EveryControlSitsOnItsParameterAndItsPlace)
{
    auto& panel = add<KRV_Mixer_Panel> (makeMixer);

    expectNamedAndPlaced ({
        { panel.Osc1Amp.slider, "Osc1Amp", { 1111, 503, 189, 189 } },
        { panel.Osc2Amp.slider, "Osc2Amp", { 1111, 715, 189, 189 } },
        { panel.Osc3Amp.slider, "Osc3Amp", { 1111, 934, 189, 189 } },
        { panel.ExternalInputAmp.slider, "ExternalInputAmp", { 1428, 612, 189, 189 } },
        { panel.NoiseAmp.slider, "NoiseAmp", { 1428, 825, 189, 189 } },
        { panel.Osc1State.button, "Osc1State", { 1297, 566, 135, 64 } },
        { panel.Osc2State.button, "Osc2State", { 1297, 780, 135, 64 } },
        { panel.Osc3State.button, "Osc3State", { 1297, 997, 135, 64 } },
        { panel.NoiseState.button, "NoiseState", { 1297, 888, 135, 64 } },
        { panel.PinkNoiseState.button, "PinkNoiseState", { 1622, 847, 64, 135 } },
        { panel.ExternalInputState.button, "ExternalInputState", { 1297, 674, 135, 64 } },
    });
}

TEST_F (MixerPanel, LevelsReadInDecibelsAndTypedDecibelsSetTheLevel)
{
    auto& panel = add<KRV_Mixer_Panel> (makeMixer);

    // The four sources shown in decibels; the noise level is checked apart at the end, since it
    // keeps the plain number text.
    for (auto* knob : { &panel.Osc1Amp, &panel.Osc2Amp, &panel.Osc3Amp, &panel.ExternalInputAmp })
    {
        auto& p = param (knob->paramID);
        auto& slider = knob->slider;

        p.setValueNotifyingHost (0.0f);
        // A normalised 0 is silence and reads "-INF dB".
        EXPECT_EQ (slider.getTextFromValue (slider.getValue()), "-INF dB") << knob->paramID;

        p.setValueNotifyingHost (1.0f);
        // The real level at full travel is converted to decibels with two decimals; JUCE prefixes
        // positive decibels with "+", so the startsWith check shows that full travel lies above
        // unity gain.
        const auto full = (double) p.convertFrom0to1 (1.0f);
        EXPECT_EQ (slider.getTextFromValue (slider.getValue()), juce::Decibels::toString (juce::Decibels::gainToDecibels (full), 2))
            << knob->paramID;
        EXPECT_TRUE (slider.getTextFromValue (slider.getValue()).startsWith ("+")) << knob->paramID;

        // Typed with or without the suffix, as the text box hands it over.
        for (auto* text : { "-6", "-6 dB", "-6dB" })
        {
            // -6 dB is a gain of 10^(-6/20), about 0.501187, and each of the three spellings must
            // parse to it.
            slider.setValue (slider.getValueFromText (text), juce::sendNotificationSync);
            EXPECT_NEAR (real (knob->paramID), 0.501187f, 1e-4f) << knob->paramID << " " << text;
            // Resets to full level between spellings, so each parse is seen to move the parameter
            // rather than leave it where the previous one put it.
            p.setValueNotifyingHost (1.0f);
        }

        // The text the knob shows for silence, typed back, silences the source.
        slider.setValue (slider.getValueFromText ("-INF dB"), juce::sendNotificationSync);
        // The silence text must parse back to a gain of exactly 0.
        EXPECT_EQ (real (knob->paramID), 0.0f) << knob->paramID;
    }

    // The noise level keeps the slider's own number text.
    param ("NoiseAmp").setValueNotifyingHost (0.0f);
    // The noise slider's text has no "dB", even at a normalised 0 where the dB knobs would read
    // "-INF dB".
    EXPECT_FALSE (panel.NoiseAmp.slider.getTextFromValue (panel.NoiseAmp.slider.getValue()).contains ("dB"));
}

TEST_F (MixerPanel, ThePinkNoiseRockerShowsForOnWhatTheOtherRockersShowForOff)
{
    auto& panel = add<KRV_Mixer_Panel> (makeMixer);

    // Two-state pictures that tell their halves apart (red off on the left, green on on the right).
    const auto picture = krvgui::halves (juce::Colours::red, juce::Colours::green);
    auto shown = [&] (SwitchWrapper& rocker)
    {
        // With the same picture for on and off, only the half the button chooses to draw can
        // change the centre pixel: green for the on half, red for the off half.
        rocker.button.onImage = rocker.button.offImage = picture;
        return krvgui::render (rocker.button).getPixelAt (rocker.button.getWidth() / 2, rocker.button.getHeight() / 2);
    };

    struct Case { const char* id; SwitchWrapper& rocker; bool inverted; };
    const Case cases[] = { { "Osc1State", panel.Osc1State, false },   { "Osc2State", panel.Osc2State, false },
                           { "Osc3State", panel.Osc3State, false },   { "NoiseState", panel.NoiseState, false },
                           { "ExternalInputState", panel.ExternalInputState, false }, { "PinkNoiseState", panel.PinkNoiseState, true } };
    for (const auto& c : cases)
        for (bool on : { false, true })
        {
            param (c.id).setValueNotifyingHost (on ? 1.0f : 0.0f);
            ASSERT_EQ (c.rocker.button.getToggleState(), on) << c.id;
            // The on half shows when the state differs from the inversion: pink noise switched on
            // draws the red off half that the other rockers draw when off.
            const bool showsOnHalf = (on != c.inverted);
            EXPECT_TRUE (krvgui::near (shown (c.rocker), showsOnHalf ? juce::Colours::green : juce::Colours::red)) << c.id << " on " << on;
        }
}
