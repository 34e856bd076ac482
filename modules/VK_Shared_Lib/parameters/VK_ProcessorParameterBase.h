#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <map>
#include <vector>

namespace vantik
{
/** The flags every host parameter of the instrument's own families carries.
    Reached from a juce::RangedAudioParameter* with dynamic_cast; a macro knob has none. */
struct ProcessorParameterBase
{
    /** While set, setValue changes nothing and engine parameters ignore change notifications. */
    std::atomic<bool> locked { false };
    /** When clear, loading a patch leaves the parameter's value alone. */
    std::atomic<bool> loadsFromPatch { true };

    /** The flags of a host parameter, or nullptr when it is not of these families. */
    static ProcessorParameterBase* of (juce::AudioProcessorParameter* p) noexcept
    {
        return dynamic_cast<ProcessorParameterBase*> (p);
    }

    static bool isLocked (juce::AudioProcessorParameter* p) noexcept
    {
        auto* base = of (p);
        return base != nullptr && base->locked.load();
    }
};
} // namespace vantik
