// A disk that never finishes flushing the files of one folder, put under a program with
// LD_PRELOAD: fsync of a file in the folder that ZUB_HELD_FLUSH_FOLDER names waits until a signal
// ends the program. A test can then signal a program while its temporary file certainly exists,
// written and about to be renamed. Any other fsync is the system's.

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" __attribute__((visibility("default"))) int fsync(int fd)
{
    const char* folder = std::getenv("ZUB_HELD_FLUSH_FOLDER");
    char link[64];
    char path[PATH_MAX] = {};
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const size_t length = folder ? std::strlen(folder) : 0;
    if (length > 0 && readlink(link, path, sizeof path - 1) > 0 && std::strncmp(path, folder, length) == 0 &&
        path[length] == '/') {
        for (;;)
            pause();
    }
    return int(syscall(SYS_fsync, fd));
}
