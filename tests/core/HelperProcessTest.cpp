// The helper-process service of the Win32 stand-in: every helper it starts (the desktop's opener,
// message boxes, helpers of the toolkit) is reaped by its watcher thread whether or not anyone
// looks, runs without the host's library overrides, and keeps its exit status for its owner; one
// the host reaped itself is over, and whoever gets its number next is never touched.
// Waits here are for the helpers to end, with a limit; they measure nothing.

#include "ChildProgram.h"
#include "LoadedLibrary.h"
#include "ProcessFigures.h"
#include "TempHome.h"
#include "ZUBHelperProcess.h"
#include "ZUBWin32.h"
#include "ZUBWin32Hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using zubwin32::HelperOutput;
using zubwin32::HelperProcess;

std::string contentOf(const std::string& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeScript(const std::string& path, const std::string& body)
{
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0755);
}

bool noChildLeft()
{
    return zubtest::childProcesses().empty();
}

std::string describeChildren()
{
    std::string text;
    for (const zubtest::ChildState& c : zubtest::childProcesses())
        text += std::to_string(c.pid) + " (" + c.state + ") ";
    return text;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

// The exit status of a child forked by the test, or -1 when it has not ended within timeoutMs (it
// is then killed and reaped).
int exitOfForkedChild(pid_t child, int timeoutMs)
{
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    pollfd ended{pidfd, POLLIN, 0};
    const bool inTime = pidfd < 0 || poll(&ended, 1, timeoutMs) == 1;
    if (pidfd >= 0)
        close(pidfd);
    if (!inTime)
        kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return inTime ? status : -1;
}

// The watcher held where it wakes, before it looks at its helpers, as on a busy machine.
std::atomic<bool> gWatcherHeld{false};
std::atomic<int> gWatcherArrivals{0};

void holdTheWatcher()
{
    gWatcherArrivals.fetch_add(1, std::memory_order_acq_rel);
    while (gWatcherHeld.load(std::memory_order_acquire))
        usleep(1000);
}

// Holds the watcher of one service (the test's, or a loaded library's) from its next wake-up
// until end().
class WatcherHold
{
public:
    using Install = void (*)(zubwin32::HelperWatcherHook);
    explicit WatcherHold(Install install) : install(install)
    {
        gWatcherHeld.store(true, std::memory_order_release);
        install(&holdTheWatcher);
    }
    ~WatcherHold() { end(); }
    WatcherHold(const WatcherHold&) = delete;
    WatcherHold& operator=(const WatcherHold&) = delete;
    void end()
    {
        gWatcherHeld.store(false, std::memory_order_release);
        if (install)
            install(nullptr);
        install = nullptr;
    }

private:
    Install install;
};

// A child of the test's that ends at once (the number it took is free again when this returns).
pid_t quickChild()
{
    const pid_t child = vfork();
    if (child == 0)
        _exit(0);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return child;
}

// A process of the test's own (standing for one of the host's) that holds a chosen process
// number until it is let go.
class NumberHolder
{
public:
    // Starts a process numbered `wanted`: with ns_last_pid set just below it where the test may
    // write it (as root; the setting is its own pid namespace's), else by going round the numbers
    // with children that end at once. pid() is -1 when neither works.
    explicit NumberHolder(pid_t wanted)
    {
        if (pipe2(go, O_CLOEXEC) != 0)
            return;
        // Another process of the machine may take the number first: a few tries (and then none
        // by going round: that process may keep it).
        bool settable = true;
        for (int attempt = 0; attempt < 3 && child < 0 && settable; ++attempt) {
            settable = setLastNumber(wanted - 1);
            if (settable)
                startWanted(wanted);
        }
        // Going round takes a child per number: only where there are few (and fork is quick).
        // Close below the number (the one just below may be a thread's) the holder itself is
        // started until it gets it or the numbers pass it.
        constexpr pid_t kClose = 64;
        const long numbers = std::atol(contentOf("/proc/sys/kernel/pid_max").c_str());
        if (!settable && !kThreadSanitizer && numbers > 0 && numbers <= 65536) {
            for (long n = 0; n < 2 * numbers && child < 0; ++n) {
                pid_t got = quickChild();
                if (got < 0)
                    break;
                while (got >= wanted - kClose && got < wanted)
                    got = startWanted(wanted);
            }
        }
    }
    ~NumberHolder() { end(); }
    NumberHolder(const NumberHolder&) = delete;
    NumberHolder& operator=(const NumberHolder&) = delete;

    pid_t pid() const { return child; }
    // Alive and nobody has reaped it.
    bool running() const
    {
        siginfo_t info{};
        return waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    }
    // Lets it end and reaps it: its wait status, or -1 when someone else reaped it.
    int end()
    {
        for (int& fd : go) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
        if (child < 0)
            return -1;
        int status = 0;
        pid_t done = -1;
        while ((done = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
        }
        child = -1;
        return done > 0 ? status : -1;
    }

private:
    static bool setLastNumber(pid_t last)
    {
        const int fd = open("/proc/sys/kernel/ns_last_pid", O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const std::string text = std::to_string(last);
        const bool set = write(fd, text.data(), text.size()) == ssize_t(text.size());
        ::close(fd);
        return set;
    }
    // Starts the holder (`cat` reading the pipe; posix_spawn takes its number at once, where a
    // fork of a large test program would leave other processes time to take it first). Keeps it
    // when it got the number, else ends it again. The number it got.
    pid_t startWanted(pid_t wanted)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, go[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        char cat[] = "cat";
        char* const argv[] = {cat, nullptr};
        pid_t started = -1;
        if (posix_spawn(&started, "/bin/cat", &actions, nullptr, argv, environ) != 0)
            started = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (started == wanted) {
            child = started;
        } else if (started > 0) {
            ::kill(started, SIGKILL); // the test's own child, not yet reaped
            waitpid(started, nullptr, 0);
        }
        return started;
    }

    int go[2] = {-1, -1}; // the holder ends when the test closes its end of this pipe
    pid_t child = -1;
};

// Destroyed when any process of this program exits, the children a test forks among them (their
// exit runs the static destructors of the parent's libraries); its helper is the parent's alone.
HelperProcess gHelperOfTheParent;

// Fake helper programs first on PATH, and a display for the message boxes.
class HelperProcesses : public testing::Test
{
protected:
    void SetUp() override
    {
        bin = zubtest::makeTempDir("bin");
        savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
        const char* display = std::getenv("DISPLAY");
        savedDisplay = display ? display : "";
        hadDisplay = display != nullptr;
        setenv("DISPLAY", ":77", 1);
    }
    void TearDown() override
    {
        EXPECT_TRUE(zubtest::waitUntil(noChildLeft)) << "left behind: " << describeChildren();
        zubwin32::collectFinishedHelpers();
        setenv("PATH", savedPath.c_str(), 1);
        if (hadDisplay)
            setenv("DISPLAY", savedDisplay.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

    std::string bin, savedPath, savedDisplay;
    bool hadDisplay = false;
};

TEST_F(HelperProcesses, EveryHelperIsReapedWithoutAnEditorToCollectIt)
{
    // More helpers of every kind than any fixed table would hold, started and ended while no
    // editor ticks: nothing here collects them.
    const std::string log = bin + "/started";
    writeScript(bin + "/zenity", "echo $$ >> '" + log + "'\n");
    writeScript(bin + "/xdg-open", "echo $$ >> '" + log + "'\n");
    constexpr int kEach = 20;
    std::vector<HelperProcess> stillRunning(kEach);
    const char* const quick[] = {"true", nullptr};
    const char* const slow[] = {"sleep", "30", nullptr};
    for (int i = 0; i < kEach; ++i) {
        EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", MB_OK), IDOK);
        EXPECT_GT(reinterpret_cast<intptr_t>(
                      ShellExecuteW(nullptr, u"open", u"https://example.org/", nullptr, nullptr, SW_SHOW)),
                  32);
        HelperProcess detached;
        ASSERT_EQ(detached.start(quick, HelperOutput::discarded), 0);
        detached.detach();
        ASSERT_EQ(stillRunning[size_t(i)].start(slow, HelperOutput::discarded), 0);
    }
    const int threads = zubtest::threadCount();
    stillRunning.clear(); // owners that go end their helpers

    ASSERT_TRUE(zubtest::waitUntil(noChildLeft)) << "not reaped: " << describeChildren();
    const std::string started = contentOf(log);
    EXPECT_EQ(std::count(started.begin(), started.end(), '\n'), 2 * kEach) << "every box and opener ran";
    EXPECT_EQ(zubtest::threadCount(), threads) << "one watcher, whatever the number of helpers";
    // What is left are the exits of the last openers, kept for the next tick of an editor, which
    // finds nothing to report.
    zubwin32::collectFinishedHelpers();
    EXPECT_EQ(zubwin32::runningHelperCount(), 0u);
}

TEST_F(HelperProcesses, RunWithoutTheHostsLibraryOverrides)
{
    // Hosts set these for their own libraries; a helper given them may not even start.
    setenv("LD_PRELOAD", "", 1);
    setenv("LD_LIBRARY_PATH", "/host/libs", 1);
    setenv("LD_LIBRARY_PATHS", "kept", 1); // another name that only begins the same
    const std::string script =
        "printf 'LD_PRELOAD=%s\\nLD_LIBRARY_PATH=%s\\nLD_LIBRARY_PATHS=%s\\n' \"${LD_PRELOAD-unset}\" "
        "\"${LD_LIBRARY_PATH-unset}\" \"${LD_LIBRARY_PATHS-unset}\" > \"$FAKE_LOG.part\"\n"
        "mv \"$FAKE_LOG.part\" \"$FAKE_LOG\"\n";
    writeScript(bin + "/zenity", script);
    writeScript(bin + "/xdg-open", script);
    writeScript(bin + "/helper", script);
    const struct
    {
        const char* what;
        std::function<void()> start;
    } cases[] = {
        {"a message box", [] { MessageBoxW(nullptr, u"text", u"caption", MB_OK); }},
        {"an opener",
         [] { ShellExecuteW(nullptr, u"open", u"https://example.org/", nullptr, nullptr, SW_SHOW); }},
        {"a helper of the toolkit",
         [] {
             const char* const argv[] = {"helper", nullptr};
             HelperProcess helper;
             ASSERT_EQ(helper.start(argv, HelperOutput::piped), 0);
             helper.detach();
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string log = bin + "/environment" + std::to_string(n++);
        setenv("FAKE_LOG", log.c_str(), 1);
        c.start();
        ASSERT_TRUE(zubtest::waitUntil([&] { return !contentOf(log).empty(); })) << c.what;
        EXPECT_EQ(contentOf(log), "LD_PRELOAD=unset\nLD_LIBRARY_PATH=unset\nLD_LIBRARY_PATHS=kept\n")
            << c.what;
    }
    unsetenv("LD_PRELOAD");
    unsetenv("LD_LIBRARY_PATH");
    unsetenv("LD_LIBRARY_PATHS");
    unsetenv("FAKE_LOG");
}

TEST_F(HelperProcesses, TheOwnerCollectsTheExitStatusAndTheOutput)
{
    const struct
    {
        const char* what;
        const char* script;
        std::function<bool(int)> status;
        const char* output;
    } cases[] = {
        {"a success", "printf 'a\\nb'", [](int s) { return WIFEXITED(s) && WEXITSTATUS(s) == 0; }, "a\nb"},
        {"a failure", "echo failed; exit 3", [](int s) { return WIFEXITED(s) && WEXITSTATUS(s) == 3; },
         "failed\n"},
        {"killed", "kill -KILL $$", [](int s) { return WIFSIGNALED(s) && WTERMSIG(s) == SIGKILL; }, ""},
    };
    for (const auto& c : cases) {
        const char* const argv[] = {"sh", "-c", c.script, nullptr};
        HelperProcess helper;
        ASSERT_EQ(helper.start(argv, HelperOutput::piped), 0) << c.what;
        EXPECT_TRUE(helper.isRunning());
        std::string output;
        ASSERT_TRUE(zubtest::waitUntil([&] { return !helper.readOutput(output, 1000); })) << c.what;
        EXPECT_EQ(output, c.output) << c.what;
        EXPECT_EQ(helper.outputFd(), -1) << c.what << ": closed at its end";
        ASSERT_TRUE(zubtest::waitUntil([&] { return helper.finished(); })) << c.what;
        EXPECT_TRUE(helper.statusKnown()) << c.what;
        EXPECT_TRUE(c.status(helper.waitStatus())) << c.what << ": " << helper.waitStatus();
        EXPECT_EQ(helper.exitedWithZero(), std::string(c.what) == "a success");
        EXPECT_FALSE(helper.isRunning());
    }
    EXPECT_EQ(zubwin32::runningHelperCount(), 0u) << "collected exits are forgotten";

    const char* const missing[] = {"no-such-helper-program", nullptr};
    HelperProcess helper;
    EXPECT_EQ(helper.start(missing, HelperOutput::discarded), ENOENT);
    EXPECT_FALSE(helper.isRunning());
}

TEST_F(HelperProcesses, NothingWaitsForAHelperItEnds)
{
    const char* const argv[] = {"sleep", "30", nullptr};
    HelperProcess helper;
    ASSERT_EQ(helper.start(argv, HelperOutput::discarded), 0);
    const pid_t pid = helper.getPid();
    EXPECT_FALSE(helper.finished()) << "still running: answered at once";
    helper.kill();
    EXPECT_FALSE(helper.isRunning());
    ASSERT_TRUE(zubtest::waitUntil(noChildLeft)) << "not reaped: " << describeChildren();
    EXPECT_NE(::kill(pid, 0), 0) << "gone, not a zombie";

    // A helper let go runs on until it ends, and is reaped then.
    HelperProcess detached;
    ASSERT_EQ(detached.start(argv, HelperOutput::discarded), 0);
    const pid_t running = detached.getPid();
    detached.detach();
    EXPECT_EQ(::kill(running, 0), 0) << "still running";
    EXPECT_EQ(zubwin32::runningHelperCount(), 1u);
    ::kill(running, SIGTERM);
    ASSERT_TRUE(zubtest::waitUntil(noChildLeft)) << "not reaped: " << describeChildren();
    EXPECT_TRUE(zubtest::waitUntil([] { return zubwin32::runningHelperCount() == 0; }));
}

TEST_F(HelperProcesses, AHostThatReapsEveryChildLeavesTheStatusUnknown)
{
    // With SIGCHLD ignored the system reaps the children itself: the exit status is gone.
    const auto previous = std::signal(SIGCHLD, SIG_IGN);
    const char* const argv[] = {"sh", "-c", "exit 3", nullptr};
    HelperProcess helper;
    ASSERT_EQ(helper.start(argv, HelperOutput::discarded), 0);
    EXPECT_TRUE(zubtest::waitUntil([&] { return helper.finished(); }));
    EXPECT_FALSE(helper.statusKnown());
    EXPECT_FALSE(helper.exitedWithZero());
    std::signal(SIGCHLD, previous);
}

TEST_F(HelperProcesses, AForkedChildThatExitsNeitherHangsNorTouchesTheParentsHelpers)
{
    // Other threads start helpers that end at once and collect, let go or end them, so that the
    // watcher and the owners are busy (and often hold the service's lock) whenever the main
    // thread forks.
    // Each child calls exit(), not _exit(): the parent's static destructors run in it, the
    // service's clean-up and the destructor of a helper's owner among them, and so does a
    // start. The child has no watcher and its copy of a lock may be held for good.
    if (kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer's allocator is not safe across fork(): its leak check at a "
                        "child's exit locks what another thread of the parent may have held";
    const char* const slow[] = {"sleep", "600", nullptr};
    ASSERT_EQ(gHelperOfTheParent.start(slow, HelperOutput::discarded), 0);
    const pid_t parentsHelper = gHelperOfTheParent.getPid();
    struct Starters
    {
        std::atomic<bool> forking{true};
        std::atomic<int> started{0};
        std::vector<std::thread> threads;
        ~Starters()
        {
            forking.store(false, std::memory_order_release);
            for (std::thread& t : threads)
                t.join();
            gHelperOfTheParent.kill();
        }
    } starters;
    for (int t = 0; t < 2; ++t)
        starters.threads.emplace_back([&starters, t] {
            const char* const quick[] = {"true", nullptr};
            for (int n = 0; starters.forking.load(std::memory_order_acquire); ++n) {
                HelperProcess helper;
                if (helper.start(quick, HelperOutput::discarded) != 0)
                    continue;
                starters.started.fetch_add(1, std::memory_order_relaxed);
                switch ((n + t) % 3) {
                case 0:
                    while (!helper.finished()) // an owner that asks again and again
                        std::this_thread::yield();
                    break;
                case 1:
                    helper.detach();
                    break;
                default:
                    break; // ended by its owner's destructor
                }
            }
        });

    // A fork copies ThreadSanitizer's shadow memory too, which makes it many times slower there.
    constexpr int kForks = kThreadSanitizer ? 20 : 300;
    for (int i = 0; i < kForks; ++i) {
        std::fflush(nullptr); // nothing buffered for the child to write a second time
        const pid_t child = fork();
        if (child == 0) {
            HelperProcess own;
            const char* const quick[] = {"true", nullptr};
            const int startedInChild = own.start(quick, HelperOutput::discarded);
            std::exit(startedInChild == ECANCELED ? 0 : 10 + startedInChild);
        }
        ASSERT_GT(child, 0);
        const int status = exitOfForkedChild(child, zubtest::kChildTimeoutMs);
        ASSERT_NE(status, -1) << "child " << i << " hangs in its exit";
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "child " << i << ": " << status << " (10 + what its own start gave)";
    }
    EXPECT_GT(starters.started.load(), 0);
    EXPECT_FALSE(gHelperOfTheParent.finished()) << "no child ended the parent's helper";
    EXPECT_EQ(::kill(parentsHelper, 0), 0);
}

TEST_F(HelperProcesses, AHelperTheHostReapedLeavesItsNumberToTheProcessThatHasItNow)
{
    // The host ends and reaps a helper behind the service's back while the watcher is held (a
    // busy machine), and the helper's number goes to another process. Whatever the service does
    // then, through the owner's kill, its watcher or the library's unload, must reach the helper
    // alone, which is gone: never that process.
    enum class Then
    {
        ownerKills,
        watcherLooks,
        libraryUnloads,
    };
    const struct
    {
        const char* what;
        Then then;
    } cases[] = {
        {"kill", Then::ownerKills},
        {"the watcher", Then::watcherLooks},
        {"the unload", Then::libraryUnloads},
    };
    using StartDetached = pid_t (*)(const char* const*);
    const char* const argv[] = {"sleep", "30", nullptr};
    // One meeting; *met stays false when some other process took the number first.
    const auto meet = [&](Then then, bool* met) {
        const bool inLibrary = then == Then::libraryUnloads;
        zubtest::LoadedLibrary library(inLibrary ? ZUB_HELPER_TEST_MODULE : nullptr);
        if (inLibrary) {
            ASSERT_NE(library.handle, nullptr) << dlerror();
        }
        WatcherHold hold(inLibrary ? library.get<WatcherHold::Install>("zubtest_set_watcher_hook")
                                   : &zubwin32::setHelperWatcherHook);
        const size_t helpersBefore = zubwin32::runningHelperCount();
        const int arrivals = gWatcherArrivals.load();
        HelperProcess helper;
        pid_t pid = -1;
        if (inLibrary) {
            pid = library.get<StartDetached>("zubtest_start_detached")(argv);
        } else {
            ASSERT_EQ(helper.start(argv, HelperOutput::discarded), 0);
            pid = helper.getPid();
        }
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(zubtest::waitUntil([&] { return gWatcherArrivals.load() > arrivals; }))
            << "the watcher woke for the helper and is held";

        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        siginfo_t reaped{};
        ASSERT_EQ(waitid(P_PID, id_t(pid), &reaped, WEXITED), 0) << "the host reaps its child";
        NumberHolder other(pid);
        if (other.pid() < 0)
            return;
        *met = true;

        switch (then) {
        case Then::ownerKills:
            helper.kill();
            hold.end();
            EXPECT_TRUE(zubtest::waitUntil([&] { return zubwin32::runningHelperCount() == helpersBefore; }))
                << "the record dropped";
            break;
        case Then::watcherLooks:
            hold.end();
            EXPECT_TRUE(zubtest::waitUntil([&] { return helper.finished(); })) << "the record dropped";
            EXPECT_FALSE(helper.statusKnown()) << "the host took the status";
            break;
        case Then::libraryUnloads:
            hold.end();
            library.close();
            break;
        }
        EXPECT_TRUE(other.running()) << "alive and not reaped";
        const int status = other.end();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << status << ": ended of itself, and reaped by its own parent alone";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // On a busy machine another process may take a number first: then a new helper, with a
        // new number.
        bool met = false;
        for (int attempt = 0; attempt < 3 && !met; ++attempt) {
            meet(c.then, &met);
            ASSERT_FALSE(HasFatalFailure());
        }
        if (!met)
            GTEST_SKIP() << "no helper's number could be given to another process";
    }
}

} // namespace
