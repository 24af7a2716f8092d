/*
 * Computes every rectangle of the preset bar from the panel size: two rows of 60-pixel boxes
 * stepping 62 pixels, the name and configuration button in the first row, Save through undo/redo
 * in the second, and blank fillers up to the right edge.
 */
#include "ZUBPresetBarLayout.h"

namespace {

constexpr double kRowHeight = 28.0;
constexpr double kBoxWidth = 60.0;
constexpr double kBoxGap = 2.0;
constexpr double kCornerSize = 20.0;
constexpr double kNameWidth = 238.0;
constexpr double kNameHeight = 20.0;

} // namespace

ZUBPresetBarLayout layoutPresetBar(int32_t w, int32_t h)
{
    const double W = w, H = h, barHeight = ZUBPresetBarLayout::kBarHeight;
    // The first row moved up by 1, the second down by 25.
    const ZUBRect row1 = offsetRect(ZUBRect{0.0, 0.0, kBoxWidth, kRowHeight}, 0.0, -1.0);
    const ZUBRect row2 = offsetRect(ZUBRect{0.0, 0.0, kBoxWidth, kRowHeight}, 0.0, 25.0);
    const double step = kBoxWidth + kBoxGap;
    ZUBPresetBarLayout l;
    l.zoom = row1;
    // A 1-pixel-wide strip just right of the zoom box: with row1 at {0, -1, 60, 27} it is {61, -1,
    // 62, 27}.
    l.zoomPopupOwner = ZUBRect{row1.right + 1.0, row1.top, row1.right + 2.0, row1.bottom};
    l.nudge = offsetRect(row1, step, 0.0);
    // 6 pixels right of previous/next, centred in the first row.
    const double nameTop = row1.top + (kRowHeight - kNameHeight) / 2.0;
    l.name = ZUBRect{l.nudge.right + 6.0, nameTop, l.nudge.right + 6.0 + kNameWidth, nameTop + kNameHeight};
    // The last 30 pixels of the width, moved right by 1.
    l.config = normaliseRect(ZUBRect{W - 30.0 + 1.0, row1.top, W + 1.0, row1.bottom});
    l.save = row2;
    l.copy = offsetRect(row2, step, 0.0);
    l.paste = offsetRect(row2, 2.0 * step, 0.0);
    l.abSwitch = offsetRect(row2, 3.0 * step, 0.0);
    l.abCopy = offsetRect(row2, 4.0 * step, 0.0);
    l.undoRedo = offsetRect(row2, 5.0 * step, 0.0);
    // The fillers take whatever width is left; at w = 800 the top one spans x 367 to 770.
    l.blankTop = normaliseRect(ZUBRect{l.name.right + 1.0, row1.top, l.config.left - 1.0, row1.bottom});
    l.blankBottom = normaliseRect(ZUBRect{l.undoRedo.right + 1.0, row2.top, l.config.right, row2.bottom});
    l.bar = ZUBRect{0.0, 0.0, W, barHeight};
    l.overlay = normaliseRect(ZUBRect{0.0, barHeight, W, H + barHeight});
    // The corner overlay's origin is the panel's top-left corner, so the bar height is not added
    // here.
    l.corner = normaliseRect(ZUBRect{W - kCornerSize, H - kCornerSize, W, H});
    return l;
}
