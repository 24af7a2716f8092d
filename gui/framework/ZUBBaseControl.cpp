/*
 * Holds the base control's own state and mirrors each change to its peer. Each setter updates the
 * control's field first and then forwards the change only when a peer is set. Values pass through
 * storeValue, which clamps them to 0..1 and drops NaN. The edit calls keep the editing flag, and
 * setValue checks it so that updates arriving during a gesture are dropped.
 */
#include "ZUBBaseControl.h"

#include "ZUBEngineView.h"
#include "ZUBParameters.h"
#include "ZUBResource.h"
#include "ZUBTextCopy.h"

#include <cmath>

namespace {
constexpr size_t kTooltipSize = 512;
}

ZUBBaseControl::ZUBBaseControl(const ZUBRect& rect, int32_t tag, ZUBBitmap* bitmap, int32_t kind)
    : bitmap(bitmap), viewRect(rect), mouseableArea(rect), tag(tag), kind(kind), initialRect(rect)
{
    // Value and default both start at the tag's default parameter value, assigned without
    // clamping.
    value = getDefaultParameterValue(tag);
    defaultValue = value;
    if (bitmap)
        bitmap->remember();
}

ZUBBaseControl::~ZUBBaseControl()
{
    delete[] tooltip;
    if (bitmap)
        bitmap->forget();
}

void ZUBBaseControl::storeValue(double v)
{
    if (std::isnan(v))
        return;
    // For example, 1.2 is stored as 1.0 and -0.3 as 0.0.
    value = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

void ZUBBaseControl::redraw()
{
    if (peer)
        peer->invalidate();
}

void ZUBBaseControl::setCursor(int32_t cursor)
{
    if (peer)
        peer->setCursor(cursor);
}

void ZUBBaseControl::setValue(double v)
{
    // The check comes before storing, so a value that arrives during a gesture is lost rather than
    // applied later; the peer gets the clamped value.
    if (editing || std::isnan(v))
        return;
    storeValue(v);
    if (peer)
        peer->setValue(value);
}

void ZUBBaseControl::setTag(int32_t t)
{
    if (t < 0)
        return;
    // The peer gets the new tag as well, so its later (tag, value) reports use it.
    tag = t;
    if (peer)
        peer->setTag(t);
}

void ZUBBaseControl::beginEdit()
{
    // Once per gesture, also when a control begins again before it ended.
    const bool began = !editing;
    editing = true; // before the notice: a host's echo of the value must not move the control
    if (began && peer)
        peer->notifyBeginEdit();
}

void ZUBBaseControl::valueChanged()
{
    if (peer)
        peer->notifyValueChanged();
}

void ZUBBaseControl::endEdit()
{
    const bool ended = editing; // an end without a begin tells no one
    editing = false;
    if (ended && peer)
        peer->notifyEndEdit();
}

bool ZUBBaseControl::isEditing()
{
    return editing;
}

void ZUBBaseControl::setDefaultValue(double v)
{
    defaultValue = v;
}

double ZUBBaseControl::getDefaultValue()
{
    return defaultValue;
}

void ZUBBaseControl::setViewSize(const ZUBRect& rect)
{
    viewRect = rect;
    if (peer)
        peer->setViewSize(rect);
    // The mouse area follows every resize and replaces any area set before.
    setMouseableArea(rect);
}

void ZUBBaseControl::scaleSize(double factor)
{
    // Scaling always starts from initialRect, so repeated calls don't compound: a 100 by 40
    // control at left 10, top 20 with factor 1.5 ends at right 160, bottom 80.
    setViewSize(ZUBRect{viewRect.left, viewRect.top, viewRect.left + initialRect.getWidth() * factor,
                        viewRect.top + initialRect.getHeight() * factor});
}

void ZUBBaseControl::draw(ZUBDrawContext*)
{
}

void ZUBBaseControl::setBitmap(ZUBBitmap* b)
{
    if (!b)
        return;
    bitmap = b;
    redraw();
}

int32_t ZUBBaseControl::onMouseDown(ZUBPoint, uint32_t)
{
    return kZUBMouseHandled;
}

int32_t ZUBBaseControl::onMouseMoved(ZUBPoint, uint32_t)
{
    return kZUBMouseHandled;
}

int32_t ZUBBaseControl::onMouseUp(ZUBPoint, uint32_t)
{
    return kZUBMouseHandled;
}

int32_t ZUBBaseControl::onMouseEntered(ZUBPoint, uint32_t)
{
    redraw();
    return kZUBMouseHandled;
}

int32_t ZUBBaseControl::onMouseExited(ZUBPoint, uint32_t)
{
    redraw();
    return kZUBMouseHandled;
}

bool ZUBBaseControl::onWheel(ZUBPoint, float, uint32_t)
{
    // The wheel is reported as taken even though the value does not change.
    return true;
}

void ZUBBaseControl::setMouseableArea(const ZUBRect& rect)
{
    mouseableArea = rect;
    if (peer)
        peer->setMouseableArea(rect);
}

ZUBRect ZUBBaseControl::getMouseableArea()
{
    return mouseableArea;
}

void ZUBBaseControl::setValueAndNotify(double v)
{
    // The editing check in setValue still applies, but valueChanged runs either way, so during a
    // gesture the peer reports the unchanged value.
    setValue(v);
    valueChanged();
}

void ZUBBaseControl::setTooltip(const char* text)
{
    // Null with no buffer does nothing and creates none; null with a buffer empties it and still
    // tells the peer.
    if (!text) {
        if (!tooltip)
            return;
        tooltip[0] = '\0';
    } else {
        if (!tooltip)
            tooltip = new char[kTooltipSize];
        copyTextCut(tooltip, kTooltipSize, text);
    }
    if (peer)
        peer->setTooltip(tooltip);
}
