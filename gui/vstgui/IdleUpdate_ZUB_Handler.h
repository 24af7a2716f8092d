#pragma once

// The shared idle of one plug-in library: one 33 ms timer that gives every open editor window of
// every instance an idle tick, in the order the windows opened, after the VST3 SDK's deferred
// change notifications have been delivered. The list of open windows is gOpenEditors
// (ZUBGuiGlobals.h): a window is in it from the end of its open to the start of its close.
//
// The handler is made by the first window wrapper (ZUBVSTGUIEditorWrapperV2::getIdleUpdateHandler)
// and released when the library unloads, before anything the library set up while it loaded. Its
// timer runs on the toolkit's timer scheduler while at least one window is open: on Linux nothing
// drives the toolkit's timers without an open window (the host's run loop is lent to a window, a
// VST 2.4 host idles an open editor only), and so no toolkit timer outlives the windows into the
// library's unload.
// Threads: GUI thread only.

#include "Vst3Timer.h"

namespace Quendra {

class IdleUpdate_ZUB_Handler : public Steinberg::FObject, public Steinberg::ITimerCallback
{
public:
    // Period of the shared timer.
    static constexpr Steinberg::uint32 kPeriodMs = 33;

    IdleUpdate_ZUB_Handler();
    // Releases the timer, which stops it.
    ~IdleUpdate_ZUB_Handler() override;

    // [GUI thread] One shared tick: the SDK's deferred notifications, then onIdle of every window
    // that was open when the tick began and is still open, in list order. A window that an idle
    // tick opens waits for the next tick; one that it closes is not visited; none is visited
    // twice.
    void onTimer(Steinberg::Timer* timer) override;

    // [GUI thread] gOpenEditors changed: the timer starts when the first window is listed and
    // ends when the last one leaves.
    void onOpenEditorsChanged();

    // The running timer, null while no window is open or when it could not be made.
    Steinberg::Timer* getTimer() const { return timer; }

    OBJ_METHODS(IdleUpdate_ZUB_Handler, FObject)

private:
    Steinberg::Timer* timer = nullptr; // one reference
};

} // namespace Quendra
