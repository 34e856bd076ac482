#pragma once
// Small helpers for asking the host's objects for interfaces.

#include "ACF/acfunknown.h"

namespace AAX
{
/** Asks an object for an interface; null when the object is null or does not answer with success. */
template <class T>
T* QueryHostInterface (IACFUnknown* unknown, const acfIID& iid)
{
    if (unknown == nullptr)
        return nullptr;
    void* result = nullptr;
    if (unknown->QueryInterface (iid, &result) != ACF_OK)
        return nullptr;
    return static_cast<T*> (result);
}

/** Releases and forgets a held interface. */
template <class T>
void ReleaseHostInterface (T*& iface)
{
    if (iface != nullptr)
    {
        T* held = iface;
        iface = nullptr;
        held->Release();
    }
}

/** Asks for the component factory: null when refused; a success without a factory throws ACF_E_POINTER. */
inline IACFComponentFactory* QueryComponentFactory (IACFUnknown* unknown);
} // namespace AAX

#include "AAX_UIDs.h"

inline IACFComponentFactory* AAX::QueryComponentFactory (IACFUnknown* unknown)
{
    if (unknown == nullptr)
        return nullptr;
    void* factory = nullptr;
    if (unknown->QueryInterface (IID_IACFComponentFactory, &factory) != ACF_OK)
        return nullptr;
    if (factory == nullptr)
        throw static_cast<ACFRESULT> (ACF_E_POINTER);
    return static_cast<IACFComponentFactory*> (factory);
}

namespace AAX
{
/** Creates a host component through the context's component factory; null when there is none or it fails.
    A factory query that reports success without a factory throws ACF_E_POINTER. */
template <class T>
T* CreateHostComponent (IACFUnknown* context, const acfCLSID& componentID, const acfIID& iid)
{
    IACFComponentFactory* factory = QueryComponentFactory (context);
    if (factory == nullptr)
        return nullptr;
    void* result = nullptr;
    if (factory->CreateComponent (componentID, nullptr, iid, &result) != ACF_OK)
        result = nullptr;
    factory->Release();
    return static_cast<T*> (result);
}
} // namespace AAX
