#pragma once

#include "VK_AudioProcessorBase.h"
#include "VK_MacroManager.h"
#include "VK_XModParameter.h"
#include "VK_Shared_Lib/dsp/TimeUnit.h"

#include <vector>

namespace vantik
{
/** Module base with per-parameter modulation: on top of its first base (the product's module base)
    it keeps the module's modulated parameters, wires them and their 14 sub-parameters into the
    module and the macro manager, fans note, tempo and start/stop events out to their LFOs and
    envelopes, and lets the modulators advance once per drain. */
template <typename ModuleBase>
class XModdedProcessor : public ModuleBase,
                         public ryn::mppi::TimeUnit::Listener
{
public:
    XModdedProcessor (juce::AudioProcessorValueTreeState& tree, float initialSampleRate,
                      ryn::mppi::TimeUnit& clock, MacroManager& macros)
        : ModuleBase (tree, initialSampleRate, &macros), tempoClock (&clock)
    {
        tempoClock->addListener (this);
    }

    ~XModdedProcessor() override
    {
        tempoClock->removeListener (this);
        xModParameters.clear();
    }

    /** Wires one modulated parameter and its 14 sub-parameters to this module and registers them
        with the macro manager (the sub-parameters first, the parameter last). */
    void initialiseXModParameter (XModParameter& parameter, ValueCallback callback,
                                  juce::String parameterID, int tickMultiplier)
    {
        this->followAudioThread();
        parameter.valueCallback = std::move (callback);
        parameter.setSampleRate (this->sampleRate);
        this->changeQueues.first.addMember();
        this->changeQueues.second.addMember();
        parameter.queues = &this->changeQueues;
        parameter.xlfo.queues = &this->changeQueues;
        parameter.xadsr.queues = &this->changeQueues;

        parameter.attachToValueTreeParameter (this->parameterTree, parameterID);
        parameter.tick_multiplier = tickMultiplier;
        this->parameters.push_back (&parameter);

        // The sub-parameters, LFO then envelope: the modulators keep their lists.
        for (const auto* list : { &parameter.xlfo.parameters, &parameter.xadsr.parameters })
        {
            if (this->macroManager != nullptr)
                for (auto* sub : *list)
                    this->macroManager->addParameter (sub);

            this->parameters.insert (this->parameters.end(), list->begin(), list->end());
        }
        xModParameters.push_back (&parameter);

        if (this->macroManager != nullptr)
            this->macroManager->addParameter (&parameter);
    }

    /** Drains both change queues, then lets every modulated parameter advance again at the next drain. */
    void processParameterChangeQueue (int numSamples) override
    {
        ModuleBase::processParameterChangeQueue (numSamples);

        // Only parameters that advanced are written: a store to every flag of every module each
        // sub-block costs more than the whole drain when nothing changed.
        for (auto* p : xModParameters)
            if (p->advanced.load (std::memory_order_relaxed))
                p->advanced.store (false);
    }

    virtual void noteOn (int note, float velocity)
    {
        for (auto* p : xModParameters)
            p->noteOn (note, velocity);
    }

    /** Releases every envelope that is in its attack, decay or slope. */
    virtual void noteOff()
    {
        for (auto* p : xModParameters)
            p->xadsr.noteOff();
    }

    /** The clock's tempo may have changed: every time sub-parameter re-reads it. */
    void tempoChanged (float) override
    {
        for (auto* p : xModParameters)
        {
            p->xlfo.updateTempo();
            p->xadsr.updateTempo();
        }
    }

    /** Stops every LFO and envelope of the module until they are started again. */
    virtual void terminateXMod()
    {
        for (auto* p : xModParameters)
        {
            p->xlfo.ticking = false;
            p->xadsr.ticking = false;
        }
    }

    /** Lets every LFO and envelope advance again (the parameters queue themselves when active). */
    virtual void startTickingXMod()
    {
        for (auto* p : xModParameters)
            p->startTicking();
    }

    /** After non-finite values were found in the module's output: every LFO and envelope starts
        again from its beginning and every engine parameter stands at its target. Audio thread. */
    void recoverModulation()
    {
        for (auto* p : xModParameters)
        {
            p->xlfo.clearBuffers();
            p->xlfo.lfo.recover();
            p->xadsr.clearBuffers();
        }

        for (auto* p : this->parameters)
            p->killRamp();
    }

    const std::vector<XModParameter*>& getXModParameters() const noexcept { return xModParameters; }
    ryn::mppi::TimeUnit& getTempoClock() const noexcept { return *tempoClock; }

protected:
    std::vector<XModParameter*> xModParameters;
    ryn::mppi::TimeUnit* tempoClock = nullptr;
};
} // namespace vantik
