/*
 * A pure abstract interface that builds one component description. Almost every Add call binds
 * something to an AAX_CFieldIndex slot, and some take extra sizes, types or names for that slot.
 * The AddProcessProc variants then attach process entry points together with a property map, which
 * NewPropertyMap or DuplicatePropertyMap provides.
 */
#pragma once
// One processing algorithm of an effect (plug-in side).

#include "AAX.h"

class AAX_IPropertyMap;

class AAX_IComponentDescriptor
{
public:
    virtual ~AAX_IComponentDescriptor() = default;

    virtual AAX_Result Clear() = 0;
    virtual AAX_Result AddAudioIn (AAX_CFieldIndex inFieldIndex) = 0;
    virtual AAX_Result AddAudioOut (AAX_CFieldIndex inFieldIndex) = 0;
    virtual AAX_Result AddAudioBufferLength (AAX_CFieldIndex inFieldIndex) = 0;
    virtual AAX_Result AddSampleRate (AAX_CFieldIndex inFieldIndex) = 0;
    virtual AAX_Result AddClock (AAX_CFieldIndex inFieldIndex) = 0;
    virtual AAX_Result AddSideChainIn (AAX_CFieldIndex inFieldIndex) = 0;
    virtual AAX_Result AddDataInPort (AAX_CFieldIndex inFieldIndex, uint32_t inPacketSize, AAX_EDataInPortType inPortType) = 0;
    virtual AAX_Result AddAuxOutputStem (AAX_CFieldIndex inFieldIndex, int32_t inStemFormat, const char inNameUTF8[]) = 0;
    virtual AAX_Result AddPrivateData (AAX_CFieldIndex inFieldIndex, int32_t inDataSize, uint32_t inOptions) = 0;
    virtual AAX_Result AddTemporaryData (AAX_CFieldIndex inFieldIndex, uint32_t inDataElementSize) = 0;
    virtual AAX_Result AddDmaInstance (AAX_CFieldIndex inFieldIndex, AAX_EDmaMode inDmaMode) = 0;
    // inMeterIDs is read as an array whose length the caller gives in inMeterCount.
    virtual AAX_Result AddMeters (AAX_CFieldIndex inFieldIndex, const AAX_CTypeID* inMeterIDs, uint32_t inMeterCount) = 0;
    virtual AAX_Result AddMIDINode (AAX_CFieldIndex inFieldIndex, AAX_EMIDINodeType inNodeType, const char inNodeName[], uint32_t channelMask) = 0;
    virtual AAX_Result AddReservedField (AAX_CFieldIndex inFieldIndex, uint32_t inFieldType) = 0;
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    // Unlike NewPropertyMap, which takes nothing, this builds its returned map from the existing
    // inPropertyMap passed in.
    virtual AAX_IPropertyMap* DuplicatePropertyMap (AAX_IPropertyMap* inPropertyMap) = 0;
    // The native variant takes its entry points as function pointers and writes the selector of
    // the registered proc to outProcID.
    virtual AAX_Result AddProcessProc_Native (AAX_CProcessProc inProcessProc, AAX_IPropertyMap* inProperties,
                                              AAX_CInstanceInitProc inInstanceInitProc, AAX_CBackgroundProc inBackgroundProc,
                                              AAX_CSelector* outProcID) = 0;
    // The TI variant names its entry points by a DLL file name and symbol strings instead of
    // function pointers. It also reports a selector through outProcID.
    virtual AAX_Result AddProcessProc_TI (const char inDLLFileNameUTF8[], const char inProcessProcSymbol[], AAX_IPropertyMap* inProperties,
                                          const char inInstanceInitProcSymbol[], const char inBackgroundProcSymbol[],
                                          AAX_CSelector* outProcID) = 0;
    // outProcIDs is a caller-provided array whose capacity is passed in inProcIDsSize, so the
    // caller sizes it before the call.
    virtual AAX_Result AddProcessProc (AAX_IPropertyMap* inProperties, AAX_CSelector* outProcIDs, int32_t inProcIDsSize) = 0;
};
