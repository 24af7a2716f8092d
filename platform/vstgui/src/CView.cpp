/*
 * Base view: holds its rectangle in its parent's coordinates, a mouse area, visibility, alpha, an
 * optional background bitmap and a list of byte-block attributes. Repaint requests go up through
 * invalidRect to the parent container's invalidLocalRect. The attached flag, set by attached() and
 * cleared by removed(), gates those requests. The mouse and key handlers answer "not implemented"
 * or false.
 */
#include "vstgui/CView.h"

#include "vstgui/CBitmap.h"
#include "vstgui/CDrawContext.h"
#include "vstgui/CFrame.h"
#include "vstgui/CViewContainer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VSTGUI {

namespace {
bool gImmediateDirtyRedraw = false;
} // namespace

CView::CView(const CRect& rect) : size(rect), mouseableArea(rect)
{
}

CView::~CView()
{
    if (background)
        background->forget();
}

void CView::draw(CDrawContext* context)
{
    if (context && background)
        background->draw(context, size);
}

void CView::drawRect(CDrawContext* context, const CRect& updateRect)
{
    (void)updateRect;
    // The update area is not used; the whole view is drawn.
    draw(context);
    dirty = false;
}

void CView::setViewSize(const CRect& rect, bool doInvalid)
{
    if (rect == size)
        return;
    // The old area is invalidated before the change and the new one after, so both the vacated and
    // the newly covered pixels are repainted.
    if (doInvalid)
        invalid();
    size = rect;
    if (doInvalid)
        invalid();
}

void CView::setDirty(bool state)
{
    dirty = state;
    // Clearing the flag, or setting it on a detached view, only records it.
    if (!state || !attachedFlag)
        return;
    const CFrame* frame = getFrame();
    // A repaint is requested only in immediate mode or while the frame is drawing; otherwise only
    // the flag is set.
    if (gImmediateDirtyRedraw || (frame && frame->isDrawing()))
        invalid();
}

void CView::invalid()
{
    invalidRect(size);
}

void CView::invalidRect(const CRect& rect)
{
    // A detached, hidden or parentless view requests nothing. size is already in the parent's
    // coordinates, which is what invalidLocalRect takes.
    if (!attachedFlag || !visible || !parentView)
        return;
    if (CViewContainer* parent = parentView->asViewContainer())
        parent->invalidLocalRect(rect);
}

void CView::setImmediateDirtyRedraw(bool on)
{
    gImmediateDirtyRedraw = on;
}

bool CView::isImmediateDirtyRedraw()
{
    return gImmediateDirtyRedraw;
}

CFrame* CView::getFrame() const
{
    const CView* v = this;
    while (v->parentView)
        v = v->parentView;
    // The root of the parent chain cast to CFrame; null when the top-most view is not a frame.
    return dynamic_cast<CFrame*>(const_cast<CView*>(v));
}

bool CView::attached(CView* parent)
{
    (void)parent;
    // Answers false when already attached, so a second call changes nothing.
    if (attachedFlag)
        return false;
    attachedFlag = true;
    return true;
}

bool CView::removed(CView* parent)
{
    (void)parent;
    if (!attachedFlag)
        return false;
    // The frame is told while the view is still attached and linked to its parent, since getFrame
    // needs that chain to find the frame.
    if (CFrame* frame = getFrame())
        frame->onViewRemoved(this);
    attachedFlag = false;
    return true;
}

CPoint CView::localToFrame(const CPoint& p) const
{
    CPoint r = p;
    // Adds the origin of every ancestor except the top-most one. For a view in a container at (10,
    // 20) inside the frame, (5, 5) maps to (15, 25).
    for (const CView* v = parentView; v && v->parentView; v = v->parentView)
        r.offset(v->size.left, v->size.top);
    return r;
}

CPoint CView::frameToLocal(const CPoint& p) const
{
    CPoint r = p;
    for (const CView* v = parentView; v && v->parentView; v = v->parentView)
        r.offset(-v->size.left, -v->size.top);
    return r;
}

void CView::setVisible(bool state)
{
    if (visible == state)
        return;
    // Hiding invalidates while the view is still visible, and showing invalidates after it is
    // visible, since invalidRect does nothing for a hidden view.
    if (!state)
        invalid();
    visible = state;
    if (state)
        invalid();
}

void CView::setAlphaValue(float alpha)
{
    // Non-finite alpha becomes 1 and other values are clamped: 1.5 becomes 1 and -0.2 becomes 0.
    // An unchanged value requests no repaint.
    const float a = std::isfinite(alpha) ? std::clamp(alpha, 0.f, 1.f) : 1.f;
    if (a == alphaValue)
        return;
    alphaValue = a;
    invalid();
}

void CView::setBackground(CBitmap* bitmap)
{
    if (bitmap == background)
        return;
    if (bitmap)
        bitmap->remember();
    if (background)
        background->forget();
    background = bitmap;
    setDirty(true);
}

bool CView::setAttribute(CViewAttributeID id, uint32_t byteSize, const void* data)
{
    // A nonzero size with null data is refused. The bytes are copied, so data need not outlive the
    // call, and an entry with the same id is replaced.
    if (byteSize > 0 && !data)
        return false;
    std::vector<uint8_t> bytes(byteSize);
    if (byteSize)
        std::memcpy(bytes.data(), data, byteSize);
    for (Attribute& a : attributes) {
        if (a.id == id) {
            a.data = std::move(bytes);
            return true;
        }
    }
    attributes.push_back({id, std::move(bytes)});
    return true;
}

bool CView::getAttributeSize(CViewAttributeID id, uint32_t& byteSize) const
{
    for (const Attribute& a : attributes) {
        if (a.id == id) {
            byteSize = static_cast<uint32_t>(a.data.size());
            return true;
        }
    }
    return false;
}

bool CView::getAttribute(CViewAttributeID id, uint32_t inSize, void* data, uint32_t& outSize) const
{
    for (const Attribute& a : attributes) {
        if (a.id != id)
            continue;
        // Fails when the buffer is smaller than the stored block, or null for a non-empty one;
        // data and outSize are then left untouched. A zero-length entry succeeds with outSize 0.
        if (a.data.size() > inSize || (!data && !a.data.empty()))
            return false;
        if (!a.data.empty())
            std::memcpy(data, a.data.data(), a.data.size());
        outSize = static_cast<uint32_t>(a.data.size());
        return true;
    }
    return false;
}

bool CView::removeAttribute(CViewAttributeID id)
{
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        if (it->id == id) {
            attributes.erase(it);
            return true;
        }
    }
    return false;
}

void CView::setTooltipText(const char* text)
{
    if (!text || !*text) {
        removeAttribute(kCViewTooltipAttribute);
        return;
    }
    // The terminating zero is stored with the text; null or empty text removes the attribute
    // instead.
    setAttribute(kCViewTooltipAttribute, static_cast<uint32_t>(std::strlen(text) + 1), text);
}

std::string CView::getTooltipText() const
{
    for (const Attribute& a : attributes) {
        if (a.id == kCViewTooltipAttribute) {
            if (a.data.empty())
                return {};
            // The text ends at the first zero, or at the end of the block when it has none.
            const char* p = reinterpret_cast<const char*>(a.data.data());
            return std::string(p, strnlen(p, a.data.size()));
        }
    }
    return {};
}

bool CView::hitTest(const CPoint& where, const CButtonState& buttons)
{
    (void)buttons;
    // Hits are tested against mouseableArea rather than size.
    return mouseableArea.pointInside(where);
}

CMouseEventResult CView::onMouseDown(const CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseUp(const CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseMoved(const CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseEntered(const CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseExited(const CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

void CView::onMouseCancel()
{
}

bool CView::onWheel(const CPoint&, const CMouseWheelAxis&, const float&, const CButtonState&)
{
    return false;
}

int32_t CView::onKeyDown(const KeyCode&)
{
    return -1;
}

int32_t CView::onKeyUp(const KeyCode&)
{
    return -1;
}

} // namespace VSTGUI
