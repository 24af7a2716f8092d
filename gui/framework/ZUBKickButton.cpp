/*
 * Implements a momentary button. A press sets the value to 1.0 and reports it, the release sets it
 * back to 0.0 without a report, and draw picks the bitmap frame from the pressed and hover flags.
 */
#include "ZUBKickButton.h"

#include "ZUBDrawContext.h"

ZUBKickButton::ZUBKickButton(const ZUBRect& rect, int32_t tag, ZUBBitmap* bitmap)
    : ZUBBaseControl(rect, tag, bitmap, kZUBKindKickButton),
      frameHeight(static_cast<int32_t>(rect.getHeight()))
{
    value = 0.0;
}

void ZUBKickButton::draw(ZUBDrawContext* context)
{
    if (!context || !bitmap)
        return;
    // The frame index times the frame height is the source offset: a pressed button 30 pixels high
    // draws from y = 60.
    const int32_t index = pressed ? 2 : (hover ? 1 : 0);
    context->drawBitmap(bitmap, viewRect, ZUBPoint{0.0, static_cast<double>(index * frameHeight)}, 1.0f);
}

int32_t ZUBKickButton::onMouseDown(ZUBPoint, uint32_t buttons)
{
    // A press with another button is taken without following the pointer, and nothing changes.
    if (!(buttons & kZUBLeftButton))
        return kZUBMouseHandledNoFollow;
    pressed = true;
    value = 1.0;
    valueChanged();
    redraw();
    return kZUBMouseHandled;
}

int32_t ZUBKickButton::onMouseUp(ZUBPoint, uint32_t)
{
    value = 0.0;
    pressed = false;
    redraw();
    return kZUBMouseHandled;
}

int32_t ZUBKickButton::onMouseEntered(ZUBPoint, uint32_t)
{
    hover = true;
    redraw();
    return kZUBMouseHandled;
}

int32_t ZUBKickButton::onMouseExited(ZUBPoint, uint32_t)
{
    hover = false;
    redraw();
    return kZUBMouseHandled;
}
