#include "ZUBZoomCornerDrag.h"

#include "ZUBPresetBarLayout.h"

#include <cmath>

ZUBZoomCornerDrag::Step ZUBZoomCornerDrag::tick(const Tick& t)
{
    Step step;
    const double x = t.pointer.x, y = t.pointer.y, z = t.zoom;
    const double barHeight = ZUBPresetBarLayout::kBarHeight;
    if (dragging) {
        // The release ends the drag where it is; the overlay goes on a later tick, once the
        // pointer is seen away from the corner.
        if (!t.leftButton) {
            dragging = false;
            return step;
        }
        // The window position of the pointer against where the drag started, along the axis
        // that moved more; growing is a little faster than shrinking.
        const double fx = start.x != 0.0 ? z * x / start.x : 1.0;
        const double fy = start.y != 0.0 ? (z * y + barHeight) / start.y : 1.0;
        double f = std::fabs(fx - 1.0) > std::fabs(fy - 1.0) ? fx : fy;
        if (f > 1.0)
            f = 1.0 - (1.0 - f) * 1.02;
        else if (f < 1.0)
            f = 1.0 - (1.0 - f) * 0.9;
        step.zooms = true;
        step.zoom = f * startZoom;
        return step;
    }
    // A press on the corner that is still held: the drag starts where the press was.
    if (t.pressed && !t.pressCovered && t.leftButton && !t.overlayOpen &&
        t.corner.contains(t.pressedAt.x, t.pressedAt.y)) {
        if (!shown) {
            shown = true;
            step.show = true;
        }
        startZoom = z;
        start = ZUBPoint{z * t.pressedAt.x, z * t.pressedAt.y + barHeight};
        dragging = true;
        return step;
    }
    if (t.corner.contains(x, y) && !t.overlayOpen) {
        if (!shown) {
            shown = true;
            step.show = true;
        }
    } else if (shown) {
        shown = false;
        step.hide = true;
    }
    return step;
}

void ZUBZoomCornerDrag::reset()
{
    shown = false;
    dragging = false;
}
