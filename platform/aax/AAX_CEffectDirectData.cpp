/*
 * Keeps the host controller and the data model from Initialize until Uninitialize clears them.
 * Passes the host timer to the subclass hook TimerWakeup_PrivateDataAccess only when an access
 * object is given.
 */
#include "AAX_CEffectDirectData.h"

#include "AAX_Library.h"

AAX_CEffectDirectData::AAX_CEffectDirectData()
{
    AAX_ObjectCreated();
}

AAX_CEffectDirectData::~AAX_CEffectDirectData()
{
    AAX_ObjectDestroyed();
}

AAX_Result AAX_CEffectDirectData::Initialize(AAX_IController* hostController,
                                             AAX_IEffectParameters* effectParameters)
{
    controller = hostController;
    parameters = effectParameters;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectDirectData::Uninitialize()
{
    controller = nullptr;
    parameters = nullptr;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectDirectData::TimerWakeup(AAX_IPrivateDataAccess* access)
{
    // A null access never reaches TimerWakeup_PrivateDataAccess, so overrides get a non-null
    // pointer.
    if (!access)
        return AAX_ERROR_NULL_OBJECT;
    return TimerWakeup_PrivateDataAccess(access);
}
