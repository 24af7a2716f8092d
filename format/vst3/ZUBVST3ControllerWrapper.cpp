#include "ZUBVST3ControllerWrapper.h"

#include "ZUBVST3EditorWrapper.h"
#include "ZUBVST3Ids.h"
#include "ZUBVST3Messages.h"
#include "ZUBVST3ParameterWrapper.h"
#include "ZUBVST3StreamIO.h"

#include "ZUBHarpenfoldController.h"
#include "ZUBIndexSpace.h"
#include "ZUBParameters.h"
#include "ZUBPresetManager.h"
#include "ZUBSettings.h"
#include "ZUBValueRules.h"

#include "pluginterfaces/base/ustring.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace Quendra {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Sets a flag for the lifetime of the scope.
struct RestoreScope
{
    explicit RestoreScope(bool& flag_) : flag(flag_) { flag = true; }
    ~RestoreScope() { flag = false; }
    bool& flag;
};

bool isHostParameter(int32 index)
{
    const int32 flags = getParameterFlags(index);
    return (flags & (kParamFlagHostParameter | kParamFlagHostValue)) != 0 || index == kIndexHostBypass;
}

} // namespace

FUnknown* ZUBVST3ControllerWrapper::createControllerInstance(void* /*context*/)
{
    auto* controller = new (std::nothrow) ZUBVST3ControllerWrapper();
    return controller ? static_cast<IEditController*>(controller) : nullptr;
}

ZUBVST3ControllerWrapper::ZUBVST3ControllerWrapper() = default;

ZUBVST3ControllerWrapper::~ZUBVST3ControllerWrapper()
{
    // A host that releases without terminate still gets the product objects freed.
    delete productController;
    delete presetManager;
}

void ZUBVST3ControllerWrapper::registerParameters()
{
    for (int32 index = 0; index < kNumParameterSlots; ++index)
        if (getParameterFlags(index) != 0)
            parameters.addParameter(new ZUBVST3ParameterWrapper(index));
    parameters.addParameter(STR16("Bypass"), nullptr, 1, 0.0,
                            ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass, kIndexHostBypass);
    parameters.addParameter(STR16("Processing"), nullptr, 0, 0.0, ParameterInfo::kIsReadOnly,
                            kIndexProcessingHeartbeat);
}

tresult PLUGIN_API ZUBVST3ControllerWrapper::initialize(FUnknown* context)
{
    if (getHostContext())
        return kResultFalse;
    const tresult result = EditControllerEx1::initialize(context);
    if (result != kResultOk)
        return result;
    registerParameters();
    heartbeat = 0.0;
    heartbeatSeen = 0.0;
    unchangedTicks = 0;
    productController = new (std::nothrow) ZUBHarpenfoldController(this);
    presetManager = new (std::nothrow) ZUBPresetManager(this);
    if (!productController || !presetManager) {
        terminate();
        return kOutOfMemory;
    }
    return kResultOk;
}

tresult PLUGIN_API ZUBVST3ControllerWrapper::terminate()
{
    // A host that terminates before it removed a view: the window goes now, while what it shows
    // still exists; the host's removal later finds it closed.
    for (ZUBVST3EditorWrapper* editor : std::vector<ZUBVST3EditorWrapper*>(openEditors))
        editor->close();
    // Cleared before deletion: whatever the deletions call back into sees them gone.
    ZUBHarpenfoldController* controller = productController;
    ZUBPresetManager* manager = presetManager;
    productController = nullptr;
    presetManager = nullptr;
    delete controller;
    delete manager;
    return EditControllerEx1::terminate();
}

tresult PLUGIN_API ZUBVST3ControllerWrapper::setComponentState(IBStream* state)
{
    if (!state)
        return kResultOk;
    const RestoreScope restoring(restoringState);
    setParamNormalized(kIndexGroupBegin, 1.0);
    static constexpr int32 kIndexes[] = {0, 1, 2, 3, 4, 5, 6, 7, kIndexHostBypass};
    for (int32 index : kIndexes) {
        double value = -1.0;
        if (readLittleEndianDouble(state, &value) && isNormalized(value))
            setParamNormalized(static_cast<ParamID>(index), value);
    }
    setParamNormalized(kIndexGroupEnd, 1.0);
    return kResultOk;
}

tresult PLUGIN_API ZUBVST3ControllerWrapper::setState(IBStream* state)
{
    if (!state)
        return kResultFalse;
    // Read from where the host's stream stands, in pieces, up to a size no real state reaches:
    // the length a stream claims is never trusted with an allocation.
    std::vector<unsigned char> bytes;
    unsigned char piece[4096];
    for (;;) {
        int32 got = 0;
        const tresult result = state->read(piece, sizeof piece, &got);
        if (got < 0 || got > int32(sizeof piece))
            return kResultFalse;
        // Some streams (those over a file among them) answer the read that reaches their end
        // with kResultFalse and the bytes that were left.
        const bool endReached =
            result == kResultFalse && got < int32(sizeof piece) && (got > 0 || !bytes.empty());
        if (result != kResultOk && !endReached)
            return kResultFalse;
        if (bytes.size() + size_t(got) > size_t(kMaxStateBytes))
            return kResultFalse;
        bytes.insert(bytes.end(), piece, piece + got);
        if (got == 0 || endReached)
            break;
    }
    if (productController) {
        const RestoreScope restoring(restoringState);
        productController->setChunk(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    return kResultOk;
}

tresult PLUGIN_API ZUBVST3ControllerWrapper::getState(IBStream* state)
{
    if (!state)
        return kResultFalse;
    void* data = nullptr;
    const int32_t size = productController ? productController->getChunk(&data) : 0;
    if (size <= 0 || !data)
        return kResultFalse;
    int32 written = 0;
    const tresult result = state->write(data, size, &written);
    if (result == kResultOk && written != size)
        return kResultFalse;
    return result;
}

tresult PLUGIN_API ZUBVST3ControllerWrapper::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
    // The SDK's container would throw for an index out of range.
    if (paramIndex < 0 || paramIndex >= getParameterCount())
        return kResultFalse;
    return EditControllerEx1::getParameterInfo(paramIndex, info);
}

tresult PLUGIN_API ZUBVST3ControllerWrapper::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
    // Also the SDK's unit list would throw for an index out of range.
    if (unitIndex < 0 || unitIndex >= getUnitCount())
        return kResultFalse;
    return EditControllerEx1::getUnitInfo(unitIndex, info);
}

tresult PLUGIN_API ZUBVST3ControllerWrapper::setParamNormalized(ParamID id, ParamValue value)
{
    if (!std::isfinite(value))
        return kInvalidArgument;
    const int32 index = static_cast<int32>(id);
    tresult result = kResultOk;
    if (isHostParameter(index)) {
        Parameter* parameter = getParameterObject(id);
        if (parameter)
            parameter->setNormalized(value);
        else
            result = kResultFalse;
    }
    if (index == kIndexProcessingHeartbeat) {
        heartbeat = value;
        return result;
    }
    if (productController)
        productController->onParameterChanged(static_cast<uint32_t>(index), value);
    if (presetManager) {
        if (getParameterFlags(index) & kParamFlagInPreset)
            presetManager->trackParameterChange(index, value);
        if (index == kIndexHostBypass)
            presetManager->hostBypass = isSwitchOn(value) ? 1 : 0;
    }
    broadcastToEditors(index, value);
    return result;
}

tresult PLUGIN_API ZUBVST3ControllerWrapper::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                                   String128 string)
{
    const std::optional<double> value = dropNonFiniteAndClamp(valueNormalized);
    if (!string || !value)
        return kInvalidArgument;
    return EditControllerEx1::getParamStringByValue(id, *value, string);
}

IPlugView* PLUGIN_API ZUBVST3ControllerWrapper::createView(FIDString name)
{
    if (!name || std::strcmp(name, ViewType::kEditor) != 0)
        return nullptr;
    if (!productController || !presetManager)
        return nullptr; // not initialized, or terminated: nothing to show
    auto* view = new (std::nothrow) ZUBVST3EditorWrapper(this);
    if (!view)
        return nullptr;
    view->showCurrentValues(); // and again when its window opens, which builds the controls
    return static_cast<IPlugView*>(static_cast<EditorView*>(view));
}

void ZUBVST3ControllerWrapper::editorAttached(EditorView* editor)
{
    auto* view = dynamic_cast<ZUBVST3EditorWrapper*>(editor);
    if (view && std::find(openEditors.begin(), openEditors.end(), view) == openEditors.end())
        openEditors.push_back(view);
}

void ZUBVST3ControllerWrapper::editorRemoved(EditorView* editor)
{
    // Compared as the SDK's view: the notice also comes from the view's destructor, where it is
    // no longer one of ours.
    std::erase_if(openEditors,
                  [&](ZUBVST3EditorWrapper* view) { return static_cast<EditorView*>(view) == editor; });
}

void ZUBVST3ControllerWrapper::editorDestroyed(EditorView* editor)
{
    editorRemoved(editor);
}

void ZUBVST3ControllerWrapper::onEditorIdle()
{
    if (productController)
        productController->onIdle();
    if (heartbeat == heartbeatSeen) {
        if (++unchangedTicks >= kTicksWithoutProcessing) {
            unchangedTicks = 0;
            if (productController)
                productController->onParameterChanged(kIndexProcessingStopped, 1.0);
            broadcastToEditors(kIndexProcessingStopped, 1.0);
        }
    } else {
        unchangedTicks = 0;
    }
    heartbeatSeen = heartbeat;
}

tresult PLUGIN_API ZUBVST3ControllerWrapper::notify(IMessage* message)
{
    if (!message)
        return kInvalidArgument;
    const void* data = nullptr;
    uint32 size = 0;
    if (!readMessageBytes(message, kMessageProcessorToController, kAttributeProcessorData, &data, &size))
        return EditControllerEx1::notify(message);
    if (!productController)
        return kResultFalse;
    return productController->onProcessorMessage(data, size) ? kResultOk : kResultFalse;
}

void ZUBVST3ControllerWrapper::broadcastToEditors(int32_t index, double value)
{
    // A view may be removed while another one takes a value: each is visited while still listed.
    const std::vector<ZUBVST3EditorWrapper*> views(openEditors);
    for (ZUBVST3EditorWrapper* view : views)
        if (std::find(openEditors.begin(), openEditors.end(), view) != openEditors.end())
            view->updateParameter(index, value);
}

// While the host restores a state it restores the processor too, and it reads the controller's
// parameters afterwards: the values go to the parameters, the preset manager and the editors,
// but not back to the host as edits, which a host takes for the user's gestures.
void ZUBVST3ControllerWrapper::setParameter(int32_t index, double value)
{
    if (inSetParameter || !std::isfinite(value))
        return;
    inSetParameter = true;
    const ParamID id = static_cast<ParamID>(index);
    const bool hostParameter =
        (getParameterFlags(index) & kParamFlagHostParameter) || index == kIndexHostBypass;
    if (hostParameter && !restoringState) {
        beginEdit(id);
        setParamNormalized(id, value);
        performEdit(id, getParamNormalized(id));
        endEdit(id);
    } else {
        setParamNormalized(id, value);
    }
    inSetParameter = false;
}

int32_t ZUBVST3ControllerWrapper::writeSetting(uint32_t index, double value)
{
    return writeRegistrySetting(index, value);
}

int32_t ZUBVST3ControllerWrapper::readSetting(int32_t index, double* value)
{
    return readRegistrySetting(static_cast<uint32_t>(index), value);
}

bool ZUBVST3ControllerWrapper::sendMessageToProcessor(const void* data, uint32_t size)
{
    // The engine takes at most this many bytes of a message; the rest need not travel.
    const uint32_t sent = size < kMaxMessageBytes ? size : kMaxMessageBytes;
    return sendMessageBytes(*this, kMessageControllerToProcessor, kAttributeControllerData, data, sent);
}

ZUBPresetManager* ZUBVST3ControllerWrapper::getPresetManager()
{
    return presetManager;
}

ZUBBaseParametersController* ZUBVST3ControllerWrapper::getParametersController()
{
    return productController;
}

ZUBBaseEditor* ZUBVST3ControllerWrapper::getEditor()
{
    return openEditors.empty() ? nullptr : openEditors.front()->getEditor();
}

} // namespace Quendra
