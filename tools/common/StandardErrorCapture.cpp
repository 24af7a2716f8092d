/*
 * Redirects descriptor 2 into an anonymous memory file around one call, returns what was written
 * there, and squeezes such text onto one line.
 */
#include "StandardErrorCapture.h"

#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

std::string captureStandardError(const std::function<void()>& call)
{
    std::fflush(stderr);
    const int buffer = memfd_create("standard-error", MFD_CLOEXEC);
    // The saved copy is put at descriptor 3 or above, never onto 0 to 2.
    const int saved = buffer >= 0 ? fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3) : -1;
    if (saved < 0 || dup2(buffer, STDERR_FILENO) < 0) {
        if (saved >= 0)
            close(saved);
        if (buffer >= 0)
            close(buffer);
        call();
        return {};
    }
    call();
    // Flushing before restoring lands stdio's buffered text in the memory file rather than on the
    // real standard error.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string text;
    char chunk[4096];
    if (lseek(buffer, 0, SEEK_SET) == 0) {
        for (ssize_t n; (n = read(buffer, chunk, sizeof chunk)) > 0;)
            text.append(chunk, size_t(n));
    }
    close(buffer);
    return text;
}

std::string asOneLine(const std::string& text)
{
    std::string line;
    bool blank = false;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            // A blank is owed only after some text and paid only before more, so "\n a \n\n b\n"
            // gives "a b".
            blank = !line.empty();
            continue;
        }
        if (blank)
            line += ' ';
        blank = false;
        line += c;
    }
    return line;
}
