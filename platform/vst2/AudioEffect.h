#pragma once

#include "AEffEditor.h"
#include "VstInterface.h"

// The effect object behind an AEffect record: fills the record, turns the host's calls into
// virtual operations (the dispatcher and the four direct entry points) and offers the host's
// callback. An effect is created by the library's entry point and deleted by effClose.
//
// Threads: processReplacing and processDoubleReplacing run on the host's audio thread;
// setParameter and getParameter on a thread of the host's choice; every dispatcher operation
// on the host's GUI thread unless the host documents otherwise. This class takes no lock.
class AudioEffect
{
public:
    AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
    // Deletes the editor that is still set (setEditor(nullptr) first to delete it earlier).
    virtual ~AudioEffect();
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // [GUI thread] One dispatcher call of the host. effClose is followed by deletion of the
    // effect (done by the entry that the AEffect record points at, after this returns).
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    // [GUI thread] Operations of the dispatcher, with the defaults of an effect without them.
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(int32_t size) { blockSize = size; }
    virtual void setProgram(int32_t program) { curProgram = program; }
    virtual int32_t getProgram() { return curProgram; }
    virtual void setProgramName(char* name) { (void)name; }
    // Buffers: kVstMaxProgNameLen for the program name, kVstMaxParamStrLen for the rest.
    virtual void getProgramName(char* name) { name[0] = '\0'; }
    virtual void getParameterLabel(int32_t index, char* label);
    virtual void getParameterDisplay(int32_t index, char* text);
    virtual void getParameterName(int32_t index, char* text);
    // Sets *data to a buffer the effect owns; returns its size (0: none).
    virtual int32_t getChunk(void** data, bool isPreset);
    virtual int32_t setChunk(void* data, int32_t byteSize, bool isPreset);

    // [any thread] Normalized parameter values 0..1.
    virtual void setParameter(int32_t index, float value);
    virtual float getParameter(int32_t index);

    // [audio thread] Replace the outputs with the processed inputs.
    virtual void processReplacing(float** inputs, float** outputs, int32_t sampleFrames);
    virtual void processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames);

    // [GUI thread] Tells the host of a change made by the effect (its editor, its presets):
    // sets the value, then reports it as automation.
    virtual void setParameterAutomated(int32_t index, float value);

    // Set-up of the AEffect record, while the host does not process.
    void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
    void setNumInputs(int32_t count) { cEffect.numInputs = count; }
    void setNumOutputs(int32_t count) { cEffect.numOutputs = count; }
    void setInitialDelay(int32_t delay) { cEffect.initialDelay = delay; }
    void canProcessReplacing(bool state) { setFlag(effFlagsCanReplacing, state); }
    void canDoubleReplacing(bool state) { setFlag(effFlagsCanDoubleReplacing, state); }
    void programsAreChunks(bool state) { setFlag(effFlagsProgramChunks, state); }
    // Sets the editor (owned) and the has-editor flag with it; null clears both without deleting.
    void setEditor(AEffEditor* newEditor);

    AEffect* getAeffect() { return &cEffect; }
    AEffEditor* getEditor() { return editor; }
    float getSampleRate() const { return sampleRate; }
    int32_t getBlockSize() const { return blockSize; }
    int32_t getNumPrograms() const { return numPrograms; }
    int32_t getNumParams() const { return numParams; }

    // The host's VST version (audioMasterVersion); 0 without a host.
    int32_t getMasterVersion();

    // The effect behind an AEffect record made by this class; null for any other record.
    static AudioEffect* fromAEffect(AEffect* effect);

protected:
    void setFlag(int32_t flag, bool state);
    // One call of the host's callback; 0 without a host.
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);

    audioMasterCallback audioMaster = nullptr;
    AEffEditor* editor = nullptr;
    float sampleRate = 44100.0f;
    int32_t blockSize = 1024;
    int32_t numPrograms = 0;
    int32_t numParams = 0;
    int32_t curProgram = 0;
    AEffect cEffect{};
};
