#pragma once

// Base of a plug-in's GUI object: keeps the host controller, the instance's data model and the
// host's view container, and turns SetViewContainer into CreateViewContainer /
// DeleteViewContainer. After a view is created it reports every parameter through
// ParameterUpdated so the view starts with the current values. GUI thread.

#include "AAX_IEffect.h"

class AAX_CEffectGUI : public AAX_IEffectGUI
{
public:
    AAX_CEffectGUI();
    ~AAX_CEffectGUI() override;
    AAX_CEffectGUI(const AAX_CEffectGUI&) = delete;
    AAX_CEffectGUI& operator=(const AAX_CEffectGUI&) = delete;

    AAX_Result Initialize(AAX_IController* controller, AAX_IEffectParameters* parameters) override;
    AAX_Result Uninitialize() override;
    AAX_Result SetViewContainer(AAX_IViewContainer* container) override;
    AAX_Result GetViewSize(AAX_Point* size) const override;
    AAX_Result TimerWakeup() override { return AAX_SUCCESS; }
    AAX_Result ParameterUpdated(AAX_CParamID) override { return AAX_SUCCESS; }

    AAX_IController* GetController() const { return controller; }
    AAX_IEffectParameters* GetEffectParameters() const { return parameters; }
    AAX_IViewContainer* GetViewContainer() const { return viewContainer; }

protected:
    virtual void CreateViewContents() {}
    virtual void CreateViewContainer() {}
    virtual void DeleteViewContainer() {}

private:
    AAX_IController* controller = nullptr;
    AAX_IEffectParameters* parameters = nullptr;
    AAX_IViewContainer* viewContainer = nullptr;
};
