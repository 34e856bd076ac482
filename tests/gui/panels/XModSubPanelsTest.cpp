// The XMod LFO and envelope sub-panels on the real processor: every control bound to its
// sub-parameter of the selected parameter, re-binding on a new selection, the wave switches, the
// clipboard order, the hover highlight and the layout.

#include "gui/panels/KRV_XADSR_Panel.h"
#include "gui/panels/KRV_XLFO_Panel.h"
#include "harness/ControlProbes.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
// An editor with no content of its own, sized 2670 by 1000 so that both full-width sub-panels fit
// inside it; it only hosts the panels as children.
struct TestEditor final : juce::AudioProcessorEditor
{
    explicit TestEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (2670, 1000); }
};

// Both sub-panels start out bound to the sub-parameters of "Osc1Amp" through the shared `selected`
// string. A test changes `selected` and then calls updateAttachments on each panel to re-bind it.
struct XModSubPanels : krvgui::EditorProcessorFixture
{
    XModSubPanels()
    {
        // Both panels get the same full-width rectangle at the editor's origin. That way a panel's
        // coordinates are also the editor's, which the mouse test relies on when it clicks at a
        // slider's centre.
        editor.addAndMakeVisible (lfo);
        editor.addAndMakeVisible (env);
        lfo.setBounds (0, 0, 2670, 467);
        env.setBounds (0, 0, 2670, 467);
    }

    // Turns the parameter's normalised value back into its real range. For example, a shape stored
    // as convertTo0to1 (6.0f) reads back as 6, and that is how shapes are compared with wave
    // switch indices.
    float realOf (const juce::String& id) { return param (id).convertFrom0to1 (param (id).getValue()); }

    /** The controls of both sub-panels with the suffix each must edit. */
    std::vector<std::pair<VK_XModComponentWrapper*, juce::String>> controls()
    {
        // 13 controls in all: six in the LFO panel and seven in the envelope panel. "LfoShape" is
        // not here, because it is driven by the wave switches and shapeListener rather than by a
        // slider.
        return { { &lfo.lfoDepth, "LfoDepth" }, { &lfo.lfoRate, "LfoRate" }, { &lfo.lfoFadeIn, "LfoFadeIn" },
                 { &lfo.lfoSampleHold, "LfoSnH" }, { &lfo.lfoSmoothing, "LfoSmooth" }, { &lfo.lfoResync, "LfoResync" },
                 { &env.envAmp, "EnvAmp" }, { &env.envVelocity, "EnvVelo" }, { &env.envAttack, "EnvAttack" },
                 { &env.envDecay, "EnvDecay" }, { &env.envSustainLevel, "EnvSusLvl" }, { &env.envSustainTime, "EnvSusTime" },
                 { &env.envRelease, "EnvRelease" } };
    }

    /** Gives every sub-parameter of the base a value of its own, away from its default. */
    void scatter (const juce::String& baseID, float offset)
    {
        // k counts up from 0, so the values are offset, offset + 0.07, offset + 0.14 and so on,
        // wrapped into [0, 1) by fmod. For example, offset 0.11 gives 0.11, 0.18, 0.25 and so on.
        // A control bound to the wrong suffix therefore shows a value that differs from the
        // expected one.
        int k = 0;
        for (const auto& suffix : vantik::XModParameterIDs::allSuffixes)
        {
            auto& p = param (baseID + suffix);
            p.setValueNotifyingHost (std::fmod (offset + 0.07f * (float) k++, 1.0f));
        }
    }

    /** Waits until the parameter tree's flush has written every sub-parameter's value into the state
        tree (that write is what the undo manager records). */
    void flushed (const juce::String& id)
    {
        // Pumps until each ranged parameter matches, within 1e-4, the "value" property of its node
        // in the state tree. Parameters with no such node are skipped. The id is only printed when
        // the wait fails.
        ASSERT_TRUE (krvgui::pumpUntil ([&] {
            for (auto* p : static_cast<juce::AudioProcessor&> (*processor).getParameters())
                if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (p))
                {
                    auto node = state().state.getChildWithProperty ("id", r->getParameterID());
                    if (node.isValid() && std::abs ((float) node.getProperty ("value") - r->convertFrom0to1 (r->getValue())) > 1e-4f)
                        return false;
                }
            return true;
        })) << id;
    }

    // Returns the index of the wave switch that is toggled on, or -2 unless exactly one is on. A
    // check against an index therefore also checks that the switch lights alone.
    int litSwitch()
    {
        int lit = -1, count = 0;
        for (int i = 0; i < KRV_XLFO_Panel::numWaves; ++i)
            if (lfo.waveSwitches[(size_t) i]->button.getToggleState())
            {
                lit = i;
                ++count;
            }
        return count == 1 ? lit : -2;
    }

    // For each slider this checks its suffix, its name (base plus suffix), the parameter its
    // attachment edits and the real value it shows. The LFO shape listener and the lit switch must
    // follow the base's "LfoShape". A failed ASSERT here ends only this helper.
    void expectBoundTo (const juce::String& baseID)
    {
        for (auto& [w, suffix] : controls())
        {
            const auto id = baseID + suffix;
            EXPECT_EQ (w->suffix, suffix);
            EXPECT_EQ (w->slider.getName(), id);
            ASSERT_NE (w->attachment, nullptr) << id;
            EXPECT_EQ (w->attachment->getParameter(), &param (id));
            EXPECT_NEAR (w->slider.getValue(), realOf (id), 1e-4) << id;
        }
        EXPECT_EQ (lfo.shapeListener.getParameter(), &param (baseID + "LfoShape"));
        EXPECT_EQ (litSwitch(), (int) realOf (baseID + "LfoShape"));
    }

    // Members are built in declaration order. The panels come last because they take references to
    // the editor and to `selected`, which must already exist.
    krvgui::TestClock clock;
    TestEditor editor { *processor };
    juce::String selected { "Osc1Amp" };
    KRV_XLFO_Panel lfo { state(), editor, selected };
    KRV_XADSR_Panel env { state(), editor, selected };
};
} // namespace

TEST_F (XModSubPanels, EveryControlEditsItsSubParameterOfTheSelectedParameter)
{
    expectBoundTo ("Osc1Amp");
    // Each panel's wrapper and slider lists must hold exactly its own controls: six for the LFO
    // and seven for the envelope.
    EXPECT_EQ (lfo.wrappers.size(), 6u);
    EXPECT_EQ (env.wrappers.size(), 7u);
    EXPECT_EQ (lfo.sliders.size(), 6u);
    EXPECT_EQ (env.sliders.size(), 7u);

    // Knobs for the envelope's amount and velocity, faders (250-pixel drag) for the rest.
    for (auto& [w, suffix] : controls())
    {
        const bool knob = suffix == "EnvAmp" || suffix == "EnvVelo";
        EXPECT_EQ (w->slider.getSliderStyle(), knob ? juce::Slider::RotaryVerticalDrag : juce::Slider::LinearVertical) << suffix;
        // The look-and-feel objects belong to the panel that is the slider's parent, so the check
        // goes through that parent.
        auto* panel = dynamic_cast<KRV_XMod_Panel_Base*> (w->slider.getParentComponent());
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (&w->slider.getLookAndFeel(), knob ? static_cast<juce::LookAndFeel*> (&panel->smallKnobLookAndFeel)
                                                      : static_cast<juce::LookAndFeel*> (&panel->sliderLookAndFeel)) << suffix;
        if (! knob)
            EXPECT_EQ (w->slider.getMouseDragSensitivity(), KRV_XMod_Panel_Base::faderDragPixels);
        EXPECT_TRUE (w->slider.isVisible());
        EXPECT_EQ (w->slider.treeState, &state());

        // Only the time controls follow the sync switch.
        const bool timed = juce::StringArray { "LfoRate", "LfoFadeIn", "EnvAttack", "EnvDecay", "EnvSusTime", "EnvRelease" }.contains (suffix);
        EXPECT_EQ (w->slider.isTimebaseSlider, timed) << suffix;
    }

    // Moving a fader writes the selected parameter's sub-parameter.
    lfo.lfoSmoothing.slider.setValue (lfo.lfoSmoothing.slider.getMaximum(), juce::sendNotificationSync);
    // Moving the slider to its maximum must write normalised 1.0 into the sub-parameter of the
    // selection, which is still "Osc1Amp".
    EXPECT_FLOAT_EQ (param ("Osc1AmpLfoSmooth").getValue(), 1.0f);
}

TEST_F (XModSubPanels, ASelectionMovesEveryControlAndTheLitWaveAtOnceWithoutGestureOrUndoEntry)
{
    // The last base returns to the starting selection, so re-binding to the parameter that was
    // bound first is covered as well.
    for (const auto* baseID : { "FilterFrequency", "Osc2Detune", "Osc1Amp" })
    {
        scatter (baseID, 0.11f);
        // Every base gets shape 6, so after each re-binding the lit switch must read 6.
        param (juce::String (baseID) + "LfoShape").setValueNotifyingHost (param (juce::String (baseID) + "LfoShape").convertTo0to1 (6.0f));
        // Waiting for the state-tree write before clearing the history keeps that write from
        // showing up as an undo entry after the clear. Any entry found later can then only come
        // from re-binding.
        flushed (juce::String (baseID) + "LfoShape");
        undo().clearUndoHistory();
        // The probe watches a sub-parameter of the new selection, and re-binding must start no
        // gesture and send no change to it.
        krvgui::GestureProbe probe (param (juce::String (baseID) + "LfoRate"));

        selected = baseID;
        lfo.updateAttachments();
        env.updateAttachments();

        expectBoundTo (baseID);
        EXPECT_EQ (litSwitch(), 6);
        EXPECT_EQ (probe.begins, 0);
        EXPECT_EQ (probe.changes, 0);
        // Lets pending asynchronous updates run before the undo history is checked.
        krvgui::pump (30);
        EXPECT_FALSE (undo().canUndo()) << baseID;

        // Both displays name the selected parameter, dimmed.
        for (auto* d : { lfo.display.get(), env.display.get() })
        {
            EXPECT_EQ (d->nameLabel.getText(), dynamic_cast<vantik::ModulatorParameterBase&> (param (juce::String (baseID) + "LfoDepth")).parentName);
            EXPECT_FALSE (d->valueLabel.isVisible());
        }
    }

    // The previous parameter's sub-parameters are no longer written by the controls.
    const auto before = param ("FilterFrequencyEnvDecay").getValue();
    env.envDecay.slider.setValue (env.envDecay.slider.getMinimum(), juce::sendNotificationSync);
    EXPECT_EQ (param ("FilterFrequencyEnvDecay").getValue(), before);
    EXPECT_FLOAT_EQ (param ("Osc1AmpEnvDecay").getValue(), 0.0f);
}

TEST_F (XModSubPanels, AfterASelectionTheControlsShowTheMacrosOfTheNewSubParameter)
{
    // The mapping goes to a sub-parameter that is not selected, so the attack slider shows nothing
    // until the selection moves to it. A mapping on macro (3) shows up in slot 2 of the slider's
    // arrays.
    macro (3).getMappingTree().appendChild (krvgui::mappingTree ("FilterFrequencyEnvAttack", 0.4), nullptr);
    EXPECT_FALSE (env.envAttack.slider.macroAssigned[2]);

    selected = "FilterFrequency";
    env.updateAttachments();
    EXPECT_TRUE (env.envAttack.slider.macroAssigned[2]);
    EXPECT_NEAR (env.envAttack.slider.macroAmounts[2], 0.4f, 1e-6f);
    EXPECT_FALSE (env.envDecay.slider.macroAssigned[2]);

    // Returning to "Osc1Amp" must clear the macro marking again, so the marks are rebuilt on every
    // re-binding.
    selected = "Osc1Amp";
    env.updateAttachments();
    EXPECT_FALSE (env.envAttack.slider.macroAssigned[2]);
}

TEST_F (XModSubPanels, AWaveSwitchSetsTheShapeInOneUndoableGestureAndLightsAlone)
{
    selected = "FilterFrequency";
    lfo.updateAttachments();
    auto& shape = param ("FilterFrequencyLfoShape");
    // The shape starts at 0 and the history is cleared after the flush, so the only undo steps
    // that follow come from the clicks.
    shape.setValueNotifyingHost (shape.convertTo0to1 (0.0f));
    flushed ("FilterFrequencyLfoShape");
    undo().clearUndoHistory();

    // The last click sets 9, so one undo must bring the shape back to 2, the value of the click
    // before it.
    for (int i : { 7, 2, 9 })
    {
        krvgui::GestureProbe probe (shape);
        lfo.waveSwitches[(size_t) i]->button.triggerClick();
        ASSERT_TRUE (krvgui::pumpUntil ([&] { return (int) realOf ("FilterFrequencyLfoShape") == i; }));
        EXPECT_EQ (probe.begins, 1);
        EXPECT_EQ (probe.ends, 1);
        EXPECT_EQ (probe.changesOutsideGesture, 0);
        EXPECT_EQ (litSwitch(), i);
        // Each click's write must reach the state tree before the next click, so that each click
        // becomes its own undo step.
        flushed ("FilterFrequencyLfoShape");
    }

    // Each click is one undo step.
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return undo().canUndo(); }));
    undo().undo();
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return (int) realOf ("FilterFrequencyLfoShape") == 2; }));
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return litSwitch() == 2; }));
}

TEST_F (XModSubPanels, HostAutomationOfTheSelectedShapeMovesTheLitSwitchAndOtherShapesDoNot)
{
    auto& own = param ("Osc1AmpLfoShape");
    // The value is set from another thread, as a host would, and the lit switch must follow once
    // the message loop runs.
    std::thread host ([&] { own.setValueNotifyingHost (own.convertTo0to1 (8.0f)); });
    host.join();
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return litSwitch() == 8; }));

    auto& other = param ("Osc2DetuneLfoShape");
    std::thread host2 ([&] { other.setValueNotifyingHost (other.convertTo0to1 (3.0f)); });
    host2.join();
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return (int) realOf ("Osc2DetuneLfoShape") == 3; }));
    // Gives any stray update time to arrive before checking that the unselected parameter's shape
    // left the switch at 8.
    krvgui::pump (50);
    EXPECT_EQ (litSwitch(), 8);
}

TEST_F (XModSubPanels, CopyWritesTheFourteenValuesOfTheNewSelectionInClipboardOrder)
{
    scatter ("Osc2Detune", 0.31f);
    selected = "Osc2Detune";
    lfo.updateAttachments();
    env.updateAttachments();

    KRV_XMod_Panel_Base::ClipboardState clip;
    // writeStateToClipboard returns the next free index. The LFO panel fills 0 to 6 (six sliders
    // plus the shape), and the envelope panel continues from 7 up to 14.
    EXPECT_EQ (lfo.writeStateToClipboard (clip, 0), 7);
    EXPECT_EQ (env.writeStateToClipboard (clip, 7), 14);

    const juce::StringArray order { "LfoDepth", "LfoRate", "LfoFadeIn", "LfoSnH", "LfoSmooth", "LfoResync", "LfoShape",
                                    "EnvAmp", "EnvVelo", "EnvAttack", "EnvDecay", "EnvSusLvl", "EnvSusTime", "EnvRelease" };
    for (int i = 0; i < 14; ++i)
    {
        EXPECT_EQ (clip[(size_t) i].first, order[i]);
        EXPECT_FLOAT_EQ (clip[(size_t) i].second, param ("Osc2Detune" + order[i]).getValue()) << order[i];
    }
}

TEST_F (XModSubPanels, PressingAControlOrHoveringLightsTheDisplayForFourSeconds)
{
    krvgui::Mouse mouse (editor);
    const auto centre = env.envAttack.slider.getBounds().getCentre().toFloat();
    // The panels sit at the editor's origin, so the slider's bounds inside the panel are also its
    // position in the editor.
    mouse.click (centre);
    EXPECT_EQ (env.display->nameLabel.getText(), "Env Attack: ");
    EXPECT_TRUE (env.display->valueLabel.isVisible());
    // The test clock stands in for time: 4000 ms after the press, the value label is hidden again.
    clock.advance (4000);
    EXPECT_FALSE (env.display->valueLabel.isVisible());

    lfo.mouseEnter (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &lfo, &lfo, juce::Time(), {}, juce::Time(), 0, false));
    // Hovering raises the name to full alpha. When the 4000 ms timer runs out it falls back to the
    // dimmed alpha of 0xb2.
    EXPECT_EQ (lfo.display->nameLabel.findColour (juce::Label::textColourId).getAlpha(), 0xff);
    EXPECT_EQ (lfo.display->getTimerInterval(), 4000);
    clock.advance (4000);
    EXPECT_EQ (lfo.display->nameLabel.findColour (juce::Label::textColourId).getAlpha(), 0xb2);
}

TEST_F (XModSubPanels, ControlsSitAtTheirNativeRectanglesWithTheDisplayInFront)
{
    struct Case { juce::Component* c; juce::Rectangle<int> native; };
    const Case cases[] = {
        { lfo.display.get(), { 250, 127, 480, 46 } }, { &lfo.lfoDepth.slider, { 244, 138, 64, 318 } },
        { &lfo.lfoResync.slider, { 670, 138, 64, 318 } }, { &lfo.waveSwitches[0]->button, { 101, 173, 59, 39 } },
        { &lfo.waveSwitches[2]->button, { 101, 334, 59, 39 } }, { &lfo.waveSwitches[5]->button, { 182, 227, 59, 39 } },
        { &lfo.waveSwitches[9]->button, { 182, 387, 59, 39 } }, { env.display.get(), { 949, 127, 384, 46 } },
        { &env.envAmp.slider, { 810, 128, 140, 140 } }, { &env.envVelocity.slider, { 810, 298, 140, 140 } },
        { &env.envRelease.slider, { 1280, 138, 64, 318 } },
    };
    // With shift 100 the panel starts 100 pixels further right. Each control's bounds inside it
    // move left by the same amount, so its place in the editor stays at its native rectangle.
    for (int shift : { 0, 100 })
    {
        lfo.setBounds (shift, 0, 2670 - shift, 467); // a new size: the layout is made at resized
        env.setBounds (shift, 0, 2670 - shift, 467);
        for (const auto& c : cases)
            EXPECT_EQ (c.c->getBounds(), c.native.translated (-shift, 0)) << c.c->getName();
    }
    // The display is the last child of each panel, so it is drawn over the controls.
    EXPECT_EQ (env.getIndexOfChildComponent (env.display.get()), env.getNumChildComponents() - 1);
    EXPECT_EQ (lfo.getIndexOfChildComponent (lfo.display.get()), lfo.getNumChildComponents() - 1);
}
