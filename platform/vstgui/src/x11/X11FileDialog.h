#pragma once

// The file dialog of a native window (internal to the toolkit): `zenity --file-selection` as a
// helper program (platform/win32's helper-process service, ZUBHelperProcess.h), its output pipe
// registered with the window's run loop, the answer taken once the pipe has ended and the
// service's watcher has reaped the process. The window polls it from its service turn and
// delivers the answer there.
// Threads: GUI thread only, like the whole toolkit.

#include "ZUBHelperProcess.h"
#include "vstgui/CNewFileSelector.h"
#include "vstgui/IPlatformFrame.h"
#include "vstgui/RunLoop.h"

#include <memory>
#include <string>
#include <vector>

namespace VSTGUI::X11 {

class FileDialog final : public IRunLoop::IEventHandler
{
public:
    // The program and its arguments for a request.
    static std::vector<std::string> arguments(const CNewFileSelector& selector);
    // The chosen paths in the program's output (one per line).
    static std::vector<std::string> parseOutput(const std::string& output);

    // Starts the dialog; null (with a message on standard error) when it cannot run: no display,
    // the program is missing, or the loop refuses the pipe.
    static std::unique_ptr<FileDialog> start(const CNewFileSelector& selector, IRunLoop* loop,
                                             FileSelectorCallback done);
    ~FileDialog() override;

    // True once the answer is known (the output has ended and the process is reaped).
    bool poll();
    // The output has ended but the process has not been reaped yet: it needs turns soon.
    bool wantsTicks() const { return outputEnded && !reaped; }
    // Calls the callback with the answer (after poll() answered true).
    void deliver();
    // Ends the process (the service reaps it; nothing waits) and answers "cancelled".
    void cancel();

    void onEvent() override;

private:
    FileDialog(IRunLoop* loop, FileSelectorCallback done) : loop(loop), done(std::move(done)) {}
    void stopWatching();

    IRunLoop* loop;
    FileSelectorCallback done;
    zubwin32::HelperProcess process;
    std::string output;
    bool watching = false;
    bool outputEnded = false;
    bool reaped = false;
};

} // namespace VSTGUI::X11
