/*
 * Builds one component description. The Add* field calls declare the component's context fields by
 * field index. NewPropertyMap and DuplicatePropertyMap make property maps that are kept in
 * mPropertyMaps, and the AddProcessProc family registers processing entry points described by such
 * maps. Three host interface versions are held side by side: mIACFComponentDescriptor, _V2 and
 * _V3.
 */
#pragma once
// Plug-in side of one component (processing algorithm) description; owns its property maps.

#include "AAX_IComponentDescriptor.h"
#include "AAX_IACFDescription.h"

#include <set>

class AAX_VPropertyMap;

class AAX_VComponentDescriptor : public AAX_IComponentDescriptor
{
public:
    explicit AAX_VComponentDescriptor (IACFUnknown* pUnkHost);
    ~AAX_VComponentDescriptor() override;

    AAX_Result Clear() override;
    AAX_Result AddAudioIn (AAX_CFieldIndex inFieldIndex) override;
    AAX_Result AddAudioOut (AAX_CFieldIndex inFieldIndex) override;
    AAX_Result AddAudioBufferLength (AAX_CFieldIndex inFieldIndex) override;
    AAX_Result AddSampleRate (AAX_CFieldIndex inFieldIndex) override;
    AAX_Result AddClock (AAX_CFieldIndex inFieldIndex) override;
    AAX_Result AddSideChainIn (AAX_CFieldIndex inFieldIndex) override;
    AAX_Result AddDataInPort (AAX_CFieldIndex inFieldIndex, uint32_t inPacketSize, AAX_EDataInPortType inPortType) override;
    AAX_Result AddAuxOutputStem (AAX_CFieldIndex inFieldIndex, int32_t inStemFormat, const char inNameUTF8[]) override;
    AAX_Result AddPrivateData (AAX_CFieldIndex inFieldIndex, int32_t inDataSize, uint32_t inOptions) override;
    AAX_Result AddTemporaryData (AAX_CFieldIndex inFieldIndex, uint32_t inDataElementSize) override;
    AAX_Result AddDmaInstance (AAX_CFieldIndex inFieldIndex, AAX_EDmaMode inDmaMode) override;
    // inMeterIDs points to inMeterCount meter IDs.
    AAX_Result AddMeters (AAX_CFieldIndex inFieldIndex, const AAX_CTypeID* inMeterIDs, uint32_t inMeterCount) override;
    AAX_Result AddMIDINode (AAX_CFieldIndex inFieldIndex, AAX_EMIDINodeType inNodeType, const char inNodeName[], uint32_t channelMask) override;
    AAX_Result AddReservedField (AAX_CFieldIndex inFieldIndex, uint32_t inFieldType) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    // The returned map joins the maps this descriptor owns, like the ones made by NewPropertyMap.
    AAX_IPropertyMap* DuplicatePropertyMap (AAX_IPropertyMap* inPropertyMap) override;
    // The native form takes the processing, instance-init and background procedures as function
    // pointers, and it writes the resulting selector to outProcID.
    AAX_Result AddProcessProc_Native (AAX_CProcessProc inProcessProc, AAX_IPropertyMap* inProperties,
                                      AAX_CInstanceInitProc inInstanceInitProc, AAX_CBackgroundProc inBackgroundProc,
                                      AAX_CSelector* outProcID) override;
    // The TI form names the same three entry points as symbols in a DLL file named in UTF-8, not
    // as pointers.
    AAX_Result AddProcessProc_TI (const char inDLLFileNameUTF8[], const char inProcessProcSymbol[], AAX_IPropertyMap* inProperties,
                                  const char inInstanceInitProcSymbol[], const char inBackgroundProcSymbol[],
                                  AAX_CSelector* outProcID) override;
    // This form takes only a property map. outProcIDs is an array whose capacity is given by
    // inProcIDsSize.
    AAX_Result AddProcessProc (AAX_IPropertyMap* inProperties, AAX_CSelector* outProcIDs, int32_t inProcIDsSize) override;

    /** The host's component descriptor (no reference added). */
    IACFUnknown* GetIUnknown() const;

    /** The pointer properties that process-procedure registration reads (36 to 42). */
    static const std::set<AAX_EProperty>& PointerPropertiesUsedByAddProcessProc();

    AAX_VComponentDescriptor (const AAX_VComponentDescriptor&) = delete;
    AAX_VComponentDescriptor& operator= (const AAX_VComponentDescriptor&) = delete;

private:
    IACFUnknown* mUnkHost = nullptr;
    AAX_IACFComponentDescriptor* mIACFComponentDescriptor = nullptr;
    AAX_IACFComponentDescriptor_V2* mIACFComponentDescriptorV2 = nullptr;
    AAX_IACFComponentDescriptor_V3* mIACFComponentDescriptorV3 = nullptr;
    // These are raw pointers owned by this descriptor; copying is deleted so that no two
    // descriptors claim the same maps.
    std::set<AAX_VPropertyMap*> mPropertyMaps;
};
