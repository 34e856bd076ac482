#pragma once

#include "VK_AudioThread.h"
#include "VK_ValueCallback.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>

namespace vantik
{
struct ChangeQueues;

/** A sound module's private view of one host parameter. It turns every normalised change into a
    real value through the host parameter's range, publishes it atomically and delivers it, on the
    thread that ticks it (the audio thread), to the module's value callback. */
class Parameter : public juce::AudioProcessorParameter::Listener
{
public:
    Parameter() = default;
    ~Parameter() override;

    void parameterValueChanged (int parameterIndex, float newValue) override = 0;
    void parameterGestureChanged (int, bool) override {}

    virtual void attachToValueTreeParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID);
    virtual void tick (float numSamples) = 0;
    virtual void setSampleRate (float rate);
    virtual void killRamp();
    /** Takes a pending target and advances the ramp by one step. */
    virtual float getValue();

    /** The identifier of the host parameter it follows (empty while it follows none). */
    const juce::String& getParameterID() const noexcept;
    /** The audio thread of the module it is wired to; before it is wired, the one shared by
        processors that keep none of their own. */
    AudioThread& getAudioThread() const noexcept;

    /** Puts the parameter on its module's first queue (message and host threads). */
    void queueFromNonAudioThread();

    /** Puts the parameter on its first queue (every thread but the audio thread); nothing while it has none. */
    void pushToFirstQueue();
    /** Puts the parameter on its second queue (the audio thread); nothing while it has none. */
    void pushToSecondQueue();

    /** How long a ramped parameter glides to a new value. */
    static constexpr float rampSeconds = 1.0e-4f;

    /** What the module does with each value delivered (empty: nothing); set while it is wired. */
    ValueCallback valueCallback;
    /** The change queues of the module the parameter is wired to (none until it is wired), and with
        them the audio thread that drains them: one pointer to the module's pair, as every voice
        holds some five hundred parameters. */
    ChangeQueues* queues = nullptr;
    juce::RangedAudioParameter* hostParameter = nullptr;
    std::atomic<float> targetValue { 0.0f };
    float currentValue = 0.0f;
    float rampTarget = 0.0f;
    int32_t rampStepsLeft = 0;
    /** Steps of a ramp: rampSeconds at the last sample rate set once the parameter ramps, else 0. */
    int32_t rampLength = 0;
    float rampIncrement = 0.0f;
    // The flags last, side by side, so that they take one word with what a derived kind adds.
    std::atomic<bool> hasNewValue { true };
    std::atomic<bool> forceDelivery { false };
    /** True while the parameter waits in one of its module's queues; a parameter is queued at most once. */
    std::atomic<bool> isQueued { false };
    /** Whether the parameter glides to new values (set when a ramped kind attaches). */
    bool ramps = false;

protected:
    /** Whether the host parameter is locked (locked parameters ignore every change). */
    bool hostIsLocked() const noexcept;
    /** The normalised value a change notification stands for. A notification can arrive after a
        newer change: another thread read the value, the audio thread then changed it and told its
        listeners, and the late notification follows with the old value. The host parameter's
        current value is then the one in force. A notification that agrees with it keeps its own
        value, bit for bit. */
    float notifiedValue (float newValue) const noexcept;
    /** Stores a new real target for the ticking thread. */
    void storeTarget (float realValue) noexcept;
    /** Queues or applies a stored change, depending on the thread it was made on. */
    void deliverByThread();

    JUCE_DECLARE_NON_COPYABLE (Parameter)
};

/** Glides to each new value over 0.1 ms in equal linear steps; waits to be ticked by its module. */
class RampedParameter : public Parameter
{
public:
    RampedParameter() = default;
    ~RampedParameter() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void attachToValueTreeParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID) override;
    void tick (float numSamples) override;
    void setSampleRate (float rate) override;

    /** Normalised offset added to every host value before clamping (written by the macro stage). */
    std::atomic<float> macroOffset { 0.0f };

protected:
    /** Host value plus macro offset, clamped to 0..1 and denormalised. */
    float offsetRealValue (float normalised) const;
};

/** A ramped parameter that queues itself on its module on every change and keeps itself queued while it ramps. */
class RampedQueueableParameter : public RampedParameter
{
public:
    RampedQueueableParameter() = default;
    ~RampedQueueableParameter() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void attachToValueTreeParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID) override;
    void tick (float numSamples) override;
};

/** Delivers each new value once, without ramp or macro offset. */
class StaticParameter : public Parameter
{
public:
    StaticParameter() = default;
    ~StaticParameter() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void tick (float numSamples) override;
};
} // namespace vantik
