/*
 * Keeps one product mutex for the whole library and records, by its mark, which thread holds the
 * GUI role. The mutex is a function-local static, built on first use.
 */
#include "ZUB_AAX_Threads.h"

#include "ZUBThreadMark.h"

#include <atomic>
#include <cstdint>

namespace {

std::atomic<uint64_t> gGUIThreadMark{0}; // 0: no thread holds the role yet

} // namespace

std::recursive_mutex& ZUB_AAX_ProductLock::mutex()
{
    static std::recursive_mutex lock;
    return lock;
}

void ZUB_AAX_GUIThread::claim()
{
    gGUIThreadMark.store(markThisThread(), std::memory_order_release);
}

bool ZUB_AAX_GUIThread::isCurrent()
{
    const uint64_t mark = thisThreadsMark();
    // A zero mark never matches, so no thread counts as current before the first claim.
    return mark != 0 && gGUIThreadMark.load(std::memory_order_acquire) == mark;
}
