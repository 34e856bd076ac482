/*
 * Implements AAX_IAutomationDelegate over a host automation interface reached through the unknown
 * given to the constructor. Every operation is keyed by a parameter ID, and the two Post*Value
 * calls also carry a normalized value.
 */
#pragma once
// Wrapper of the host's automation interface.

#include "AAX_IAutomationDelegate.h"
#include "AAX_IACFHostInterfaces.h"

class AAX_VAutomationDelegate : public AAX_IAutomationDelegate
{
public:
    explicit AAX_VAutomationDelegate (IACFUnknown* pUnknown);
    ~AAX_VAutomationDelegate() override;

    AAX_Result RegisterParameter (AAX_CParamID iParameterID) override;
    AAX_Result UnregisterParameter (AAX_CParamID iParameterID) override;
    AAX_Result PostSetValueRequest (AAX_CParamID iParameterID, double normalizedValue) const override;
    AAX_Result PostCurrentValue (AAX_CParamID iParameterID, double normalizedValue) const override;
    AAX_Result PostTouchRequest (AAX_CParamID iParameterID) override;
    AAX_Result PostReleaseRequest (AAX_CParamID iParameterID) override;
    AAX_Result GetTouchState (AAX_CParamID iParameterID, AAX_CBoolean* outTouched) override;

    AAX_VAutomationDelegate (const AAX_VAutomationDelegate&) = delete;
    AAX_VAutomationDelegate& operator= (const AAX_VAutomationDelegate&) = delete;

private:
    // A raw host interface pointer with no owning holder; copying is deleted so that no second
    // wrapper holds the same pointer.
    AAX_IACFAutomationDelegate* mIAutomationDelegate = nullptr;
};
