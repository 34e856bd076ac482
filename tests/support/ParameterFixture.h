// A processor with a small parameter layout, for the engine-parameter tests.
#pragma once

// A bare processor that holds a parameter tree, for tests of parameters and modules.

#include "VK_Shared_Lib/parameters/VK_ProcessorParameterBool.h"
#include "VK_Shared_Lib/parameters/VK_ProcessorParameterFloat.h"
#include "VK_Shared_Lib/parameters/VK_ProcessorParameterInt.h"

#include "support/BareProcessor.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace krvtest
{
class TreeHolder : public krvtest::BareProcessor
{
public:
    explicit TreeHolder (juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : tree (*this, &undo, "parameter_data", std::move (layout))
    {
    }

    const juce::String getName() const override { return "TreeHolder"; }

    /** Sets a parameter from its normalised value as the editor or host would. */
    void set (const juce::String& id, float normalised) { tree.getParameter (id)->setValueNotifyingHost (normalised); }

    juce::UndoManager undo;
    juce::AudioProcessorValueTreeState tree;
};

/** Three parameters, one of each kind: "f" float 0..1 (default 0), "i" int 0..9, "b" bool. */
inline juce::AudioProcessorValueTreeState::ParameterLayout smallLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<vantik::ProcessorParameterFloat> ("f", "F", juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));
    layout.add (std::make_unique<vantik::ProcessorParameterInt> ("i", "I", 0, 9, 0));
    layout.add (std::make_unique<vantik::ProcessorParameterBool> ("b", "B", false));
    return layout;
}
} // namespace krvtest
