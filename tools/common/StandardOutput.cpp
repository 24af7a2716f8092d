/*
 * Detects that a path is standard output by comparing device and inode, and then moves the file's
 * writing onto a spare copy of descriptor 1.
 */
#include "StandardOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool namesStandardOutput(const std::string& path)
{
    struct stat output
    {
    };
    struct stat named
    {
    };
    return fstat(STDOUT_FILENO, &output) == 0 && !S_ISCHR(output.st_mode) &&
           stat(path.c_str(), &named) == 0 && output.st_dev == named.st_dev && output.st_ino == named.st_ino;
}

std::string takeStandardOutputFor(const std::string& path)
{
    if (!namesStandardOutput(path))
        return path;
    const int copy = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (copy < 0)
        return path;
    if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        close(copy);
        return path;
    }
    // A copy at descriptor 3, say, gives "/proc/self/fd/3", which opens the same pipe or file.
    return "/proc/self/fd/" + std::to_string(copy);
}
