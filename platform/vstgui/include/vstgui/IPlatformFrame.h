#pragma once

// The two sides between a frame and its windowing backend.
//
// IPlatformFrame is the window (made by CFrame::open): native handle, pointer state and shape,
// tooltips, invalidation, keyboard focus, pop-up menus and file dialogs. IPlatformFrameCallback is what
// the window calls back (implemented by CFrame): drawing of an invalid area and input. Points and
// rectangles on both sides are window pixels (the frame's zoom applied).
//
// Pop-up menus and file dialogs never run a nested event loop: they report their answer through
// a callback, called exactly once on the GUI thread, later from the run loop on a native window
// (the host's loop keeps running meanwhile) or before the call returns on the headless backend.
// Threads: GUI thread only, like the whole toolkit.

#include "vstgui/CButtonState.h"
#include "vstgui/CColor.h"
#include "vstgui/CCursorType.h"
#include "vstgui/CGeometry.h"

#include <functional>
#include <string>
#include <vector>

namespace VSTGUI {

class CDrawContext;
class CNewFileSelector;
class COffscreenContext;
class COptionMenu;

enum PlatformType : int32_t
{
    kPlatformDefault = 0,   // the backend's own choice: a child window of the parent
    kPlatformTopLevel = 1,  // a top-level window of its own
    kPlatformX11Window = 2, // the parent is an X11 window id (a child window of the host's window)
    kPlatformHeadless = 3,  // no native window: an image in memory (the parent is ignored)
};

class IPlatformFrameCallback
{
public:
    virtual ~IPlatformFrameCallback() = default;
    // Draw the window area rect into context (identity transform, window pixels).
    virtual void platformDrawRect(CDrawContext* context, const CRect& rect) = 0;
    // The colour behind everything the frame draws: what a window shows where a host made it
    // larger than the frame.
    virtual CColor platformBackgroundColor() const { return kBlackCColor; }
    virtual CMouseEventResult platformOnMouseDown(const CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult platformOnMouseUp(const CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult platformOnMouseMoved(const CPoint& where, const CButtonState& buttons) = 0;
    // The pointer left the window.
    virtual CMouseEventResult platformOnMouseExited(const CPoint& where, const CButtonState& buttons) = 0;
    virtual bool platformOnWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                                 const CButtonState& buttons) = 0;
    virtual int32_t platformOnKeyDown(const KeyCode& key) = 0;
    virtual int32_t platformOnKeyUp(const KeyCode& key) = 0;
    // The window lost the keyboard focus to another window: a text field being edited ends.
    virtual void platformOnFocusLost() {}
    // The window lost the pointer while a press of its own was held: the release will not come
    // (the window or one of its ancestors was unmapped, a grab took the pointer, the buttons were
    // seen released elsewhere). A drag under way ends.
    virtual void platformOnMouseCancelled() {}
    // The user asked to close a top-level window (its close button).
    virtual void platformOnCloseRequest() {}
    // Someone else destroyed the native window (a host destroyed its parent window with ours
    // inside): nothing more is shown; the frame stays until its owner closes it.
    virtual void platformOnWindowDestroyed() {}
};

// The chosen entry of a pop-up as a path of indexes (one per menu level); empty when cancelled.
using PopupMenuCallback = std::function<void(std::vector<int32_t> path)>;
// The chosen files of a file dialog; confirmed false (and no paths) when cancelled or failed.
using FileSelectorCallback = std::function<void(bool confirmed, std::vector<std::string> paths)>;

class IPlatformFrame
{
public:
    virtual ~IPlatformFrame() = default;

    virtual PlatformType getPlatformType() const = 0;
    // The native window (an X11 window id for X11 windows; the backend's window object for the
    // headless backend).
    virtual void* getPlatformRepresentation() const = 0;
    // Pointer position in window pixels as the window's own input last showed it; false when
    // unknown. Never asks the display server: an idle tick reads it on every turn.
    virtual bool getCurrentMousePosition(CPoint& where) const = 0;
    // Buttons and modifier keys held (CButton bits), likewise from the window's own input.
    virtual CButtonState getCurrentMouseButtons() const = 0;
    // Where the pointer is and what is held at this moment, asked of the display server (one
    // round trip on X11): for input that a host received itself and hands over, which may come
    // before the window's own input of the same moment. False when the pointer is not on the
    // window's screen. By default what the window's input showed.
    virtual bool queryMouseNow(CPoint& where, CButtonState& buttons) const
    {
        buttons = getCurrentMouseButtons();
        return getCurrentMousePosition(where);
    }
    // A wheel turn that a host received itself and hands over: handed on to the frame
    // (platformOnWheel) where the pointer is at this moment, with what is held then (as
    // queryMouseNow says). True when a view took it, false when none did or the pointer is not on
    // the window's screen. On X11 the server's answer may come later than a host may be kept
    // waiting (it may hold a grab of the server): the turn is then handed on when the answer
    // comes, and the answer is true (taken).
    virtual bool wheelFromHost(const CMouseWheelAxis& axis, float distance) = 0;
    // Shows text as a tooltip for the window area rect, a line feed starting a new line;
    // hideTooltip removes it.
    virtual void showTooltip(const CRect& rect, const char* text) = 0;
    virtual void hideTooltip() = 0;
    // Asks for the window area rect to be drawn again (the backend calls platformDrawRect later).
    virtual void invalidRect(const CRect& rect) = 0;
    // Resizes the window (window pixels).
    virtual bool setSize(const CRect& size) = 0;
    virtual CRect getSize() const = 0;
    // An offscreen context of width x height layout pixels at the scale factor; null when it
    // cannot be made.
    virtual SharedPointer<COffscreenContext> createOffscreenContext(CCoord width, CCoord height,
                                                                    double scaleFactor = 1.0);

    // The frame's focus view changed: with a focus view the window wants the keyboard (a native
    // child window takes keys and asks the server for the input focus), without one it takes no
    // keys, so that they reach the host's window, and gives the focus back.
    virtual void setKeyboardFocus(bool wanted) { (void)wanted; }
    // The title of a top-level window (UTF-8); ignored by child windows.
    virtual void setTitle(const char* title) { (void)title; }
    // The pointer's shape while it is over the window; kCursorDefault (and a type the backend
    // does not know) shows the parent window's pointer. Never waits for the server.
    virtual void setCursor(CCursorType type) = 0;

    // Used by COptionMenu::popup: shows menu at where (window pixels) and reports the choice
    // through done (see the top of this file). False, and done is never called, when no pop-up
    // can be shown (one is already open in this window, or the pointer cannot be taken). The menu
    // must stay alive until done is called (COptionMenu holds a reference).
    virtual bool popupMenu(COptionMenu* menu, const CPoint& where, PopupMenuCallback done) = 0;
    // Used by CNewFileSelector::run: runs the dialog the selector describes (the request is copied
    // at once) and reports the answer through done. False, and done is never called, when the
    // dialog cannot run (one is already open for this window, no dialog program, no display); a
    // message then goes to standard error.
    virtual bool runFileSelector(const CNewFileSelector& selector, FileSelectorCallback done) = 0;
    // Cancels an open pop-up and a running file dialog (their callbacks hear "cancelled" before
    // this returns). CFrame::close calls it while the views are still in place.
    virtual void cancelPopupsAndDialogs() {}
};

} // namespace VSTGUI
