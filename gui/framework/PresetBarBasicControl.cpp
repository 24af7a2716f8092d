/*
 * Implements the preset bar's self-drawn buttons on one base that tracks a pressed look, a hover
 * look and a highlight countdown. Mouse handlers set those flags, redraw and report clicks through
 * valueChanged. runCountdown, called once per idle tick, clears the looks when a countdown started
 * by a click or an exit runs out, and entering stops the countdown. The zoom button adds a zoom
 * factor clamped by clampZoom, a user-change mark that tells a user's change from a programmatic
 * one, and a two-way link with its pop-up menu handler. The corner control only draws a grip.
 */
#include "PresetBarBasicControl.h"

#include "PresetBarScaleOptionMenu.h"
#include "ZUBDrawContext.h"
#include "ZUBGuiGlobals.h"
#include "ZUBPresetBarDrawing.h"
#include "ZUBResource.h"
#include "ZUBTextCopy.h"

#include <cstdio>

namespace {

constexpr ZUBColour kFrameFill = makeZUBColour(0x2c2c2fff);
constexpr ZUBColour kFrameLine = makeZUBColour(0xffffffff);
constexpr ZUBColour kHighlightFill = makeZUBColour(0x65656b64);
constexpr ZUBColour kGlow = makeZUBColour(0xd0e0ee1e);
constexpr ZUBColour kCornerShade = makeZUBColour(0x00000032);
constexpr ZUBColour kCornerGrip = makeZUBColour(0xffffff64);

// These are the zoom limits clampZoom enforces.
constexpr double kMinZoom = 0.7;
constexpr double kMaxZoom = 4.0;

// The glow around the open zoom button's label: two rings of offsets.
constexpr ZUBPoint kGlowOffsets[16] = {
    {2, 0}, {2, 2}, {0, 2}, {-2, 2}, {-2, 0}, {-2, -2}, {0, -2}, {2, -2},
    {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1},
};

} // namespace

// --- PresetBarBasicControl ---------------------------------------------------------------------

PresetBarBasicControl::PresetBarBasicControl(const ZUBRect& rect, int32_t tag) : ZUBCustomControl(rect, tag)
{
    updateFrameRect();
}

void PresetBarBasicControl::updateFrameRect()
{
    // A view of {0, 0, 60, 20} gives a frame of {4, 4, 56, 16}.
    frameRect = normaliseRect(
        ZUBRect{viewRect.left + 4.0, viewRect.top + 4.0, viewRect.right - 4.0, viewRect.bottom - 4.0});
}

void PresetBarBasicControl::setViewSize(const ZUBRect& rect)
{
    ZUBCustomControl::setViewSize(rect);
    updateFrameRect();
}

void PresetBarBasicControl::drawFrame(ZUBDrawContext* context)
{
    context->setLineWidth(1.0);
    context->setFrameColour(kFrameFill);
    context->setFillColour(kFrameFill);
    context->setFrameColour(kFrameLine);
    context->setFontColour(gColourBarDim);
    // The colours above are set even when not hovered, so the caller's text starts dim. When
    // hovered, the rounded frame is filled twice: first with the frame colour, then with the
    // highlight colour over it.
    if (!hover)
        return; // the bar's own background shows through
    context->setFrameColour(kFrameFill);
    context->setFillColour(kFrameFill);
    drawRoundRect(frameRect, kZUBDrawFilled, context, 4.0);
    context->setFillColour(kHighlightFill);
    context->setFontColour(gColourBarMid);
    drawRoundRect(frameRect, kZUBDrawFilled, context, 4.0);
}

void PresetBarBasicControl::runCountdown()
{
    // A countdown of 0 means idle. After a click sets it to 30, the next 29 ticks only count down,
    // and the 30th tick sees 1, clears the looks and leaves 0.
    if (countdown == 0)
        return;
    if (countdown <= 1) {
        pressed = false;
        hover = false;
        redraw();
    }
    --countdown;
}

void PresetBarBasicControl::flipValue()
{
    // A value below 0.5 becomes 1, and anything else, 0.5 included, becomes 0.
    storeValue(value >= 0.5 ? 0.0 : 1.0);
}

int32_t PresetBarBasicControl::onMouseDown(ZUBPoint, uint32_t buttons)
{
    // Only a left press shows the pressed look and reports a click, but every press counts as
    // handled.
    if (buttons & kZUBLeftButton) {
        pressed = true;
        countdown = kHighlightTicks;
        redraw();
        valueChanged();
        redraw();
    }
    return kZUBMouseHandled;
}

int32_t PresetBarBasicControl::toggleOnLeftClick(uint32_t buttons)
{
    // Presses without the left button report not handled and change nothing.
    if (!(buttons & kZUBLeftButton))
        return kZUBMouseNotHandled;
    flipValue();
    pressed = true;
    countdown = kHighlightTicks;
    redraw();
    valueChanged();
    redraw();
    return kZUBMouseHandled;
}

int32_t PresetBarBasicControl::onMouseUp(ZUBPoint, uint32_t)
{
    pressed = false;
    redraw();
    return kZUBMouseHandled;
}

int32_t PresetBarBasicControl::onMouseMoved(ZUBPoint, uint32_t)
{
    pressed = false;
    hover = true;
    redraw();
    return kZUBMouseHandled;
}

int32_t PresetBarBasicControl::onMouseEntered(ZUBPoint, uint32_t)
{
    hover = true;
    countdown = 0;
    redraw();
    return kZUBMouseHandled;
}

int32_t PresetBarBasicControl::onMouseExited(ZUBPoint, uint32_t)
{
    pressed = false;
    hover = false;
    // The flags are already cleared here, so the countdown's last tick only clears them again and
    // redraws.
    countdown = kHighlightTicks;
    redraw();
    return kZUBMouseHandled;
}

// --- PresetBarLabelButton ----------------------------------------------------------------------

PresetBarLabelButton::PresetBarLabelButton(const ZUBRect& rect, int32_t tag)
    : PresetBarBasicControl(rect, tag)
{
}

PresetBarLabelButton::~PresetBarLabelButton()
{
    // Releases the reference taken in setFont.
    if (font)
        font->forget();
}

void PresetBarLabelButton::setLabel(const char* text)
{
    copyTextCut(label, kLabelBytes, text);
}

void PresetBarLabelButton::setFont(ZUBFont* newFont)
{
    if (!newFont)
        return;
    // The new font is remembered before the old one is forgotten, so setting the same font again
    // never drops its last reference in between.
    newFont->remember();
    if (font)
        font->forget();
    font = newFont;
}

void PresetBarLabelButton::draw(ZUBDrawContext* context)
{
    if (!context)
        return;
    drawFrame(context);
    context->setFont(font);
    // Pressed wins over hover, and hover wins over idle.
    context->setFontColour(pressed ? gColourBarLight : (hover ? gColourBarMid : gColourBarDim));
    // One pixel above the view rectangle.
    context->drawText(label, offsetRect(viewRect, 0.0, -1.0), kZUBAlignCentre);
}

int32_t PresetBarLabelButton::onMouseDown(ZUBPoint where, uint32_t buttons)
{
    // Presses without the left button still reach the base handler, which leaves them unreported.
    if (buttons & kZUBLeftButton)
        flipValue();
    return PresetBarBasicControl::onMouseDown(where, buttons);
}

// --- PresetBarScaleMenuButton ------------------------------------------------------------------

PresetBarScaleMenuButton::PresetBarScaleMenuButton(const ZUBRect& rect, int32_t tag)
    : PresetBarMenuButton(rect, tag)
{
    // The label matches the default zoom of 1.0. A value of 0 means the pop-up is closed, since
    // draw treats a value above 0.5 as open.
    setLabel("100%");
    setFont(gFontPresetBar);
    storeValue(0.0);
}

PresetBarScaleMenuButton::~PresetBarScaleMenuButton()
{
    // Unlinks, so the menu owner is told to forget this button before it goes.
    setMenuOwner(nullptr);
}

void PresetBarScaleMenuButton::setMenuOwner(PresetBarScaleOptionMenuHandler* owner)
{
    // Linking the same owner again does nothing. menuOwner is replaced before the old owner is
    // told to forget and the new one is told to link.
    if (owner == menuOwner)
        return;
    PresetBarScaleOptionMenuHandler* old = menuOwner;
    menuOwner = owner;
    if (old)
        old->forgetZoomButton(this);
    if (owner)
        owner->setZoomButton(this);
}

void PresetBarScaleMenuButton::forgetMenuOwner(PresetBarScaleOptionMenuHandler* gone)
{
    if (menuOwner == gone)
        menuOwner = nullptr;
}

void PresetBarScaleMenuButton::clampZoom()
{
    // zoom != zoom holds only for NaN, so NaN and values of 0.01 or less both become 1.0.
    // Otherwise 0.5 becomes 0.7 and 5.0 becomes 4.0.
    if (zoom <= 0.01 || zoom != zoom)
        zoom = 1.0;
    else if (zoom < kMinZoom)
        zoom = kMinZoom;
    else if (zoom > kMaxZoom)
        zoom = kMaxZoom;
}

void PresetBarScaleMenuButton::setZoomValue(double x)
{
    zoom = x;
    // The percentage is rounded half up: x = 0.875 gives 87.5 + 0.5, so the label reads "88%".
    std::snprintf(label, kLabelBytes, "%d%%", static_cast<int>(x * 100.0 + 0.5));
    // The mark is cleared so that the bar does not apply this programmatic setting as a user
    // change.
    userChange = false;
}

void PresetBarScaleMenuButton::draw(ZUBDrawContext* context)
{
    if (!context)
        return;
    drawFrame(context);
    context->setFont(font);
    ZUBColour colour = gColourBarDim;
    // The open look draws the label 16 times, offset by one and two pixels in eight directions,
    // under the main text. The final colour is then chosen as pressed over hover over open over
    // dim.
    if (value > 0.5) {
        // Its pop-up is open: the label glows.
        context->setFontColour(kGlow);
        for (const ZUBPoint& offset : kGlowOffsets)
            context->drawText(label, offsetRect(viewRect, offset.x, offset.y), kZUBAlignCentre);
        colour = gColourBarLight;
    }
    if (hover)
        colour = gColourBarMid;
    if (pressed)
        colour = gColourBarLight;
    context->setFontColour(colour);
    context->drawText(label, viewRect, kZUBAlignCentre);
}

int32_t PresetBarScaleMenuButton::onMouseDown(ZUBPoint where, uint32_t buttons)
{
    if (buttons & (kZUBDoubleClick | kZUBControl | kZUBAlt)) {
        // The mark is set before valueChanged so that the bar takes the reset as the user's own
        // change.
        userChange = true;
        zoom = 1.0;
        storeValue(0.0);
        valueChanged(); // the bar applies 100 %
        redraw();
        if (menuOwner)
            menuOwner->closeMenu();
        return 4; // not "handled": no moves or release follow
    }
    // A plain press clears the mark. The press is handed to the menu owner whatever its buttons,
    // even when no left click flipped the value.
    userChange = false;
    if (buttons & kZUBLeftButton) {
        flipValue();
        pressed = true;
        countdown = kHighlightTicks;
        redraw();
        valueChanged(); // ignored by the bar: no user change
        redraw();
    }
    if (menuOwner)
        menuOwner->onMouseDown(where, buttons);
    return kZUBMouseHandled;
}

bool PresetBarScaleMenuButton::onWheel(ZUBPoint, float distance, uint32_t buttons)
{
    userChange = true;
    float d = distance;
    // A notch counts as one step; the small distances of a touch pad are used as they come.
    if (d > 0.1f)
        d = 1.0f;
    else if (d < -0.1f)
        d = -1.0f;
    else if (d != d)
        d = 0.0f;
    zoom += d * ((buttons & kZUBShift) ? 0.01 : 0.05);
    clampZoom();
    valueChanged();
    redraw();
    return true;
}

// --- PresetBarScaleCornerControl ---------------------------------------------------------------

PresetBarScaleCornerControl::PresetBarScaleCornerControl(const ZUBRect& rect, int32_t tag)
    : PresetBarScaleMenuButton(rect, tag)
{
}

void PresetBarScaleCornerControl::draw(ZUBDrawContext* context)
{
    if (!context)
        return;
    const double L = viewRect.left, T = viewRect.top, R = viewRect.right, B = viewRect.bottom;
    context->setLineWidth(1.0);
    context->setFillColour(kCornerShade);
    context->setFrameColour(kCornerShade);
    // The shade fills the lower-right triangle below the diagonal from (L,B) to (R,T). The grip is
    // six 2-pixel lines parallel to that diagonal, each 4 pixels further toward the bottom-right
    // corner.
    const ZUBPoint half[4] = {{L, B}, {R, B}, {R, T}, {L, B}};
    context->drawPolygon(half, 4, kZUBDrawFilled);
    context->setLineWidth(2.0);
    context->setFillColour(kCornerGrip);
    context->setFrameColour(kCornerGrip);
    for (int k = 0; k <= 5; ++k)
        context->drawLine(L + 4.0 * k, B, R, T + 4.0 * k);
}

// The press is swallowed, so neither the zoom button's flip nor its menu runs. The wheel still
// goes to the inherited zoom handling.
int32_t PresetBarScaleCornerControl::onMouseDown(ZUBPoint, uint32_t)
{
    return kZUBMouseHandled;
}

int32_t PresetBarScaleCornerControl::onMouseMoved(ZUBPoint, uint32_t)
{
    // The move is swallowed too, so the base's hover look is never set here.
    return kZUBMouseHandled;
}

int32_t PresetBarScaleCornerControl::onMouseUp(ZUBPoint, uint32_t)
{
    // The release is swallowed as well, leaving the pressed look untouched.
    return kZUBMouseHandled;
}
