#pragma once

// The two sides between a frame and its windowing backend.
//
// IPlatformFrame is the window (made by CFrame::open): native handle, pointer state, tooltips,
// invalidation, modal menus and file dialogs. IPlatformFrameCallback is what the window calls
// back (implemented by CFrame): drawing of an invalid area and input. Points and rectangles on
// both sides are window pixels (the frame's zoom applied).
// Threads: GUI thread only, like the whole toolkit.

#include "vstgui/CButtonState.h"
#include "vstgui/CGeometry.h"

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
    virtual CMouseEventResult platformOnMouseDown(const CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult platformOnMouseUp(const CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult platformOnMouseMoved(const CPoint& where, const CButtonState& buttons) = 0;
    // The pointer left the window.
    virtual CMouseEventResult platformOnMouseExited(const CPoint& where, const CButtonState& buttons) = 0;
    virtual bool platformOnWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                                 const CButtonState& buttons) = 0;
    virtual int32_t platformOnKeyDown(const KeyCode& key) = 0;
    virtual int32_t platformOnKeyUp(const KeyCode& key) = 0;
};

class IPlatformFrame
{
public:
    virtual ~IPlatformFrame() = default;

    virtual PlatformType getPlatformType() const = 0;
    // The native window (an X11 window id for X11 windows; the backend's window object for the
    // headless backend).
    virtual void* getPlatformRepresentation() const = 0;
    // Pointer position in window pixels; false when unknown.
    virtual bool getCurrentMousePosition(CPoint& where) const = 0;
    // Buttons and modifier keys held now, as the system reports them (CButton bits).
    virtual CButtonState getCurrentMouseButtons() const = 0;
    // Shows text as a tooltip for the window area rect; hideTooltip removes it.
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

    // Used by COptionMenu::popup: shows menu modally at where (window pixels) and returns the
    // chosen entry as a path of indexes (one per menu level); empty when cancelled.
    virtual std::vector<int32_t> popupMenu(COptionMenu* menu, const CPoint& where) = 0;
    // Used by CNewFileSelector::runModal: runs the dialog the selector describes; fills paths with
    // the chosen files and answers true, or answers false when cancelled.
    virtual bool runFileSelector(const CNewFileSelector& selector, std::vector<std::string>& paths) = 0;
};

} // namespace VSTGUI
