#include "ZUBVST24MasterController.h"

#include "ZUBParameters.h"
#include "ZUBPresetManager.h"
#include "ZUBSettings.h"
#include "ZUBVST24EffectWrapper.h"

#include <new>

ZUBVST24MasterController::ZUBVST24MasterController(ZUBVST24EffectWrapper* effect) : effect(effect)
{
    presetManager = new (std::nothrow) ZUBPresetManager(this);
}

ZUBVST24MasterController::~ZUBVST24MasterController()
{
    delete presetManager;
    presetManager = nullptr;
}

void ZUBVST24MasterController::setParameter(int32_t index, double value)
{
    if (viewEditNotifying) {
        viewEditNotifying = false;
        automateHostParameter(index, value);
        return;
    }
    if (effect == nullptr)
        return;
    if (!notifying) {
        sendToHost(index, value);
        return;
    }
    // The product controller changes a value while it hears of another: store and show it, but
    // do not notify it again.
    effect->storeProductSideValue(index, value);
    if ((getParameterFlags(index) & kParamFlagInPreset) != 0 && presetManager != nullptr)
        presetManager->trackParameterChange(index, value);
    effect->updateView(index, value);
}

void ZUBVST24MasterController::automateHostParameter(int32_t index, double value)
{
    if (effect == nullptr)
        return;
    automating = true;
    sendToHost(index, value);
    automating = false;
}

void ZUBVST24MasterController::sendToHost(int32_t index, double value)
{
    // A host takes an edit for the user's: one sent while it restores its own state would mark
    // every saved session as changed as soon as it is opened.
    if ((getParameterFlags(index) & kParamFlagHostParameter) != 0 && !restoring) {
        // Within a gesture the host has its begin edit already and gets the end at its end.
        const bool single = !inGesture[index];
        if (single)
            effect->beginEdit(index);
        effect->setParameterAutomated(index, float(value));
        if (single)
            effect->endEdit(index);
    } else {
        effect->setParameter(index, float(value));
    }
}

void ZUBVST24MasterController::beginGesture(int32_t index)
{
    if (index < 0 || index >= kNumParameters || (getParameterFlags(index) & kParamFlagHostParameter) == 0 ||
        inGesture[index] || effect == nullptr)
        return;
    inGesture[index] = true;
    effect->beginEdit(index);
}

void ZUBVST24MasterController::endGesture(int32_t index)
{
    if (index < 0 || index >= kNumParameters || !inGesture[index])
        return;
    inGesture[index] = false;
    if (effect != nullptr)
        effect->endEdit(index);
}

void ZUBVST24MasterController::endGestures()
{
    for (int32_t index = 0; index < kNumParameters; ++index)
        endGesture(index);
}

int32_t ZUBVST24MasterController::writeSetting(uint32_t index, double value)
{
    return writeRegistrySetting(index, value);
}

int32_t ZUBVST24MasterController::readSetting(int32_t index, double* value)
{
    return readRegistrySetting(uint32_t(index), value);
}

bool ZUBVST24MasterController::sendMessageToProcessor(const void* data, uint32_t size)
{
    return effect != nullptr && effect->queueMessageToEngine(data, size);
}
