/*
 * Lets toolkit handlers run on the host's loop. Each registered handler is wrapped in a
 * reference-counted adapter, which is registered with the host and kept in events or timers. On
 * removal, the adapter's handler is cleared before the host is told, so a late host call does
 * nothing. The HostRunLoop itself is freed only when no reference and no registration is left;
 * forget and both unregister paths check this.
 */
#include "Vst3HostRunLoop.h"

#include "base/source/fobject.h"

#include <algorithm>

namespace Steinberg::Vst {

// One descriptor registration with the host's loop; the host calls it back on its GUI thread.
class HostRunLoop::EventAdapter final : public FObject, public Linux::IEventHandler
{
public:
    // The handler is not owned; it is cleared when the registration is removed.
    explicit EventAdapter(VSTGUI::IRunLoop::IEventHandler* handler) : handler(handler) {}

    void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override
    {
        // If the handler unregisters itself, removeRegistration drops the list's reference and the
        // host may drop its own; the guard keeps the adapter alive until this call returns.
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
    // A null host loop gives no adapter at all.
    return hostLoop ? new HostRunLoop(hostLoop) : nullptr;
}

HostRunLoop::HostRunLoop(Linux::IRunLoop* hostLoop) : hostLoop(hostLoop)
{
}

HostRunLoop::~HostRunLoop() = default;

void HostRunLoop::forget()
{
    // Stops at zero, so a surplus forget cannot go negative; the deletion check still runs.
    if (references > 0)
        --references;
    deleteWhenUnused();
}

void HostRunLoop::deleteWhenUnused()
{
    // With references at 0 and one timer left, the adapter lives on; unregisterTimer then removes
    // the timer and this call deletes it.
    if (references == 0 && events.empty() && timers.empty())
        delete this;
}

namespace {

// One registration with the host's loop of a toolkit handler, kept in list while it lasts.
template <class Adapter, class Handler, class HostRegister>
bool addRegistration(std::vector<IPtr<Adapter>>& list, Handler* handler, HostRegister&& hostRegister)
{
    // Duplicates are found by handler pointer, so a second registration of the same handler with
    // another descriptor is refused.
    if (!handler || std::any_of(list.begin(), list.end(), [&](auto& a) { return a->handler == handler; }))
        return false;
    // owned adopts the new reference, so if the host refuses, the adapter is freed on return.
    auto adapter = owned(new Adapter(handler));
    if (hostRegister(adapter.get()) != kResultTrue)
        return false;
    list.push_back(adapter);
    return true;
}

template <class Adapter, class Handler, class HostUnregister>
bool removeRegistration(std::vector<IPtr<Adapter>>& list, Handler* handler, HostUnregister&& hostUnregister)
{
    auto it = std::find_if(list.begin(), list.end(), [&](auto& a) { return a->handler == handler; });
    if (!handler || it == list.end())
        return false;
    // The copy keeps the adapter alive after erase, through the host call.
    IPtr<Adapter> adapter = *it;
    list.erase(it);
    adapter->handler = nullptr; // a call the host still delivers finds no handler
    // The host's answer is not checked; the registration is gone from the list either way.
    hostUnregister(adapter.get());
    return true;
}

} // namespace

bool HostRunLoop::registerEventHandler(int fd, IEventHandler* handler)
{
    return addRegistration(
        events, handler, [&](EventAdapter* adapter) { return hostLoop->registerEventHandler(adapter, fd); });
}

bool HostRunLoop::unregisterEventHandler(IEventHandler* handler)
{
    if (!removeRegistration(events, handler,
                            [&](EventAdapter* adapter) { hostLoop->unregisterEventHandler(adapter); }))
        return false;
    // This may delete this object, so nothing after it may touch members.
    deleteWhenUnused();
    return true;
}

bool HostRunLoop::registerTimer(uint32_t intervalMs, ITimerHandler* handler)
{
    return addRegistration(
        timers, handler, [&](TimerAdapter* adapter) { return hostLoop->registerTimer(adapter, intervalMs); });
}

bool HostRunLoop::unregisterTimer(ITimerHandler* handler)
{
    if (!removeRegistration(timers, handler,
                            [&](TimerAdapter* adapter) { hostLoop->unregisterTimer(adapter); }))
        return false;
    deleteWhenUnused();
    return true;
}

} // namespace Steinberg::Vst
