/*
 * Collects rectangles that need repainting as a short list, each clipped to a bounds rectangle and
 * rounded outward to whole units. A new rectangle is dropped when an existing one already covers
 * it. Otherwise it is merged with nearby rectangles whose bounding box adds little area. Past
 * kMaxRects, the pair cheapest to join is merged. take hands the list over and leaves it empty.
 */
#include "DamageList.h"

#include <cmath>
#include <limits>

namespace VSTGUI {

namespace {

CCoord area(const CRect& r)
{
    return r.getWidth() * r.getHeight();
}

CRect unionOf(const CRect& a, const CRect& b)
{
    return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

bool near(const CRect& a, const CRect& b)
{
    // True when the gap between the rectangles is at most kNear on both axes; overlapping and
    // touching rectangles qualify.
    return a.left <= b.right + DamageList::kNear && b.left <= a.right + DamageList::kNear &&
           a.top <= b.bottom + DamageList::kNear && b.top <= a.bottom + DamageList::kNear;
}

// Worth drawing as one: close together, and the bounding box adds no more than a thin seam.
bool worthMerging(const CRect& a, const CRect& b)
{
    if (!near(a, b))
        return false;
    const CRect u = unionOf(a, b);
    // Two touching 10 by 10 squares side by side give a 20 by 10 union of area 200, no more than
    // their sum, so they merge.
    return area(u) <= area(a) + area(b) + DamageList::kNear * (u.getWidth() + u.getHeight());
}

} // namespace

void DamageList::setBounds(const CRect& r)
{
    bounds = r;
    std::vector<CRect> old;
    old.swap(rects);
    // The kept rectangles are added again, so they are clipped to the new bounds and merged within
    // them.
    for (const CRect& o : old)
        add(o);
}

void DamageList::add(const CRect& rect)
{
    CRect r = rect;
    r.normalize();
    // Rectangles with non-finite coordinates are ignored.
    if (!std::isfinite(r.left) || !std::isfinite(r.top) || !std::isfinite(r.right) ||
        !std::isfinite(r.bottom))
        return;
    // Rounded outward to whole units: (0.5, 0.5, 9.2, 9.8) becomes (0, 0, 10, 10).
    r = CRect(std::floor(r.left), std::floor(r.top), std::ceil(r.right), std::ceil(r.bottom));
    r.bound(bounds);
    if (r.isEmpty())
        return;
    for (const CRect& o : rects)
        if (o.left <= r.left && o.top <= r.top && o.right >= r.right && o.bottom >= r.bottom)
            return;
    rects.push_back(r);
    mergeInto(rects.size() - 1);

    while (rects.size() > kMaxRects) {
        // Full: merge the pair whose bounding box adds the least area.
        size_t bestA = 0, bestB = 1;
        CCoord bestCost = std::numeric_limits<CCoord>::max();
        for (size_t a = 0; a < rects.size(); ++a)
            for (size_t b = a + 1; b < rects.size(); ++b) {
                const CCoord cost = area(unionOf(rects[a], rects[b])) - area(rects[a]) - area(rects[b]);
                if (cost < bestCost) {
                    bestCost = cost;
                    bestA = a;
                    bestB = b;
                }
            }
        rects[bestA] = unionOf(rects[bestA], rects[bestB]);
        rects.erase(rects.begin() + std::ptrdiff_t(bestB));
        // The joined rectangle may now cover or sit near others.
        mergeInto(bestA);
    }
}

// Merges rects[index] with every rectangle worth merging with it, again and again, since a grown
// rectangle may now swallow others.
void DamageList::mergeInto(size_t index)
{
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < rects.size(); ++i) {
            if (i == index)
                continue;
            const CRect& o = rects[i];
            // Re-read on each pass, since rects[index] grows with every merge.
            const CRect& r = rects[index];
            const bool inside =
                r.left <= o.left && r.top <= o.top && r.right >= o.right && r.bottom >= o.bottom;
            if (inside || worthMerging(r, o)) {
                rects[index] = unionOf(r, o);
                rects.erase(rects.begin() + std::ptrdiff_t(i));
                // Erasing an element before index moves the target down by one.
                if (i < index)
                    --index;
                merged = true;
                break;
            }
        }
    }
}

std::vector<CRect> DamageList::take()
{
    std::vector<CRect> out;
    out.swap(rects);
    return out;
}

} // namespace VSTGUI
