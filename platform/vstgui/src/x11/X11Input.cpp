#include "X11Input.h"

#include <xkbcommon/xkbcommon.h>

#include <cmath>

namespace VSTGUI::X11 {

uint32_t buttonStateFromX(uint16_t state, const ModifierMasks& masks)
{
    uint32_t bits = 0;
    if (state & kXButton1Mask)
        bits |= kLButton;
    if (state & kXButton2Mask)
        bits |= kMButton;
    if (state & kXButton3Mask)
        bits |= kRButton;
    if (state & kXShiftMask)
        bits |= kShift;
    if (state & kXControlMask)
        bits |= kControl;
    if (masks.alt && (state & masks.alt))
        bits |= kAlt;
    if (masks.super && (state & masks.super))
        bits |= kApple;
    return bits;
}

uint32_t buttonBitFromX(uint8_t button)
{
    switch (button) {
    case 1:
        return kLButton;
    case 2:
        return kMButton;
    case 3:
        return kRButton;
    case 8:
        return kButton4;
    case 9:
        return kButton5;
    default:
        return 0;
    }
}

bool wheelFromX(uint8_t button, CMouseWheelAxis& axis, float& distance)
{
    switch (button) {
    case 4:
        axis = kMouseWheelAxisY;
        distance = 1.f;
        return true;
    case 5:
        axis = kMouseWheelAxisY;
        distance = -1.f;
        return true;
    case 6:
        axis = kMouseWheelAxisX;
        distance = -1.f;
        return true;
    case 7:
        axis = kMouseWheelAxisX;
        distance = 1.f;
        return true;
    default:
        return false;
    }
}

namespace {

bool isKeypad(uint32_t keysym)
{
    return (keysym >= 0xff80 && keysym <= 0xffbd) || (keysym >= 0x11000000 && keysym <= 0x1100ffff);
}

} // namespace

uint32_t keysymFor(const uint32_t* row, int perKeycode, uint16_t state, const ModifierMasks& masks)
{
    if (!row || perKeycode <= 0)
        return 0;
    // The row without trailing NoSymbols, widened to two groups of two as the protocol says:
    // K -> K 0 K 0, K1 K2 -> K1 K2 K1 K2, K1 K2 K3 -> K1 K2 K3 0.
    int n = perKeycode;
    while (n > 0 && row[n - 1] == 0)
        --n;
    uint32_t k[4] = {0, 0, 0, 0};
    for (int i = 0; i < n && i < 4; ++i)
        k[i] = row[i];
    if (n == 1) {
        k[2] = k[0];
    } else if (n == 2) {
        k[2] = k[0];
        k[3] = k[1];
    }
    const bool group2 = masks.modeSwitch && (state & masks.modeSwitch) && (k[2] || k[3]);
    uint32_t first = group2 ? k[2] : k[0];
    uint32_t second = group2 ? k[3] : k[1];
    // A group with one keysym: K K, or lower and upper case of a letter.
    if (second == 0) {
        const uint32_t lower = xkb_keysym_to_lower(first);
        const uint32_t upper = xkb_keysym_to_upper(first);
        if (lower != upper) {
            first = lower;
            second = upper;
        } else {
            second = first;
        }
    }
    const bool shift = (state & kXShiftMask) != 0;
    const bool caps = (state & kXLockMask) != 0;
    if (masks.numLock && (state & masks.numLock) && isKeypad(second))
        return shift ? first : second;
    if (!shift && !caps)
        return first;
    if (!shift && caps)
        return xkb_keysym_to_upper(first);
    if (shift && caps)
        return xkb_keysym_to_upper(second);
    return second;
}

KeyCode keyCodeFromKeysym(uint32_t keysym, uint16_t state, const ModifierMasks& masks)
{
    KeyCode key;
    key.modifiers = buttonStateFromX(state, masks) & kModifierBits;
    switch (keysym) {
    case 0xff08: // BackSpace
        key.virt = kVirtualKeyBack;
        return key;
    case 0xff09: // Tab
    case 0xfe20: // ISO_Left_Tab (Shift+Tab)
    case 0xff89: // KP_Tab
        key.virt = kVirtualKeyTab;
        return key;
    case 0xff0d: // Return
    case 0xff8d: // KP_Enter
        key.virt = kVirtualKeyReturn;
        return key;
    case 0xff1b: // Escape
        key.virt = kVirtualKeyEscape;
        return key;
    case 0xff51: // Left
    case 0xff96: // KP_Left
        key.virt = kVirtualKeyLeft;
        return key;
    case 0xff52: // Up
    case 0xff97: // KP_Up
        key.virt = kVirtualKeyUp;
        return key;
    case 0xff53: // Right
    case 0xff98: // KP_Right
        key.virt = kVirtualKeyRight;
        return key;
    case 0xff54: // Down
    case 0xff99: // KP_Down
        key.virt = kVirtualKeyDown;
        return key;
    case 0xff50: // Home
    case 0xff95: // KP_Home
        key.virt = kVirtualKeyHome;
        return key;
    case 0xff57: // End
    case 0xff9c: // KP_End
        key.virt = kVirtualKeyEnd;
        return key;
    case 0xffff: // Delete
    case 0xff9f: // KP_Delete
        key.virt = kVirtualKeyDelete;
        return key;
    default:
        break;
    }
    const uint32_t character = xkb_keysym_to_utf32(keysym);
    // Control characters come from keys handled above or from Control combinations.
    if (character >= 0x20 && character != 0x7f)
        key.character = character;
    return key;
}

bool ClickTracker::press(uint8_t button, uint32_t timeMs, const CPoint& where)
{
    const bool isDouble = hasLast && button == lastButton && uint32_t(timeMs - lastTime) <= kIntervalMs &&
                          std::fabs(where.x - lastWhere.x) <= kDistance &&
                          std::fabs(where.y - lastWhere.y) <= kDistance;
    // The second press of a double click does not begin another one.
    hasLast = !isDouble;
    lastButton = button;
    lastTime = timeMs;
    lastWhere = where;
    return isDouble;
}

namespace {

// The state mask of a core button; buttons above 5 have none.
uint16_t buttonMask(uint8_t button)
{
    return button >= 1 && button <= 5 ? uint16_t(kXButton1Mask << (button - 1)) : uint16_t(0);
}

// The modifier a modifier key holds: the key's own event does not show it yet.
uint16_t modifierOfKeysym(uint32_t keysym, const ModifierMasks& masks)
{
    switch (keysym) {
    case 0xffe1: // Shift_L
    case 0xffe2: // Shift_R
        return kXShiftMask;
    case 0xffe3: // Control_L
    case 0xffe4: // Control_R
        return kXControlMask;
    case 0xffe7: // Meta_L
    case 0xffe8: // Meta_R
    case 0xffe9: // Alt_L
    case 0xffea: // Alt_R
        return masks.alt;
    case 0xffeb: // Super_L
    case 0xffec: // Super_R
        return masks.super;
    default:
        return 0;
    }
}

} // namespace

void PointerTracker::place(const CPoint& where, bool sameScreen)
{
    last = where;
    known = sameScreen;
}

void PointerTracker::moved(const CPoint& where, uint16_t state, bool sameScreen)
{
    place(where, sameScreen);
    current = state;
}

void PointerTracker::pressed(uint8_t button, const CPoint& where, uint16_t state, bool sameScreen)
{
    place(where, sameScreen);
    current = state | buttonMask(button);
}

void PointerTracker::released(uint8_t button, const CPoint& where, uint16_t state, bool sameScreen)
{
    place(where, sameScreen);
    current = state & ~buttonMask(button);
}

void PointerTracker::key(uint32_t keysym, bool down, const CPoint* where, uint16_t state,
                         const ModifierMasks& masks)
{
    if (where)
        place(*where, true);
    const uint16_t modifier = modifierOfKeysym(keysym, masks);
    current = down ? uint16_t(state | modifier) : uint16_t(state & ~modifier);
}

bool PointerTracker::position(CPoint& where) const
{
    if (!known)
        return false;
    where = last;
    return true;
}

} // namespace VSTGUI::X11
