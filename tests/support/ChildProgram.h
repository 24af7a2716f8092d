#pragma once

// A program of ours run by a test as a child process (its lines read as they come, its exit
// awaited with a limit), waits with a limit, and the figures of a process a test watches for
// growth (open descriptors, resident memory). Header only.

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zubtest {

using TestClock = std::chrono::steady_clock;
// Generous: the sanitizer builds start programs slowly.
constexpr int kChildTimeoutMs = 10000;

// A program of ours as a child process: standard input written by the test, standard output and
// standard error read as they come. Killed when it is still running at the end.
class ChildProgram
{
public:
    // program: its path; env: the whole environment (null: this process's); inputFile: a file
    // its standard input reads instead of the test's pipe (null: the pipe).
    ChildProgram(const char* program, const std::vector<std::string>& args,
                 const std::vector<std::string>* env = nullptr, const char* inputFile = nullptr)
    {
        std::vector<std::string> all = {program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : all)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<std::string> envCopy = env ? *env : std::vector<std::string>();
        std::vector<char*> envp;
        for (std::string& entry : envCopy)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        int in[2], out[2], err[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (inputFile)
            posix_spawn_file_actions_addopen(&actions, 0, inputFile, O_RDONLY, 0);
        else
            posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env ? envp.data() : environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        close(err[1]);
        input = in[1];
        output = out[0];
        errors = err[0];
        fcntl(output, F_SETFL, O_NONBLOCK);
        fcntl(errors, F_SETFL, O_NONBLOCK);
    }
    ~ChildProgram()
    {
        if (pid > 0 && !exited) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        for (int fd : {input, output, errors})
            if (fd >= 0)
                close(fd);
    }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool started() const { return pid > 0; }
    pid_t getPid() const { return pid; }

    // The next line of standard output, waiting at most timeoutMs.
    std::optional<std::string> nextLine(int timeoutMs = kChildTimeoutMs)
    {
        const auto end = TestClock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const size_t newline = outText.find('\n', outRead);
            if (newline != std::string::npos) {
                std::string line = outText.substr(outRead, newline - outRead);
                outRead = newline + 1;
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - TestClock::now()).count();
            if (left <= 0 || !readSome(int(left)))
                return std::nullopt;
        }
    }
    // Lines up to and including the first that starts with prefix; that line, or none.
    std::optional<std::string> lineStartingWith(const std::string& prefix, int timeoutMs = kChildTimeoutMs)
    {
        const auto end = TestClock::now() + std::chrono::milliseconds(timeoutMs);
        while (TestClock::now() < end) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - TestClock::now()).count();
            std::optional<std::string> line = nextLine(int(std::max<int64_t>(left, 1)));
            if (!line)
                return std::nullopt;
            if (line->rfind(prefix, 0) == 0)
                return line;
        }
        return std::nullopt;
    }

    void send(const std::string& text)
    {
        ASSERT_EQ(write(input, text.data(), text.size()), ssize_t(text.size()));
    }
    void closeInput()
    {
        close(input);
        input = -1;
    }

    // The exit status (128 + the signal after a signal), or -1 when it has not ended in time.
    int waitForExit(int timeoutMs = kChildTimeoutMs)
    {
        const auto end = TestClock::now() + std::chrono::milliseconds(timeoutMs);
        while (!exited) {
            if (reap())
                break;
            if (TestClock::now() > end)
                return -1;
            readSome(10); // keeps its pipes from filling up meanwhile
        }
        while (readSome(0)) {
        }
        return exitStatus;
    }
    bool isRunning() { return pid > 0 && !exited && !reap(); }

    // Everything read so far.
    const std::string& out() const { return outText; }
    const std::string& err() const { return errText; }

private:
    // Reaps the child if it has ended, keeping its status: once reaped its number is no longer
    // ours, so nothing may signal or wait for it by that number again.
    bool reap()
    {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done != pid)
            return false;
        exited = true;
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }

    // Reads what standard output and standard error have, waiting at most timeoutMs for either;
    // false when nothing came.
    bool readSome(int timeoutMs)
    {
        pollfd fds[2] = {{output, POLLIN, 0}, {errors, POLLIN, 0}};
        if (poll(fds, 2, timeoutMs) <= 0)
            return false;
        bool got = false;
        char buffer[4096];
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? outText : errText).append(buffer, size_t(n));
                got = true;
            }
        }
        return got;
    }

    pid_t pid = -1;
    int input = -1, output = -1, errors = -1;
    std::string outText, errText;
    size_t outRead = 0;
    bool exited = false;
    int exitStatus = -1;
};

// Polls done every 10 ms until it holds; false when it did not within timeoutMs.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = kChildTimeoutMs)
{
    const auto end = TestClock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (TestClock::now() > end)
            return false;
        usleep(10000);
    }
    return true;
}

inline int openDescriptors(pid_t pid)
{
    int count = 0;
    if (DIR* d = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str())) {
        while (const dirent* entry = readdir(d))
            count += entry->d_name[0] != '.';
        closedir(d);
    }
    return count;
}

inline long residentKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

inline std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace zubtest
