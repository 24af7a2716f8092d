/*
 * Ties an AEffect record to an AudioEffect object. The constructor fills the record with the
 * static entry functions below and a back pointer in AEffect::object. Each entry finds the effect
 * again through fromAEffect, which rejects records not made here, and then calls a virtual. The
 * dispatcher maps host opcodes onto virtual operations, and effClose ends with the dispatch entry
 * deleting the effect. Calls to the host go through callHost, which returns 0 when there is no
 * host.
 */
#include "AudioEffect.h"

namespace {

// The record's entry points: they find the effect through AEffect::object.

intptr_t dispatchEntry(AEffect* record, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    AudioEffect* effect = AudioEffect::fromAEffect(record);
    // A null or foreign record gets 0 without any call.
    if (effect == nullptr)
        return 0;
    intptr_t result = effect->dispatcher(opcode, index, value, ptr, opt);
    // The virtual dispatcher has already run close(); only after that returns is the effect
    // deleted, and 1 is returned whatever the dispatcher gave.
    if (opcode == effClose) {
        delete effect;
        return 1;
    }
    return result;
}

// The accumulating process of hosts before 2.4: this effect only replaces, so it adds nothing.
void accumulateEntry(AEffect*, float**, float**, int32_t)
{
}

void processEntry(AEffect* record, float** inputs, float** outputs, int32_t sampleFrames)
{
    if (AudioEffect* effect = AudioEffect::fromAEffect(record))
        effect->processReplacing(inputs, outputs, sampleFrames);
}

void processDoubleEntry(AEffect* record, double** inputs, double** outputs, int32_t sampleFrames)
{
    if (AudioEffect* effect = AudioEffect::fromAEffect(record))
        effect->processDoubleReplacing(inputs, outputs, sampleFrames);
}

void setParameterEntry(AEffect* record, int32_t index, float value)
{
    if (AudioEffect* effect = AudioEffect::fromAEffect(record))
        effect->setParameter(index, value);
}

float getParameterEntry(AEffect* record, int32_t index)
{
    AudioEffect* effect = AudioEffect::fromAEffect(record);
    // With no effect behind the record, the value reads as 0.
    return effect != nullptr ? effect->getParameter(index) : 0.0f;
}

} // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams)
{
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEntry;
    // The host's accumulating call gets the do-nothing entry; output is written only through the
    // two replacing entries.
    cEffect.process = accumulateEntry;
    cEffect.setParameter = setParameterEntry;
    cEffect.getParameter = getParameterEntry;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    // Defaults of one input and two outputs, changed through setNumInputs and setNumOutputs before
    // the host processes.
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.flags = 0;
    cEffect.ioRatio = 1.0f;
    // The back pointer that fromAEffect hands out; the destructor clears it.
    cEffect.object = this;
    // A default unique id, replaced through setUniqueID.
    cEffect.uniqueID = vstFourCC('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = processEntry;
    cEffect.processDoubleReplacing = processDoubleEntry;
}

AudioEffect::~AudioEffect()
{
    // Deletes the editor still set at this point.
    delete editor;
    editor = nullptr;
    // Cleared last, so a lookup through this record during teardown gives null.
    cEffect.object = nullptr;
}

AudioEffect* AudioEffect::fromAEffect(AEffect* effect)
{
    // Both the magic and the dispatcher pointer must match, so a record from another library with
    // the same magic is still rejected; after that the object pointer is cast back without further
    // checks.
    if (effect == nullptr || effect->magic != kEffectMagic || effect->dispatcher != dispatchEntry)
        return nullptr;
    return static_cast<AudioEffect*>(effect->object);
}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 1;
    case effSetProgram:
        // The full intptr_t is range-checked before it is narrowed; with numPrograms 5, a value of
        // 5 or -1 is ignored.
        if (value >= 0 && value < numPrograms)
            setProgram(int32_t(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (ptr != nullptr)
            setProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetProgramName:
        if (ptr != nullptr)
            getProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetParamLabel:
        if (ptr != nullptr)
            getParameterLabel(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamDisplay:
        if (ptr != nullptr)
            getParameterDisplay(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamName:
        if (ptr != nullptr)
            getParameterName(index, static_cast<char*>(ptr));
        return 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(int32_t(value));
        return 0;
    case effMainsChanged:
        // A value of 0 suspends; any other value, such as 1, resumes.
        if (value == 0)
            suspend();
        else
            resume();
        return 0;
    case effEditGetRect:
        // With no editor or no out-parameter, the host gets 0, meaning no rectangle.
        if (editor == nullptr || ptr == nullptr)
            return 0;
        return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
        // With no editor, the host is told that opening failed.
        return editor != nullptr && editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (editor != nullptr)
            editor->close();
        return 0;
    case effEditIdle:
        if (editor != nullptr)
            editor->idle();
        return 0;
    case effIdentify:
        return vstFourCC('N', 'v', 'E', 'f');
    case effGetChunk:
        if (ptr == nullptr)
            return 0;
        // A nonzero index asks for the preset chunk and zero for the bank; the result is the
        // chunk's byte count, 0 for none.
        return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
        // The chunk's byte size arrives in value and is narrowed to int32_t.
        return setChunk(ptr, int32_t(value), index != 0);
    default:
        return 0;
    }
}

void AudioEffect::getParameterLabel(int32_t, char* label)
{
    // The default is an empty string, which needs a buffer of at least one byte.
    label[0] = '\0';
}

void AudioEffect::getParameterDisplay(int32_t, char* text)
{
    text[0] = '\0';
}

void AudioEffect::getParameterName(int32_t, char* text)
{
    text[0] = '\0';
}

int32_t AudioEffect::getChunk(void**, bool)
{
    // The default has no chunk: it returns size 0 and leaves *data alone.
    return 0;
}

int32_t AudioEffect::setChunk(void*, int32_t, bool)
{
    return 0;
}

void AudioEffect::setParameter(int32_t, float)
{
}

float AudioEffect::getParameter(int32_t)
{
    return 0.0f;
}

void AudioEffect::processReplacing(float**, float**, int32_t)
{
}

void AudioEffect::processDoubleReplacing(double**, double**, int32_t)
{
}

void AudioEffect::setParameterAutomated(int32_t index, float value)
{
    // The value is applied first, so a host that reads getParameter back after the automate call
    // sees the new value.
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffect::setEditor(AEffEditor* newEditor)
{
    editor = newEditor;
    // Replaces the pointer without deleting any earlier editor; the has-editor flag follows
    // whether the new pointer is null.
    setFlag(effFlagsHasEditor, newEditor != nullptr);
}

int32_t AudioEffect::getMasterVersion()
{
    // Gives 0 when there is no host, through callHost.
    return int32_t(callHost(audioMasterVersion));
}

void AudioEffect::setFlag(int32_t flag, bool state)
{
    // Example: with flags 0x1, setFlag(0x10, true) gives 0x11, and setFlag(0x1, false) then gives
    // 0x10.
    if (state)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}

intptr_t AudioEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // The record's own address goes first, so the host can tell which instance is calling.
    return audioMaster != nullptr ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}
