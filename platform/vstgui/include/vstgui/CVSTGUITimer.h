#pragma once

// Timers of the toolkit. A running timer fires every period: it sends kMsgTimer to its target's
// notify() or calls its callback. Timers fire on the GUI thread from processTimers(): a native
// window's backend calls it from the run loop the frame was opened with (RunLoop.h), the
// headless backend from Headless::advanceTime. nextTimerDue() tells a loop how long it may sleep.
//
// The toolkit clock counts milliseconds. It is driven by hand (the last time given to
// processTimers) until a native window switches it to the monotonic clock
// (useMonotonicTimerClock), so that a timer started between two loop turns counts its first
// period from the real time.

#include "vstgui/VSTGUIBase.h"

#include <cstdint>
#include <functional>

namespace VSTGUI {

// Message of a timer expiry ("timer fired"); compare by address.
extern const char* const kMsgTimer;

class CVSTGUITimer : public CBaseObject
{
public:
    using Callback = std::function<void(CVSTGUITimer*)>;

    // target is not remembered: it must outlive the timer or stop it first.
    CVSTGUITimer(CBaseObject* target, uint32_t fireTimeMs = 100, bool doStart = false);
    CVSTGUITimer(Callback callback, uint32_t fireTimeMs = 100, bool doStart = true);
    ~CVSTGUITimer() override;

    // The first expiry comes one period after start. start() on a running timer restarts it.
    bool start();
    bool stop();
    bool isRunning() const { return running; }
    // A period of 0 counts as 1 ms; a running timer restarts with the new period.
    bool setFireTime(uint32_t ms);
    uint32_t getFireTime() const { return fireTime; }

    // Delivers one expiry now (what processTimers does for a due timer).
    void fire();

private:
    CBaseObject* target = nullptr;
    Callback callback;
    uint32_t fireTime;
    bool running = false;
};

// Fires every running timer whose time has come at nowMs (the toolkit clock, milliseconds).
// With catchUp, a timer that missed several periods fires once per period, in time order with the
// others; without it, once. Timers started or stopped by a callback are handled safely.
void processTimers(uint64_t nowMs, bool catchUp = false);
// The toolkit clock: the time last given to processTimers, or the monotonic time when that is
// later and the monotonic clock is in use.
uint64_t getTimerClock();

// No running timer.
inline constexpr uint64_t kNoTimerDue = UINT64_MAX;
// The toolkit-clock time at which the earliest running timer is due, kNoTimerDue without one.
uint64_t nextTimerDue();

// CLOCK_MONOTONIC in milliseconds.
uint64_t monotonicMilliseconds();
// From now on timers start from max(last processTimers time, monotonic time). Native backends
// turn it on once; the headless tests leave it off and drive the clock by hand.
void useMonotonicTimerClock(bool on);

} // namespace VSTGUI
