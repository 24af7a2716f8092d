#pragma once

// The invalid areas of a native window, kept as a short list of rectangles (window pixels).
//
// Rectangles that overlap or nearly touch are merged only when their bounding box wastes little
// (about the sum of both areas): two knobs far apart stay two small rectangles instead of one
// that redraws everything between them. The list is bounded; when it is full, the two
// rectangles whose merge adds the least area are merged.
// Threads: GUI thread only, like the whole toolkit.

#include "vstgui/CGeometry.h"

#include <vector>

namespace VSTGUI {

class DamageList
{
public:
    // Rectangles closer than this (pixels) count as touching.
    static constexpr CCoord kNear = 2;
    static constexpr size_t kMaxRects = 16;

    // Only the part inside bounds is kept (an empty bounds keeps nothing).
    void setBounds(const CRect& bounds);
    // Adds rect, made integral (outwards) and clipped to the bounds; empty parts are dropped.
    void add(const CRect& rect);
    void clear() { rects.clear(); }
    bool empty() const { return rects.empty(); }
    const std::vector<CRect>& get() const { return rects; }
    // Hands the rectangles over and empties the list.
    std::vector<CRect> take();

private:
    void mergeInto(size_t index);

    CRect bounds;
    std::vector<CRect> rects;
};

} // namespace VSTGUI
