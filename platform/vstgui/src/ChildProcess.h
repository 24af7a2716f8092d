#pragma once

// A helper program run beside the host (internal to the toolkit): started with an argument
// vector (never through a shell), in our environment without LD_PRELOAD and LD_LIBRARY_PATH
// (hosts set them for their own libraries, and they would break the helper), with its standard
// output on a pipe we read without blocking. It is reaped without waiting (tryReap) or killed
// and reaped (kill); it is never waited for on the GUI thread.
// Threads: GUI thread only, like the whole toolkit.

#include <string>
#include <sys/types.h>
#include <vector>

namespace VSTGUI {

class ChildProcess
{
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Kills a child still running.
    ~ChildProcess();

    // env as "NAME=value" entries; the helper's environment: env less LD_PRELOAD and LD_LIBRARY_PATH.
    static std::vector<std::string> helperEnvironment(const char* const* env);

    // Starts argv[0] (searched on PATH) with argv. False, with the reason in error, when it could
    // not be started (not installed, for example).
    bool start(const std::vector<std::string>& argv, std::string& error);
    // The read end of the output pipe (non-blocking), -1 once it has been closed.
    int getOutputFd() const { return outputFd; }
    // Appends what the pipe holds now (at most limit bytes in all) to out; false when the pipe has
    // reached its end (it is then closed).
    bool readOutput(std::string& out, size_t limit);
    // Reaps the child when it has ended; true once it has (or someone else reaped it: the
    // status is then unknown). Never blocks.
    bool tryReap();
    // Ends the child (SIGKILL) and reaps it; a child that takes longer than a few milliseconds
    // to vanish is reaped later, by the next ChildProcess call of the library.
    void kill();

    bool isRunning() const { return pid > 0; }
    pid_t getPid() const { return pid; }
    // After tryReap: whether the exit status is known and it was 0.
    bool statusKnown() const { return known; }
    bool exitedWithZero() const { return known && exitCode == 0; }

private:
    void closeOutput();

    pid_t pid = -1;
    int outputFd = -1;
    int exitCode = -1;
    bool known = false;
};

} // namespace VSTGUI
