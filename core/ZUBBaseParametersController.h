#pragma once

#include <cstdint>

// The product's hooks on the controller side. Each binding creates the product's
// implementation with its ZUBMasterController and deletes it. GUI thread (the host saves and
// restores state there).
class ZUBBaseParametersController
{
public:
    virtual ~ZUBBaseParametersController() = default;

    // Notice of every change that passed the binding's setParameter or the host's parameter path.
    virtual void onParameterChanged(uint32_t index, double value) = 0;
    // The host state: sets *data to a buffer the product owns and returns its size in bytes
    // (0 when there is none). The buffer stays valid until the next call.
    virtual int32_t getChunk(void** data) = 0;
    // Restores the host state from `size` bytes.
    virtual void setChunk(const void* data, int32_t size) = 0;
    // A message sent by the engine side.
    virtual bool onProcessorMessage(const void* data, uint32_t size) = 0;
    // Periodic tick while an editor is open (VST3 and VST 2.4 editors).
    virtual void onIdle() = 0;
};
