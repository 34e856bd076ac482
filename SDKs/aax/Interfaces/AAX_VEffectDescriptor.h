/*
 * Builds one effect. NewComponentDescriptor and NewPropertyMap create objects that this descriptor
 * keeps in its sets. AddComponent attaches a component, and the remaining Add* calls record names,
 * categories, procedure pointers, resources, meters and MIDI nodes. Two host interface versions
 * are held.
 */
#pragma once
// Plug-in side of one effect description; owns its component descriptors and property maps.

#include "AAX_IEffectDescriptor.h"
#include "AAX_IACFDescription.h"

#include <set>

class AAX_VComponentDescriptor;
class AAX_VPropertyMap;

class AAX_VEffectDescriptor : public AAX_IEffectDescriptor
{
public:
    explicit AAX_VEffectDescriptor (IACFUnknown* pUnkHost);
    ~AAX_VEffectDescriptor() override;

    AAX_IComponentDescriptor* NewComponentDescriptor() override;
    AAX_Result AddComponent (AAX_IComponentDescriptor* inComponentDescriptor) override;
    AAX_Result AddName (const char* inPlugInName) override;
    AAX_Result AddCategory (uint32_t inCategory) override;
    // Ties a bypass parameter, given by ID, to one category.
    AAX_Result AddCategoryBypassParameter (uint32_t inCategory, AAX_CParamID inParamID) override;
    AAX_Result AddProcPtr (void* inProcPtr, AAX_CProcPtrID inProcID) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_Result SetProperties (AAX_IPropertyMap* inProperties) override;
    AAX_Result AddResourceInfo (AAX_EResourceType inResourceType, const char* inInfo) override;
    // The meter gets an ID, a display name and a property map of its own.
    AAX_Result AddMeterDescription (AAX_CTypeID inMeterID, const char* inMeterName, AAX_IPropertyMap* inProperties) override;
    AAX_Result AddControlMIDINode (AAX_CTypeID inNodeID, AAX_EMIDINodeType inNodeType, const char inNodeName[], uint32_t inChannelMask) override;

    /** The host's effect descriptor (no reference added). */
    IACFUnknown* GetIUnknown() const;

    AAX_VEffectDescriptor (const AAX_VEffectDescriptor&) = delete;
    AAX_VEffectDescriptor& operator= (const AAX_VEffectDescriptor&) = delete;

private:
    IACFUnknown* mUnkHost = nullptr;
    AAX_IACFEffectDescriptor* mIACFEffectDescriptor = nullptr;
    AAX_IACFEffectDescriptor_V2* mIACFEffectDescriptorV2 = nullptr;
    // These are raw pointers owned by this descriptor; copying is deleted so that they are not
    // claimed twice.
    std::set<AAX_VComponentDescriptor*> mComponentDescriptors;
    std::set<AAX_VPropertyMap*> mPropertyMaps;
};
