/*
 * Runs the delay proxy. The constructor checks that DISPLAY names a reachable local display,
 * claims a free display number with an X lock file and an abstract socket, copies the real
 * display's Xauthority entries under that number, and starts run() on its own thread. run() pairs
 * each accepted client with a fresh connection to the real display, passes client bytes on at once
 * and holds each server read back by delayMs. The destructor wakes run() through stopPipe, joins
 * it, and gives up the socket and the lock file.
 */
#include "X11DelayProxy.h"

#include "TempHome.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

extern char** environ;

namespace zubtest {

namespace {

// Steady clock, so due times do not move when the wall clock is changed.
uint64_t nowMs()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// The socket of local display number, in the abstract namespace (where xcb looks first) or as the
// file.
sockaddr_un addressOf(int number, bool abstract, socklen_t& length)
{
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    // The abstract form leaves sun_path[0] zero and counts it in the length, and neither form
    // counts a final zero: display 5 gives the 17 bytes of "/tmp/.X11-unix/X5" after the family
    // field, plus one when abstract.
    std::memcpy(a.sun_path + (abstract ? 1 : 0), path.data(), path.size());
    length = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
    return a;
}

int connectTo(int number)
{
    // Abstract first, then the file; the descriptor becomes non-blocking only after a blocking
    // connect has succeeded, because run() polls it.
    for (const bool abstract : {true, false}) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        socklen_t length = 0;
        const sockaddr_un a = addressOf(number, abstract, length);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&a), length) == 0) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            return fd;
        }
        close(fd);
    }
    return -1;
}

// The display number of DISPLAY (":N", ":N.S", "unix:N"); -1 for anything else.
int displayNumber(const char* display)
{
    if (!display)
        return -1;
    // The last colon counts: ":1" gives 1, "unix:12.0" gives 12, and "host:0" gives -1, since text
    // before the colon is allowed only as "unix:".
    const char* colon = std::strrchr(display, ':');
    if (!colon || (colon != display && std::strncmp(display, "unix:", 5) != 0))
        return -1;
    char* end = nullptr;
    const long n = std::strtol(colon + 1, &end, 10);
    // Digits must follow the colon and end the string or precede a screen number, so ":" and
    // ":abc" give -1.
    return end != colon + 1 && (*end == 0 || *end == '.') && n >= 0 ? int(n) : -1;
}

// Xauthority entries: family, address, number, name and data, each field but the family with a
// big-endian 16-bit length. Those of display from are written again for display to.
bool copyAuthority(const std::string& from, const std::string& to, int fromNumber, int toNumber)
{
    // A missing file reads as empty: nothing matches, an empty file is written at `to`, and false
    // is returned.
    std::ifstream in(from, std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<char> out;
    size_t at = 0;
    const auto field = [&](std::string& value) {
        if (at + 2 > all.size())
            return false;
        // Two bytes, high first: 0x01 0x02 gives a length of 258.
        const size_t n = size_t(uint8_t(all[at])) << 8 | uint8_t(all[at + 1]);
        if (at + 2 + n > all.size())
            return false;
        value = all.substr(at + 2, n);
        at += 2 + n;
        return true;
    };
    const auto put = [&](const std::string& value) {
        out.push_back(char(value.size() >> 8));
        out.push_back(char(value.size() & 0xff));
        out.insert(out.end(), value.begin(), value.end());
    };
    while (at + 2 <= all.size()) {
        const std::string family = all.substr(at, 2);
        at += 2;
        std::string address, number, authName, data;
        // An entry cut short ends the scan; the entries matched before it are still written.
        if (!field(address) || !field(number) || !field(authName) || !field(data))
            break;
        // Numbers are compared as decimal text, and entries of other displays are left out of the
        // copy.
        if (number != std::to_string(fromNumber))
            continue;
        out.insert(out.end(), family.begin(), family.end());
        put(address);
        put(std::to_string(toNumber));
        put(authName);
        put(data);
    }
    std::ofstream file(to, std::ios::binary);
    file.write(out.data(), std::streamsize(out.size()));
    // True only when the write succeeded and at least one entry matched.
    return bool(file) && !out.empty();
}

} // namespace

X11DelayProxy::X11DelayProxy(int delay) : delayMs(delay)
{
    const int real = displayNumber(std::getenv("DISPLAY"));
    if (real < 0) {
        failure = "DISPLAY is not a local display";
        return;
    }
    // A probe connection, closed at once, so that a display that cannot be reached fails here and
    // not on the first client.
    const int probe = connectTo(real);
    if (probe < 0) {
        failure = "cannot reach the display " + std::to_string(real);
        return;
    }
    close(probe);
    // A number no server uses, claimed as servers claim theirs (the lock file that Xvfb and
    // xvfb-run -a look at), so that no server started meanwhile by another test takes it and no
    // client of that server comes here by mistake. Far above the numbers servers start from.
    int number = -1;
    for (int n = 300; n < 800 && listener < 0; ++n) {
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        const std::string file = "/tmp/.X11-unix/X" + std::to_string(n);
        if (access(file.c_str(), F_OK) == 0)
            continue;
        const int lockFd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
        if (lockFd < 0)
            continue;
        char pid[16];
        // The process number, right-aligned in ten characters and followed by a newline (11
        // bytes), the form of an X server's lock file.
        const int length = std::snprintf(pid, sizeof pid, "%10d\n", int(getpid()));
        const bool locked = write(lockFd, pid, size_t(length)) == length;
        close(lockFd);
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        socklen_t addressLength = 0;
        const sockaddr_un a = addressOf(n, true, addressLength);
        // When the lock could not be written or the socket not bound, both are given up and the
        // next number is tried.
        if (locked && bind(fd, reinterpret_cast<const sockaddr*>(&a), addressLength) == 0 &&
            listen(fd, 16) == 0) {
            listener = fd;
            number = n;
            lockFile = lock;
        } else {
            close(fd);
            unlink(lock.c_str());
        }
    }
    if (listener < 0) {
        failure = "no free display number";
        return;
    }
    char text[16];
    std::snprintf(text, sizeof text, ":%d", number);
    name = text;
    // Without XAUTHORITY, or when no entry matched, authority() stays empty.
    if (const char* authority = std::getenv("XAUTHORITY")) {
        const std::string copy = makeTempDir("x11-delay-proxy") + "/Xauthority";
        if (copyAuthority(authority, copy, real, number))
            authorityFile = copy;
    }
    // Kept as text and parsed again for each client that run() accepts.
    this->target = std::to_string(real);
    // Without the stop pipe run() could not be ended, so the claim is undone and ok() becomes
    // false.
    if (pipe2(stopPipe, O_CLOEXEC) != 0) {
        close(listener);
        listener = -1;
        unlink(lockFile.c_str());
        lockFile.clear();
        failure = "no pipe";
        return;
    }
    thread = std::thread([this] { run(); });
}

X11DelayProxy::~X11DelayProxy()
{
    if (thread.joinable()) {
        const char stop = 1;
        (void)!write(stopPipe[1], &stop, 1);
        thread.join();
    }
    for (int fd : {listener, stopPipe[0], stopPipe[1]})
        if (fd >= 0)
            close(fd);
    // The lock goes last, after the socket is closed, so the number counts as free only once
    // nobody listens on it.
    if (!lockFile.empty())
        unlink(lockFile.c_str());
}

std::vector<std::string> X11DelayProxy::environment() const
{
    std::vector<std::string> env;
    // Inherited DISPLAY and XAUTHORITY entries are dropped, so the ones added below are the only
    // ones.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "XAUTHORITY=", 11) != 0)
            env.emplace_back(*e);
    env.push_back("DISPLAY=" + name);
    if (!authorityFile.empty())
        env.push_back("XAUTHORITY=" + authorityFile);
    else if (const char* authority = std::getenv("XAUTHORITY"))
        env.push_back(std::string("XAUTHORITY=") + authority);
    return env;
}

X11DelayProxy::InThisProcess::InThisProcess(const X11DelayProxy& proxy)
{
    // Saved so that the destructor can put the current values back.
    display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    if (const char* a = std::getenv("XAUTHORITY")) {
        authority = a;
        hadAuthority = true;
    }
    setenv("DISPLAY", proxy.display().c_str(), 1);
    if (!proxy.authority().empty())
        setenv("XAUTHORITY", proxy.authority().c_str(), 1);
}

X11DelayProxy::InThisProcess::~InThisProcess()
{
    setenv("DISPLAY", display.c_str(), 1);
    if (hadAuthority)
        setenv("XAUTHORITY", authority.c_str(), 1);
    else
        unsetenv("XAUTHORITY");
}

void X11DelayProxy::run()
{
    // One client's connection and its own connection to the server.
    struct Chunk
    {
        // Time on nowMs()'s clock from which these bytes may go to the client.
        uint64_t due;
        std::string bytes;
    };
    struct Link
    {
        int client;
        int server;
        std::string toServer;       // requests, passed on at once
        std::deque<Chunk> toClient; // what the server sent, each piece held back until it is due
        bool serverGone = false;
    };
    std::deque<Link> links;
    // Marks the link closed with -1 descriptors; it is removed at the top of the next pass, so
    // within a pass links[i] still lines up with the poll list.
    const auto closeLink = [](Link& l) {
        close(l.client);
        close(l.server);
        l.client = l.server = -1;
    };
    // Writes what it can without blocking; false when the other side is gone.
    const auto send = [](int fd, std::string& bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n > 0) {
                bytes.erase(0, size_t(n));
                continue;
            }
            // Zero or an error such as EPIPE means the peer is gone (MSG_NOSIGNAL gives EPIPE
            // where a signal would come); on EAGAIN the unsent rest stays in bytes for a later
            // pass.
            return n < 0 && (errno == EAGAIN || errno == EINTR);
        }
        return true;
    };
    char buffer[65536];
    for (;;) {
        const uint64_t now = nowMs();
        // What is due goes out now.
        for (Link& l : links) {
            // Chunks go out in arrival order: a chunk that is only partly sent stays at the front
            // until the rest has gone.
            while (l.client >= 0 && !l.toClient.empty() && l.toClient.front().due <= now) {
                if (!send(l.client, l.toClient.front().bytes)) {
                    closeLink(l);
                    break;
                }
                if (!l.toClient.front().bytes.empty())
                    break; // the client reads slowly: the rest when it can take it
                l.toClient.pop_front();
            }
            // After the server has closed, the client keeps its connection until every held-back
            // byte has reached it.
            if (l.client >= 0 && l.serverGone && l.toClient.empty())
                closeLink(l);
        }
        std::erase_if(links, [](const Link& l) { return l.client < 0; });

        std::vector<pollfd> fds{{stopPipe[0], POLLIN, 0}, {listener, POLLIN, 0}};
        // The wait until the earliest chunk falls due: with a 200 ms delay, a chunk read at 1000
        // is due at 1200, so at now = 1050 poll waits at most 150 ms; -1 waits for activity alone.
        int timeout = -1;
        for (const Link& l : links) {
            short clientEvents = POLLIN;
            if (!l.toClient.empty()) {
                const Chunk& front = l.toClient.front();
                // POLLOUT only for a chunk that is due, so held-back data does not wake poll
                // before its time.
                if (front.due <= now)
                    clientEvents |= POLLOUT;
                else if (timeout < 0 || int(front.due - now) < timeout)
                    timeout = int(front.due - now);
            }
            fds.push_back({l.client, clientEvents, 0});
            // poll ignores a negative descriptor, so a server that has gone is no longer watched.
            fds.push_back(
                {l.serverGone ? -1 : l.server, short(POLLIN | (l.toServer.empty() ? 0 : POLLOUT)), 0});
        }
        if ((poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) || fds[0].revents) {
            // Its clients see their connections end, as when a server goes.
            for (Link& l : links)
                if (l.client >= 0)
                    closeLink(l);
            return;
        }
        if (fds[1].revents & POLLIN) {
            const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (client >= 0) {
                const int server = connectTo(std::atoi(target.c_str()));
                if (server < 0)
                    close(client);
                else
                    links.push_back({client, server, {}, {}, false});
            }
        }
        // Links accepted above have no entries in fds yet, so only the first `polled` links are
        // handled; fds[2 + 2i] and fds[3 + 2i] belong to links[i].
        const size_t polled = (fds.size() - 2) / 2;
        for (size_t i = 0; i < polled && i < links.size(); ++i) {
            Link& l = links[i];
            const pollfd& c = fds[2 + 2 * i];
            const pollfd& s = fds[3 + 2 * i];
            if (l.client < 0)
                continue;
            if (c.revents & (POLLIN | POLLHUP | POLLERR)) {
                // POLLHUP and POLLERR also lead to a read, and its 0 or error closes the link.
                const ssize_t n = read(l.client, buffer, sizeof buffer);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                    closeLink(l);
                    continue;
                }
                if (n > 0)
                    l.toServer.append(buffer, size_t(n));
            }
            // Requests are sent whether or not the server socket reported POLLOUT; what does not
            // fit waits in toServer.
            if (!l.toServer.empty() && !send(l.server, l.toServer)) {
                closeLink(l);
                continue;
            }
            if (s.revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = read(l.server, buffer, sizeof buffer);
                // Each read becomes a chunk of its own, due delayMs after it was read, so every
                // byte the server sends is held back by the same delay.
                if (n > 0)
                    l.toClient.push_back({nowMs() + uint64_t(delayMs), std::string(buffer, size_t(n))});
                else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                    l.serverGone = true;
            }
        }
    }
}

} // namespace zubtest
