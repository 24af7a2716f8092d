#pragma once

// Helper programs run beside the host: the desktop's opener, message boxes, file dialogs. One
// service per library starts and reaps them all:
// - a helper is started with an argument vector (argv[0] searched on PATH, never a shell), in our
//   environment less LD_PRELOAD and LD_LIBRARY_PATH (hosts set them for their own libraries, and
//   they would break the helper), with standard input from /dev/null, no descriptor of ours and
//   the default handling of the usual signals;
// - nothing ever waits for a helper on the calling thread. The library's watcher thread, started
//   with the first helper, waits for the helpers to end (on a pidfd of each) and reaps each as it
//   ends, whether or not an editor is open; it keeps the exit status of a helper whose owner still
//   wants it until the owner collects it (finished). It reaps its own children only: it installs
//   no SIGCHLD handler and never waits for "any child", since the host owns its other children;
// - a helper is signalled and reaped only through its pidfd: a host may reap it behind our back,
//   and its number may then be another process's. One the host reaped is over (its status
//   unknown). Only a kernel without pidfds has its helpers signalled and reaped by number;
// - when the library unloads (or the process exits), the watcher ends the helpers still running
//   (SIGKILL), reaps them, and stops. One that has not vanished a second later is left behind;
//   exit statuses kept for owners hold nothing up;
// - a process forked from ours without exec (which may call exit() and so run our clean-up)
//   leaves the watcher, the helpers and the service's mutex to its parent: there, start fails
//   (ECANCELED), finished is true with the status unknown, kill and detach do nothing, and nothing
//   waits.
// Threads: a HelperProcess belongs to the thread that uses it (the host's GUI thread); the
// service's lists are shared with the watcher thread under the service's own mutex, held only
// while a list is read or changed (with the calls that cannot block that go with it): nothing
// waits under it, and the watcher thread is made outside it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace zubwin32 {

// Where a helper's standard output and error go.
enum class HelperOutput
{
    host,      // both to the host's own
    discarded, // both to /dev/null
    piped,     // output on a pipe (outputFd), errors to /dev/null
};

class HelperProcess
{
public:
    HelperProcess() = default;
    HelperProcess(HelperProcess&& other) noexcept;
    HelperProcess& operator=(HelperProcess&& other) noexcept;
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;
    // Ends a helper still running (as kill).
    ~HelperProcess();

    // Starts argv (null-terminated). 0, or the error number when it could not start (for example
    // ENOENT: the program is not installed); one helper per object.
    int start(const char* const* argv, HelperOutput output);

    // The read end of the output pipe (non-blocking; piped only), -1 once it has been closed.
    int outputFd() const { return output; }
    // Appends what the pipe holds now (at most limit bytes in all) to out; false when the pipe has
    // reached its end (it is then closed).
    bool readOutput(std::string& out, size_t limit);

    // Whether the helper has ended and been reaped (true also for one never started or already
    // collected). Never waits.
    bool finished();
    // After finished(): whether its exit status was seen (a host that reaps every child of its
    // own, or ignores SIGCHLD, takes it from us), and the status as waitpid gives it.
    bool statusKnown() const { return known; }
    int waitStatus() const { return status; }
    bool exitedWithZero() const;

    // Ends the helper (SIGKILL) and forgets it; the watcher reaps it. Never waits.
    void kill();
    // Forgets the helper and lets it run on; the watcher reaps it when it ends.
    void detach();

    bool isRunning() const { return id != 0; }
    pid_t getPid() const { return pid; }

private:
    void closeOutput();

    uint64_t id = 0; // the service's record; 0 once finished, killed or detached
    pid_t pid = -1;
    int output = -1;
    int status = 0;
    bool known = false;
};

} // namespace zubwin32
