#pragma once

// The base of every synth panel whose knobs carry modulatable parameters (the front panel's
// panels, the MIDI panel, the delay and reverb panels). Its knob bindings also tell the XMod
// editor which parameter the user is handling: pressing such a knob makes the XMod editor edit
// that parameter's modulation, and the knob shows its LFO depth and envelope amount as a ring.
//
// How a panel is written on this base:
//  - its controls are members, bound in the constructor body in a fixed order (each binding makes
//    the control a visible child named by its parameter identifier);
//  - XMod knobs go through initialiseRotarySlider (this class), plain knobs through
//    KRV_GUI_Base::initialiseRotarySlider, switches, film strips and displays through the
//    base's other binding functions, radio groups through initialiseRadioGroup;
//  - every rectangle is given in the editor's native layout (2670 pixels wide) and converted
//    into the panel's own coordinates in resized() with nativeToLocal;
//  - reactions to parameters use an AsyncAudioParameterListener attached with call-now set, so
//    they are right at construction and follow host and patch changes on the message thread.
// Message thread only.

#include "gui/toolkit/KRV_GUI_Base.h"

#include "VK_Shared_Lib/gui/VK_AsyncAudioParameterListener.h"

#include <functional>
#include <optional>

class KRV_XMod_Panel;

class KRV_Panel_Modded_Params : public KRV_GUI_Base
{
public:
    KRV_Panel_Modded_Params (juce::AudioProcessorValueTreeState& state, KRV_XMod_Panel& xmodPanel,
                             juce::AudioProcessorEditor& editor);

    /** The base's binding, plus: a press on the knob selects its parameter in the XMod editor,
        and the knob shows its modulation ring. */
    void initialiseSlider (VK_ModdedComponentWrapper& wrapper, const juce::String& parameterID, juce::String label) override;
    void initialiseRotarySlider (VK_ModdedComponentWrapper& wrapper, const juce::String& parameterID, juce::String label) override;

    /** Shows a level knob in decibels ("+0.00 dB", "-6.02 dB", "-INF dB" at -100 dB and below) and
        reads typed decibels back, with or without the " dB" suffix; "-INF" sets silence. Any
        other text that is not a finite number leaves the level where it is. */
    static void setGainSliderText (VK_ModdedComponentWrapper& wrapper);

    /** The decibel text of a linear level, and the level of a decibel text; the second answers 0
        for "-INF" and nothing for any other text that is not a finite number. */
    static juce::String gainToText (double gain);
    static std::optional<double> textToGain (const juce::String& text);

    /** Binds a radio group by hand: switch i (0-based) gets group index i and stands for the value
        i of the parameter; exactly one switch is on, the one of the parameter's current value, and
        a click on a switch sets the parameter to its index as one undoable gesture. The listener
        follows the parameter for the panel's life. Nothing is bound when the tree has no such
        parameter. A panel that reacts to the group's value further (a flag it publishes) passes
        alsoOnValue: it runs after the switches are set, with the value in the parameter's range. */
    void initialiseRadioGroup (GroupSwitchWrapper* switches, int numSwitches, vantik::AsyncAudioParameterListener& listener,
                               const juce::String& parameterID, juce::LookAndFeel& look,
                               std::function<void (float)> alsoOnValue = {});

    /** A rectangle of the native editor layout in this panel's coordinates. */
    juce::Rectangle<int> nativeToLocal (juce::Rectangle<int> nativeArea) const;
    /** Gives a child its rectangle of the native editor layout. */
    void place (juce::Component& child, juce::Rectangle<int> nativeArea) const { child.setBounds (nativeToLocal (nativeArea)); }

    KRV_XMod_Panel& xmodPanel;

private:
    void installXModSelection (VK_ModdedComponentWrapper& wrapper);
};
