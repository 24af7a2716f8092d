#pragma once

// The frame: the root container of one editor window. Its rectangle is the window in window
// pixels; its children use layout pixels, which the frame's transform (the zoom) maps to the
// window. The transform applies to drawing and, inverted, to mouse input: points reach views
// with the zoom undone.
// Threads: GUI thread only, like the whole toolkit.

#include "vstgui/CViewContainer.h"
#include "vstgui/IPlatformFrame.h"
#include "vstgui/RunLoop.h"
#include "vstgui/VSTGUIEditorInterface.h"

#include <functional>

namespace VSTGUI {

class CFrame : public CViewContainer, public IPlatformFrameCallback
{
public:
    // size: the window rectangle in window pixels (its left and top are ignored: the frame's
    // origin is 0, 0).
    CFrame(const CRect& size, VSTGUIEditorInterface* editor);

    // Opens the window on parent (see PlatformType); the frame and its views become attached.
    // kPlatformDefault, kPlatformX11Window and kPlatformTopLevel open a native window (parent: the
    // X11 window id as a pointer-sized integer; ignored for a top-level window); kPlatformHeadless,
    // or any type while Headless::setForced(true), opens on the headless backend. runLoop is who
    // drives the native window's events and the toolkit's timers (RunLoop.h): a native window
    // needs one and it must outlive close(); the headless backend needs none. False when already
    // open or when the window cannot be made (no display, no run loop, a parent that does not
    // exist: a message goes to standard error).
    bool open(void* parent, PlatformType type = kPlatformDefault, IRunLoop* runLoop = nullptr);
    // Cancels an open pop-up or file dialog, ends a drag under way (onMouseCancel), removes and
    // releases every view, closes the window
    // (it leaves the screen at once) and releases the creator's reference (the frame is deleted
    // unless someone else still holds it).
    void close();
    // Called when the user asks to close a top-level window; without a handler nothing happens.
    void setCloseRequestHandler(std::function<void(CFrame*)> handler)
    {
        closeRequestHandler = std::move(handler);
    }
    // Called once when someone else destroyed the native window (the parent window it was in
    // went first); the frame stays open, and quiet, until it is closed. Without a handler
    // nothing happens. A handler should not close the frame itself: it runs inside the backend's
    // event handling.
    void setWindowDestroyedHandler(std::function<void(CFrame*)> handler)
    {
        windowDestroyedHandler = std::move(handler);
    }
    // Title of a top-level window (UTF-8).
    void setTitle(const char* title);
    // The pointer's shape over the window, kept while the frame lives (a window opened later
    // takes it too); kCursorDefault gives the window the parent's pointer again.
    void setCursor(CCursorType type);
    CCursorType getCursor() const { return cursor; }
    bool isOpen() const { return platformFrame != nullptr; }
    IPlatformFrame* getPlatformFrame() const { return platformFrame; }
    VSTGUIEditorInterface* getEditor() const { return editor; }

    // --- zoom and transform ---
    // The transform becomes a scale by zoomFactor and the window is redrawn; the window size is
    // not changed. False, and nothing changes, for 0, a negative or a non-finite factor.
    virtual bool setZoom(double zoomFactor);
    double getZoom() const { return transform.m11; }
    void setTransform(const CGraphicsTransform& t);
    const CGraphicsTransform& getTransform() const { return transform; }
    // Kept for callers that switch child autosizing around a zoom change; children are never
    // resized automatically by this toolkit.
    void setAutosizingEnabled(bool state) { autosizing = state; }
    bool getAutosizingEnabled() const { return autosizing; }

    // Window size in window pixels; resizes the native window. False, and nothing changes, for a
    // negative or non-finite side, one above the maximum size or one the window cannot take.
    bool setSize(CCoord width, CCoord height);
    // The same for rect's width and height; a size setSize refuses is ignored.
    void setViewSize(const CRect& rect, bool invalid = true) override;
    // The largest window its owner ever sizes it to (x: width, y: height; 0: no limit, the
    // default): whatever a wrong size says, the window never allocates an image above it.
    void setMaximumSize(const CPoint& size) { maximumSize = size; }
    const CPoint& getMaximumSize() const { return maximumSize; }

    // --- redraw ---
    void invalid() override;
    // rect in frame (layout) coordinates.
    void invalidRect(const CRect& rect) override;
    void invalidLocalRect(const CRect& rect) override;
    // Turns the dirty marks of the frame and all views into invalidations.
    void idle();
    // True during a redraw pass.
    bool isDrawing() const { return drawing; }
    void drawRect(CDrawContext* context, const CRect& updateRect) override;

    // --- pointer, focus ---
    // Pointer position in frame coordinates (zoom undone); false when unknown.
    bool getCurrentMouseLocation(CPoint& where) const;
    // Buttons and modifiers held now (platform's report), 0 without a window.
    CButtonState getCurrentMouseButtons() const;
    // The view under the pointer that last heard onMouseEntered, or null.
    CView* getMouseOverView() const { return mouseOverView; }
    // Gives the keyboard focus to view (null: to none); the old focus view hears looseFocus,
    // the new one takeFocus.
    void setFocusView(CView* view);
    CView* getFocusView() const { return focusView; }

    // --- input in frame coordinates (the platform's events arrive here, zoom undone) ---
    // A press while the view of an earlier press still holds a drag (a second button, or a
    // release that never came) ends that drag first (onMouseCancel), then goes where it falls.
    CMouseEventResult onMouseDown(const CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(const CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(const CPoint& where, const CButtonState& buttons) override;
    // The pointer left the window: the view under it hears onMouseExited, the tooltip is hidden.
    CMouseEventResult onMouseExited(const CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    // The focus view's answer (1 it used the key, -1 not handled: the host's); -1 without one.
    int32_t onKeyDown(const KeyCode& key) override;
    int32_t onKeyUp(const KeyCode& key) override;

    // --- IPlatformFrameCallback (the backend's side; window pixels) ---
    void platformDrawRect(CDrawContext* context, const CRect& rect) override;
    CColor platformBackgroundColor() const override { return getBackgroundColor(); }
    CMouseEventResult platformOnMouseDown(const CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseUp(const CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseMoved(const CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseExited(const CPoint& where, const CButtonState& buttons) override;
    bool platformOnWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                         const CButtonState& buttons) override;
    int32_t platformOnKeyDown(const KeyCode& key) override;
    int32_t platformOnKeyUp(const KeyCode& key) override;
    void platformOnFocusLost() override;
    // The drag under way ends (onMouseCancel).
    void platformOnMouseCancelled() override;
    void platformOnCloseRequest() override;
    void platformOnWindowDestroyed() override;

    // Called by views leaving the tree, so the frame drops its links to them.
    void onViewRemoved(CView* view);

protected:
    ~CFrame() override;

private:
    bool sizeFits(CCoord width, CCoord height) const;
    bool applySize(const CRect& r, bool doInvalid);
    void updateMouseOver(const CPoint& where, const CButtonState& buttons);
    CView* findMouseOverView(const CPoint& where) const;

    VSTGUIEditorInterface* editor;
    IPlatformFrame* platformFrame = nullptr;
    std::function<void(CFrame*)> closeRequestHandler;
    std::function<void(CFrame*)> windowDestroyedHandler;
    CGraphicsTransform transform;
    CView* mouseOverView = nullptr;
    CView* focusView = nullptr;
    CCursorType cursor = kCursorDefault;
    CPoint maximumSize;
    bool drawing = false;
    bool autosizing = true;
};

} // namespace VSTGUI
