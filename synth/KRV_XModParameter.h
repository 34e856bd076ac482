#pragma once

#include "VK_Shared_Lib/parameters/VK_XModParameter.h"

/** The instrument's modulated engine parameter. A note-on queues it only when its LFO or envelope
    is active, and inside a voice its LFO can start in phase with the voice's global LFO. */
class KRV_XModParameter : public vantik::XModParameter
{
public:
    using vantik::XModParameter::XModParameter;
    ~KRV_XModParameter() override;

    void attachToValueTreeParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID) override;
    void noteOn (int noteNumber, float velocity) override;

    /** Makes the LFO start at the given LFO's current phase whenever its depth is switched on
        (from below 0.001 to 0.001 or more). Call after the parameter has been bound to its module. */
    void followGlobalLfo (const vantik::ryn::dsp::LfoModule* globalLfoModule);

    /** The voice's global LFO whose phase a switched-on LFO takes over; null outside a voice. */
    const vantik::ryn::dsp::LfoModule* global_lfo = nullptr;
};
