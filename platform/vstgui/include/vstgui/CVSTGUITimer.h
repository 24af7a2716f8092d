#pragma once

// Timers of the toolkit. A running timer fires every period: it sends kMsgTimer to its target's
// notify() or calls its callback. Timers fire on the GUI thread from processTimers(), which the
// backend's run loop calls (the headless backend from Headless::advanceTime).

#include "vstgui/VSTGUIBase.h"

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
// The toolkit clock as last given to processTimers.
uint64_t getTimerClock();

} // namespace VSTGUI
