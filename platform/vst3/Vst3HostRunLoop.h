#pragma once

// The host's Linux::IRunLoop (what a VST3 host offers through its IPlugFrame) seen as the GUI
// toolkit's VSTGUI::IRunLoop, which a frame is handed when it opens: every descriptor and timer
// the toolkit registers becomes a registration of its own with the host's loop.
//
// The toolkit's native backend registers once per library and removes its registrations when the
// last window closes, possibly through the loop of a window that has gone meanwhile: so the
// adapter lives as long as anyone holds it or anything is registered through it, and it keeps a
// reference to the host's loop for as long.
// Threads: GUI thread only (the host runs its loop's callbacks there).

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "vstgui/RunLoop.h"

#include <cstddef>
#include <vector>

namespace Steinberg::Vst {

class HostRunLoop final : public VSTGUI::IRunLoop
{
public:
    // [GUI thread] A new adapter over hostLoop (not null) with one reference for the caller.
    static HostRunLoop* create(Linux::IRunLoop* hostLoop);

    HostRunLoop(const HostRunLoop&) = delete;
    HostRunLoop& operator=(const HostRunLoop&) = delete;

    void remember() { ++references; }
    // Drops a reference; the adapter goes once no reference and no registration is left.
    void forget();

    // VSTGUI::IRunLoop. A handler registered twice, a null handler or a refusal of the host's
    // loop answers false.
    bool registerEventHandler(int fd, IEventHandler* handler) override;
    bool unregisterEventHandler(IEventHandler* handler) override;
    bool registerTimer(uint32_t intervalMs, ITimerHandler* handler) override;
    bool unregisterTimer(ITimerHandler* handler) override;

    Linux::IRunLoop* getHostLoop() const { return hostLoop; }
    size_t getRegistrationCount() const { return events.size() + timers.size(); }

private:
    class EventAdapter;
    class TimerAdapter;

    explicit HostRunLoop(Linux::IRunLoop* hostLoop);
    ~HostRunLoop() override;
    void deleteWhenUnused();

    IPtr<Linux::IRunLoop> hostLoop;
    std::vector<IPtr<EventAdapter>> events;
    std::vector<IPtr<TimerAdapter>> timers;
    int references = 1;
};

} // namespace Steinberg::Vst
