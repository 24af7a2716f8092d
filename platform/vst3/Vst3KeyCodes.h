#pragma once

// The VST3 SDK's virtual key codes and key modifiers (the packaged SDK copy leaves out their
// header), and their translation into the GUI toolkit's key events. The numbering is the SDK's
// (the same as VST 2.4's VKEY_ codes).

#include "pluginterfaces/base/ftypes.h"
#include "vstgui/CButtonState.h"

namespace Steinberg {

enum VirtualKeyCodes : int16
{
    KEY_BACK = 1,
    KEY_TAB,
    KEY_CLEAR,
    KEY_RETURN,
    KEY_PAUSE,
    KEY_ESCAPE,
    KEY_SPACE,
    KEY_NEXT,
    KEY_END,
    KEY_HOME,
    KEY_LEFT,
    KEY_UP,
    KEY_RIGHT,
    KEY_DOWN,
    KEY_PAGEUP,
    KEY_PAGEDOWN,
    KEY_SELECT,
    KEY_PRINT,
    KEY_ENTER,
    KEY_SNAPSHOT,
    KEY_INSERT,
    KEY_DELETE,
};

enum KeyModifier : int16
{
    kShiftKey = 1 << 0,
    kAlternateKey = 1 << 1,
    kCommandKey = 1 << 2, // the Control key outside macOS
    kControlKey = 1 << 3, // macOS's Control key
};

namespace Vst {

// A key event of IPlugView::onKeyDown / onKeyUp as the toolkit takes it: the character when there
// is one (a space for KEY_SPACE), else the virtual key the toolkit knows (none for the others),
// and the modifier bits (both Control keys as the toolkit's Control).
VSTGUI::KeyCode toToolkitKeyCode(char16 key, int16 keyCode, int16 modifiers);

} // namespace Vst
} // namespace Steinberg
