/*
 * Adds the VST 2.x opcodes to the base dispatcher and wraps the 2.x host callbacks. Opcodes it
 * knows are answered from virtual hooks, mostly as 1 or 0 from a bool, after checking that the
 * host's pointer is not null. A fixed group of opcodes is answered with 0 outright, and every
 * other opcode falls through to AudioEffect::dispatcher. The host services are thin calls through
 * callHost, so they give 0, false or null when there is no host.
 */
#include "AudioEffectX.h"

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (opcode) {
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
        // A null ptr stops the && before the hook is called, so the host gets 0.
        return ptr != nullptr && string2parameter(index, static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProgramNameIndexed:
        // The category comes in value and the program index in index.
        return ptr != nullptr && getProgramNameIndexed(int32_t(value), index, static_cast<char*>(ptr)) ? 1
                                                                                                       : 0;
    case effGetInputProperties:
        return ptr != nullptr && getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetOutputProperties:
        return ptr != nullptr && getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effSetSpeakerArrangement:
        // The input arrangement is carried in the intptr_t value and the output in ptr; either may
        // be null and is passed on as it is.
        return setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(value),
                                     static_cast<VstSpeakerArrangement*>(ptr))
                   ? 1
                   : 0;
    case effGetSpeakerArrangement: {
        auto** input = reinterpret_cast<VstSpeakerArrangement**>(value);
        auto** output = static_cast<VstSpeakerArrangement**>(ptr);
        // Both out-pointers must be present, because the hook writes through them.
        if (input == nullptr || output == nullptr)
            return 0;
        return getSpeakerArrangement(input, output) ? 1 : 0;
    }
    case effSetBypass:
        return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
        return ptr != nullptr && getEffectName(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorString:
        return ptr != nullptr && getVendorString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProductString:
        return ptr != nullptr && getProductString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effVendorSpecific:
        // The mouse wheel over the editor arrives as a vendor-specific call.
        if (index == kVstWheelIndex && value == kVstWheelValue && editor != nullptr)
            return editor->onWheel(opt) ? 1 : 0;
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
        // canDo's 1, -1 or 0 is returned unchanged; a null string counts as 0, do not know.
        return ptr != nullptr ? canDo(static_cast<const char*>(ptr)) : 0;
    case effGetTailSize:
        return getGetTailSize();
    case effGetParameterProperties:
        return ptr != nullptr && getParameterProperties(index, static_cast<VstParameterProperties*>(ptr)) ? 1
                                                                                                          : 0;
    case effGetVstVersion:
        return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp: {
        if (editor == nullptr)
            return 0;
        // index, value and opt fill the key code in that order, the last two cut to a byte: a
        // value of 300 becomes 44.
        VstKeyCode key{index, uint8_t(value), uint8_t(opt)};
        bool used = opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
        return used ? 1 : 0;
    }
    case effSetEditKnobMode:
        return editor != nullptr && editor->setKnobMode(int32_t(value)) ? 1 : 0;
    case effGetCurrentMidiProgram:
        // -1 tells the host there is no current MIDI program.
        return -1;
    case effStartProcess:
        return startProcess();
    case effStopProcess:
        return stopProcess();
    case effSetTotalSampleToProcess:
        // The host's total is echoed back unchanged.
        return value;
    case effSetProcessPrecision:
        return setProcessPrecision(int32_t(value)) ? 1 : 0;
    case effProcessEvents:
    case effGetMidiProgramName:
    case effGetMidiProgramCategory:
    case effHasMidiProgramsChanged:
    case effGetMidiKeyName:
    case effBeginSetProgram:
    case effEndSetProgram:
    case effShellGetNextPlugin:
    case effSetPanLaw:
    case effBeginLoadBank:
    case effBeginLoadProgram:
    case effGetNumMidiInputChannels:
    case effGetNumMidiOutputChannels:
    case effOfflineNotify:
    case effOfflinePrepare:
    case effOfflineRun:
    case effProcessVarIo:
        // These opcodes are handled here with 0, so they never reach AudioEffect::dispatcher.
        return 0;
    default:
        // Everything else, such as effOpen, effClose and the chunk opcodes, goes to the base
        // dispatcher.
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

VstTimeInfo* AudioEffectX::getTimeInfo(int32_t filter)
{
    // The filter travels in value; the host answers with the address of its time record as an
    // intptr_t, and 0 becomes null.
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

bool AudioEffectX::beginEdit(int32_t index)
{
    // True only on a nonzero answer from the host; with no host, callHost gives 0 and the result
    // is false.
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(int32_t index)
{
    return callHost(audioMasterEndEdit, index) != 0;
}

bool AudioEffectX::sizeWindow(int32_t width, int32_t height)
{
    // The width travels in index and the height in value.
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

bool AudioEffectX::ioChanged()
{
    return callHost(audioMasterIOChanged) != 0;
}

bool AudioEffectX::updateDisplay()
{
    return callHost(audioMasterUpdateDisplay) != 0;
}

int32_t AudioEffectX::canHostDo(const char* text)
{
    // const_cast only because the callback takes a non-const pointer; the text goes to the host as
    // its query.
    return int32_t(callHost(audioMasterCanDo, 0, 0, const_cast<char*>(text)));
}
