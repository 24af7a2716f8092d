#pragma once

#include "AudioEffect.h"

// The VST 2.x extensions of AudioEffect: the further dispatcher operations (names, programs by
// index, parameter properties, speaker arrangements, category, version) with the defaults of an
// effect without them, and the host services of 2.x (time information, begin and end of an
// edit, window size, tail flag). Threads as in AudioEffect.
class AudioEffectX : public AudioEffect
{
public:
    using AudioEffect::AudioEffect;

    // [GUI thread] Handles the 2.x codes and hands the others to AudioEffect.
    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

    // [GUI thread] Operations of the 2.x dispatcher codes.
    virtual bool canParameterBeAutomated(int32_t index)
    {
        (void)index;
        return true;
    }
    virtual bool string2parameter(int32_t index, char* text)
    {
        (void)index;
        (void)text;
        return false;
    }
    // text: kVstMaxProgNameLen bytes.
    virtual bool getProgramNameIndexed(int32_t category, int32_t index, char* text)
    {
        (void)category;
        (void)index;
        (void)text;
        return false;
    }
    virtual bool getInputProperties(int32_t index, VstPinProperties* properties)
    {
        (void)index;
        (void)properties;
        return false;
    }
    virtual bool getOutputProperties(int32_t index, VstPinProperties* properties)
    {
        (void)index;
        (void)properties;
        return false;
    }
    virtual int32_t getPlugCategory() { return kPlugCategUnknown; }
    // Either pointer may be null when the host gives none.
    virtual bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output)
    {
        (void)input;
        (void)output;
        return false;
    }
    virtual bool getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output)
    {
        *input = nullptr;
        *output = nullptr;
        return false;
    }
    virtual bool setBypass(bool onOff)
    {
        (void)onOff;
        return false;
    }
    // Buffers: kVstMaxEffectNameLen, kVstMaxVendorStrLen, kVstMaxProductStrLen.
    virtual bool getEffectName(char* name)
    {
        (void)name;
        return false;
    }
    virtual bool getVendorString(char* text)
    {
        (void)text;
        return false;
    }
    virtual bool getProductString(char* text)
    {
        (void)text;
        return false;
    }
    virtual int32_t getVendorVersion() { return 0; }
    virtual intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt)
    {
        (void)index;
        (void)value;
        (void)ptr;
        (void)opt;
        return 0;
    }
    // 1 yes, -1 no, 0 do not know.
    virtual int32_t canDo(const char* text)
    {
        (void)text;
        return 0;
    }
    // 0: the host's default tail handling.
    virtual int32_t getGetTailSize() { return 0; }
    virtual bool getParameterProperties(int32_t index, VstParameterProperties* properties)
    {
        (void)index;
        (void)properties;
        return false;
    }
    virtual int32_t getVstVersion() { return kVstVersion; }
    virtual int32_t startProcess() { return 0; }
    virtual int32_t stopProcess() { return 0; }
    virtual bool setProcessPrecision(int32_t precision)
    {
        (void)precision;
        return false;
    }

    // Host services.
    // [audio thread] The host's time information with at least the fields of `filter`
    // (VstTimeInfoFlags); null when the host gives none.
    VstTimeInfo* getTimeInfo(int32_t filter);
    // [GUI thread] Brackets a change made on the effect's side (setParameterAutomated).
    bool beginEdit(int32_t index);
    bool endEdit(int32_t index);
    // [GUI thread] Asks the host to resize the editor window.
    bool sizeWindow(int32_t width, int32_t height);
    // [GUI thread] Tells the host that numInputs, numOutputs, the delay or the flags changed.
    bool ioChanged();
    bool updateDisplay();
    // Whether the effect falls silent without input (effFlagsNoSoundInStop).
    void noTail(bool state) { setFlag(effFlagsNoSoundInStop, state); }
    void isSynth(bool state) { setFlag(effFlagsIsSynth, state); }
    // 1 yes, -1 no, 0 do not know.
    int32_t canHostDo(const char* text);
};
