#pragma once

// Delivers a host parameter's value (in its real range) to a callback on the message thread.
// Used by the controls for values they only show: a synced time knob follows its sync switch,
// a knob's modulation ring follows its LFO depth and envelope amount.
//
// Threads: the parameter may change on any thread (the audio thread for MIDI controllers, a host
// thread for automation). Off the message thread only atomics are touched (see ParameterFollower):
// bursts coalesce and the latest value arrives on the message thread.

#include "VK_ParameterFollower.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

namespace vantik
{
class AsyncAudioParameterListener
{
public:
    AsyncAudioParameterListener() = default;
    ~AsyncAudioParameterListener();

    /** Follows this parameter from now on (null: follows nothing). With callNow the callback runs
        at once with the current value. Message thread. */
    void attachToValueTreeParameter (juce::RangedAudioParameter* newParameter, std::function<void (float)> newCallback, bool callNow);
    /** Stops following; a pending delivery is dropped. */
    void detach();

    /** Runs the callback with the stored value. */
    void handleAsyncUpdate();

    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

    std::function<void (float)> callback;
    std::atomic<float> value { 0.0f };

private:
    void parameterValueChanged (float normalised);

    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<gui::ParameterFollower> follower;

    JUCE_DECLARE_NON_COPYABLE (AsyncAudioParameterListener)
};
} // namespace vantik
