/*
 * A pure abstract interface through which the plug-in queries and drives its host instance. The
 * getters are const and write into caller-supplied out-pointers. Setting latency and cycle counts,
 * posting packets, sending notifications and reading MIDI packets are non-const. The four
 * CreateTableCopy methods return an AAX_IPageTable pointer instead of an AAX_Result. They pick a
 * table by manufacturer, product and plug-in IDs, or by layout name, optionally from a file path
 * with a stated text encoding.
 */
#pragma once
// The plug-in's view of the host controller (and its page-table controller).

#include "AAX.h"

class AAX_IString;
class AAX_IPageTable;

class AAX_IController
{
public:
    virtual ~AAX_IController() = default;

    virtual AAX_Result GetEffectID (AAX_IString* outEffectID) const = 0;
    virtual AAX_Result GetSampleRate (float* outSampleRate) const = 0;
    virtual AAX_Result GetInputStemFormat (AAX_EStemFormat* outStemFormat) const = 0;
    virtual AAX_Result GetOutputStemFormat (AAX_EStemFormat* outStemFormat) const = 0;
    virtual AAX_Result GetSignalLatency (int32_t* outSamples) const = 0;
    virtual AAX_Result GetCycleCount (AAX_EProperty inWhichCycleCount, AAX_CPropertyValue* outNumCycles) const = 0;
    virtual AAX_Result GetTODLocation (int64_t* outTODLocation) const = 0;
    virtual AAX_Result SetSignalLatency (int32_t inNumSamples) = 0;
    // inWhichCycleCounts and inValues are parallel arrays of inNumValues entries: entry i of one
    // pairs with entry i of the other.
    virtual AAX_Result SetCycleCount (AAX_EProperty* inWhichCycleCounts, AAX_CPropertyValue* inValues, int32_t inNumValues) = 0;
    // inPayloadP is read as inPayloadSize bytes destined for the field at inFieldIndex.
    virtual AAX_Result PostPacket (AAX_CFieldIndex inFieldIndex, const void* inPayloadP, uint32_t inPayloadSize) = 0;
    virtual AAX_Result SendNotification (AAX_CTypeID inNotificationType, const void* inNotificationData, uint32_t inNotificationDataSize) = 0;
    // This overload sends only the notification type, with no payload pointer or size.
    virtual AAX_Result SendNotification (AAX_CTypeID inNotificationType) = 0;
    virtual AAX_Result GetCurrentMeterValue (AAX_CTypeID inMeterID, float* outMeterValue) const = 0;
    virtual AAX_Result GetMeterPeakValue (AAX_CTypeID inMeterID, float* outMeterPeakValue) const = 0;
    // The meter clear calls are const like the meter getters, so a const controller can reset
    // peaks and clip flags too.
    virtual AAX_Result ClearMeterPeakValue (AAX_CTypeID inMeterID) const = 0;
    virtual AAX_Result GetMeterCount (uint32_t* outMeterCount) const = 0;
    virtual AAX_Result GetMeterClipped (AAX_CTypeID inMeterID, AAX_CBoolean* outClipped) const = 0;
    virtual AAX_Result ClearMeterClipped (AAX_CTypeID inMeterID) const = 0;
    // This is non-const and fills two outputs per call, the port index and the packet itself.
    virtual AAX_Result GetNextMIDIPacket (AAX_CFieldIndex* outPort, AAX_CMidiPacket* outPacket) = 0;
    virtual AAX_Result GetHybridSignalLatency (int32_t* outSamples) const = 0;
    virtual AAX_Result GetCurrentAutomationTimestamp (int64_t* outTimestamp) const = 0;
    virtual AAX_Result GetHostName (AAX_IString* outHostNameString) const = 0;
    virtual AAX_Result GetPlugInTargetPlatform (int32_t* outTargetPlatform) const = 0;
    virtual AAX_Result GetIsAudioSuite (AAX_CBoolean* outIsAudioSuite) const = 0;
    // These return the table pointer directly rather than an AAX_Result, so the caller checks the
    // returned pointer itself.
    virtual AAX_IPageTable* CreateTableCopyForEffect (AAX_CPropertyValue inManufacturerID, AAX_CPropertyValue inProductID,
                                                      AAX_CPropertyValue inPlugInID, uint32_t inTableType, int32_t inTablePageSize) const = 0;
    virtual AAX_IPageTable* CreateTableCopyForLayout (const char* inEffectID, const char* inLayoutName,
                                                      uint32_t inTableType, int32_t inTablePageSize) const = 0;
    // The file variants put a path and its AAX_ETextEncoding in front of the same identifying
    // arguments used by the non-file effect version.
    virtual AAX_IPageTable* CreateTableCopyForEffectFromFile (const char* inPageTableFilePath, AAX_ETextEncoding inFilePathEncoding,
                                                              AAX_CPropertyValue inManufacturerID, AAX_CPropertyValue inProductID,
                                                              AAX_CPropertyValue inPlugInID, uint32_t inTableType, int32_t inTablePageSize) const = 0;
    // Unlike CreateTableCopyForLayout, this takes no effect ID, only the file path, its encoding
    // and the layout name.
    virtual AAX_IPageTable* CreateTableCopyForLayoutFromFile (const char* inPageTableFilePath, AAX_ETextEncoding inFilePathEncoding,
                                                              const char* inLayoutName, uint32_t inTableType, int32_t inTablePageSize) const = 0;
};
