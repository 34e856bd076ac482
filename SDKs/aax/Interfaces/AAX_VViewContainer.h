/*
 * Gives the plug-in its host view: the native view type and pointer, the current key modifiers,
 * view resizing, and mouse events on one or several parameters, which are passed to the host for
 * handling.
 */
#pragma once
// Wrapper of the host's view container. It does not release the host's interfaces when destroyed.

#include "AAX_IViewContainer.h"
#include "AAX_IACFHostInterfaces.h"

class AAX_VViewContainer : public AAX_IViewContainer
{
public:
    explicit AAX_VViewContainer (IACFUnknown* pUnknown);
    ~AAX_VViewContainer() override;

    int32_t GetType() override;
    void* GetPtr() override;
    AAX_Result GetModifiers (uint32_t* outModifiers) override;
    // The size is taken by non-const reference.
    AAX_Result SetViewSize (AAX_Point& inSize) override;
    AAX_Result HandleParameterMouseDown (AAX_CParamID inParamID, uint32_t inModifiers) override;
    AAX_Result HandleParameterMouseDrag (AAX_CParamID inParamID, uint32_t inModifiers) override;
    AAX_Result HandleParameterMouseUp (AAX_CParamID inParamID, uint32_t inModifiers) override;
    // inParamIDs holds inNumOfParams IDs. The three multi-parameter handlers mirror the
    // single-parameter down, drag and up calls.
    AAX_Result HandleMultipleParametersMouseDown (const AAX_CParamID* inParamIDs, uint32_t inNumOfParams, uint32_t inModifiers) override;
    AAX_Result HandleMultipleParametersMouseDrag (const AAX_CParamID* inParamIDs, uint32_t inNumOfParams, uint32_t inModifiers) override;
    AAX_Result HandleMultipleParametersMouseUp (const AAX_CParamID* inParamIDs, uint32_t inNumOfParams, uint32_t inModifiers) override;

    AAX_VViewContainer (const AAX_VViewContainer&) = delete;
    AAX_VViewContainer& operator= (const AAX_VViewContainer&) = delete;

private:
    AAX_IACFViewContainer* mIViewContainer = nullptr;
    AAX_IACFViewContainer_V2* mIViewContainerV2 = nullptr;
};
