/*
 * Container view that takes over the caller's reference to each added child and keeps the children
 * in a list drawn bottom first. Children's rectangles are in the container's own coordinates:
 * drawing translates by the container's origin, invalidLocalRect shifts requests back up by it,
 * and mouse positions are converted with toChildCoordinates before children are offered them,
 * top-most first. A child that handles a mouse-down is remembered as mouseDownView and then gets
 * the moves, the up or a cancel. Walks that call into children work on a snapshot of references,
 * so children removed or added by a callback neither vanish mid-call nor disturb the walk.
 */
#include "vstgui/CViewContainer.h"

#include "vstgui/CBitmap.h"
#include "vstgui/CDrawContext.h"

#include <algorithm>

namespace VSTGUI {

namespace {

// The children as they are now (from index first on), each kept alive for the length of a walk
// in which views may be removed or added.
std::vector<SharedPointer<CView>> snapshot(const std::vector<CView*>& children, size_t first = 0)
{
    std::vector<SharedPointer<CView>> result;
    // min keeps the reserved size from wrapping when first is past the end.
    result.reserve(children.size() - std::min(first, children.size()));
    for (size_t i = first; i < children.size(); ++i)
        result.emplace_back(children[i]);
    return result;
}

} // namespace

// Offers an event to the children under `local`, top-most first, that are visible and take the
// mouse, until `offer` answers true; answers whether one did.
template <class Offer>
static bool offerToHitChildren(CViewContainer* self, const std::vector<CView*>& children, const CPoint& local,
                               const CButtonState& buttons, Offer&& offer)
{
    const auto kids = snapshot(children);
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        CView* v = it->get();
        // Passes over a child that was removed during the walk (its parent is no longer self), is
        // hidden, does not take the mouse or misses the hit test.
        if (v->getParentView() != self || !v->isVisible() || !v->getMouseEnabled() ||
            !v->hitTest(local, buttons))
            continue;
        if (offer(v))
            return true;
    }
    return false;
}

CViewContainer::CViewContainer(const CRect& rect) : CView(rect)
{
}

CViewContainer::~CViewContainer()
{
    // The list is emptied before any child is released. Children are unlinked and forgotten
    // without removed() being called.
    std::vector<CView*> old;
    old.swap(children);
    for (CView* v : old) {
        v->parentView = nullptr;
        v->forget();
    }
}

bool CViewContainer::addView(CView* view)
{
    return addView(view, nullptr);
}

bool CViewContainer::addView(CView* view, CView* before)
{
    // Refuses null, the container itself and a view that already has a parent. A before that is
    // not a child appends the view at the top.
    if (!view || view == this || view->parentView)
        return false;
    auto pos = children.end();
    if (before) {
        auto it = std::find(children.begin(), children.end(), before);
        if (it != children.end())
            pos = it;
    }
    children.insert(pos, view);
    view->parentView = this;
    // Only an attached container attaches the new child and asks for its area to be repainted;
    // otherwise the child is attached when the container is.
    if (isAttached()) {
        view->attached(this);
        view->invalid();
    }
    return true;
}

bool CViewContainer::removeView(CView* view, bool withForget)
{
    auto it = std::find(children.begin(), children.end(), view);
    if (!view || it == children.end())
        return false;
    // Invalidates before removed(), while the child is still attached, since a detached view
    // requests no repaint.
    if (view->isAttached()) {
        view->invalid();
        view->removed(this);
    }
    // Removal may have changed the list (a view's removed() may edit its container).
    it = std::find(children.begin(), children.end(), view);
    if (it != children.end())
        children.erase(it);
    // A removed child must no longer receive captured mouse events.
    if (mouseDownView == view)
        mouseDownView = nullptr;
    view->parentView = nullptr;
    if (withForget)
        view->forget();
    return true;
}

bool CViewContainer::removeAll(bool withForget)
{
    // Removes from the top, so each removal erases the last element.
    while (!children.empty())
        removeView(children.back(), withForget);
    return true;
}

bool CViewContainer::isChild(const CView* view, bool deep) const
{
    for (CView* v : children) {
        if (v == view)
            return true;
        if (deep)
            if (CViewContainer* c = v->asViewContainer(); c && c->isChild(view, true))
                return true;
    }
    return false;
}

CView* CViewContainer::getViewAt(const CPoint& where, uint32_t options) const
{
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* v = *it;
        if (!(options & kGetViewIncludeInvisible) && !v->isVisible())
            continue;
        if ((options & kGetViewMouseEnabled) && !v->getMouseEnabled())
            continue;
        CRect r = v->getViewSize();
        // Normalized so that a rectangle given with right < left or bottom < top can still be hit.
        r.normalize();
        if (!r.pointInside(where))
            continue;
        // For a container, a deep search in its own coordinates comes first. Failing that, the
        // container itself is returned with kGetViewIncludeContainers; otherwise the search goes
        // on to the siblings below.
        if (CViewContainer* c = v->asViewContainer()) {
            if (options & kGetViewDeep)
                if (CView* found = c->getViewAt(c->toChildCoordinates(where), options))
                    return found;
            if (options & kGetViewIncludeContainers)
                return c;
            continue;
        }
        return v;
    }
    return nullptr;
}

void CViewContainer::setBackgroundColor(const CColor& colour)
{
    if (colour == backgroundColor)
        return;
    backgroundColor = colour;
    setDirty(true);
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& rect)
{
    if (backgroundColor.alpha > 0) {
        const CColor old = context->getFillColor();
        context->setFillColor(backgroundColor);
        context->drawRect(rect, kDrawFilled);
        context->setFillColor(old);
    }
    if (CBitmap* bitmap = getBackground())
        bitmap->draw(context, size);
}

bool CViewContainer::hidesBelow(const CRect& rect) const
{
    CRect own = size;
    own.normalize();
    // Hides rect only when visible, fully opaque and covering all of it, through an opaque
    // background colour or an opaque bitmap at least as large as the container.
    if (!isVisible() || getAlphaValue() < 1.f || rect.left < own.left || rect.top < own.top ||
        rect.right > own.right || rect.bottom > own.bottom)
        return false;
    if (backgroundColor.alpha == 255)
        return true;
    const CBitmap* bitmap = getBackground();
    return bitmap && bitmap->getWidth() >= own.getWidth() && bitmap->getHeight() >= own.getHeight() &&
           bitmap->isOpaque();
}

size_t CViewContainer::topmostHidingChild(const CRect& localUpdate) const
{
    // Searches from the top and returns the highest such child, or children.size() when there is
    // none.
    for (size_t i = children.size(); i-- > 0;)
        if (const CViewContainer* c = children[i]->asViewContainer(); c && c->hidesBelow(localUpdate))
            return i;
    return children.size();
}

void CViewContainer::draw(CDrawContext* context)
{
    drawRect(context, size);
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    if (!context)
        return;
    CRect area = size;
    area.normalize();
    // A container at (100, 50, 300, 250) given update (0, 0, 150, 100) draws area (100, 50, 150,
    // 100), which is (0, 0, 50, 50) in child coordinates.
    area.bound(updateRect);
    if (!area.isEmpty()) {
        context->saveGlobalState();
        context->setDrawArea(area);
        CRect local = area;
        local.offset(-size.left, -size.top);
        // A background that a child hides in the whole area would only be painted over.
        if (topmostHidingChild(local) == children.size())
            drawBackgroundRect(context, area);
        context->pushTransform(CGraphicsTransform::translation(size.left, size.top));
        drawChildren(context, local);
        context->popTransform();
        context->restoreGlobalState();
    }
    // The dirty flag is cleared even when nothing overlapped the update area.
    CView::setDirty(false);
}

void CViewContainer::drawChildren(CDrawContext* context, const CRect& localUpdate)
{
    const size_t hiding = topmostHidingChild(localUpdate);
    // Children below the hiding one are covered and skipped; with no hiding child all of them are
    // drawn, bottom first.
    for (const SharedPointer<CView>& child : snapshot(children, hiding < children.size() ? hiding : 0)) {
        if (child->parentView != this || !child->isVisible() || child->getAlphaValue() <= 0.f)
            continue;
        CRect childArea = child->getViewSize();
        childArea.normalize();
        childArea.bound(localUpdate);
        if (childArea.isEmpty())
            continue;
        context->saveGlobalState();
        context->setDrawArea(childArea);
        const float alpha = child->getAlphaValue();
        // A partly transparent child is drawn into a layer composited at its alpha; children with
        // alpha 0 were skipped above.
        if (alpha < 1.f)
            context->beginTransparencyLayer(alpha);
        child->drawRect(context, childArea);
        if (alpha < 1.f)
            context->endTransparencyLayer();
        context->restoreGlobalState();
    }
}

void CViewContainer::setViewSize(const CRect& rect, bool doInvalid)
{
    CView::setViewSize(rect, doInvalid);
}

void CViewContainer::invalidLocalRect(const CRect& rect)
{
    if (!isAttached() || !isVisible() || !getParentView())
        return;
    CRect r = rect;
    // rect arrives in child coordinates. Shifting by the origin puts it in the parent's
    // coordinates, and clipping to the container drops what lies outside before the request goes
    // up.
    r.offset(size.left, size.top);
    CRect bounds = size;
    bounds.normalize();
    r.bound(bounds);
    if (r.isEmpty())
        return;
    if (CViewContainer* parent = getParentView()->asViewContainer())
        parent->invalidLocalRect(r);
}

void CViewContainer::invalid()
{
    CView::invalid();
}

bool CViewContainer::attached(CView* parent)
{
    if (!CView::attached(parent))
        return false;
    // Children are attached after the container's own flag is set, so isAttached() on the
    // container is already true inside their attached().
    for (const SharedPointer<CView>& child : snapshot(children))
        if (child->parentView == this)
            child->attached(this);
    return true;
}

bool CViewContainer::removed(CView* parent)
{
    if (!isAttached())
        return false;
    // Children are detached first, while the container is still attached and linked; then the
    // capture is dropped and the container itself is removed.
    for (const SharedPointer<CView>& child : snapshot(children))
        if (child->parentView == this)
            child->removed(this);
    mouseDownView = nullptr;
    return CView::removed(parent);
}

void CViewContainer::forgetMouseDownView(const CView* view)
{
    if (mouseDownView == view)
        mouseDownView = nullptr;
}

CMouseEventResult CViewContainer::onMouseDown(const CPoint& where, const CButtonState& buttons)
{
    const CPoint local = toChildCoordinates(where);
    CMouseEventResult result = kMouseEventNotHandled;
    offerToHitChildren(this, children, local, buttons, [&](CView* v) {
        const CMouseEventResult r = v->onMouseDown(local, buttons);
        // Only kMouseEventHandled from a child still in this container captures later events.
        // kMouseEventHandledNoMoreEvents ends the offer without capture.
        if (r == kMouseEventHandled && v->getParentView() == this)
            mouseDownView = v;
        if (r == kMouseEventHandled || r == kMouseEventHandledNoMoreEvents) {
            result = r;
            return true;
        }
        return false;
    });
    return result;
}

CMouseEventResult CViewContainer::onMouseUp(const CPoint& where, const CButtonState& buttons)
{
    // With no captured child, the release is not handled here.
    if (!mouseDownView)
        return kMouseEventNotHandled;
    SharedPointer<CView> v(mouseDownView);
    // Cleared before forwarding, so a re-entrant call sees no capture. The shared pointer keeps
    // the view alive through its handler.
    mouseDownView = nullptr;
    return v->onMouseUp(toChildCoordinates(where), buttons);
}

CMouseEventResult CViewContainer::onMouseMoved(const CPoint& where, const CButtonState& buttons)
{
    const CPoint local = toChildCoordinates(where);
    // While a child holds the capture, moves go to it wherever the pointer is.
    if (mouseDownView) {
        SharedPointer<CView> v(mouseDownView);
        return v->onMouseMoved(local, buttons);
    }
    // Hover moves are offered with only the modifier bits, so children never see held buttons.
    const CButtonState hover(buttons & kModifierBits);
    CMouseEventResult result = kMouseEventNotHandled;
    offerToHitChildren(this, children, local, hover, [&](CView* v) {
        const CMouseEventResult r = v->onMouseMoved(local, hover);
        if (r == kMouseEventHandled || r == kMouseEventHandledNoMoreEvents) {
            result = r;
            return true;
        }
        return false;
    });
    return result;
}

void CViewContainer::onMouseCancel()
{
    if (!mouseDownView)
        return;
    SharedPointer<CView> v(mouseDownView);
    mouseDownView = nullptr;
    v->onMouseCancel();
}

bool CViewContainer::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                             const CButtonState& buttons)
{
    const CPoint local = toChildCoordinates(where);
    // The first child under the pointer that takes the wheel ends the offer.
    return offerToHitChildren(this, children, local, buttons,
                              [&](CView* v) { return v->onWheel(local, axis, distance, buttons); });
}

} // namespace VSTGUI
