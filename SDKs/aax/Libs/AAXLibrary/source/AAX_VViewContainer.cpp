/*
 * Wraps a host view container behind two optional interface pointers, one for each interface
 * version, both queried from the same host object. Single-parameter mouse calls, type, pointer,
 * modifiers and view size go through the first version; the multiple-parameter mouse calls go only
 * through the second. Each method checks its own pointer, so a host that offers just one version
 * still serves the calls that version covers, and most of the rest return AAX_ERROR_UNIMPLEMENTED.
 */
#include "AAX_VViewContainer.h"
#include "AAX_ACFQuery.h"
#include "AAX_UIDs.h"

AAX_VViewContainer::AAX_VViewContainer (IACFUnknown* pUnknown)
{
    mIViewContainer = AAX::QueryHostInterface<AAX_IACFViewContainer> (pUnknown, IID_IAAXViewContainerV1);
    mIViewContainerV2 = AAX::QueryHostInterface<AAX_IACFViewContainer_V2> (pUnknown, IID_IAAXViewContainerV2);
}

AAX_VViewContainer::~AAX_VViewContainer()
{
    // The host's view container is only forgotten, never released here.
    mIViewContainerV2 = nullptr;
    mIViewContainer = nullptr;
}

int32_t AAX_VViewContainer::GetType() { return mIViewContainer != nullptr ? mIViewContainer->GetType() : 0; }
void* AAX_VViewContainer::GetPtr() { return mIViewContainer != nullptr ? mIViewContainer->GetPtr() : nullptr; }
AAX_Result AAX_VViewContainer::GetModifiers (uint32_t* m) { return mIViewContainer != nullptr ? mIViewContainer->GetModifiers (m) : AAX_ERROR_UNIMPLEMENTED; }
// Unlike the other calls, a missing container makes a resize report AAX_SUCCESS, not an error.
AAX_Result AAX_VViewContainer::SetViewSize (AAX_Point& size) { return mIViewContainer != nullptr ? mIViewContainer->SetViewSize (size) : AAX_SUCCESS; }

AAX_Result AAX_VViewContainer::HandleParameterMouseDown (AAX_CParamID id, uint32_t m)
{
    return mIViewContainer != nullptr ? mIViewContainer->HandleParameterMouseDown (id, m) : AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_VViewContainer::HandleParameterMouseDrag (AAX_CParamID id, uint32_t m)
{
    return mIViewContainer != nullptr ? mIViewContainer->HandleParameterMouseDrag (id, m) : AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_VViewContainer::HandleParameterMouseUp (AAX_CParamID id, uint32_t m)
{
    return mIViewContainer != nullptr ? mIViewContainer->HandleParameterMouseUp (id, m) : AAX_ERROR_UNIMPLEMENTED;
}

// ids points at n parameter IDs, passed on unchanged; a host without the second interface gets no
// call even when the first one is present.
AAX_Result AAX_VViewContainer::HandleMultipleParametersMouseDown (const AAX_CParamID* ids, uint32_t n, uint32_t m)
{
    return mIViewContainerV2 != nullptr ? mIViewContainerV2->HandleMultipleParametersMouseDown (ids, n, m) : AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_VViewContainer::HandleMultipleParametersMouseDrag (const AAX_CParamID* ids, uint32_t n, uint32_t m)
{
    return mIViewContainerV2 != nullptr ? mIViewContainerV2->HandleMultipleParametersMouseDrag (ids, n, m) : AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_VViewContainer::HandleMultipleParametersMouseUp (const AAX_CParamID* ids, uint32_t n, uint32_t m)
{
    return mIViewContainerV2 != nullptr ? mIViewContainerV2->HandleMultipleParametersMouseUp (ids, n, m) : AAX_ERROR_UNIMPLEMENTED;
}
