/*
 * Implements the Modulator steps shared by LFO and envelope: each sub-parameter joins the owner
 * module's two change queues before binding, and the active and ticking flags decide when the
 * owner is queued or its ramps stop.
 */
#include "VK_Modulator.h"
#include "VK_AudioProcessorBase.h"
#include "VK_XModParameter.h"

namespace vantik
{
Modulator::~Modulator() = default;

void Modulator::initialiseParameter (juce::AudioProcessorValueTreeState& tree, Parameter& p, const juce::String& id,
                                     ValueCallback callback)
{
    if (queues != nullptr)
    {
        queues->first.addMember();
        queues->second.addMember();
        p.queues = queues;
    }

    p.setSampleRate (sample_rate);
    p.valueCallback = std::move (callback);
    p.attachToValueTreeParameter (tree, id);
    const bool kept = parameters.push_back (&p);
    jassert (kept); // a modulator wires seven sub-parameters
    juce::ignoreUnused (kept);
}

void Modulator::startTicking()
{
    ticking = true;

    if (active)
        queueOwner();
}

void Modulator::queueOwner()
{
    // Skipping an owner that is already queued prevents pushing it twice.
    if (owner != nullptr && ! owner->isQueued.load())
        owner->pushToSecondQueue();
}

void Modulator::setActive (bool nowActive)
{
    if (nowActive == active)
        return;

    active = nowActive;

    // Deactivating freezes the owner's ramps; activating queues the owner only once ticking has
    // started.
    if (! active)
    {
        if (owner != nullptr)
            owner->killRamp();
    }
    else if (ticking)
    {
        queueOwner();
    }
}

void Modulator::redeliver (Parameter& p)
{
    const auto v = p.getValue();

    // A sub-parameter without a callback only has its value read.
    if (p.valueCallback)
        p.valueCallback (v);
}
} // namespace vantik
