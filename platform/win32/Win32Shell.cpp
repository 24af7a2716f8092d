#include "Win32Internal.h"
#include "ZUBHelperProcess.h"
#include "ZUBWin32Hooks.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace zubwin32::detail;

namespace {

zubwin32::TickSource gTickSource = nullptr;
void* gTickContext = nullptr;
zubwin32::ShellHandler gShellHandler = nullptr;
void* gShellContext = nullptr;
zubwin32::MessageBoxHandler gMessageBoxHandler = nullptr;
void* gMessageBoxContext = nullptr;
zubwin32::DebugOutputHandler gDebugHandler = nullptr;
void* gDebugContext = nullptr;

constexpr intptr_t kShellSuccess = 42;
// The title of every message box: the desktop shows it in its task bar and window list, where a
// box must say whose it is; the caption a caller gives heads the box's text instead.
constexpr char kMessageBoxTitle[] = "ZUB Harpenfold";

// An opener (xdg-open) started and never waited for: its exit status says whether the opening
// worked, and is collected by collectFinishedHelpers. Message boxes (zenity) are let go at once:
// their exit means nothing. The helper-process service reaps both.
struct RunningOpener
{
    zubwin32::HelperProcess helper;
    std::string target; // what the opener was asked to open
};

std::vector<RunningOpener> gOpeners;
bool gCollecting = false;

intptr_t resultFromExitStatus(int status)
{
    if (!WIFEXITED(status))
        return SE_ERR_NOASSOC;
    switch (WEXITSTATUS(status)) {
    case 0:
        return kShellSuccess;
    case 1: // bad arguments
    case 2: // the file does not exist
        return SE_ERR_FNF;
    case 5: // no permission to read the file
        return SE_ERR_ACCESSDENIED;
    default: // 3: no tool found, 4: the opening failed
        return SE_ERR_NOASSOC;
    }
}

// The message of an opening that failed.
std::string openingFailureText(const std::string& target, intptr_t result)
{
    switch (result) {
    case SE_ERR_FNF:
        return target + "\n\nIt was not found.";
    case SE_ERR_ACCESSDENIED:
        return target + "\n\nThere is no permission to read it.";
    default:
        return target + "\n\nNo application could open it.";
    }
}

// Runs xdg-open with `file` as its one argument and answers at once: the GUI thread never waits
// for it. What can be known at once is answered at once (no opener installed; an absolute path
// that names nothing); a failure the opener reports later is shown by the sweep.
intptr_t openWithDesktop(const char* file)
{
    if (file[0] == '/') {
        struct stat info
        {
        };
        if (stat(file, &info) != 0)
            return errno == EACCES ? SE_ERR_ACCESSDENIED : SE_ERR_FNF;
    }
    const char* argv[] = {"xdg-open", file, nullptr};
    zubwin32::HelperProcess opener;
    const int started = opener.start(argv, zubwin32::HelperOutput::host);
    if (started != 0)
        return started == ENOMEM ? SE_ERR_OOM : SE_ERR_NOASSOC;
    gOpeners.push_back(RunningOpener{std::move(opener), file});
    return kShellSuccess;
}

bool hasDisplay()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// Shows a message box with zenity and returns at once: the box stays on the screen on its own and
// the service reaps it when it is closed. False when there is no display or no zenity.
bool showWithZenity(const char* text, const char* caption, UINT type)
{
    if (!hasDisplay())
        return false;
    const UINT icon = type & 0xf0;
    std::string kind = "--info";
    if (icon == MB_ICONERROR)
        kind = "--error";
    else if (icon == MB_ICONWARNING)
        kind = "--warning";
    std::string title = std::string("--title=") + kMessageBoxTitle;
    std::string body = std::string("--text=") + (caption[0] ? std::string(caption) + "\n\n" : "") + text;
    // --no-markup: the text is shown as it is, never read as markup.
    const char* argv[] = {"zenity", kind.c_str(), title.c_str(), body.c_str(), "--no-markup", nullptr};
    zubwin32::HelperProcess box;
    if (box.start(argv, zubwin32::HelperOutput::discarded) != 0)
        return false;
    box.detach();
    return true;
}

template <size_t N> void toNarrow(LPCWSTR text, char (&out)[N])
{
    if (!wideToNarrow(text, out, N)) {
        // Too long for the buffer: keep its head.
        const size_t bytes = utf16ToUtf8(text, lstrlenW(text), out, N - 1);
        out[bytes < N - 1 ? bytes : N - 1] = 0;
    }
}

} // namespace

namespace zubwin32 {

void setTickSource(TickSource source, void* context)
{
    gTickSource = source;
    gTickContext = context;
}

void setShellHandler(ShellHandler handler, void* context)
{
    gShellHandler = handler;
    gShellContext = context;
}

void setMessageBoxHandler(MessageBoxHandler handler, void* context)
{
    gMessageBoxHandler = handler;
    gMessageBoxContext = context;
}

void setDebugOutputHandler(DebugOutputHandler handler, void* context)
{
    gDebugHandler = handler;
    gDebugContext = context;
}

void showOpeningFailure(const char* target, intptr_t result)
{
    const std::string text = openingFailureText(target ? target : "", result);
    WCHAR wide[4096];
    if (!narrowToWide(text.c_str(), wide, 4096))
        narrowToWide("A file or link could not be opened.", wide, 4096);
    MessageBoxW(nullptr, wide, u"Could not open", MB_OK | MB_ICONERROR);
}

void collectFinishedHelpers()
{
    if (gCollecting)
        return; // a message shown by this sweep comes back here
    gCollecting = true;
    struct Failure
    {
        std::string target;
        intptr_t result;
    };
    std::vector<Failure> failures;
    for (size_t i = 0; i < gOpeners.size();) {
        RunningOpener& opener = gOpeners[i];
        if (!opener.helper.finished()) {
            ++i;
            continue;
        }
        // Only an exit status that was seen can tell of a failure (a host that reaps every child
        // may have taken it).
        if (opener.helper.statusKnown()) {
            const intptr_t result = resultFromExitStatus(opener.helper.waitStatus());
            if (result <= 32)
                failures.push_back(Failure{opener.target, result});
        }
        gOpeners.erase(gOpeners.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (const Failure& failure : failures)
        showOpeningFailure(failure.target.c_str(), failure.result);
    gCollecting = false;
}

} // namespace zubwin32

HINSTANCE ShellExecuteW(HWND, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR, LPCWSTR, INT)
{
    char verb[64];
    char file[PATH_MAX];
    if (lpOperation == nullptr) {
        std::strcpy(verb, "open");
    } else if (!wideToNarrow(lpOperation, verb, sizeof verb)) {
        return reinterpret_cast<HINSTANCE>(intptr_t(SE_ERR_NOASSOC));
    }
    zubwin32::collectFinishedHelpers();
    if (lpFile == nullptr || !wideToNarrow(lpFile, file, sizeof file) || file[0] == 0)
        return reinterpret_cast<HINSTANCE>(intptr_t(SE_ERR_FNF));
    intptr_t result = SE_ERR_NOASSOC;
    if (gShellHandler)
        result = gShellHandler(gShellContext, verb, file);
    else if (std::strcmp(verb, "open") == 0)
        result = openWithDesktop(file);
    return reinterpret_cast<HINSTANCE>(result);
}

int MessageBoxW(HWND, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType)
{
    char text[4096];
    char caption[1024];
    toNarrow(lpText, text);
    toNarrow(lpCaption, caption);
    zubwin32::collectFinishedHelpers();
    if (gMessageBoxHandler)
        return gMessageBoxHandler(gMessageBoxContext, text, caption, uType);
    // Never waited for: the host's GUI thread goes on while the box is shown.
    if (!showWithZenity(text, caption, uType))
        std::fprintf(stderr, "[%s] %s\n", caption, text);
    return IDOK;
}

void OutputDebugStringW(LPCWSTR lpOutputString)
{
    char text[8192];
    toNarrow(lpOutputString, text);
    if (gDebugHandler) {
        gDebugHandler(gDebugContext, text);
        return;
    }
    // Read on every call: cheap next to the conversion, and it can be switched on in a running
    // process (a debugger session, a test).
    const char* wanted = std::getenv("ZUB_DEBUG_OUTPUT");
    if (wanted != nullptr && wanted[0] != 0 && std::strcmp(wanted, "0") != 0)
        std::fputs(text, stderr);
}

DWORD GetTickCount()
{
    if (gTickSource)
        return gTickSource(gTickContext);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return DWORD(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}
