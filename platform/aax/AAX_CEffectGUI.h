#pragma once

// Base of a plug-in's GUI object: keeps the host controller, the instance's data model, the
// host's view container and the native window of that view, and turns the host's
// SetViewContainer into CreateViewContainer / DeleteViewContainer. After a view is created it
// reports every parameter through ParameterUpdated so the view starts with the current values.
//
// The library passes on what the host does: a container given while another is held replaces it
// with a CreateViewContainer of its own, without a DeleteViewContainer for the first; a host that
// deletes the object without Uninitialize (or without taking the view back) gets no
// DeleteViewContainer at all. A GUI object copes with both.
// Threads: the host's GUI thread.

#include "AAX_IEffect.h"

class AAX_CEffectGUI : public AAX_IEffectGUI
{
public:
    AAX_CEffectGUI();
    ~AAX_CEffectGUI() override;
    AAX_CEffectGUI(const AAX_CEffectGUI&) = delete;
    AAX_CEffectGUI& operator=(const AAX_CEffectGUI&) = delete;

    // Keeps the controller and the data model, then CreateViewContents.
    AAX_Result Initialize(AAX_IController* controller, AAX_IEffectParameters* parameters) override;
    // Takes a view still held back (DeleteViewContainer), then forgets the host's objects.
    AAX_Result Uninitialize() override;
    AAX_Result SetViewContainer(AAX_IViewContainer* container) override;
    // The size the view wants, vertical first: nothing here (0 x 0).
    AAX_Result GetViewSize(AAX_Point* size) const override;
    // The host's periodic GUI timer: nothing here.
    AAX_Result TimerWakeup() override { return AAX_SUCCESS; }
    // The host has a new value of a parameter: nothing here.
    AAX_Result ParameterUpdated(AAX_CParamID) override { return AAX_SUCCESS; }

    AAX_IController* GetController() const { return controller; }
    AAX_IEffectParameters* GetEffectParameters() const { return parameters; }
    AAX_IViewContainer* GetViewContainer() const { return viewContainer; }
    // The container's native window (GetPtr when it was given); null without a container.
    void* GetNativeView() const { return nativeView; }

protected:
    // Once, from Initialize: for views built before any window exists.
    virtual void CreateViewContents() {}
    // The host gave a view container (GetViewContainer); the parameters are reported after it.
    virtual void CreateViewContainer() {}
    // The host takes the view container back; it is still held during the call.
    virtual void DeleteViewContainer() {}

private:
    AAX_IController* controller = nullptr;
    AAX_IEffectParameters* parameters = nullptr;
    AAX_IViewContainer* viewContainer = nullptr;
    void* nativeView = nullptr;
};
