#pragma once

// Where the preset bar's controls and overlays lie, as a function of the product panel's size
// alone: rectangles are pixels of the 100 % layout (the window's zoom is the toolkit frame's
// transform and moves nothing here). Two rows of 28 pixels in the 52-pixel bar, boxes 60 pixels
// wide and 2 apart; the configuration button and the blank parts follow the width, the zoom
// corner the panel's bottom-right corner.

#include "ZUBGuiTypes.h"

#include <cstdint>

struct ZUBPresetBarLayout
{
    static constexpr int32_t kBarHeight = 52;

    // Bar coordinates, in the order the bar adds its controls.
    ZUBRect zoom, zoomPopupOwner, save, name, nudge, undoRedo, copy, paste, abSwitch, abCopy, config,
        blankTop, blankBottom;
    // The bar's own rectangle in the window: (0, 0, w, 52).
    ZUBRect bar;
    // The three overlays' rectangle in the window: the panel below the bar.
    ZUBRect overlay;
    // The zoom corner, in the corner overlay (whose origin is the panel's top-left corner).
    ZUBRect corner;
};

// The layout for a product panel of w x h. The rectangles that follow the size are normalised: a
// panel too narrow for the bar gives overlapping, never inverted, ones.
ZUBPresetBarLayout layoutPresetBar(int32_t w, int32_t h);
