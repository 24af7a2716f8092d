#include "Vst3HostRunLoop.h"

#include "base/source/fobject.h"

#include <algorithm>

namespace Steinberg::Vst {

// One descriptor registration with the host's loop; the host calls it back on its GUI thread.
class HostRunLoop::EventAdapter final : public FObject, public Linux::IEventHandler
{
public:
    explicit EventAdapter(VSTGUI::IRunLoop::IEventHandler* handler) : handler(handler) {}

    void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override
    {
        IPtr<EventAdapter> guard(this); // the handler may unregister itself
        if (handler)
            handler->onEvent();
    }

    VSTGUI::IRunLoop::IEventHandler* handler;

    OBJ_METHODS(EventAdapter, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::IEventHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)
};

class HostRunLoop::TimerAdapter final : public FObject, public Linux::ITimerHandler
{
public:
    explicit TimerAdapter(VSTGUI::IRunLoop::ITimerHandler* handler) : handler(handler) {}

    void PLUGIN_API onTimer() override
    {
        IPtr<TimerAdapter> guard(this); // the handler may unregister itself
        if (handler)
            handler->onTimer();
    }

    VSTGUI::IRunLoop::ITimerHandler* handler;

    OBJ_METHODS(TimerAdapter, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::ITimerHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)
};

HostRunLoop* HostRunLoop::create(Linux::IRunLoop* hostLoop)
{
    return hostLoop ? new HostRunLoop(hostLoop) : nullptr;
}

HostRunLoop::HostRunLoop(Linux::IRunLoop* hostLoop) : hostLoop(hostLoop)
{
}

HostRunLoop::~HostRunLoop() = default;

void HostRunLoop::forget()
{
    if (references > 0)
        --references;
    deleteWhenUnused();
}

void HostRunLoop::deleteWhenUnused()
{
    if (references == 0 && events.empty() && timers.empty())
        delete this;
}

bool HostRunLoop::registerEventHandler(int fd, IEventHandler* handler)
{
    if (!handler || std::any_of(events.begin(), events.end(), [&](auto& e) { return e->handler == handler; }))
        return false;
    auto adapter = owned(new EventAdapter(handler));
    if (hostLoop->registerEventHandler(adapter, fd) != kResultTrue)
        return false;
    events.push_back(adapter);
    return true;
}

bool HostRunLoop::unregisterEventHandler(IEventHandler* handler)
{
    auto it = std::find_if(events.begin(), events.end(), [&](auto& e) { return e->handler == handler; });
    if (!handler || it == events.end())
        return false;
    IPtr<EventAdapter> adapter = *it;
    events.erase(it);
    adapter->handler = nullptr;
    hostLoop->unregisterEventHandler(adapter);
    deleteWhenUnused();
    return true;
}

bool HostRunLoop::registerTimer(uint32_t intervalMs, ITimerHandler* handler)
{
    if (!handler || std::any_of(timers.begin(), timers.end(), [&](auto& t) { return t->handler == handler; }))
        return false;
    auto adapter = owned(new TimerAdapter(handler));
    if (hostLoop->registerTimer(adapter, intervalMs) != kResultTrue)
        return false;
    timers.push_back(adapter);
    return true;
}

bool HostRunLoop::unregisterTimer(ITimerHandler* handler)
{
    auto it = std::find_if(timers.begin(), timers.end(), [&](auto& t) { return t->handler == handler; });
    if (!handler || it == timers.end())
        return false;
    IPtr<TimerAdapter> adapter = *it;
    timers.erase(it);
    adapter->handler = nullptr;
    hostLoop->unregisterTimer(adapter);
    deleteWhenUnused();
    return true;
}

} // namespace Steinberg::Vst
