#pragma once

// An X display that refuses every connection with a reason, as a server does to a client without
// its authorization, for tests of what a program says then. It listens on the abstract socket
// where libxcb looks for display :N first (nothing in the file system), on a thread of its own,
// and answers each connection's set-up request with a failed set-up that carries the reason.
// Header only.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

namespace zubtest {

class RefusingDisplay
{
public:
    explicit RefusingDisplay(std::string reason) : reason(std::move(reason))
    {
        if (pipe2(stop, O_CLOEXEC) != 0)
            return;
        // A display number no one else listens on.
        for (int n = 4100; n < 4300 && listener < 0; ++n) {
            const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
            std::memcpy(address.sun_path + 1, name.data(), name.size()); // sun_path[0] 0: abstract
            const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            if (bind(s, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(s, 8) == 0) {
                listener = s;
                number = n;
            } else {
                close(s);
            }
        }
        if (listener >= 0)
            server = std::thread([this] { serve(); });
    }
    ~RefusingDisplay()
    {
        if (server.joinable()) {
            const char byte = 0;
            (void)!write(stop[1], &byte, 1);
            server.join();
        }
        for (int fd : {listener, stop[0], stop[1]})
            if (fd >= 0)
                close(fd);
    }
    RefusingDisplay(const RefusingDisplay&) = delete;
    RefusingDisplay& operator=(const RefusingDisplay&) = delete;

    bool ok() const { return listener >= 0; }
    // "DISPLAY=:N".
    std::string environmentEntry() const { return "DISPLAY=:" + std::to_string(number); }

private:
    void serve()
    {
        for (;;) {
            pollfd fds[2] = {{listener, POLLIN, 0}, {stop[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN))
                return;
            const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            refuse(client);
            close(client);
        }
    }
    // Reads the set-up request, answers "failed" with the reason, and waits for the client to go.
    void refuse(int client)
    {
        char request[4096];
        if (read(client, request, sizeof request) <= 0)
            return;
        std::string reply(8, '\0');
        const size_t padded = (reason.size() + 3) / 4 * 4;
        reply[0] = 0; // failed
        reply[1] = char(uint8_t(reason.size()));
        reply[2] = 11; // protocol 11.0, little-endian as the request asked ('l')
        reply[6] = char(uint8_t(padded / 4));
        reply += reason;
        reply.resize(8 + padded, '\0');
        if (write(client, reply.data(), reply.size()) != ssize_t(reply.size()))
            return;
        shutdown(client, SHUT_WR);
        pollfd gone{client, POLLIN, 0};
        while (poll(&gone, 1, 2000) > 0 && read(client, request, sizeof request) > 0) {
        }
    }

    std::string reason;
    int stop[2] = {-1, -1};
    int listener = -1;
    int number = 0;
    std::thread server;
};

} // namespace zubtest
