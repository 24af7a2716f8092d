#include "Interruption.h"

#include "ZUBWin32.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

struct Interruption
{
    int signal;
    const char* name;
    char line[160]; // made before any handler can run: the handler only writes it
    size_t length;
};
Interruption gInterruptions[] = {
    {SIGINT, "SIGINT", {}, 0},
    {SIGTERM, "SIGTERM", {}, 0},
    {SIGHUP, "SIGHUP", {}, 0},
};

// Async-signal-safe throughout: the program is ended from here, whatever it was doing (writing,
// blocked on a slow reader, or deep in a computation).
void onInterruption(int signal)
{
    zubwin32::removeOpenTemporaryFiles();
    // A reader of standard error that went away must not turn the end into a SIGPIPE.
    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    for (const Interruption& interruption : gInterruptions) {
        if (interruption.signal == signal) {
            [[maybe_unused]] const ssize_t written =
                write(STDERR_FILENO, interruption.line, interruption.length);
        }
    }
    // The same signal again, with its default action: it is held while this handler runs and ends
    // the program as it returns.
    struct sigaction fallback
    {
    };
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

} // namespace

void endWhenInterrupted(const char* program)
{
    struct sigaction action
    {
    };
    action.sa_handler = onInterruption;
    sigemptyset(&action.sa_mask);
    // One handler at a time: a second signal waits for the first to end the program.
    for (const Interruption& interruption : gInterruptions)
        sigaddset(&action.sa_mask, interruption.signal);
    for (Interruption& interruption : gInterruptions) {
        const int length = std::snprintf(interruption.line, sizeof interruption.line,
                                         "%s: error: interrupted by %s\n", program, interruption.name);
        interruption.length = length > 0 ? std::min(size_t(length), sizeof interruption.line - 1) : 0;
        struct sigaction before
        {
        };
        if (sigaction(interruption.signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        sigaction(interruption.signal, &action, nullptr);
    }
}
