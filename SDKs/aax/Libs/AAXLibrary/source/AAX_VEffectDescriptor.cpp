/*
 * Builds an effect description by forwarding names, categories, procs, resources, meters and
 * properties to a host effect-descriptor component. The component descriptors and property maps it
 * creates stay owned here and are deleted with it. Methods that use the version 1 descriptor
 * return AAX_ERROR_NULL_OBJECT when it is absent. The version 2 MIDI-node method returns
 * AAX_ERROR_UNIMPLEMENTED instead.
 */
#include "AAX_VEffectDescriptor.h"
#include "AAX_VComponentDescriptor.h"
#include "AAX_VPropertyMap.h"
#include "AAX_ACFQuery.h"
#include "AAX_UIDs.h"

AAX_VEffectDescriptor::AAX_VEffectDescriptor (IACFUnknown* pUnkHost)
    : mUnkHost (pUnkHost)
{
    if (mUnkHost == nullptr)
        return;

    // AddRef gives this object its own reference to the host, which the destructor releases. If
    // CreateHostComponent throws, the catch releases that reference before rethrowing, because the
    // destructor will not run.
    mUnkHost->AddRef();
    try
    {
        mIACFEffectDescriptor = AAX::CreateHostComponent<AAX_IACFEffectDescriptor> (mUnkHost, AAXCompID_AAXEffectDescriptor, IID_IAAXEffectDescriptorV1);
    }
    catch (...)
    {
        AAX::ReleaseHostInterface (mUnkHost);
        throw;
    }
    // Version 2 is queried from the created descriptor rather than from the host, and only when
    // that descriptor exists.
    if (mIACFEffectDescriptor != nullptr)
        mIACFEffectDescriptorV2 = AAX::QueryHostInterface<AAX_IACFEffectDescriptor_V2> (mIACFEffectDescriptor, IID_IAAXEffectDescriptorV2);
}

AAX_VEffectDescriptor::~AAX_VEffectDescriptor()
{
    // Owned component descriptors and property maps are deleted before the host interfaces are
    // released.
    for (auto* component : mComponentDescriptors)
        delete component;
    mComponentDescriptors.clear();
    for (auto* map : mPropertyMaps)
        delete map;
    mPropertyMaps.clear();
    AAX::ReleaseHostInterface (mIACFEffectDescriptorV2);
    AAX::ReleaseHostInterface (mIACFEffectDescriptor);
    AAX::ReleaseHostInterface (mUnkHost);
}

IACFUnknown* AAX_VEffectDescriptor::GetIUnknown() const { return mIACFEffectDescriptor; }

// The new descriptor is owned and later deleted by this object, so deleting it elsewhere would
// lead to a second delete in the destructor.
AAX_IComponentDescriptor* AAX_VEffectDescriptor::NewComponentDescriptor()
{
    auto* component = new AAX_VComponentDescriptor (mUnkHost);
    mComponentDescriptors.insert (component);
    return component;
}

AAX_Result AAX_VEffectDescriptor::AddComponent (AAX_IComponentDescriptor* inComponentDescriptor)
{
    if (mIACFEffectDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    // Only an AAX_VComponentDescriptor can supply its host object. Any other implementation makes
    // the host receive null.
    auto* component = dynamic_cast<AAX_VComponentDescriptor*> (inComponentDescriptor);
    return mIACFEffectDescriptor->AddComponent (component != nullptr ? component->GetIUnknown() : nullptr);
}

AAX_Result AAX_VEffectDescriptor::AddName (const char* name)
{
    return mIACFEffectDescriptor != nullptr ? mIACFEffectDescriptor->AddName (name) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VEffectDescriptor::AddCategory (uint32_t category)
{
    return mIACFEffectDescriptor != nullptr ? mIACFEffectDescriptor->AddCategory (category) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VEffectDescriptor::AddCategoryBypassParameter (uint32_t category, AAX_CParamID id)
{
    return mIACFEffectDescriptor != nullptr ? mIACFEffectDescriptor->AddCategoryBypassParameter (category, id) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VEffectDescriptor::AddProcPtr (void* proc, AAX_CProcPtrID procID)
{
    return mIACFEffectDescriptor != nullptr ? mIACFEffectDescriptor->AddProcPtr (proc, procID) : AAX_ERROR_NULL_OBJECT;
}

AAX_IPropertyMap* AAX_VEffectDescriptor::NewPropertyMap()
{
    // Create returns null when the host context or its factory is missing, and only non-null maps
    // are tracked for deletion.
    AAX_VPropertyMap* map = AAX_VPropertyMap::Create (mUnkHost);
    if (map != nullptr)
        mPropertyMaps.insert (map);
    return map;
}

AAX_Result AAX_VEffectDescriptor::SetProperties (AAX_IPropertyMap* properties)
{
    if (mIACFEffectDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFEffectDescriptor->SetProperties (properties != nullptr ? properties->GetIUnknown() : nullptr);
}

AAX_Result AAX_VEffectDescriptor::AddResourceInfo (AAX_EResourceType type, const char* info)
{
    return mIACFEffectDescriptor != nullptr ? mIACFEffectDescriptor->AddResourceInfo (type, info) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VEffectDescriptor::AddMeterDescription (AAX_CTypeID meterID, const char* name, AAX_IPropertyMap* properties)
{
    if (mIACFEffectDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFEffectDescriptor->AddMeterDescription (meterID, name, properties != nullptr ? properties->GetIUnknown() : nullptr);
}

AAX_Result AAX_VEffectDescriptor::AddControlMIDINode (AAX_CTypeID nodeID, AAX_EMIDINodeType type, const char name[], uint32_t mask)
{
    return mIACFEffectDescriptorV2 != nullptr ? mIACFEffectDescriptorV2->AddControlMIDINode (nodeID, type, name, mask) : AAX_ERROR_UNIMPLEMENTED;
}
