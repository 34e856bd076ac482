#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vantik
{
/** A named group of host parameters; it owns the parameters appended to it, in append order. */
class ProcessorParameterGroup : public juce::AudioProcessorParameterGroup
{
public:
    ProcessorParameterGroup (juce::String groupID, juce::String groupName, juce::String subgroupSeparator)
        : juce::AudioProcessorParameterGroup (std::move (groupID), std::move (groupName), std::move (subgroupSeparator))
    {
    }
};
} // namespace vantik
