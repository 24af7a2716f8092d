#include "ZUBVST24ProductLock.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace {

struct ProductLockState
{
    std::mutex mutex;
    // The thread that holds the mutex; compared with the calling thread only, so relaxed: a
    // thread reads its own id there only after it stored it itself. The C library gives the id of
    // an ended thread to a later one, but an id stands here only while its thread holds the lock:
    // the holder clears it before it lets go, and lets go before it ends (Scope).
    std::atomic<std::thread::id> owner{};
    uint32_t depth = 0; // the owner's nesting, touched by the owner only
};

ProductLockState& state()
{
    static ProductLockState s;
    return s;
}

} // namespace

void ZUBVST24ProductLock::lock()
{
    ProductLockState& s = state();
    if (isHeldByThisThread()) {
        ++s.depth;
        return;
    }
    s.mutex.lock();
    s.owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    s.depth = 1;
}

void ZUBVST24ProductLock::unlock()
{
    ProductLockState& s = state();
    if (--s.depth > 0)
        return;
    s.owner.store(std::thread::id(), std::memory_order_relaxed);
    s.mutex.unlock();
}

bool ZUBVST24ProductLock::isHeldByThisThread()
{
    return state().owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
}
