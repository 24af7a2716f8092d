/*
 * Turns mouse drags, reset clicks and wheel turns into a 0..1 value for a film-strip knob, and
 * picks the frame to draw from that value. onMouseDown opens an edit gesture, records the drag's
 * start state and passes straight to onMouseMoved. onMouseMoved updates the value linearly from
 * the start point, or circularly through angleToValue when gKnobMode is not 0. onMouseUp closes
 * the gesture, while a reset click and each wheel turn open and close their own gesture within the
 * one call. draw turns the value into a frame through getFrameOffset.
 */
#include "ZUBAnimKnob.h"

#include "ZUBDrawContext.h"
#include "ZUBGuiGlobals.h"
#include "ZUBParameters.h"
#include "ZUBResource.h"

#include <cmath>
#include <numbers>

ZUBAnimKnob::ZUBAnimKnob(const ZUBRect& rect, int32_t tag, ZUBBitmap* bitmap, int32_t frameCount,
                         int32_t columns)
    : ZUBBaseControl(rect, tag, bitmap, kZUBKindAnimKnob), frameCount(frameCount)
{
    int32_t steps = getParameterStepCount(tag);
    // A tag whose step count is not positive gets 1000 wheel steps over the range; a count of 4
    // gives a wheelStep of 0.25.
    if (steps <= 0)
        steps = 1000;
    wheelStep = 1.0 / steps;
    if (columns < 1)
        columns = 1;
    // For example, 31 frames in 2 columns give ceil(15.5) = 16 frames per column, and a strip 200
    // pixels wide and 1600 high then gives frames of 100 by 100.
    framesPerColumn = static_cast<int32_t>(std::ceil(static_cast<double>(frameCount) / columns));
    if (bitmap && frameCount != 0 && framesPerColumn > 0) {
        frameHeight = static_cast<int32_t>(bitmap->getHeight() / framesPerColumn + 0.5);
        frameWidth = static_cast<int32_t>(bitmap->getWidth() / columns + 0.5);
    } else {
        // Without a bitmap or without frames, one frame is the whole control rectangle.
        frameHeight = static_cast<int32_t>(rect.getHeight());
        frameWidth = static_cast<int32_t>(rect.getWidth());
    }
}

ZUBPoint ZUBAnimKnob::getFrameOffset() const
{
    if (value >= 0.0 && frameHeight > 0 && framesPerColumn > 0) {
        // The value is rounded to the nearest frame. With 61 frames and a value of 0.5 this is
        // frame 30; with 16 frames per column that is column 1, row 14.
        int32_t frame = static_cast<int32_t>((frameCount - 1) * value + 0.5);
        if (frame < 0)
            frame = 0;
        return ZUBPoint{static_cast<double>((frame / framesPerColumn) * frameWidth),
                        static_cast<double>((frame % framesPerColumn) * frameHeight)};
    }
    // A negative value or an empty strip shows the top-left frame.
    return ZUBPoint{};
}

void ZUBAnimKnob::draw(ZUBDrawContext* context)
{
    if (!context || !bitmap)
        return;
    context->drawBitmap(bitmap, viewRect, getFrameOffset(), 1.0f);
}

int32_t ZUBAnimKnob::onMouseDown(ZUBPoint where, uint32_t buttons)
{
    if (!(buttons & kZUBLeftButton))
        return kZUBMouseNotHandled;
    // A reset is a whole gesture within this one call. The value is stored before beginEdit, and
    // the press answers kZUBMouseHandledNoFollow instead of starting a drag.
    if (buttons & (kZUBControl | kZUBAlt | kZUBDoubleClick)) {
        storeValue(getDefaultValue());
        beginEdit();
        valueChanged();
        endEdit();
        redraw();
        return kZUBMouseHandledNoFollow;
    }
    beginEdit();
    dragStartValue = value;
    dragStartButtons = static_cast<int32_t>(buttons);
    // Every press starts from the coarse range, so over a 0..1 range each pixel moves the value by
    // 1/300, or by 1/1500 with Shift.
    currentDragRange = dragRange;
    dragScale = (maximumValue - minimumValue) / currentDragRange;
    halfRange = (maximumValue - minimumValue) * 0.5;
    if (gKnobMode == 0) {
        if (buttons & kZUBShift)
            currentDragRange = fineDragRange;
        dragStartPoint = where;
        dragScale = (maximumValue - minimumValue) / currentDragRange;
    } else {
        // Circular mode keeps the pressed point's value, measured in the knob's own coordinates,
        // for the wrap check in onMouseMoved.
        lastAngleValue = angleToValue(ZUBPoint{where.x - viewRect.left, where.y - viewRect.top});
    }
    // The press is handled as a first move. In linear mode delta is 0, so the value stays put; in
    // circular mode the knob jumps to the angle under the pointer.
    return onMouseMoved(where, buttons);
}

int32_t ZUBAnimKnob::onMouseMoved(ZUBPoint where, uint32_t buttons)
{
    if (!(buttons & kZUBLeftButton))
        return kZUBMouseNotHandled;
    if (gKnobMode == 0) {
        // Right and up both add: 10 pixels right and 5 up give a delta of 15, which is 15/300 =
        // 0.05 on the coarse range.
        const double delta = (where.x - dragStartPoint.x) + (dragStartPoint.y - where.y);
        // The whole button word is compared, so any change of button or modifier rebases the drag,
        // though only Shift changes the range.
        if (static_cast<int32_t>(buttons) != dragStartButtons) {
            // A modifier changed mid-drag: rebase the start value so the value stays continuous.
            currentDragRange = (buttons & kZUBShift) ? fineDragRange : dragRange;
            const double newScale = (maximumValue - minimumValue) / currentDragRange;
            // This keeps start + delta * scale the same. A delta of 150 at 1/300 gives 0.5;
            // switching to 1/1500 adds (1/300 - 1/1500) * 150 = 0.4 to the start, and 0.4 +
            // 150/1500 = 0.5.
            dragStartValue += (dragScale - newScale) * delta;
            dragScale = newScale;
            dragStartButtons = static_cast<int32_t>(buttons);
        }
        storeValue(dragStartValue + delta * dragScale);
    } else {
        const double a = angleToValue(ZUBPoint{where.x - viewRect.left, where.y - viewRect.top});
        value = a;
        // A jump of more than half the range between two moves is taken as crossing the gap at the
        // bottom. The value pins to the end it came from, and lastAngleValue stays put, so the
        // knob holds there until the pointer comes back within half a range.
        if (lastAngleValue - a > halfRange)
            value = maximumValue;
        else if (a - lastAngleValue > halfRange)
            value = minimumValue;
        else
            lastAngleValue = a;
    }
    valueChanged();
    redraw();
    return kZUBMouseHandled;
}

int32_t ZUBAnimKnob::onMouseUp(ZUBPoint, uint32_t)
{
    endEdit();
    return kZUBMouseHandled;
}

bool ZUBAnimKnob::onWheel(ZUBPoint, float distance, uint32_t buttons)
{
    double d = distance;
    // Any turn past 0.1 in either direction counts as one full step; smaller distances scale the
    // step, so 0.05 gives half a step.
    if (d > 0.1)
        d = 1.0;
    else if (d < -0.1)
        d = -1.0;
    beginEdit();
    double step = d * wheelStep;
    // wheelFineFactor starts at 1.0, so Shift changes the step only where that field is set to
    // another value.
    if (buttons & kZUBShift)
        step *= wheelFineFactor;
    storeValue(value + step);
    valueChanged();
    endEdit();
    redraw();
    return true;
}

double ZUBAnimKnob::angleToValue(const ZUBPoint& p) const
{
    constexpr double pi = std::numbers::pi;
    const double hw = viewRect.getWidth() * 0.5;
    const double hh = viewRect.getHeight() * 0.5;
    // The point is normalised to the knob's circle, shrunk by 3 pixels on each side, so that nx
    // and ny run from -1 to 1.
    const double nx = (p.x - hw) / (hw - 3.0);
    const double ny = (p.y - hh) / (hh - 3.0);
    // Rotates the angle so that straight up becomes 0. For example, straight up gives atan2 =
    // -pi/2, minus 3pi/2 is -2pi, which wraps to 0 and returns 0.5.
    double a = std::atan2(ny, nx) - 3.0 * pi / 2.0;
    if (std::isnan(a)) // a knob too small to have a radius
        return 0.5;
    while (a >= pi)
        a -= 2.0 * pi;
    while (a < -pi)
        a += 2.0 * pi;
    // In the bottom quarter, points right of straight down clamp to 1, and points from straight
    // down leftwards clamp to 0.
    if (a > 3.0 * pi / 4.0)
        return 1.0;
    if (a < -3.0 * pi / 4.0)
        return 0.0;
    return a / (3.0 * pi / 2.0) + 0.5;
}
