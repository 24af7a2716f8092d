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
constexpr int kShellWaitMs = 2000;
constexpr int kShellPollMs = 5;

// Children that were still running when we stopped waiting for them; reaped on later calls so
// they do not stay as zombies.
pid_t gPendingChildren[16] = {};

void reapPendingChildren()
{
    for (pid_t& child : gPendingChildren) {
        if (child > 0 && waitpid(child, nullptr, WNOHANG) != 0)
            child = 0;
    }
}

void rememberChild(pid_t child)
{
    for (pid_t& slot : gPendingChildren) {
        if (slot == 0) {
            slot = child;
            return;
        }
    }
}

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

// Starts argv[0] (searched on PATH) with argv and env; no shell is involved. stdin is /dev/null,
// stdout and stderr are the host's unless quiet sends them to /dev/null, every other descriptor
// is closed. Returns posix_spawnp's result.
int spawnHelper(char* const* argv, char* const* env, bool quiet, pid_t& child)
{
    reapPendingChildren();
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

// Runs xdg-open with `file` as its one argument.
intptr_t openWithDesktop(const char* file)
{
    char program[] = "xdg-open";
    char* argv[] = {program, const_cast<char*>(file), nullptr};
    pid_t child = 0;
    const int spawned = spawnHelper(argv, environ, false, child);
    if (spawned != 0)
        return spawned == ENOMEM ? SE_ERR_OOM : SE_ERR_NOASSOC;

    for (int waited = 0; waited < kShellWaitMs; waited += kShellPollMs) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            return resultFromExitStatus(status);
        if (done < 0)
            return kShellSuccess; // someone else reaped it; it did start
        const timespec pause{0, kShellPollMs * 1000000L};
        nanosleep(&pause, nullptr);
    }
    // Still running (some openers stay until the document closes): it started, so that counts.
    rememberChild(child);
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
    rememberChild(child);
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
