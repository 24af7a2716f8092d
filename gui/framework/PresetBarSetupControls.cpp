/*
 * Draws the preset bar's small controls: the name box with its open or closed triangle, the A/B
 * compare toggle, the A/B copy arrow and the three-line settings button. Each control computes its
 * geometry from `viewRect` once, in its layout method and again in `setViewSize`, and `draw` only
 * reads those stored shapes. A left click toggles value through `toggleOnLeftClick`. value below
 * 0.5 selects the first look: triangle down, or A active. Hover and pressed change colours only.
 */
#include "PresetBarSetupControls.h"

#include "ZUBDrawContext.h"
#include "ZUBGuiGlobals.h"
#include "ZUBPresetBarDrawing.h"
#include "ZUBTextCopy.h"

#include <cmath>

namespace {

constexpr ZUBColour kNameBox = makeZUBColour(0xdfdfdfff);
constexpr ZUBColour kNameText = makeZUBColour(0x000000ff);
constexpr ZUBColour kNameModified = makeZUBColour(0x643c3cff);
constexpr ZUBColour kTriangleLine = makeZUBColour(0x000000ff);
constexpr ZUBColour kTriangleHover = makeZUBColour(0xffffffff);
constexpr ZUBColour kArrowIdle = makeZUBColour(0x7f7f7cc8);
constexpr ZUBColour kArrowPressedLine = makeZUBColour(0xc8c8c8c8);
constexpr ZUBColour kCopyArrowHover = makeZUBColour(0xcd8a8aff);

ZUBPoint centreOf(const ZUBRect& r)
{
    // The centre is floored to whole pixels, so a rect spanning x 10 to 63 has its centre at
    // floor(36.5) = 36.
    return ZUBPoint{std::floor(r.left + r.getWidth() / 2.0), std::floor(r.top + r.getHeight() / 2.0)};
}

// The closed triangle t (its fourth point repeats the first) together with a one-pixel outline as
// one shape: the outline of a 1-pixel line lies on pixel centres, half a pixel right of and below
// the points, and reaches half a pixel beyond that line. Filled and then outlined separately, the
// two left a thin strip uncovered along an edge that slants against that half-pixel shift, which
// showed as a light seam inside the triangle, wider the larger the zoom.
void outlinedTriangle(const ZUBPoint (&t)[4], ZUBPoint (&shape)[4])
{
    const double a = std::hypot(t[2].x - t[1].x, t[2].y - t[1].y);
    const double b = std::hypot(t[0].x - t[2].x, t[0].y - t[2].y);
    const double c = std::hypot(t[1].x - t[0].x, t[1].y - t[0].y);
    const double perimeter = a + b + c;
    const double area =
        std::fabs((t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y)) / 2.0;
    // Every edge moves out by half a pixel when the triangle grows about its incentre from the
    // inradius to the inradius plus half a pixel.
    const ZUBPoint incentre{(a * t[0].x + b * t[1].x + c * t[2].x) / perimeter,
                            (a * t[0].y + b * t[1].y + c * t[2].y) / perimeter};
    // For the name control's down triangle, the sides are about 7.21, 7.81 and 9 and the area is
    // 27, giving an inradius of 54 / 24.02 ≈ 2.25.
    const double inradius = 2.0 * area / perimeter;
    // Scaling every corner away from the incentre by this factor moves each edge out by exactly
    // half a pixel. In the example the factor is 2.75 / 2.25 ≈ 1.22.
    const double grow = (inradius + 0.5) / inradius;
    for (int i = 0; i < 3; ++i) {
        // The extra 0.5 moves the grown shape onto the pixel centres where the outline lies.
        shape[i] = ZUBPoint{incentre.x + (t[i].x - incentre.x) * grow + 0.5,
                            incentre.y + (t[i].y - incentre.y) * grow + 0.5};
    }
    // The fourth point repeats the first, so the shape is closed like its source triangle.
    shape[3] = shape[0];
}

} // namespace

// --- PresetBarNameControl ----------------------------------------------------------------------

PresetBarNameControl::PresetBarNameControl(const ZUBRect& rect, int32_t tag)
    : PresetBarBasicControl(rect, tag)
{
    // A new control shows "Default" as unmodified until the bar sets a name.
    setName("Default", false);
    layoutText();
}

void PresetBarNameControl::layoutText()
{
    const double L = viewRect.left, T = viewRect.top, R = viewRect.right, B = viewRect.bottom;
    // 15 pixels are kept clear on each side. The triangle occupies x from R - 14 to R - 5 inside
    // the right margin.
    textRect = ZUBRect{L + 15.0, T, R - 15.0, B};
    const double c = R - 14.0;
    // In `down` the apex (T + 14) lies below the base (T + 8), so it points down. In `up` the apex
    // at T + 6 lies above the base at T + 12.
    const ZUBPoint down[4] = {{c, T + 8.0}, {c + 9.0, T + 8.0}, {c + 5.0, T + 14.0}, {c, T + 8.0}};
    const ZUBPoint up[4] = {{c, T + 12.0}, {c + 9.0, T + 12.0}, {c + 5.0, T + 6.0}, {c, T + 12.0}};
    for (int i = 0; i < 4; ++i) {
        downTriangle[i] = down[i];
        upTriangle[i] = up[i];
    }
    outlinedTriangle(downTriangle, downShape);
    outlinedTriangle(upTriangle, upShape);
}

void PresetBarNameControl::setViewSize(const ZUBRect& rect)
{
    ZUBCustomControl::setViewSize(rect);
    layoutText();
}

void PresetBarNameControl::setName(const char* text, bool isModified)
{
    // The text is copied and cut to `kNameBytes`, so a long name cannot overrun the buffer.
    copyTextCut(name, kNameBytes, text);
    modified = isModified;
}

void PresetBarNameControl::draw(ZUBDrawContext* context)
{
    if (!context)
        return;
    context->setFrameColour(kNameBox);
    context->setFillColour(kNameBox);
    context->setLineWidth(1.0);
    drawRoundRect(viewRect, kZUBDrawFilledAndStroked, context, 3.0);
    fitTextToWidth(name, textRect.getWidth());
    context->setFontColour(modified ? kNameModified : kNameText);
    context->setFont(gFontPresetBar);
    context->drawText(name, textRect, kZUBAlignCentre);
    context->setLineWidth(1.0);
    context->setFrameColour(kTriangleLine);
    context->setFillColour(kTriangleLine);
    // The down triangle is shown while value is below 0.5, and the up one after a toggle.
    const bool down = value < 0.5;
    // The grown shape is filled in one pass, covering both the triangle and its outline.
    context->drawPolygon(down ? downShape : upShape, 4, kZUBDrawFilled);
    if (hover) {
        // White with the black outline: what the white leaves between it and its outline is the
        // black shape below.
        context->setFillColour(kTriangleHover);
        // On hover the original triangle is filled white and stroked over the black shape, which
        // then shows as a black border.
        context->drawPolygon(down ? downTriangle : upTriangle, 4, kZUBDrawFilledAndStroked);
    }
}

int32_t PresetBarNameControl::onMouseDown(ZUBPoint, uint32_t buttons)
{
    return toggleOnLeftClick(buttons);
}

// --- ABCompPresetBarControl --------------------------------------------------------------------

ABCompPresetBarControl::ABCompPresetBarControl(const ZUBRect& rect, int32_t tag)
    : PresetBarBasicControl(rect, tag)
{
    layoutLetters();
}

void ABCompPresetBarControl::layoutLetters()
{
    const ZUBPoint c = centreOf(viewRect);
    // A 52 by 18 box around the centre. The letter rects sit one pixel higher than the box, from
    // c.y - 10 to c.y + 8.
    box = ZUBRect{c.x - 26.0, c.y - 9.0, c.x + 26.0, c.y + 9.0};
    aRect = ZUBRect{c.x - 26.0, c.y - 10.0, c.x, c.y + 8.0};
    slashRect = ZUBRect{c.x - 1.0, c.y - 9.0, c.x + 1.0, c.y + 9.0};
    bRect = ZUBRect{c.x + 1.0, c.y - 10.0, c.x + 26.0, c.y + 8.0};
}

void ABCompPresetBarControl::setViewSize(const ZUBRect& rect)
{
    ZUBCustomControl::setViewSize(rect);
    layoutLetters();
}

void ABCompPresetBarControl::draw(ZUBDrawContext* context)
{
    if (!context)
        return;
    drawFrame(context);
    context->setLineWidth(1.0);
    context->setFont(gFontPresetBar);
    // All three glyphs are drawn in the idle or hover colour, and the active letter is drawn again
    // on top in the light colour.
    context->setFontColour(hover ? gColourBarMid : gColourBarDim);
    context->drawText("A", aRect, kZUBAlignCentre);
    context->drawText("/", slashRect, kZUBAlignCentre);
    context->drawText("B", bRect, kZUBAlignCentre);
    context->setFontColour(gColourBarLight);
    // value below 0.5 marks A as active, otherwise B.
    if (value < 0.5)
        context->drawText("A", aRect, kZUBAlignCentre);
    else
        context->drawText("B", bRect, kZUBAlignCentre);
}

int32_t ABCompPresetBarControl::onMouseDown(ZUBPoint, uint32_t buttons)
{
    return toggleOnLeftClick(buttons);
}

// --- ABCopyPresetBarControl --------------------------------------------------------------------

ABCopyPresetBarControl::ABCopyPresetBarControl(const ZUBRect& rect, int32_t tag)
    : PresetBarBasicControl(rect, tag)
{
    layoutArrow();
}

void ABCopyPresetBarControl::layoutArrow()
{
    const ZUBPoint c = centreOf(viewRect);
    box = ZUBRect{c.x - 26.0, c.y - 9.0, c.x + 26.0, c.y + 9.0};
    const double height = box.getHeight(), width = box.getWidth();
    // With the 52 by 18 box, the arrow spans y from top + 3.24 to bottom - 3.24 and x from left +
    // 20.32 to right - 20.32, a length of 11.36.
    const double y0 = box.top + 0.18 * height, y1 = box.bottom - 0.18 * height;
    const double x0 = box.left + 0.16 * width + 12.0, x1 = box.right - 0.16 * width - 12.0;
    // The head runs from 40% of the length to the tip at x1. The shaft runs from 10% of the length
    // to the head, and is 2.88 high on each side of the centre line in the example.
    const double xh = x0 + 0.4 * (x1 - x0); // head base
    const double xs = x0 + 0.1 * (x1 - x0); // shaft end
    const double s = 0.25 * (y1 - y0);      // shaft half-height
    // The eight points run tip, head, shaft and back to the tip, so the polygon closes on its
    // first point.
    const ZUBPoint points[8] = {
        {x1, c.y}, {xh, y0}, {xh, c.y - s}, {xs, c.y - s}, {xs, c.y + s}, {xh, c.y + s}, {xh, y1}, {x1, c.y},
    };
    for (int i = 0; i < 8; ++i)
        arrow[i] = points[i];
}

void ABCopyPresetBarControl::setViewSize(const ZUBRect& rect)
{
    ZUBCustomControl::setViewSize(rect);
    layoutArrow();
}

void ABCopyPresetBarControl::draw(ZUBDrawContext* context)
{
    if (!context)
        return;
    drawFrame(context);
    context->setLineWidth(1.2);
    // Pressing changes only the outline colour, and hover only the fill.
    context->setFrameColour(pressed ? kArrowPressedLine : kArrowIdle);
    context->setFillColour(hover ? kCopyArrowHover : kArrowIdle);
    context->drawPolygon(arrow, 8, kZUBDrawFilledAndStroked);
    context->setFont(gFontPresetBar);
    context->setFontColour(hover ? gColourBarMid : gColourBarDim);
    // The arrow always points right: from the active setup to the other one.
    const ZUBRect leftLetter{box.left + 5.0, box.top - 1.0, box.left + 15.0, box.bottom - 1.0};
    const ZUBRect rightLetter{box.right - 15.0, box.top - 1.0, box.right - 5.0, box.bottom - 1.0};
    // The active setup's letter is always on the left, at the arrow's tail.
    context->drawText(aIsCurrent ? "A" : "B", leftLetter, kZUBAlignCentre);
    context->drawText(aIsCurrent ? "B" : "A", rightLetter, kZUBAlignCentre);
}

int32_t ABCopyPresetBarControl::onMouseDown(ZUBPoint, uint32_t buttons)
{
    return toggleOnLeftClick(buttons);
}

// --- PresetBarConfigMenuButton -----------------------------------------------------------------

void PresetBarConfigMenuButton::draw(ZUBDrawContext* context)
{
    if (!context)
        return;
    drawFrame(context);
    const ZUBPoint c = centreOf(viewRect);
    // Pressed overrides hover, and hover overrides the open-or-closed colour taken from value.
    ZUBColour line = value > 0.5 ? gColourBarLight : gColourBarDim;
    if (hover)
        line = gColourBarMid;
    if (pressed)
        line = gColourBarLight;
    context->setFrameColour(line);
    context->setLineWidth(1.0);
    for (const double y : {c.y, c.y - 4.0, c.y + 4.0})
        context->drawLine(c.x - 7.0, y, c.x + 7.0, y);
}
