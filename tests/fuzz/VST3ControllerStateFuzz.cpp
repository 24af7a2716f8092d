// Host bytes handed to the VST3 edit controller: the first byte chooses setState (the bank
// image) or setComponentState (the processor's nine doubles), the rest is the stream. Every host
// parameter must read back within 0..1, and the controller must still save a whole state.

#include "FuzzChecks.h"

#include "ZUBVST3ControllerWrapper.h"

#include "ZUBPresetManager.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {
// The preset library stays built between inputs (the first manager of a process builds it, the
// last one frees it), so each input does not scan the user preset folder again.
ZUBPresetManager* const gKeepLibrary = new ZUBPresetManager(nullptr);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static HostApplication* host = new HostApplication();
    if (size < 1)
        return 0;
    auto* controller = new Quendra::ZUBVST3ControllerWrapper();
    if (controller->initialize(host) != kResultOk)
        __builtin_trap();
    MemoryStream stream(const_cast<uint8_t*>(data + 1), TSize(size - 1));
    if (data[0] & 1)
        controller->setComponentState(&stream);
    else
        controller->setState(&stream);

    for (int32 p = 0; p < controller->getParameterCount(); ++p) {
        ParameterInfo info{};
        if (controller->getParameterInfo(p, info) != kResultOk)
            __builtin_trap();
        checkNormalized(controller->getParamNormalized(info.id));
    }
    if (ZUBPresetManager* manager = controller->getPresetManager()) {
        checkRecord(*manager->currentRecord);
        for (const PresetRecord& record : manager->bank)
            checkRecord(record);
    }
    MemoryStream saved;
    if (controller->getState(&saved) != kResultOk || saved.getSize() != 1321)
        __builtin_trap();

    controller->terminate();
    controller->release();
    return 0;
}
