#pragma once

// What this process holds, for tests that open and close windows many times and look for growth:
// its open file descriptors and its heap in use. Header only.

#include <dirent.h>
#include <malloc.h>

#include <cstddef>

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

} // namespace zubtest
