// A library with its own copy of the helper-process service, loaded and unloaded by
// HelperProcessTest: its unload stops that service as a plug-in's unload does. Exports only the
// functions of HelperServiceModule.map.

#include "ZUBHelperProcess.h"
#include "ZUBWin32Hooks.h"

#include <sys/types.h>

#define ZUBTEST_EXPORT extern "C" __attribute__((visibility("default")))

// Starts argv as a helper the library lets run on, as it does a message box: its process id, or
// minus the error number.
ZUBTEST_EXPORT pid_t zubtest_start_detached(const char* const* argv)
{
    zubwin32::HelperProcess helper;
    const int started = helper.start(argv, zubwin32::HelperOutput::discarded);
    if (started != 0)
        return -started;
    const pid_t pid = helper.getPid();
    helper.detach();
    return pid;
}

ZUBTEST_EXPORT void zubtest_set_watcher_hook(zubwin32::HelperWatcherHook hook)
{
    zubwin32::setHelperWatcherHook(hook);
}
