// The panel base: what each binding kind makes of a control, the slider list, inverted and
// reduced-hit switches, skin and transform calls, and the looks it holds.

#include "gui/toolkit/KRV_GUI_Base.h"
#include "harness/ControlProbes.h"
#include "harness/DiagnosticImages.h"

#include "gui/ImageHandler.h"

#include <gtest/gtest.h>

namespace
{
struct TestEditor : juce::AudioProcessorEditor
{
    // The panel's editor paints nothing, so the only drawing in these tests comes from the panels
    // and the looks under test.
    explicit TestEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (2670, 1000); }
    void paint (juce::Graphics&) override {}
};

/** A panel with one control of every binding kind, bound in this order: knob A, switch, knob B,
    fader, film strip, simple knob, display. */
struct EveryKindPanel : KRV_GUI_Base
{
    // The binding order fixes the order of panel.sliders. The first test compares that list
    // element by element, and it expects only knob A, knob B and the fader; the switch, strip,
    // simple knob and display bound between them never appear in it.
    EveryKindPanel (juce::AudioProcessorValueTreeState& s, juce::AudioProcessorEditor& e) : KRV_GUI_Base (s, e)
    {
        initialiseRotarySlider (knobA, "Glide", "Glide");
        // The two trailing flags are what the first and third tests read back as isInverted and
        // reducedHitArea on the button.
        initialiseSwitch (onOff, "Osc1State", {}, true, true);
        initialiseRotarySlider (knobB, "OutputGain", {});
        initialiseSlider (fader, "Osc1Amp", "any text");
        initialiseFilmStripSlider (strip, "PitchBendRange", {}, false);
        initialiseSimpleSlider (simple, "macro1", {}, true);
        // The display is bound through a pointer, and its attachment is kept in the panel's own
        // member so the link lives as long as the panel.
        initialiseDisplay (&display, displayAttachment, "Polyphony");
    }

    // Records the skin passed in together with the one the handler holds at that moment, so a test
    // can tell whether the handler already stored the new skin when the hook ran.
    void skinChanged (SkinHandler::Skin s) override { skinsSeen.push_back ({ s, skinHandler.skin }); }
    void transformChanged (juce::AffineTransform t) override { transforms.push_back (t); }

    VK_ModdedComponentWrapper knobA, knobB, fader;
    // Two solid images in frame colours 1 and 2; frameOf on a drawn pixel gives back 1 or 2, which
    // tells which picture the switch look drew.
    SwitchWrapper onOff { krvgui::solid (krvgui::frameColour (1)), krvgui::solid (krvgui::frameColour (2)) };
    VK_FilmStripComponentWrapper strip { krvgui::filmStrip (10, 4, false), 10, false };
    VK_SimpleSlider simple;
    vantik::gui::Display display;
    std::unique_ptr<vantik::gui::SliderAttachment> displayAttachment;

    std::vector<std::pair<SkinHandler::Skin, SkinHandler::Skin>> skinsSeen;
    std::vector<juce::AffineTransform> transforms;
};

struct PanelBase : krvgui::EditorProcessorFixture
{
    // The base fixture is built before this member, so the processor already exists when the
    // editor takes it.
    TestEditor editor { *processor };
};
} // namespace

TEST_F (PanelBase, EachBindingKindNamesTheControlGivesItItsLookAndListsOnlyWrappedSliders)
{
    // A controller mapped before the panel opens: every learnable control finds its own by name.
    controllers().setFocussedParam ("Osc1Amp");
    // The mappings exist before the panel is built, so binding must find each control's existing
    // controller by parameter name: 21 goes to Osc1Amp and 22 to Glide, as checked further down.
    controllers().createMapping (21);
    controllers().setFocussedParam ("Glide");
    controllers().createMapping (22);

    EveryKindPanel panel (state(), editor);
    EXPECT_EQ (&panel.midiCCManager, &processor->getMidiCCManager());
    EXPECT_EQ (&panel.treeState, &state());
    EXPECT_EQ (&panel.editor, &editor);

    // Only the three wrapped sliders are listed, in binding order.
    const std::vector<KRV_Slider*> expected { &panel.knobA.slider, &panel.knobB.slider, &panel.fader.slider };
    EXPECT_EQ (panel.sliders, expected);

    // Table: control, identifier, look, MIDI-learnable, tree state set, style.
    struct Case { juce::Component& control; juce::String id; juce::LookAndFeel* look; bool learnable; };
    const Case cases[] = { { panel.knobA.slider, "Glide", &panel.knobLookAndFeel, true },
                           { panel.onOff.button, "Osc1State", &panel.switchLookAndFeel, true },
                           { panel.knobB.slider, "OutputGain", &panel.knobLookAndFeel, true },
                           { panel.fader.slider, "Osc1Amp", &panel.sliderLookAndFeel, true },
                           { panel.strip.filmStrip, "PitchBendRange", &panel.knobLookAndFeel, false },
                           { panel.simple.slider, "macro1", &panel.knobLookAndFeel, true },
                           { panel.display, "Polyphony", nullptr, false } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.control.getName(), c.id);
        EXPECT_EQ (c.control.getParentComponent(), &panel) << c.id;
        EXPECT_TRUE (c.control.isVisible()) << c.id;
        // A control with no look expected, the display, must still use the library default,
        // meaning the panel set none on it.
        if (c.look != nullptr)
            EXPECT_EQ (&c.control.getLookAndFeel(), c.look) << c.id;
        else
            EXPECT_EQ (&c.control.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel()) << c.id;
        // Only controls that can be MIDI-mapped are checked: a learnable one must have the manager
        // set, and a non-learnable one, the film strip, must have none.
        if (auto* learnable = dynamic_cast<vantik::gui::MidiMappable_GUI_Base*> (&c.control))
            EXPECT_EQ (learnable->getMidiCCManager() != nullptr, c.learnable) << c.id;
    }
    EXPECT_EQ (panel.knobA.paramID, "Glide");
    EXPECT_EQ (panel.fader.paramID, "Osc1Amp");
    EXPECT_EQ (panel.knobA.slider.ccNumber, 22);
    EXPECT_EQ (panel.fader.slider.ccNumber, 21);

    EXPECT_EQ (panel.knobA.slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (panel.fader.slider.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (panel.strip.filmStrip.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (panel.simple.slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);

    // Only knobs know the tree (they take macro drops).
    EXPECT_EQ (panel.knobA.slider.treeState, &state());
    // Faders and simple knobs get no tree pointer, so only knobs take macro drops.
    EXPECT_EQ (panel.fader.slider.treeState, nullptr);
    EXPECT_EQ (panel.simple.slider.treeState, nullptr);

    // Every control follows its parameter.
    struct Follow { juce::String id; juce::Slider& control; float value; };
    for (auto f : { Follow { "Glide", panel.knobA.slider, 0.3f }, Follow { "Osc1Amp", panel.fader.slider, 0.6f },
                    Follow { "PitchBendRange", panel.strip.filmStrip, 0.5f }, Follow { "macro1", panel.simple.slider, 0.7f },
                    Follow { "Polyphony", panel.display, 0.25f } })
    {
        param (f.id).setValueNotifyingHost (f.value);
        // The value reaches the control asynchronously, so the test pumps until it arrives. It
        // compares the control's position as a proportion of its length with the parameter's
        // normalised value, so ranges of any span compare alike; for example, Glide set to 0.3
        // must sit at 0.3 of the knob's travel.
        EXPECT_TRUE (krvgui::pumpUntil ([&] { return std::abs (f.control.valueToProportionOfLength (f.control.getValue()) - norm (f.id)) < 1e-4; })) << f.id;
    }
}

TEST_F (PanelBase, KnobsAndFadersKnowTheirMacrosSimpleKnobsDoNot)
{
    EveryKindPanel panel (state(), editor);
    for (auto id : { "Glide", "Osc1Amp" })
        macro (3).getMappingTree().appendChild (krvgui::mappingTree (id, 0.25), nullptr);

    // Macro 3 appears at index 2: the macro arrays are zero-based.
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return panel.knobA.slider.macroAssigned[2] && panel.fader.slider.macroAssigned[2]; }));
    // The amount 0.25 from the mapping tree reaches the fader unchanged.
    EXPECT_FLOAT_EQ (panel.fader.slider.macroAmounts[2], 0.25f);
    EXPECT_FALSE (panel.knobB.slider.macroAssigned[2]);
    // No macro is set on the simple knob, because it never listens for macros.
    EXPECT_FALSE (panel.simple.slider.anyMacroAssigned());
}

TEST_F (PanelBase, AnInvertedSwitchShowsItsFirstPictureWhenOffAndClicksAreOneUndoableStep)
{
    EveryKindPanel panel (state(), editor);
    auto& button = panel.onOff.button;
    button.setBounds (0, 0, 40, 40);
    EXPECT_TRUE (button.isInverted);
    EXPECT_TRUE (button.reducedHitArea);
    // With the reduced hit area, a corner pixel of the 40 by 40 button misses.
    EXPECT_FALSE (button.hitTest (2, 2));

    // Draws the button straight through the switch look and reads the centre pixel's frame colour,
    // which tells which of the two images was shown.
    auto shown = [&] {
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        panel.switchLookAndFeel.drawToggleButton (g, button, false, false);
        return krvgui::frameOf (image.getPixelAt (20, 20));
    };

    for (bool on : { false, true, false })
    {
        param ("Osc1State").setValueNotifyingHost (on ? 1.0f : 0.0f);
        ASSERT_TRUE (krvgui::pumpUntil ([&] { return button.getToggleState() == on; }));
        // Inverted: off shows image 1 and on shows image 2, and this holds after each of the off,
        // on, off steps.
        EXPECT_EQ (shown(), on ? 2 : 1) << on;
    }

    // The tree holds the off state before the click (its flush timer takes values over).
    auto stored = [&] { return (float) state().state.getChildWithProperty ("id", "Osc1State")["value"]; };
    // Waiting for the tree to hold off keeps the earlier programmatic changes from being undoable
    // after the history is cleared.
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return stored() == 0.0f; }));
    panel.setBounds (0, 0, 100, 100);
    // Cleared so that canUndo below can only come from the click.
    undo().clearUndoHistory();
    krvgui::GestureProbe probe (param ("Osc1State"));
    // The button sits at the panel's origin, so (20, 20) is its centre, inside the reduced hit
    // area.
    krvgui::Mouse (panel).click ({ 20, 20 });
    EXPECT_GT (norm ("Osc1State"), 0.5f);
    EXPECT_EQ (probe.begins, 1);
    // Each value change fell inside the one begin and end of the click's gesture.
    EXPECT_EQ (probe.changesOutsideGesture, 0);
    // The tree takes the value through its flush timer, inside the click's transaction.
    ASSERT_TRUE (krvgui::pumpUntil ([&] { return undo().canUndo(); }));
    undo().undo();
    // Undo restores off, and the button follows the parameter back.
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return norm ("Osc1State") < 0.5f && ! button.getToggleState(); }));
}

TEST_F (PanelBase, AnUnknownIdentifierBindsTheControlVisuallyOnly)
{
    struct Panel : KRV_GUI_Base
    {
        using KRV_GUI_Base::KRV_GUI_Base;
        SwitchWrapper onOff { krvgui::halves (juce::Colours::red, juce::Colours::green) };
        VK_ModdedComponentWrapper knob;
    } panel (state(), editor);

    // Without the trailing flags the switch is neither inverted nor reduced.
    panel.initialiseSwitch (panel.onOff, "NoSuchParameter", {});
    panel.initialiseRotarySlider (panel.knob, "NoSuchKnob", {});
    EXPECT_EQ (panel.onOff.button.getName(), "NoSuchParameter");
    EXPECT_EQ (&panel.onOff.button.getLookAndFeel(), &panel.switchLookAndFeel);
    EXPECT_FALSE (panel.onOff.button.isInverted);
    EXPECT_EQ (panel.knob.slider.getName(), "NoSuchKnob");
    // No parameter matches, so no attachment is made, yet the name and look are still set.
    EXPECT_EQ (panel.knob.attachment, nullptr);

    panel.setBounds (0, 0, 100, 100);
    panel.onOff.button.setBounds (0, 0, 40, 40);
    krvgui::Mouse (panel).click ({ 20, 20 });
    EXPECT_TRUE (panel.onOff.button.getToggleState()) << "it still switches, following nothing";
}

TEST_F (PanelBase, BindingAWrapperTwiceReplacesItsAttachmentAndListsItTwice)
{
    EveryKindPanel panel (state(), editor);
    const auto* first = panel.knobA.attachment.get();
    // Rebinding builds a new attachment and appends the slider again; the list does not drop
    // duplicates.
    panel.initialiseRotarySlider (panel.knobA, "Glide", {});
    EXPECT_NE (panel.knobA.attachment.get(), first);
    EXPECT_EQ (std::count (panel.sliders.begin(), panel.sliders.end(), &panel.knobA.slider), 2);

    // Only the new attachment is left driving the knob, and it still follows the parameter.
    param ("Glide").setValueNotifyingHost (0.8f);
    EXPECT_TRUE (krvgui::pumpUntil ([&] { return std::abs (panel.knobA.slider.valueToProportionOfLength (panel.knobA.slider.getValue()) - 0.8) < 1e-4; }));
}

TEST_F (PanelBase, TheLooksSkinAndTransformHooks)
{
    EveryKindPanel panel (state(), editor);
    EXPECT_EQ (panel.knobLookAndFeel.coronaInset, 58);
    EXPECT_EQ (panel.knobLookAndFeel.highlightInset, 39);
    EXPECT_EQ (panel.smallKnobLookAndFeel.coronaInset, 45);
    EXPECT_EQ (panel.smallKnobLookAndFeel.highlightInset, 23);
    EXPECT_TRUE (panel.switchLookAndFeel.takeImagesFromSwitch);

    // The fader artwork is the shared handler's; a missing one leaves zero frame sizes.
    const auto fader = Paths::Images.getImage ("KR2_Fader.png");
    EXPECT_EQ (panel.sliderLookAndFeel.faderFilmStrip.isNull(), fader.isNull());
    // Integer division of the strip height by 127: a 7620-pixel strip gives 60, and a null image
    // gives 0 for both sizes.
    EXPECT_EQ (panel.sliderLookAndFeel.frameHeight, fader.getHeight() / 127);
    EXPECT_EQ (panel.sliderLookAndFeel.frameWidth, fader.getWidth());

    // Skins: Light at first; the editor stores the new skin before it calls the hook.
    EXPECT_EQ (panel.skinHandler.skin, SkinHandler::Light);
    EXPECT_EQ ((int) SkinHandler::Dark, 1);
    EXPECT_EQ ((int) SkinHandler::Black, 2);
    for (auto skin : { SkinHandler::Dark, SkinHandler::Black })
    {
        // Stores the skin before calling the hook, as the editor does, so the hook sees the
        // handler already updated.
        panel.skinHandler.setSkin (skin);
        panel.skinChanged (skin);
    }
    const std::vector<std::pair<SkinHandler::Skin, SkinHandler::Skin>> seen { { SkinHandler::Dark, SkinHandler::Dark },
                                                                              { SkinHandler::Black, SkinHandler::Black } };
    EXPECT_EQ (panel.skinsSeen, seen);
    panel.transformChanged (juce::AffineTransform::scale (0.5f));
    ASSERT_EQ (panel.transforms.size(), 1u);
    // mat00 is the horizontal scale, so the hook received the transform unchanged.
    EXPECT_EQ (panel.transforms[0].mat00, 0.5f);

    // The base's own hooks change nothing on screen; the base paints nothing.
    KRV_GUI_Base plain (state(), editor);
    plain.setSize (50, 50);
    plain.skinChanged (SkinHandler::Dark);
    plain.transformChanged (juce::AffineTransform::scale (2.0f));
    EXPECT_EQ (plain.getNumChildComponents(), 0);
    // Every pixel of the 50 by 50 render is still fully transparent.
    EXPECT_TRUE (krvgui::isUniform (krvgui::render (plain), { 0, 0, 50, 50 }, juce::Colours::transparentBlack, 0));
}
