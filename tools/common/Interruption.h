#pragma once

// How a driver program ends when it is interrupted while it writes a file: SIGINT (Ctrl+C),
// SIGTERM or SIGHUP remove the durable writer's temporary files (a file being replaced keeps its
// old content), print one line on standard error and end the program by that same signal, so the
// shell reports 128 + its number (130, 143, 129) and a script's loop stops at Ctrl+C as well.

// Installs the handlers; program names the program in the line ("NAME: error: interrupted by
// SIGINT"). A signal ignored when the program started (under nohup, say) stays ignored. Main
// thread, once, before the first file is begun.
void endWhenInterrupted(const char* program);
