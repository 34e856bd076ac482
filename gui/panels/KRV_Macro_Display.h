#pragma once

// The number display under a macro's drag handle: how many parameters the macro drives. A click
// opens a menu with one entry per assignment ("Remove" it) and "Remove All".
//
// The mapping tree comes from patch files, collections and host state, so a mapping may name an
// identifier that is no parameter of the tree: such a mapping is listed by its raw identifier (it
// can still be removed) and never looked up as a parameter. Message thread only.

#include "VK_PopupDisplay.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vantik
{
class MacroProcessorParameter;
}

class KRV_Macro_Display : public vantik::gui::PopupDisplay,
                          public juce::ValueTree::Listener
{
public:
    KRV_Macro_Display (juce::AudioProcessorValueTreeState& state, vantik::MacroProcessorParameter* macro);
    ~KRV_Macro_Display() override;

    /** Rebuilds the menu from the mapping tree, adding each listed assignment to count. */
    void initialiseMenu();

    /** Rebuilds the menu and opens it. */
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    /** The count (empty when 0) with the displays' glow. */
    void paint (juce::Graphics&) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override {}
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { rebuild(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { rebuild(); }
    void valueTreeRedirected (juce::ValueTree&) override { rebuild(); }

    /** The menu title of one assignment: the parameter's name, or the raw identifier when the tree
        has no such parameter, then the amount in whole percent, truncated toward zero. */
    static juce::String titleFor (const juce::String& name, double amount);

    juce::AudioProcessorValueTreeState& treeState;
    vantik::MacroProcessorParameter* macroParameter;
    int count = 0;

private:
    void rebuild();
    void removeAll();

    JUCE_DECLARE_NON_COPYABLE (KRV_Macro_Display)
};
