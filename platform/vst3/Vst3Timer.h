#pragma once

// The VST3 SDK's platform timer, which the packaged SDK copy leaves out: a periodic callback on
// the GUI thread. It runs on the GUI toolkit's timer scheduler (a VSTGUI::CVSTGUITimer), so the
// run loop that drives the toolkit's timers (the host's Linux::IRunLoop, the VST 2.4 idle call
// or a program's own loop) drives these too, one after the other on the same thread.
// Threads: GUI thread only.

#include "base/source/fobject.h"

namespace Steinberg {

class Timer;

// What a Timer calls at every expiry.
class ITimerCallback
{
public:
    virtual ~ITimerCallback() = default;
    virtual void onTimer(Timer* timer) = 0;
};

class Timer : public FObject
{
public:
    // [GUI thread] A running timer that calls callback every `milliseconds` (the first time one
    // period from now), with one reference for the caller; null for a null callback or a period
    // of 0. The callback is not referenced: stop the timer or release it before the callback goes.
    static Timer* create(ITimerCallback* callback, uint32 milliseconds);

    // [GUI thread] No expiry reaches the callback after this; releasing the timer also stops it.
    virtual void stop() = 0;

    OBJ_METHODS(Timer, FObject)
};

} // namespace Steinberg
