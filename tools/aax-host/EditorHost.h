#pragma once

// aax-host's editor mode: one instance of a component whose GUI object is given a view over a
// top-level X window of the host's own, driven by the toolkit's poll loop, which the host lends
// to the view and on which it runs its own GUI timer (TimerWakeup). The lines it prints:
//   open WINDOW WIDTH HEIGHT     the view was given (the X window id in decimal, its size)
//   size WIDTH HEIGHT            the plug-in asked for a new view size (the window follows)
//   touch "ID" / set "ID" VALUE / release "ID"
//                                each automation request of the plug-in (the value with six
//                                decimals); the host answers every set at once
//   mouse-down "ID" MODIFIERS    a press the plug-in hands to the host
//   close REASON                 window (its close button), signal (SIGINT, SIGTERM) or gone
//                                (someone else destroyed the window); the view is taken back
// Threads: the program's one thread.

#include "AAXTestHost.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace aaxhost {

struct EditorHostOptions
{
    Component component = Component::Stereo;
    float sampleRate = 44100.0f;
    int zoomPercent = 0;        // 0: the instance's own
    std::string loadChunk;      // the name of a chunk file (empty: none) ...
    std::vector<uint8_t> chunk; // ... and its 'All ' chunk data, restored first
    std::vector<std::pair<std::string, double>> params;
};

// Runs the window until it is closed. 0 then; 1 when there is no display, no instance, or the
// plug-in showed nothing in the window. Errors go to standard error as one line each.
int runEditorHost(const Bundle& bundle, const EditorHostOptions& options, std::FILE* out);

} // namespace aaxhost
