#pragma once

// Who runs the GUI thread's loop for the toolkit's native windows.
//
// A plug-in does not own the loop of the thread its windows live on: a VST3 host lends its
// run loop, a VST 2.4 host calls the editor's idle, a program of our own polls. Whoever it is
// implements IRunLoop and hands it to the frame when the frame opens (CFrame::open). The native
// backend registers the display connection's file descriptor and its timer handler there once
// per library, when the first window opens, and removes them when the last window closes.
// Threads: GUI thread only, like the whole toolkit.

#include <cstdint>

namespace VSTGUI {

class IRunLoop
{
public:
    // Called when the registered descriptor is readable.
    class IEventHandler
    {
    public:
        virtual ~IEventHandler() = default;
        virtual void onEvent() = 0;
    };
    // Called about every interval of its registration.
    class ITimerHandler
    {
    public:
        virtual ~ITimerHandler() = default;
        virtual void onTimer() = 0;
    };

    virtual ~IRunLoop() = default;

    // False when the loop refuses (a descriptor registered twice, for example).
    virtual bool registerEventHandler(int fd, IEventHandler* handler) = 0;
    virtual bool unregisterEventHandler(IEventHandler* handler) = 0;
    virtual bool registerTimer(uint32_t intervalMs, ITimerHandler* handler) = 0;
    virtual bool unregisterTimer(ITimerHandler* handler) = 0;
};

} // namespace VSTGUI
