/*
 * Implements the test host's Linux run loop and plug frame. The plug-in registers descriptors and
 * timers with the loop. A test turns the loop with runFor or runUntil, which call due timers and
 * then poll the descriptors on the test's own thread, counting each call and any made off the
 * creating thread. The plug frame lends that loop through queryInterface. On resizeView it records
 * the size, resizes the parent X window and then calls the view's onSize.
 */
#include "Vst3EditorHost.h"

#include <poll.h>

#include <algorithm>
#include <chrono>

namespace zubvst3test {

namespace {

uint64_t nowMs()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

EditorRunLoop::EditorRunLoop() : owner(std::this_thread::get_id())
{
}

EditorRunLoop::~EditorRunLoop() = default;

tresult PLUGIN_API EditorRunLoop::registerEventHandler(Linux::IEventHandler* handler,
                                                       Linux::FileDescriptor fd)
{
    // Each descriptor has one handler and each handler one descriptor, so unregisterEventHandler
    // removes at most one entry.
    const bool taken = std::any_of(events.begin(), events.end(),
                                   [&](const Event& e) { return e.fd == fd || e.handler == handler; });
    if (!handler || taken) {
        ++refused;
        return kInvalidArgument;
    }
    events.push_back(Event{handler, fd});
    return kResultTrue;
}

tresult PLUGIN_API EditorRunLoop::unregisterEventHandler(Linux::IEventHandler* handler)
{
    const auto it =
        std::find_if(events.begin(), events.end(), [&](const Event& e) { return e.handler == handler; });
    if (it == events.end())
        return kInvalidArgument;
    events.erase(it);
    return kResultTrue;
}

tresult PLUGIN_API EditorRunLoop::registerTimer(Linux::ITimerHandler* handler,
                                                Linux::TimerInterval milliseconds)
{
    const bool taken =
        std::any_of(timers.begin(), timers.end(), [&](const Timer& t) { return t.handler == handler; });
    if (!handler || milliseconds == 0 || taken) {
        ++refused;
        return kInvalidArgument;
    }
    // The first call comes one interval after registration, not at once.
    timers.push_back(Timer{handler, milliseconds, nowMs() + milliseconds});
    return kResultTrue;
}

tresult PLUGIN_API EditorRunLoop::unregisterTimer(Linux::ITimerHandler* handler)
{
    const auto it =
        std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.handler == handler; });
    if (it == timers.end())
        return kInvalidArgument;
    timers.erase(it);
    return kResultTrue;
}

void EditorRunLoop::noteCall()
{
    ++calls;
    if (std::this_thread::get_id() != owner)
        ++callsOffThread;
}

void EditorRunLoop::turn(int maxWaitMs)
{
    // Timers first, each handler once per turn; a handler may unregister itself or others.
    const uint64_t now = nowMs();
    // A copy is iterated because onTimer may add or remove timers. Each entry is looked up again
    // so a timer removed this turn is skipped. A timer added this turn waits for the next one.
    for (const Timer& timer : std::vector<Timer>(timers)) {
        auto it = std::find_if(timers.begin(), timers.end(),
                               [&](const Timer& t) { return t.handler == timer.handler; });
        if (it == timers.end() || it->due > now)
            continue;
        // Rescheduled from this turn's time before the call, so a late turn calls a timer once,
        // not once per missed interval.
        it->due = now + it->interval;
        // The reference keeps the handler alive if it unregisters itself in onTimer.
        IPtr<Linux::ITimerHandler> handler = timer.handler;
        noteCall();
        handler->onTimer();
    }

    int wait = maxWaitMs;
    const uint64_t after = nowMs();
    for (const Timer& timer : timers)
        wait = std::min<int>(wait, timer.due > after ? int(timer.due - after) : 0);
    std::vector<pollfd> fds;
    for (const Event& e : events)
        fds.push_back(pollfd{e.fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), std::max(wait, 0)) <= 0)
        return;
    for (const pollfd& p : fds) {
        if (!p.revents)
            continue;
        auto it = std::find_if(events.begin(), events.end(), [&](const Event& e) { return e.fd == p.fd; });
        if (it == events.end())
            continue; // unregistered by an earlier call of this turn
        IPtr<Linux::IEventHandler> handler = it->handler;
        noteCall();
        handler->onFDIsSet(p.fd);
        // Without dropping it, poll would report an errored or hung-up descriptor on every turn.
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
            std::erase_if(events, [&](const Event& e) { return e.fd == p.fd; });
    }
}

void EditorRunLoop::runFor(int milliseconds)
{
    const uint64_t end = nowMs() + uint64_t(std::max(milliseconds, 0));
    // Each turn waits at most the time left, so runFor(0) turns nothing.
    for (uint64_t now = nowMs(); now < end; now = nowMs())
        turn(int(end - now));
}

bool EditorRunLoop::runUntil(const std::function<bool()>& done, int timeoutMs)
{
    const uint64_t end = nowMs() + uint64_t(timeoutMs);
    while (!done()) {
        // done() is asked once more on timeout, so a condition met by the last turn still counts.
        if (nowMs() >= end)
            return done();
        turn(10);
    }
    return true;
}

EditorPlugFrame::EditorPlugFrame(EditorRunLoop* loop, xcb_connection_t* connection, xcb_window_t parent)
    : loop(loop), connection(connection), parent(parent)
{
}

tresult PLUGIN_API EditorPlugFrame::resizeView(IPlugView* view, ViewRect* newSize)
{
    if (!view || !newSize)
        return kInvalidArgument;
    requests.push_back(*newSize);
    if (connection && parent) {
        const uint32_t size[] = {uint32_t(newSize->getWidth()), uint32_t(newSize->getHeight())};
        // XCB takes values in mask-bit order, width before height. The flush sends the resize
        // before onSize reaches the view.
        xcb_configure_window(connection, parent, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        xcb_flush(connection);
    }
    return view->onSize(newSize);
}

tresult PLUGIN_API EditorPlugFrame::queryInterface(const TUID iid, void** obj)
{
    if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid)) {
        if (!loop) {
            *obj = nullptr;
            return kNoInterface;
        }
        // The caller gets its own reference to the loop.
        loop->addRef();
        *obj = static_cast<Linux::IRunLoop*>(loop.get());
        return kResultTrue;
    }
    QUERY_INTERFACE(iid, obj, IPlugFrame::iid, IPlugFrame)
    return FObject::queryInterface(iid, obj);
}

} // namespace zubvst3test
