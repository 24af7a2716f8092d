#pragma once

// The test host's side of a VST3 editor view on Linux, made to behave as Ardour's: one run loop
// (Linux::IRunLoop) for every view, its descriptors and timers called on the one thread that
// runs it, a descriptor registered a second time refused; and a plug frame (IPlugFrame) that
// lends that loop, resizes the parent X window the view lives in and answers with onSize from
// inside resizeView. The loop runs only while a test turns it (runFor, runUntil), so a test is
// the host's GUI thread: nothing of the plug-in runs behind its back.

#include "base/source/fobject.h"
#include "pluginterfaces/gui/iplugview.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace zubvst3test {

using namespace Steinberg;

class EditorRunLoop : public FObject, public Linux::IRunLoop
{
public:
    EditorRunLoop();
    ~EditorRunLoop() override;

    // Linux::IRunLoop. A null handler, a descriptor that is already registered (by any handler)
    // and a timer of 0 ms are refused with kInvalidArgument; so is a handler registered twice.
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override;
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override;
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler,
                                     Linux::TimerInterval milliseconds) override;
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override;

    // Turns the loop for about milliseconds: due timers, then readable descriptors (a descriptor
    // that reports an error or a hang-up is dropped after its call, as a GLib watch is).
    void runFor(int milliseconds);
    // Turns it until done() holds (checked between turns) or timeoutMs passed; done() at the end.
    bool runUntil(const std::function<bool()>& done, int timeoutMs = 10000);

    size_t getEventHandlerCount() const { return events.size(); }
    size_t getTimerCount() const { return timers.size(); }
    // Registrations refused so far (a second registration of a descriptor among them).
    int getRefusedCount() const { return refused; }
    // Calls of the plug-in's handlers made on another thread than the one that made the loop.
    int getCallsOffThread() const { return callsOffThread; }
    int getCallCount() const { return calls; }

    OBJ_METHODS(EditorRunLoop, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::IRunLoop)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    struct Event
    {
        IPtr<Linux::IEventHandler> handler;
        Linux::FileDescriptor fd;
    };
    struct Timer
    {
        IPtr<Linux::ITimerHandler> handler;
        Linux::TimerInterval interval;
        uint64_t due;
    };
    void turn(int maxWaitMs);
    void noteCall();

    std::vector<Event> events;
    std::vector<Timer> timers;
    std::thread::id owner;
    int refused = 0;
    int callsOffThread = 0;
    int calls = 0;
};

class EditorPlugFrame : public FObject, public IPlugFrame
{
public:
    // loop: lent to every view that asks (may be null: a host without a loop). connection and
    // parent: the X window the view is attached to, resized with the view (parent 0: none).
    EditorPlugFrame(EditorRunLoop* loop, xcb_connection_t* connection, xcb_window_t parent);

    // The parent window takes the size, then the view hears it, from inside this call.
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    REFCOUNT_METHODS(FObject)

    void setParent(xcb_window_t window) { parent = window; }
    const std::vector<ViewRect>& getRequests() const { return requests; }

private:
    IPtr<EditorRunLoop> loop;
    xcb_connection_t* connection;
    xcb_window_t parent;
    std::vector<ViewRect> requests;
};

} // namespace zubvst3test
