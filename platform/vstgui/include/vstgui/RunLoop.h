#pragma once

// Who runs the GUI thread's loop for the toolkit's native windows.
//
// A plug-in does not own the loop of the thread its windows live on: a VST3 host lends its
// run loop, a VST 2.4 host calls the editor's idle, a program of our own polls. Whoever it is
// implements IRunLoop and hands it to the frame when the frame opens (CFrame::open). The native
// backend registers the display connection's file descriptor and its timer handler there once
// per library, when the first window opens, and removes them when the last window closes (or
// moves them to the loop of a window still open when the last window of that loop closes). The
// loop must outlive the close of every frame opened with it.
// RunLoops.h has the two loops of the toolkit: one driven by an owner's idle call and one for
// programs of our own.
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
        // The monotonic time (monotonicMilliseconds(), CVSTGUITimer.h) at which the handler next
        // has work, kNoWork when only an event can give it some, 0 when it does not know. The
        // toolkit's own loops (RunLoops.h) then sleep until that time instead of the interval;
        // a host's loop just follows the interval.
        static constexpr uint64_t kNoWork = UINT64_MAX;
        virtual uint64_t nextDueMs() const { return 0; }
    };

    virtual ~IRunLoop() = default;

    // False when the loop refuses (a descriptor registered twice, for example).
    virtual bool registerEventHandler(int fd, IEventHandler* handler) = 0;
    virtual bool unregisterEventHandler(IEventHandler* handler) = 0;
    virtual bool registerTimer(uint32_t intervalMs, ITimerHandler* handler) = 0;
    virtual bool unregisterTimer(ITimerHandler* handler) = 0;
};

} // namespace VSTGUI
