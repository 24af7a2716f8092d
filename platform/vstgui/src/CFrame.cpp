/*
 * CFrame is the root view container that connects a platform window to the view tree and converts
 * between window pixels and the frame's local coordinates through its transform. The platformOn*
 * entry points map window points through the inverse transform and pass them to the mouse and key
 * handlers, which track the hovered view, the focused view and any drag. Each entry point holds a
 * SharedPointer guard so that a handler which closes or releases the frame cannot destroy it
 * during the call. Invalidations from children are mapped to window pixels and clipped before they
 * reach the window, and idle turns the dirty flags left on views into such invalidations. open
 * must succeed before anything reaches the window; close undoes it in a fixed order: popups,
 * focus, drag, children, window, and finally the frame's reference.
 */
#include "vstgui/CFrame.h"

#include "PlatformBackend.h"
#include "vstgui/CBitmap.h"
#include "vstgui/CDrawContext.h"

#include <cmath>

namespace VSTGUI {

namespace {

// True when view is inside (or is) root.
bool inSubtree(const CView* root, const CView* view)
{
    // Walks up from view through its parents, so root counts as inside itself, and a null view
    // gives false.
    for (const CView* v = view; v; v = v->getParentView())
        if (v == root)
            return true;
    return false;
}

// The deepest view under where (children's coordinates of c) that is visible, takes the mouse and
// whose mouseable area holds the point; containers are passed through, never answered.
CView* findHover(const CViewContainer* c, const CPoint& where)
{
    // Checks the last child first. The post-decrement test visits indexes n-1 down to 0 and ends
    // without unsigned wrap-around when there are no children.
    for (uint32_t i = c->getNbViews(); i-- > 0;) {
        CView* v = c->getView(i);
        // An empty button state makes hitTest a pure position check.
        if (!v->isVisible() || !v->getMouseEnabled() || !v->hitTest(where, CButtonState()))
            continue;
        // A container under the point with no hoverable child there yields nothing, and the search
        // moves on to earlier siblings rather than answering the container itself.
        if (const CViewContainer* child = v->asViewContainer()) {
            if (CView* found = findHover(child, child->toChildCoordinates(where)))
                return found;
            continue;
        }
        return v;
    }
    return nullptr;
}

// Recursively turns each dirty descendant's flag into an invalidation of its area and clears the
// flag, so idle repaints only views that reported changes.
void markDirtyViews(CViewContainer* c)
{
    for (uint32_t i = 0; i < c->getNbViews(); ++i) {
        CView* v = c->getView(i);
        if (v->isDirty()) {
            v->invalid();
            v->setDirty(false);
        }
        if (CViewContainer* child = v->asViewContainer())
            markDirtyViews(child);
    }
}

} // namespace

// Only the width and height of rect are kept, so the frame always starts at the origin; for
// example, (100,50,500,350) becomes (0,0,400,300).
CFrame::CFrame(const CRect& rect, VSTGUIEditorInterface* ed)
    : CViewContainer(CRect(0, 0, rect.getWidth(), rect.getHeight())), editor(ed)
{
}

// An open frame detaches its view tree before deleting the window, the same order close uses.
CFrame::~CFrame()
{
    if (platformFrame) {
        CViewContainer::removed(nullptr);
        delete platformFrame;
        platformFrame = nullptr;
    }
}

bool CFrame::open(void* parent, PlatformType type, IRunLoop* runLoop)
{
    // Opening twice fails and leaves the existing window untouched.
    if (platformFrame)
        return false;
    platformFrame = Backend::createFrame(this, size, parent, type, runLoop);
    if (!platformFrame)
        return false;
    // A cursor set before opening is applied here, because setCursor only forwards to a window
    // that exists.
    if (cursor != kCursorDefault)
        platformFrame->setCursor(cursor);
    attached(nullptr);
    invalid();
    return true;
}

void CFrame::close()
{
    // The guard keeps the frame alive until return, because the forget at the end or a handler run
    // during teardown may drop the last outside reference.
    SharedPointer<CFrame> guard(this);
    if (platformFrame)
        platformFrame->cancelPopupsAndDialogs();
    // Focus is cleared while the window and children still exist, so the focused view gets
    // looseFocus with its frame intact.
    setFocusView(nullptr);
    // A drag's view ends its edit while its listener can still hear it: the release would come
    // to no one.
    onMouseCancel();
    // Children are removed before the window is deleted, so onViewRemoved and the views' removal
    // run while the platform frame still exists.
    removeAll(true);
    if (platformFrame) {
        platformFrame->hideTooltip();
        CViewContainer::removed(nullptr);
        delete platformFrame;
        platformFrame = nullptr;
    }
    // Clears the raw hover and focus pointers so neither refers to a removed view.
    mouseOverView = nullptr;
    focusView = nullptr;
    forget();
}

bool CFrame::setZoom(double zoomFactor)
{
    // Written as !(z > 0) so that NaN is rejected as well, since every comparison with NaN is
    // false. A factor of 2 yields a matrix that doubles both axes.
    if (!(zoomFactor > 0) || !std::isfinite(zoomFactor))
        return false;
    setTransform(CGraphicsTransform::scaling(zoomFactor, zoomFactor));
    return true;
}

void CFrame::setTransform(const CGraphicsTransform& t)
{
    // A transform with a zero determinant has no inverse, and drawRect and every platformOn*
    // handler rely on transform.inverse(); for example, scaling(0,1) gives 0*1-0*0 = 0 and is
    // ignored.
    if (t.m11 * t.m22 - t.m12 * t.m21 == 0)
        return;
    transform = t;
    invalid();
}

bool CFrame::sizeFits(CCoord width, CCoord height) const
{
    // Negative, infinite and NaN sizes never fit.
    if (!std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0)
        return false;
    // A maximum of zero or less means no limit on that axis; with maximumSize (800,0), a width of
    // 900 fails and any height passes.
    return (maximumSize.x <= 0 || width <= maximumSize.x) && (maximumSize.y <= 0 || height <= maximumSize.y);
}

bool CFrame::setSize(CCoord width, CCoord height)
{
    // applySize runs only for a size that fits. An unchanged size still returns true.
    return sizeFits(width, height) && applySize(CRect(0, 0, width, height), true);
}

void CFrame::setViewSize(const CRect& rect, bool doInvalid)
{
    // The rect's origin is discarded as in the constructor, and a size that does not fit is
    // ignored without any report.
    const CRect r(0, 0, rect.getWidth(), rect.getHeight());
    if (sizeFits(r.getWidth(), r.getHeight()))
        applySize(r, doInvalid);
}

bool CFrame::applySize(const CRect& r, bool doInvalid)
{
    // The same size returns true without asking the window or invalidating.
    if (r == size)
        return true;
    // A window that cannot take the size (no image that large) keeps its own, and so does the frame.
    if (platformFrame && !platformFrame->setSize(r))
        return false;
    // Size and mouseable area change together, and only after the window has accepted the new
    // size.
    size = r;
    mouseableArea = r;
    if (doInvalid)
        invalid();
    return true;
}

void CFrame::invalid()
{
    // size is already in window pixels, as drawRect treats it, so the whole window is invalidated
    // without a transform.
    if (platformFrame)
        platformFrame->invalidRect(size);
}

void CFrame::invalidRect(const CRect& rect)
{
    // Rects passed up by children are in frame-local coordinates, so both entry points take the
    // same path.
    invalidLocalRect(rect);
}

void CFrame::invalidLocalRect(const CRect& rect)
{
    if (!platformFrame)
        return;
    // Maps local coordinates to window pixels, widens them to whole pixels and clips them to the
    // window; at zoom 2, local (10,10,20,20) becomes (20,20,40,40) before clipping.
    CRect r = transform.transform(rect);
    r.makeIntegral();
    r.bound(size);
    // A rect lying wholly outside the window is dropped.
    if (!r.isEmpty())
        platformFrame->invalidRect(r);
}

void CFrame::idle()
{
    // Before open, dirty flags simply stay set until a window exists.
    if (!platformFrame)
        return;
    SharedPointer<CFrame> guard(this);
    // The frame's own dirty flag stands for the whole window.
    if (isDirty()) {
        invalid();
        CView::setDirty(false);
    }
    markDirtyViews(this);
}

void CFrame::drawRect(CDrawContext* context, const CRect& updateRect)
{
    if (!context)
        return;
    // updateRect is in window pixels and is clipped to the frame first.
    CRect area = size;
    area.bound(updateRect);
    if (!area.isEmpty()) {
        context->saveGlobalState();
        context->setDrawArea(area);
        // The area is cleared and then filled with the background colour only when that colour has
        // some opacity.
        context->clearRect(area);
        const CColor bg = getBackgroundColor();
        if (bg.alpha > 0) {
            context->setFillColor(bg);
            context->drawRect(area, kDrawFilled);
        }
        // Children draw in local coordinates, so the transform is pushed and the clipped area is
        // mapped back through the inverse; at zoom 2, window area (20,20,40,40) becomes local
        // (10,10,20,20).
        context->pushTransform(transform);
        CRect local = transform.inverse().transform(area);
        if (CBitmap* bitmap = getBackground())
            bitmap->draw(context, CRect(0, 0, bitmap->getWidth(), bitmap->getHeight()));
        drawChildren(context, local);
        context->popTransform();
        context->restoreGlobalState();
    }
    // The frame's flag is cleared even when the update area was empty.
    CView::setDirty(false);
}

bool CFrame::getCurrentMouseLocation(CPoint& where) const
{
    CPoint p;
    // Without a window or a known position, where is left untouched and false is returned.
    if (!platformFrame || !platformFrame->getCurrentMousePosition(p))
        return false;
    where = transform.inverse().transform(p);
    return true;
}

CButtonState CFrame::getCurrentMouseButtons() const
{
    return platformFrame ? platformFrame->getCurrentMouseButtons() : CButtonState();
}

void CFrame::setFocusView(CView* view)
{
    // Asking again for the current focus does nothing, so no extra looseFocus or takeFocus calls
    // happen.
    if (view == focusView)
        return;
    // Only views somewhere below the frame can take focus; any other request leaves the focus
    // unchanged.
    if (view && !isChild(view, true))
        return;
    // Both views are held because their callbacks may remove views or move focus. focusView is set
    // before the callbacks run, so they see the new state.
    SharedPointer<CView> old(focusView);
    SharedPointer<CView> next(view);
    focusView = view;
    if (platformFrame)
        platformFrame->setKeyboardFocus(view != nullptr);
    if (old)
        old->looseFocus();
    // takeFocus is skipped when the old view's looseFocus has already moved the focus elsewhere.
    if (next && focusView == next.get())
        next->takeFocus();
}

void CFrame::setTitle(const char* title)
{
    if (platformFrame)
        platformFrame->setTitle(title ? title : "");
}

void CFrame::setCursor(CCursorType type)
{
    // Only changes reach the window: a caller may ask on every tick.
    if (type == cursor)
        return;
    // The type is remembered even without a window, so open can apply it later.
    cursor = type;
    if (platformFrame)
        platformFrame->setCursor(type);
}

void CFrame::platformOnFocusLost()
{
    SharedPointer<CFrame> guard(this);
    // When the window loses focus, the focused view loses focus too; the guard covers its
    // looseFocus callback.
    setFocusView(nullptr);
}

void CFrame::platformOnMouseCancelled()
{
    SharedPointer<CFrame> guard(this);
    onMouseCancel();
}

void CFrame::platformOnCloseRequest()
{
    SharedPointer<CFrame> guard(this);
    // Without a handler the request is ignored; the frame does not close itself.
    if (closeRequestHandler)
        closeRequestHandler(this);
}

void CFrame::platformOnWindowDestroyed()
{
    SharedPointer<CFrame> guard(this);
    if (windowDestroyedHandler)
        windowDestroyedHandler(this);
}

void CFrame::onViewRemoved(CView* view)
{
    if (!view)
        return;
    // Clears hover and focus when the removed subtree contains them, so neither points at a
    // detached view. Unlike setFocusView, this does not update the platform keyboard focus.
    if (mouseOverView && inSubtree(view, mouseOverView))
        mouseOverView = nullptr;
    if (focusView && inSubtree(view, focusView)) {
        SharedPointer<CView> old(focusView);
        focusView = nullptr;
        old->looseFocus();
    }
}

CView* CFrame::findMouseOverView(const CPoint& where) const
{
    // where is frame-local and is converted to the children's coordinates before the search.
    return findHover(this, toChildCoordinates(where));
}

void CFrame::updateMouseOver(const CPoint& where, const CButtonState& buttons)
{
    // Sends exited to the old view, then entered to the new one, each at its own local position.
    // Detached views are skipped, and entered is skipped when the exit callback already changed
    // the hover.
    CView* now = findMouseOverView(where);
    if (now == mouseOverView)
        return;
    SharedPointer<CView> old(mouseOverView);
    SharedPointer<CView> next(now);
    mouseOverView = now;
    if (old && old->isAttached())
        old->onMouseExited(old->frameToLocal(where), buttons);
    if (next && next->isAttached() && mouseOverView == next.get())
        next->onMouseEntered(next->frameToLocal(where), buttons);
}

CMouseEventResult CFrame::onMouseDown(const CPoint& where, const CButtonState& buttons)
{
    SharedPointer<CFrame> guard(this);
    // One press, one drag: the earlier press's view will see no release of its own.
    if (getMouseDownView())
        CViewContainer::onMouseCancel();
    // A click anywhere except on the focused view ends the focus before the press is dispatched;
    // for example, clicking another control while a text edit has focus finishes that edit first.
    if (focusView) {
        const CView* hit = findMouseOverView(where);
        if (hit != focusView)
            setFocusView(nullptr);
    }
    // Hover is updated only when no drag is still active after the cancel.
    if (!getMouseDownView())
        updateMouseOver(where, buttons);
    return CViewContainer::onMouseDown(where, buttons);
}

CMouseEventResult CFrame::onMouseUp(const CPoint& where, const CButtonState& buttons)
{
    SharedPointer<CFrame> guard(this);
    // The release is dispatched first, then hover is recomputed, because hover tracking was frozen
    // during the drag.
    const CMouseEventResult result = CViewContainer::onMouseUp(where, buttons);
    updateMouseOver(where, buttons);
    return result;
}

CMouseEventResult CFrame::onMouseMoved(const CPoint& where, const CButtonState& buttons)
{
    SharedPointer<CFrame> guard(this);
    // During a drag, hover stays frozen while the drag's view keeps receiving moves.
    if (!getMouseDownView())
        updateMouseOver(where, buttons);
    return CViewContainer::onMouseMoved(where, buttons);
}

CMouseEventResult CFrame::onMouseExited(const CPoint& where, const CButtonState& buttons)
{
    SharedPointer<CFrame> guard(this);
    // Leaving the window clears the hover and hides any tooltip, and the event always counts as
    // handled.
    SharedPointer<CView> old(mouseOverView);
    mouseOverView = nullptr;
    if (old && old->isAttached())
        old->onMouseExited(old->frameToLocal(where), buttons);
    if (platformFrame)
        platformFrame->hideTooltip();
    return kMouseEventHandled;
}

bool CFrame::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                     const CButtonState& buttons)
{
    SharedPointer<CFrame> guard(this);
    return CViewContainer::onWheel(where, axis, distance, buttons);
}

int32_t CFrame::onKeyDown(const KeyCode& key)
{
    // Keys go only to the focused view, which is held in case its handler clears the focus; with
    // no focus, -1 reports the key as not handled.
    SharedPointer<CView> target(focusView);
    return target ? target->onKeyDown(key) : -1;
}

int32_t CFrame::onKeyUp(const KeyCode& key)
{
    SharedPointer<CView> target(focusView);
    return target ? target->onKeyUp(key) : -1;
}

void CFrame::platformDrawRect(CDrawContext* context, const CRect& rect)
{
    SharedPointer<CFrame> guard(this);
    // drawing is true only while drawRect runs for a platform paint.
    drawing = true;
    drawRect(context, rect);
    drawing = false;
}

CMouseEventResult CFrame::platformOnMouseDown(const CPoint& where, const CButtonState& buttons)
{
    SharedPointer<CFrame> guard(this);
    // The platform gives window pixels, and each mouse entry point maps them back through the
    // inverse; at zoom 2, (100,60) becomes (50,30).
    return onMouseDown(transform.inverse().transform(where), buttons);
}

CMouseEventResult CFrame::platformOnMouseUp(const CPoint& where, const CButtonState& buttons)
{
    SharedPointer<CFrame> guard(this);
    return onMouseUp(transform.inverse().transform(where), buttons);
}

CMouseEventResult CFrame::platformOnMouseMoved(const CPoint& where, const CButtonState& buttons)
{
    SharedPointer<CFrame> guard(this);
    return onMouseMoved(transform.inverse().transform(where), buttons);
}

CMouseEventResult CFrame::platformOnMouseExited(const CPoint& where, const CButtonState& buttons)
{
    SharedPointer<CFrame> guard(this);
    return onMouseExited(transform.inverse().transform(where), buttons);
}

bool CFrame::platformOnWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                             const CButtonState& buttons)
{
    SharedPointer<CFrame> guard(this);
    return onWheel(transform.inverse().transform(where), axis, distance, buttons);
}

int32_t CFrame::platformOnKeyDown(const KeyCode& key)
{
    SharedPointer<CFrame> guard(this);
    // Key events have no position, so only the guard is added.
    return onKeyDown(key);
}

int32_t CFrame::platformOnKeyUp(const KeyCode& key)
{
    SharedPointer<CFrame> guard(this);
    return onKeyUp(key);
}

} // namespace VSTGUI
