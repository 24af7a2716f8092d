// The exported entry points of a plug-in library. Compiled into the plug-in module itself (not
// into a static archive) so its export map can name them.

#include "AAX_Exports.h"

#include "AAX_IDescription.h"
#include "AAX_Library.h"

// Default visibility keeps these entry points exported even when the module is built with symbols
// hidden by default.
#define AAX_EXPORT __attribute__((visibility("default")))

namespace {
// Every entry point runs its body through this, so an exception never crosses the C boundary into
// the host; it becomes AAX_ERROR_UNKNOWN_EXCEPTION.
template <typename F> AAX_Result guarded(F&& body)
{
    try {
        return body();
    } catch (...) {
        return AAX_ERROR_UNKNOWN_EXCEPTION;
    }
}
} // namespace

extern "C" {

AAX_EXPORT AAX_Result ACFStartup(AAX_IHostServices* host)
{
    return guarded([&] {
        // Stored as given, null included.
        AAX_SetHostServices(host);
        return AAX_Result(AAX_SUCCESS);
    });
}

AAX_EXPORT AAX_Result ACFRegisterPlugin(AAX_IHostServices* host, AAX_ICollection* collection)
{
    return guarded([&] {
        // A null host keeps whatever services ACFStartup stored.
        if (host)
            AAX_SetHostServices(host);
        // Checked here so the plug-in's GetEffectDescriptions never receives null.
        if (!collection)
            return AAX_Result(AAX_ERROR_NULL_OBJECT);
        return GetEffectDescriptions(collection);
    });
}

AAX_EXPORT AAX_Result ACFRegisterComponent(AAX_IHostServices*, uint32_t, void** out)
{
    return guarded([&] {
        // The output is cleared before failing, so a host that reads it still sees null.
        if (out)
            *out = nullptr;
        return AAX_Result(AAX_ERROR_UNIMPLEMENTED);
    });
}

AAX_EXPORT AAX_Result ACFGetClassFactory(AAX_IHostServices*, uint32_t, void** out)
{
    return guarded([&] {
        if (out)
            *out = nullptr;
        return AAX_Result(AAX_ERROR_UNIMPLEMENTED);
    });
}

AAX_EXPORT AAX_Result ACFCanUnloadNow(AAX_IHostServices*)
{
    // Unloading is allowed only when no object of the library is alive.
    return guarded(
        [&] { return AAX_LiveObjectCount() == 0 ? AAX_Result(AAX_SUCCESS) : kAAXCannotUnloadNow; });
}

AAX_EXPORT AAX_Result ACFShutdown(AAX_IHostServices*)
{
    return guarded([&] {
        // Host services are forgotten, so later assertion reports have no host to go to.
        AAX_SetHostServices(nullptr);
        return AAX_Result(AAX_SUCCESS);
    });
}

AAX_EXPORT AAX_Result ACFGetSDKVersion(uint64_t* version)
{
    return guarded([&] {
        // A null output is refused before anything is written.
        if (!version)
            return AAX_Result(AAX_ERROR_NULL_OBJECT);
        *version = kAAXStandInSDKVersion;
        return AAX_Result(AAX_SUCCESS);
    });
}
}
