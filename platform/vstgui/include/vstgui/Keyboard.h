#pragma once

// The keyboard as the display server sees it, for code that must know whether a key is held
// outside any key event (a modifier held during a click that a host handles).
// Threads: GUI thread only, like the whole toolkit.

#include <cstdint>

namespace VSTGUI {

// Whether a key that types keysym (an X keysym, unshifted: 0xffe3 is Control_L) is held now. A
// round trip to the X server; false while the library has no display connection (no native
// window open), and so always on the headless backend, and when the server does not answer
// within a quarter of a second (another client holds a grab of it).
bool isKeyHeld(uint32_t keysym);

} // namespace VSTGUI
