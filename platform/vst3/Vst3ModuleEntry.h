#pragma once

// What a VST3 module does when a host loads and unloads it. On Linux hosts call the exported
// ModuleEntry(handle) first and ModuleExit() last; the Windows names InitDll/ExitDll do the same.
// The plug-in's own exports forward here. Host's main thread.

namespace Steinberg {

// Counts the entry; the first one stores the library handle. Always true.
bool vst3ModuleEntry(void* sharedLibraryHandle);
// Counts the exit; false when there was no matching entry.
bool vst3ModuleExit();
// The handle of the first entry, null outside entry and exit.
void* vst3ModuleHandle();
// How many entries are open.
int vst3ModuleEntryCount();

} // namespace Steinberg
