/*
 * Translates a VST3 key event into the toolkit's KeyCode. A nonzero character takes precedence,
 * then KEY_SPACE as a space, then the virtual key from toVirtualKey. The modifier bits are mapped
 * one by one.
 */
#include "Vst3KeyCodes.h"

namespace Steinberg::Vst {

namespace {

VSTGUI::VirtualKey toVirtualKey(int16 keyCode)
{
    switch (keyCode) {
    case KEY_BACK:
        return VSTGUI::kVirtualKeyBack;
    case KEY_TAB:
        return VSTGUI::kVirtualKeyTab;
    case KEY_RETURN:
    // Both the main and the keypad Enter become Return.
    case KEY_ENTER:
        return VSTGUI::kVirtualKeyReturn;
    case KEY_ESCAPE:
        return VSTGUI::kVirtualKeyEscape;
    case KEY_LEFT:
        return VSTGUI::kVirtualKeyLeft;
    case KEY_RIGHT:
        return VSTGUI::kVirtualKeyRight;
    case KEY_UP:
        return VSTGUI::kVirtualKeyUp;
    case KEY_DOWN:
        return VSTGUI::kVirtualKeyDown;
    case KEY_HOME:
        return VSTGUI::kVirtualKeyHome;
    case KEY_END:
        return VSTGUI::kVirtualKeyEnd;
    case KEY_DELETE:
        return VSTGUI::kVirtualKeyDelete;
    // Keys the toolkit has no counterpart for, such as KEY_CLEAR or KEY_PAGEUP, give none.
    default:
        return VSTGUI::kVirtualKeyNone;
    }
}

} // namespace

VSTGUI::KeyCode toToolkitKeyCode(char16 key, int16 keyCode, int16 modifiers)
{
    VSTGUI::KeyCode code;
    // With key 'a' and any keyCode, only the character is set and the keyCode is ignored.
    if (key != 0)
        code.character = static_cast<char32_t>(key);
    else if (keyCode == KEY_SPACE)
        code.character = U' ';
    else
        code.virt = toVirtualKey(keyCode);
    if (modifiers & kShiftKey)
        code.modifiers |= VSTGUI::kShift;
    if (modifiers & kAlternateKey)
        code.modifiers |= VSTGUI::kAlt;
    // Modifiers 5 (Shift and Command) give kShift and kControl.
    if (modifiers & (kCommandKey | kControlKey))
        code.modifiers |= VSTGUI::kControl;
    return code;
}

} // namespace Steinberg::Vst
