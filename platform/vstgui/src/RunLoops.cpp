/*
 * TimerListRunLoop keeps descriptors and timers in vectors and stamps each entry with a fresh
 * serial. A copied entry can then be matched against the live list after handlers have changed it.
 * runDueTimers fires the timers whose time has come, and handleEvents polls the descriptors for
 * input and calls their handlers. IdleRunLoop makes one pass without waiting on each idle call.
 * PollRunLoop waits in poll until the next timer is due, and run repeats that until quitRequested
 * is set.
 */
#include "vstgui/RunLoops.h"

#include "vstgui/CVSTGUITimer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <poll.h>

namespace VSTGUI {

// Each descriptor and each handler may be registered only once.
bool TimerListRunLoop::registerEventHandler(int fd, IEventHandler* handler)
{
    if (fd < 0 || !handler)
        return false;
    for (const EventEntry& e : events)
        if (e.fd == fd || e.handler == handler)
            return false;
    events.push_back({fd, handler, ++serial});
    return true;
}

bool TimerListRunLoop::unregisterEventHandler(IEventHandler* handler)
{
    const auto it =
        std::find_if(events.begin(), events.end(), [&](const EventEntry& e) { return e.handler == handler; });
    if (it == events.end())
        return false;
    events.erase(it);
    return true;
}

bool TimerListRunLoop::registerTimer(uint32_t intervalMs, ITimerHandler* handler)
{
    if (!handler)
        return false;
    for (const TimerEntry& t : timers)
        if (t.handler == handler)
            return false;
    // The interval is at least 1 ms. lastRun starts at registration, so the first call comes one
    // interval later unless the handler reports its own due time.
    timers.push_back({handler, std::max<uint32_t>(intervalMs, 1), monotonicMilliseconds(), ++serial});
    return true;
}

bool TimerListRunLoop::unregisterTimer(ITimerHandler* handler)
{
    const auto it =
        std::find_if(timers.begin(), timers.end(), [&](const TimerEntry& t) { return t.handler == handler; });
    if (it == timers.end())
        return false;
    timers.erase(it);
    return true;
}

// A non-zero nextDueMs from the handler takes precedence over lastRun + interval.
uint64_t TimerListRunLoop::dueOf(const TimerEntry& t) const
{
    const uint64_t known = t.handler->nextDueMs();
    return known != 0 ? known : t.lastRun + t.interval;
}

uint64_t TimerListRunLoop::nextDue() const
{
    uint64_t due = UINT64_MAX;
    for (const TimerEntry& t : timers)
        due = std::min(due, dueOf(t));
    return due;
}

void TimerListRunLoop::runDueTimers(uint64_t nowMs)
{
    // A copy, since handlers may change the list; each entry is looked up again before its call.
    const std::vector<TimerEntry> snapshot = timers;
    for (const TimerEntry& s : snapshot) {
        const auto it = std::find_if(timers.begin(), timers.end(),
                                     [&](const TimerEntry& t) { return t.serial == s.serial; });
        // A timer removed during this pass is skipped. One re-registered during the pass has a new
        // serial, so it is skipped too. lastRun is set before onTimer, so the handler sees itself
        // as already run.
        if (it == timers.end() || dueOf(*it) > nowMs)
            continue;
        it->lastRun = nowMs;
        s.handler->onTimer();
    }
}

bool TimerListRunLoop::stillRegistered(const EventEntry& e) const
{
    return std::any_of(events.begin(), events.end(),
                       [&](const EventEntry& o) { return o.serial == e.serial; });
}

bool TimerListRunLoop::handleEvents(int timeoutMs)
{
    const std::vector<EventEntry> snapshot = events;
    std::vector<pollfd> fds;
    fds.reserve(snapshot.size());
    for (const EventEntry& e : snapshot)
        fds.push_back({e.fd, POLLIN, 0});
    // A negative timeout makes poll wait without limit.
    const int ready = poll(fds.data(), fds.size(), timeoutMs);
    // An interrupted poll counts as a normal turn. Any other error returns false, which ends
    // run().
    if (ready < 0)
        return errno == EINTR;
    for (size_t i = 0; i < fds.size() && ready > 0; ++i) {
        // Skips descriptors whose handler was unregistered by an earlier handler in this pass.
        if (!fds[i].revents || !stillRegistered(snapshot[i]))
            continue;
        if (fds[i].revents & POLLNVAL) {
            // Closed without being unregistered: it would be reported again on every turn.
            std::fprintf(stderr, "RunLoop: descriptor %d was closed while registered; dropped\n", fds[i].fd);
            unregisterEventHandler(snapshot[i].handler);
            continue;
        }
        snapshot[i].handler->onEvent();
    }
    return true;
}

// Timers run first, then any pending input is handled without waiting.
void IdleRunLoop::idle()
{
    runDueTimers(monotonicMilliseconds());
    handleEvents(0);
}

bool PollRunLoop::turn(int maxWaitMs)
{
    const uint64_t now = monotonicMilliseconds();
    runDueTimers(now);
    // Checked after the timers, since a timer handler may ask to quit.
    if (quitRequested)
        return true;
    const uint64_t due = nextDue();
    // Example: now 1000, due 1050 and maxWaitMs 20 give a wait of 20. With no timers and maxWaitMs
    // -1, the wait is -1, meaning no limit.
    int64_t wait = due == UINT64_MAX ? -1 : int64_t(due > now ? due - now : 0);
    if (maxWaitMs >= 0 && (wait < 0 || wait > maxWaitMs))
        wait = maxWaitMs;
    // Timers due "now" after the run above (a handler that knows no better) wait 1 ms, so that a
    // handler answering a past time cannot make the loop spin.
    if (wait == 0 && due != UINT64_MAX && due <= now)
        wait = 1;
    // Capped at one hour so the value fits poll's int timeout.
    return handleEvents(int(std::min<int64_t>(wait, 60 * 60 * 1000)));
}

void PollRunLoop::runOnce(int maxWaitMs)
{
    turn(maxWaitMs);
}

bool PollRunLoop::run()
{
    while (!quitRequested)
        if (!turn(-1))
            return false;
    // Reset so that run() can be called again after quitting.
    quitRequested = false;
    return true;
}

} // namespace VSTGUI
