#include "ZUB_AAX_Threads.h"

#include <atomic>
#include <cstdint>

namespace {

std::atomic<uint64_t> gGUIThreadToken{0}; // 0: no thread holds the role yet
std::atomic<uint64_t> gTokensGiven{0};
thread_local uint64_t tThreadToken = 0; // 0 until this thread first claims

} // namespace

std::recursive_mutex& ZUB_AAX_ProductLock::mutex()
{
    static std::recursive_mutex lock;
    return lock;
}

void ZUB_AAX_GUIThread::claim()
{
    if (tThreadToken == 0)
        tThreadToken = gTokensGiven.fetch_add(1, std::memory_order_relaxed) + 1;
    gGUIThreadToken.store(tThreadToken, std::memory_order_release);
}

bool ZUB_AAX_GUIThread::isCurrent()
{
    return tThreadToken != 0 && gGUIThreadToken.load(std::memory_order_acquire) == tThreadToken;
}
