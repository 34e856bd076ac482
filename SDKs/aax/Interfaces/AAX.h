#pragma once
// Common types of the host-binding library.

#include "ACF/acfunknown.h"
#include "AAX_Errors.h"

#include <cstddef>
#include <cstdint>

typedef uint8_t     AAX_CBoolean;
typedef const char* AAX_CParamID;
typedef uint32_t    AAX_CTypeID;
typedef int32_t     AAX_CFieldIndex;
typedef int32_t     AAX_CPropertyValue;
typedef int32_t     AAX_CProcPtrID;
typedef uint32_t    AAX_CSelector;

typedef acfUID AAX_Feature_UID;

/** Property numbers: signed 32-bit. Only those the library treats itself are named. */
typedef int32_t AAX_EProperty;
enum : int32_t
{
    AAX_eProperty_PlugInID_Native = 13,
    AAX_eProperty_PlugInID_AudioSuite = 14,
    AAX_eProperty_PlugInID_TI = 15,
    AAX_eProperty_NativeProcessProc = 36,
    AAX_eProperty_NativeInstanceInitProc = 37,
    AAX_eProperty_NativeBackgroundProc = 38,
    AAX_eProperty_TIDLLFileName = 39,
    AAX_eProperty_TIProcessProc = 40,
    AAX_eProperty_TIInstanceInitProc = 41,
    AAX_eProperty_TIBackgroundProc = 42,
    AAX_eProperty_InputStemFormat = 51,
    AAX_eProperty_OutputStemFormat = 52,
    AAX_eProperty_AudioBufferLength = 54,
    AAX_eProperty_MinProp = 10, // the range that a property-map copy covers
    AAX_eProperty_MaxProp = 401
};

/** Host-defined values that the library only passes along. */
typedef int32_t AAX_EStemFormat;
typedef int32_t AAX_ETextEncoding;
typedef int32_t AAX_EFrameRate;
typedef int32_t AAX_EFeetFramesRate;
typedef int32_t AAX_ESupportLevel;
typedef int32_t AAX_EMIDINodeType;
typedef int32_t AAX_EDataInPortType;
typedef int32_t AAX_EResourceType;
typedef int32_t AAX_EPlugInStrings;
typedef int32_t AAX_EHighlightColor;
typedef int32_t AAX_EUpdateSource;
typedef int32_t AAX_EParameterOrientation;
typedef int32_t AAX_ECurveType;
typedef int32_t AAX_EDmaMode;

enum AAX_EParameterType : int32_t
{
    AAX_eParameterType_Discrete = 0,
    AAX_eParameterType_Continuous = 1
};

/** Trace priorities that the library uses. */
enum AAX_ETracePriorityHost : int32_t
{
    AAX_eTracePriorityHost_Critical = 0x08000000, // exception and error reports
    AAX_eTracePriorityHost_High     = 0x04000000  // checked results
};

struct AAX_Point
{
    float vert = 0.0f;
    float horz = 0.0f;
};

struct AAX_Rect
{
    float top = 0.0f;
    float left = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

/** A MIDI packet as the host hands it over; its meaning is the host's. */
struct AAX_CMidiPacket
{
    uint32_t mTimestamp = 0;
    uint32_t mLength = 0;
    uint8_t  mData[4] = {};
    AAX_CBoolean mIsImmediate = 0;
};

struct AAX_SPlugInIdentifierTriad
{
    AAX_CTypeID mManufacturerID;
    AAX_CTypeID mProductID;
    AAX_CTypeID mPlugInID;
};

/** Render information of a hybrid render call; the library does not implement hybrid rendering. */
struct AAX_SHybridRenderInfo;

/** The host's chunk record: a 56-byte header (native byte order) followed by the data. */
struct AAX_SPlugInChunk
{
    int32_t  fSize;      // data size in bytes, not counting the header
    int32_t  fVersion;
    uint32_t fManID;     // the three host codes: filled by the host, never touched here
    uint32_t fProdID;
    uint32_t fPlugID;
    uint32_t fChunkID;   // four-character code, first character in the most significant byte
    char     fName[32];  // NUL-terminated, zero-padded
    uint8_t  fData[1];   // fSize bytes
};

constexpr size_t AAX_cChunkHeaderSize = 56;
static_assert (offsetof (AAX_SPlugInChunk, fData) == AAX_cChunkHeaderSize, "chunk data follows the 56-byte header");

typedef AAX_SPlugInChunk* AAX_SPlugInChunkPtr;

/** Creation function of an object handed to the host; the object comes back with count 0. */
typedef IACFUnknown* (*AAX_CCreateObjectProc)();

/** Procedures of the host's algorithm side; their signatures are the host's business. */
typedef void (*AAX_CProcessProc) (void* const inInstancesBegin[], const void* inInstancesEnd);
typedef int32_t (*AAX_CInstanceInitProc) (const void* inInstanceContextPtr, int32_t inAction);
typedef int32_t (*AAX_CBackgroundProc)();

/** Four-character code, first character in the most significant byte. */
constexpr uint32_t AAX_FourCC (char a, char b, char c, char d) noexcept
{
    return (uint32_t (uint8_t (a)) << 24) | (uint32_t (uint8_t (b)) << 16) | (uint32_t (uint8_t (c)) << 8) | uint32_t (uint8_t (d));
}
