/*
 * Base GUI object that holds wrappers around the host's controller, transport and
 * effect-parameters interface, and a view container the host hands in later. Initialize builds the
 * controller wrapper, queries the parameters interface and builds the transport, then lets the
 * subclass build its contents with CreateViewContents. SetViewContainer wraps a new host view,
 * calls CreateViewContainer, then replays every parameter through ParameterUpdated. Passing null
 * instead tears the view down through DeleteViewContainer. Uninitialize drops any view first and
 * then releases the host objects.
 */
#include "AAX_CEffectGUI.h"
#include "AAX_CString.h"
#include "AAX_IACFEffectParameters.h"
#include "AAX_VController.h"
#include "AAX_VTransport.h"
#include "AAX_VViewContainer.h"
#include "AAX_ACFQuery.h"
#include "AAX_UIDs.h"

AAX_CEffectGUI::AAX_CEffectGUI() = default;

AAX_CEffectGUI::~AAX_CEffectGUI()
{
    // The subclass is already gone here, so its DeleteViewContainer cannot be reached: a view
    // container still held is only dropped.
    ReleaseHostObjects();
    delete mViewContainer;
    mViewContainer = nullptr;
}

AAX_Result AAX_CEffectGUI::Initialize (IACFUnknown* iController)
{
    // Any controller from an earlier call is replaced. The wrapper is built before the null check,
    // so a null controller still leaves one in place but skips the query and the transport.
    delete mController;
    mController = new AAX_VController (iController);
    if (iController == nullptr)
        return AAX_ERROR_NOT_INITIALIZED;

    // An interface held from an earlier call is released before the new query replaces it.
    AAX::ReleaseHostInterface (mEffectParameters);
    mEffectParameters = AAX::QueryHostInterface<AAX_IACFEffectParameters> (iController, IID_IAAXEffectParametersV1);

    delete mTransport;
    mTransport = new AAX_VTransport (iController);

    // This runs last, so CreateViewContents can already use the controller, parameters interface
    // and transport.
    CreateViewContents();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::Uninitialize()
{
    if (mViewContainer != nullptr)
        SetViewContainer (nullptr);
    ReleaseHostObjects();
    return AAX_SUCCESS;
}

void AAX_CEffectGUI::ReleaseHostObjects()
{
    AAX::ReleaseHostInterface (mEffectParameters);
    delete mController;
    mController = nullptr;
    delete mTransport;
    mTransport = nullptr;
}

AAX_Result AAX_CEffectGUI::NotificationReceived (AAX_CTypeID, const void*, uint32_t) { return AAX_SUCCESS; }

AAX_Result AAX_CEffectGUI::SetViewContainer (IACFUnknown* iViewContainer)
{
    if (iViewContainer != nullptr)
    {
        // The new wrapper is built before the old one is deleted. CreateViewContainer then sees
        // the new container, and UpdateAllParameters pushes current values into the views it just
        // made.
        auto* container = new AAX_VViewContainer (iViewContainer);
        delete mViewContainer;
        mViewContainer = container;
        CreateViewContainer();
        UpdateAllParameters();
    }
    else
    {
        // DeleteViewContainer runs while mViewContainer is still valid, so the subclass can tear
        // down views that use it.
        DeleteViewContainer();
        delete mViewContainer;
        mViewContainer = nullptr;
    }
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::GetViewSize (AAX_Point*) const { return AAX_SUCCESS; }
AAX_Result AAX_CEffectGUI::Draw (AAX_Rect*) { return AAX_SUCCESS; }
AAX_Result AAX_CEffectGUI::TimerWakeup() { return AAX_SUCCESS; }
AAX_Result AAX_CEffectGUI::ParameterUpdated (AAX_CParamID) { return AAX_SUCCESS; }
AAX_Result AAX_CEffectGUI::GetCustomLabel (AAX_EPlugInStrings, AAX_IString*) const { return AAX_ERROR_NULL_OBJECT; }
AAX_Result AAX_CEffectGUI::SetControlHighlightInfo (AAX_CParamID, AAX_CBoolean, AAX_EHighlightColor) { return AAX_SUCCESS; }

void AAX_CEffectGUI::UpdateAllParameters()
{
    // Nothing is replayed without the parameters interface, for example before Initialize or after
    // Uninitialize.
    if (mEffectParameters == nullptr)
        return;

    int32_t numParameters = 0;
    if (mEffectParameters->GetNumberOfParameters (&numParameters) != AAX_SUCCESS)
        return;

    for (int32_t index = 0; index < numParameters; ++index)
    {
        AAX_CString identifier;
        // A parameter whose ID lookup fails is skipped and the loop goes on.
        if (mEffectParameters->GetParameterIDFromIndex (index, &identifier) == AAX_SUCCESS)
            ParameterUpdated (identifier.Get());
    }
}

int32_t AAX_CEffectGUI::GetViewContainerType()
{
    // Reports 0 when no container is set.
    return mViewContainer != nullptr ? mViewContainer->GetType() : 0;
}

void* AAX_CEffectGUI::GetViewContainerPtr()
{
    return mViewContainer != nullptr ? mViewContainer->GetPtr() : nullptr;
}
