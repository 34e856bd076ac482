/*
 * Wraps the host's collection component that a plug-in fills at registration with manufacturer,
 * package names and version, properties and one descriptor per effect. It holds a reference to the
 * host and creates the collection and a description host from it. It owns every effect descriptor
 * and property map made through its New methods and deletes them before releasing the host
 * interfaces. Without a host no collection exists, and every forwarding method returns
 * AAX_ERROR_NULL_OBJECT.
 */
#include "AAX_VCollection.h"
#include "AAX_VEffectDescriptor.h"
#include "AAX_VPropertyMap.h"
#include "AAX_ACFQuery.h"
#include "AAX_UIDs.h"

AAX_VCollection::AAX_VCollection (IACFUnknown* pUnkHost)
    : mUnkHost (pUnkHost)
{
    if (mUnkHost == nullptr)
    {
        // A null host still gets a description host, so DescriptionHost and HostDefinition have an
        // object to ask.
        mDescriptionHost = std::make_unique<AAX_VDescriptionHost> (nullptr);
        return;
    }

    mUnkHost->AddRef();
    try
    {
        mIACFCollection = AAX::CreateHostComponent<AAX_IACFCollection> (mUnkHost, AAXCompID_AAXCollection, IID_IAAXCollectionV1);
        mDescriptionHost = std::make_unique<AAX_VDescriptionHost> (mUnkHost);
    }
    catch (...)
    {
        // A throwing constructor skips the destructor, so the references taken so far are dropped
        // here before rethrowing.
        AAX::ReleaseHostInterface (mIACFCollection);
        AAX::ReleaseHostInterface (mUnkHost);
        throw;
    }
}

AAX_VCollection::~AAX_VCollection()
{
    for (auto* descriptor : mEffectDescriptors)
        delete descriptor;
    mEffectDescriptors.clear();
    for (auto* map : mPropertyMaps)
        delete map;
    mPropertyMaps.clear();
    mDescriptionHost.reset();
    AAX::ReleaseHostInterface (mIACFCollection);
    AAX::ReleaseHostInterface (mUnkHost);
}

// Null when no host was given.
IACFUnknown* AAX_VCollection::GetIUnknown() const { return mIACFCollection; }

AAX_IEffectDescriptor* AAX_VCollection::NewDescriptor()
{
    auto* descriptor = new AAX_VEffectDescriptor (mUnkHost);
    mEffectDescriptors.insert (descriptor);
    return descriptor;
}

AAX_Result AAX_VCollection::AddEffect (const char* inEffectID, AAX_IEffectDescriptor* inEffectDescriptor)
{
    if (mIACFCollection == nullptr || inEffectDescriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    // Only descriptors made by this library carry a host component; any other implementation is
    // passed to the host as null.
    auto* descriptor = dynamic_cast<AAX_VEffectDescriptor*> (inEffectDescriptor);
    return mIACFCollection->AddEffect (inEffectID, descriptor != nullptr ? descriptor->GetIUnknown() : nullptr);
}

AAX_Result AAX_VCollection::SetManufacturerName (const char* name)
{
    return mIACFCollection != nullptr ? mIACFCollection->SetManufacturerName (name) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VCollection::AddPackageName (const char* name)
{
    return mIACFCollection != nullptr ? mIACFCollection->AddPackageName (name) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VCollection::SetPackageVersion (uint32_t version)
{
    return mIACFCollection != nullptr ? mIACFCollection->SetPackageVersion (version) : AAX_ERROR_NULL_OBJECT;
}

AAX_IPropertyMap* AAX_VCollection::NewPropertyMap()
{
    AAX_VPropertyMap* map = AAX_VPropertyMap::Create (mUnkHost);
    if (map != nullptr)
        mPropertyMaps.insert (map);
    return map;
}

AAX_Result AAX_VCollection::SetProperties (AAX_IPropertyMap* inProperties)
{
    if (mIACFCollection == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFCollection->SetProperties (inProperties != nullptr ? inProperties->GetIUnknown() : nullptr);
}

AAX_IDescriptionHost* AAX_VCollection::DescriptionHost()
{
    // A description host that the host side does not support is reported as absent.
    return mDescriptionHost != nullptr && mDescriptionHost->Supported() ? mDescriptionHost.get() : nullptr;
}

const AAX_IDescriptionHost* AAX_VCollection::DescriptionHost() const
{
    return mDescriptionHost != nullptr && mDescriptionHost->Supported() ? mDescriptionHost.get() : nullptr;
}

IACFDefinition* AAX_VCollection::HostDefinition() const
{
    return mDescriptionHost != nullptr ? mDescriptionHost->HostDefinition() : nullptr;
}
