/*
 * Wraps each descriptor or timer the toolkit registers in its own adapter, registers that adapter
 * with the host's loop and keeps it in a list through shared pointers. A host callback enters the
 * adapter, claims the GUI thread, takes the product lock and forwards to the toolkit's handler.
 * Unregistering clears the adapter's handler before the host is told, and the destructor drains
 * both lists the same way.
 */
#include "ZUB_AAX_HostRunLoop.h"

#include "ZUB_AAX_Threads.h"

#include <algorithm>
#include <mutex>

// One descriptor registration with the host's loop.
struct ZUB_AAX_HostRunLoop::EventAdapter final : AAX_IRunLoop::IEventHandler,
                                                 std::enable_shared_from_this<EventAdapter>
{
    explicit EventAdapter(VSTGUI::IRunLoop::IEventHandler* h) : handler(h) {}
    void OnEvent(int) override
    {
        // This works only because the adapter is owned by a shared_ptr, which addRegistration
        // builds with make_shared.
        const std::shared_ptr<EventAdapter> keep = shared_from_this(); // the handler may unregister itself
        ZUB_AAX_GUIThread::claim();
        // Input may change the product side (a preset picked, a knob moved): it waits for a host
        // thread's chunk or update to end.
        const std::lock_guard<std::recursive_mutex> lock(ZUB_AAX_ProductLock::mutex());
        if (handler)
            handler->onEvent();
    }
    VSTGUI::IRunLoop::IEventHandler* handler;
};

struct ZUB_AAX_HostRunLoop::TimerAdapter final : AAX_IRunLoop::ITimerHandler,
                                                 std::enable_shared_from_this<TimerAdapter>
{
    explicit TimerAdapter(VSTGUI::IRunLoop::ITimerHandler* h) : handler(h) {}
    void OnTimer() override
    {
        const std::shared_ptr<TimerAdapter> keep = shared_from_this();
        ZUB_AAX_GUIThread::claim();
        // A timer never waits: while a host thread works on the product side it skips a turn.
        const std::unique_lock<std::recursive_mutex> lock(ZUB_AAX_ProductLock::mutex(), std::try_to_lock);
        if (handler && lock.owns_lock())
            handler->onTimer();
    }
    VSTGUI::IRunLoop::ITimerHandler* handler;
};

namespace {

template <class Adapter, class Handler, class HostRegister>
bool addRegistration(std::vector<std::shared_ptr<Adapter>>& list, Handler* handler,
                     HostRegister&& hostRegister)
{
    // A handler already listed is refused, so each toolkit handler has exactly one host
    // registration.
    if (!handler || std::any_of(list.begin(), list.end(), [&](auto& a) { return a->handler == handler; }))
        return false;
    auto adapter = std::make_shared<Adapter>(handler);
    // The adapter is listed only after the host accepts it. On refusal it is destroyed here and
    // nothing is kept.
    if (hostRegister(adapter.get()) != AAX_SUCCESS)
        return false;
    list.push_back(std::move(adapter));
    return true;
}

template <class Adapter, class Handler, class HostUnregister>
bool removeRegistration(std::vector<std::shared_ptr<Adapter>>& list, Handler* handler,
                        HostUnregister&& hostUnregister)
{
    auto it = std::find_if(list.begin(), list.end(), [&](auto& a) { return a->handler == handler; });
    if (!handler || it == list.end())
        return false;
    // The local reference keeps the adapter alive through the host call, even after the list drops
    // it.
    const std::shared_ptr<Adapter> adapter = *it;
    list.erase(it);
    adapter->handler = nullptr; // a call the host still delivers finds no handler
    hostUnregister(adapter.get());
    return true;
}

} // namespace

ZUB_AAX_HostRunLoop::ZUB_AAX_HostRunLoop(AAX_IRunLoop* loop) : hostLoop(loop)
{
}

ZUB_AAX_HostRunLoop::~ZUB_AAX_HostRunLoop()
{
    // Each unregister erases the last entry, so the loops end. Listed handlers are never null,
    // because addRegistration refuses a null one.
    while (!events.empty())
        unregisterEventHandler(events.back()->handler);
    while (!timers.empty())
        unregisterTimer(timers.back()->handler);
}

bool ZUB_AAX_HostRunLoop::registerEventHandler(int fd, IEventHandler* handler)
{
    // Without a host loop nothing is ever registered, so the lists stay empty. The unregister
    // calls do not check the loop, and they never reach it.
    if (!hostLoop)
        return false;
    return addRegistration(
        events, handler, [&](EventAdapter* adapter) { return hostLoop->RegisterEventHandler(fd, adapter); });
}

bool ZUB_AAX_HostRunLoop::unregisterEventHandler(IEventHandler* handler)
{
    return removeRegistration(events, handler,
                              [&](EventAdapter* adapter) { hostLoop->UnregisterEventHandler(adapter); });
}

bool ZUB_AAX_HostRunLoop::registerTimer(uint32_t intervalMs, ITimerHandler* handler)
{
    if (!hostLoop)
        return false;
    return addRegistration(
        timers, handler, [&](TimerAdapter* adapter) { return hostLoop->RegisterTimer(intervalMs, adapter); });
}

bool ZUB_AAX_HostRunLoop::unregisterTimer(ITimerHandler* handler)
{
    return removeRegistration(timers, handler,
                              [&](TimerAdapter* adapter) { hostLoop->UnregisterTimer(adapter); });
}
