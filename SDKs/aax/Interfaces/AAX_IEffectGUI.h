#pragma once
// The GUI object as handed to the host: its host-facing table first, the reference-counting base second.

#include "AAX_IACFEffectGUI.h"
#include "CACFUnknown.h"

class AAX_IEffectGUI : public AAX_IACFEffectGUI, public CACFUnknown
{
public:
    ACFRESULT QueryInterface (const acfIID& riid, void** ppvObjOut) override { return GetOuterUnknown()->QueryInterface (riid, ppvObjOut); }
    acfUInt32 AddRef() override { return GetOuterUnknown()->AddRef(); }
    acfUInt32 Release() override { return GetOuterUnknown()->Release(); }

    ACFRESULT InternalQueryInterface (const acfIID& riid, void** ppvObjOut) override;
    ~AAX_IEffectGUI() override = default;
};
