/*
 * Declares the host services a plug-in calls: the controller for stream, meter and latency data,
 * sources of page tables, transport and timeline state, the automation delegate, the view
 * container for GUI size and mouse routing, page tables with name variations, and tracing and
 * asserts. Most entries return data through pointers or references and use the return value for an
 * AAX_Result. Only the view container's GetType and GetPtr return raw values. Every class is pure
 * virtual.
 */
#pragma once
// The host's service interfaces, as tables of operations. Each version repeats the table of the
// version before it and appends its own operations, so the order of declaration is the host's
// table order. The library reaches them only through the wrappers AAX_V*.

#include "AAX.h"

// Only pointers and references to it appear here, so a forward declaration is enough.
class AAX_IString;

class AAX_IACFController : public IACFUnknown
{
public:
    // The identifier text is written into an AAX_IString the caller provides.
    virtual AAX_Result GetEffectID (AAX_IString* outEffectID) const = 0;
    virtual AAX_Result GetSampleRate (float* outSampleRate) const = 0;
    virtual AAX_Result GetInputStemFormat (AAX_EStemFormat* outStemFormat) const = 0;
    virtual AAX_Result GetOutputStemFormat (AAX_EStemFormat* outStemFormat) const = 0;
    virtual AAX_Result GetSignalLatency (int32_t* outSamples) const = 0;
    // An AAX_EProperty selects which count is wanted, and the count comes back as
    // AAX_CPropertyValue.
    virtual AAX_Result GetCycleCount (AAX_EProperty inWhichCycleCount, AAX_CPropertyValue* outNumCycles) const = 0;
    virtual AAX_Result GetTODLocation (int64_t* outTODLocation) const = 0;
    virtual AAX_Result SetSignalLatency (int32_t inNumSamples) = 0;
    // Takes two parallel arrays of inNumValues entries each: the kind of count and its value,
    // matched by position.
    virtual AAX_Result SetCycleCount (AAX_EProperty* inWhichCycleCounts, AAX_CPropertyValue* inValues, int32_t inNumValues) = 0;
    // inPayloadSize gives the size of the data at inPayloadP, which is sent to the field
    // inFieldIndex.
    virtual AAX_Result PostPacket (AAX_CFieldIndex inFieldIndex, const void* inPayloadP, uint32_t inPayloadSize) = 0;
    virtual AAX_Result GetCurrentMeterValue (AAX_CTypeID inMeterID, float* outMeterValue) const = 0;
    virtual AAX_Result GetMeterPeakValue (AAX_CTypeID inMeterID, float* outMeterPeakValue) const = 0;
    // The clearing entries are const, like the meter getters, even though they reset state on the
    // host.
    virtual AAX_Result ClearMeterPeakValue (AAX_CTypeID inMeterID) const = 0;
    virtual AAX_Result GetMeterClipped (AAX_CTypeID inMeterID, AAX_CBoolean* outClipped) const = 0;
    virtual AAX_Result ClearMeterClipped (AAX_CTypeID inMeterID) const = 0;
    virtual AAX_Result GetMeterCount (uint32_t* outMeterCount) const = 0;
    // Returns both the port and the packet through out-pointers, and is non-const, unlike the
    // meter queries.
    virtual AAX_Result GetNextMIDIPacket (AAX_CFieldIndex* outPort, AAX_CMidiPacket* outPacket) = 0;
};

class AAX_IACFController_V2 : public AAX_IACFController
{
public:
    // Has the same arguments as NotificationReceived in the plug-in's own tables, so the two form
    // a send and receive pair.
    virtual AAX_Result SendNotification (AAX_CTypeID inNotificationType, const void* inNotificationData, uint32_t inNotificationDataSize) = 0;
    virtual AAX_Result GetHybridSignalLatency (int32_t* outSamples) const = 0;
    virtual AAX_Result GetCurrentAutomationTimestamp (int64_t* outTimestamp) const = 0;
    virtual AAX_Result GetHostName (AAX_IString* outHostNameString) const = 0;
};

class AAX_IACFController_V3 : public AAX_IACFController_V2
{
public:
    // The target platform is returned as a plain int32_t code.
    virtual AAX_Result GetPlugInTargetPlatform (int32_t* outTargetPlatform) const = 0;
    virtual AAX_Result GetIsAudioSuite (AAX_CBoolean* outIsAudioSuite) const = 0;
};

class AAX_IACFPageTableController : public IACFUnknown
{
public:
    // The effect is named by three AAX_CPropertyValue values, and the page table object is passed
    // in as ioPageTableUnknown.
    virtual AAX_Result CopyTableForEffect (AAX_CPropertyValue inManufacturerID, AAX_CPropertyValue inProductID,
                                           AAX_CPropertyValue inPlugInID, uint32_t inTableType, int32_t inTablePageSize,
                                           IACFUnknown* ioPageTableUnknown) const = 0;
    // This form picks the effect by identifier string and a layout name instead.
    virtual AAX_Result CopyTableOfLayoutForEffect (const char* inEffectID, const char* inLayoutName, uint32_t inTableType,
                                                   int32_t inTablePageSize, IACFUnknown* ioPageTableUnknown) const = 0;
};

class AAX_IACFPageTableController_V2 : public AAX_IACFPageTableController
{
public:
    // The _V2 entries read from a file path, whose text encoding is given by inFilePathEncoding.
    virtual AAX_Result CopyTableForEffectFromFile (const char* inPageTableFilePath, AAX_ETextEncoding inFilePathEncoding,
                                                   AAX_CPropertyValue inManufacturerID, AAX_CPropertyValue inProductID,
                                                   AAX_CPropertyValue inPlugInID, uint32_t inTableType, int32_t inTablePageSize,
                                                   IACFUnknown* ioPageTableUnknown) const = 0;
    virtual AAX_Result CopyTableOfLayoutFromFile (const char* inPageTableFilePath, AAX_ETextEncoding inFilePathEncoding,
                                                  const char* inLayoutName, uint32_t inTableType, int32_t inTablePageSize,
                                                  IACFUnknown* ioPageTableUnknown) const = 0;
};

class AAX_IACFTransport : public IACFUnknown
{
public:
    virtual AAX_Result GetCurrentTempo (double* outTempo) const = 0;
    virtual AAX_Result GetCurrentMeter (int32_t* outNumerator, int32_t* outDenominator) const = 0;
    virtual AAX_Result IsTransportPlaying (bool* outIsPlaying) const = 0;
    virtual AAX_Result GetCurrentTickPosition (int64_t* outTickPosition) const = 0;
    // The looping flag and the loop's start and end ticks come back together in one call.
    virtual AAX_Result GetCurrentLoopPosition (bool* outLooping, int64_t* outLoopStartTick, int64_t* outLoopEndTick) const = 0;
    virtual AAX_Result GetCurrentNativeSampleLocation (int64_t* outSampleLocation) const = 0;
    // These two entries take a sample location after their outputs, while the other position
    // queries read the current position.
    virtual AAX_Result GetCustomTickPosition (int64_t* outTickPosition, int64_t inSampleLocation) const = 0;
    virtual AAX_Result GetBarBeatPosition (int32_t* outBars, int32_t* outBeats, int64_t* outDisplayTicks, int64_t inSampleLocation) const = 0;
    virtual AAX_Result GetTicksPerQuarter (uint32_t* outTicks) const = 0;
    virtual AAX_Result GetCurrentTicksPerBeat (uint32_t* outTicks) const = 0;
};

class AAX_IACFTransport_V2 : public AAX_IACFTransport
{
public:
    virtual AAX_Result GetTimelineSelectionStartPosition (int64_t* outSampleLocation) const = 0;
    virtual AAX_Result GetTimeCodeInfo (AAX_EFrameRate* outFrameRate, int32_t* outOffset) const = 0;
    virtual AAX_Result GetFeetFramesInfo (AAX_EFeetFramesRate* outFeetFramesRate, int64_t* outOffset) const = 0;
    // Reports through int32_t rather than bool, unlike IsTransportPlaying.
    virtual AAX_Result IsMetronomeEnabled (int32_t* outIsEnabled) const = 0;
};

class AAX_IACFTransport_V3 : public AAX_IACFTransport_V2
{
public:
    virtual AAX_Result GetHDTimeCodeInfo (AAX_EFrameRate* outHDFrameRate, int64_t* outHDOffset) const = 0;
};

// The host's side of automation: parameters are registered and unregistered by identifier, and
// values are posted as normalized doubles.
class AAX_IACFAutomationDelegate : public IACFUnknown
{
public:
    virtual AAX_Result RegisterParameter (AAX_CParamID iParameterID) = 0;
    virtual AAX_Result UnregisterParameter (AAX_CParamID iParameterID) = 0;
    // The two value-posting entries are const, while the touch and release entries are not.
    virtual AAX_Result PostSetValueRequest (AAX_CParamID iParameterID, double normalizedValue) const = 0;
    virtual AAX_Result PostCurrentValue (AAX_CParamID iParameterID, double normalizedValue) const = 0;
    virtual AAX_Result PostTouchRequest (AAX_CParamID iParameterID) = 0;
    virtual AAX_Result PostReleaseRequest (AAX_CParamID iParameterID) = 0;
    // The touch state comes back as an AAX_CBoolean through outTouched.
    virtual AAX_Result GetTouchState (AAX_CParamID iParameterID, AAX_CBoolean* outTouched) = 0;
};

class AAX_IACFViewContainer : public IACFUnknown
{
public:
    // Returns its value directly rather than a result code. GetPtr's pointer is untyped, and
    // GetType is the only type information this table offers.
    virtual int32_t GetType() = 0;
    virtual void* GetPtr() = 0;
    virtual AAX_Result GetModifiers (uint32_t* outModifiers) = 0;
    // The size is passed by non-const reference.
    virtual AAX_Result SetViewSize (AAX_Point& inSize) = 0;
    virtual AAX_Result HandleParameterMouseDown (AAX_CParamID inParamID, uint32_t inModifiers) = 0;
    virtual AAX_Result HandleParameterMouseDrag (AAX_CParamID inParamID, uint32_t inModifiers) = 0;
    virtual AAX_Result HandleParameterMouseUp (AAX_CParamID inParamID, uint32_t inModifiers) = 0;
};

class AAX_IACFViewContainer_V2 : public AAX_IACFViewContainer
{
public:
    // The _V2 entries cover the same three mouse phases for an array of inNumOfParams identifiers.
    virtual AAX_Result HandleMultipleParametersMouseDown (const AAX_CParamID* inParamIDs, uint32_t inNumOfParams, uint32_t inModifiers) = 0;
    virtual AAX_Result HandleMultipleParametersMouseDrag (const AAX_CParamID* inParamIDs, uint32_t inNumOfParams, uint32_t inModifiers) = 0;
    virtual AAX_Result HandleMultipleParametersMouseUp (const AAX_CParamID* inParamIDs, uint32_t inNumOfParams, uint32_t inModifiers) = 0;
};

// Pages hold parameter identifiers at page and index positions, and outputs come back through
// references rather than pointers.
class AAX_IACFPageTable : public IACFUnknown
{
public:
    virtual AAX_Result Clear() = 0;
    virtual AAX_Result Empty (AAX_CBoolean& outEmpty) const = 0;
    virtual AAX_Result GetNumPages (int32_t& outNumPages) const = 0;
    virtual AAX_Result InsertPage (int32_t iPage) = 0;
    virtual AAX_Result RemovePage (int32_t iPage) = 0;
    virtual AAX_Result GetNumMappedParameterIDs (int32_t iPage, int32_t& outNumParameterIdentifiers) const = 0;
    virtual AAX_Result ClearMappedParameter (int32_t iPage, int32_t iIndex) = 0;
    virtual AAX_Result GetMappedParameterID (int32_t iPage, int32_t iIndex, AAX_IString& oParameterIdentifier) const = 0;
    // Places the identifier at position iIndex on page iPage. ClearMappedParameter removes the
    // entry at the same kind of position.
    virtual AAX_Result MapParameterID (AAX_CParamID iParameterIdentifier, int32_t iPage, int32_t iIndex) = 0;
};

class AAX_IACFPageTable_V2 : public AAX_IACFPageTable
{
public:
    // Name variations are walked in two levels: first the parameters that have variations, by
    // index, then each parameter's variations, by index and with their lengths. A variation can
    // also be asked for directly by length.
    virtual AAX_Result GetNumParametersWithNameVariations (int32_t& oNumParameterIdentifiers) const = 0;
    virtual AAX_Result GetNameVariationParameterIDAtIndex (int32_t iIndex, AAX_IString& oParameterIdentifier) const = 0;
    virtual AAX_Result GetNumNameVariationsForParameter (AAX_CParamID iParameterIdentifier, int32_t& oNumVariations) const = 0;
    virtual AAX_Result GetParameterNameVariationAtIndex (AAX_CParamID iParameterIdentifier, int32_t iIndex,
                                                         AAX_IString& oNameVariation, int32_t& oLength) const = 0;
    virtual AAX_Result GetParameterNameVariationOfLength (AAX_CParamID iParameterIdentifier, int32_t iLength,
                                                          AAX_IString& oNameVariation) const = 0;
    virtual AAX_Result ClearParameterNameVariations() = 0;
    virtual AAX_Result ClearNameVariationsForParameter (AAX_CParamID iParameterIdentifier) = 0;
    // Each variation is stored with the length given in iLength.
    virtual AAX_Result SetParameterNameVariation (AAX_CParamID iParameterIdentifier, const AAX_IString& iNameVariation,
                                                  int32_t iLength) = 0;
};

class AAX_IACFHostServices : public IACFUnknown
{
public:
    // Must stay declared so that Trace keeps its position.
    virtual AAX_Result Reserved() = 0; // first entry of the table; the library never calls it
    virtual AAX_Result Trace (int32_t iPriority, const char* iMessage) = 0;
};

class AAX_IACFHostServices_V2 : public AAX_IACFHostServices
{
public:
    // Takes separate priorities for the trace message and for the stack trace.
    virtual AAX_Result StackTrace (int32_t iTracePriority, int32_t iStackTracePriority, const char* iMessage) = 0;
};

class AAX_IACFHostServices_V3 : public AAX_IACFHostServices_V2
{
public:
    // Takes the file, line, note and flags, and is const, unlike the other host-service entries.
    virtual AAX_Result HandleAssertFailure (const char* iFile, int32_t iLine, const char* iNote, int32_t iFlags) const = 0;
};
