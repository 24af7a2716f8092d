#pragma once

// Sizes of the view rectangles hosts hand a view (onSize, checkSizeConstraint, resizeView).
// ViewRect::getWidth and getHeight subtract in 32 bits, which overflows for rectangles a host may
// hand (a left of INT32_MIN with a right of INT32_MAX); these subtract in 64 bits and are exact
// for any rectangle, negative for an inverted one.

#include "pluginterfaces/gui/iplugview.h"

#include <limits>

namespace Steinberg::Vst {

inline int64 viewRectWidth(const ViewRect& r)
{
    return int64(r.right) - int64(r.left);
}

inline int64 viewRectHeight(const ViewRect& r)
{
    return int64(r.bottom) - int64(r.top);
}

inline bool viewRectsHaveOneSize(const ViewRect& a, const ViewRect& b)
{
    return viewRectWidth(a) == viewRectWidth(b) && viewRectHeight(a) == viewRectHeight(b);
}

// A rectangle of width x height at the left and top of at; at 0, 0 when that origin leaves no
// room for the size in 32 bits (a host's rectangle far out at the edge of the coordinate range).
inline ViewRect viewRectOfSize(const ViewRect& at, int32 width, int32 height)
{
    constexpr int64 kLow = std::numeric_limits<int32>::min();
    constexpr int64 kHigh = std::numeric_limits<int32>::max();
    const int64 right = int64(at.left) + width;
    const int64 bottom = int64(at.top) + height;
    if (right < kLow || right > kHigh || bottom < kLow || bottom > kHigh)
        return ViewRect(0, 0, width, height);
    return ViewRect(at.left, at.top, int32(right), int32(bottom));
}

} // namespace Steinberg::Vst
