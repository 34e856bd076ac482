/*
 * Wraps the host's automation delegate interface, which is obtained by query at construction and
 * released at destruction. Each method passes its arguments unchanged to that interface and
 * returns its result, or AAX_ERROR_NULL_OBJECT when the host did not provide the interface.
 */
#include "AAX_VAutomationDelegate.h"
#include "AAX_ACFQuery.h"
#include "AAX_UIDs.h"

AAX_VAutomationDelegate::AAX_VAutomationDelegate (IACFUnknown* pUnknown)
{
    mIAutomationDelegate = AAX::QueryHostInterface<AAX_IACFAutomationDelegate> (pUnknown, IID_IAAXAutomationDelegateV1);
}

AAX_VAutomationDelegate::~AAX_VAutomationDelegate()
{
    AAX::ReleaseHostInterface (mIAutomationDelegate);
}

// The macro expands to the whole method body: a return of either the forwarded call or the error.
#define AAX_FORWARD_V1(call) return mIAutomationDelegate != nullptr ? mIAutomationDelegate->call : AAX_ERROR_NULL_OBJECT

AAX_Result AAX_VAutomationDelegate::RegisterParameter (AAX_CParamID id) { AAX_FORWARD_V1 (RegisterParameter (id)); }
AAX_Result AAX_VAutomationDelegate::UnregisterParameter (AAX_CParamID id) { AAX_FORWARD_V1 (UnregisterParameter (id)); }
AAX_Result AAX_VAutomationDelegate::PostSetValueRequest (AAX_CParamID id, double v) const { AAX_FORWARD_V1 (PostSetValueRequest (id, v)); }
AAX_Result AAX_VAutomationDelegate::PostCurrentValue (AAX_CParamID id, double v) const { AAX_FORWARD_V1 (PostCurrentValue (id, v)); }
AAX_Result AAX_VAutomationDelegate::PostTouchRequest (AAX_CParamID id) { AAX_FORWARD_V1 (PostTouchRequest (id)); }
AAX_Result AAX_VAutomationDelegate::PostReleaseRequest (AAX_CParamID id) { AAX_FORWARD_V1 (PostReleaseRequest (id)); }
AAX_Result AAX_VAutomationDelegate::GetTouchState (AAX_CParamID id, AAX_CBoolean* t) { AAX_FORWARD_V1 (GetTouchState (id, t)); }
