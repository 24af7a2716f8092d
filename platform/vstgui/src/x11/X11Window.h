#pragma once

// A frame's native window on X11 (internal to the toolkit): a child window of the host's window
// or a top-level window of our own, drawn from an off-screen image whose damaged rectangles are
// copied to the screen, with the pointer, focus and close events of the window delivered to the
// frame (keys only while a text field edits: the others are the host's), a tooltip window,
// pop-up menus and the file dialog.
// Threads: GUI thread only, like the whole toolkit.

#include "../DamageList.h"
#include "X11Display.h"
#include "X11Input.h"
#include "vstgui/CBitmap.h"
#include "vstgui/IPlatformFrame.h"

#include <memory>
#include <string>
#include <vector>

namespace VSTGUI::X11 {

class PopupMenu;
class Tooltip;
class FileDialog;

class Window final : public IPlatformFrame, public IEventTarget, public IServiced
{
public:
    // Makes the window; null (with a message on standard error) when it cannot be made.
    static Window* create(IPlatformFrameCallback* frame, const CRect& size, void* parent, PlatformType type,
                          IRunLoop* runLoop);
    ~Window() override;

    // --- IPlatformFrame ---
    PlatformType getPlatformType() const override
    {
        return topLevel ? kPlatformTopLevel : kPlatformX11Window;
    }
    void* getPlatformRepresentation() const override { return reinterpret_cast<void*>(uintptr_t(window)); }
    bool getCurrentMousePosition(CPoint& where) const override;
    CButtonState getCurrentMouseButtons() const override;
    bool queryMouseNow(CPoint& where, CButtonState& buttons) const override;
    bool wheelFromHost(const CMouseWheelAxis& axis, float distance) override;
    void showTooltip(const CRect& rect, const char* text) override;
    void hideTooltip() override;
    void invalidRect(const CRect& rect) override;
    bool setSize(const CRect& size) override;
    CRect getSize() const override;
    void setKeyboardFocus(bool wanted) override;
    void setTitle(const char* title) override;
    void setCursor(CCursorType type) override;
    bool popupMenu(COptionMenu* menu, const CPoint& where, PopupMenuCallback done) override;
    bool runFileSelector(const CNewFileSelector& selector, FileSelectorCallback done) override;
    void cancelPopupsAndDialogs() override;

    // --- from the display ---
    void handleEvent(const xcb_generic_event_t* event) override;
    void ancestorChanged(const xcb_generic_event_t* event) override;
    void service() override;
    bool wantsTicks() const override;

    xcb_window_t getWindow() const { return window; }
    // Draws and copies every damaged rectangle now, and fills what was exposed beyond the image.
    void flushDamage();

private:
    Window(IPlatformFrameCallback* frame, IRunLoop* runLoop, Display& display);
    bool make(const CRect& size, xcb_window_t parent);
    void setSizeHints(int width, int height);
    void setOwnerProperties();
    // Root-window coordinates of a window point, waiting at most limitMs; false when the window
    // is gone or the answer did not come in time.
    bool toRoot(const CPoint& p, int& x, int& y, int limitMs) const;
    // Fills the exposed parts of the window beyond the image (the frame's size) with the frame's
    // background colour; fillBeyondImageLater: the whole of the window beyond the image, at the
    // next flush, when the window as last shown is larger than the image.
    void fillBeyondImage();
    void fillBeyondImageLater();
    void trackPointer(const xcb_generic_event_t* event);
    // Where the window lies on the screen: a move of it or of an ancestor under a still pointer
    // brings no pointer event, so the pointer is asked for once (askPointer, at the next service
    // turn) while it is inside, and its answer handed on as a motion when it comes. The
    // ancestors (parent up to the root's child) are watched through the display, found again
    // when one of them or the window is reparented.
    void followPosition(const xcb_generic_event_t* event);
    void watchAncestors();
    void askAncestor(xcb_window_t window);
    void askPointer();
    void pointerAnswered(const xcb_query_pointer_reply_t* reply);
    // The first wheel turn a host handed over, where the server said the pointer was (may delete
    // this window).
    bool handOverWheel();
    // Keeps the presses delivered here whose release has not come, and marks the release lost
    // when an event shows it will not come (see the function).
    void watchReleases(const xcb_generic_event_t* event);
    // The presses held here will see no release: the frame hears it at the next service turn.
    void loseHeldPresses();
    // Adds the key events to the window's event mask (on) or takes them out; only changes go
    // to the server.
    void selectKeys(bool on);

    IPlatformFrameCallback* frame;
    IRunLoop* runLoop;
    Display& display;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
    SharedPointer<CPlatformBitmap> image;
    DamageList damage;
    CRect exposedBeyond; // areas that reach beyond the image, not yet filled
    ClickTracker clicks;
    PointerTracker pointer; // what the idle tick reads on every turn
    std::unique_ptr<Tooltip> tooltip;
    std::unique_ptr<PopupMenu> popup;
    PopupMenuCallback popupDone;
    std::unique_ptr<FileDialog> dialog;
    xcb_window_t focusBefore = XCB_NONE;
    uint32_t extraButtons = 0; // buttons 4 and 5 (X buttons 8 and 9): no state mask reports them
    uint16_t pressesHeld = 0;  // bit n: X button n pressed here, its release not yet seen
    bool releaseLost = false;  // the frame hears it at the next service turn
    int shownWidth = 0;        // the size as the server's events last showed it
    int shownHeight = 0;
    int width = 0;
    int height = 0;
    bool topLevel = false;
    bool destroyed = false; // the server destroyed it with the host's window
    bool hasFocus = false;
    bool keysSelected = false; // while a text field edits
    xcb_window_t parentWindow = XCB_NONE;
    int16_t xInParent = 0, yInParent = 0;
    bool pointerInside = false; // between a crossing into the window and one out of it
    bool pointerStale = false;  // the window moved on the screen under a pointer inside it
    // Answers on their way (Display::expectAnswer handles; 0: none).
    uint64_t tooltipPlace = 0;  // where the window lies, for the tooltip of tooltipText
    uint64_t pointerQuery = 0;  // the pointer after a move
    uint64_t wheelQuery = 0;    // the pointer for the wheel turns a host handed over
    uint64_t ancestorQuery = 0; // the parent of the last ancestor found
    std::string tooltipText;
    CPoint tooltipAt;                          // window pixels
    std::vector<xcb_window_t> ancestors;       // found so far
    std::vector<xcb_window_t> ancestorsBefore; // watched until the new line is complete
    struct HandedWheel
    {
        CMouseWheelAxis axis;
        float distance;
    };
    static constexpr size_t kHandedWheelsKept = 64;
    std::vector<HandedWheel> handedWheels; // handed over by the host, not yet handed on
    bool wheelPlaced = false;              // wheelAt and wheelButtons are the server's answer
    CPoint wheelAt;
    uint32_t wheelButtons = 0;
};

} // namespace VSTGUI::X11
