/*
 * Adds velocity bookkeeping to note-on, and lets the LFO take over a global LFO's phase when its
 * depth is switched on.
 */
#include "KRV_XModParameter.h"

KRV_XModParameter::~KRV_XModParameter() = default;

void KRV_XModParameter::attachToValueTreeParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    vantik::XModParameter::attachToValueTreeParameter (tree, id);
}

void KRV_XModParameter::noteOn (int noteNumber, float velocity)
{
    startNote (noteNumber, velocity);
    startTicking();
    note_velocity = velocity;
    final_dirty.store (true);
}

void KRV_XModParameter::followGlobalLfo (const vantik::ryn::dsp::LfoModule* globalLfoModule)
{
    global_lfo = globalLfoModule;

    xlfo.depth_param.valueCallback = [this] (float depth)
    {
        // Read before depthChanged, so the test compares the depth before this change with the new
        // one.
        const auto oldDepth = xlfo.amount;
        xlfo.depthChanged (depth);

        if (global_lfo != nullptr && oldDepth < 0.001f && depth >= 0.001f)
            xlfo.lfo.set_phase ((double) (float) global_lfo->use_osc().do_get_phase());
    };
}
