#pragma once

// The base of every section and panel of the editor. It gives each panel the parameter tree, the
// editor (the reference component for the native 2670-wide layout rectangles, which panels convert
// with getLocalArea (&editor, r) at every resized), the processor's MIDI controller manager, the
// current skin, one of each control look-and-feel, and the list of the sliders it bound.
//
// A panel is written as a list of controls, each bound by one call with its parameter identifier:
// the control becomes a visible child named after the parameter, follows and sets it through an
// attachment (undoable through the tree's undo manager) and takes part in MIDI learn. Knobs and
// faders bound through their wrapper also know their macros and enter `sliders`, which the editor
// walks to connect them to its macro corona state; only knobs take macros by drag and drop.
//
// The look-and-feels are members here, so they outlive every control of the derived panel.
// Message thread only.

#include "KRV_Knob_LookAndFeel.h"
#include "KRV_Slider_LookAndFeel.h"
#include "KRV_SmallKnob_LookAndFeel.h"
#include "KRV_SwitchLookAndFeelBase.h"
#include "SkinHandler.h"
#include "SwitchWrapper.h"
#include "VK_FilmStripComponentWrapper.h"
#include "VK_ModdedComponentWrapper.h"
#include "VK_SimpleSlider.h"

#include "VK_Shared_Lib/gui/VK_Display.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

class KRV_MidiCCManager;

class KRV_GUI_Base : public juce::Component
{
public:
    /** The tree's processor must be the instrument's processor (its controller manager is used). */
    KRV_GUI_Base (juce::AudioProcessorValueTreeState& treeState, juce::AudioProcessorEditor& editor);
    ~KRV_GUI_Base() override;

    /** Binds a fader: linear vertical, fader look, macro listeners, listed in `sliders`. */
    virtual void initialiseSlider (VK_ModdedComponentWrapper& wrapper, const juce::String& parameterID, juce::String label);
    /** Binds a knob: rotary, knob look, macro listeners and drops, listed in `sliders`. */
    virtual void initialiseRotarySlider (VK_ModdedComponentWrapper& wrapper, const juce::String& parameterID, juce::String label);
    /** Called after the editor stored a new skin in skinHandler; panels with skin artwork load it here. */
    virtual void skinChanged (SkinHandler::Skin newSkin);
    /** Called with the editor's scaling transform whenever the editor is resized. */
    virtual void transformChanged (juce::AffineTransform newTransform);

    /** Binds a switch through a button attachment (an identifier the tree lacks binds it visually
        only). An inverted switch exchanges its two pictures; reducedHitArea takes clicks only in
        the centred 65 % box. */
    void initialiseSwitch (SwitchWrapper& switchWrapper, const juce::String& parameterID, juce::String label,
                           bool inverted = false, bool reducedHitArea = false);
    /** Binds a film-strip control (MIDI-learnable when asked); no macros. */
    void initialiseFilmStripSlider (VK_FilmStripComponentWrapper& wrapper, const juce::String& parameterID,
                                    juce::String label, bool midiLearnable = true);
    /** Binds a plain knob (the macro knobs): no macros, not listed in `sliders`. */
    void initialiseSimpleSlider (VK_SimpleSlider& simpleSlider, const juce::String& parameterID, juce::String label,
                                 bool unused = false);
    /** Binds a numeric display; the caller owns the attachment. */
    void initialiseDisplay (vantik::gui::Display* display, std::unique_ptr<vantik::gui::SliderAttachment>& holder,
                            juce::String parameterID);

    void paint (juce::Graphics&) override {}

    juce::AudioProcessorValueTreeState& treeState;
    juce::AudioProcessorEditor& editor;
    KRV_MidiCCManager& midiCCManager;
    /** Every knob and fader bound through its wrapper, in binding order (not owned). */
    std::vector<KRV_Slider*> sliders;
    SkinHandler skinHandler;
    KRV_Slider_LookAndFeel sliderLookAndFeel;
    KRV_Knob_LookAndFeel knobLookAndFeel;
    KRV_SmallKnob_LookAndFeel smallKnobLookAndFeel;
    KRV_SwitchLookAndFeelBase switchLookAndFeel;

private:
    /** A new attachment on the parameter, or none when the tree has no such parameter. */
    std::unique_ptr<vantik::gui::SliderAttachment> attach (const juce::String& parameterID, juce::Slider& control);
    /** setVisible (true), then addChildComponent. */
    void addVisibleChild (juce::Component& child);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRV_GUI_Base)
};
