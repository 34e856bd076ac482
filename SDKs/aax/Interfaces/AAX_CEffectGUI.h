#pragma once
// Base of the plug-in's GUI object. It keeps the host's controller and transport, holds the
// host's view container while a view is open and reaches the plug-in's effect-parameters object
// through the host. Subclasses build the editor's contents and attach and detach them.

#include "AAX_IEffectGUI.h"

class AAX_IController;
class AAX_ITransport;
class AAX_IViewContainer;
class AAX_IACFEffectParameters;

class AAX_CEffectGUI : public AAX_IEffectGUI
{
public:
    AAX_CEffectGUI();
    ~AAX_CEffectGUI() override;

    AAX_CEffectGUI (const AAX_CEffectGUI&) = delete;
    AAX_CEffectGUI& operator= (const AAX_CEffectGUI&) = delete;

    // Host-facing table
    AAX_Result Initialize (IACFUnknown* iController) override;
    AAX_Result Uninitialize() override;
    AAX_Result NotificationReceived (AAX_CTypeID inNotificationType, const void* inNotificationData, uint32_t inNotificationDataSize) override;
    AAX_Result SetViewContainer (IACFUnknown* iViewContainer) override;
    AAX_Result GetViewSize (AAX_Point* oViewSize) const override;
    AAX_Result Draw (AAX_Rect* iDrawRect) override;
    AAX_Result TimerWakeup() override;
    AAX_Result ParameterUpdated (AAX_CParamID inParamID) override;
    AAX_Result GetCustomLabel (AAX_EPlugInStrings iSelector, AAX_IString* oString) const override;
    AAX_Result SetControlHighlightInfo (AAX_CParamID iParameterID, AAX_CBoolean iIsHighlighted, AAX_EHighlightColor iColor) override;

protected:
    virtual void CreateViewContents() = 0;
    virtual void CreateViewContainer() = 0;
    virtual void DeleteViewContainer() = 0;
    virtual void UpdateAllParameters();

public:
    AAX_IACFEffectParameters* GetEffectParameters() { return mEffectParameters; }
    const AAX_IACFEffectParameters* GetEffectParameters() const { return mEffectParameters; }
    AAX_IViewContainer* GetViewContainer() { return mViewContainer; }
    const AAX_IViewContainer* GetViewContainer() const { return mViewContainer; }
    int32_t GetViewContainerType();
    void* GetViewContainerPtr();
    AAX_IController* GetController() { return mController; }
    AAX_ITransport* Transport() { return mTransport; }

private:
    void ReleaseHostObjects();

    AAX_IController* mController = nullptr;
    AAX_IACFEffectParameters* mEffectParameters = nullptr;
    AAX_IViewContainer* mViewContainer = nullptr;
    AAX_ITransport* mTransport = nullptr;
};
