/*
 * GetKeyState answers from an installed key-state source first, otherwise from a keysym-held
 * callback, by mapping modifier virtual keys to X keysyms through a table. setKeyStateSource and
 * setKeyboard install these callbacks, each with a context pointer passed back on every call.
 */
#include "ZUBWin32.h"
#include "ZUBWin32Hooks.h"

namespace {

zubwin32::KeysymHeld gKeyboard = nullptr;
void* gKeyboardContext = nullptr;
zubwin32::KeyStateSource gKeyStateSource = nullptr;
void* gKeyStateContext = nullptr;

// The X keysyms of the keys behind a virtual key (0: none).
struct KeyPair
{
    int virtualKey;
    uint32_t left;
    uint32_t right;
};
// A side-neutral key such as VK_SHIFT lists both keysyms and reads as held when either side is,
// while VK_LSHIFT checks only 0xffe1.
constexpr KeyPair kKeys[] = {
    {VK_SHIFT, 0xffe1, 0xffe2},   {VK_LSHIFT, 0xffe1, 0},   {VK_RSHIFT, 0, 0xffe2},
    {VK_CONTROL, 0xffe3, 0xffe4}, {VK_LCONTROL, 0xffe3, 0}, {VK_RCONTROL, 0, 0xffe4},
    {VK_MENU, 0xffe9, 0xffea},    {VK_LMENU, 0xffe9, 0},    {VK_RMENU, 0, 0xffea},
    {VK_LWIN, 0xffeb, 0},         {VK_RWIN, 0, 0xffec},
};

// Only the high bit is ever reported; the low toggle bit stays clear.
constexpr SHORT kHeld = SHORT(0x8000);

} // namespace

SHORT GetKeyState(int nVirtKey)
{
    if (gKeyStateSource)
        return gKeyStateSource(gKeyStateContext, nVirtKey) ? kHeld : SHORT(0);
    if (!gKeyboard)
        return 0;
    for (const KeyPair& key : kKeys) {
        if (key.virtualKey != nVirtKey)
            continue;
        const bool held = (key.left != 0 && gKeyboard(gKeyboardContext, key.left)) ||
                          (key.right != 0 && gKeyboard(gKeyboardContext, key.right));
        return held ? kHeld : SHORT(0);
    }
    // Virtual keys missing from the table always read as not held.
    return 0;
}

namespace zubwin32 {

void setKeyboard(KeysymHeld held, void* context)
{
    gKeyboard = held;
    // A null callback also clears its context.
    gKeyboardContext = held ? context : nullptr;
}

void setKeyStateSource(KeyStateSource source, void* context)
{
    gKeyStateSource = source;
    gKeyStateContext = source ? context : nullptr;
}

} // namespace zubwin32
