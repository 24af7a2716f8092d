/*
 * Runs a helper program with posix_spawnp and reads its standard output from a pipe without
 * blocking. start connects the child's standard input and error to /dev/null and its output to the
 * pipe, resets its signal handling and strips two loader variables from its environment.
 * readOutput drains the pipe, tryReap collects the exit status without waiting, and kill ends the
 * child. A killed child that does not vanish quickly is kept in a table of 16 and collected by the
 * next start().
 */
#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace VSTGUI {

namespace {

// Killed children that had not vanished yet; reaped by later calls.
pid_t gUnreaped[16] = {};

void reapLeftovers()
{
    for (pid_t& child : gUnreaped)
        if (child > 0 && waitpid(child, nullptr, WNOHANG) != 0)
            child = 0;
}

void leaveForLater(pid_t child)
{
    for (pid_t& slot : gUnreaped)
        if (slot == 0) {
            slot = child;
            return;
        }
}

bool startsWith(const std::string& s, const char* prefix)
{
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

} // namespace

ChildProcess::~ChildProcess()
{
    if (pid > 0)
        kill();
    closeOutput();
}

std::vector<std::string> ChildProcess::helperEnvironment(const char* const* env)
{
    std::vector<std::string> out;
    // A null env gives an empty environment.
    for (const char* const* e = env; e && *e; ++e) {
        const std::string entry(*e);
        if (startsWith(entry, "LD_PRELOAD=") || startsWith(entry, "LD_LIBRARY_PATH="))
            continue;
        out.push_back(entry);
    }
    return out;
}

bool ChildProcess::start(const std::vector<std::string>& argv, std::string& error)
{
    reapLeftovers();
    if (argv.empty() || pid > 0) {
        error = "nothing to start";
        return false;
    }
    int pipeFds[2];
    // O_CLOEXEC keeps both ends out of any program exec'd later; dup2 gives the helper a
    // descriptor 1 without that flag.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    // The helper's complaints (toolkit warnings) would only clutter the host's log.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Descriptors from 3 up are closed in the helper, so it inherits only the three standard ones.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The host may block or ignore signals; the helper starts with the defaults.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP})
        sigaddset(&defaults, s);
    // The empty mask unblocks every signal in the helper, and the listed signals get their default
    // action back.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::vector<std::string> env = helperEnvironment(environ);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    pid_t child = -1;
    // posix_spawnp searches PATH for args[0] and returns an error number rather than setting
    // errno.
    const int result = posix_spawnp(&child, args[0], &actions, &attributes, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipeFds[1]);
    if (result != 0) {
        ::close(pipeFds[0]);
        error = std::strerror(result);
        return false;
    }
    pid = child;
    outputFd = pipeFds[0];
    // Non-blocking, so readOutput returns when the pipe is empty instead of waiting.
    fcntl(outputFd, F_SETFL, fcntl(outputFd, F_GETFL) | O_NONBLOCK);
    known = false;
    exitCode = -1;
    return true;
}

bool ChildProcess::readOutput(std::string& out, size_t limit)
{
    if (outputFd < 0)
        return false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(outputFd, buffer, sizeof buffer);
        if (n > 0) {
            // Bytes beyond limit are still read but dropped, which keeps the pipe drained. With
            // limit 10 and 8 bytes held, a read of 4096 appends 2.
            const size_t room = out.size() < limit ? limit - out.size() : 0;
            out.append(buffer, std::min(size_t(n), room));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        closeOutput(); // end of the pipe, or an error that will not go away
        return false;
    }
}

bool ChildProcess::tryReap()
{
    // With no child, reports it as ended.
    if (pid <= 0)
        return true;
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    // 0 means the child is still running.
    if (done == 0)
        return false;
    if (done == pid) {
        // The status is known only for a normal exit; a child ended by a signal leaves it unknown.
        known = WIFEXITED(status);
        exitCode = known ? WEXITSTATUS(status) : -1;
    } else {
        // ECHILD: the host reaps every child itself (or ignores SIGCHLD).
        known = false;
    }
    pid = -1;
    return true;
}

void ChildProcess::kill()
{
    closeOutput();
    if (pid <= 0)
        return;
    ::kill(pid, SIGKILL);
    // A killed process vanishes within moments; look a few times, then leave it for later.
    for (int i = 0; i < 50; ++i) {
        // Up to 50 tries with 1 ms pauses, about 50 ms in all.
        if (tryReap())
            return;
        const timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
    leaveForLater(pid);
    // pid is cleared, so isRunning() turns false while the child waits in the table.
    pid = -1;
    known = false;
}

void ChildProcess::closeOutput()
{
    if (outputFd >= 0) {
        ::close(outputFd);
        outputFd = -1;
    }
}

} // namespace VSTGUI
