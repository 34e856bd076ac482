/*
 * Wraps a host property map that is either newly created through the host's component factory
 * (Create) or attached to an existing host object (Acquire). It keeps up to three map interface
 * versions plus a description host found during initialization. Reads and writes go to the newest
 * version that declares them. Without version 3, pointer properties are kept in a local cache
 * limited to the set that the component descriptor names.
 */
#include "AAX_VPropertyMap.h"
#include "AAX_VComponentDescriptor.h"
#include "AAX_ACFQuery.h"
#include "AAX_UIDs.h"

// Returns null when there is no host context or factory. Otherwise the map is returned even if
// component creation failed, and its methods then report the missing interface.
AAX_VPropertyMap* AAX_VPropertyMap::Create (IACFUnknown* inHostContext)
{
    if (inHostContext == nullptr)
        return nullptr;
    IACFComponentFactory* factory = AAX::QueryComponentFactory (inHostContext);
    if (factory == nullptr)
        return nullptr;

    auto* map = new AAX_VPropertyMap();
    map->InitWithFactory (factory, inHostContext);
    factory->Release();
    return map;
}

// The same object is passed as both the map and the host context, so the description host is
// looked for there first.
AAX_VPropertyMap* AAX_VPropertyMap::Acquire (IACFUnknown* inPropertyMapUnknown)
{
    auto* map = new AAX_VPropertyMap();
    map->InitWithPropertyMap (inPropertyMapUnknown, inPropertyMapUnknown);
    return map;
}

void AAX_VPropertyMap::InitWithFactory (IACFComponentFactory* inFactory, IACFUnknown* inHostContext)
{
    if (inFactory == nullptr)
        return;

    void* created = nullptr;
    // Version 2 and version 3 are queried from the created map only when version 1 was created.
    if (inFactory->CreateComponent (AAXCompID_AAXPropertyMap, nullptr, IID_IAAXPropertyMapV1, &created) == ACF_OK)
        mIPropertyMap = static_cast<AAX_IACFPropertyMap*> (created);
    if (mIPropertyMap != nullptr)
    {
        mIPropertyMapV2 = AAX::QueryHostInterface<AAX_IACFPropertyMap_V2> (mIPropertyMap, IID_IAAXPropertyMapV2);
        mIPropertyMapV3 = AAX::QueryHostInterface<AAX_IACFPropertyMap_V3> (mIPropertyMap, IID_IAAXPropertyMapV3);
    }

    // Tries each object in turn and keeps the first description host found. The host context and
    // the factory are tried before the map interfaces themselves.
    IACFUnknown* const candidates[] = { inHostContext, inFactory, mIPropertyMapV2, mIPropertyMapV3, mIPropertyMap };
    for (IACFUnknown* candidate : candidates)
    {
        mIDescriptionHost = AAX::QueryHostInterface<AAX_IACFDescriptionHost> (candidate, IID_IAAXDescriptionHostV1);
        if (mIDescriptionHost != nullptr)
            break;
    }
}

void AAX_VPropertyMap::InitWithPropertyMap (IACFUnknown* inPropertyMapUnknown, IACFUnknown* inHostContext)
{
    if (inPropertyMapUnknown == nullptr)
        return;

    mIPropertyMap = AAX::QueryHostInterface<AAX_IACFPropertyMap> (inPropertyMapUnknown, IID_IAAXPropertyMapV1);
    mIPropertyMapV2 = AAX::QueryHostInterface<AAX_IACFPropertyMap_V2> (inPropertyMapUnknown, IID_IAAXPropertyMapV2);
    mIPropertyMapV3 = AAX::QueryHostInterface<AAX_IACFPropertyMap_V3> (inPropertyMapUnknown, IID_IAAXPropertyMapV3);

    // The host context is tried first, and the property-map object is the fallback.
    mIDescriptionHost = AAX::QueryHostInterface<AAX_IACFDescriptionHost> (inHostContext, IID_IAAXDescriptionHostV1);
    if (mIDescriptionHost == nullptr)
        mIDescriptionHost = AAX::QueryHostInterface<AAX_IACFDescriptionHost> (inPropertyMapUnknown, IID_IAAXDescriptionHostV1);
}

AAX_VPropertyMap::~AAX_VPropertyMap()
{
    mLocalPointerPropertyCache.clear();
    AAX::ReleaseHostInterface (mIDescriptionHost);
    AAX::ReleaseHostInterface (mIPropertyMapV3);
    AAX::ReleaseHostInterface (mIPropertyMapV2);
    AAX::ReleaseHostInterface (mIPropertyMap);
}

AAX_CBoolean AAX_VPropertyMap::GetProperty (AAX_EProperty inProperty, AAX_CPropertyValue* outValue) const
{
    return mIPropertyMap != nullptr ? mIPropertyMap->GetProperty (inProperty, outValue) : AAX_CBoolean (0);
}

// With version 3 the host answers. Otherwise the local cache answers: it returns 0 when outValue
// is null or the property was never added, and 1 after writing the cached pointer.
AAX_CBoolean AAX_VPropertyMap::GetPointerProperty (AAX_EProperty inProperty, const void** outValue) const
{
    if (mIPropertyMapV3 != nullptr)
        return mIPropertyMapV3->GetPointerProperty (inProperty, outValue);

    const auto found = mLocalPointerPropertyCache.find (inProperty);
    if (outValue == nullptr || found == mLocalPointerPropertyCache.end())
        return 0;
    *outValue = found->second;
    return 1;
}

AAX_Result AAX_VPropertyMap::AddProperty (AAX_EProperty inProperty, AAX_CPropertyValue inValue)
{
    // Stem formats at or above 0xD0000 are refused with AAX_ERROR_PROPERTY_UNDEFINED when there is
    // no description host. For example, 0xD0001 is refused, while 0xC0000 and the two listed
    // exceptions reach the host map.
    if (inProperty == AAX_eProperty_InputStemFormat || inProperty == AAX_eProperty_OutputStemFormat)
    {
        // Stem formats that an older host may not know need a host that can be asked about them.
        const auto format = static_cast<uint32_t> (inValue);
        if (format >= 0xD0000u && format != 0xFFFF0000u && format != 0xFF9C0000u && mIDescriptionHost == nullptr)
            return AAX_ERROR_PROPERTY_UNDEFINED;
    }
    return mIPropertyMap != nullptr ? mIPropertyMap->AddProperty (inProperty, inValue) : AAX_ERROR_NULL_OBJECT;
}

// Without version 3, only properties in the component descriptor's pointer set are accepted. The
// pointer itself is stored, overwriting any earlier value for that property, so its target must
// stay valid while it is read back.
AAX_Result AAX_VPropertyMap::AddPointerProperty (AAX_EProperty inProperty, const void* inValue)
{
    if (mIPropertyMapV3 != nullptr)
        return mIPropertyMapV3->AddPointerProperty (inProperty, inValue);

    const auto& cached = AAX_VComponentDescriptor::PointerPropertiesUsedByAddProcessProc();
    if (cached.count (inProperty) == 0)
        return AAX_ERROR_UNIMPLEMENTED;
    mLocalPointerPropertyCache[inProperty] = inValue;
    return AAX_SUCCESS;
}

AAX_Result AAX_VPropertyMap::AddPointerProperty (AAX_EProperty inProperty, const char* inValue)
{
    // The cast selects the void pointer overload, because a call with a const char pointer would
    // resolve back to this overload and recurse.
    return AddPointerProperty (inProperty, static_cast<const void*> (inValue));
}

AAX_Result AAX_VPropertyMap::RemoveProperty (AAX_EProperty inProperty)
{
    return mIPropertyMap != nullptr ? mIPropertyMap->RemoveProperty (inProperty) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VPropertyMap::AddPropertyWithIDArray (AAX_EProperty inProperty, const AAX_SPlugInIdentifierTriad* ids, uint32_t count)
{
    return mIPropertyMapV2 != nullptr ? mIPropertyMapV2->AddPropertyWithIDArray (inProperty, ids, count) : AAX_ERROR_UNIMPLEMENTED;
}

AAX_CBoolean AAX_VPropertyMap::GetPropertyWithIDArray (AAX_EProperty inProperty, const AAX_SPlugInIdentifierTriad** ids, uint32_t* count) const
{
    return mIPropertyMapV2 != nullptr ? mIPropertyMapV2->GetPropertyWithIDArray (inProperty, ids, count) : AAX_CBoolean (0);
}

// Returns the newest interface the map supports, trying version 3, then version 2, then version 1,
// and adds no reference. This is the object the effect descriptor hands to the host.
IACFUnknown* AAX_VPropertyMap::GetIUnknown()
{
    if (mIPropertyMapV3 != nullptr)
        return mIPropertyMapV3;
    if (mIPropertyMapV2 != nullptr)
        return mIPropertyMapV2;
    return mIPropertyMap;
}
