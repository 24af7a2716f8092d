/*
 * Connects one engine control to the toolkit. The toolkit's draw, mouse and wheel calls reach the
 * engine control in its own point and button types. The engine control calls back through the
 * ViewFace peer for repaints, value and edit notices, tags and sizes. Drawing works only inside
 * draw, which lends the toolkit context for that one call. Each mouse handler holds a reference to
 * the view while the engine control runs, because that handler may destroy the view.
 */
#include "CZUBBaseControlWrapper.h"

#include "CZUBOffscreenContextWrapper.h"
#include "ZUBBaseControl.h"
#include "ZUBMasterGraphicalEngine.h"
#include "ZUBToolkitTypes.h"

#include "vstgui/CDrawContext.h"
#include "vstgui/CFrame.h"
#include "vstgui/COffscreenContext.h"
#include "vstgui/VSTGUIEditorInterface.h"

using namespace VSTGUI;

namespace Quendra {

CZUBBaseControlWrapper::CZUBBaseControlWrapper(const CRect& size, IControlListener* listener, int32_t tag,
                                               ZUBMasterGraphicalEngine* engine, ZUBBaseControl* control)
    : CControl(size, listener, tag, nullptr), engine(engine), face(*this, control)
{
    // The pen starts at the view's top-left corner, in the toolkit's coordinates.
    pen = ZUBPoint{size.left, size.top};
}

void CZUBBaseControlWrapper::draw(CDrawContext* context)
{
    if (!context)
        return;
    context->setDrawMode(kAntiAliasing);
    // current is what getToolkitContext returns. It is set only for the engine control's draw and
    // cleared after it, so drawing calls made at any other time do nothing.
    current = context;
    if (ZUBBaseControl* control = getEngineControl())
        control->draw(this);
    current = nullptr;
    // Cleared after the engine control's draw, so an invalidate made from inside that draw leaves
    // the view clean.
    setDirty(false);
}

CMouseEventResult CZUBBaseControlWrapper::onMouseDown(const CPoint& where, const CButtonState& buttons)
{
    ZUBBaseControl* control = getEngineControl();
    if (!control)
        return kMouseEventNotHandled;
    // Only the bits in kZUBButtonMask reach the engine control.
    const uint32_t word = buttons.getButtonState() & kZUBButtonMask;
    // The engine's handler may end up destroying this view (a panel that rebuilds itself): what
    // is needed afterwards is read now, and a reference keeps the view alive until the end.
    const int32_t tag = CControl::getTag();
    const bool hostClicks = control->wantsHostClicks();
    ZUBMasterGraphicalEngine* window = engine;
    SharedPointer<CView> guard(this);
    // Kept so onMouseCancel can release at the press point if no move follows.
    lastMousePoint = where;
    const int32_t result = control->onMouseDown(toZUBPoint(where), word);
    // The window hears of the press after the engine control does, using the values read
    // beforehand, whether or not the engine control handled it.
    if (hostClicks && window)
        window->onParameterMouseDown(tag, word);
    // Only kZUBMouseHandled counts as handled; any other answer reports the event as not handled.
    return result == kZUBMouseHandled ? kMouseEventHandled : kMouseEventNotHandled;
}

template <class Handler>
CMouseEventResult CZUBBaseControlWrapper::forwardMouse(const CPoint& where, const CButtonState& buttons,
                                                       Handler handler)
{
    ZUBBaseControl* control = getEngineControl();
    if (!control)
        return kMouseEventNotHandled;
    SharedPointer<CView> guard(this); // as for a press
    const int32_t result = handler(control, toZUBPoint(where), buttons.getButtonState() & kZUBButtonMask);
    return result == kZUBMouseHandled ? kMouseEventHandled : kMouseEventNotHandled;
}

CMouseEventResult CZUBBaseControlWrapper::onMouseUp(const CPoint& where, const CButtonState& buttons)
{
    return forwardMouse(where, buttons,
                        [](ZUBBaseControl* c, ZUBPoint p, uint32_t b) { return c->onMouseUp(p, b); });
}

CMouseEventResult CZUBBaseControlWrapper::onMouseMoved(const CPoint& where, const CButtonState& buttons)
{
    // Recorded before forwarding, whatever the engine control answers, so onMouseCancel has a
    // point to release at.
    lastMousePoint = where;
    return forwardMouse(where, buttons,
                        [](ZUBBaseControl* c, ZUBPoint p, uint32_t b) { return c->onMouseMoved(p, b); });
}

CMouseEventResult CZUBBaseControlWrapper::onMouseEntered(const CPoint& where, const CButtonState& buttons)
{
    return forwardMouse(where, buttons,
                        [](ZUBBaseControl* c, ZUBPoint p, uint32_t b) { return c->onMouseEntered(p, b); });
}

CMouseEventResult CZUBBaseControlWrapper::onMouseExited(const CPoint& where, const CButtonState& buttons)
{
    return forwardMouse(where, buttons,
                        [](ZUBBaseControl* c, ZUBPoint p, uint32_t b) { return c->onMouseExited(p, b); });
}

void CZUBBaseControlWrapper::onMouseCancel()
{
    ZUBBaseControl* control = getEngineControl();
    if (!control)
        return;
    SharedPointer<CView> guard(this); // as for a press
    // The engine control gets no sign that this is a cancel; it sees an ordinary release.
    control->onMouseUp(toZUBPoint(lastMousePoint), 0);
    // Ended only if the edit is still open, so an edit that the release already closed is not
    // ended twice.
    if (control->isEditing())
        control->endEdit();
}

bool CZUBBaseControlWrapper::onWheel(const CPoint& where, const CMouseWheelAxis&, const float& distance,
                                     const CButtonState& buttons)
{
    // Both axes arrive as one: the engine controls know only one wheel.
    ZUBBaseControl* control = getEngineControl();
    if (!control)
        return false;
    SharedPointer<CView> guard(this); // as for a press
    return control->onWheel(toZUBPoint(where), distance, buttons.getButtonState() & kZUBButtonMask);
}

CFrame* CZUBBaseControlWrapper::windowFrame() const
{
    // Through the editor that owns the listener; else the frame this view is attached to.
    CFrame* frame = nullptr;
    // If the listener is not an editor, or the editor has no frame, the view's own frame is used,
    // which is null while the view is not attached.
    if (auto* editor = dynamic_cast<VSTGUIEditorInterface*>(getListener()))
        frame = editor->getFrame();
    return frame ? frame : getFrame();
}

ZUBOffscreenContext* CZUBBaseControlWrapper::createOffscreenContext(double width, double height)
{
    // A wrapper is always returned. Without a frame, a platform frame or a size of at least 1 x 1,
    // it has no surface.
    auto* wrapper = new CZUBOffscreenContextWrapper();
    CFrame* frame = windowFrame();
    if (frame && width >= 1.0 && height >= 1.0 && frame->getPlatformFrame()) {
        SharedPointer<COffscreenContext> surface =
            frame->getPlatformFrame()->createOffscreenContext(width, height, 1.0);
        if (surface) {
            surface->setDrawMode(kAntiAliasing);
            wrapper->setSurface(surface);
        }
    }
    return wrapper;
}

void CZUBBaseControlWrapper::setCursor(int32_t cursor)
{
    CFrame* frame = windowFrame();
    if (!frame)
        return;
    // Only kZUBCursorSizeCorner gives the diagonal size pointer; every other value gives the
    // default pointer.
    frame->setCursor(cursor == kZUBCursorSizeCorner ? kCursorNWSESize : kCursorDefault);
}

void CZUBBaseControlWrapper::ViewFace::invalidate()
{
    owner.setDirty(true);
}

void CZUBBaseControlWrapper::ViewFace::notifyValueChanged()
{
    // The engine control's value is copied into the toolkit control before valueChanged, so the
    // listener reads the new value. Without an engine control, the old value is reported.
    if (engineControl)
        owner.CControl::setValue(static_cast<float>(engineControl->getValue()));
    owner.valueChanged();
}

// The toolkit's begin and end of an edit: the window's listener hears them (and passes them to a
// VST3 edit controller, which tells the host).
void CZUBBaseControlWrapper::ViewFace::notifyBeginEdit()
{
    owner.beginEdit();
}

void CZUBBaseControlWrapper::ViewFace::notifyEndEdit()
{
    owner.endEdit();
}

void CZUBBaseControlWrapper::ViewFace::setTooltip(const char* text)
{
    PeerOps::setTooltip(owner, text);
}

void CZUBBaseControlWrapper::ViewFace::setValue(double value)
{
    // Unlike notifyValueChanged, this tells no listener: only the shown value changes, and the
    // view is marked for repaint.
    owner.CControl::setValue(static_cast<float>(value));
    owner.setDirty(true);
}

void CZUBBaseControlWrapper::ViewFace::setViewSize(const ZUBRect& rect)
{
    PeerOps::setViewSize(owner, rect);
}

bool CZUBBaseControlWrapper::ViewFace::isAttached()
{
    return owner.CControl::isAttached();
}

ZUBOffscreenContext* CZUBBaseControlWrapper::ViewFace::createOffscreenContext(double width, double height)
{
    return owner.createOffscreenContext(width, height);
}

void CZUBBaseControlWrapper::ViewFace::setTag(int32_t tag)
{
    PeerOps::setTag(owner, tag);
}

int32_t CZUBBaseControlWrapper::ViewFace::getTag()
{
    return owner.CControl::getTag();
}

void CZUBBaseControlWrapper::ViewFace::setMouseableArea(const ZUBRect& rect)
{
    owner.CControl::setMouseableArea(toCRect(rect));
}

} // namespace Quendra
