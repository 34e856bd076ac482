#pragma once
// IACFUnknown: the first three operations of every interface table that crosses the host boundary.

#include "acfbasetypes.h"
#include "acfresult.h"

class IACFUnknown
{
public:
    virtual ACFRESULT QueryInterface (const acfIID& iid, void** ppOut) = 0;
    virtual acfUInt32 AddRef() = 0;
    virtual acfUInt32 Release() = 0;
};

/** The host's component factory: its creation operation is the first entry after IACFUnknown's. */
class IACFComponentFactory : public IACFUnknown
{
public:
    virtual ACFRESULT CreateComponent (const acfCLSID& componentID, IACFUnknown* pUnkOuter,
                                       const acfIID& iid, void** ppOut) = 0;
};

/** Definitions the host hands out; the library calls none of their operations. */
class IACFDefinition : public IACFUnknown {};
class IACFPluginDefinition : public IACFDefinition {};
class IACFComponentDefinition : public IACFDefinition {};
