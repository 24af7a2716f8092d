#pragma once

// What this process holds, for tests that open and close windows many times and look for growth,
// or start helper programs: its open file descriptors, its heap in use, its threads and its child
// processes. Header only.

#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zubtest {

// The process's open file descriptors (the listing's own among them, the same every time).
inline int openDescriptors()
{
    int count = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (const dirent* entry = readdir(d))
            count += entry->d_name[0] != '.';
        closedir(d);
    }
    return count;
}

// Bytes of the heap in use, the large blocks glibc maps on their own included.
inline size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The threads of this process.
inline int threadCount()
{
    int count = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(d))
            count += entry->d_name[0] != '.';
        closedir(d);
    }
    return count;
}

// A process whose parent is this one, with its state ('Z': ended and not reaped, a zombie).
struct ChildState
{
    pid_t pid;
    char state;
};

// Every child process of this one, read from the process table.
inline std::vector<ChildState> childProcesses()
{
    std::vector<ChildState> children;
    const pid_t self = getpid();
    if (DIR* d = opendir("/proc")) {
        while (const dirent* entry = readdir(d)) {
            if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
                continue;
            std::ifstream in(std::string("/proc/") + entry->d_name + "/stat");
            std::string stat;
            std::getline(in, stat);
            // "pid (name) state ppid ...": the name may hold blanks and parentheses.
            const size_t close = stat.rfind(')');
            if (close == std::string::npos)
                continue;
            std::istringstream rest(stat.substr(close + 1));
            char state = 0;
            long parent = 0;
            if (rest >> state >> parent && parent == self)
                children.push_back(ChildState{static_cast<pid_t>(std::atol(entry->d_name)), state});
        }
        closedir(d);
    }
    return children;
}

} // namespace zubtest
