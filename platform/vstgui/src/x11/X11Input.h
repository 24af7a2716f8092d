#pragma once

// Translation of X11 input into the toolkit's terms, kept free of any connection so it can be
// tested without a display: the modifier and button masks of the core protocol as button-state
// bits (CButtonState.h), wheel buttons, the choice of a keysym from the keyboard mapping and its
// key code, and double clicks made from press times and distances.
// Threads: GUI thread only, like the whole toolkit.

#include "vstgui/CButtonState.h"
#include "vstgui/CGeometry.h"

#include <cstdint>

namespace VSTGUI::X11 {

// Core protocol masks of an event's state field.
enum : uint16_t
{
    kXShiftMask = 1 << 0,
    kXLockMask = 1 << 1,
    kXControlMask = 1 << 2,
    kXMod1Mask = 1 << 3,
    kXMod2Mask = 1 << 4,
    kXMod4Mask = 1 << 6,
    kXButton1Mask = 1 << 8,
    kXButton2Mask = 1 << 9,
    kXButton3Mask = 1 << 10,
};

// Which modifier masks hold Alt, Super, Num_Lock and Mode_switch: read from the server's
// modifier mapping; these defaults are the usual mapping.
struct ModifierMasks
{
    uint16_t alt = kXMod1Mask;
    uint16_t super = kXMod4Mask;
    uint16_t numLock = kXMod2Mask;
    uint16_t modeSwitch = 0;
};

// Buttons 1 to 3 and the modifiers of an event state as button-state bits (2 left, 4 middle,
// 8 right, 16 Shift, 32 Control, 64 Alt, 128 Super). The wheel buttons' masks are left out.
uint32_t buttonStateFromX(uint16_t state, const ModifierMasks& masks);
// The button-state bit of an X button: 1 left, 2 middle, 3 right, 8 and 9 (back, forward) as
// buttons 4 and 5; 0 for the wheel and any other button.
uint32_t buttonBitFromX(uint8_t button);
// Buttons 4 to 7 are the wheel: 4 up and 5 down (y axis, +1 and -1: positive turns away from
// the user), 6 left and 7 right (x axis, -1 and +1). False for any other button.
bool wheelFromX(uint8_t button, CMouseWheelAxis& axis, float& distance);

// The keysym that a key's mapping row gives for an event state, by the core protocol's rules
// (groups 1 and 2 with Mode_switch, Shift, Caps Lock, Num Lock on the keypad). row holds
// perKeycode keysyms (0 is NoSymbol).
uint32_t keysymFor(const uint32_t* row, int perKeycode, uint16_t state, const ModifierMasks& masks);
// The toolkit key of a keysym with the modifiers of state: a virtual key for editing and
// navigation keys (keypad ones included), else the keysym's character. Neither (both 0) for keys
// that make no character, such as the modifier keys themselves.
KeyCode keyCodeFromKeysym(uint32_t keysym, uint16_t state, const ModifierMasks& masks);

// Makes double clicks from presses: a press is the second of a double click when the previous
// press was of the same button, at most kIntervalMs earlier and at most kDistance pixels away
// on each axis, and was not itself the second of one.
class ClickTracker
{
public:
    static constexpr uint32_t kIntervalMs = 400;
    static constexpr CCoord kDistance = 4;

    // timeMs is the server's time stamp (it wraps around after 49 days).
    bool press(uint8_t button, uint32_t timeMs, const CPoint& where);
    void reset() { hasLast = false; }

private:
    CPoint lastWhere;
    uint32_t lastTime = 0;
    uint8_t lastButton = 0;
    bool hasLast = false;
};

// The pointer over a window and the buttons and modifiers held, as the window's own events show
// them: motion, crossings (also where a grab begins or ends), presses, releases, and keys while
// the window has the keyboard. Each of these carries the state before the event; a press or
// release adds or takes its own button, a modifier key its own modifier. The pointer events carry
// the pointer's position in the window; a key only when the server made it for the window (a key
// a host forwards carries a position of the host's making). Reading it asks the server nothing.
class PointerTracker
{
public:
    // Motion or a crossing. sameScreen (of every event): false when the pointer is on another
    // screen, where the event has no position in the window.
    void moved(const CPoint& where, uint16_t state, bool sameScreen);
    void pressed(uint8_t button, const CPoint& where, uint16_t state, bool sameScreen);
    void released(uint8_t button, const CPoint& where, uint16_t state, bool sameScreen);
    // A key event; keysym is the key's unshifted keysym. where: the pointer's position in the
    // window when the event shows one (the server's own event for the window, on its screen);
    // null keeps the position as it was.
    void key(uint32_t keysym, bool down, const CPoint* where, uint16_t state, const ModifierMasks& masks);

    // The last position on this window's screen; false until an event showed one, and while the
    // pointer is on another screen.
    bool position(CPoint& where) const;
    // The core protocol state (buttons 1 to 5 and the modifiers) after the last event.
    uint16_t state() const { return current; }

private:
    void place(const CPoint& where, bool sameScreen);

    CPoint last;
    uint16_t current = 0;
    bool known = false;
};

} // namespace VSTGUI::X11
