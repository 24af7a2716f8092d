/*
 * Lays out a fixed pool of 512 cells in columns and scrolls them vertically with a bar of its own.
 * layout derives all geometry from viewRect and ends in refill, which calls setItems. setItems
 * places the cells, then updateScrollRange derives the thumb height, its travel and the offset
 * range, then applyScroll turns position (0..1) into the thumb's top and the content's offsetY.
 * The mouse and wheel handlers change position or selected, then run applyScroll or
 * revealSelected. A report through valueChanged always follows setting selected, the stored value
 * or emptyClick, so the reader sees them already set.
 */
#include "ZUBPresetCustomMenu.h"

#include "ZUBDrawContext.h"
#include "ZUBGuiGlobals.h"
#include "ZUBOverlayStyle.h"
#include "ZUBPresetBarDrawing.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double kRadius = 4.0;
constexpr float kWheelNotch = 0.1f; // smaller distances (smooth scrolling) are no step
constexpr ZUBColour kBarTrack = makeZUBColour(0x0000003c);
constexpr ZUBColour kThumbDim = makeZUBColour(0xd0e0ee64);
// The alphas of the five shadow lines, from the edge inwards.
constexpr uint8_t kShadowAlphas[5] = {0xe1, 0xaf, 0x7d, 0x4b, 0x19};

double limit(double v, double lo, double hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace

ZUBPresetCustomMenu::ZUBPresetCustomMenu(const ZUBRect& rect, int32_t tag) : ZUBCustomControl(rect, tag)
{
    // Every selection stores 0 again before it reports, so the stored value stays 0 and the
    // browser reads selected instead.
    storeValue(0.0);
    ZUBPresetCustomMenu::layout();
}

void ZUBPresetCustomMenu::setViewSize(const ZUBRect& rect)
{
    viewRect = rect;
    layout();
    ZUBCustomControl::setViewSize(rect);
    redraw();
}

void ZUBPresetCustomMenu::layout()
{
    const ZUBRect r = viewRect;
    // The bar takes kBarWidth at the right edge, and the list gets the rest less kBarGap. The
    // thumb's 10-pixel height here is replaced by updateScrollRange.
    barRect = ZUBRect{r.right - kBarWidth, r.top, r.right, r.bottom};
    thumbRect = ZUBRect{r.right - kBarWidth, r.top, r.right, r.top + 10.0};
    listRect = r;
    listRect.right -= kBarWidth + kBarGap;
    const double width = listRect.getWidth();
    // Cells are 200 wide, or the list's width when it is narrower. For example, a list 430 wide
    // and 300 high gives 2 columns of 15 visible rows.
    cellWidth = 200;
    if (width < cellWidth)
        cellWidth = static_cast<int32_t>(width);
    cellHeight = 20;
    marginX = marginY = 4.0;
    textOffsetX = 5.0;
    textOffsetY = -1.0;
    // A cell width of 0 or less (a list under one pixel wide) would divide by zero, so one column
    // is taken instead.
    visibleColumns = cellWidth > 0 ? static_cast<int32_t>(width / cellWidth) : 1;
    visibleRows = static_cast<int32_t>(listRect.getHeight() / cellHeight);
    if (visibleColumns < 1)
        visibleColumns = 1;
    if (visibleRows < 1)
        visibleRows = 1;
    // The scroll state is reset before refill, so updateScrollRange and applyScroll start from the
    // top.
    position = 0.0;
    offsetX = offsetY = 0.0;
    refill();
}

void ZUBPresetCustomMenu::refill()
{
    setItems(kMaxCells);
}

void ZUBPresetCustomMenu::getItemText(int32_t cell, char* out)
{
    std::snprintf(out, kTextBytes, "%d Cell txt", cell);
}

void ZUBPresetCustomMenu::setItems(int32_t n)
{
    // The order of the steps matters. placeCells sets rowsPerColumn, updateScrollRange needs it
    // for the thumb and offset range, and applyScroll needs those.
    count = n < 0 ? 0 : (n > kMaxCells ? kMaxCells : n);
    for (int32_t i = 0; i < kMaxCells; ++i)
        cells[i].item = i < count ? i : -1;
    placeCells();
    updateScrollRange();
    applyScroll();
}

int32_t ZUBPresetCustomMenu::itemOf(int32_t cell) const
{
    return cell >= 0 && cell < count ? cells[cell].item : -1;
}

void ZUBPresetCustomMenu::placeCells()
{
    // The rows per column round up: 512 items in 2 columns give 256 rows, and 5 items in 2 columns
    // give 3.
    rowsPerColumn = (count + visibleColumns - 1) / visibleColumns;
    // With 5 items and 15 visible rows, rowsPerColumn becomes 14. All five cells then stand in the
    // first column and nothing scrolls.
    if (rowsPerColumn < visibleRows)
        rowsPerColumn = visibleRows - 1; // a short list lies in columns of one row less
    for (int32_t i = 0; i < kMaxCells; ++i) {
        if (i >= count || rowsPerColumn <= 0) {
            // Cells past the count keep an empty rectangle, which neither hit tests nor drawing
            // use.
            cells[i].rect = ZUBRect{};
            continue;
        }
        // Cell i goes to column i / rowsPerColumn and row i % rowsPerColumn. With 256 rows, cell
        // 300 lands in column 1, row 44, which is 880 below the top margin.
        const double left = listRect.left + marginX + (i / rowsPerColumn) * cellWidth;
        const double top = listRect.top + marginY + (i % rowsPerColumn) * cellHeight;
        cells[i].rect = ZUBRect{left, top, left + cellWidth, top + cellHeight};
    }
}

void ZUBPresetCustomMenu::updateScrollRange()
{
    const double ratio =
        rowsPerColumn > 0 ? limit(static_cast<double>(visibleRows) / rowsPerColumn, 0.0, 1.0) : 1.0;
    const double barHeight = barRect.getHeight();
    const double thumbHeight = ratio * barHeight;
    thumbRect = ZUBRect{barRect.left, barRect.top, barRect.right, barRect.top + thumbHeight};
    travel = barHeight - thumbHeight;
    // Without a selection the position returns to the top; otherwise it is kept but cut to 0..1.
    position = selected < 0 ? 0.0 : limit(position, 0.0, 1.0);
    // offsetMin is how far the content can move up: (15 - 256) * 20 = -4820. A list that fits
    // gives a positive value, which is cut to 0, so the range is empty. offsetMax is always 0
    // here.
    offsetMin = static_cast<double>(visibleRows - rowsPerColumn) * cellHeight;
    if (offsetMin > 0.0)
        offsetMin = 0.0;
    offsetMax = 0.0;
}

void ZUBPresetCustomMenu::applyScroll()
{
    // Nothing to scroll (a short list, no room for the thumb): the position stays at the top.
    if (!(travel > 0.0) || offsetMax == offsetMin || !std::isfinite(position))
        position = 0.0;
    position = limit(position, 0.0, 1.0);
    // The thumb keeps the height set by updateScrollRange; only its top moves.
    const double height = thumbRect.getHeight();
    thumbRect.top = barRect.top + position * travel;
    thumbRect.bottom = thumbRect.top + height;
    // The content moves up by position times the range. Position 0.5 with a range of 4820 gives
    // offsetY -2410.
    offsetY = limit(-std::fabs((offsetMax - offsetMin) * position), offsetMin, offsetMax);
}

void ZUBPresetCustomMenu::setPosition(double p)
{
    position = p;
    applyScroll();
    redraw();
}

ZUBRect ZUBPresetCustomMenu::shownRect(int32_t cell) const
{
    // offsetX is only ever set to 0, by layout, so only offsetY moves cells.
    return offsetRect(cells[cell].rect, offsetX, offsetY);
}

bool ZUBPresetCustomMenu::isShown(const ZUBRect& rect) const
{
    // A rectangle counts as shown when any part of it overlaps the list vertically. The horizontal
    // position is not checked.
    return rect.bottom >= listRect.top && rect.top <= listRect.bottom;
}

int32_t ZUBPresetCustomMenu::cellAt(ZUBPoint where) const
{
    // The point is moved back into content coordinates so that it can be tested against the
    // unscrolled cell rectangles. Only the first count cells are tried.
    const double x = where.x - offsetX, y = where.y - offsetY;
    for (int32_t i = 0; i < count; ++i) {
        if (cells[i].rect.contains(x, y))
            return i;
    }
    return -1;
}

void ZUBPresetCustomMenu::draw(ZUBDrawContext* context)
{
    if (!context)
        return;
    const ZUBRect& r = viewRect;
    setOverlayAreaPen(context);
    context->drawRect(r, kZUBDrawFilledAndStroked);

    context->setFont(gFontPresetBar);
    context->setFontColour(gColourBarDim);
    char text[kTextBytes];
    // The lambda shares one buffer for every cell. The text is fitted to cellWidth and placed at
    // the text offset within the cell.
    auto drawCellText = [&](int32_t cell, const ZUBRect& rect) {
        getItemText(cell, text);
        fitTextToWidth(text, cellWidth);
        context->drawText(text, offsetRect(rect, textOffsetX, textOffsetY), kZUBAlignLeft);
    };
    // The loop stops at the first cell without an item. After setItems, every cell below the count
    // has one.
    for (int32_t i = 0; i < count && cells[i].item != -1; ++i) {
        const ZUBRect rect = shownRect(i);
        if (isShown(rect))
            drawCellText(i, rect);
    }
    // The selected cell is drawn after the others: a filled round rectangle, with its text drawn
    // again in the light colour over the fill.
    if (selected >= 0 && selected < count) {
        const ZUBRect rect = shownRect(selected);
        if (isShown(rect)) {
            context->setFillColour(selectionColour);
            drawRoundRect(rect, kZUBDrawFilled, context, kRadius);
            context->setFontColour(kOverlayLightText);
            drawCellText(selected, rect);
        }
    }
    // The hover frame is drawn without the isShown check.
    if (hover >= 0 && hover < count) {
        context->setFrameColour(kOverlayAreaFrame);
        context->setLineWidth(2.0);
        drawRoundRect(shownRect(hover), kZUBDrawStroked, context, kRadius);
    }

    // The inner shadow along the top and bottom edges, then the frame.
    context->setLineWidth(1.5);
    for (int32_t k = 0; k < 5; ++k) {
        context->setFrameColour(ZUBColour{0, 0, 0, kShadowAlphas[k]});
        context->drawLine(r.left + 1.0, r.top + 0.5 + k, r.right - 1.0, r.top + 0.5 + k);
        context->drawLine(r.left + 1.0, r.bottom - 0.5 - k, r.right - 1.0, r.bottom - 0.5 - k);
    }
    context->setLineWidth(2.0);
    context->setFrameColour(gColourBarDim);
    context->drawRect(r, kZUBDrawStroked);

    context->setFillColour(kBarTrack);
    context->drawRect(
        ZUBRect{barRect.left + 1.0, barRect.top + 2.0, barRect.right - 1.0, barRect.bottom - 2.0},
        kZUBDrawFilled);
    context->setFrameColour(kOverlayAreaFrame);
    // The thumb is lit while the pointer or the last wheel event is over the bar.
    context->setFillColour(scrollHover ? kOverlayAreaFrame : kThumbDim);
    drawRoundRect(
        ZUBRect{thumbRect.left + 3.0, thumbRect.top + 2.0, thumbRect.right - 3.0, thumbRect.bottom - 2.0},
        kZUBDrawFilledAndStroked, context, kRadius);
}

int32_t ZUBPresetCustomMenu::onMouseDown(ZUBPoint where, uint32_t buttons)
{
    // A press without the left button counts as handled but changes nothing and reports nothing.
    if (!(buttons & kZUBLeftButton))
        return kZUBMouseHandled;
    emptyClick = false;
    if (listRect.contains(where.x, where.y)) {
        // Clearing pressButtons keeps a later move over the bar from being taken as a drag.
        pressButtons = 0;
        const int32_t cell = cellAt(where);
        emptyClick = cell < 0;
        if (cell >= 0) {
            selected = cell;
            storeValue(0.0);
        }
        valueChanged(); // a cell, or empty space with the mark set
        redraw();
        return kZUBMouseHandled;
    }
    if (barRect.contains(where.x, where.y)) {
        lastY = where.y;
        if (buttons & kZUBControl) {
            // The thumb's centre jumps to the pointer.
            const double h = thumbRect.getHeight();
            // A Ctrl click maps the span from half a thumb below the top to half a thumb above the
            // bottom onto 0..1. For a bar 0..200 with a 40-high thumb, lo is 20 and hi is 180, so
            // a click at 100 gives p = 0.5; beyond either end it gives 0 or 1.
            const double lo = barRect.top + h / 2.0, hi = barRect.bottom - h / 2.0;
            double p = 0.0;
            if (where.y >= hi)
                p = 1.0;
            else if (where.y > lo)
                p = hi - lo > 0.0 ? (where.y - lo) / (hi - lo) : 0.0;
            setPosition(p);
            return kZUBMouseHandled;
        }
        // The button mask is kept for the drag. onMouseMoved then tests whether lastY, the press
        // point, lies on the thumb.
        pressButtons = buttons;
        return onMouseMoved(where, buttons); // a press on the thumb starts a drag
    }
    // The gap between the list and the bar.
    emptyClick = true;
    valueChanged();
    redraw();
    return kZUBMouseHandled;
}

int32_t ZUBPresetCustomMenu::onMouseMoved(ZUBPoint where, uint32_t buttons)
{
    hover = -1;
    // While dragging, moves still scroll after the pointer has left the bar.
    if (barRect.contains(where.x, where.y) || dragging) {
        scrollHover = true;
        if ((pressButtons & kZUBLeftButton) && (buttons & kZUBLeftButton)) {
            const double y0 = lastY;
            const bool shift = (buttons & kZUBShift) != 0;
            // The thumb is hit-tested at lastY (the press point, or the last applied point), not
            // at the current pointer.
            const bool onThumb = y0 >= thumbRect.top && y0 <= thumbRect.bottom;
            if (onThumb || (shift && dragging)) {
                dragging = true;
                // Each move adds dy / travel. With a travel of 160, a move of 16 down adds 0.1, or
                // 0.01 with Shift.
                const double dy = (where.y - y0) * (shift ? fineFactor : 1.0);
                if (travel > 0.0) {
                    const double p = position + dy / travel;
                    // At either end the position is pinned and lastY is not advanced. The thumb
                    // moves back only once the pointer returns past that anchor.
                    if (p < 0.0) {
                        position = 0.0;
                    } else if (p > 1.0) {
                        position = 1.0;
                    } else {
                        position = p;
                        lastY = where.y;
                    }
                } else {
                    position = 0.0;
                    lastY = where.y;
                }
            } else if (dragging) {
                // Shift let go while the pointer ran ahead: the thumb's centre catches up with it.
                const double h = thumbRect.getHeight();
                if (y0 <= barRect.top)
                    position = 0.0;
                else if (y0 >= barRect.top + travel)
                    position = 1.0;
                else
                    position = travel > 0.0 ? limit((y0 - barRect.top - h / 2.0) / travel, 0.0, 1.0) : 0.0;
                lastY = where.y;
            }
            // A press on the track (off the thumb, no drag): nothing.
            position = limit(position, 0.0, 1.0);
            applyScroll();
            redraw();
        }
    } else if (listRect.contains(where.x, where.y)) {
        // Hover is found only over the list; anywhere else it stays cleared from the start of the
        // handler.
        hover = cellAt(where);
        scrollHover = false;
    }
    redraw();
    return kZUBMouseHandled;
}

int32_t ZUBPresetCustomMenu::onMouseUp(ZUBPoint, uint32_t)
{
    dragging = false;
    pressButtons = 0; // a later drag needs a press of its own in the bar
    redraw();
    return kZUBMouseHandled;
}

int32_t ZUBPresetCustomMenu::onMouseEntered(ZUBPoint, uint32_t)
{
    return kZUBMouseNotHandled;
}

int32_t ZUBPresetCustomMenu::onMouseExited(ZUBPoint, uint32_t)
{
    hover = -1;
    scrollHover = false;
    redraw();
    return kZUBMouseHandled;
}

bool ZUBPresetCustomMenu::onWheel(ZUBPoint where, float distance, uint32_t buttons)
{
    // Every wheel event counts as handled, even outside the list and the bar.
    scrollHover = false;
    dragging = false;
    const bool inList = listRect.contains(where.x, where.y);
    if (inList && (buttons & kZUBShift)) {
        stepSelection(distance);
    } else if (inList || barRect.contains(where.x, where.y)) {
        // One step per event, whatever the distance.
        if (distance > kWheelNotch)
            position -= kWheelStep;
        else if (distance < -kWheelNotch)
            position += kWheelStep;
        // The position may step outside 0..1 here; applyScroll cuts it back.
        applyScroll();
        scrollHover = true;
        redraw();
    }
    return true;
}

void ZUBPresetCustomMenu::stepSelection(float distance)
{
    // A small distance (smooth scrolling) is no step, and a step past either end selects what is
    // already selected: neither reports, since a report reloads the preset and the user's edits
    // since it was loaded would be lost.
    if (count <= 0 || !(distance > kWheelNotch || distance < -kWheelNotch))
        return;
    // A positive distance moves to the cell above, for example from 3 to 2. Without a selection
    // (-1), either direction ends at cell 0.
    const int32_t next = static_cast<int32_t>(limit(selected + (distance > 0.0f ? -1 : 1), 0, count - 1));
    if (next == selected)
        return;
    selected = next;
    // As with a click, the stored value is set to 0 before the report.
    storeValue(0.0);
    valueChanged();
    revealSelected();
}

void ZUBPresetCustomMenu::revealSelected()
{
    if (selected < 0 || selected >= count)
        return;
    const ZUBRect& cell = cells[selected].rect;
    // These are the cell's edges as drawn now. The content moves by the overshoot, so that the
    // cell's bottom meets the list's bottom or its top meets the list's top.
    const double top = cell.top + offsetY, bottom = cell.bottom + offsetY;
    if (bottom >= listRect.bottom)
        offsetY -= bottom - listRect.bottom;
    if (listRect.top >= top)
        offsetY += listRect.top - top;
    offsetY = limit(offsetY, offsetMin, offsetMax);
    // The position is derived back from the offset: offsetY -2410 in a range of 4820 gives 0.5.
    position = offsetMax == offsetMin ? 0.0 : limit(std::fabs(offsetY / (offsetMax - offsetMin)), 0.0, 1.0);
    applyScroll();
    redraw();
}
