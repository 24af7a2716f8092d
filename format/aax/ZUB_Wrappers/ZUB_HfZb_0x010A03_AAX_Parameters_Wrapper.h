#pragma once

// The AAX data model of one instance: the host parameters (the host's master bypass and the
// eight product parameters) with their packets and value texts, the product side reached through
// the embedded controller wrapper, the chunks 'elck' and 'All ', and the initial contents of the
// algorithm's private data (ResetFieldData), including the engine built inside field 20.
// Host non-real-time threads; what reaches the product side (the product's chunk, the host's
// updates of touched parameters) runs under the product lock (ZUB_AAX_Threads.h). The host makes
// and releases the object on its GUI thread.

#include "ZUB_AAX_ControllerWrapper.h"
#include "ZUB_AAX_Layout.h"

#include "AAX_CEffectParameters.h"

#include <vector>

constexpr AAX_CTypeID kProductChunkID = AAX_FourCC("All ");
// The two words after the bank image in the 'All ' chunk.
constexpr uint32_t kProductChunkTrailerWord = 0x300000;
constexpr int32_t kProductChunkTrailerBytes = 8;

class ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper final : public AAX_CEffectParameters
{
public:
    // Procedure 0 of the description; null when memory is short.
    static AAX_IEffectParameters* create();

    ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper();
    // Ends every engine this object built that still lives (the host keeps an instance's private
    // data until after it has released the instance's parameters object).
    ~ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper() override;

    AAX_Result GetParameterStringFromValue(AAX_CParamID id, double value, AAX_CString* text,
                                           int32_t maxLength) const override;
    AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double value,
                                              AAX_EUpdateSource source) override;
    AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) const override;
    AAX_Result GetNumberOfChunks(int32_t* count) const override;
    AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const override;
    AAX_Result GetChunkSize(AAX_CTypeID id, uint32_t* size) const override;
    AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const override;
    AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) override;

    // The index 0..16 whose identifier equals id; -1 for none or a null id.
    static int32_t findParameterIndex(AAX_CParamID id);

    ZUB_AAX_ControllerWrapper& getControllerWrapper() { return controllerWrapper; }

    // [not processing] How many engines this object built that still live.
    int32_t liveEngineCount() const { return int32_t(builtEngines.size()); }

protected:
    AAX_Result EffectInit() override;

private:
    AAX_Result resetEngineBlock(void* data, uint32_t size) const;

    ZUB_AAX_ControllerWrapper controllerWrapper;
    mutable int32_t controlsChunkSize = 0; // the size of 'elck' last reported to the host
    mutable std::vector<ZUB_AAX_EngineBlock*> builtEngines;
};
