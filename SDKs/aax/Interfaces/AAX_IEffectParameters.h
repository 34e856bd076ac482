#pragma once
// The data-model object as handed to the host: its host-facing table first, the reference-counting
// base second.

#include "AAX_IACFEffectParameters.h"
#include "CACFUnknown.h"

class AAX_IEffectParameters : public AAX_IACFEffectParameters_V4, public CACFUnknown
{
public:
    ACFRESULT QueryInterface (const acfIID& riid, void** ppvObjOut) override { return GetOuterUnknown()->QueryInterface (riid, ppvObjOut); }
    acfUInt32 AddRef() override { return GetOuterUnknown()->AddRef(); }
    acfUInt32 Release() override { return GetOuterUnknown()->Release(); }

    ACFRESULT InternalQueryInterface (const acfIID& riid, void** ppvObjOut) override;
    ~AAX_IEffectParameters() override = default;
};
