#pragma once

#include "ZUBBaseParametersController.h"

#include <cstdint>

class ZUBMasterController;

// The product's controller-side hooks. Its one task is the host state: getChunk hands out the
// preset manager's bank image, setChunk restores it and sends the restored values out through
// the binding's ZUBMasterController. Runs on the host's GUI thread.
class ZUBHarpenfoldController : public ZUBBaseParametersController
{
public:
    explicit ZUBHarpenfoldController(ZUBMasterController* master);
    ~ZUBHarpenfoldController() override = default;

    void onParameterChanged(uint32_t index, double value) override;
    // The bank image (1321 bytes) in the preset manager's buffer; 0 without a preset manager.
    int32_t getChunk(void** data) override;
    // Restores a bank image of `size` bytes (magic in either byte order), then sends 17 and 47;
    // in every case sends 0..7 with setup A's current values.
    void setChunk(const void* data, int32_t size) override;
    bool onProcessorMessage(const void* data, uint32_t size) override;
    void onIdle() override;

    ZUBMasterController* master = nullptr; // not owned
};
