// harpenfold-editor: the product's editor in a window of its own, so a person (or a window test)
// can try it without a host. The program is its own host: it runs the toolkit's poll loop, shows
// the editor and answers every edit as a host would (ProgramWindow). Its lines on standard output
// are described in the usage text (EditorOptions.cpp).
//
// What ends it: the window's close button, a "quit" line or the end of standard input, SIGINT or
// SIGTERM, and a window that someone else destroyed (the --parent window went away): the editor
// is then closed cleanly, as a plug-in's editor is when its host closes it, and the program
// ends with status 0. A connection to the X display that breaks ends it at once with status 1.
// Nothing ever waits outside the loop. (--render-png has no window: a signal ends it as a failure,
// as it ends the other programs that write files.)
//
// It keeps one connection to the display for its whole life (a plug-in's toolkit connects with
// its first window and leaves after the last): a display server that resets when its last
// client leaves, as Xvfb does by default, would otherwise be resetting while the next window
// connects.

#include "EditorOptions.h"
#include "Interruption.h"
#include "PictureFile.h"
#include "ProgramWindow.h"
#include "StandardErrorCapture.h"
#include "ZUBSettings.h"

#include "vstgui/CFrame.h"
#include "vstgui/DisplayConnection.h"
#include "vstgui/Headless.h"
#include "vstgui/RunLoops.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kExitNoWindow = 1;
constexpr int kExitUsage = 2;
constexpr int kCycleTurnMs = 5;

enum class CloseReason
{
    None,
    Window, // the window's close button
    Quit,   // standard input or a signal
    Gone,   // someone else destroyed the window
    Broken, // the connection to the display broke
};

const char* nameOf(CloseReason reason)
{
    switch (reason) {
    case CloseReason::Window:
        return "window";
    case CloseReason::Quit:
        return "quit";
    case CloseReason::Gone:
        return "gone";
    case CloseReason::None:
    case CloseReason::Broken: // no line: one went to standard error
        break;
    }
    return "cycle";
}

void printLine(const char* format, auto... values)
{
    std::printf(format, values...);
    std::fflush(stdout);
}

// The program's one connection to the display, kept until it ends; false with the reason when
// there is none (one clear line instead of the toolkit's).
bool holdDisplay(VSTGUI::DisplayConnectionHold& display, VSTGUI::IRunLoop& loop, std::function<void()> broken,
                 std::string& why)
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        why = "no X display: DISPLAY is not set";
        return false;
    }
    return display.acquire(loop, std::move(broken), why);
}

// Lines on standard input: "quit", or the end of the input, ends the program; an input that is
// at its end from the start (/dev/null, an empty file) ends it at once. Without a standard input
// (descriptor 0 closed) there is nothing to watch.
class CommandReader final : public VSTGUI::IRunLoop::IEventHandler
{
public:
    CommandReader(VSTGUI::IRunLoop& loop, std::function<void()> quit) : loop(loop), quit(std::move(quit))
    {
        struct stat info
        {
        };
        if (fstat(STDIN_FILENO, &info) != 0)
            return;
        watching = loop.registerEventHandler(STDIN_FILENO, this);
    }
    ~CommandReader() override { stop(); }

    void onEvent() override
    {
        char buffer[1024];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (got <= 0) {
            stop(); // an input at its end stays readable: the loop would spin on it
            quit();
            return;
        }
        pending.append(buffer, size_t(got));
        for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            handle(line);
        }
        if (pending.size() > kLongestLine)
            pending.clear(); // not a command of ours
    }

private:
    static constexpr size_t kLongestLine = 256;

    void handle(std::string line)
    {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (line.empty())
            return;
        if (line == "quit")
            quit();
        else
            std::fprintf(stderr, "harpenfold-editor: unknown command '%s' (the one command is quit)\n",
                         line.c_str());
    }
    void stop()
    {
        if (watching)
            loop.unregisterEventHandler(this);
        watching = false;
    }

    VSTGUI::IRunLoop& loop;
    std::function<void()> quit;
    std::string pending;
    bool watching = false;
};

// SIGINT and SIGTERM end the program through the loop (a pipe the handler writes to), so the
// window is closed as for any other end.
int gSignalPipe[2] = {-1, -1};

void onSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(gSignalPipe[1], &byte, 1);
    errno = saved;
}

class SignalWatch final : public VSTGUI::IRunLoop::IEventHandler
{
public:
    SignalWatch(VSTGUI::IRunLoop& loop, std::function<void()> quit) : loop(loop), quit(std::move(quit))
    {
        if (pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        if (!loop.registerEventHandler(gSignalPipe[0], this))
            return;
        watching = true;
        struct sigaction action
        {
        };
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
    }
    ~SignalWatch() override
    {
        if (watching) {
            signal(SIGINT, SIG_DFL);
            signal(SIGTERM, SIG_DFL);
            loop.unregisterEventHandler(this);
        }
        for (int& fd : gSignalPipe) {
            if (fd >= 0)
                close(fd);
            fd = -1;
        }
    }

    void onEvent() override
    {
        char drained[16];
        while (read(gSignalPipe[0], drained, sizeof drained) > 0) {
        }
        quit();
    }

private:
    VSTGUI::IRunLoop& loop;
    std::function<void()> quit;
    bool watching = false;
};

// --render-png: the window as it opens, drawn on the toolkit's headless backend into a PNG file:
// the picture a host's screenshot of the editor is compared with. No display is needed.
int renderPng(const EditorOptions& options)
{
    // Not the window's quiet end: a picture cut short is a failure.
    endWhenInterrupted("harpenfold-editor");
    VSTGUI::Headless::setForced(true);
    // A picture reads the user's settings (the zoom last chosen) but leaves the home as it was:
    // no settings written, no preset folder made.
    setUserDataReadOnly(true);
    // Edits (none without input) go nowhere: standard output stays empty.
    std::FILE* discard = std::fopen("/dev/null", "w");
    if (!discard) {
        std::fprintf(stderr, "harpenfold-editor: error: cannot open /dev/null (%s)\n", std::strerror(errno));
        return kExitNoWindow;
    }
    int status = 0;
    {
        Steinberg::IPtr<ProgramWindow> window = Steinberg::owned(new ProgramWindow(discard));
        for (const ParameterSetting& setting : options.settings)
            window->setValue(setting.index, setting.value);
        if (options.restored)
            window->markValuesRestored();
        VSTGUI::HeadlessWindow* image = nullptr;
        if (window->openEditor(0, options.zoomPercent))
            image = VSTGUI::Headless::windowOf(window->getFrame());
        if (!image) {
            std::fprintf(stderr, "harpenfold-editor: error: the editor could not be drawn\n");
            status = kExitNoWindow;
        } else {
            // The first idle tick, as a host's window gets one right after it opened (the preset bar
            // settles its zoom there), then the whole window drawn.
            window->onIdle();
            window->getFrame()->invalid();
            image->redraw();
            std::string error;
            if (!writePictureFile(*image, options.renderPng, error)) {
                std::fprintf(stderr, "harpenfold-editor: error: %s\n", error.c_str());
                status = kExitNoWindow;
            }
        }
        window->close();
    }
    std::fclose(discard);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    EditorOptions options;
    std::string error;
    if (!parseEditorOptions(argc - 1, argv + 1, options, error)) {
        std::fprintf(stderr, "harpenfold-editor: error: %s\n", error.c_str());
        return kExitUsage;
    }
    if (options.showHelp) {
        std::fputs(editorUsage(), stdout);
        return 0;
    }
    if (!options.renderPng.empty())
        return renderPng(options);
    VSTGUI::PollRunLoop loop;
    CloseReason reason = CloseReason::None;
    auto closeFor = [&](CloseReason why) {
        if (reason == CloseReason::None)
            reason = why;
        loop.quit();
    };
    VSTGUI::DisplayConnectionHold display;
    const auto broken = [&] {
        std::fprintf(stderr, "harpenfold-editor: error: the connection to the X display broke\n");
        closeFor(CloseReason::Broken);
    };
    // libxcb writes a server's refusal straight to standard error: it goes into our one line.
    bool held = false;
    const std::string said = captureStandardError([&] { held = holdDisplay(display, loop, broken, error); });
    if (!held) {
        const std::string reason = asOneLine(said);
        std::fprintf(
            stderr,
            "harpenfold-editor: error: %s%s%s (it needs an X display; xvfb-run -a gives a virtual one)\n",
            error.c_str(), reason.empty() ? "" : ": ", reason.c_str());
        return kExitNoWindow;
    }
    std::fputs(said.c_str(), stderr);
    // A reader of our lines that went away must not end us in the middle of closing the window.
    std::signal(SIGPIPE, SIG_IGN);

    CommandReader commands(loop, [&] { closeFor(CloseReason::Quit); });
    SignalWatch signals(loop, [&] { closeFor(CloseReason::Quit); });

    Steinberg::IPtr<ProgramWindow> window = Steinberg::owned(new ProgramWindow(stdout));
    window->setRunLoop(&loop);
    for (const ParameterSetting& setting : options.settings)
        window->setValue(setting.index, setting.value);
    if (options.restored)
        window->markValuesRestored();

    int status = 0;
    for (int opened = 0;; ++opened) {
        if (!window->openEditor(options.parentWindow, options.zoomPercent)) {
            std::fprintf(stderr, "harpenfold-editor: error: the editor's window could not be opened\n");
            status = kExitNoWindow;
            break;
        }
        VSTGUI::CFrame* frame = window->getFrame();
        frame->setTitle("ZUB Harpenfold");
        // Both only end the loop: the window is closed below, outside the toolkit's handling.
        frame->setCloseRequestHandler([&](VSTGUI::CFrame*) { closeFor(CloseReason::Window); });
        frame->setWindowDestroyedHandler([&](VSTGUI::CFrame*) { closeFor(CloseReason::Gone); });
        const VSTGUI::CRect size = frame->getViewSize();
        printLine("open %u %d %d\n", window->getWindowId(), int(size.getWidth()), int(size.getHeight()));

        if (opened < options.cycles) {
            // Short turns: a turn runs the due timers first and then waits for the next one, which
            // would keep every cycle open for a second tick.
            while (window->getIdleTicks() == 0 && reason == CloseReason::None)
                loop.runOnce(kCycleTurnMs);
        } else if (!loop.run()) {
            std::fprintf(stderr, "harpenfold-editor: error: the event loop failed (%s)\n",
                         std::strerror(errno));
            status = kExitNoWindow;
            reason = CloseReason::Quit;
        }
        const bool last = opened >= options.cycles;
        if (last && reason == CloseReason::None)
            reason = CloseReason::Quit;
        window->close();
        if (reason == CloseReason::Broken) {
            status = kExitNoWindow; // said on standard error when it broke
            break;
        }
        printLine("close %s\n", nameOf(reason));
        if (reason != CloseReason::None)
            break;
    }
    return status;
}
