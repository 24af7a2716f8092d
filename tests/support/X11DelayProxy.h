#pragma once

// A slow display for window tests: a display of its own (":N", on the abstract unix socket that
// xcb tries first, claimed with the lock file an X server makes) whose connections are passed on to the real
// display (DISPLAY), every byte the server sends (the connection's set-up, replies, events, errors) held back
// for a delay, as a remote display or a server busy elsewhere answers. Requests go on at once. Clients
// connect to it with display() and authority() (a copy of the real display's cookie under the new number) in
// DISPLAY and XAUTHORITY; the test's own connection stays on the real display. Threads: the proxy runs on a
// thread of its own; every method is the owner's.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace zubtest {

class X11DelayProxy
{
public:
    explicit X11DelayProxy(int delayMs);
    ~X11DelayProxy();
    X11DelayProxy(const X11DelayProxy&) = delete;
    X11DelayProxy& operator=(const X11DelayProxy&) = delete;

    // False when no display to pass on to or no socket of its own (why() says which).
    bool ok() const { return listener >= 0; }
    const std::string& why() const { return failure; }
    const std::string& display() const { return name; }
    const std::string& authority() const { return authorityFile; }
    // This process's environment with DISPLAY and XAUTHORITY pointing at the proxy.
    std::vector<std::string> environment() const;
    // Uses display() and authority() in this process until the scope ends (for the toolkit's
    // connection made in the test's own process).
    class InThisProcess
    {
    public:
        explicit InThisProcess(const X11DelayProxy& proxy);
        ~InThisProcess();
        InThisProcess(const InThisProcess&) = delete;
        InThisProcess& operator=(const InThisProcess&) = delete;

    private:
        std::string display, authority;
        bool hadAuthority = false;
    };

private:
    void run();

    const int delayMs;
    std::string name;
    std::string authorityFile;
    std::string failure;
    std::string target;   // the real display's number
    std::string lockFile; // the claim on the proxy's number
    int listener = -1;
    int stopPipe[2] = {-1, -1};
    std::thread thread;
};

} // namespace zubtest
