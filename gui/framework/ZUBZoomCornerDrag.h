#pragma once

// The preset bar's zoom corner, as the pointer sampled on each idle tick drives it: the overlay
// that carries the corner is shown while the pointer is over the corner (and nothing of the bar
// lies over it: neither of the bar's other overlays nor the zoom list is open) or drags it, and a
// drag with the left button zooms the window by how far the pointer moved from where the drag
// began, along the axis that moved more. The drag follows by polling, so it goes on wherever the
// pointer goes until the button is released.
// Only a press over the corner starts one, judged by where the press itself was, not by where the
// next tick finds the pointer: a button held when the pointer comes over the corner belongs to a
// gesture that began elsewhere (a knob dragged across the corner, however fast) and is left to
// it; a press on the corner starts the drag there, however fast the pointer left it. A press
// made while something of the bar lay over the corner was that thing's (the zoom list's catchers
// close the list with it), also when it is gone by the next tick: it starts no drag.
// GUI thread only.

#include "ZUBGuiTypes.h"

class ZUBZoomCornerDrag
{
public:
    // One idle tick's look at the window.
    struct Tick
    {
        ZUBPoint pointer;          // panel coordinates: unzoomed, y from the top of the product panel
        bool leftButton = false;   // held
        bool pressed = false;      // the left button was pressed since the last tick...
        ZUBPoint pressedAt;        // ...last at this point (panel coordinates)...
        bool pressCovered = false; // ...while something of the bar lay over the corner
        ZUBRect corner;            // the corner in panel coordinates (edges included)
        double zoom = 1.0;         // the zoom the window has
        // The preset browser, the configuration menu or the zoom list is open: it lies over the
        // corner.
        bool overlayOpen = false;
    };
    // What the tick asks of the bar.
    struct Step
    {
        bool show = false;  // attach the corner's overlay (it takes the size pointer)
        bool hide = false;  // detach it (the host's pointer again)
        bool zooms = false; // the drag asks for zoom (not yet limited to the window's range)
        double zoom = 0.0;
    };

    Step tick(const Tick& t);
    // The window closed or opened: no drag, and the overlay is not on the window.
    void reset();

    // The overlay is on the window (the zoom corner then reports zoom changes).
    bool isShown() const { return shown; }

private:
    bool shown = false;
    bool dragging = false;
    ZUBPoint start; // window pixels where the drag began
    double startZoom = 1.0;
};
