/*
 * Wraps the host transport, answering tempo, meter, play state, tick, loop, bar and beat, and
 * timecode queries. Three interface versions are queried from one host object at construction and
 * released in reverse order at destruction. Each query forwards to the version that declares it.
 */
#include "AAX_VTransport.h"
#include "AAX_ACFQuery.h"
#include "AAX_UIDs.h"

AAX_VTransport::AAX_VTransport (IACFUnknown* pUnknown)
{
    mITransport = AAX::QueryHostInterface<AAX_IACFTransport> (pUnknown, IID_IAAXTransportV1);
    mITransportV2 = AAX::QueryHostInterface<AAX_IACFTransport_V2> (pUnknown, IID_IAAXTransportV2);
    mITransportV3 = AAX::QueryHostInterface<AAX_IACFTransport_V3> (pUnknown, IID_IAAXTransportV3);
}

AAX_VTransport::~AAX_VTransport()
{
    AAX::ReleaseHostInterface (mITransportV3);
    AAX::ReleaseHostInterface (mITransportV2);
    AAX::ReleaseHostInterface (mITransport);
}

// Each use names its own fallback, so absence of version 1 and absence of a later version can be
// reported differently.
#define AAX_FORWARD(iface, fallback, call) return (iface) != nullptr ? (iface)->call : (fallback)

// Version 1 queries return AAX_ERROR_NULL_OBJECT when the base transport is missing.
AAX_Result AAX_VTransport::GetCurrentTempo (double* t) const { AAX_FORWARD (mITransport, AAX_ERROR_NULL_OBJECT, GetCurrentTempo (t)); }
AAX_Result AAX_VTransport::GetCurrentMeter (int32_t* n, int32_t* d) const { AAX_FORWARD (mITransport, AAX_ERROR_NULL_OBJECT, GetCurrentMeter (n, d)); }
AAX_Result AAX_VTransport::IsTransportPlaying (bool* p) const { AAX_FORWARD (mITransport, AAX_ERROR_NULL_OBJECT, IsTransportPlaying (p)); }
AAX_Result AAX_VTransport::GetCurrentTickPosition (int64_t* t) const { AAX_FORWARD (mITransport, AAX_ERROR_NULL_OBJECT, GetCurrentTickPosition (t)); }
AAX_Result AAX_VTransport::GetCurrentLoopPosition (bool* l, int64_t* s, int64_t* e) const { AAX_FORWARD (mITransport, AAX_ERROR_NULL_OBJECT, GetCurrentLoopPosition (l, s, e)); }
AAX_Result AAX_VTransport::GetCurrentNativeSampleLocation (int64_t* s) const { AAX_FORWARD (mITransport, AAX_ERROR_NULL_OBJECT, GetCurrentNativeSampleLocation (s)); }
AAX_Result AAX_VTransport::GetCustomTickPosition (int64_t* t, int64_t s) const { AAX_FORWARD (mITransport, AAX_ERROR_NULL_OBJECT, GetCustomTickPosition (t, s)); }
AAX_Result AAX_VTransport::GetBarBeatPosition (int32_t* b, int32_t* bt, int64_t* d, int64_t s) const { AAX_FORWARD (mITransport, AAX_ERROR_NULL_OBJECT, GetBarBeatPosition (b, bt, d, s)); }
AAX_Result AAX_VTransport::GetTicksPerQuarter (uint32_t* t) const { AAX_FORWARD (mITransport, AAX_ERROR_NULL_OBJECT, GetTicksPerQuarter (t)); }
AAX_Result AAX_VTransport::GetCurrentTicksPerBeat (uint32_t* t) const { AAX_FORWARD (mITransport, AAX_ERROR_NULL_OBJECT, GetCurrentTicksPerBeat (t)); }
// Selection, timecode, feet-and-frames and metronome queries need version 2 and otherwise return
// AAX_ERROR_UNIMPLEMENTED.
AAX_Result AAX_VTransport::GetTimelineSelectionStartPosition (int64_t* s) const { AAX_FORWARD (mITransportV2, AAX_ERROR_UNIMPLEMENTED, GetTimelineSelectionStartPosition (s)); }
AAX_Result AAX_VTransport::GetTimeCodeInfo (AAX_EFrameRate* r, int32_t* o) const { AAX_FORWARD (mITransportV2, AAX_ERROR_UNIMPLEMENTED, GetTimeCodeInfo (r, o)); }
AAX_Result AAX_VTransport::GetFeetFramesInfo (AAX_EFeetFramesRate* r, int64_t* o) const { AAX_FORWARD (mITransportV2, AAX_ERROR_UNIMPLEMENTED, GetFeetFramesInfo (r, o)); }
AAX_Result AAX_VTransport::IsMetronomeEnabled (int32_t* e) const { AAX_FORWARD (mITransportV2, AAX_ERROR_UNIMPLEMENTED, IsMetronomeEnabled (e)); }
// The HD timecode query is the only one using version 3.
AAX_Result AAX_VTransport::GetHDTimeCodeInfo (AAX_EFrameRate* r, int64_t* o) const { AAX_FORWARD (mITransportV3, AAX_ERROR_UNIMPLEMENTED, GetHDTimeCodeInfo (r, o)); }
