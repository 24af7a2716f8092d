#include "ZUBThreadMark.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace {

// The mark lies in a thread-specific value under a key of this library, not in a thread_local.
// An initial-exec thread variable takes static TLS, which glibc serves a loaded library from a
// small reserve and cannot always take back: after a few dozen loads and unloads beside another
// such library a host could no longer load the plug-in. A general-dynamic one would make glibc
// allocate the thread's block at its first read, which may be an audio thread's.
//
// pthread_getspecific allocates nothing and takes no lock; it answers null on a thread that never
// set the key, and for a value that a thread set under a key deleted since (an earlier load of
// this library), because glibc advances a key's sequence number at every delete and create. Only
// the thread that takes a mark sets the key, and may allocate (keys past the first 32).
// The key has no destructor: a thread that ends after the library was unloaded would call it.
//
// gKeyMade is false before the library's initialisers ran, after its finalisers ran, and when the
// process has used up its keys: then no thread holds a mark and every thread takes the paths of
// threads without a role, which are safe on any thread.
pthread_key_t gKey;
bool gKeyMade = false;

struct MarkKey
{
    MarkKey() { gKeyMade = pthread_key_create(&gKey, nullptr) == 0; }
    ~MarkKey()
    {
        if (gKeyMade) {
            gKeyMade = false;
            pthread_key_delete(gKey);
        }
    }
    MarkKey(const MarkKey&) = delete;
    MarkKey& operator=(const MarkKey&) = delete;
};
MarkKey gMarkKey; // made when the library loads, deleted when it unloads

std::atomic<uint64_t> gNextMark{1};

} // namespace

uint64_t markThisThread()
{
    const uint64_t mark = thisThreadsMark();
    if (mark != 0)
        return mark;
    const uint64_t given = gNextMark.fetch_add(1, std::memory_order_relaxed);
    if (gKeyMade)
        pthread_setspecific(gKey, reinterpret_cast<void*>(static_cast<uintptr_t>(given)));
    return given;
}

uint64_t thisThreadsMark()
{
    if (!gKeyMade)
        return 0;
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pthread_getspecific(gKey)));
}
