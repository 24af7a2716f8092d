#pragma once

// The pointer shapes a frame can show over its window (CFrame::setCursor).
// Threads: GUI thread only, like the whole toolkit.

#include <cstdint>

namespace VSTGUI {

enum CCursorType : int32_t
{
    kCursorDefault = 0, // no shape of our own: the parent window's pointer (the host's)
    kCursorNWSESize,    // diagonal resize, for a drag corner at the bottom right of a window
};

} // namespace VSTGUI
