#include "Vst3Timer.h"

#include "vstgui/CVSTGUITimer.h"

namespace Steinberg {

namespace {

class ToolkitTimer final : public Timer
{
public:
    ToolkitTimer(ITimerCallback* callback, uint32 milliseconds) : callback(callback)
    {
        timer = VSTGUI::owned(
            new VSTGUI::CVSTGUITimer([this](VSTGUI::CVSTGUITimer*) { fire(); }, milliseconds, true));
    }
    ~ToolkitTimer() override { stop(); }

    void stop() override
    {
        callback = nullptr;
        if (timer)
            timer->stop();
    }

private:
    void fire()
    {
        // The callback may release this timer (a window that closes during the tick releases the
        // shared timer with it): keep it alive until the call returns.
        IPtr<Timer> guard(this);
        if (callback)
            callback->onTimer(this);
    }

    ITimerCallback* callback;
    VSTGUI::SharedPointer<VSTGUI::CVSTGUITimer> timer;
};

} // namespace

Timer* Timer::create(ITimerCallback* callback, uint32 milliseconds)
{
    if (!callback || milliseconds == 0)
        return nullptr;
    return new ToolkitTimer(callback, milliseconds);
}

} // namespace Steinberg
