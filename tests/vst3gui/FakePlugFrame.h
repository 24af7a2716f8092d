#pragma once

// A host's side of an editor view for tests: the IPlugFrame that the view resizes through (and
// that answers with onSize from inside resizeView, as Ardour does), optionally lending a
// Linux::IRunLoop that records registrations and can fire them.

#include "base/source/fobject.h"
#include "pluginterfaces/gui/iplugview.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zubtest {

using namespace Steinberg;

class FakeHostLoop : public FObject, public Linux::IRunLoop
{
public:
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (refuse || !handler)
            return kResultFalse;
        events.push_back({handler, fd});
        return kResultTrue;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        ++unregistrations;
        const auto old = events.size();
        events.erase(
            std::remove_if(events.begin(), events.end(), [&](auto& e) { return e.handler == handler; }),
            events.end());
        return old != events.size() ? kResultTrue : kResultFalse;
    }
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval ms) override
    {
        if (refuse || !handler)
            return kResultFalse;
        timers.push_back({handler, ms});
        return kResultTrue;
    }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override
    {
        ++unregistrations;
        const auto old = timers.size();
        timers.erase(
            std::remove_if(timers.begin(), timers.end(), [&](auto& t) { return t.handler == handler; }),
            timers.end());
        return old != timers.size() ? kResultTrue : kResultFalse;
    }

    // What the host's loop does when a descriptor is readable / a timer is due.
    void fireEvents()
    {
        for (auto e : std::vector<Event>(events))
            e.handler->onFDIsSet(e.fd);
    }
    void fireTimers()
    {
        for (auto t : std::vector<Timer>(timers))
            t.handler->onTimer();
    }

    struct Event
    {
        IPtr<Linux::IEventHandler> handler;
        Linux::FileDescriptor fd;
    };
    struct Timer
    {
        IPtr<Linux::ITimerHandler> handler;
        Linux::TimerInterval ms;
    };
    std::vector<Event> events;
    std::vector<Timer> timers;
    int unregistrations = 0;
    bool refuse = false;

    OBJ_METHODS(FakeHostLoop, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::IRunLoop)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)
};

class FakePlugFrame : public FObject, public IPlugFrame
{
public:
    explicit FakePlugFrame(FakeHostLoop* loop = nullptr) : loop(loop) {}

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid)) {
            ++loopQueries;
            if (!loop) {
                *obj = nullptr;
                return kNoInterface;
            }
            loop->addRef();
            *obj = static_cast<Linux::IRunLoop*>(loop.get());
            return kResultTrue;
        }
        QUERY_INTERFACE(iid, obj, IPlugFrame::iid, IPlugFrame)
        return FObject::queryInterface(iid, obj);
    }
    REFCOUNT_METHODS(FObject)

    // Takes the size asked for (or the size set in answer) and tells the view at once.
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override
    {
        requests.push_back(*newSize);
        ViewRect given = answer.getWidth() > 0 ? answer : *newSize;
        onSizeAnswers.push_back(view->onSize(&given));
        return kResultTrue;
    }

    IPtr<FakeHostLoop> loop;
    int loopQueries = 0;
    std::vector<ViewRect> requests;
    std::vector<tresult> onSizeAnswers; // the view's answer to each onSize from inside resizeView
    ViewRect answer;                    // empty: the host gives what is asked
};

} // namespace zubtest
