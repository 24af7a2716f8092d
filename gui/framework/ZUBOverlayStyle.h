#pragma once

// What the preset bar's two overlays (preset browser and configuration menu) share: the colours
// of the boxes, their highlights, the light text of what is selected or hovered, the selection
// marks and the list frames; the pen of the framed areas; placing a control when laid out.

#include "ZUBBaseControl.h"
#include "ZUBDrawContext.h"
#include "ZUBGuiTypes.h"

constexpr ZUBColour kOverlayBoxFill = makeZUBColour(0x2c2c2fff);
constexpr ZUBColour kOverlaySwitchFrame = makeZUBColour(0x21201fff);
constexpr ZUBColour kOverlayHoverFill = makeZUBColour(0x65656b64);
constexpr ZUBColour kOverlaySelectedFill = makeZUBColour(0x65656bff);
constexpr ZUBColour kOverlayLightText = makeZUBColour(0xf5f6f9ff);
// Selection marks: the factory groups and the settings, and "My presets".
constexpr ZUBColour kOverlayMarkBlue = makeZUBColour(0x32588dff);
constexpr ZUBColour kOverlayMarkGreen = makeZUBColour(0x318b77ff);
// The framed areas of the browser (lists, designer photo).
constexpr ZUBColour kOverlayAreaFrame = makeZUBColour(0xd0e0eec8);
constexpr ZUBColour kOverlayAreaFill = makeZUBColour(0x16171a96);

// The pen of the browser's framed areas (lists, designer photo): 2 pixels, frame and fill.
inline void setOverlayAreaPen(ZUBDrawContext* context)
{
    context->setLineWidth(2.0);
    context->setFrameColour(kOverlayAreaFrame);
    context->setFillColour(kOverlayAreaFill);
}

// A control laid out again: its new rectangle, then a redraw. Nothing for a missing control.
inline void placeOverlayControl(ZUBBaseControl* control, const ZUBRect& rect)
{
    if (control) {
        control->setViewSize(rect);
        control->redraw();
    }
}
