/*
 * Implements the two group switches. The constructor clamps the label count to 1..3 and lays out
 * the label rectangles with switchLabelRect, and setViewSize lays them out again. The mouse
 * handlers find the label under a point through labelAt, and the value holds the selected index
 * spread over 0..1, which getSelected turns back into an index. drawSwitch paints the frame,
 * texts, hover box and selected box with its bar from that state; the two subclasses only fix the
 * count, share, texts and bar colour.
 */
#include "ZUBHorizontalSwitch.h"

#include "ZUBDrawContext.h"
#include "ZUBGuiGlobals.h"
#include "ZUBOverlayStyle.h"
#include "ZUBPresetBarDrawing.h"

#include <cmath>

namespace {

constexpr double kRadius = 4.0;
constexpr double kBarHeight = 3.0;
constexpr double kPresetShare = 0.333; // not a third: the labels leave a few pixels at the right
constexpr double kConfigShare = 0.5;

constexpr const char* kGroupTexts[] = {"Application", "Designer", "My presets"};
constexpr const char* kSettingsTexts[] = {"Global settings", "Plugin settings"};

} // namespace

ZUBRect switchLabelRect(const ZUBRect& rect, double share, int32_t index)
{
    const double h = std::trunc(rect.bottom - rect.top - 8.0);
    // Example: a 308-pixel-wide rectangle with share 0.333 gives t = floor(300 × 0.333) = 99, so
    // the three labels start 4, 104 and 204 pixels in and the last ends 5 pixels short of the
    // right edge; an exact third would give 100 and leave 4.
    const double t = std::trunc(std::floor((rect.right - rect.left - 8.0) * share));
    const double left = rect.left + 4.0 + index * (t + 1.0);
    return ZUBRect{left, rect.top + 4.0, left + t, rect.top + 4.0 + h};
}

ZUBHorizontalSwitch::ZUBHorizontalSwitch(const ZUBRect& rect, int32_t tag, int32_t count, double share)
    : ZUBBaseControl(rect, tag, nullptr, kZUBKindHorizontalSwitch),
      count(count < 1 ? 1 : (count > kMaxLabels ? kMaxLabels : count)), share(share)
{
    // The labels are computed from viewRect, which the base constructor has already set; the
    // switch starts on label 0.
    storeValue(0.0);
    for (int32_t i = 0; i < this->count; ++i)
        labels[i] = switchLabelRect(viewRect, share, i);
}

void ZUBHorizontalSwitch::setViewSize(const ZUBRect& rect)
{
    ZUBBaseControl::setViewSize(rect);
    // Without this the hit tests and drawing would keep using the old rectangle's labels.
    for (int32_t i = 0; i < count; ++i)
        labels[i] = switchLabelRect(viewRect, share, i);
}

int32_t ZUBHorizontalSwitch::labelAt(ZUBPoint where) const
{
    for (int32_t i = 0; i < count; ++i) {
        if (labels[i].contains(where.x, where.y))
            return i;
    }
    return -1;
}

int32_t ZUBHorizontalSwitch::getSelected() const
{
    // Rounds value × (count − 1) to the nearest index: with three labels, 0.5 gives 1.5 → 1 and
    // 0.74 gives 1.98 → 1. A single label always reads 0.
    return count > 1 ? static_cast<int32_t>((count - 1) * value + 0.5) : 0;
}

int32_t ZUBHorizontalSwitch::onMouseDown(ZUBPoint where, uint32_t buttons)
{
    if (!(buttons & kZUBLeftButton))
        return kZUBMouseNotHandled;
    const int32_t label = labelAt(where);
    if (label >= 0) {
        // The inverse of getSelected: label 1 of 3 stores 1 / 2 = 0.5 and label 2 stores 1.0.
        storeValue(count > 1 ? static_cast<double>(label) / (count - 1) : 0.0);
        valueChanged(); // also when it did not change: the owner decides
    }
    // A left press is taken and repainted even when it lands between labels and the value stays.
    redraw();
    return kZUBMouseHandled;
}

int32_t ZUBHorizontalSwitch::onMouseMoved(ZUBPoint where, uint32_t)
{
    hover = labelAt(where);
    redraw();
    return kZUBMouseHandled;
}

int32_t ZUBHorizontalSwitch::onMouseUp(ZUBPoint, uint32_t)
{
    endEdit();
    return kZUBMouseHandled;
}

int32_t ZUBHorizontalSwitch::onMouseEntered(ZUBPoint where, uint32_t buttons)
{
    return onMouseMoved(where, buttons);
}

int32_t ZUBHorizontalSwitch::onMouseExited(ZUBPoint, uint32_t)
{
    hover = -1;
    redraw();
    return kZUBMouseHandled;
}

// The wheel never changes the selection; it is taken and only repaints.
bool ZUBHorizontalSwitch::onWheel(ZUBPoint, float, uint32_t)
{
    redraw();
    return true;
}

void ZUBHorizontalSwitch::drawSwitch(ZUBDrawContext* context, const char* const* texts,
                                     const ZUBColour& barColour, bool separator)
{
    // Layers are painted in order, each over the one before: the box, all texts dim, the hover box
    // with light text, then the selected box, bar and text, so a hovered selected label shows as
    // selected.
    context->setLineWidth(1.0);
    context->setFrameColour(kOverlaySwitchFrame);
    context->setFillColour(kOverlayBoxFill);
    drawRoundRect(viewRect, kZUBDrawFilledAndStroked, context, kRadius);

    context->setFont(gFontPresetMenu);
    context->setFontColour(gColourBarDim);
    for (int32_t i = 0; i < count; ++i)
        context->drawText(texts[i], labels[i], kZUBAlignCentre);

    // hover is -1 when the pointer is outside every label, and the range check also keeps a stale
    // index from reaching past count.
    if (hover >= 0 && hover < count) {
        context->setFillColour(kOverlayHoverFill);
        drawRoundRect(labels[hover], kZUBDrawFilled, context, kRadius);
        context->setFontColour(kOverlayLightText);
        context->drawText(texts[hover], labels[hover], kZUBAlignCentre);
    }

    const int32_t selected = getSelected();
    if (selected >= 0 && selected < count) {
        const ZUBRect& label = labels[selected];
        context->setFillColour(kOverlaySelectedFill);
        drawRoundRect(label, kZUBDrawFilled, context, kRadius);
        // The bar: the same rounded box, seen only in its bottom rows.
        context->setFrameColour(barColour);
        context->setFillColour(barColour);
        // Clipping to the last kBarHeight rows of the label shows only the bottom of a second
        // rounded box in barColour; the saved clip is restored so the text that follows is not
        // cut.
        ZUBRect saved;
        context->getClipRect(saved);
        context->setClipRect(ZUBRect{saved.left, label.bottom - kBarHeight, saved.right, saved.bottom});
        drawRoundRect(label, kZUBDrawFilled, context, kRadius);
        context->setClipRect(saved);
        context->setFontColour(kOverlayLightText);
        context->drawText(texts[selected], label, kZUBAlignCentre);
    }

    // Between the two labels that are not selected, unless one of them is under the pointer.
    if (separator && count == 3 && (hover < 0 || hover == selected) && selected != 1) {
        const double x = selected == 0 ? labels[1].right : labels[0].right;
        context->setFrameColour(kOverlaySelectedFill);
        context->drawLine(x, labels[0].top + 3.0, x, labels[0].bottom - 3.0);
    }
}

ZUBPresetMenuGroupSwitch::ZUBPresetMenuGroupSwitch(const ZUBRect& rect, int32_t tag)
    : ZUBHorizontalSwitch(rect, tag, 3, kPresetShare)
{
}

void ZUBPresetMenuGroupSwitch::draw(ZUBDrawContext* context)
{
    if (!context)
        return;
    // "My presets" (index 2) gets the green bar, the other two the blue one.
    drawSwitch(context, kGroupTexts, getSelected() == 2 ? kOverlayMarkGreen : kOverlayMarkBlue, true);
}

ZUBConfigMenuGroupSwitch::ZUBConfigMenuGroupSwitch(const ZUBRect& rect, int32_t tag)
    : ZUBHorizontalSwitch(rect, tag, 2, kConfigShare)
{
}

void ZUBConfigMenuGroupSwitch::draw(ZUBDrawContext* context)
{
    if (!context)
        return;
    drawSwitch(context, kSettingsTexts, kOverlayMarkBlue, false);
}
