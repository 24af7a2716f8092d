/*
 * Implements the product's controller hooks, whose only work is the host state: getChunk hands out
 * the preset manager's bank image, and setChunk checks its magic, has the manager restore it, then
 * sends bypass, zoom and setup A's values out through the master controller. The other hooks do
 * nothing, and onProcessorMessage reports every message as taken.
 */
#include "ZUBHarpenfoldController.h"

#include "ZUBIndexSpace.h"
#include "ZUBMasterController.h"
#include "ZUBPresetFormats.h"
#include "ZUBPresetManager.h"

ZUBHarpenfoldController::ZUBHarpenfoldController(ZUBMasterController* masterController)
    : master(masterController)
{
}

void ZUBHarpenfoldController::onParameterChanged(uint32_t, double)
{
}

int32_t ZUBHarpenfoldController::getChunk(void** data)
{
    ZUBPresetManager* manager = master ? master->getPresetManager() : nullptr;
    if (manager == nullptr)
        return 0;
    return manager->writeHostState(data);
}

void ZUBHarpenfoldController::setChunk(const void* data, int32_t size)
{
    ZUBPresetManager* manager = master ? master->getPresetManager() : nullptr;
    if (manager == nullptr)
        return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The magic is read little-endian from bytes 4..7. The swapped form tells restoreHostState to
    // swap byte order. A shorter image or another magic restores nothing.
    if (manager->master != nullptr && bytes != nullptr && size >= kBankChunksOffset) {
        const int32_t magic = int32_t(uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8 |
                                      uint32_t(bytes[6]) << 16 | uint32_t(bytes[7]) << 24);
        if (magic == kPresetMagic || magic == kPresetMagicSwapped) {
            manager->restoreHostState(bytes + kBankHeaderOffset, bytes + kBankChunksOffset,
                                      size - kBankChunksOffset, magic == kPresetMagicSwapped);
            manager->master->setParameter(kIndexHostBypass, double(manager->hostBypass));
            manager->master->setParameter(kIndexZoom, manager->getZoomFactor());
        }
    }
    // Setup A's current values are sent even when nothing was restored.
    if (master == nullptr)
        return;
    // Snapshot first: each setParameter may reach the manager's records again.
    const PresetRecord setupACurrent = manager->setupA.current;
    for (int32_t i = 0; i < kNumParameters; ++i)
        master->setParameter(i, double(setupACurrent.values[i]));
}

bool ZUBHarpenfoldController::onProcessorMessage(const void*, uint32_t)
{
    return true;
}

void ZUBHarpenfoldController::onIdle()
{
}
