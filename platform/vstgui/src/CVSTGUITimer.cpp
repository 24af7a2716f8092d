/*
 * Keeps one process-wide list of running timers and fires them from processTimers, which is given
 * the current time in milliseconds. A timer joins the list on start() with a due time of the timer
 * clock plus its period, and leaves it on stop() or destruction. Equal due times fire in start
 * order. While a timer fires, the shared clock reads that timer's due time, so a restart from
 * inside its callback is scheduled from that time.
 */
#include "vstgui/CVSTGUITimer.h"

#include <algorithm>
#include <ctime>
#include <vector>

namespace VSTGUI {

const char* const kMsgTimer = "timer fired";

namespace {

struct Entry
{
    CVSTGUITimer* timer;
    uint64_t due;
    uint64_t order; // start order: ties fire in it
};

std::vector<Entry> gTimers;
uint64_t gNow = 0;
uint64_t gOrder = 0;
bool gMonotonic = false;

void removeTimer(const CVSTGUITimer* timer)
{
    gTimers.erase(
        std::remove_if(gTimers.begin(), gTimers.end(), [timer](const Entry& e) { return e.timer == timer; }),
        gTimers.end());
}

} // namespace

// A period of 0 becomes 1 ms. With 0 the due time would never pass nowMs, and processTimers would
// never leave its loop.
CVSTGUITimer::CVSTGUITimer(CBaseObject* t, uint32_t ms, bool doStart) : target(t), fireTime(ms ? ms : 1)
{
    if (doStart)
        start();
}

CVSTGUITimer::CVSTGUITimer(Callback cb, uint32_t ms, bool doStart)
    : callback(std::move(cb)), fireTime(ms ? ms : 1)
{
    if (doStart)
        start();
}

CVSTGUITimer::~CVSTGUITimer()
{
    removeTimer(this);
}

bool CVSTGUITimer::start()
{
    // Removing first keeps one entry per timer, so restarting reschedules the timer instead of
    // adding a second entry.
    removeTimer(this);
    gTimers.push_back({this, getTimerClock() + fireTime, gOrder++});
    running = true;
    return true;
}

bool CVSTGUITimer::stop()
{
    removeTimer(this);
    const bool wasRunning = running;
    running = false;
    return wasRunning;
}

bool CVSTGUITimer::setFireTime(uint32_t ms)
{
    fireTime = ms ? ms : 1;
    if (running)
        start();
    return true;
}

void CVSTGUITimer::fire()
{
    SharedPointer<CVSTGUITimer> guard(this);
    if (callback)
        callback(this);
    else if (target)
        target->notify(this, kMsgTimer);
}

void processTimers(uint64_t nowMs, bool catchUp)
{
    // The clock never runs backwards: an earlier nowMs counts as the last time seen.
    if (nowMs < gNow)
        nowMs = gNow;
    for (;;) {
        // The scan restarts after each firing, since a callback may start, stop or destroy timers
        // and so change the list.
        auto next = gTimers.end();
        for (auto it = gTimers.begin(); it != gTimers.end(); ++it)
            if (it->due <= nowMs && (next == gTimers.end() || it->due < next->due ||
                                     (it->due == next->due && it->order < next->order)))
                next = it;
        if (next == gTimers.end())
            break;
        CVSTGUITimer* timer = next->timer;
        // With catch-up, a late timer fires once per missed period: period 10, due 100 and nowMs
        // 135 fire at 100, 110, 120 and 130, with the next due at 140. Without catch-up it fires
        // once and is next due at 145.
        if (catchUp) {
            gNow = next->due;
            next->due += timer->getFireTime();
        } else {
            gNow = nowMs;
            next->due = nowMs + timer->getFireTime();
        }
        timer->fire();
    }
    gNow = nowMs;
}

uint64_t getTimerClock()
{
    return gMonotonic ? std::max(gNow, monotonicMilliseconds()) : gNow;
}

uint64_t nextTimerDue()
{
    uint64_t due = kNoTimerDue;
    for (const Entry& e : gTimers)
        due = std::min(due, e.due);
    return due;
}

uint64_t monotonicMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
}

void useMonotonicTimerClock(bool on)
{
    gMonotonic = on;
}

} // namespace VSTGUI
