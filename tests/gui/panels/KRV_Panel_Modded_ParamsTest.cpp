// The modulated-parameter panel base: knob presses select in the XMod editor, decibel texts,
// radio groups bound by hand and the native layout conversion.

#include "PanelFixture.h"
#include "harness/ControlProbes.h"
#include "gui/panels/KRV_Panel_Modded_Params.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace
{
/** A panel with one XMod knob, one plain knob and a radio group of two, at fixed native places. */
struct SamplePanel : KRV_Panel_Modded_Params
{
    SamplePanel (krvgui::PanelContext& c)
        : KRV_Panel_Modded_Params (c.state, c.xmod, c.editor),
          group { GroupSwitchWrapper (juce::Image()), GroupSwitchWrapper (juce::Image()) }
    {
        initialiseRotarySlider (xmodKnob, "Glide", {});
        KRV_GUI_Base::initialiseRotarySlider (plainKnob, "FilterFrequency", {});
        initialiseRadioGroup (group.data(), 2, groupListener, "ModMixRight", switchLookAndFeel);
    }

    ~SamplePanel() override
    {
        for (auto& s : group)
            s.button.setLookAndFeel (nullptr);
    }

    void resized() override
    {
        xmodKnob.slider.setBounds (nativeToLocal (xmodArea));
        plainKnob.slider.setBounds (nativeToLocal (plainArea));
        for (int i = 0; i < 2; ++i)
            group[(size_t) i].button.setBounds (nativeToLocal (groupAreas[i]));
    }

    VK_ModdedComponentWrapper xmodKnob, plainKnob;
    std::array<GroupSwitchWrapper, 2> group;
    vantik::AsyncAudioParameterListener groupListener;

    static inline const juce::Rectangle<int> xmodArea { 100, 500, 189, 189 }, plainArea { 400, 500, 189, 189 };
    static inline const juce::Rectangle<int> groupAreas[2] { { 700, 500, 40, 40 }, { 700, 600, 40, 40 } };
};

struct ModdedPanel : krvgui::PanelFixture
{
    SamplePanel& panel = add<SamplePanel> ([] (krvgui::PanelContext& c) { return std::make_unique<SamplePanel> (c); });
    krvgui::Mouse mouse { editor };
};
} // namespace

TEST_F (ModdedPanel, PressingAnXModKnobSelectsItsParameterAndAPlainKnobLeavesTheSelection)
{
    ASSERT_EQ (xmod->getSelectedParamID(), "Osc1Amp");

    // A press without any movement is enough.
    EXPECT_EQ (mouse.down (centreOf (SamplePanel::xmodArea)), &panel.xmodKnob.slider);
    mouse.up (centreOf (SamplePanel::xmodArea));
    EXPECT_EQ (xmod->getSelectedParamID(), "Glide");
    EXPECT_NEAR (real ("Glide"), 0.0f, 1e-6f);

    EXPECT_EQ (mouse.click (centreOf (SamplePanel::plainArea)), &panel.plainKnob.slider);
    EXPECT_EQ (xmod->getSelectedParamID(), "Glide");

    // The XMod knob shows its modulation ring, the plain one has none.
    EXPECT_TRUE (panel.xmodKnob.slider.hasXModRing);
    EXPECT_FALSE (panel.plainKnob.slider.hasXModRing);
    auto& depth = param ("GlideLfoDepth");
    depth.setValueNotifyingHost (depth.convertTo0to1 (0.5f));
    EXPECT_NEAR (panel.xmodKnob.slider.xmodGlow, 0.5f, 1e-5f);

    // Both are listed for the macro coronas, named by their parameters.
    ASSERT_EQ (panel.sliders.size(), 2u);
    EXPECT_EQ (panel.sliders[0]->getName(), "Glide");
    EXPECT_EQ (panel.sliders[1]->getName(), "FilterFrequency");
}

TEST_F (ModdedPanel, GainTextShowsDecibelsAndReadsThemBackWithOrWithoutTheSuffix)
{
    struct Shown { double gain; const char* text; };
    const Shown shown[] = { { 0.0, "-INF dB" },    { 1.0e-6, "-INF dB" },  { 1.0e-5, "-INF dB" },     { 2.0e-5, "-93.98 dB" }, { 0.5, "-6.02 dB" },
                            { 1.0, "+0.00 dB" },   { 2.0, "+6.02 dB" },    { 16.0, "+24.08 dB" } };
    for (const auto& c : shown)
        EXPECT_EQ (KRV_Panel_Modded_Params::gainToText (c.gain), c.text) << c.gain;

    struct Typed { const char* text; double gain; };
    const Typed typed[] = { { "-6", 0.501187 }, { "-6 dB", 0.501187 }, { "-6dB", 0.501187 }, { "  -6 dB ", 0.501187 },
                            { "+0.00 dB", 1.0 }, { "0", 1.0 },         { "6.02", 2.0 },      { "-100 dB", 1.0e-5 },
                            { "1e1 dB", 3.162278 } };
    for (const auto& c : typed)
    {
        const auto gain = KRV_Panel_Modded_Params::textToGain (c.text);
        ASSERT_TRUE (gain.has_value()) << c.text;
        EXPECT_NEAR (*gain, c.gain, c.gain * 1.0e-4) << c.text;
    }
}

TEST_F (ModdedPanel, GainTextOfSilenceSetsSilenceAndOtherTextThatIsNotAFiniteNumberLeavesTheLevelUnchanged)
{
    VK_ModdedComponentWrapper& level = panel.xmodKnob;
    KRV_Panel_Modded_Params::setGainSliderText (level);
    level.slider.setValue (0.3, juce::sendNotificationSync);
    ASSERT_NEAR (level.slider.getValue(), 0.3, 1e-6);

    // The knob's own text for silence, typed back (with or without the suffix, in any case), is
    // silence: the level the knob shows it for, and what the framework reads it as.
    ASSERT_EQ (level.slider.getTextFromValue (0.0), "-INF dB");
    for (auto* text : { "-INF dB", "-INF", "-inf dB", " -Inf dB " })
    {
        const auto gain = KRV_Panel_Modded_Params::textToGain (text);
        ASSERT_TRUE (gain.has_value()) << text;
        EXPECT_EQ (*gain, 0.0) << text;
        EXPECT_EQ (level.slider.getValueFromText (text), 0.0) << text;
    }

    // Any other text that is no finite number (a plus infinity or NaN included) must not become a
    // level: read leniently it would give 0 dB, full level, or an infinite one.
    const char* notNumbers[] = { "", "dB", "INF dB", "+INF", "--INF", "-INF x", "abc", "inf", "nan", "-nan", "1e999", "-1e999", "3 4", "- 6", "6 x" };
    for (auto* text : notNumbers)
    {
        EXPECT_FALSE (KRV_Panel_Modded_Params::textToGain (text).has_value()) << text;
        EXPECT_EQ (level.slider.getValueFromText (text), level.slider.getValue()) << text;
    }

    // A number still works through the same function.
    EXPECT_NEAR (level.slider.getValueFromText ("-6 dB"), 0.501187, 1e-5);
    EXPECT_EQ (level.slider.getTextFromValue (1.0), "+0.00 dB");
}

TEST_F (ModdedPanel, ARadioGroupShowsExactlyOneSwitchOnForHostClickAndUndo)
{
    auto onStates = [this] { return std::make_pair (panel.group[0].button.getToggleState(), panel.group[1].button.getToggleState()); };
    EXPECT_EQ (onStates(), std::make_pair (true, false));
    for (auto& s : panel.group)
        EXPECT_EQ (s.button.getName(), "ModMixRight");
    EXPECT_EQ (panel.group[1].groupIndex, 1);

    // From a host thread: delivered on the message thread.
    std::thread host ([this] { param ("ModMixRight").setValueNotifyingHost (1.0f); });
    host.join();
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return onStates() == std::make_pair (false, true); }));
    auto treeValue = [this] { return (float) state().state.getChildWithProperty ("id", "ModMixRight")["value"]; };
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return treeValue() == 1.0f; }));

    // Clicking the switch that is on keeps it on; clicking the other one writes its value, undoably.
    mouse.click (centreOf (SamplePanel::groupAreas[1]));
    EXPECT_EQ (onStates(), std::make_pair (false, true));
    EXPECT_EQ (real ("ModMixRight"), 1.0f);

    krvgui::GestureProbe probe (param ("ModMixRight"));
    mouse.click (centreOf (SamplePanel::groupAreas[0]));
    EXPECT_EQ (onStates(), std::make_pair (true, false));
    EXPECT_EQ (real ("ModMixRight"), 0.0f);
    EXPECT_EQ (probe.begins, 1);
    EXPECT_EQ (probe.changesOutsideGesture, 0);

    ASSERT_TRUE (krvgui::pumpUntil ([&] { return treeValue() == 0.0f; }));
    ASSERT_TRUE (undo().undo());
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return real ("ModMixRight") == 1.0f && onStates() == std::make_pair (false, true); }));
}

TEST_F (ModdedPanel, ARadioGroupFollowsARestoredState)
{
    param ("ModMixRight").setValueNotifyingHost (1.0f);
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    param ("ModMixRight").setValueNotifyingHost (0.0f);
    ASSERT_TRUE (panel.group[0].button.getToggleState());

    processor->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE (krvgui::pumpUntil ([this] { return panel.group[1].button.getToggleState(); }));
    EXPECT_FALSE (panel.group[0].button.getToggleState());
}

TEST_F (ModdedPanel, NativeRectanglesLandAtTheirNativePlaceOnTheEditorAtAnyScale)
{
    struct Case { float scale; juce::Point<int> sectionOffset; juce::Rectangle<int> panelBounds; };
    const Case cases[] = { { 1.0f, { 0, 0 }, { 0, 0, 2670, 1500 } },
                           { 0.5f, { 40, 20 }, { 60, 300, 2000, 1200 } },
                           { 0.75f, { 0, 467 }, { 0, 0, 1000, 900 } } };

    for (const auto& c : cases)
    {
        section.setTransform (juce::AffineTransform::scale (c.scale).translated (c.sectionOffset));
        panel.setBounds (c.panelBounds);
        panel.resized();

        const std::pair<juce::Component*, juce::Rectangle<int>> placed[] = {
            { &panel.xmodKnob.slider, SamplePanel::xmodArea },
            { &panel.plainKnob.slider, SamplePanel::plainArea },
            { &panel.group[1].button, SamplePanel::groupAreas[1] },
        };
        for (const auto& [component, native] : placed)
        {
            const auto shown = onEditor (*component);
            EXPECT_NEAR (shown.getX(), native.getX(), 2) << c.scale << " " << component->getName();
            EXPECT_NEAR (shown.getY(), native.getY(), 2) << c.scale << " " << component->getName();
            EXPECT_NEAR (shown.getWidth(), native.getWidth(), 2) << c.scale << " " << component->getName();
            EXPECT_NEAR (shown.getHeight(), native.getHeight(), 2) << c.scale << " " << component->getName();
        }
    }
}
