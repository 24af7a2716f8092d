#pragma once

// A program's hold on the toolkit's connection to the X display.
//
// A plug-in's windows share one connection per library, made with the first window and closed
// after the last, so that nothing of ours stays in a host's process while no editor is open. A
// program of our own keeps one connection for its whole life instead: a display server that
// resets when its last client leaves (Xvfb's default) would otherwise be resetting when the
// program's next window connects. While held, the connection is registered with the hold's run
// loop (the loop of the program's windows) and the hold's owner hears when it breaks (the server
// went away), which the toolkit otherwise only reports on standard error.
//
// Use: DisplayConnectionHold display; std::string why;
//      if (!display.acquire(loop, [&] { loop.quit(); }, why)) { report why; end }
//      ... open and close windows with loop ...; display.release() (or let it go out of scope).
// Threads: GUI thread only, like the whole toolkit.

#include "vstgui/RunLoop.h"

#include <functional>
#include <string>

namespace VSTGUI {

class DisplayConnectionHold
{
public:
    DisplayConnectionHold() = default;
    ~DisplayConnectionHold() { release(); }
    DisplayConnectionHold(const DisplayConnectionHold&) = delete;
    DisplayConnectionHold& operator=(const DisplayConnectionHold&) = delete;

    // Connects to the display that DISPLAY names (or holds the connection already open) and
    // registers it with loop. broken is called once, from the loop, when the connection breaks
    // (the windows are quiet from then on and no new one opens). False, with the reason in why
    // and nothing printed, when there is no display, the display cannot be used, or the loop
    // refuses the registration. A hold already held is released first.
    bool acquire(IRunLoop& loop, std::function<void()> broken, std::string& why);
    // Lets the connection go: it closes now unless windows are still open, then after the last.
    void release();
    bool isHeld() const { return loop != nullptr; }

private:
    IRunLoop* loop = nullptr;
};

} // namespace VSTGUI
