// The helper-process service: starts helper programs and reaps every one of them on a watcher
// thread of the library (see ZUBHelperProcess.h).

#include "ZUBHelperProcess.h"
#include "ZUBWin32Hooks.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Without pidfds the watcher looks at its helpers this often.
constexpr int kFallbackPollMs = 50;
// How long the stopping watcher gives killed helpers to vanish.
constexpr int kStopGraceMs = 1000;
constexpr int kStopSliceMs = 10;

// The system calls themselves: the C library's declarations of them lack C linkage here.
int openPidfd(pid_t pid)
{
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); // close-on-exec by itself
}

int sendSignal(int pidfd, int signal)
{
    return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

// Whether the kernel lets us signal and wait through pidfds.
enum class Pidfds : uint8_t
{
    unknown,
    present,
    absent, // a kernel before 5.4, or a sandbox that refuses the calls
};

// Asked of the kernel once per library, on a pidfd of our own process (no child of ours: a kernel
// that waits on pidfds says ECHILD, an older one does not know P_PIDFD). Unknown, with *error set,
// when it cannot tell now (no descriptor left).
Pidfds probePidfds(int* error)
{
    const int self = openPidfd(getpid());
    if (self < 0) {
        *error = errno;
        return errno == ENOSYS || errno == EPERM ? Pidfds::absent : Pidfds::unknown;
    }
    siginfo_t info{};
    const bool waits = waitid(P_PIDFD, id_t(self), &info, WEXITED | WNOHANG) < 0 && errno == ECHILD;
    ::close(self);
    return waits ? Pidfds::present : Pidfds::absent;
}

// The status of an ended helper as waitpid would give it.
int waitStatusOf(const siginfo_t& info)
{
    switch (info.si_code) {
    case CLD_EXITED:
        return W_EXITCODE(info.si_status & 0xff, 0);
    case CLD_KILLED:
        return W_EXITCODE(0, info.si_status & 0x7f);
    case CLD_DUMPED:
        return W_EXITCODE(0, info.si_status & 0x7f) | WCOREFLAG;
    default:
        return 0;
    }
}

bool isHostLibraryOverride(const char* entry)
{
    return std::strncmp(entry, "LD_PRELOAD=", 11) == 0 || std::strncmp(entry, "LD_LIBRARY_PATH=", 16) == 0;
}

// A helper that runs; the watcher polls its pidfd.
struct Running
{
    uint64_t id;
    pid_t pid;
    int pidfd;   // -1 only where the kernel has no pidfds
    bool wanted; // its owner will collect the exit status
};

// Once a helper is reaped, by us or by a host that reaps every child (or ignores SIGCHLD), its
// number is free and may name any process the host or the system starts next; its pidfd names
// nothing any more. So with pidfds a helper is signalled and waited for only through its pidfd:
// ESRCH or ECHILD then mean that it is gone, and its record is dropped. Its number is used only
// where the kernel has no pidfds at all.
void killHelper(const Running& helper)
{
    if (helper.pidfd >= 0)
        sendSignal(helper.pidfd, SIGKILL); // ESRCH: the watcher drops it
    else
        ::kill(helper.pid, SIGKILL);
}

// Whether a helper has ended: reaped now (*known set, with *status), or already reaped by someone
// else. Never waits.
bool reapIfEnded(const Running& helper, bool* known, int* status)
{
    if (helper.pidfd >= 0) {
        siginfo_t info{};
        if (waitid(P_PIDFD, id_t(helper.pidfd), &info, WEXITED | WNOHANG) == 0) {
            if (info.si_pid == 0)
                return false; // still running
            *known = true;
            *status = waitStatusOf(info);
            return true;
        }
    } else {
        const pid_t done = waitpid(helper.pid, status, WNOHANG);
        if (done == 0)
            return false;
        if (done == helper.pid) {
            *known = true;
            return true;
        }
    }
    if (errno == EINTR)
        return false; // asked again at the next look
    *known = false;
    return true;
}

// Ends and reaps a helper that start cannot hand to the watcher. Waits, but only for a helper
// just killed.
void endUnwatched(pid_t child, int pidfd)
{
    if (pidfd >= 0) {
        sendSignal(pidfd, SIGKILL);
        siginfo_t info{};
        while (waitid(P_PIDFD, id_t(pidfd), &info, WEXITED) < 0 && errno == EINTR) {
        }
        return; // or ECHILD: a host that reaps every child took it first
    }
    // No pidfd: the kernel has none, or none could be opened for the helper just made (no
    // descriptor left). It has only just started and we have not reaped it, so its number still
    // names it, unless a host reaped it in this very instant: the chance a pidfd's opening takes.
    ::kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// A test's hold on the watcher (see ZUBWin32Hooks.h).
constinit std::atomic<zubwin32::HelperWatcherHook> gWatcherHook{nullptr};

// A helper reaped while its owner still wants its exit status.
struct Exit
{
    uint64_t id;
    bool known;
    int status;
};

enum class WatcherState : uint8_t
{
    none,
    launching, // being made by a starting thread, outside the lock
    running,
};

class Service
{
public:
    // Starts a helper; 0 or an error number. Calling thread: the owner's (the GUI thread).
    int start(const char* const* argv, zubwin32::HelperOutput output, uint64_t* id, pid_t* pid,
              int* outputFd);
    // The exit of a helper whose owner wants it: true once it has ended (the record is then gone).
    bool collect(uint64_t id, bool* known, int* status);
    // The owner lets go: the helper is ended first when kill is set. Never waits.
    void release(uint64_t id, bool kill);
    size_t count();
    // Ends the watcher: at unload or exit, on the thread that unloads.
    void shutdown();

private:
    static void* watcherMain(void* service);
    // Whether this process is the one whose service this is (claimed by its first start or its
    // shutdown). A process forked from it (without exec) holds a copy of the service whose
    // watcher and helpers are its parent's, and whose lock the parent's watcher may have held at
    // the fork: held for good in the copy. Needs no lock.
    bool claimProcess();
    bool inOwnProcess() const;
    // Asks the kernel once whether it has pidfds; false (*error set) when it cannot tell now.
    bool knowPidfds(int* error);
    bool withPidfds() const;
    int launchWatcher();                   // no lock held; the state is launching
    void watch();                          // the watcher
    void reapEnded();                      // lock held
    void endRemaining();                   // no lock held, once stopping
    void finishStopping(bool joinWatcher); // no lock held, once stopping
    void wake();                           // lock held

    std::atomic<pid_t> owner{0};
    std::atomic<Pidfds> pidfds{Pidfds::unknown};
    std::mutex lock;
    // Exits are kept with room for every helper still running, so the watcher's reaping never
    // allocates.
    std::vector<Running> running;
    std::vector<Exit> exits;
    uint64_t nextId = 1;
    int wakeFd = -1;
    pthread_t watcher{};
    WatcherState watcherState = WatcherState::none;
    bool stopping = false;
    bool closed = false;
};

// The service is never destroyed, so a HelperProcess that goes after the library's clean-up (a
// static of some other file destroyed later) still finds it, stopped; the clean-up, at unload or
// exit, stops the watcher and frees what the service holds. It is constant-initialised: no first
// use can wait for another.
union ServiceHolder {
    Service service;
    constexpr ServiceHolder() : service() {}
    ~ServiceHolder() { service.shutdown(); }
};
constinit ServiceHolder gHolder;

Service& service()
{
    return gHolder.service;
}

bool Service::claimProcess()
{
    const pid_t self = getpid();
    pid_t expected = 0;
    return owner.compare_exchange_strong(expected, self, std::memory_order_acq_rel) || expected == self;
}

bool Service::inOwnProcess() const
{
    return owner.load(std::memory_order_acquire) == getpid();
}

bool Service::knowPidfds(int* error)
{
    if (pidfds.load(std::memory_order_acquire) != Pidfds::unknown)
        return true;
    const Pidfds found = probePidfds(error);
    if (found == Pidfds::unknown)
        return false;
    pidfds.store(found, std::memory_order_release);
    return true;
}

bool Service::withPidfds() const
{
    return pidfds.load(std::memory_order_acquire) == Pidfds::present;
}

void* Service::watcherMain(void* service)
{
    static_cast<Service*>(service)->watch();
    return nullptr;
}

int Service::launchWatcher()
{
    const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    bool made = false;
    pthread_t thread{};
    if (fd >= 0) {
        {
            std::lock_guard<std::mutex> guard(lock);
            wakeFd = fd; // before the watcher starts: it reads it first
        }
        // The watcher takes no signal of the host's: it is born with every signal blocked.
        sigset_t all, previous;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous);
        made = pthread_create(&thread, nullptr, &Service::watcherMain, this) == 0;
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    bool stop = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (made) {
            // Helpers added meanwhile are in the list it reads first.
            watcher = thread;
            watcherState = WatcherState::running;
        } else {
            // Helpers other threads added meanwhile wait for the next start's watcher, or are
            // ended by the shutdown.
            wakeFd = -1;
            watcherState = WatcherState::none;
        }
        stop = stopping;
    }
    if (!made && fd >= 0)
        ::close(fd);
    if (stop) {
        // The shutdown came meanwhile and left the watcher to be stopped here.
        finishStopping(made);
        return ECANCELED;
    }
    return made ? 0 : EAGAIN;
}

void Service::wake()
{
    const uint64_t one = 1;
    if (wakeFd >= 0 && ::write(wakeFd, &one, sizeof one) < 0) {
        // The counter is full: the watcher has a wake-up pending anyway.
    }
}

int Service::start(const char* const* argv, zubwin32::HelperOutput output, uint64_t* id, pid_t* pid,
                   int* outputFd)
{
    if (argv == nullptr || argv[0] == nullptr)
        return EINVAL;
    // A forked process has no watcher: nothing would reap its helper.
    if (!claimProcess())
        return ECANCELED;
    int probeError = 0;
    if (!knowPidfds(&probeError))
        return probeError;
    bool launch = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (closed || stopping)
            return ECANCELED;
        launch = watcherState == WatcherState::none;
        if (launch)
            watcherState = WatcherState::launching;
    }
    if (launch) {
        const int launched = launchWatcher();
        if (launched != 0)
            return launched;
    }

    int pipeFds[2] = {-1, -1};
    if (output == zubwin32::HelperOutput::piped && pipe2(pipeFds, O_CLOEXEC) != 0)
        return errno;
    std::vector<char*> env;
    for (char** e = environ; e && *e; ++e)
        if (!isHostLibraryOverride(*e))
            env.push_back(*e);
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    switch (output) {
    case zubwin32::HelperOutput::host:
        break;
    case zubwin32::HelperOutput::discarded:
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        break;
    case zubwin32::HelperOutput::piped:
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        break;
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The host may block or ignore signals; the helper starts with the defaults.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = -1;
    const int spawned =
        posix_spawnp(&child, argv[0], &actions, &attributes, const_cast<char* const*>(argv), env.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (pipeFds[1] >= 0)
        ::close(pipeFds[1]);
    if (spawned != 0) {
        if (pipeFds[0] >= 0)
            ::close(pipeFds[0]);
        return spawned;
    }
    if (pipeFds[0] >= 0)
        fcntl(pipeFds[0], F_SETFL, fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);

    // Until the watcher reaps it the child stays ours (a zombie at most), so the pidfd names it.
    // One that cannot have a pidfd where the kernel gives them could be neither signalled nor
    // reaped safely later: it is not kept.
    int pidfd = -1;
    int refused = 0;
    bool reapedElsewhere = false; // ended already, and reaped by a host that reaps every child
    if (withPidfds()) {
        pidfd = openPidfd(child);
        if (pidfd < 0 && errno == ESRCH)
            reapedElsewhere = true;
        else if (pidfd < 0)
            refused = errno;
    }
    if (refused == 0) {
        std::lock_guard<std::mutex> guard(lock);
        if (closed || stopping) {
            refused = ECANCELED;
        } else {
            try {
                running.reserve(running.size() + 1);
                exits.reserve(exits.size() + running.size() + 1);
            } catch (const std::bad_alloc&) {
                refused = ENOMEM;
            }
        }
        if (refused == 0) {
            *id = nextId++;
            if (reapedElsewhere) {
                exits.push_back(Exit{*id, false, 0});
            } else {
                running.push_back(Running{*id, child, pidfd, true});
                wake();
            }
        }
    }
    if (refused != 0) {
        // The library shut the service down meanwhile (or it has no room for the record, or no
        // pidfd for it): nobody would reap it.
        if (!reapedElsewhere)
            endUnwatched(child, pidfd);
        if (pidfd >= 0)
            ::close(pidfd);
        if (pipeFds[0] >= 0)
            ::close(pipeFds[0]);
        return refused;
    }
    *pid = child;
    *outputFd = pipeFds[0];
    return 0;
}

bool Service::collect(uint64_t id, bool* known, int* status)
{
    if (inOwnProcess()) {
        std::lock_guard<std::mutex> guard(lock);
        const auto ended =
            std::find_if(exits.begin(), exits.end(), [id](const Exit& e) { return e.id == id; });
        if (ended != exits.end()) {
            *known = ended->known;
            *status = ended->status;
            exits.erase(ended);
            return true;
        }
        if (std::any_of(running.begin(), running.end(), [id](const Running& r) { return r.id == id; }))
            return false;
    }
    // Only after the shutdown (the watcher ended and reaped it), or in a forked process (the
    // helper is its parent's): over for this owner either way.
    *known = false;
    return true;
}

void Service::release(uint64_t id, bool kill)
{
    // In a forked process the helper is its parent's: it is neither ended nor forgotten here.
    if (!inOwnProcess())
        return;
    std::lock_guard<std::mutex> guard(lock);
    const auto ended = std::find_if(exits.begin(), exits.end(), [id](const Exit& e) { return e.id == id; });
    if (ended != exits.end()) {
        exits.erase(ended);
        return;
    }
    const auto found =
        std::find_if(running.begin(), running.end(), [id](const Running& r) { return r.id == id; });
    if (found == running.end())
        return;
    found->wanted = false;
    if (kill)
        killHelper(*found);
}

size_t Service::count()
{
    if (!inOwnProcess())
        return 0;
    std::lock_guard<std::mutex> guard(lock);
    return running.size() + exits.size();
}

void Service::reapEnded()
{
    for (auto it = running.begin(); it != running.end();) {
        bool known = false;
        int status = 0;
        if (!reapIfEnded(*it, &known, &status)) {
            ++it;
            continue;
        }
        // Reaped now, or by someone else (a host that reaps every child, or ignores SIGCHLD):
        // either way it is gone; only a status that was seen is known.
        if (it->pidfd >= 0)
            ::close(it->pidfd);
        if (it->wanted)
            exits.push_back(Exit{it->id, known, known ? status : 0}); // within the room kept
        it = running.erase(it);
    }
}

void Service::watch()
{
    int wakeUp = -1;
    {
        std::lock_guard<std::mutex> guard(lock);
        wakeUp = wakeFd;
    }
    std::vector<pollfd> fds;
    for (;;) {
        bool timed = false;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (stopping)
                break;
            fds.clear();
            fds.push_back(pollfd{wakeUp, POLLIN, 0});
            for (const Running& r : running) {
                if (r.pidfd >= 0)
                    fds.push_back(pollfd{r.pidfd, POLLIN, 0});
                else
                    timed = true;
            }
        }
        // A pidfd turns readable when its process ends; the eventfd when a helper was added or
        // the watcher is to stop. Only this thread closes pidfds, so those polled stay open.
        if (::poll(fds.data(), fds.size(), timed ? kFallbackPollMs : -1) < 0 && errno != EINTR)
            ::poll(nullptr, 0, kFallbackPollMs); // no busy loop on an error that stays
        uint64_t wakes = 0;
        if (::read(wakeUp, &wakes, sizeof wakes) < 0) {
            // Nothing pending: a helper ended.
        }
        if (const zubwin32::HelperWatcherHook hook = gWatcherHook.load(std::memory_order_acquire))
            hook();
        std::lock_guard<std::mutex> guard(lock);
        reapEnded();
    }
    endRemaining();
}

void Service::endRemaining()
{
    // Only helpers still running are waited for; kept exit statuses go with the service.
    std::vector<pollfd> fds;
    for (int waited = 0;; waited += kStopSliceMs) {
        {
            std::lock_guard<std::mutex> guard(lock);
            for (Running& r : running) {
                r.wanted = false;
                killHelper(r);
            }
            reapEnded();
            if (running.empty() || waited >= kStopGraceMs)
                return;
            fds.clear();
            for (const Running& r : running)
                if (r.pidfd >= 0)
                    fds.push_back(pollfd{r.pidfd, POLLIN, 0});
        }
        ::poll(fds.data(), fds.size(), kStopSliceMs);
    }
}

void Service::finishStopping(bool joinWatcher)
{
    if (joinWatcher) {
        pthread_t thread{};
        {
            std::lock_guard<std::mutex> guard(lock);
            thread = watcher;
        }
        pthread_join(thread, nullptr); // it ends the helpers still running first
    } else {
        endRemaining(); // helpers left by a watcher that could not be made
    }
    std::lock_guard<std::mutex> guard(lock);
    if (wakeFd >= 0)
        ::close(wakeFd);
    wakeFd = -1;
    watcherState = WatcherState::none;
    // Helpers that did not vanish are left behind; what the lists hold goes with the library.
    for (const Running& r : running)
        if (r.pidfd >= 0)
            ::close(r.pidfd);
    std::vector<Running>().swap(running);
    std::vector<Exit>().swap(exits);
    closed = true;
}

void Service::shutdown()
{
    // A process forked from the host's (without exec) runs our static destructors too (when it
    // calls exit()), but the watcher and the helpers are its parent's, and so may be the lock:
    // it touches none of them.
    if (!claimProcess())
        return;
    bool joinWatcher = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (closed || stopping)
            return;
        stopping = true;
        if (watcherState == WatcherState::launching)
            return; // the thread that makes it stops it
        joinWatcher = watcherState == WatcherState::running;
        wake();
    }
    finishStopping(joinWatcher);
}

} // namespace

namespace zubwin32 {

HelperProcess::HelperProcess(HelperProcess&& other) noexcept
    : id(other.id), pid(other.pid), output(other.output), status(other.status), known(other.known)
{
    other.id = 0;
    other.pid = -1;
    other.output = -1;
}

HelperProcess& HelperProcess::operator=(HelperProcess&& other) noexcept
{
    if (this != &other) {
        kill();
        id = other.id;
        pid = other.pid;
        output = other.output;
        status = other.status;
        known = other.known;
        other.id = 0;
        other.pid = -1;
        other.output = -1;
    }
    return *this;
}

HelperProcess::~HelperProcess()
{
    kill();
}

int HelperProcess::start(const char* const* argv, HelperOutput outputKind)
{
    if (id != 0)
        return EBUSY;
    closeOutput();
    known = false;
    status = 0;
    return service().start(argv, outputKind, &id, &pid, &output);
}

bool HelperProcess::readOutput(std::string& out, size_t limit)
{
    if (output < 0)
        return false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(output, buffer, sizeof buffer);
        if (n > 0) {
            const size_t room = out.size() < limit ? limit - out.size() : 0;
            out.append(buffer, std::min(size_t(n), room));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        closeOutput(); // the end of the pipe, or an error that will not go away
        return false;
    }
}

bool HelperProcess::finished()
{
    if (id == 0)
        return true;
    if (!service().collect(id, &known, &status))
        return false;
    id = 0;
    return true;
}

bool HelperProcess::exitedWithZero() const
{
    return known && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void HelperProcess::kill()
{
    closeOutput();
    if (id != 0) {
        service().release(id, true);
        id = 0;
    }
}

void HelperProcess::detach()
{
    closeOutput();
    if (id != 0) {
        service().release(id, false);
        id = 0;
    }
}

void HelperProcess::closeOutput()
{
    if (output >= 0) {
        ::close(output);
        output = -1;
    }
}

size_t runningHelperCount()
{
    return service().count();
}

void setHelperWatcherHook(HelperWatcherHook hook)
{
    gWatcherHook.store(hook, std::memory_order_release);
}

} // namespace zubwin32
