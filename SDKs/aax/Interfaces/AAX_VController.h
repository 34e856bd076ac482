/*
 * Gives the plug-in its host controller. It answers queries about the instance (effect ID, sample
 * rate, stem formats, latency, meters, MIDI, host name, platform), takes requests that change it
 * (latency, cycle counts, data packets, notifications) and makes page-table copies. The four
 * CreateTableCopy* variants share two private helpers. CreateEmptyHostPageTable yields a host
 * table. FinishTableCopy takes a copy's result code together with that table and returns the
 * AAX_IPageTable given to the caller.
 */
#pragma once
// Wrapper of the host's controller and page-table controller, forwarding each operation to the
// interface version that introduced it.

#include "AAX_IController.h"
#include "AAX_IACFHostInterfaces.h"

class AAX_VController : public AAX_IController
{
public:
    explicit AAX_VController (IACFUnknown* pUnknown);
    ~AAX_VController() override;

    AAX_Result GetEffectID (AAX_IString* outEffectID) const override;
    AAX_Result GetSampleRate (float* outSampleRate) const override;
    AAX_Result GetInputStemFormat (AAX_EStemFormat* outStemFormat) const override;
    AAX_Result GetOutputStemFormat (AAX_EStemFormat* outStemFormat) const override;
    AAX_Result GetSignalLatency (int32_t* outSamples) const override;
    AAX_Result GetCycleCount (AAX_EProperty inWhichCycleCount, AAX_CPropertyValue* outNumCycles) const override;
    AAX_Result GetTODLocation (int64_t* outTODLocation) const override;
    AAX_Result SetSignalLatency (int32_t inNumSamples) override;
    // inWhichCycleCounts and inValues are parallel arrays of inNumValues entries each.
    AAX_Result SetCycleCount (AAX_EProperty* inWhichCycleCounts, AAX_CPropertyValue* inValues, int32_t inNumValues) override;
    // Sends inPayloadSize bytes at inPayloadP to the data field at inFieldIndex.
    AAX_Result PostPacket (AAX_CFieldIndex inFieldIndex, const void* inPayloadP, uint32_t inPayloadSize) override;
    AAX_Result SendNotification (AAX_CTypeID inNotificationType, const void* inNotificationData, uint32_t inNotificationDataSize) override;
    AAX_Result SendNotification (AAX_CTypeID inNotificationType) override;
    AAX_Result GetCurrentMeterValue (AAX_CTypeID inMeterID, float* outMeterValue) const override;
    AAX_Result GetMeterPeakValue (AAX_CTypeID inMeterID, float* outMeterPeakValue) const override;
    AAX_Result ClearMeterPeakValue (AAX_CTypeID inMeterID) const override;
    AAX_Result GetMeterCount (uint32_t* outMeterCount) const override;
    AAX_Result GetMeterClipped (AAX_CTypeID inMeterID, AAX_CBoolean* outClipped) const override;
    AAX_Result ClearMeterClipped (AAX_CTypeID inMeterID) const override;
    // outPort receives the field index of the port that the packet belongs to.
    AAX_Result GetNextMIDIPacket (AAX_CFieldIndex* outPort, AAX_CMidiPacket* outPacket) override;
    AAX_Result GetHybridSignalLatency (int32_t* outSamples) const override;
    AAX_Result GetCurrentAutomationTimestamp (int64_t* outTimestamp) const override;
    AAX_Result GetHostName (AAX_IString* outHostNameString) const override;
    AAX_Result GetPlugInTargetPlatform (int32_t* outTargetPlatform) const override;
    AAX_Result GetIsAudioSuite (AAX_CBoolean* outIsAudioSuite) const override;
    // Selects the source table by the effect's manufacturer, product and plug-in IDs, plus the
    // table type and page size.
    AAX_IPageTable* CreateTableCopyForEffect (AAX_CPropertyValue inManufacturerID, AAX_CPropertyValue inProductID,
                                              AAX_CPropertyValue inPlugInID, uint32_t inTableType, int32_t inTablePageSize) const override;
    // Selects the source table by effect ID and layout name instead of by the ID triple.
    AAX_IPageTable* CreateTableCopyForLayout (const char* inEffectID, const char* inLayoutName,
                                              uint32_t inTableType, int32_t inTablePageSize) const override;
    // Like the in-memory variants, but reads the table from a file whose path is given in
    // inFilePathEncoding.
    AAX_IPageTable* CreateTableCopyForEffectFromFile (const char* inPageTableFilePath, AAX_ETextEncoding inFilePathEncoding,
                                                      AAX_CPropertyValue inManufacturerID, AAX_CPropertyValue inProductID,
                                                      AAX_CPropertyValue inPlugInID, uint32_t inTableType, int32_t inTablePageSize) const override;
    AAX_IPageTable* CreateTableCopyForLayoutFromFile (const char* inPageTableFilePath, AAX_ETextEncoding inFilePathEncoding,
                                                      const char* inLayoutName, uint32_t inTableType, int32_t inTablePageSize) const override;

    AAX_VController (const AAX_VController&) = delete;
    AAX_VController& operator= (const AAX_VController&) = delete;

private:
    IACFUnknown* CreateEmptyHostPageTable() const;
    // A result code is passed in, so each CreateTableCopy* variant can hand any copy outcome to
    // this single step.
    AAX_IPageTable* FinishTableCopy (AAX_Result copyResult, IACFUnknown* table) const;

    AAX_IACFController* mIController = nullptr;
    AAX_IACFController_V2* mIControllerV2 = nullptr;
    AAX_IACFController_V3* mIControllerV3 = nullptr;
    AAX_IACFPageTableController* mIPageTableController = nullptr;
    AAX_IACFPageTableController_V2* mIPageTableControllerV2 = nullptr;
    // The component factory is kept apart from the controller interfaces.
    IACFComponentFactory* mComponentFactory = nullptr;
};
