#pragma once

// Start-up and shut-down of the toolkit in one library.
//
// Every library that links the toolkit has its own toolkit state (font configuration, fonts,
// timers). The state is released when the library unloads; exit() releases it earlier. The
// process-wide state of cairo, fontconfig and FreeType is never torn down (no FcFini, no
// cairo_debug_reset_static_data): other libraries in the host process may be using it.
// Threads: GUI thread only, like the whole toolkit.

namespace VSTGUI {

// Gives the toolkit the library's module handle, once, before the first frame opens.
void init(void* moduleHandle);
void* getModuleHandle();
// Releases the toolkit's fonts and font configuration (they are made again when needed).
void exit();

} // namespace VSTGUI
