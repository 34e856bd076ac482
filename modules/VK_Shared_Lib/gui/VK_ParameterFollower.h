#pragma once

// Brings a host parameter's announced values to the message thread without ever posting a
// message from the announcing thread. The audio thread announces parameter changes (MIDI
// controllers, macros): there the follower only stores the value and raises a flag, both atomic,
// so it neither allocates nor locks. One shared timer on the message thread collects the flagged
// values every few milliseconds; a change made on the message thread itself is delivered at once.
// Bursts coalesce: only the latest value arrives.
//
// Built, used and destroyed on the message thread; parameterValueChanged may run on any thread.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace vantik::gui
{
class ParameterFollower : private juce::AudioProcessorParameter::Listener
{
public:
    /** Follows the parameter; onChange receives each newly announced normalised value. */
    ParameterFollower (juce::AudioProcessorParameter& parameter, std::function<void (float normalised)> onChange);
    ~ParameterFollower() override;

    /** Delivers a value announced off the message thread, if one is waiting (message thread). */
    void deliverPending();
    bool isPending() const noexcept { return pending.load(); }

    juce::AudioProcessorParameter& getParameter() const noexcept { return parameter; }

    /** How often the shared timer collects waiting values. */
    static constexpr int collectIntervalMs = 15;

private:
    void parameterValueChanged (int, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessorParameter& parameter;
    std::function<void (float)> callback;
    std::atomic<float> latest { 0.0f };
    std::atomic<bool> pending { false };

    JUCE_DECLARE_NON_COPYABLE (ParameterFollower)
};
} // namespace vantik::gui
