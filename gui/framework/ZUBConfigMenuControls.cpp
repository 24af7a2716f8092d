/*
 * Draws and handles the rows of the configuration overlay. Each row fills a rounded background and
 * prints its label, indented, on the left half; the kick button and the two-way switch also draw a
 * box over the right half. The kick button reports value 1 when its box is pressed. The switch
 * splits the box into two choices and reports 0 or 1 for the choice pressed. Mouse moves set the
 * hover state that draw turns into a highlighted box or choice.
 */
#include "ZUBConfigMenuControls.h"

#include "ZUBDrawContext.h"
#include "ZUBGuiGlobals.h"
#include "ZUBOverlayStyle.h"
#include "ZUBPresetBarDrawing.h"
#include "ZUBTextCopy.h"

#include <cmath>

namespace {

constexpr double kRadius = 4.0;
constexpr double kLabelIndent = 20.0;
constexpr ZUBColour kRowFill = makeZUBColour(0x2c2c2f64);

// Label at the left (indented), box over the right half; half = floor(width / 2 - 1).
double rowHalf(const ZUBRect& r)
{
    // A row 201 pixels wide gives floor(99.5) = 99, so the label ends 99 pixels in and the box
    // starts 99 pixels before the right edge, leaving a 3-pixel gap.
    return std::floor((r.right - r.left) / 2.0 - 1.0);
}

// A box or a choice marked: filled, its text in the light colour.
void drawMarked(ZUBDrawContext* context, const ZUBRect& rect, const char* text, const ZUBColour& fill)
{
    // The fill covers the plain text drawn earlier, so the text is drawn again on top.
    context->setFillColour(fill);
    drawRoundRect(rect, kZUBDrawFilled, context, kRadius);
    context->setFontColour(kOverlayLightText);
    context->drawText(text, rect, kZUBAlignCentre);
}

} // namespace

// --- ZUBConfigMenuRow --------------------------------------------------------------------------

ZUBConfigMenuRow::ZUBConfigMenuRow(const ZUBRect& rect, int32_t tag, const char* labelText)
    : PresetBarBasicControl(rect, tag)
{
    copyTextCut(label, kTextBytes, labelText);
    storeValue(0.0);
    // During this constructor only this class's layout runs, which is why the two-way switch calls
    // layoutRow again in its own constructor.
    ZUBConfigMenuRow::layoutRow();
}

void ZUBConfigMenuRow::layoutRow()
{
    const ZUBRect& r = viewRect;
    labelRect = ZUBRect{r.left + kLabelIndent, r.top, r.left + rowHalf(r), r.bottom};
    boxRect = ZUBRect{r.right - rowHalf(r), r.top, r.right, r.bottom};
}

void ZUBConfigMenuRow::setViewSize(const ZUBRect& rect)
{
    PresetBarBasicControl::setViewSize(rect);
    // layoutRow reads viewRect, so it must run after the base resize.
    layoutRow();
}

void ZUBConfigMenuRow::drawRowAndLabel(ZUBDrawContext* context, bool withBox)
{
    context->setLineWidth(1.0);
    context->setFillColour(kRowFill);
    drawRoundRect(viewRect, kZUBDrawFilled, context, kRadius);
    if (withBox) {
        context->setFillColour(kOverlayBoxFill);
        drawRoundRect(boxRect, kZUBDrawFilled, context, kRadius);
    }
    // The font and colour set here stay in force for the box text that callers draw next; the info
    // text switches to its own font.
    context->setFont(gFontPresetMenu);
    context->setFontColour(gColourBarDim);
    context->drawText(label, labelRect, kZUBAlignLeft);
}

// --- ZUBConfigMenuKickButton -------------------------------------------------------------------

ZUBConfigMenuKickButton::ZUBConfigMenuKickButton(const ZUBRect& rect, int32_t tag, const char* labelText,
                                                 const char* box)
    : ZUBConfigMenuRow(rect, tag, labelText)
{
    copyTextCut(boxText, kTextBytes, box);
}

void ZUBConfigMenuKickButton::draw(ZUBDrawContext* context)
{
    if (!context)
        return;
    drawRowAndLabel(context, true);
    context->drawText(boxText, boxRect, kZUBAlignCentre);
    // When hovered, the box is painted over the plain text.
    if (hover)
        drawMarked(context, boxRect, boxText, kOverlayHoverFill);
}

int32_t ZUBConfigMenuKickButton::onMouseDown(ZUBPoint where, uint32_t buttons)
{
    // Other buttons are taken but do nothing.
    if (!(buttons & kZUBLeftButton))
        return kZUBMouseHandled;
    pressed = true;
    redraw();
    // Only a press inside the box reports anything; the value then stays 1 until a press on the
    // label stores 0.
    if (boxRect.contains(where.x, where.y)) {
        storeValue(1.0);
        valueChanged();
    } else {
        storeValue(0.0); // the label: nothing to report
    }
    redraw();
    return kZUBMouseHandled;
}

int32_t ZUBConfigMenuKickButton::onMouseMoved(ZUBPoint where, uint32_t)
{
    // Hover follows every move, whether or not a button is down.
    hover = boxRect.contains(where.x, where.y);
    redraw();
    return kZUBMouseHandled;
}

// --- ZUBConfigPluginInfoText -------------------------------------------------------------------

void ZUBConfigPluginInfoText::draw(ZUBDrawContext* context)
{
    if (!context)
        return;
    drawRowAndLabel(context, false);
    context->setFont(gFontInfoText);
    // The text sits where the other rows draw their box, with no box behind it.
    context->drawText(boxText, boxRect, kZUBAlignCentre);
}

// --- ZUBConfigMenu2waySwitch -------------------------------------------------------------------

ZUBConfigMenu2waySwitch::ZUBConfigMenu2waySwitch(const ZUBRect& rect, int32_t tag, const char* labelText,
                                                 const char* first, const char* second)
    : ZUBConfigMenuRow(rect, tag, labelText)
{
    copyTextCut(choice1, kTextBytes, first);
    copyTextCut(choice2, kTextBytes, second);
    // Lays out the choice rectangles now that this class's layoutRow can run; the base
    // constructor's call placed only the label and the box.
    layoutRow();
}

void ZUBConfigMenu2waySwitch::layoutRow()
{
    ZUBConfigMenuRow::layoutRow();
    const ZUBRect& r = viewRect;
    const double half = rowHalf(r);
    // The first choice takes half of the box width, and the second runs from there to the row's
    // right edge. A box 99 pixels wide starting at 102 splits at 151.5.
    choice1Rect = ZUBRect{boxRect.left, r.top, boxRect.left + half / 2.0, r.bottom};
    choice2Rect = ZUBRect{boxRect.left + half / 2.0, r.top, r.right, r.bottom};
}

void ZUBConfigMenu2waySwitch::draw(ZUBDrawContext* context)
{
    if (!context)
        return;
    drawRowAndLabel(context, true);
    context->drawText(choice1, choice1Rect, kZUBAlignCentre);
    context->drawText(choice2, choice2Rect, kZUBAlignCentre);
    // Hover is drawn first, so the selected fill wins when the hovered choice is also the selected
    // one.
    if (hover && hoverChoice == 1)
        drawMarked(context, choice1Rect, choice1, kOverlayHoverFill);
    else if (hover && hoverChoice == 2)
        drawMarked(context, choice2Rect, choice2, kOverlayHoverFill);
    // A value of 0.5 or below shows the first choice as selected.
    if (value <= 0.5)
        drawMarked(context, choice1Rect, choice1, kOverlaySelectedFill);
    else
        drawMarked(context, choice2Rect, choice2, kOverlaySelectedFill);
}

int32_t ZUBConfigMenu2waySwitch::onMouseDown(ZUBPoint where, uint32_t buttons)
{
    if (!(buttons & kZUBLeftButton))
        return kZUBMouseHandled;
    pressed = true;
    redraw();
    // Also the choice already made reports: the menu applies it again.
    if (choice2Rect.contains(where.x, where.y)) {
        storeValue(1.0);
        valueChanged();
    } else if (choice1Rect.contains(where.x, where.y)) {
        storeValue(0.0);
        valueChanged();
    }
    // A press outside both choices, such as on the label, reports nothing.
    return kZUBMouseHandled;
}

int32_t ZUBConfigMenu2waySwitch::onMouseMoved(ZUBPoint where, uint32_t)
{
    // hoverChoice 0 means the pointer is over neither choice. hover is set on every move, so the
    // choice number alone decides what is highlighted.
    hoverChoice =
        choice1Rect.contains(where.x, where.y) ? 1 : (choice2Rect.contains(where.x, where.y) ? 2 : 0);
    hover = true;
    redraw();
    return kZUBMouseHandled;
}

// --- ZUBConfigMenuExitButton -------------------------------------------------------------------

void ZUBConfigMenuExitButton::draw(ZUBDrawContext*)
{
}
