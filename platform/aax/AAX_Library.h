#pragma once

// Process-wide state of the library inside one plug-in: the host services handed to the entry
// points (for assertion reports) and the count of live plug-in objects (for ACFCanUnloadNow).

#include "AAX.h"

class AAX_IHostServices;

// [registration thread] Set by ACFStartup / ACFRegisterPlugin, cleared by ACFShutdown.
void AAX_SetHostServices(AAX_IHostServices* services);
AAX_IHostServices* AAX_GetHostServices();

// [any thread] Reports a failed assertion to the host services, when there are any.
void AAX_ReportAssertFailure(const char* file, int32_t line, const char* note,
                             int32_t flags = AAX_eAssertFlags_Log);

// [any thread] Counted by the constructors and destructors of the library's object bases.
void AAX_ObjectCreated();
void AAX_ObjectDestroyed();
int32_t AAX_LiveObjectCount();
