#pragma once

// The objects a host creates through the create procedures of a description and calls. The
// library's bases (AAX_CEffectParameters, AAX_CEffectDirectData, AAX_CEffectGUI) implement them.
// Unless said otherwise every call comes on one of the host's non-real-time threads.

#include "AAX.h"

class AAX_IController;
class AAX_IAutomationDelegate;
class AAX_IPrivateDataAccess;
class AAX_IViewContainer;

// The data model of one instance: parameters, packets, chunks and private-data contents.
class AAX_IEffectParameters
{
public:
    virtual ~AAX_IEffectParameters() = default;

    virtual AAX_Result Initialize(AAX_IController* controller, AAX_IAutomationDelegate* automation) = 0;
    virtual AAX_Result Uninitialize() = 0;

    virtual AAX_Result GetNumberOfParameters(int32_t* count) const = 0;
    virtual AAX_Result GetParameterIDFromIndex(int32_t index, AAX_CString* id) const = 0;
    virtual AAX_Result GetParameterName(AAX_CParamID id, AAX_CString* name) const = 0;
    virtual AAX_Result GetParameterNormalizedValue(AAX_CParamID id, double* value) const = 0;
    virtual AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID id, double* value) const = 0;
    virtual AAX_Result GetParameterNumberOfSteps(AAX_CParamID id, int32_t* steps) const = 0;
    virtual AAX_Result GetParameterType(AAX_CParamID id, int32_t* type) const = 0;
    virtual AAX_Result GetParameterIsAutomatable(AAX_CParamID id, bool* automatable) const = 0;
    // Asks for a new value: through the host's automation when there is one.
    virtual AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double value) = 0;
    // The value text of `value` for a parameter, cut to maxLength characters when maxLength >= 0.
    virtual AAX_Result GetParameterStringFromValue(AAX_CParamID id, double value, AAX_CString* text,
                                                   int32_t maxLength) const = 0;
    // The host's report of a new value (its answer to a set request, automation playback, ...).
    virtual AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double value,
                                                      AAX_EUpdateSource source) = 0;
    // Posts the packets of the parameters that changed since the last call.
    virtual AAX_Result GenerateCoefficients() = 0;
    // Fills a newly allocated private data block with its initial contents.
    virtual AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) const = 0;

    virtual AAX_Result GetNumberOfChunks(int32_t* count) const = 0;
    virtual AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const = 0;
    virtual AAX_Result GetChunkSize(AAX_CTypeID id, uint32_t* size) const = 0;
    virtual AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const = 0;
    virtual AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) = 0;
};

// The direct-data object of one instance: woken by the host's timer with access to the
// instance's private data.
class AAX_IEffectDirectData
{
public:
    virtual ~AAX_IEffectDirectData() = default;
    virtual AAX_Result Initialize(AAX_IController* controller, AAX_IEffectParameters* parameters) = 0;
    virtual AAX_Result Uninitialize() = 0;
    // [a host timer thread, outside the real-time thread]
    virtual AAX_Result TimerWakeup(AAX_IPrivateDataAccess* access) = 0;
};

// The GUI object of one instance. [GUI thread]
class AAX_IEffectGUI
{
public:
    virtual ~AAX_IEffectGUI() = default;
    virtual AAX_Result Initialize(AAX_IController* controller, AAX_IEffectParameters* parameters) = 0;
    virtual AAX_Result Uninitialize() = 0;
    // A view to show the editor in (another may follow while one is held), or null when the host
    // takes the view away.
    virtual AAX_Result SetViewContainer(AAX_IViewContainer* container) = 0;
    // The size the view wants, vertical first; asked before and after a view is given.
    virtual AAX_Result GetViewSize(AAX_Point* size) const = 0;
    // The host's periodic GUI timer.
    virtual AAX_Result TimerWakeup() = 0;
    virtual AAX_Result ParameterUpdated(AAX_CParamID id) = 0;
};
