#include "VK_XModParameter.h"
#include "VK_AudioThread.h"
#include "VK_ProcessorParameterBase.h"

#include <cmath>

namespace vantik
{
namespace
{
    float combineAdd (float base, float mod) { return base + mod; }
    float combineExponent (float base, float mod) { return base * std::exp2 (mod); }
    float combineFactor (float base, float mod) { return base * (1.0f + mod); }
} // namespace

XModParameter::XModParameter (ryn::mppi::TimeUnit& modulationClock, int num, int den, XModParameterType type)
    : clock (modulationClock),
      xlfo (*this, modulationClock),
      xadsr (*this, modulationClock),
      scale ((float) num / (float) den)
{
    switch (type)
    {
        case XModAdd: combine = combineAdd; break;
        case XModExponent: combine = combineExponent; break;
        case XModFactor: combine = combineFactor; break;
    }
}

XModParameter::~XModParameter() = default;

void XModParameter::attachToValueTreeParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    auto* host = tree.getParameter (id);

    if (host == nullptr)
    {
        // An unknown identifier leaves the parameter detached: it keeps its value and never delivers a change.
        jassertfalse;
        return;
    }

    attachMainParameter (host);
    xlfo.attachParameters (tree, id);
    xadsr.attachParameters (tree, id);
    final_dirty.store (true);

    pushToFirstQueue();
}

void XModParameter::attachMainParameter (juce::RangedAudioParameter* host)
{
    if (hostParameter != nullptr)
        hostParameter->removeListener (this);

    hostParameter = host;
    ramps = true;
    Parameter::setSampleRate (own_rate);

    const auto real = host->convertFrom0to1 (host->getValue());
    currentValue = rampTarget = real;
    targetValue.store (real);
    rampStepsLeft = 0;
    hasNewValue.store (true);
    final_value = real;

    const auto& range = host->getNormalisableRange();
    rangeStart = range.start;
    rangeEnd = range.end;

    host->addListener (this);
}

void XModParameter::parameterValueChanged (int, float newValue)
{
    if (hostIsLocked())
        return;

    storeTarget (offsetRealValue (notifiedValue (newValue)));
    final_dirty.store (true);

    if (isQueued.load())
        return;

    // The audio thread re-queues on the second queue, which only it writes; every other thread
    // goes through the first queue, whose producers are serialised.
    if (currentChangeOrigin (getAudioThread()) == ChangeOrigin::audioThread)
        pushToSecondQueue();
    else
        pushToFirstQueue();
}

void XModParameter::tick (float numSamples)
{
    // The queue clears isQueued before it ticks; clearing it again here could drop the flag of a
    // change that another thread queued in the meantime, and the parameter would sit in a queue twice.
    if (! advanced.load())
    {
        const auto block = (float) tick_multiplier * numSamples;
        xadsr.tick (block);
        xlfo.tick (block);
        advanced.store (true);
    }

    updateFinalValue();

    if (forceDelivery.load())
    {
        if (valueCallback)
            valueCallback (getValue());

        forceDelivery.store (false);
    }
}

void XModParameter::setSampleRate (float rate)
{
    own_rate = rate;
    xadsr.setSampleRate (rate);
    xlfo.setSampleRate (rate);
    Parameter::setSampleRate (rate);
}

void XModParameter::killRamp()
{
    auto& env = xadsr.env;

    if (env.section == ryn::dsp::AdsrLin::idle || env.section == ryn::dsp::AdsrLin::attack)
    {
        // A starting envelope drops to 0 and still reaches 1 at the end of its planned attack.
        env.value = 0.0;
        env.step = 1.0 / (double) env.remaining;
    }

    const auto t = targetValue.load();
    currentValue = rampTarget = t;
    rampStepsLeft = 0;
    final_dirty.store (true);
    updateFinalValue();
}

float XModParameter::getValue() { return final_value; }

float XModParameter::stepBase()
{
    if (hasNewValue.exchange (false))
    {
        const auto t = targetValue.load();

        if (! (t == rampTarget))
        {
            rampTarget = t;
            rampStepsLeft = rampLength;

            if (rampLength >= 1)
                rampIncrement = (rampTarget - currentValue) / (float) rampLength;
            else
                currentValue = rampTarget;
        }
    }

    if (rampStepsLeft <= 1)
    {
        rampStepsLeft = 0;
        currentValue = rampTarget;
        final_dirty.store (false);
        return rampTarget;
    }

    --rampStepsLeft;
    currentValue += rampIncrement;
    return currentValue;
}

void XModParameter::updateFinalValue()
{
    // A pending host value counts as dirty too, so that a change racing with the end of a ramp is never lost.
    if (! final_dirty.load() && ! hasNewValue.load() && ! xlfo.isRunning() && ! xadsr.isRunning())
        return;

    const auto lfoTerm = xlfo.getValue();
    const auto envTerm = xadsr.getValue();
    const auto base = stepBase();
    const auto mod = lfoTerm + envTerm;

    if (mod != 0.0f && combine != nullptr)
    {
        auto v = combine (base, mod * scale);
        if (clamp)
            v = juce::jlimit (rangeStart, rangeEnd, v);
        final_value = v;
    }
    else
    {
        final_value = base;
    }

    forceDelivery.store (true);

    if (! isQueued.load())
        pushToSecondQueue();
}

void XModParameter::startNote (int noteNumber, float velocity)
{
    note = noteNumber;
    xlfo.noteOn();
    xadsr.noteOn (velocity);
}

void XModParameter::noteOn (int noteNumber, float velocity)
{
    startNote (noteNumber, velocity);
    note_velocity = velocity;
    final_dirty.store (true);

    if (! isQueued.load())
        pushToSecondQueue();
}

void XModParameter::startTicking()
{
    xlfo.startTicking();
    xadsr.startTicking();
}
} // namespace vantik
