#pragma once

// The VST3 binding's face towards the engine: the host's transport of the current block and
// messages to the controller side.

#include "TransportInfo.h"
#include "ZUBMasterAudioProcessor.h"

namespace Steinberg::Vst {
struct ProcessContext;
}

namespace Quendra {

class ZUBVST3EffectWrapper;

class ZUBVST3MasterAudioEffect : public ZUBMasterAudioProcessor
{
public:
    explicit ZUBVST3MasterAudioEffect(ZUBVST3EffectWrapper* processor);

    // [audio thread] The transport of the current block, filled from the host's process
    // context; null outside a block or when the host gave none.
    const TransportInfo* getTimeInfo() override;
    // [UI or message thread] Sends the bytes as "ProcToCntr" / "MyProcData" to the connected
    // controller. Always false, also after sending. Refused (nothing sent) while a block is being
    // processed: making a host message allocates, which the audio thread never does.
    bool sendMessageToController(const void* data, uint32_t size) override;
    // [audio thread, or UI thread while not processing] The host's context of the block in
    // progress, or null.
    virtual void setProcessContext(Steinberg::Vst::ProcessContext* context);

private:
    Steinberg::Vst::ProcessContext* processContext = nullptr;
    TransportInfo transport;
    ZUBVST3EffectWrapper* processor;
};

} // namespace Quendra
