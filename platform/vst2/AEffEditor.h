#pragma once

#include "VstInterface.h"

class AudioEffect;

// The editor of an effect as a VST 2.4 host drives it through the effect's dispatcher:
// rectangle, open in a host window, close, idle, keys and wheel. All calls come on the host's
// GUI thread. The effect that owns the editor deletes it.
class AEffEditor
{
public:
    explicit AEffEditor(AudioEffect* effect = nullptr) : effect(effect) {}
    virtual ~AEffEditor() = default;
    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    // [GUI thread] Points *rect at the editor's rectangle; false when there is none.
    virtual bool getRect(ERect** rect)
    {
        if (rect != nullptr)
            *rect = nullptr;
        return false;
    }
    // [GUI thread] Opens the editor in the host's window (an X11 window id on Linux).
    virtual bool open(void* window)
    {
        systemWindow = window;
        return false;
    }
    // [GUI thread] Closes it.
    virtual void close() { systemWindow = nullptr; }
    virtual bool isOpen() { return systemWindow != nullptr; }
    // [GUI thread] The host's periodic editor idle; on Linux it also drives timers and events.
    virtual void idle() {}
    // [GUI thread] Keys and wheel; true when the editor used them.
    virtual bool onKeyDown(VstKeyCode& keyCode)
    {
        (void)keyCode;
        return false;
    }
    virtual bool onKeyUp(VstKeyCode& keyCode)
    {
        (void)keyCode;
        return false;
    }
    virtual bool onWheel(float distance)
    {
        (void)distance;
        return false;
    }
    virtual bool setKnobMode(int32_t mode)
    {
        (void)mode;
        return false;
    }

    AudioEffect* getEffect() { return effect; }

protected:
    AudioEffect* effect = nullptr;
    void* systemWindow = nullptr;
};
