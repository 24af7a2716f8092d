#include "ZUBZoomCornerDrag.h"

#include "ZUBPresetBarLayout.h"

#include <cmath>

ZUBZoomCornerDrag::Step ZUBZoomCornerDrag::tick(const Tick& t)
{
    Step step;
    const double x = t.pointer.x, y = t.pointer.y, z = t.zoom;
    const double barHeight = ZUBPresetBarLayout::kBarHeight;
    // Pressed since the last tick: the only press a drag may start from.
    const bool pressed = t.leftButton && !leftHeld;
    leftHeld = t.leftButton;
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
    if (t.corner.contains(x, y) && !t.overlayOpen) {
        if (!shown) {
            shown = true;
            step.show = true;
        }
        if (pressed) {
            startZoom = z;
            start = ZUBPoint{z * x, z * y + barHeight};
            dragging = true;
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
    leftHeld = true;
}
