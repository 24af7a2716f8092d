#include "ZUBThreadMark.h"

#include <atomic>

namespace {

// Initial-exec: the mark lies in the thread storage every thread starts with, so reading it on an
// audio thread allocates nothing (the general model allocates a block for a loaded library's
// thread variables at a thread's first read).
__attribute__((tls_model("initial-exec"))) thread_local uint64_t tMark = 0;
std::atomic<uint64_t> gNextMark{1};

} // namespace

uint64_t markThisThread()
{
    if (tMark == 0)
        tMark = gNextMark.fetch_add(1, std::memory_order_relaxed);
    return tMark;
}

uint64_t thisThreadsMark()
{
    return tMark;
}
