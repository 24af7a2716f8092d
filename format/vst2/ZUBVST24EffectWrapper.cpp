/*
 * The VST 2.4 effect: it builds the master controller (which holds the preset manager), the
 * product controller, the master audio effect, the engine and the editor, and passes host calls
 * between the real-time side and the product side. Parameter values sit in atomic tables, floats
 * as the host set them and doubles as the product side set them. Each index has change flags that
 * the audio thread consumes in applyChangesToEngine and that the editor's idle consumes through
 * takeGuiChange. The dispatcher takes the product lock for calls that reach the product side, and
 * under that lock it first runs work that other threads queued: deferred parameter notifications
 * and messages for the controller. Objects are made through create, which builds them under the
 * lock and deletes a build that fails.
 */
#include "ZUBVST24EffectWrapper.h"

#include "ZUBHarpenfoldController.h"
#include "ZUBHarpenfoldEffect.h"
#include "ZUBParameters.h"
#include "ZUBPresetLibrary.h"
#include "ZUBPresetManager.h"
#include "ZUBThreadMark.h"
#include "ZUBVST24EditorLink.h"
#include "ZUBVST24MasterAudioEffect.h"
#include "ZUBVST24MasterController.h"
#include "ZUBVST24ProductInfo.h"
#include "ZUBVST24ProductLock.h"
#include "ZUBValueRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>

namespace {

// Only indexes 0 to kNumParameterSlots - 1 have slots in the value tables; bypass, reload notice
// and any other host index have none.
bool isTableIndex(int32_t index)
{
    return index >= 0 && index < kNumParameterSlots;
}

// Parameter step count 0 means a continuous parameter, shown to the host in 1000 steps.
constexpr int32_t kContinuousSteps = 1000;

// The dispatcher's calls that hosts make on their real-time threads: on whatever thread they
// come, they take no lock and leave the product side alone.
bool isRealTimeCall(int32_t opcode)
{
    // The dispatcher never locks for these, even when one arrives on the GUI thread.
    switch (opcode) {
    case effProcessEvents:
    case effStartProcess:
    case effStopProcess:
    case effSetBypass:
    case effGetTailSize:
    case effProcessVarIo:
    case effSetTotalSampleToProcess:
        return true;
    default:
        return false;
    }
}

// The dispatcher's calls that reach the product side (product controller, preset manager,
// editor, toolkit): they hold the product lock on whatever thread they come. Hosts make them on
// their GUI or editor threads, never on a real-time thread.
bool reachesProductSide(int32_t opcode, int32_t index, intptr_t value)
{
    // Any opcode not listed here takes the lock only when it arrives on the GUI thread.
    switch (opcode) {
    case effOpen:
    case effClose:
    case effSetProgram:
    case effSetProgramName:
    case effGetProgramName:
    case effGetProgramNameIndexed:
    case effBeginSetProgram:
    case effEndSetProgram:
    case effGetChunk:
    case effSetChunk:
    case effEditGetRect:
    case effEditOpen:
    case effEditClose:
    case effEditIdle:
    case effEditKeyDown:
    case effEditKeyUp:
    case effSetEditKnobMode:
    case effIdle:
        return true;
    case effVendorSpecific: // only the wheel over the editor
        // Every other vendor-specific call counts as not reaching the product side.
        return index == kVstWheelIndex && value == kVstWheelValue;
    default:
        return false;
    }
}

} // namespace

ZUBVST24EffectWrapper* ZUBVST24EffectWrapper::create(audioMasterCallback audioMaster,
                                                     EditorFactory editorFactory)
{
    // The preset library and the toolkit are the library's: another instance's editor may be
    // using them on another thread.
    ZUBVST24ProductLock::Scope productSide;
    // With nothrow, a shortage of memory gives null here instead of an exception.
    auto* effect = new (std::nothrow) ZUBVST24EffectWrapper(audioMaster, editorFactory);
    if (effect == nullptr)
        return nullptr;
    // The destructor copes with a partial build: it checks the master controllers before using
    // them, and any member not built yet is null, so deleting it does nothing.
    if (!effect->build()) {
        delete effect;
        return nullptr;
    }
    return effect;
}

// The base class is told the program and parameter counts.
ZUBVST24EffectWrapper::ZUBVST24EffectWrapper(audioMasterCallback audioMaster, EditorFactory editorFactory)
    : AudioEffectX(audioMaster, kVST24NumPrograms, kVST24NumParams), editorFactory(editorFactory)
{
    // Every slot starts at zero with no change pending; build then writes the defaults.
    for (int32_t i = 0; i < kNumParameterSlots; ++i) {
        floatValues[i].store(0.0f, std::memory_order_relaxed);
        doubleValues[i].store(0.0, std::memory_order_relaxed);
        dspChanged[i].store(false, std::memory_order_relaxed);
        guiChanged[i].store(false, std::memory_order_relaxed);
    }
    for (int32_t i = 0; i < kHostIndexLimit; ++i) {
        productSideValues[i].store(0.0f, std::memory_order_relaxed);
        productSidePending[i].store(false, std::memory_order_relaxed);
    }
    // The creating thread holds the GUI role until effOpen or effEditOpen claims it for the thread
    // that makes that call.
    rememberGuiThread();
}

bool ZUBVST24EffectWrapper::build()
{
    // The preset manager belongs to the master controller, and the build fails without it.
    masterController = new (std::nothrow) ZUBVST24MasterController(this);
    if (masterController == nullptr || masterController->getPresetManager() == nullptr)
        return false;
    presetManager = masterController->getPresetManager();

    productController = new (std::nothrow) ZUBHarpenfoldController(masterController);
    if (productController == nullptr)
        return false;
    // The master controller reaches the product controller from here until the destructor unlinks
    // them.
    masterController->setParametersController(productController);

    masterAudio = new (std::nothrow) ZUBVST24MasterAudioEffect(this);
    if (masterAudio == nullptr)
        return false;
    engine = ZUBHarpenfoldEffect::create();
    if (engine == nullptr)
        return false;
    // The engine talks to the host side through the master audio effect.
    engine->setMaster(masterAudio);

    setNumInputs(kVST24NumChannels);
    setNumOutputs(kVST24NumChannels);
    setUniqueID(kVST24UniqueId);
    cEffect.version = kVST24VendorVersion;
    cEffect.ioRatio = 1.0f;
    // The latency is reported again after each change of sample rate.
    setInitialDelay(engine->getLatencySamples());
    canProcessReplacing(engine->canProcessFloat());
    canDoubleReplacing(engine->canProcessDouble());
    // The host saves and restores state as one block, through getChunk and setChunk.
    programsAreChunks(true);

    // The defaults go into both tables without any change flag, so neither the engine nor the
    // editor is told of them.
    for (int32_t i = 0; i < kNumParameterSlots; ++i) {
        float value = float(getDefaultParameterValue(i));
        floatValues[i].store(value, std::memory_order_relaxed);
        doubleValues[i].store(double(value), std::memory_order_relaxed);
    }

    // Without a factory, or when the factory gives null, the effect has no editor.
    editorLink = editorFactory != nullptr ? editorFactory(this) : nullptr;
    setEditor(editorLink);

    // The engine's own starting values are the defaults; three clears as at every start.
    for (int32_t i = 0; i < 3; ++i)
        engine->reset();
    // The effect is complete from here on, and only now does create hand it out.
    return true;
}

ZUBVST24EffectWrapper::~ZUBVST24EffectWrapper()
{
    // Tearing down reaches the shared preset library and toolkit, so it runs under the lock, just
    // as create does.
    ZUBVST24ProductLock::Scope productSide;
    // The editor goes first: closing its view may still reach the preset manager and the
    // controllers. Clearing the base's pointer keeps AudioEffect from deleting it a second time.
    if (masterController != nullptr)
        masterController->setProductEditor(nullptr);
    setEditor(nullptr);
    delete editorLink;
    editorLink = nullptr;

    // The engine is deleted after the editor and before the controllers.
    delete engine;
    engine = nullptr;

    // Unlinked before it is deleted, so the master controller never holds a deleted product
    // controller.
    if (masterController != nullptr)
        masterController->setParametersController(nullptr);
    delete productController;
    productController = nullptr;

    // The master controller goes last among the controllers, because the editor and the product
    // controller may reach it while they go.
    if (masterController != nullptr)
        masterController->detachEffect();
    delete masterController; // deletes the preset manager
    masterController = nullptr;
    presetManager = nullptr;

    if (masterAudio != nullptr)
        masterAudio->detachEffect();
    delete masterAudio;
    masterAudio = nullptr;
}

// ---- threads -------------------------------------------------------------------------------

void ZUBVST24EffectWrapper::rememberGuiThread()
{
    // The release store pairs with the acquire load in isGuiThread.
    guiThread.store(markThisThread(), std::memory_order_release);
}

bool ZUBVST24EffectWrapper::isGuiThread() const
{
    const uint64_t mark = thisThreadsMark(); // an unmarked thread never took the role
    // A thread counts only when its mark is nonzero and equals the one stored for the role.
    return mark != 0 && mark == guiThread.load(std::memory_order_acquire);
}

intptr_t ZUBVST24EffectWrapper::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                           float opt)
{
    // The role moves before the lock decision, so this call and those that follow from this thread
    // count as GUI-thread calls.
    if (opcode == effOpen || opcode == effEditOpen)
        rememberGuiThread();
    // For example, effGetParamName from an audio thread runs without the lock, but from the GUI
    // thread it takes the lock and the queued work runs first.
    if (isRealTimeCall(opcode) || (!reachesProductSide(opcode, index, value) && !isGuiThread()))
        return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    ZUBVST24ProductLock::Scope productSide;
    // The queued work runs before the host's call, so that call sees the values that other threads
    // set in the meantime.
    runGuiThreadWork();
    return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
}

void ZUBVST24EffectWrapper::runGuiThreadWork()
{
    // When the work is already running on this thread, a call that reaches here again returns at
    // once instead of entering the loops a second time.
    if (runningGuiWork)
        return;
    runningGuiWork = true;
    // The summary flag is cleared before the scan; a value that arrives during the scan sets it
    // again and is handled on the next run, so none is lost.
    if (productSidePendingAny.exchange(false, std::memory_order_acq_rel)) {
        for (int32_t i = 0; i < kHostIndexLimit; ++i) {
            if (!productSidePending[i].exchange(false, std::memory_order_acq_rel))
                continue;
            // For the table's indexes the table's value: a change the GUI thread made meanwhile
            // is newer than the one that waited, and the engine plays it.
            const float value = isTableIndex(i) ? floatValues[i].load(std::memory_order_acquire)
                                                : productSideValues[i].load(std::memory_order_acquire);
            notifyProductSide(i, double(value));
        }
    }
    // Messages are popped into the one shared buffer; when there is no product controller they are
    // popped all the same and dropped.
    uint32_t size = 0;
    while (messagesToController.pop(guiMessageBuffer, &size))
        if (productController != nullptr)
            productController->onProcessorMessage(guiMessageBuffer, size);
    runningGuiWork = false;
}

// ---- processing ----------------------------------------------------------------------------

void ZUBVST24EffectWrapper::suspend()
{
    // Stopping and starting both clear the engine.
    engine->reset();
}

void ZUBVST24EffectWrapper::resume()
{
    // The same reset as suspend.
    engine->reset();
}

void ZUBVST24EffectWrapper::setSampleRate(float rate)
{
    // The base class keeps the rate for itself, and the engine gets it as a double.
    AudioEffectX::setSampleRate(rate);
    engine->setSampleRate(double(rate));
    setInitialDelay(engine->getLatencySamples());
    // No "no sound in stop": the strings ring for seconds after the input stops, and a host that
    // stops calling a silent effect would cut that tail.
}

void ZUBVST24EffectWrapper::applyChangesToEngine()
{
    // Queued messages and queued values come before the table changes, so within a block the
    // table's value for an index lands last.
    messagesToEngine.drain(
        [this](const void* data, uint32_t size) { engine->onControllerMessage(data, size); },
        [this](uint32_t index, double value) { engine->setParameter(index, value); });

    // When no index changed, the scan is skipped with a single atomic exchange.
    if (!dspChangedAny.exchange(false, std::memory_order_acquire))
        return;
    for (int32_t i = 0; i < kNumParameterSlots; ++i) {
        if (!dspChanged[i].exchange(false, std::memory_order_acq_rel))
            continue;
        // A NaN is skipped, and any other value is limited before the engine takes it.
        if (const std::optional<double> value =
                dropNaNAndClamp(doubleValues[i].load(std::memory_order_acquire)))
            engine->setParameter(uint32_t(i), *value);
    }
}

template <typename Sample>
void ZUBVST24EffectWrapper::processBlock(Sample** inputs, Sample** outputs, int32_t sampleFrames)
{
    // Changes are applied even when the buffers are null, so they do not wait for the next block.
    applyChangesToEngine();
    if (inputs == nullptr || outputs == nullptr || inputs[0] == nullptr || outputs[0] == nullptr)
        return;
    // Only the channels of the accepted arrangement are read and written; the engine takes a
    // null second channel as mono.
    uint32_t layout = speakerLayout.load(std::memory_order_acquire);
    // The low byte holds the input count and the next byte the output count; for example, mono in
    // and stereo out is 0x0201, which gives in[1] null and out[1] = outputs[1].
    Sample* in[2] = {inputs[0], (layout & 0xFF) >= 2 ? inputs[1] : nullptr};
    Sample* out[2] = {outputs[0], (layout >> 8) >= 2 ? outputs[1] : nullptr};
    // The sample type chooses the engine's float path or double path at compile time.
    if constexpr (sizeof(Sample) == sizeof(float))
        engine->processFloat(in, out, sampleFrames);
    else
        engine->processDouble(in, out, sampleFrames);
}

void ZUBVST24EffectWrapper::processReplacing(float** inputs, float** outputs, int32_t sampleFrames)
{
    processBlock(inputs, outputs, sampleFrames);
}

void ZUBVST24EffectWrapper::processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames)
{
    processBlock(inputs, outputs, sampleFrames);
}

// False when the queue refuses the message; nothing else is done.
bool ZUBVST24EffectWrapper::queueMessageToEngine(const void* data, uint32_t size)
{
    return messagesToEngine.push(data, size);
}

// Emptied by runGuiThreadWork under the product lock.
bool ZUBVST24EffectWrapper::queueMessageToController(const void* data, uint32_t size)
{
    return messagesToController.push(data, size);
}

// ---- parameters ----------------------------------------------------------------------------

void ZUBVST24EffectWrapper::setParameter(int32_t index, float value)
{
    if (isTableIndex(index)) {
        float old = floatValues[index].load(std::memory_order_acquire);
        if (!(old == value)) // also when either is NaN
        {
            // Both tables and both per-index flags are stored before the summary flag, so a reader
            // that sees the summary flag through its acquire also sees them.
            floatValues[index].store(value, std::memory_order_release);
            doubleValues[index].store(double(value), std::memory_order_release);
            dspChanged[index].store(true, std::memory_order_release);
            guiChanged[index].store(true, std::memory_order_release);
            dspChangedAny.store(true, std::memory_order_release);
        }
    } else if (index >= kIndexHostBypass && index < kHostIndexLimit) {
        refreshPending.store(true, std::memory_order_release);
    }

    // There are three routes: with the lock already held the product side hears now; on the GUI
    // thread the lock is taken first; on any other thread the value waits for runGuiThreadWork.
    if (ZUBVST24ProductLock::isHeldByThisThread()) {
        notifyProductSide(index, double(value)); // from the product side itself, or a host call
    } else if (isGuiThread()) {
        ZUBVST24ProductLock::Scope productSide;
        notifyProductSide(index, double(value));
    } else if (index >= 0 && index < kHostIndexLimit) {
        // The value is stored before its flags, so the worker reads it; a later call overwrites
        // it, and only the latest value is notified. From other threads, indexes outside 0 to
        // kHostIndexLimit - 1 are dropped here.
        productSideValues[index].store(value, std::memory_order_release);
        productSidePending[index].store(true, std::memory_order_release);
        productSidePendingAny.store(true, std::memory_order_release);
    }
}

void ZUBVST24EffectWrapper::notifyProductSide(int32_t index, double value)
{
    // A NaN for a table index stops the whole notification: no controller, no preset tracking, no
    // view update.
    if (isTableIndex(index)) {
        const std::optional<double> taken = dropNaNAndClamp(value);
        if (!taken)
            return;
        value = *taken;
    }
    // The notifying flag keeps the product controller from being told again of a change it makes
    // while reacting to this one; nothing is sent while the master controller is automating.
    if (masterController != nullptr && !masterController->automating && !masterController->notifying &&
        productController != nullptr) {
        masterController->notifying = true;
        productController->onParameterChanged(uint32_t(index), value);
        masterController->notifying = false;
    }
    // Preset tracking runs even when the controller was not told, for the parameters flagged as
    // being in the preset.
    if ((getParameterFlags(index) & kParamFlagInPreset) != 0 && presetManager != nullptr)
        presetManager->trackParameterChange(index, value);
    updateView(index, value);
}

// Only the double table changes here; getParameter and getParameterDisplay keep the host's float
// until the host sets one.
void ZUBVST24EffectWrapper::storeProductSideValue(int32_t index, double value)
{
    // A value equal to the stored one raises no flags, so the engine and the editor are not told
    // again.
    if (isTableIndex(index)) {
        double old = doubleValues[index].load(std::memory_order_acquire);
        if (!(old == value)) {
            doubleValues[index].store(value, std::memory_order_release);
            dspChanged[index].store(true, std::memory_order_release);
            guiChanged[index].store(true, std::memory_order_release);
            dspChangedAny.store(true, std::memory_order_release);
        }
    } else if (index >= kIndexHostBypass && index <= kIndexReloadNotice) {
        refreshPending.store(true, std::memory_order_release);
    }
}

float ZUBVST24EffectWrapper::getParameter(int32_t index)
{
    // An index outside the table reads as 0.
    return isTableIndex(index) ? floatValues[index].load(std::memory_order_acquire) : 0.0f;
}

bool ZUBVST24EffectWrapper::takeGuiChange(int32_t index, double* value)
{
    // The flag is cleared even when the stored value is NaN, and that change is never shown.
    if (!isTableIndex(index) || !guiChanged[index].exchange(false, std::memory_order_acq_rel))
        return false;
    const std::optional<double> taken = dropNaNAndClamp(doubleValues[index].load(std::memory_order_acquire));
    if (!taken)
        return false;
    *value = *taken;
    return true;
}

bool ZUBVST24EffectWrapper::takeRefreshPending()
{
    // Cleared as it is read, so each refresh is answered once.
    return refreshPending.exchange(false, std::memory_order_acq_rel);
}

void ZUBVST24EffectWrapper::updateView(int32_t index, double value)
{
    // Without an editor the value only goes to the controllers and the preset manager.
    if (editorLink != nullptr)
        editorLink->updateViewParameter(index, value);
}

bool ZUBVST24EffectWrapper::canParameterBeAutomated(int32_t index)
{
    // Only parameters flagged for the host may be automated.
    return (getParameterFlags(index) & kParamFlagHostParameter) != 0;
}

void ZUBVST24EffectWrapper::getParameterLabel(int32_t index, char* label)
{
    // The buffer is zeroed so a unit the call leaves empty copies as an empty string; the copy is
    // cut to the VST limit.
    char unit[kParameterUnitBytes] = {};
    ::getParameterUnit(index, unit);
    vstCopyString(label, unit, kVstMaxParamStrLen);
}

void ZUBVST24EffectWrapper::getParameterDisplay(int32_t index, char* text)
{
    char display[kParameterValueTextBytes] = {};
    // An index outside the table shows an empty text.
    if (isTableIndex(index)) {
        // The text of what the engine plays: limited to 0..1, nothing for NaN.
        if (const std::optional<double> value =
                dropNaNAndClamp(double(floatValues[index].load(std::memory_order_acquire))))
            formatParameterValue(index, *value, display);
    }
    vstCopyString(text, display, kVstMaxParamStrLen);
}

void ZUBVST24EffectWrapper::getParameterName(int32_t index, char* text)
{
    char name[kParameterNameBytes] = {};
    ::getParameterName(index, name);
    vstCopyString(text, name, kVstMaxParamStrLen);
}

bool ZUBVST24EffectWrapper::getParameterProperties(int32_t index, VstParameterProperties* properties)
{
    // Step count 0 gives 1000 steps at 0.001 each; a count of 1 gives a switch stepping by 1; any
    // other count keeps the 0.001 step.
    int32_t steps = getParameterStepCount(index);
    if (steps <= 0)
        steps = kContinuousSteps;
    float step = 1.0f / float(kContinuousSteps);
    properties->flags = kVstParameterUsesFloatStep;
    if (steps == 1) {
        properties->flags = kVstParameterIsSwitch | kVstParameterUsesFloatStep;
        step = 1.0f;
    }
    properties->stepFloat = step;
    properties->smallStepFloat = step;
    properties->largeStepFloat = step;
    // The short name serves as both the label and the short label.
    char shortName[kParameterNameBytes] = {};
    getParameterShortName(index, shortName);
    vstCopyString(properties->label, shortName, kVstMaxLabelLen);
    vstCopyString(properties->shortLabel, shortName, kVstMaxShortLabelLen);
    return true;
}

// ---- programs and state --------------------------------------------------------------------

void ZUBVST24EffectWrapper::getProgramName(char* name)
{
    // With no preset manager or no current record, the name is "current".
    if (presetManager == nullptr || presetManager->currentRecord == nullptr) {
        vstCopyString(name, "current", kVstMaxProgNameLen);
        return;
    }
    // The record's field has no room for a 24th character; a field without its NUL ends here.
    vstCopyString(name, presetManager->currentRecord->name, kVstMaxProgNameLen);
}

void ZUBVST24EffectWrapper::setProgramName(char* name)
{
    if (presetManager != nullptr && presetManager->currentRecord != nullptr) {
        PresetRecord* record = presetManager->currentRecord;
        // The field is zeroed first, so no bytes of the old name remain after the new one.
        std::memset(record->name, 0, sizeof(record->name));
        vstCopyString(record->name, name, sizeof(record->name));
    }
    // The editor hears the reload notice with 0 even when there is no record to rename.
    updateView(kIndexReloadNotice, 0.0);
}

bool ZUBVST24EffectWrapper::getProgramNameIndexed(int32_t, int32_t index, char* text)
{
    if (presetManager == nullptr)
        return false;
    // The text is emptied first, so an index outside 0 to 511 answers true with an empty name.
    text[0] = '\0';
    constexpr int32_t kProgramSlots = 512;
    if (index >= 0 && index < kProgramSlots) {
        char entryName[kPresetEntryNameBytes] = {};
        getPresetEntryName(0, 0, index, entryName);
        vstCopyString(text, entryName, kVstMaxProgNameLen);
    }
    return true;
}

int32_t ZUBVST24EffectWrapper::getChunk(void** data, bool)
{
    // Without a product controller the chunk is empty, with size 0.
    return productController != nullptr ? productController->getChunk(data) : 0;
}

int32_t ZUBVST24EffectWrapper::setChunk(void* data, int32_t byteSize, bool)
{
    // Null data or a missing product controller gives -1 and leaves the state as it was.
    if (data == nullptr || productController == nullptr)
        return -1;
    // The restored values reach the engine, the preset manager and the editor; the host, which
    // gave them, hears no edits.
    const bool wasRestoring = masterController->restoring;
    masterController->restoring = true;
    productController->setChunk(data, byteSize);
    // The earlier flag is put back rather than cleared, so a restore nested in another leaves the
    // outer one still restoring.
    masterController->restoring = wasRestoring;
    // This goes through setParameter, so the reload notice takes whichever route the calling
    // thread gets there.
    setParameter(kIndexReloadNotice, 1.0f);
    return 0;
}

// ---- description ---------------------------------------------------------------------------

bool ZUBVST24EffectWrapper::setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output)
{
    if (input == nullptr || output == nullptr)
        return false;
    int32_t ins = input->numChannels;
    int32_t outs = output->numChannels;
    // Only 1 to 1, 1 to 2 and 2 to 2 are accepted; for example, 2 in and 2 out store 0x0202. A
    // refused arrangement leaves the stored layout as it was.
    bool accepted = (ins == 1 && outs == 1) || (ins == 1 && outs == 2) || (ins == 2 && outs == 2);
    if (accepted)
        speakerLayout.store(uint32_t(ins) | (uint32_t(outs) << 8), std::memory_order_release);
    return accepted;
}

int32_t ZUBVST24EffectWrapper::getInputChannels() const
{
    // The input count is the low byte of the stored layout.
    return int32_t(speakerLayout.load(std::memory_order_acquire) & 0xFF);
}

int32_t ZUBVST24EffectWrapper::getOutputChannels() const
{
    // The output count is the layout shifted down 8 bits.
    return int32_t(speakerLayout.load(std::memory_order_acquire) >> 8);
}

bool ZUBVST24EffectWrapper::getEffectName(char* name)
{
    vstCopyString(name, kVST24EffectName, kVstMaxEffectNameLen);
    return true;
}

bool ZUBVST24EffectWrapper::getVendorString(char* text)
{
    vstCopyString(text, kVST24VendorName, kVstMaxVendorStrLen);
    return true;
}

bool ZUBVST24EffectWrapper::getProductString(char* text)
{
    vstCopyString(text, kVST24ProductString, kVstMaxProductStrLen);
    return true;
}

int32_t ZUBVST24EffectWrapper::getVendorVersion()
{
    return kVST24VendorVersion;
}

int32_t ZUBVST24EffectWrapper::getPlugCategory()
{
    // The host files the effect under the room category.
    return kPlugCategRoomFx;
}
