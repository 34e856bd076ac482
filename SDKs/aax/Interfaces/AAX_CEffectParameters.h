/*
 * Declares the base object that answers the host for the plug-in's data model. The host-facing
 * methods work on parameters by identifier, and the chunk methods work on the controls-state
 * chunk; both share the protected members below. The chunk parser, packet dispatcher and parameter
 * manager are held by value, so they live and die with this object. The controller, transport and
 * automation delegate are plain pointers that start null. Subclasses create their parameters in
 * the virtual EffectInit and may override the page-table overload that takes an AAX_IPageTable
 * reference.
 */
#pragma once
// Base of the plug-in's data-model object: answers the host's parameter queries through its
// parameter manager, keeps the host's controller, automation and transport while initialised,
// sends parameter packets through its dispatcher and supplies the controls-state chunk 'elck'.
// The plug-in layer derives from it and creates its parameters in EffectInit.

#include "AAX_IEffectParameters.h"
#include "AAX_CChunkDataParser.h"
#include "AAX_CPacketDispatcher.h"
#include "AAX_CParameterManager.h"
#include "AAX_CString.h"

#include <set>
#include <string>

// Forward declarations are enough here because the class stores and returns these types only
// through pointers or references.
class AAX_IController;
class AAX_ITransport;
class AAX_IAutomationDelegate;
class AAX_IPageTable;

// Declared extern so every translation unit sees the one definition of each identifier string; the
// trailing comments give their text.
extern const char* const cDefaultMasterBypassID; // "MasterBypassID"
extern const char* const cPreviewID;             // "PreviewID"

/** The controls-state chunk: identifier 'elck', name "Complete Controls State". */
constexpr AAX_CTypeID cControlsStateChunkID = AAX_FourCC ('e', 'l', 'c', 'k');
extern const char* const cControlsStateChunkName;

/** The preview-state notification 'ASPv'. */
constexpr AAX_CTypeID cPreviewStateNotification = AAX_FourCC ('A', 'S', 'P', 'v');

// Copying is deleted here, and the packet dispatcher member deletes its own copy operations too,
// so an implicit copy could not be generated in any case.
class AAX_CEffectParameters : public AAX_IEffectParameters
{
public:
    AAX_CEffectParameters();
    ~AAX_CEffectParameters() override;

    AAX_CEffectParameters (const AAX_CEffectParameters&) = delete;
    AAX_CEffectParameters& operator= (const AAX_CEffectParameters&) = delete;

    // Host-facing table
    AAX_Result Initialize (IACFUnknown* iController) override;
    AAX_Result Uninitialize() override;
    AAX_Result NotificationReceived (AAX_CTypeID inNotificationType, const void* inNotificationData, uint32_t inNotificationDataSize) override;

    AAX_Result GetNumberOfParameters (int32_t* oNumControls) const override;
    AAX_Result GetMasterBypassParameter (AAX_IString* oIDString) const override;
    AAX_Result GetParameterIsAutomatable (AAX_CParamID iParameterID, AAX_CBoolean* oAutomatable) const override;
    AAX_Result GetParameterNumberOfSteps (AAX_CParamID iParameterID, int32_t* oNumSteps) const override;
    AAX_Result GetParameterName (AAX_CParamID iParameterID, AAX_IString* oName) const override;
    AAX_Result GetParameterNameOfLength (AAX_CParamID iParameterID, AAX_IString* oName, int32_t iNameLength) const override;
    AAX_Result GetParameterDefaultNormalizedValue (AAX_CParamID iParameterID, double* oValue) const override;
    AAX_Result SetParameterDefaultNormalizedValue (AAX_CParamID iParameterID, double iValue) override;
    AAX_Result GetParameterType (AAX_CParamID iParameterID, AAX_EParameterType* oParameterType) const override;
    AAX_Result GetParameterOrientation (AAX_CParamID iParameterID, AAX_EParameterOrientation* oParameterOrientation) const override;
    AAX_Result GetParameter (AAX_CParamID iParameterID, AAX_IParameter** oParameter) override;
    AAX_Result GetParameterIndex (AAX_CParamID iParameterID, int32_t* oControlIndex) const override;
    AAX_Result GetParameterIDFromIndex (int32_t iControlIndex, AAX_IString* oParameterIDString) const override;
    AAX_Result GetParameterValueInfo (AAX_CParamID iParameterID, int32_t iSelector, int32_t* oValue) const override;
    AAX_Result GetParameterValueFromString (AAX_CParamID iParameterID, double* oValue, const AAX_IString& iValueString) const override;
    AAX_Result GetParameterStringFromValue (AAX_CParamID iParameterID, double iValue, AAX_IString* oValueString, int32_t iMaxLength) const override;
    AAX_Result GetParameterValueString (AAX_CParamID iParameterID, AAX_IString* oValueString, int32_t iMaxLength) const override;
    AAX_Result GetParameterNormalizedValue (AAX_CParamID iParameterID, double* oValuePtr) const override;
    AAX_Result SetParameterNormalizedValue (AAX_CParamID iParameterID, double iValue) override;
    AAX_Result SetParameterNormalizedRelative (AAX_CParamID iParameterID, double iValue) override;
    AAX_Result TouchParameter (AAX_CParamID iParameterID) override;
    AAX_Result ReleaseParameter (AAX_CParamID iParameterID) override;
    AAX_Result UpdateParameterTouch (AAX_CParamID iParameterID, AAX_CBoolean iTouchState) override;
    AAX_Result UpdateParameterNormalizedValue (AAX_CParamID iParameterID, double iValue, AAX_EUpdateSource iSource) override;
    AAX_Result UpdateParameterNormalizedRelative (AAX_CParamID iParameterID, double iValue) override;

    AAX_Result GenerateCoefficients() override;
    AAX_Result ResetFieldData (AAX_CFieldIndex iFieldIndex, void* oData, uint32_t iDataSize) const override;

    AAX_Result GetNumberOfChunks (int32_t* oNumChunks) const override;
    AAX_Result GetChunkIDFromIndex (int32_t iIndex, AAX_CTypeID* oChunkID) const override;
    // GetChunkSize and GetChunk are not const, unlike GetNumberOfChunks and GetChunkIDFromIndex,
    // so they are free to rebuild mChunkParser and update mChunkSize while answering.
    AAX_Result GetChunkSize (AAX_CTypeID iChunkID, uint32_t* oSize) override;
    AAX_Result GetChunk (AAX_CTypeID iChunkID, AAX_SPlugInChunk* oChunk) override;
    AAX_Result SetChunk (AAX_CTypeID iChunkID, const AAX_SPlugInChunk* iChunk) override;
    AAX_Result CompareActiveChunk (const AAX_SPlugInChunk* iChunkP, AAX_CBoolean* oIsEqual) override;

    AAX_Result GetNumberOfChanges (int32_t* oNumChanges) const override;

    AAX_Result TimerWakeup() override;
    AAX_Result GetCurveData (AAX_ECurveType iCurveType, const float* iValues, uint32_t iNumValues, float* oValues) const override;
    AAX_Result GetCustomData (AAX_CTypeID iDataBlockID, uint32_t inDataSize, void* oData, uint32_t* oDataWritten) const override;
    AAX_Result SetCustomData (AAX_CTypeID iDataBlockID, uint32_t inDataSize, const void* iData) override;
    AAX_Result DoMIDITransfers() override;
    AAX_Result RenderAudio_Hybrid (AAX_SHybridRenderInfo* ioRenderInfo) override;
    AAX_Result UpdateMIDINodes (AAX_CFieldIndex inFieldIndex, AAX_CMidiPacket& iPacket) override;
    AAX_Result UpdateControlMIDINodes (AAX_CTypeID nodeID, AAX_CMidiPacket& iPacket) override;
    AAX_Result GetCurveDataMeterIds (AAX_ECurveType iCurveType, uint32_t* oXMeterId, uint32_t* oYMeterId) const override;
    AAX_Result GetCurveDataDisplayRange (AAX_ECurveType iCurveType, float* oXMin, float* oXMax, float* oYMin, float* oYMax) const override;
    AAX_Result UpdatePageTable (uint32_t inTableType, int32_t inTablePageSize, IACFUnknown* iHostUnknown, IACFUnknown* ioPageTableUnknown) const override;

    // Plug-in side
    virtual AAX_Result EffectInit();
    // An overload of the host-facing UpdatePageTable, told apart by its last parameter. A subclass
    // that declares either overload hides the other unless it adds a using-declaration for
    // UpdatePageTable.
    virtual AAX_Result UpdatePageTable (uint32_t inTableType, int32_t inTablePageSize, AAX_IPageTable& ioPageTable) const;

    // These accessors return the stored pointers unchanged, so each is null until the host's
    // objects are kept, and callers must check before use.
    AAX_IController* Controller() { return mController; }
    const AAX_IController* Controller() const { return mController; }
    AAX_ITransport* Transport() { return mTransport; }
    const AAX_ITransport* Transport() const { return mTransport; }

    /** Keeps a parameter out of the controls-state chunk. */
    void FilterParameterIDOnSave (AAX_CParamID controlID);

    /** Fills the chunk parser from the parameters. */
    void BuildChunkData();

protected:
    int32_t mNumPlugInChanges = 0;
    // Stored as int32_t although GetChunkSize reports uint32_t, so a negative value here would
    // convert to a very large size.
    int32_t mChunkSize = 0;
    // LoadChunk replaces this parser's list, so loading a host record discards whatever
    // BuildChunkData put there, and the reverse depends on how BuildChunkData fills it.
    AAX_CChunkDataParser mChunkParser;
    // Carries its own AAX_CMutex member, separate from any lock of this class.
    AAX_CPacketDispatcher mPacketDispatcher;
    AAX_CParameterManager mParameterManager;
    // Entries are std::string, so each owns a copy of the identifier text rather than holding the
    // AAX_CParamID pointer, and filtering the same identifier twice leaves one entry.
    std::set<std::string> mFilteredParameters;
    AAX_IController* mController = nullptr;
    AAX_ITransport* mTransport = nullptr;
    // Starts null like the controller and transport. AAX_CParameter uses such a delegate only to
    // register, unregister and post touches, requests and values.
    AAX_IAutomationDelegate* mAutomationDelegate = nullptr;
};
