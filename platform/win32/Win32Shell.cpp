#include "Win32Internal.h"
#include "ZUBWin32Hooks.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Runs xdg-open with `file` as its one argument; no shell is involved.
intptr_t openWithDesktop(const char* file)
{
    reapPendingChildren();
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The child keeps only stdout and stderr of the host: stdin is /dev/null, everything else closed.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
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

    char program[] = "xdg-open";
    char* argv[] = {program, const_cast<char*>(file), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, program, &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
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
