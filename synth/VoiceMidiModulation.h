#pragma once

#include "synth/Filter.h"
#include "synth/MacroStage.h"
#include "synth/MidiMessageMapper.h"
#include "VK_Shared_Lib/dsp/LinearRamp.h"

#include <functional>

/** The voice's side of velocity and aftertouch: the terms the two mappers keep current for the voice's
    render and callbacks (gain ramps, feedback terms, modulation amount and LFO rate terms), and the
    wiring of all destinations. The filter destinations live in the filter module, the macro
    destinations in the voice's macro stage. */
struct VoiceMidiModulation
{
    float noteVelocity = 0.0f;    // the current note's velocity, 0 .. 1 (written by the voice)
    float aftertouchLevel = 0.0f; // the current aftertouch, 0 .. 1 (written by the voice)
    vantik::ryn::dsp::LinearRamp aftertouchGainRamp { 0.1f, 44100.0f };
    vantik::ryn::dsp::LinearRamp velocityGainRamp { 0.1f, 44100.0f };
    float gainAftertouchAmount = 0.0f;
    float velocityGain = 1.0f;
    float gainVelocityAmount = 0.0f;
    float feedbackAftertouchTerm = 1.0f;
    float feedbackAftertouchAmount = 0.0f;
    float feedbackVelocityTerm = 1.0f;
    float feedbackVelocityAmount = 0.0f;
    float modAmountAftertouchTerm = 1.0f;
    float modAmountAftertouchAmount = 0.0f;
    float lfoRateAftertouchFactor = 1.0f;
    float lfoRateAftertouchAmount = 0.0f;

    /** What the destinations reach besides these terms. The two re-apply functions run the voice's
        "OscModAmount" and "GlobalLfoRate" callbacks with their stored values. */
    struct Targets
    {
        Filter& filter;
        MacroStage& macros;
        std::function<void()> reapplyOscModAmount;
        std::function<void()> reapplyGlobalLfoRate;
    };

    /** Adds the ten aftertouch destinations, each with a new queued amount parameter. */
    void addAftertouchDestinations (MidiMessageMapper& mapper, const Targets& targets);
    /** Adds the nine velocity destinations, each with a new queued amount parameter. */
    void addVelocityDestinations (MidiMessageMapper& mapper, const Targets& targets);
};
