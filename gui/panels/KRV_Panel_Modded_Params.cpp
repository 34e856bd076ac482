/*
 * Extends the base's knob bindings with a link to the XMod editor, converts level knobs between
 * linear gain and decibel text, binds radio groups of switches to one choice parameter, and maps
 * native-layout rectangles into panel coordinates. Each knob bound here gets an onDragStart that
 * points the XMod panel at its parameter, plus listeners on the tree for its modulation ring. A
 * click on a radio switch only writes the parameter. The switches are redrawn by the async
 * listener, so a click and a host change take the same path to the screen.
 */
#include "KRV_Panel_Modded_Params.h"

#include "gui/panels/KRV_XMod_Panel.h"
#include "synth/KRV_MidiCCManager.h"

#include <cmath>
#include <locale>
#include <sstream>

KRV_Panel_Modded_Params::KRV_Panel_Modded_Params (juce::AudioProcessorValueTreeState& state, KRV_XMod_Panel& xmod,
                                                  juce::AudioProcessorEditor& editorToUse)
    : KRV_GUI_Base (state, editorToUse), xmodPanel (xmod)
{
}

void KRV_Panel_Modded_Params::initialiseSlider (VK_ModdedComponentWrapper& wrapper, const juce::String& parameterID, juce::String label)
{
    // The base binding runs first, and the XMod hooks are then added on top of it.
    KRV_GUI_Base::initialiseSlider (wrapper, parameterID, label);
    installXModSelection (wrapper);
}

void KRV_Panel_Modded_Params::initialiseRotarySlider (VK_ModdedComponentWrapper& wrapper, const juce::String& parameterID, juce::String label)
{
    KRV_GUI_Base::initialiseRotarySlider (wrapper, parameterID, label);
    installXModSelection (wrapper);
}

void KRV_Panel_Modded_Params::installXModSelection (VK_ModdedComponentWrapper& wrapper)
{
    // Runs when a press on the knob begins a gesture, whether or not the value then moves.
    wrapper.slider.onDragStart = [this, &wrapper] { xmodPanel.updateAttachments (wrapper.paramID); };
    // Attaches the listeners that keep the knob's modulation ring in step with the tree.
    wrapper.setXModParamListeners (treeState);
}

//==============================================================================
juce::String KRV_Panel_Modded_Params::gainToText (double gain)
{
    // 20·log10 turns a linear level into decibels: 0.5 gives -6.02 and 1.0 gives +0.00. A level of
    // 0 gives minus infinity, which falls at or below the -100 floor and prints as the silence
    // text. The result has two decimals and the dB suffix.
    return juce::Decibels::toString (20.0 * std::log10 (gain), 2, -100.0, true);
}

std::optional<double> KRV_Panel_Modded_Params::textToGain (const juce::String& text)
{
    // removeCharacters strips every 'd' and 'B' wherever it appears, so "-6 dB" and "-6dB" both
    // become "-6".
    const auto number = text.removeCharacters ("dB").trim();
    if (number.isEmpty())
        return {};

    // The knob's own text for silence ("-INF dB", -100 dB and below) sets silence, in any letter
    // case, as the framework reads minus infinity.
    if (number.equalsIgnoreCase ("-inf"))
        return 0.0;

    // Otherwise the whole remaining text must be one finite number in the C locale: "inf", "nan",
    // "abc" or "3 4" are not, and must not become a level (read leniently they would give 0 dB,
    // full level).
    std::istringstream in (number.toStdString());
    // With the classic locale, '.' is always the decimal point, whatever the user's locale is.
    in.imbue (std::locale::classic());
    double decibels = 0.0;
    in >> decibels;
    // fail() catches text that does not start with a number. Skipping whitespace and then
    // requiring end-of-stream catches anything left over after the number.
    if (in.fail() || ! (in >> std::ws).eof() || ! std::isfinite (decibels))
        return {};

    // Computes 10^(dB/20) through exp and log: -6.02 gives about 0.5, and 0 gives 1.0.
    return std::exp (decibels * std::log (10.0) / 20.0);
}

void KRV_Panel_Modded_Params::setGainSliderText (VK_ModdedComponentWrapper& wrapper)
{
    auto& slider = wrapper.slider;
    slider.textFromValueFunction = [] (double value) { return gainToText (value); };
    // Unreadable text hands back the slider's current value, so the level does not move.
    slider.valueFromTextFunction = [&slider] (const juce::String& text) { return textToGain (text).value_or (slider.getValue()); };
    slider.updateText();
}

//==============================================================================
void KRV_Panel_Modded_Params::initialiseRadioGroup (GroupSwitchWrapper* switches, int numSwitches,
                                                    vantik::AsyncAudioParameterListener& listener,
                                                    const juce::String& parameterID, juce::LookAndFeel& look,
                                                    std::function<void (float)> alsoOnValue)
{
    // May be null; the click handlers then return at once, and the listener receives the null
    // parameter.
    auto* parameter = treeState.getParameter (parameterID);

    for (int i = 0; i < numSwitches; ++i)
    {
        auto& button = switches[i].button;
        button.setVisible (true);
        addChildComponent (button);
        button.setName (parameterID);
        button.setMidiCCManager (midiCCManager);
        button.setLookAndFeel (&look);
        // The group index equals the switch's position, which is also the parameter value it
        // stands for.
        switches[i].groupIndex = i;

        button.onClick = [this, parameter, i]
        {
            if (parameter == nullptr)
                return;

            // Starting a new transaction makes the click its own undo step instead of merging it
            // into the previous change.
            if (auto* undo = treeState.undoManager)
                undo->beginNewTransaction();

            parameter->beginChangeGesture();
            // convertTo0to1 maps the index into the parameter's normalised range; for a range of 0
            // to 3, switch 2 becomes about 0.667.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) i));
            parameter->endChangeGesture();
        };
    }

    // The final true runs the callback once now, so the switches show the current value right
    // after construction.
    listener.attachToValueTreeParameter (
        parameter,
        [switches, numSwitches, alsoOnValue = std::move (alsoOnValue)] (float value)
        {
            // Every switch is cleared and then one is set, so exactly one is on even after several
            // quick changes.
            for (int i = 0; i < numSwitches; ++i)
                switches[i].button.setToggleState (false, juce::dontSendNotification);

            // The parameter's range keeps its value within the group.
            const auto on = juce::jlimit (0, numSwitches - 1, (int) value);
            switches[on].button.setToggleState (true, juce::dontSendNotification);

            if (alsoOnValue != nullptr)
                alsoOnValue (value);
        },
        true);
}

juce::Rectangle<int> KRV_Panel_Modded_Params::nativeToLocal (juce::Rectangle<int> nativeArea) const
{
    // getLocalArea converts from the editor's coordinates, so the result follows the panel's
    // position and any transform between the editor and the panel.
    return getLocalArea (&editor, nativeArea);
}
