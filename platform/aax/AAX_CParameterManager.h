#pragma once

// The parameters of one instance, in the order they were added, found by identifier.
// Non-real-time threads; parameters are added while the object is initialised.

#include "AAX_CParameter.h"

#include <memory>
#include <vector>

// Identifiers are at most this long (the controls chunk stores their length in one byte).
constexpr size_t kAAXMaxParameterIDLength = 255;

class AAX_CParameterManager
{
public:
    // Takes the parameter; refuses (and deletes) one whose identifier is already registered or
    // too long.
    AAX_Result AddParameter(AAX_IParameter* parameter);
    AAX_IParameter* GetParameterByID(AAX_CParamID id) const;
    AAX_IParameter* GetParameter(int32_t index) const;
    int32_t NumParameters() const { return int32_t(parameters.size()); }
    void SetAutomationDelegate(AAX_IAutomationDelegate* delegate);
    void RemoveAllParameters() { parameters.clear(); }

private:
    AAX_IAutomationDelegate* automation = nullptr;
    std::vector<std::unique_ptr<AAX_IParameter>> parameters;
};
