#pragma once

// What a library writes straight to standard error while one call of ours runs, taken so that the
// program can say it in its own one line: libxcb writes the reason an X server refused the
// connection there, with a blank line after it. Descriptor 2 is the process's: only for a
// program's single thread, before it starts others.

#include <functional>
#include <string>

// Runs call with standard error going to a buffer of its own, then puts it back; what was written
// meanwhile. Without room for the buffer, call runs as it is and nothing is taken.
std::string captureStandardError(const std::function<void()>& call);

// The text on one line: every run of white space (line ends included) one blank, none at the ends.
std::string asOneLine(const std::string& text);
