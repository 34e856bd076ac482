/*
 * Gives a plug-in the host's assertion, trace and stack-trace services. Each service version is
 * created as a separate component from the host's component factory. Every call forwards to the
 * version that declares it, and the missing-version result differs per method.
 */
#include "AAX_VHostServices.h"
#include "AAX_ACFQuery.h"
#include "AAX_UIDs.h"

namespace
{
// Creates the host-services component under the given IID and casts the untyped result. Any result
// other than ACF_OK yields null.
template <class T>
T* CreateHostServices (IACFComponentFactory* factory, const acfIID& iid)
{
    void* result = nullptr;
    if (factory->CreateComponent (AAXCompID_HostServices, nullptr, iid, &result) != ACF_OK)
        return nullptr;
    return static_cast<T*> (result);
}
} // namespace

AAX_VHostServices::AAX_VHostServices (IACFUnknown* pUnknown)
{
    // Without a factory the constructor returns and no services are created.
    IACFComponentFactory* factory = AAX::QueryComponentFactory (pUnknown);
    if (factory == nullptr)
        return;

    mIACFHostServices = CreateHostServices<AAX_IACFHostServices> (factory, IID_IAAXHostServicesV1);
    mIACFHostServicesV2 = CreateHostServices<AAX_IACFHostServices_V2> (factory, IID_IAAXHostServicesV2);
    mIACFHostServicesV3 = CreateHostServices<AAX_IACFHostServices_V3> (factory, IID_IAAXHostServicesV3);
    // The factory is needed only to create the components, so it is released once all three
    // attempts are done.
    factory->Release();
}

AAX_VHostServices::~AAX_VHostServices()
{
    AAX::ReleaseHostInterface (mIACFHostServicesV3);
    AAX::ReleaseHostInterface (mIACFHostServicesV2);
    AAX::ReleaseHostInterface (mIACFHostServices);
}

// An absent version 3 interface yields AAX_ERROR_NULL_OBJECT, and an absent version 2 stack trace
// yields AAX_ERROR_UNIMPLEMENTED.
AAX_Result AAX_VHostServices::HandleAssertFailure (const char* file, int32_t line, const char* note, int32_t flags) const
{
    return mIACFHostServicesV3 != nullptr ? mIACFHostServicesV3->HandleAssertFailure (file, line, note, flags) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VHostServices::Trace (int32_t priority, const char* message) const
{
    return mIACFHostServices != nullptr ? mIACFHostServices->Trace (priority, message) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VHostServices::StackTrace (int32_t tracePriority, int32_t stackTracePriority, const char* message) const
{
    return mIACFHostServicesV2 != nullptr ? mIACFHostServicesV2->StackTrace (tracePriority, stackTracePriority, message) : AAX_ERROR_UNIMPLEMENTED;
}
