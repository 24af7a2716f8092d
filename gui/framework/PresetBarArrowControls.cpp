/*
 * Draws and drives the preset bar's two arrow-pair controls. Each keeps a hit rectangle and
 * pressed and hover flags per half, on top of the basic control's frame, hover and countdown.
 * layoutArrows derives the geometry from viewRect and runs at construction and after each
 * setViewSize. A press stores 0 for the left half or 1 for the right and reports it through
 * valueChanged, while moves, enters and exits keep the per-half hover flags current for draw. The
 * undo/redo control reuses the nudge control's mouse handling with its own halves and draws
 * circular arrows.
 */
#include "PresetBarArrowControls.h"

#include "ZUBDrawContext.h"
#include "ZUBGuiGlobals.h"

#include <cmath>

namespace {

constexpr ZUBColour kArrowIdle = makeZUBColour(0x7f7f7cc8);
constexpr ZUBColour kArrowPressedLine = makeZUBColour(0xc8c8c8c8);
constexpr ZUBColour kArrowHoverFill = makeZUBColour(0xbbbbb8ff);

} // namespace

// --- PresetBarNudgeControl ---------------------------------------------------------------------

PresetBarNudgeControl::PresetBarNudgeControl(const ZUBRect& rect, int32_t tag)
    : PresetBarBasicControl(rect, tag)
{
    layoutArrows();
}

void PresetBarNudgeControl::layoutArrows()
{
    // The centre is floored to whole pixels: a view from 10 to 55 gives cx = floor(32.5) = 32.
    // Each hit half is 20 by 20 on its side of the centre.
    const double cx = std::floor(viewRect.left + viewRect.getWidth() / 2.0);
    const double cy = std::floor(viewRect.top + viewRect.getHeight() / 2.0);
    leftHit = ZUBRect{cx - 20.0, cy - 10.0, cx, cy + 10.0};
    rightHit = ZUBRect{cx, cy - 10.0, cx + 20.0, cy + 10.0};
    // Tip at the outer end, head base at 60 % of the 12-pixel length, shaft end at 90 %.
    const ZUBPoint left[8] = {
        {cx - 17.0, cy},      {cx - 9.8, cy - 6.4}, {cx - 9.8, cy - 3.2}, {cx - 6.2, cy - 3.2},
        {cx - 6.2, cy + 3.2}, {cx - 9.8, cy + 3.2}, {cx - 9.8, cy + 6.4}, {cx - 17.0, cy},
    };
    for (int i = 0; i < 8; ++i) {
        leftArrow[i] = left[i];
        // The right arrow mirrors the left one about cx: with cx = 32 the left tip at 15 becomes
        // 49.
        rightArrow[i] = ZUBPoint{2.0 * cx - left[i].x, left[i].y};
    }
}

void PresetBarNudgeControl::setViewSize(const ZUBRect& rect)
{
    ZUBCustomControl::setViewSize(rect);
    layoutArrows();
}

void PresetBarNudgeControl::draw(ZUBDrawContext* context)
{
    if (!context)
        return;
    drawFrame(context);
    context->setLineWidth(1.2);
    // Pressing changes only the outline and hovering only the fill, so both states can show at
    // once.
    context->setFrameColour(leftPressed ? kArrowPressedLine : kArrowIdle);
    context->setFillColour(leftHover ? kArrowHoverFill : kArrowIdle);
    context->drawPolygon(leftArrow, 8, kZUBDrawFilledAndStroked);
    context->setFrameColour(rightPressed ? kArrowPressedLine : kArrowIdle);
    context->setFillColour(rightHover ? kArrowHoverFill : kArrowIdle);
    context->drawPolygon(rightArrow, 8, kZUBDrawFilledAndStroked);
}

void PresetBarNudgeControl::updateArrowHover(const ZUBPoint& where)
{
    leftHover = leftHit.contains(where.x, where.y);
    rightHover = rightHit.contains(where.x, where.y);
}

int32_t PresetBarNudgeControl::onMouseDown(ZUBPoint where, uint32_t buttons)
{
    // A press with neither the left-button nor the double-click bit is swallowed and changes
    // nothing.
    if (!(buttons & (kZUBLeftButton | kZUBDoubleClick)))
        return kZUBMouseHandled;
    // Restarting the countdown lets runCountdown clear the looks after kHighlightTicks idle ticks.
    // Both pressed flags are cleared first so that only the half under this press shows pressed.
    countdown = kHighlightTicks;
    leftPressed = false;
    rightPressed = false;
    // A press in neither half keeps the value: it repeats the last direction. On the shared edge
    // both halves count and the right one wins.
    if (leftHit.contains(where.x, where.y)) {
        leftPressed = true;
        storeValue(0.0);
    }
    if (rightHit.contains(where.x, where.y)) {
        rightPressed = true;
        storeValue(1.0);
    }
    redraw();
    valueChanged();
    return kZUBMouseHandled;
}

int32_t PresetBarNudgeControl::onMouseMoved(ZUBPoint where, uint32_t)
{
    // A move ends the basic pressed look and works out again which half the pointer is over.
    pressed = false;
    hover = true;
    redraw();
    updateArrowHover(where);
    redraw();
    return kZUBMouseHandled;
}

int32_t PresetBarNudgeControl::onMouseEntered(ZUBPoint where, uint32_t)
{
    hover = true;
    // Entering stops any running countdown, so a pending tick cannot clear the hover look while
    // the pointer is inside.
    countdown = 0;
    redraw();
    updateArrowHover(where);
    redraw();
    return kZUBMouseHandled;
}

int32_t PresetBarNudgeControl::onMouseUp(ZUBPoint, uint32_t)
{
    pressed = false;
    redraw();
    leftPressed = false;
    rightPressed = false;
    redraw();
    return kZUBMouseHandled;
}

int32_t PresetBarNudgeControl::onMouseExited(ZUBPoint, uint32_t)
{
    pressed = false;
    hover = false;
    // Exiting starts the countdown and drops every per-half look at once.
    countdown = kHighlightTicks;
    redraw();
    leftPressed = rightPressed = leftHover = rightHover = false;
    redraw();
    return kZUBMouseHandled;
}

// --- PresetBarUndoRedoControl ------------------------------------------------------------------

PresetBarUndoRedoControl::PresetBarUndoRedoControl(const ZUBRect& rect, int32_t tag)
    : PresetBarNudgeControl(rect, tag)
{
    // The base constructor's nudge layout has already run. This call replaces the hit halves and
    // sets the two arrow rectangles.
    layoutArrows();
}

void PresetBarUndoRedoControl::layoutArrows()
{
    const double L = viewRect.left, T = viewRect.top, R = viewRect.right;
    // For a view 0..100 wide, half is 50, leftHit spans -1..49 and rightHit spans 51..101.
    // undoRect spans -7..45 and redoRect 35..87, both 20 tall from T + 4. A width of zero or less
    // gives a half of 0.
    const double half = viewRect.getWidth() > 0.0 ? viewRect.getWidth() / 2.0 : 0.0;
    const double height = viewRect.getHeight();
    // The halves leave 2 pixels around the centre to neither.
    leftHit = ZUBRect{L - 1.0, T, L + half - 1.0, T + height};
    rightHit = ZUBRect{R - half + 1.0, T, R + 1.0, T + height};
    undoRect = ZUBRect{L - 7.0, T + 4.0, L + 45.0, T + 24.0};
    redoRect = ZUBRect{L + half - 15.0, T + 4.0, L + half + 37.0, T + 24.0};
}

void PresetBarUndoRedoControl::setViewSize(const ZUBRect& rect)
{
    ZUBCustomControl::setViewSize(rect);
    layoutArrows();
}

void PresetBarUndoRedoControl::draw(ZUBDrawContext* context)
{
    if (!context)
        return;
    drawFrame(context);
    context->setLineWidth(1.5);
    const ZUBColour left = leftHover ? gColourBarMid : gColourBarDim;
    context->setFrameColour(left);
    context->setFillColour(left);
    drawUndoArrow(context, undoRect, false);
    const ZUBColour right = rightHover ? gColourBarMid : gColourBarDim;
    context->setFrameColour(right);
    context->setFillColour(right);
    drawUndoArrow(context, redoRect, true);
}

void PresetBarUndoRedoControl::drawUndoArrow(ZUBDrawContext* context, const ZUBRect& rect, bool redo)
{
    if (!context)
        return;
    const double L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    // The centre is rounded to the nearest pixel. For undoRect {-7, 4, 45, 24}, cx = trunc(26 - 7
    // + 0.5) = 19 and cy = trunc(10 + 4 + 0.5) = 14, which gives a circle of radius 6.
    const double cx = std::trunc(rect.getWidth() / 2.0 + L + 0.5);
    const double cy = std::trunc(rect.getHeight() / 2.0 + T + 0.5);
    const ZUBRect circle{cx - 6.0, cy - 6.0, cx + 6.0, cy + 6.0};
    ZUBRect saved;
    // The caller's clip is saved and restored after the three clipped strokes, so later drawing is
    // not left clipped to the last band.
    context->getClipRect(saved);
    // Three strokes of the circle, each under its own clip, leave out the arc between cy and
    // cy + 3 on the arrow's side.
    const ZUBRect clips[3] = {
        ZUBRect{L, cy + 3.0, R, B},
        redo ? ZUBRect{L, cy, cx, cy + 3.0} : ZUBRect{cx, cy, R, cy + 3.0},
        ZUBRect{L, T, R, cy},
    };
    for (const ZUBRect& clip : clips) {
        context->setClipRect(clip);
        context->drawEllipse(circle, kZUBDrawStroked);
    }
    context->setClipRect(saved);
    // s mirrors the head. With cx = 19 and cy = 14, undo's head is (12,14), (12,10), (16,14), and
    // redo's points lie at 26 and 22 instead.
    const double s = redo ? -1.0 : 1.0;
    const ZUBPoint head[4] = {
        {cx - s * 7.0, cy}, {cx - s * 7.0, cy - 4.0}, {cx - s * 3.0, cy}, {cx - s * 7.0, cy}};
    context->drawPolygon(head, 4, kZUBDrawFilledAndStroked);
}
