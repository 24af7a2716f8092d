/*
 * Counts module entries and exits atomically, and keeps the first entry's library handle until the
 * matching last exit clears it.
 */
#include "Vst3ModuleEntry.h"

#include <atomic>

namespace Steinberg {

namespace {
std::atomic<int> gEntryCount{0};
std::atomic<void*> gModuleHandle{nullptr};
} // namespace

bool vst3ModuleEntry(void* sharedLibraryHandle)
{
    if (gEntryCount.fetch_add(1, std::memory_order_acq_rel) == 0)
        gModuleHandle.store(sharedLibraryHandle, std::memory_order_release);
    return true;
}

bool vst3ModuleExit()
{
    int count = gEntryCount.load(std::memory_order_acquire);
    // Decrements only while the count is positive, retrying when another thread changed it, so an
    // unmatched exit answers false and the count never drops below zero.
    do {
        if (count <= 0)
            return false;
    } while (!gEntryCount.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel));
    if (count == 1)
        gModuleHandle.store(nullptr, std::memory_order_release);
    return true;
}

void* vst3ModuleHandle()
{
    return gModuleHandle.load(std::memory_order_acquire);
}

int vst3ModuleEntryCount()
{
    return gEntryCount.load(std::memory_order_acquire);
}

} // namespace Steinberg
