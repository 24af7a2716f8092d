/*
 * Owns the parameters through unique pointers in the order they were added and finds them by
 * comparing identifier text one by one. The current automation delegate is handed to each
 * parameter when it is added, and to all of them whenever it changes.
 */
#include "AAX_CParameterManager.h"

#include <cstring>

AAX_Result AAX_CParameterManager::AddParameter(AAX_IParameter* parameter)
{
    // Ownership is taken before any check, so every early return deletes the refused parameter.
    std::unique_ptr<AAX_IParameter> owned(parameter);
    if (!parameter)
        return AAX_ERROR_NULL_OBJECT;
    if (std::strlen(parameter->Identifier()) > kAAXMaxParameterIDLength)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    if (GetParameterByID(parameter->Identifier()))
        return AAX_ERROR_DUPLICATE_ID;
    // A parameter added while no delegate is set gets null here and receives the delegate later
    // from SetAutomationDelegate.
    parameter->SetAutomationDelegate(automation);
    parameters.push_back(std::move(owned));
    return AAX_SUCCESS;
}

AAX_IParameter* AAX_CParameterManager::GetParameterByID(AAX_CParamID id) const
{
    if (!id)
        return nullptr;
    for (const auto& parameter : parameters)
        if (std::strcmp(parameter->Identifier(), id) == 0)
            return parameter.get();
    return nullptr;
}

AAX_IParameter* AAX_CParameterManager::GetParameter(int32_t index) const
{
    // Out-of-range indexes, negative ones included, give null instead of failing.
    if (index < 0 || index >= NumParameters())
        return nullptr;
    return parameters[size_t(index)].get();
}

void AAX_CParameterManager::SetAutomationDelegate(AAX_IAutomationDelegate* delegate)
{
    automation = delegate;
    for (const auto& parameter : parameters)
        parameter->SetAutomationDelegate(delegate);
}
