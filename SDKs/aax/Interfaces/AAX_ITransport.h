/*
 * A pure abstract, read-only interface. Every method is const, returns an AAX_Result, and writes
 * tempo, meter, play state, position, loop and timecode data through caller-supplied out-pointers.
 */
#pragma once
// The plug-in's view of the host's transport.

#include "AAX.h"

class AAX_ITransport
{
public:
    virtual ~AAX_ITransport() = default;

    virtual AAX_Result GetCurrentTempo (double* outTempo) const = 0;
    virtual AAX_Result GetCurrentMeter (int32_t* outNumerator, int32_t* outDenominator) const = 0;
    virtual AAX_Result IsTransportPlaying (bool* outIsPlaying) const = 0;
    virtual AAX_Result GetCurrentTickPosition (int64_t* outTickPosition) const = 0;
    // One call fills three outputs, the looping flag and the loop's start and end ticks, so the
    // caller passes three pointers.
    virtual AAX_Result GetCurrentLoopPosition (bool* outLooping, int64_t* outLoopStartTick, int64_t* outLoopEndTick) const = 0;
    virtual AAX_Result GetCurrentNativeSampleLocation (int64_t* outSampleLocation) const = 0;
    // Unlike GetCurrentTickPosition, this takes a sample location as input, placed after the
    // out-pointer.
    virtual AAX_Result GetCustomTickPosition (int64_t* outTickPosition, int64_t inSampleLocation) const = 0;
    // It also takes an input sample location last, after three out-pointers for bars, beats and
    // display ticks.
    virtual AAX_Result GetBarBeatPosition (int32_t* outBars, int32_t* outBeats, int64_t* outDisplayTicks, int64_t inSampleLocation) const = 0;
    virtual AAX_Result GetTicksPerQuarter (uint32_t* outTicks) const = 0;
    virtual AAX_Result GetCurrentTicksPerBeat (uint32_t* outTicks) const = 0;
    virtual AAX_Result GetTimelineSelectionStartPosition (int64_t* outSampleLocation) const = 0;
    virtual AAX_Result GetTimeCodeInfo (AAX_EFrameRate* outFrameRate, int32_t* outOffset) const = 0;
    virtual AAX_Result GetFeetFramesInfo (AAX_EFeetFramesRate* outFeetFramesRate, int64_t* outOffset) const = 0;
    // This reports through an int32_t, not through a bool as IsTransportPlaying does.
    virtual AAX_Result IsMetronomeEnabled (int32_t* outIsEnabled) const = 0;
    virtual AAX_Result GetHDTimeCodeInfo (AAX_EFrameRate* outHDFrameRate, int64_t* outHDOffset) const = 0;
};
