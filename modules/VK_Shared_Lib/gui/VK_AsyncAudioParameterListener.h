#pragma once

// Delivers a host parameter's value (in its real range) to a callback on the message thread.
// Used by the controls for values they only show: a synced time knob follows its sync switch,
// a knob's modulation ring follows its LFO depth and envelope amount.
//
// Threads: the parameter may change on any thread (the audio thread for MIDI controllers, a host
// thread for automation). Off the message thread the listener only stores the value atomically
// and asks for an asynchronous update, so bursts coalesce and the latest value wins.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace vantik
{
class AsyncAudioParameterListener : public juce::AudioProcessorParameter::Listener,
                                    public juce::AsyncUpdater
{
public:
    AsyncAudioParameterListener() = default;
    ~AsyncAudioParameterListener() override;

    /** Follows this parameter from now on (null: follows nothing). With callNow the callback runs
        at once with the current value. Message thread. */
    void attachToValueTreeParameter (juce::RangedAudioParameter* newParameter, std::function<void (float)> newCallback, bool callNow);
    /** Stops following; a pending delivery is dropped. */
    void detach();

    void parameterValueChanged (int, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override;

    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

    std::function<void (float)> callback;
    std::atomic<float> value { 0.0f };

private:
    juce::RangedAudioParameter* parameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE (AsyncAudioParameterListener)
};
} // namespace vantik
