#pragma once

#include <cstdint>

struct TransportInfo;

// What a binding offers the engine. One implementation per binding, created together with
// the engine. The engine of this product calls neither operation.
class ZUBMasterAudioProcessor
{
public:
    virtual ~ZUBMasterAudioProcessor() = default;

    // [audio thread] The host's transport for the current block; null when the host gave none.
    virtual const TransportInfo* getTimeInfo() = 0;
    // [audio thread] An opaque message from the audio side to the product controller's
    // onProcessorMessage. What the result means differs per binding.
    virtual bool sendMessageToController(const void* data, uint32_t size) = 0;
};
