#pragma once

// The binding's side of the engine, constructed inside private data field 17: the block's
// transport and the engine's waiting message to the controller side.

#include "TransportInfo.h"
#include "ZUBMasterAudioProcessor.h"

#include <cstdint>

constexpr uint32_t kAAXMessageBytes = 1024; // largest message either way

class ZUB_AAX_MasterAudioEffectWrapper final : public ZUBMasterAudioProcessor
{
public:
    ZUB_AAX_MasterAudioEffectWrapper() = default;
    ~ZUB_AAX_MasterAudioEffectWrapper() override = default;

    // [audio thread] The transport the process procedure filled for this block.
    const TransportInfo* getTimeInfo() override { return &timeInfo; }
    // [audio thread] Keeps a message for the controller side, replacing one not yet moved out.
    // False for 0 bytes, more than kAAXMessageBytes or no data.
    bool sendMessageToController(const void* data, uint32_t size) override;

    TransportInfo timeInfo{};
    unsigned char message[kAAXMessageBytes] = {};
    uint64_t messageSize = 0;
};
