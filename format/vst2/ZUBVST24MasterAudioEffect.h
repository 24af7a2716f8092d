#pragma once

#include "TransportInfo.h"
#include "ZUBMasterAudioProcessor.h"

class ZUBVST24EffectWrapper;

// The VST 2.4 binding's ZUBMasterAudioProcessor: what the engine may ask of the host.
class ZUBVST24MasterAudioEffect final : public ZUBMasterAudioProcessor
{
public:
    explicit ZUBVST24MasterAudioEffect(ZUBVST24EffectWrapper* effect) : effect(effect) {}

    // [audio thread] The host's transport, copied field by field from its time information;
    // null when the host gives none. Valid until the next call.
    const TransportInfo* getTimeInfo() override;
    // [audio thread] Queues a message for the product controller's onProcessorMessage on the GUI
    // thread. False without an effect, for a message above 1024 bytes or when the queue is full.
    bool sendMessageToController(const void* data, uint32_t size) override;

    // [GUI thread] The effect is going; nothing more reaches it.
    void detachEffect() { effect = nullptr; }

private:
    ZUBVST24EffectWrapper* effect = nullptr; // not owned
    TransportInfo transport;
};
