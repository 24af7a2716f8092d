#pragma once

// The toolkit's own run loops (RunLoop.h has the interface).
//
// IdleRunLoop is for owners that are called regularly but own no loop, like a VST 2.4 editor
// whose host calls effEditIdle every 40 ms or so: each idle() runs the timers that are due and
// hands every readable descriptor to its handler, without ever blocking.
//
// PollRunLoop is for programs of our own: run() waits in poll() on the registered descriptors
// for at most the time until the next timer is due (a timer handler that knows its next due time
// is asked, IRunLoop::ITimerHandler::nextDueMs), handles what came, and goes on until quit().
// Nothing spins while there is nothing to do.
//
// Both refuse a descriptor or a handler registered twice, as some hosts do. Handlers may register
// and unregister (themselves or others) from their callbacks.
//
// Use:
//   VST 2.4 editor: one IdleRunLoop per editor; effEditOpen opens the frame with it
//   (frame->open(windowId, kPlatformX11Window, &idleLoop)), effEditIdle calls idleLoop.idle(),
//   effEditClose closes the frame before the loop goes.
//   A program: PollRunLoop loop; frame->open(nullptr, kPlatformTopLevel, &loop);
//   frame->setCloseRequestHandler([&](CFrame*) { loop.quit(); }); loop.run(); frame->close();
// Threads: each loop belongs to the thread that drives it (the GUI thread of its windows).

#include "vstgui/RunLoop.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VSTGUI {

class TimerListRunLoop : public IRunLoop
{
public:
    bool registerEventHandler(int fd, IEventHandler* handler) override;
    bool unregisterEventHandler(IEventHandler* handler) override;
    bool registerTimer(uint32_t intervalMs, ITimerHandler* handler) override;
    bool unregisterTimer(ITimerHandler* handler) override;

    size_t getNumEventHandlers() const { return events.size(); }
    size_t getNumTimers() const { return timers.size(); }

protected:
    // Runs every timer due at nowMs (monotonic milliseconds) once.
    void runDueTimers(uint64_t nowMs);
    // The monotonic time the next timer is due; UINT64_MAX without timers.
    uint64_t nextDue() const;
    // Waits at most timeoutMs (-1: without limit, 0: not at all) for a registered descriptor to be
    // readable, then calls the handlers of the readable ones. False when poll() failed.
    bool handleEvents(int timeoutMs);

private:
    struct EventEntry
    {
        int fd;
        IEventHandler* handler;
        uint64_t serial;
    };
    struct TimerEntry
    {
        ITimerHandler* handler;
        uint32_t interval;
        uint64_t lastRun;
        uint64_t serial;
    };
    uint64_t dueOf(const TimerEntry& t) const;
    bool stillRegistered(const EventEntry& e) const;

    std::vector<EventEntry> events;
    std::vector<TimerEntry> timers;
    uint64_t serial = 0;
};

class IdleRunLoop : public TimerListRunLoop
{
public:
    // One turn: due timers, then readable descriptors; never blocks.
    void idle();
};

class PollRunLoop : public TimerListRunLoop
{
public:
    // Runs until quit() is called (from a handler); after a quit() made before it, run() returns
    // at once. The request is used up: the next run() runs again. Returns false when poll()
    // failed for another reason than a signal.
    bool run();
    // One turn that waits at most maxWaitMs (and less when a timer is due earlier).
    void runOnce(int maxWaitMs);
    void quit() { quitRequested = true; }
    bool isQuitRequested() const { return quitRequested; }

private:
    bool turn(int maxWaitMs);
    bool quitRequested = false;
};

} // namespace VSTGUI
