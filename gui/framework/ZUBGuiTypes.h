#pragma once

#include <cstdint>

// Value types shared by every engine-side GUI interface. Coordinates are pixels of the 100 %
// layout in the coordinate system of the enclosing container; the window's zoom is applied by
// the toolkit frame as one transform and never seen here.

struct ZUBRect
{
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    double getWidth() const { return right - left; }
    double getHeight() const { return bottom - top; }
    // Hit tests count the edges as inside.
    bool contains(double x, double y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    bool operator==(const ZUBRect&) const = default;
};

struct ZUBPoint
{
    double x = 0.0;
    double y = 0.0;

    bool operator==(const ZUBPoint&) const = default;
};

struct ZUBColour
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;

    bool operator==(const ZUBColour&) const = default;
};

// A colour written as 0xrrggbbaa.
constexpr ZUBColour makeZUBColour(uint32_t rrggbbaa)
{
    return ZUBColour{static_cast<uint8_t>(rrggbbaa >> 24), static_cast<uint8_t>(rrggbbaa >> 16),
                     static_cast<uint8_t>(rrggbbaa >> 8), static_cast<uint8_t>(rrggbbaa)};
}

// The rectangle moved by (dx, dy).
constexpr ZUBRect offsetRect(const ZUBRect& r, double dx, double dy)
{
    return ZUBRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Rectangle with left <= right and top <= bottom.
constexpr ZUBRect normaliseRect(ZUBRect r)
{
    if (r.left > r.right) {
        const double t = r.left;
        r.left = r.right;
        r.right = t;
    }
    if (r.top > r.bottom) {
        const double t = r.top;
        r.top = r.bottom;
        r.bottom = t;
    }
    return r;
}

// Button state word handed to engine controls with every mouse event. Bits 0 and 11..31 are
// always clear: the word is masked with kZUBButtonMask.
enum ZUBButtonState : uint32_t
{
    kZUBLeftButton = 2,
    kZUBMiddleButton = 4,
    kZUBRightButton = 8,
    kZUBShift = 16,
    kZUBControl = 32,
    kZUBAlt = 64,
    kZUBApple = 128, // the toolkit's fourth modifier bit
    kZUBButton4 = 256,
    kZUBButton5 = 512,
    kZUBDoubleClick = 1024,
};
constexpr uint32_t kZUBButtonMask = 0x7fe;

// Draw styles of drawRect, drawArc, drawEllipse and drawPolygon; any other value draws nothing.
enum ZUBDrawStyle : int32_t
{
    kZUBDrawStroked = 0,
    kZUBDrawFilled = 1,
    kZUBDrawFilledAndStroked = 2,
};

// Text alignment of drawText and the text views; any other value centres.
enum ZUBTextAlign : int32_t
{
    kZUBAlignLeft = 0,
    kZUBAlignCentre = 1,
    kZUBAlignRight = 2,
};

// Draw modes of setDrawMode.
enum ZUBDrawMode : int32_t
{
    kZUBDrawAliased = 0,
    kZUBDrawAntiAliased = 1,
};

// Pointer shapes a control can ask its window for (ZUBEngineView::setCursor); any other value
// is the default.
enum ZUBCursor : int32_t
{
    kZUBCursorDefault = 0,    // the host's pointer
    kZUBCursorSizeCorner = 1, // diagonal resize, for a drag corner at the bottom right
};

// Answers of the engine controls' mouse operations.
enum ZUBMouseResult : int32_t
{
    kZUBMouseHandled = 1, // moves and the release follow
    kZUBMouseNotHandled = 2,
    kZUBMouseHandledNoFollow = 3, // handled; no moves or release wanted
};
