#pragma once

// The base of everything shown in a frame.
//
// A view's rectangle (getViewSize) and mouseable area are in the coordinate system of its
// container, whose top-left corner is (0, 0); mouse points reach the view in that system, with
// the frame's zoom already undone. Views are reference counted: a container holds one reference
// to each child (addView takes over the creator's reference).
// Threads: GUI thread only, like the whole toolkit.

#include "vstgui/CButtonState.h"
#include "vstgui/CColor.h"
#include "vstgui/CGeometry.h"

#include <string>
#include <vector>

namespace VSTGUI {

class CBitmap;
class CDrawContext;
class CFrame;
class CViewContainer;

using CViewAttributeID = uint32_t;
// Tooltip text of a view: UTF-8 with its terminating zero ('cvtt').
inline constexpr CViewAttributeID kCViewTooltipAttribute =
    (uint32_t('c') << 24) | (uint32_t('v') << 16) | (uint32_t('t') << 8) | uint32_t('t');

class CView : public CBaseObject
{
public:
    explicit CView(const CRect& size);
    ~CView() override;

    // --- drawing ---
    // Draws the view (the base draws its background bitmap over the view's rectangle).
    virtual void draw(CDrawContext* context);
    // Draws the part updateRect (container coordinates) of the view: draw(), then the dirty mark
    // is cleared. The context is clipped to the view's rectangle and updateRect.
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);

    // --- size ---
    const CRect& getViewSize() const { return size; }
    // Moves and resizes the view; with invalid the old and new areas are redrawn. The mouseable
    // area is not changed.
    virtual void setViewSize(const CRect& rect, bool invalid = true);
    CCoord getWidth() const { return size.getWidth(); }
    CCoord getHeight() const { return size.getHeight(); }
    const CRect& getMouseableArea() const { return mouseableArea; }
    virtual void setMouseableArea(const CRect& rect) { mouseableArea = rect; }

    // --- redraw ---
    // Marks the view for redrawing. While the process-wide immediate-redraw switch is on, or while
    // the frame is drawing, the view's area is invalidated at once (a mark set during drawing
    // belongs to the next redraw pass); otherwise the frame's idle() turns the mark into an
    // invalidation.
    virtual void setDirty(bool state = true);
    virtual bool isDirty() const { return dirty; }
    // Invalidates the whole view / a rectangle in container coordinates.
    virtual void invalid();
    virtual void invalidRect(const CRect& rect);

    // The process-wide switch named at setDirty (off at load).
    static void setImmediateDirtyRedraw(bool on);
    static bool isImmediateDirtyRedraw();

    // --- tree ---
    // True while the view is part of an open frame's view tree.
    bool isAttached() const { return attachedFlag; }
    CView* getParentView() const { return parentView; }
    // The frame at the root of the view's tree, or null.
    CFrame* getFrame() const;
    // Called by the container when the view joins / leaves an open frame's tree.
    virtual bool attached(CView* parent);
    virtual bool removed(CView* parent);
    virtual CViewContainer* asViewContainer() { return nullptr; }
    // Converts a point between this view's container coordinates and frame coordinates.
    CPoint localToFrame(const CPoint& p) const;
    CPoint frameToLocal(const CPoint& p) const;

    // --- look and switches ---
    virtual void setVisible(bool state);
    bool isVisible() const { return visible; }
    // Opacity of the view and everything in it (clamped to 0..1).
    virtual void setAlphaValue(float alpha);
    float getAlphaValue() const { return alphaValue; }
    virtual void setMouseEnabled(bool state) { mouseEnabled = state; }
    bool getMouseEnabled() const { return mouseEnabled; }
    // Background bitmap (remembered; null removes it).
    virtual void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background; }

    // --- attributes (tagged byte blocks) ---
    bool setAttribute(CViewAttributeID id, uint32_t byteSize, const void* data);
    bool getAttributeSize(CViewAttributeID id, uint32_t& byteSize) const;
    // Copies at most inSize bytes into data; false when there is no such attribute or it is larger.
    bool getAttribute(CViewAttributeID id, uint32_t inSize, void* data, uint32_t& outSize) const;
    bool removeAttribute(CViewAttributeID id);
    // Tooltip helpers over kCViewTooltipAttribute; null or empty removes the tooltip.
    void setTooltipText(const char* text);
    std::string getTooltipText() const;

    // --- input ---
    // True when where (container coordinates) lies in the mouseable area, edges included.
    virtual bool hitTest(const CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseDown(const CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(const CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(const CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseEntered(const CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseExited(const CPoint& where, const CButtonState& buttons);
    // The press this view took (it answered kMouseEventHandled) will get no release: the window
    // lost the pointer, another press came first, or the frame closes. The view ends what the
    // press began, as its release would; nothing more reaches it from that press.
    virtual void onMouseCancel();
    // distance > 0 is a turn away from the user; answer true when the view used it.
    virtual bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                         const CButtonState& buttons);
    // Keys reach the frame's focus view; answer 1 when used, -1 otherwise.
    virtual int32_t onKeyDown(const KeyCode& key);
    virtual int32_t onKeyUp(const KeyCode& key);
    // Keyboard focus given to / taken from the view by the frame.
    virtual void takeFocus() {}
    virtual void looseFocus() {}
    void setWantsFocus(bool state) { wantsFocus = state; }
    bool getWantsFocus() const { return wantsFocus; }

protected:
    friend class CViewContainer;

    CRect size;
    CRect mouseableArea;

private:
    struct Attribute
    {
        CViewAttributeID id;
        std::vector<uint8_t> data;
    };

    CView* parentView = nullptr;
    CBitmap* background = nullptr;
    std::vector<Attribute> attributes;
    float alphaValue = 1.f;
    bool dirty = false;
    bool attachedFlag = false;
    bool visible = true;
    bool mouseEnabled = true;
    bool wantsFocus = false;
};

} // namespace VSTGUI
