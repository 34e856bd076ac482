/*
 * Keeps a module's copy of one host parameter in step with it. A change notification, on any
 * thread, stores a real value in targetValue and raises hasNewValue; the queueing kinds then tick
 * at once on the audio thread or queue themselves. On the ticking thread, tick calls getValue,
 * which takes the target and steps any ramp, and passes the result to valueCallback. Ramped kinds
 * need setSampleRate after attaching, as attaching resets the ramp to four steps.
 */
#include "VK_Parameter.h"
#include "VK_AudioProcessorBase.h"
#include "VK_AudioThread.h"
#include "VK_ProcessorParameterBase.h"

#include <cmath>

namespace vantik
{
//==============================================================================
Parameter::~Parameter()
{
    if (hostParameter != nullptr)
        hostParameter->removeListener (this);
}

void Parameter::attachToValueTreeParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    hostParameter = tree.getParameter (id);

    if (hostParameter == nullptr)
    {
        // An unknown identifier leaves the parameter detached: it keeps its value and never delivers a change.
        jassertfalse;
        return;
    }

    // Starts at the host's current value with no ramp, and with both flags raised so the first
    // tick delivers it.
    const auto real = hostParameter->convertFrom0to1 (hostParameter->getValue());
    currentValue = rampTarget = real;
    targetValue.store (real);
    rampStepsLeft = 0;
    hasNewValue.store (true);

    forceDelivery.store (true);

    hostParameter->addListener (this);
}

const juce::String& Parameter::getParameterID() const noexcept
{
    static const juce::String none;
    return hostParameter != nullptr ? hostParameter->paramID : none;
}

AudioThread& Parameter::getAudioThread() const noexcept
{
    return queues != nullptr ? *queues->audioThread : AudioThread::shared();
}

void Parameter::setSampleRate (float rate)
{
    // Whole steps only: 48000 Hz gives floor (4.8) = 4 and 96000 Hz gives 9; a parameter that does
    // not ramp gets 0 and jumps.
    rampLength = ramps ? (int32_t) std::floor (rate * rampSeconds) : 0;
}

void Parameter::killRamp()
{
    // Jumps straight to the latest stored target; a still-pending hasNewValue then finds t equal
    // to rampTarget and starts nothing.
    const auto t = targetValue.load();
    currentValue = rampTarget = t;
    targetValue.store (t);
    rampStepsLeft = 0;
}

float Parameter::getValue()
{
    // A plain read first: the exchange, a locked instruction, only when there is something to take.
    if (hasNewValue.load (std::memory_order_relaxed) && hasNewValue.exchange (false))
    {
        const auto t = targetValue.load();

        // An unchanged target leaves a running ramp alone instead of restarting it.
        if (! (t == rampTarget))
        {
            rampTarget = t;
            rampStepsLeft = rampLength;

            // From 0 towards 1 with rampLength 4 the increment is 0.25, and the next calls return
            // 0.25, 0.5, 0.75 and then exactly 1.
            if (rampLength > 0)
                rampIncrement = (t - currentValue) / (float) rampLength;
            else
                currentValue = t;
        }
    }

    if (rampStepsLeft <= 0)
        return rampTarget;

    // The last step assigns the target rather than adding, so rounding in the increments never
    // leaves the value off it.
    if (rampStepsLeft-- == 1)
        currentValue = rampTarget;
    else
        currentValue += rampIncrement;

    return currentValue;
}

bool Parameter::hostIsLocked() const noexcept
{
    return ProcessorParameterBase::isLocked (hostParameter);
}

float Parameter::notifiedValue (float newValue) const noexcept
{
    if (hostParameter == nullptr)
        return newValue;

    // Within the round trip of a normalised value through the parameter's own range.
    const auto current = hostParameter->getValue();
    // If the host now holds 0.7 and a late notification says 0.3, the result is 0.7.
    return std::abs (current - newValue) <= 1.0e-6f ? newValue : current;
}

void Parameter::storeTarget (float realValue) noexcept
{
    // Target before flag: a reader that takes the flag then sees this target or a newer one.
    targetValue.store (realValue);
    hasNewValue.store (true);
}

void Parameter::pushToFirstQueue()
{
    if (queues != nullptr)
        queues->first.pushShared (*this);
}

void Parameter::pushToSecondQueue()
{
    if (queues != nullptr)
        queues->second.push (*this);
}

void Parameter::queueFromNonAudioThread()
{
    pushToFirstQueue();
}

void Parameter::deliverByThread()
{
    // On the audio thread the change is applied by ticking at once; every other thread queues it.
    switch (currentChangeOrigin (getAudioThread()))
    {
        case ChangeOrigin::audioThread:   tick (0.0f); break;
        case ChangeOrigin::messageThread:
        case ChangeOrigin::otherThread:   queueFromNonAudioThread(); break;
    }
}

//==============================================================================
RampedParameter::~RampedParameter() = default;

float RampedParameter::offsetRealValue (float normalised) const
{
    auto v = normalised + macroOffset.load();
    v = v < 0.0f ? 0.0f : std::min (v, 1.0f);
    return hostParameter->getNormalisableRange().convertFrom0to1 (v);
}

void RampedParameter::parameterValueChanged (int, float newValue)
{
    if (hostIsLocked())
        return;

    storeTarget (offsetRealValue (notifiedValue (newValue)));
}

void RampedParameter::attachToValueTreeParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    Parameter::attachToValueTreeParameter (tree, id);

    // Four steps, the length at 48 kHz, until the module sets its own rate.
    ramps = true;
    rampLength = 4;

    // The base call returns early without setting anything for an unknown identifier; ramps and
    // rampLength are set either way.
    if (hostParameter != nullptr)
    {
        const auto real = hostParameter->convertFrom0to1 (hostParameter->getValue());
        currentValue = rampTarget = real;
        targetValue.store (real);
    }

    rampStepsLeft = 0;
    hasNewValue.store (true);
}

void RampedParameter::tick (float)
{
    // Each tick advances the ramp one step whatever numSamples says, so a ramp lasts rampLength
    // ticks; idle parameters skip the callback.
    if ((hasNewValue.load() || rampStepsLeft > 0) && valueCallback)
        valueCallback (getValue());
}

void RampedParameter::setSampleRate (float rate)
{
    Parameter::setSampleRate (rate);
}

//==============================================================================
RampedQueueableParameter::~RampedQueueableParameter() = default;

void RampedQueueableParameter::parameterValueChanged (int, float newValue)
{
    if (hostIsLocked())
        return;

    storeTarget (offsetRealValue (notifiedValue (newValue)));
    deliverByThread();
}

void RampedQueueableParameter::attachToValueTreeParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    RampedParameter::attachToValueTreeParameter (tree, id);

    // Queued once so the module's first pass delivers the attached value.
    pushToFirstQueue();
}

void RampedQueueableParameter::tick (float)
{
    if (valueCallback)
        valueCallback (getValue());

    // Requeues itself on the second queue while steps remain, so the ramp keeps advancing on later
    // passes.
    if (rampStepsLeft > 0)
        pushToSecondQueue();
}

//==============================================================================
StaticParameter::~StaticParameter() = default;

void StaticParameter::parameterValueChanged (int, float newValue)
{
    if (hostIsLocked())
        return;

    // No macro offset and, as ramps stays false, no glide: getValue jumps to this value.
    targetValue.store (hostParameter->getNormalisableRange().convertFrom0to1 (notifiedValue (newValue)));
    hasNewValue.store (true);
    // Keeps the callback due even if another getValue call takes hasNewValue before the tick.
    forceDelivery.store (true);
    deliverByThread();
}

void StaticParameter::tick (float)
{
    if (hasNewValue.load() || forceDelivery.load())
    {
        const auto v = getValue();

        if (valueCallback)
            valueCallback (v);

        // Cleared after delivery so an unchanged parameter is not delivered again.
        forceDelivery.store (false);
    }
}
} // namespace vantik
