/*
 * Answers interface queries for the effect parameter and GUI objects. Every version of the
 * parameters interface, V1 to V4, is given the same V4 pointer, while the GUI answers only V1.
 * Each match takes a reference as the interface rules require, and other IDs or a null out pointer
 * go to the base class.
 */
#include "AAX_IEffectParameters.h"
#include "AAX_IEffectGUI.h"
#include "AAX_UIDs.h"

ACFRESULT AAX_IEffectParameters::InternalQueryInterface (const acfIID& riid, void** ppvObjOut)
{
    if (ppvObjOut != nullptr
        && (riid == IID_IAAXEffectParametersV1 || riid == IID_IAAXEffectParametersV2
            || riid == IID_IAAXEffectParametersV3 || riid == IID_IAAXEffectParametersV4))
    {
        *ppvObjOut = static_cast<AAX_IACFEffectParameters_V4*> (this);
        AddRef();
        return ACF_OK;
    }
    return CACFUnknown::InternalQueryInterface (riid, ppvObjOut);
}

ACFRESULT AAX_IEffectGUI::InternalQueryInterface (const acfIID& riid, void** ppvObjOut)
{
    if (ppvObjOut != nullptr && riid == IID_IAAXEffectGUIV1)
    {
        *ppvObjOut = static_cast<AAX_IACFEffectGUI*> (this);
        AddRef();
        return ACF_OK;
    }
    return CACFUnknown::InternalQueryInterface (riid, ppvObjOut);
}
