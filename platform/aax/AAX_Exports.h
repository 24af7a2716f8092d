#pragma once

// The entry points a plug-in library of this stand-in exports (C linkage), and their types for a
// host that looks them up. Every entry point catches any exception and answers with
// AAX_ERROR_UNKNOWN_EXCEPTION.

#include "AAX.h"

class AAX_IHostServices;
class AAX_ICollection;

// The version of the library surface, answered by ACFGetSDKVersion.
constexpr uint64_t kAAXStandInSDKVersion = 0x0002000100000000ull;
// ACFCanUnloadNow answers this while objects of the library are alive.
constexpr AAX_Result kAAXCannotUnloadNow = 1;

extern "C" {
// [host main thread] Keeps the host services for assertion reports; null is allowed.
AAX_Result ACFStartup(AAX_IHostServices* host);
// [host main thread] Fills the host's collection with the plug-in's effect description.
AAX_Result ACFRegisterPlugin(AAX_IHostServices* host, AAX_ICollection* collection);
// The plug-in registers nothing beyond its description: *out = null, AAX_ERROR_UNIMPLEMENTED.
AAX_Result ACFRegisterComponent(AAX_IHostServices* host, uint32_t index, void** out);
AAX_Result ACFGetClassFactory(AAX_IHostServices* host, uint32_t classID, void** out);
// AAX_SUCCESS when no object of the library is alive, otherwise kAAXCannotUnloadNow.
AAX_Result ACFCanUnloadNow(AAX_IHostServices* host);
// [host main thread] Forgets the host services.
AAX_Result ACFShutdown(AAX_IHostServices* host);
AAX_Result ACFGetSDKVersion(uint64_t* version);
}

using ACFStartupProc = AAX_Result (*)(AAX_IHostServices*);
using ACFRegisterPluginProc = AAX_Result (*)(AAX_IHostServices*, AAX_ICollection*);
using ACFRegisterComponentProc = AAX_Result (*)(AAX_IHostServices*, uint32_t, void**);
using ACFGetClassFactoryProc = AAX_Result (*)(AAX_IHostServices*, uint32_t, void**);
using ACFCanUnloadNowProc = AAX_Result (*)(AAX_IHostServices*);
using ACFShutdownProc = AAX_Result (*)(AAX_IHostServices*);
using ACFGetSDKVersionProc = AAX_Result (*)(uint64_t*);
