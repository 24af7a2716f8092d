/*
 * Implements a two-state bitmap switch. draw shows the top or bottom half of the bitmap by value.
 * A left press toggles the value, or with Control or Alt resets it to the default inside a
 * begin/end edit pair. The wheel sets the value by direction.
 */
#include "ZUBOnOffButton.h"

#include "ZUBDrawContext.h"
#include "ZUBResource.h"

ZUBOnOffButton::ZUBOnOffButton(const ZUBRect& rect, int32_t tag, ZUBBitmap* bitmap)
    : ZUBBaseControl(rect, tag, bitmap, kZUBKindOnOffButton)
{
}

void ZUBOnOffButton::draw(ZUBDrawContext* context)
{
    if (!context || !bitmap)
        return;
    double y = 0.0;
    if (value >= 0.5)
        y = static_cast<int32_t>(bitmap->getHeight() * 0.5);
    context->drawBitmap(bitmap, viewRect, ZUBPoint{0.0, y}, 1.0f);
}

int32_t ZUBOnOffButton::onMouseDown(ZUBPoint, uint32_t buttons)
{
    if (!(buttons & kZUBLeftButton))
        return kZUBMouseNotHandled;
    if (buttons & (kZUBControl | kZUBAlt)) {
        storeValue(getDefaultValue());
        beginEdit();
        valueChanged();
        endEdit();
    } else {
        // Rounds the value to 0 or 1 and inverts it: 0.4 rounds to 0 and becomes 1.0.
        value = static_cast<int32_t>(value + 0.5) != 0 ? 0.0 : 1.0;
        valueChanged();
    }
    redraw();
    return kZUBMouseHandledNoFollow;
}

bool ZUBOnOffButton::onWheel(ZUBPoint, float distance, uint32_t)
{
    // A positive distance makes d negative and turns the switch off; a negative distance turns it
    // on. Steps within ±0.1 change nothing, but valueChanged is sent in every case.
    const double d = -distance;
    if (value >= 0.5 && d < -0.1)
        value = 0.0;
    else if (value < 0.5 && d > 0.1)
        value = 1.0;
    valueChanged();
    redraw();
    return true;
}
