#pragma once

// A view holding child views, drawn and hit-tested in order: later children lie on top.
// Children's rectangles are relative to the container's top-left corner.
// Threads: GUI thread only, like the whole toolkit.

#include "vstgui/CView.h"

#include <vector>

namespace VSTGUI {

// Options of CViewContainer::getViewAt.
enum GetViewOptions : uint32_t
{
    kGetViewDeep = 1u << 0,              // look into nested containers
    kGetViewMouseEnabled = 1u << 1,      // only views (and containers on the way) that take the mouse
    kGetViewIncludeContainers = 1u << 2, // a container may be the answer
    kGetViewIncludeInvisible = 1u << 3,  // invisible views count too
};

class CViewContainer : public CView
{
public:
    explicit CViewContainer(const CRect& size);
    // Releases every child.
    ~CViewContainer() override;

    // Adds a view on top of the others (or below `before`), taking over the caller's reference.
    // False (and nothing taken) for null, this container, or a view that already has a container.
    virtual bool addView(CView* view);
    virtual bool addView(CView* view, CView* before);
    // Takes a child out; withForget releases the container's reference, otherwise the caller
    // receives it. False when the view is not a direct child.
    virtual bool removeView(CView* view, bool withForget = true);
    virtual bool removeAll(bool withForget = true);
    // Whether view is a child (deep: at any depth).
    bool isChild(const CView* view, bool deep = false) const;
    uint32_t getNbViews() const { return static_cast<uint32_t>(children.size()); }
    CView* getView(uint32_t index) const { return index < children.size() ? children[index] : nullptr; }
    // The top-most view whose rectangle holds where (in this container's child coordinates,
    // edges included), by default visible and not a container; null when none.
    CView* getViewAt(const CPoint& where, uint32_t options = 0) const;

    void setBackgroundColor(const CColor& colour);
    CColor getBackgroundColor() const { return backgroundColor; }
    // Fills rect (container coordinates of the parent, like getViewSize) with the background
    // colour and draws the background bitmap over the container's rectangle.
    virtual void drawBackgroundRect(CDrawContext* context, const CRect& rect);
    // Whether drawing the container paints every pixel of rect (coordinates of the parent, like
    // getViewSize) opaquely: visible, fully opaque, rect inside the container, and an opaque
    // background colour or an opaque background bitmap at least as large as the container.
    // What lies below such a container in rect is not drawn: a parent's background, or the
    // children before it (the front face under the rear one).
    virtual bool hidesBelow(const CRect& rect) const;

    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;
    // rect in the coordinates of this container's children; passed up to the frame.
    virtual void invalidLocalRect(const CRect& rect);
    void invalid() override;

    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    CViewContainer* asViewContainer() override { return this; }

    // Mouse events go to the top-most child under the point that is visible and takes the mouse;
    // when it does not handle a press, the next one below is asked. After a handled press the
    // moves and the release go to that child. Any other move is a hover and carries only the
    // modifier bits: a button held since a press that no child took (or that was answered
    // kMouseEventHandledNoMoreEvents) is not a drag of the views the pointer passes over.
    CMouseEventResult onMouseDown(const CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(const CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(const CPoint& where, const CButtonState& buttons) override;
    // The child that took the press hears the cancel (and passes it on) and takes no more moves.
    void onMouseCancel() override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;

    // The child that took the last handled press and receives moves and the release, or null.
    CView* getMouseDownView() const { return mouseDownView; }
    // Point conversion between this container's parent coordinates and its children's.
    CPoint toChildCoordinates(const CPoint& p) const { return {p.x - size.left, p.y - size.top}; }

protected:
    // Draws the children that overlap localUpdate (children's coordinates) in order, from the
    // top-most one that hides all of localUpdate (hidesBelow) upwards.
    void drawChildren(CDrawContext* context, const CRect& localUpdate);
    // Index of the top-most child that hides all of localUpdate; the number of children when none
    // does.
    size_t topmostHidingChild(const CRect& localUpdate) const;
    // Hook for the frame: called when view (or a container holding it) leaves the tree.
    void forgetMouseDownView(const CView* view);

private:
    std::vector<CView*> children;
    CView* mouseDownView = nullptr;
    CColor backgroundColor = kTransparentCColor;
};

} // namespace VSTGUI
