/*
 * Reads the host's playback state: tempo, meter, play and loop status, tick and sample positions,
 * bar and beat conversion for a given sample location, and time-code and feet-frames offsets. It
 * is built on three transport interface versions.
 */
#pragma once
// Wrapper of the host's transport.

#include "AAX_ITransport.h"
#include "AAX_IACFHostInterfaces.h"

class AAX_VTransport : public AAX_ITransport
{
public:
    explicit AAX_VTransport (IACFUnknown* pUnknown);
    ~AAX_VTransport() override;

    AAX_Result GetCurrentTempo (double* outTempo) const override;
    AAX_Result GetCurrentMeter (int32_t* outNumerator, int32_t* outDenominator) const override;
    AAX_Result IsTransportPlaying (bool* outIsPlaying) const override;
    AAX_Result GetCurrentTickPosition (int64_t* outTickPosition) const override;
    // The loop state and both loop bounds, in ticks, come from one call.
    AAX_Result GetCurrentLoopPosition (bool* outLooping, int64_t* outLoopStartTick, int64_t* outLoopEndTick) const override;
    AAX_Result GetCurrentNativeSampleLocation (int64_t* outSampleLocation) const override;
    // Converts a given sample location to ticks, instead of reporting the current position.
    AAX_Result GetCustomTickPosition (int64_t* outTickPosition, int64_t inSampleLocation) const override;
    // Splits a given sample location into bars, beats and display ticks.
    AAX_Result GetBarBeatPosition (int32_t* outBars, int32_t* outBeats, int64_t* outDisplayTicks, int64_t inSampleLocation) const override;
    AAX_Result GetTicksPerQuarter (uint32_t* outTicks) const override;
    AAX_Result GetCurrentTicksPerBeat (uint32_t* outTicks) const override;
    AAX_Result GetTimelineSelectionStartPosition (int64_t* outSampleLocation) const override;
    AAX_Result GetTimeCodeInfo (AAX_EFrameRate* outFrameRate, int32_t* outOffset) const override;
    AAX_Result GetFeetFramesInfo (AAX_EFeetFramesRate* outFeetFramesRate, int64_t* outOffset) const override;
    AAX_Result IsMetronomeEnabled (int32_t* outIsEnabled) const override;
    // Reports the HD frame rate together with an offset, like GetTimeCodeInfo but with a 64-bit
    // offset.
    AAX_Result GetHDTimeCodeInfo (AAX_EFrameRate* outHDFrameRate, int64_t* outHDOffset) const override;

    AAX_VTransport (const AAX_VTransport&) = delete;
    AAX_VTransport& operator= (const AAX_VTransport&) = delete;

private:
    AAX_IACFTransport* mITransport = nullptr;
    AAX_IACFTransport_V2* mITransportV2 = nullptr;
    AAX_IACFTransport_V3* mITransportV3 = nullptr;
};
