// A processor with the four macros and a few destinations, for the macro tests.
#pragma once

// A bare processor holding a small parameter tree with the four macro knobs, and helpers to build
// and read mapping trees, for the macro tests.

#include "VK_Shared_Lib/parameters/VK_MacroProcessorParameter.h"
#include "VK_Shared_Lib/parameters/VK_ProcessorParameterFloat.h"
#include "VK_Shared_Lib/parameters/VK_ProcessorParameterInt.h"
#include "synth/ParameterIDs.h"

#include "support/BareProcessor.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace krvtest
{
class MacroTestProcessor : public krvtest::BareProcessor
{
public:
    MacroTestProcessor()
        : tree (*this, &undo, "parameter_data", makeLayout (undo))
    {
    }

    const juce::String getName() const override { return "MacroTestProcessor"; }

    /** Sets a parameter from its normalised value as the editor or host would. */
    void set (const juce::String& id, float normalised) { tree.getParameter (id)->setValueNotifyingHost (normalised); }
    float get (const juce::String& id) { return tree.getParameter (id)->getValue(); }

    vantik::MacroProcessorParameter& macro (int k)
    {
        return *dynamic_cast<vantik::MacroProcessorParameter*> (tree.getParameter ("macro" + juce::String (k)));
    }

    /** Destinations: "FilterFrequency" and "ReverbSize" 0..1, "OutputPan" -1..1, "Stepped" 0..4 step 1,
        "Halves" 0..2 step 0.5, the static "FilterFrequencyLfoShape" 0..9; and macro1 .. macro4. */
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout (juce::UndoManager& um)
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        using F = vantik::ProcessorParameterFloat;
        layout.add (std::make_unique<F> ("FilterFrequency", "Filter Frequency", juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));
        layout.add (std::make_unique<F> ("ReverbSize", "Reverb Size", juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));
        layout.add (std::make_unique<F> ("OutputPan", "Output Pan", juce::NormalisableRange<float> (-1.0f, 1.0f), 0.0f));
        layout.add (std::make_unique<F> ("Stepped", "Stepped", juce::NormalisableRange<float> (0.0f, 4.0f, 1.0f), 0.0f));
        layout.add (std::make_unique<F> ("Halves", "Halves", juce::NormalisableRange<float> (0.0f, 2.0f, 0.5f), 0.0f));
        layout.add (std::make_unique<vantik::ProcessorParameterInt> ("FilterFrequencyLfoShape", "Filter Frequency LFO Shape", 0, 9, 0));

        for (int k = 1; k <= 4; ++k)
            layout.add (std::make_unique<vantik::MacroProcessorParameter> ("macro" + juce::String (k), "Macro " + juce::String (k),
                                                                           juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f, &um));
        return layout;
    }

    juce::UndoManager undo { 30000, 30 };
    juce::AudioProcessorValueTreeState tree;
};

inline juce::ValueTree mapping (const juce::String& id, const juce::var& amount)
{
    return juce::ValueTree ("Mapping", { { "id", id }, { "amount", amount } });
}

/** Counts how often a host parameter announces a value. */
struct AnnouncementCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++count; }
    void parameterGestureChanged (int, bool) override {}
    int count = 0;
};
} // namespace krvtest
