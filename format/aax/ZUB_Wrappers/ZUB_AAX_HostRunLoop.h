#pragma once

// The run loop an AAX host lends with an X11 view container (AAX_IRunLoop) seen as the GUI
// toolkit's VSTGUI::IRunLoop, which the editor's frame is opened with: every descriptor and timer
// the toolkit registers becomes a registration of its own with the host's loop, and goes with
// the adapter at the latest. The callbacks run under the product lock (ZUB_AAX_Threads.h): input
// waits for it, a timer skips its turn while a host thread holds it.
// Threads: the host's GUI thread (the host runs its loop's callbacks there).

#include "AAX_IHost.h"

#include "vstgui/RunLoop.h"

#include <memory>
#include <vector>

class ZUB_AAX_HostRunLoop final : public VSTGUI::IRunLoop
{
public:
    explicit ZUB_AAX_HostRunLoop(AAX_IRunLoop* hostLoop);
    // Takes back from the host's loop whatever is still registered through this adapter.
    ~ZUB_AAX_HostRunLoop() override;
    ZUB_AAX_HostRunLoop(const ZUB_AAX_HostRunLoop&) = delete;
    ZUB_AAX_HostRunLoop& operator=(const ZUB_AAX_HostRunLoop&) = delete;

    // A null or twice registered handler, or a refusal of the host's loop, answers false.
    bool registerEventHandler(int fd, IEventHandler* handler) override;
    bool unregisterEventHandler(IEventHandler* handler) override;
    bool registerTimer(uint32_t intervalMs, ITimerHandler* handler) override;
    bool unregisterTimer(ITimerHandler* handler) override;

    AAX_IRunLoop* getHostLoop() const { return hostLoop; }
    size_t getRegistrationCount() const { return events.size() + timers.size(); }

private:
    struct EventAdapter;
    struct TimerAdapter;

    AAX_IRunLoop* hostLoop;
    // Shared: a callback running when its handler is unregistered keeps its adapter alive.
    std::vector<std::shared_ptr<EventAdapter>> events;
    std::vector<std::shared_ptr<TimerAdapter>> timers;
};
