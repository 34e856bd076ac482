/*
 * Groups the data model's operations into lifecycle, parameter queries and updates, coefficient
 * and field data, state chunks, and further data paths for curves, custom blocks, MIDI, hybrid
 * rendering and page tables. Parameters are addressed by identifier string, except in
 * GetParameterIDFromIndex. Values come back through out-pointers, and the return value carries
 * only the result code. Since one table serves all versions, a new entry could only go at the end
 * without moving existing ones.
 */
#pragma once
// The host-facing table of the plug-in's data-model object. The host calls through these slots,
// so their order is fixed; every newer version extends the table of the one before, and the
// object answers all four versions with the one table.

#include "AAX.h"

// Only pointers and references to these appear here, so forward declarations are enough.
class AAX_IString;
class AAX_IParameter;

class AAX_IACFEffectParameters : public IACFUnknown
{
public:
    // The controller arrives as a plain IACFUnknown. Uninitialize is the matching teardown entry.
    virtual AAX_Result Initialize (IACFUnknown* iController) = 0;
    virtual AAX_Result Uninitialize() = 0;
    virtual AAX_Result NotificationReceived (AAX_CTypeID inNotificationType, const void* inNotificationData, uint32_t inNotificationDataSize) = 0;

    virtual AAX_Result GetNumberOfParameters (int32_t* oNumControls) const = 0;
    virtual AAX_Result GetMasterBypassParameter (AAX_IString* oIDString) const = 0;
    virtual AAX_Result GetParameterIsAutomatable (AAX_CParamID iParameterID, AAX_CBoolean* oAutomatable) const = 0;
    virtual AAX_Result GetParameterNumberOfSteps (AAX_CParamID iParameterID, int32_t* oNumSteps) const = 0;
    virtual AAX_Result GetParameterName (AAX_CParamID iParameterID, AAX_IString* oName) const = 0;
    // Differs from GetParameterName only in the iNameLength argument, which gives the length of
    // name wanted.
    virtual AAX_Result GetParameterNameOfLength (AAX_CParamID iParameterID, AAX_IString* oName, int32_t iNameLength) const = 0;
    virtual AAX_Result GetParameterDefaultNormalizedValue (AAX_CParamID iParameterID, double* oValue) const = 0;
    virtual AAX_Result SetParameterDefaultNormalizedValue (AAX_CParamID iParameterID, double iValue) = 0;
    virtual AAX_Result GetParameterType (AAX_CParamID iParameterID, AAX_EParameterType* oParameterType) const = 0;
    virtual AAX_Result GetParameterOrientation (AAX_CParamID iParameterID, AAX_EParameterOrientation* oParameterOrientation) const = 0;
    // Non-const, unlike the other queries, and it hands out an AAX_IParameter pointer rather than
    // a value.
    virtual AAX_Result GetParameter (AAX_CParamID iParameterID, AAX_IParameter** oParameter) = 0;
    // This entry and the next map between identifier and index in opposite directions.
    virtual AAX_Result GetParameterIndex (AAX_CParamID iParameterID, int32_t* oControlIndex) const = 0;
    virtual AAX_Result GetParameterIDFromIndex (int32_t iControlIndex, AAX_IString* oParameterIDString) const = 0;
    virtual AAX_Result GetParameterValueInfo (AAX_CParamID iParameterID, int32_t iSelector, int32_t* oValue) const = 0;
    virtual AAX_Result GetParameterValueFromString (AAX_CParamID iParameterID, double* oValue, const AAX_IString& iValueString) const = 0;
    // Of the three string conversions, the two that produce text take an iMaxLength argument.
    virtual AAX_Result GetParameterStringFromValue (AAX_CParamID iParameterID, double iValue, AAX_IString* oValueString, int32_t iMaxLength) const = 0;
    virtual AAX_Result GetParameterValueString (AAX_CParamID iParameterID, AAX_IString* oValueString, int32_t iMaxLength) const = 0;
    virtual AAX_Result GetParameterNormalizedValue (AAX_CParamID iParameterID, double* oValuePtr) const = 0;
    // Set and Update entries exist side by side. Only UpdateParameterNormalizedValue carries the
    // source of the change as AAX_EUpdateSource.
    virtual AAX_Result SetParameterNormalizedValue (AAX_CParamID iParameterID, double iValue) = 0;
    virtual AAX_Result SetParameterNormalizedRelative (AAX_CParamID iParameterID, double iValue) = 0;
    // Touch and release take only the identifier, while UpdateParameterTouch carries the state as
    // a boolean.
    virtual AAX_Result TouchParameter (AAX_CParamID iParameterID) = 0;
    virtual AAX_Result ReleaseParameter (AAX_CParamID iParameterID) = 0;
    virtual AAX_Result UpdateParameterTouch (AAX_CParamID iParameterID, AAX_CBoolean iTouchState) = 0;
    virtual AAX_Result UpdateParameterNormalizedValue (AAX_CParamID iParameterID, double iValue, AAX_EUpdateSource iSource) = 0;
    virtual AAX_Result UpdateParameterNormalizedRelative (AAX_CParamID iParameterID, double iValue) = 0;

    virtual AAX_Result GenerateCoefficients() = 0;
    // A const entry that writes into the caller's buffer oData, whose size is given by iDataSize.
    virtual AAX_Result ResetFieldData (AAX_CFieldIndex iFieldIndex, void* oData, uint32_t iDataSize) const = 0;

    // Chunks are counted and listed by index, then sized, read, written and compared by chunk ID.
    virtual AAX_Result GetNumberOfChunks (int32_t* oNumChunks) const = 0;
    virtual AAX_Result GetChunkIDFromIndex (int32_t iIndex, AAX_CTypeID* oChunkID) const = 0;
    virtual AAX_Result GetChunkSize (AAX_CTypeID iChunkID, uint32_t* oSize) = 0;
    virtual AAX_Result GetChunk (AAX_CTypeID iChunkID, AAX_SPlugInChunk* oChunk) = 0;
    virtual AAX_Result SetChunk (AAX_CTypeID iChunkID, const AAX_SPlugInChunk* iChunk) = 0;
    // The result of the comparison comes back through oIsEqual, separate from the result code.
    virtual AAX_Result CompareActiveChunk (const AAX_SPlugInChunk* iChunkP, AAX_CBoolean* oIsEqual) = 0;

    virtual AAX_Result GetNumberOfChanges (int32_t* oNumChanges) const = 0;

    virtual AAX_Result TimerWakeup() = 0;
    // iNumValues counts the entries in iValues. oValues is a plain pointer with no size of its
    // own.
    virtual AAX_Result GetCurveData (AAX_ECurveType iCurveType, const float* iValues, uint32_t iNumValues, float* oValues) const = 0;
    // Custom data blocks are addressed by ID. The getter reports the amount written through
    // oDataWritten.
    virtual AAX_Result GetCustomData (AAX_CTypeID iDataBlockID, uint32_t inDataSize, void* oData, uint32_t* oDataWritten) const = 0;
    virtual AAX_Result SetCustomData (AAX_CTypeID iDataBlockID, uint32_t inDataSize, const void* iData) = 0;
    virtual AAX_Result DoMIDITransfers() = 0;
    virtual AAX_Result RenderAudio_Hybrid (AAX_SHybridRenderInfo* ioRenderInfo) = 0;
    // Both MIDI update entries take the packet by non-const reference.
    virtual AAX_Result UpdateMIDINodes (AAX_CFieldIndex inFieldIndex, AAX_CMidiPacket& iPacket) = 0;
    virtual AAX_Result UpdateControlMIDINodes (AAX_CTypeID nodeID, AAX_CMidiPacket& iPacket) = 0;
    virtual AAX_Result GetCurveDataMeterIds (AAX_ECurveType iCurveType, uint32_t* oXMeterId, uint32_t* oYMeterId) const = 0;
    virtual AAX_Result GetCurveDataDisplayRange (AAX_ECurveType iCurveType, float* oXMin, float* oXMax, float* oYMin, float* oYMax) const = 0;
    // A const entry that still receives the host object and the page table as IACFUnknown
    // pointers.
    virtual AAX_Result UpdatePageTable (uint32_t inTableType, int32_t inTablePageSize, IACFUnknown* iHostUnknown, IACFUnknown* ioPageTableUnknown) const = 0;
};

// The later versions add nothing to the table as this library implements it.
class AAX_IACFEffectParameters_V2 : public AAX_IACFEffectParameters {};
// These classes are empty, so an object can be handed out under each version's type while its
// entries stay those of the base.
class AAX_IACFEffectParameters_V3 : public AAX_IACFEffectParameters_V2 {};
class AAX_IACFEffectParameters_V4 : public AAX_IACFEffectParameters_V3 {};
