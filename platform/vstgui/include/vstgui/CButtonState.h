#pragma once

// Mouse buttons, modifier keys, mouse answers and key codes of the toolkit's input events.
// Threads: GUI thread only, like the whole toolkit.

#include <cstdint>

namespace VSTGUI {

// Bits of the button state handed with every mouse event.
enum CButton : uint32_t
{
    kLButton = 1u << 1,             // 2: left button
    kMButton = 1u << 2,             // 4: middle button
    kRButton = 1u << 3,             // 8: right button
    kShift = 1u << 4,               // 16
    kControl = 1u << 5,             // 32
    kAlt = 1u << 6,                 // 64
    kApple = 1u << 7,               // 128: the fourth modifier (the "super" key here)
    kButton4 = 1u << 8,             // 256
    kButton5 = 1u << 9,             // 512
    kDoubleClick = 1u << 10,        // 1024: this press is the second of a double click
    kMouseWheelInverted = 1u << 11, // 2048: the wheel distance comes inverted from the system
};

inline constexpr uint32_t kMouseButtonBits = kLButton | kMButton | kRButton | kButton4 | kButton5;
inline constexpr uint32_t kModifierBits = kShift | kControl | kAlt | kApple;

struct CButtonState
{
    uint32_t state = 0;

    constexpr CButtonState() = default;
    constexpr CButtonState(uint32_t s) : state(s) {}

    constexpr uint32_t getButtonState() const { return state; }
    constexpr uint32_t getModifierState() const { return state & kModifierBits; }
    constexpr bool isLeftButton() const { return (state & kLButton) != 0; }
    constexpr bool isRightButton() const { return (state & kRButton) != 0; }
    constexpr bool isDoubleClick() const { return (state & kDoubleClick) != 0; }
    constexpr uint32_t operator&(uint32_t mask) const { return state & mask; }
    constexpr bool operator==(const CButtonState& o) const { return state == o.state; }
    constexpr operator uint32_t() const { return state; }
};

// Answer of a view to a mouse event.
enum CMouseEventResult : int32_t
{
    kMouseEventNotImplemented = 0,
    kMouseEventHandled = 1,             // handled; after a press, moves and the release follow
    kMouseEventNotHandled = 2,          // not handled; a press goes on to the view below
    kMouseEventHandledNoMoreEvents = 3, // a press was handled; no moves or release wanted
};

enum CMouseWheelAxis : int32_t
{
    kMouseWheelAxisX = 0,
    kMouseWheelAxisY = 1,
};

// Keys without a character.
enum VirtualKey : int32_t
{
    kVirtualKeyNone = 0,
    kVirtualKeyBack,
    kVirtualKeyTab,
    kVirtualKeyReturn,
    kVirtualKeyEscape,
    kVirtualKeyLeft,
    kVirtualKeyRight,
    kVirtualKeyUp,
    kVirtualKeyDown,
    kVirtualKeyHome,
    kVirtualKeyEnd,
    kVirtualKeyDelete,
};

// One key press: a Unicode character or a virtual key, with the modifier bits of CButton.
struct KeyCode
{
    char32_t character = 0;
    VirtualKey virt = kVirtualKeyNone;
    uint32_t modifiers = 0;
};

} // namespace VSTGUI
