#pragma once

// Base of a plug-in's data model: the parameter manager, the packet dispatcher, the host
// controller and automation delegate, and the library's standard controls chunk 'elck'
// ("Complete Controls State": every parameter's identifier and normalized value).
// A plug-in derives from it, registers its parameters and packets in EffectInit and overrides
// what it needs. Non-real-time threads.

#include "AAX_CPacketDispatcher.h"
#include "AAX_CParameterManager.h"
#include "AAX_IEffect.h"

#include <atomic>

constexpr AAX_CTypeID kAAXControlsChunkID = AAX_FourCC("elck");
constexpr const char* kAAXControlsChunkName = "Complete Controls State";

class AAX_CEffectParameters : public AAX_IEffectParameters
{
public:
    AAX_CEffectParameters();
    ~AAX_CEffectParameters() override;
    AAX_CEffectParameters(const AAX_CEffectParameters&) = delete;
    AAX_CEffectParameters& operator=(const AAX_CEffectParameters&) = delete;

    AAX_Result Initialize(AAX_IController* controller, AAX_IAutomationDelegate* automation) override;
    AAX_Result Uninitialize() override;

    AAX_Result GetNumberOfParameters(int32_t* count) const override;
    AAX_Result GetParameterIDFromIndex(int32_t index, AAX_CString* id) const override;
    AAX_Result GetParameterName(AAX_CParamID id, AAX_CString* name) const override;
    AAX_Result GetParameterNormalizedValue(AAX_CParamID id, double* value) const override;
    AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID id, double* value) const override;
    AAX_Result GetParameterNumberOfSteps(AAX_CParamID id, int32_t* steps) const override;
    AAX_Result GetParameterType(AAX_CParamID id, int32_t* type) const override;
    AAX_Result GetParameterIsAutomatable(AAX_CParamID id, bool* automatable) const override;
    AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double value) override;
    AAX_Result GetParameterStringFromValue(AAX_CParamID id, double value, AAX_CString* text,
                                           int32_t maxLength) const override;
    // The standard handling: quiet update, packet marked as changed, change counted.
    AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double value,
                                              AAX_EUpdateSource source) override;
    AAX_Result GenerateCoefficients() override;
    // Zero-fills the block.
    AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) const override;

    // One chunk, the controls chunk.
    AAX_Result GetNumberOfChunks(int32_t* count) const override;
    AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const override;
    AAX_Result GetChunkSize(AAX_CTypeID id, uint32_t* size) const override;
    AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const override;
    AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) override;

    // Automation of one parameter through the host.
    AAX_Result TouchParameter(AAX_CParamID id);
    AAX_Result ReleaseParameter(AAX_CParamID id);

    AAX_IController* Controller() const { return controller; }
    AAX_IAutomationDelegate* AutomationDelegate() const { return automation; }
    // How many host updates changed a value so far.
    int32_t NumberOfChanges() const { return changes.load(std::memory_order_relaxed); }

protected:
    // Called by Initialize once the host's controller and automation are known.
    virtual AAX_Result EffectInit() { return AAX_SUCCESS; }

    // The standard controls chunk: its data size, writing it (the chunk's fSize gives the room
    // on entry) and restoring from it (every parameter it names is asked for through the host).
    int32_t ControlsChunkSize() const;
    AAX_Result WriteControlsChunk(AAX_SPlugInChunk* chunk) const;
    AAX_Result ReadControlsChunk(const AAX_SPlugInChunk* chunk);

    AAX_CParameterManager mParameterManager;
    AAX_CPacketDispatcher mPacketDispatcher;

private:
    AAX_IController* controller = nullptr;
    AAX_IAutomationDelegate* automation = nullptr;
    std::atomic<int32_t> changes{0};
};
