/*
 * Holds the host services pointer and a count of live objects in process-wide atomics; assertion
 * reports reach the host only while a services pointer is set.
 */
#include "AAX_Library.h"

#include "AAX_IHost.h"

#include <atomic>

namespace {
std::atomic<AAX_IHostServices*> gHostServices{nullptr};
std::atomic<int32_t> gLiveObjects{0};
} // namespace

void AAX_SetHostServices(AAX_IHostServices* services)
{
    // Release pairs with the acquire load below, so a reader that sees the pointer also sees what
    // the storing thread wrote before it.
    gHostServices.store(services, std::memory_order_release);
}

AAX_IHostServices* AAX_GetHostServices()
{
    return gHostServices.load(std::memory_order_acquire);
}

void AAX_ReportAssertFailure(const char* file, int32_t line, const char* note, int32_t flags)
{
    if (AAX_IHostServices* services = AAX_GetHostServices())
        services->HandleAssertFailure(file, line, note, flags);
}

void AAX_ObjectCreated()
{
    gLiveObjects.fetch_add(1, std::memory_order_relaxed);
}

void AAX_ObjectDestroyed()
{
    gLiveObjects.fetch_sub(1, std::memory_order_relaxed);
}

int32_t AAX_LiveObjectCount()
{
    return gLiveObjects.load(std::memory_order_relaxed);
}
