#pragma once

// Base of a plug-in's direct-data object: keeps the host controller and the instance's data
// model and hands the host's timer, with access to the private data, to the plug-in.

#include "AAX_IEffect.h"

class AAX_CEffectDirectData : public AAX_IEffectDirectData
{
public:
    AAX_CEffectDirectData();
    ~AAX_CEffectDirectData() override;
    AAX_CEffectDirectData(const AAX_CEffectDirectData&) = delete;
    AAX_CEffectDirectData& operator=(const AAX_CEffectDirectData&) = delete;

    AAX_Result Initialize(AAX_IController* controller, AAX_IEffectParameters* parameters) override;
    AAX_Result Uninitialize() override;
    // [host timer thread] Calls TimerWakeup_PrivateDataAccess; null access: AAX_ERROR_NULL_OBJECT.
    AAX_Result TimerWakeup(AAX_IPrivateDataAccess* access) override;

    AAX_IController* Controller() const { return controller; }
    AAX_IEffectParameters* EffectParameters() const { return parameters; }

protected:
    // [host timer thread]
    virtual AAX_Result TimerWakeup_PrivateDataAccess(AAX_IPrivateDataAccess*) { return AAX_SUCCESS; }

private:
    AAX_IController* controller = nullptr;
    AAX_IEffectParameters* parameters = nullptr;
};
