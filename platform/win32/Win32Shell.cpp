#include "Win32Internal.h"
#include "ZUBWin32Hooks.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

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

// A helper program started and never waited for: an opener (xdg-open), whose exit status says
// whether the opening worked, or a message box (zenity), whose exit means nothing. Reaped by a
// sweep that never blocks (waitpid with WNOHANG).
struct RunningHelper
{
    pid_t pid;
    bool opener;
    std::string target; // what the opener was asked to open
};

std::vector<RunningHelper> gHelpers;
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

// The message of an opening that failed after ShellExecuteW had answered.
std::string lateFailureText(const std::string& target, intptr_t result)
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

// Starts argv[0] (searched on PATH) with argv and env; no shell is involved. stdin is /dev/null,
// stdout and stderr are the host's unless quiet sends them to /dev/null, every other descriptor
// is closed. Returns posix_spawnp's result.
int spawnHelper(char* const* argv, char* const* env, bool quiet, pid_t& child)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int spawned = posix_spawnp(&child, argv[0], &actions, &attributes, argv, env);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return spawned;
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
    char program[] = "xdg-open";
    char* argv[] = {program, const_cast<char*>(file), nullptr};
    pid_t child = 0;
    const int spawned = spawnHelper(argv, environ, false, child);
    if (spawned != 0)
        return spawned == ENOMEM ? SE_ERR_OOM : SE_ERR_NOASSOC;
    gHelpers.push_back(RunningHelper{child, true, file});
    return kShellSuccess;
}

bool hasDisplay()
{
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// Shows a message box with zenity and returns at once: the box stays on the screen on its own and
// the process is reaped by a later call. Its environment lacks LD_PRELOAD and LD_LIBRARY_PATH,
// which hosts set for their own libraries. False when there is no display or no zenity.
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
    std::string title = std::string("--title=") + caption;
    std::string body = std::string("--text=") + text;
    char program[] = "zenity";
    char noMarkup[] = "--no-markup"; // the text is shown as it is, never read as markup
    char* argv[] = {program, kind.data(), title.data(), body.data(), noMarkup, nullptr};
    std::vector<char*> env;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0 && std::strncmp(*e, "LD_LIBRARY_PATH=", 16) != 0)
            env.push_back(*e);
    env.push_back(nullptr);
    pid_t child = 0;
    if (spawnHelper(argv, env.data(), true, child) != 0)
        return false;
    gHelpers.push_back(RunningHelper{child, false, std::string()});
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

size_t runningHelperCount()
{
    return gHelpers.size();
}

void collectFinishedHelpers()
{
    if (gCollecting)
        return; // a message shown by this sweep starts a helper of its own
    gCollecting = true;
    std::vector<std::string> failures;
    for (size_t i = 0; i < gHelpers.size();) {
        int status = 0;
        const pid_t done = waitpid(gHelpers[i].pid, &status, WNOHANG);
        if (done == 0) {
            ++i;
            continue;
        }
        // Reaped now, or by someone else (a host that reaps every child): either way it is gone;
        // only an exit status that was seen can tell of a failure.
        if (done == gHelpers[i].pid && gHelpers[i].opener) {
            const intptr_t result = resultFromExitStatus(status);
            if (result <= 32)
                failures.push_back(lateFailureText(gHelpers[i].target, result));
        }
        gHelpers.erase(gHelpers.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (const std::string& text : failures) {
        WCHAR wide[4096];
        if (!narrowToWide(text.c_str(), wide, 4096))
            narrowToWide("A file or link could not be opened.", wide, 4096);
        MessageBoxW(nullptr, wide, u"Could not open", MB_OK | MB_ICONERROR);
    }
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
