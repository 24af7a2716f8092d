#include "ZUB_AAX_DirectData.h"

#include "ZUB_AAX_Layout.h"
#include "ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper.h"

#include "AAX_IHost.h"

#include "ZUBBaseParametersController.h"
#include "ZUBValueRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>

AAX_IEffectDirectData* ZUB_AAX_DirectData::create()
{
    return new (std::nothrow) ZUB_AAX_DirectData();
}

ZUB_AAX_DirectData::ZUB_AAX_DirectData()
{
    std::fill(std::begin(pendingValues), std::end(pendingValues), -1.0);
}

AAX_Result ZUB_AAX_DirectData::TimerWakeup_PrivateDataAccess(AAX_IPrivateDataAccess* access)
{
    AAX_Result result = AAX_SUCCESS;
    auto note = [&result](AAX_Result r) {
        if (r != AAX_SUCCESS)
            result = r;
        return r;
    };

    if (AAX_IController* controller = Controller()) {
        int32_t current = 0;
        note(controller->GetSignalLatency(&current));
        if (note(access->ReadPortDirect(kFieldLatency, 0, 4, &latency)) == AAX_SUCCESS && latency >= 0 &&
            latency != current)
            note(controller->SetSignalLatency(latency));
    }

    auto* parameters = dynamic_cast<ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper*>(EffectParameters());
    if (!parameters)
        return result;
    ZUB_AAX_ControllerWrapper& wrapper = parameters->getControllerWrapper();

    if (wrapper.takePending(pendingValues)) {
        for (int32_t index = kNumParameters; index < kNumParameterSlots; ++index) {
            const double value = pendingValues[index];
            pendingValues[index] = -1.0;
            if (value == -1.0)
                continue;
            const std::optional<double> taken = dropNaNAndClamp(value);
            if (!taken)
                continue;
            const float pendingFloat = float(*taken);
            note(access->WritePortDirect(kFieldSharedState, uint32_t(kSharedStateValuesOffset + 4 * index), 4,
                                         &pendingFloat));
        }
    }

    MessageBlock* image = wrapper.getMessageImage();
    if (!image)
        return result;
    const AAX_Result read = access->ReadPortDirect(kFieldMessages, 0, sizeof(MessageBlock), image);
    if (read != AAX_SUCCESS)
        return read;

    if (image->engineToControllerSize != 0) {
        const uint64_t size = std::min<uint64_t>(image->engineToControllerSize, kAAXMessageBytes);
        if (ZUBBaseParametersController* product = wrapper.getParametersController())
            product->onProcessorMessage(image->engineToController, uint32_t(size));
        image->engineToControllerSize = 0;
        std::memset(image->engineToController, 0, sizeof image->engineToController);
        // The engine's slot is free again: message and size are cleared in one write. The
        // process procedure leaves a full slot alone, so nothing it did since the read is lost.
        note(access->WritePortDirect(
            kFieldMessages, offsetof(MessageBlock, engineToController),
            uint32_t(sizeof(MessageBlock) - offsetof(MessageBlock, engineToController)),
            image->engineToController));
    }

    // The controller's slot is written only while it is free: it then gets the waiting message,
    // or zeros when there is none. A message the process procedure has not taken stays, and a
    // newer one waits in the controller wrapper (replacing an older one there).
    if (image->controllerToEngineSize == 0) {
        std::memset(image->controllerToEngine, 0, sizeof image->controllerToEngine);
        image->controllerToEngineSize = wrapper.takeOutgoingMessage(image->controllerToEngine);
        note(access->WritePortDirect(kFieldMessages, 0, offsetof(MessageBlock, engineToController), image));
        std::memset(image->controllerToEngine, 0, sizeof image->controllerToEngine);
        image->controllerToEngineSize = 0;
    }
    return result;
}
