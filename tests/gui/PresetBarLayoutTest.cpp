// The preset bar's layout as a function of the product panel's size: the rectangles that stay,
// the ones that follow the width and the height, for the product's panel and for narrow and wide
// ones. The zoom is not among its inputs (the window's frame applies it): where the controls lie
// in a zoomed window is tested through the window (PresetBarWindowTest).

#include "ZUBPresetBarLayout.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char* what;
    int32_t w, h;
    ZUBRect config, blankTop, blankBottom, bar, overlay, corner;
};

const Case kCases[] = {
    {"the product's panel",
     435,
     327,
     {406, -1, 436, 27},
     {367, -1, 405, 27},
     {371, 25, 436, 53},
     {0, 0, 435, 52},
     {0, 52, 435, 379},
     {415, 307, 435, 327}},
    {"wider and higher",
     600,
     400,
     {571, -1, 601, 27},
     {367, -1, 570, 27},
     {371, 25, 601, 53},
     {0, 0, 600, 52},
     {0, 52, 600, 452},
     {580, 380, 600, 400}},
    {"very wide",
     4000,
     3000,
     {3971, -1, 4001, 27},
     {367, -1, 3970, 27},
     {371, 25, 4001, 53},
     {0, 0, 4000, 52},
     {0, 52, 4000, 3052},
     {3980, 2980, 4000, 3000}},
    // Narrower than the bar's rows: the blanks turn round (normalised), nothing is inverted.
    {"narrow",
     300,
     200,
     {271, -1, 301, 27},
     {270, -1, 367, 27},
     {301, 25, 371, 53},
     {0, 0, 300, 52},
     {0, 52, 300, 252},
     {280, 180, 300, 200}},
    {"smaller than the corner",
     10,
     10,
     {-19, -1, 11, 27},
     {-20, -1, 367, 27},
     {11, 25, 371, 53},
     {0, 0, 10, 52},
     {0, 52, 10, 62},
     {-10, -10, 10, 10}},
    {"empty",
     0,
     0,
     {-29, -1, 1, 27},
     {-30, -1, 367, 27},
     {1, 25, 371, 53},
     {0, 0, 0, 52},
     {0, 52, 0, 52},
     {-20, -20, 0, 0}},
};

bool isNormalised(const ZUBRect& r)
{
    return r.left <= r.right && r.top <= r.bottom;
}

} // namespace

TEST(PresetBarLayout, FollowsThePanelsSize)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const ZUBPresetBarLayout l = layoutPresetBar(c.w, c.h);
        // Two rows of 28 pixels, the first 1 up, the second 25 down; boxes 60 wide, 2 apart;
        // the name field 238 x 20, centred in the first row, 6 right of previous/next.
        EXPECT_EQ(l.zoom, (ZUBRect{0, -1, 60, 27}));
        EXPECT_EQ(l.zoomPopupOwner, (ZUBRect{61, -1, 62, 27}));
        EXPECT_EQ(l.nudge, (ZUBRect{62, -1, 122, 27}));
        EXPECT_EQ(l.name, (ZUBRect{128, 3, 366, 23}));
        EXPECT_EQ(l.save, (ZUBRect{0, 25, 60, 53}));
        EXPECT_EQ(l.copy, (ZUBRect{62, 25, 122, 53}));
        EXPECT_EQ(l.paste, (ZUBRect{124, 25, 184, 53}));
        EXPECT_EQ(l.abSwitch, (ZUBRect{186, 25, 246, 53}));
        EXPECT_EQ(l.abCopy, (ZUBRect{248, 25, 308, 53}));
        EXPECT_EQ(l.undoRedo, (ZUBRect{310, 25, 370, 53}));
        // What follows the size.
        EXPECT_EQ(l.config, c.config);
        EXPECT_EQ(l.blankTop, c.blankTop);
        EXPECT_EQ(l.blankBottom, c.blankBottom);
        EXPECT_EQ(l.bar, c.bar);
        EXPECT_EQ(l.overlay, c.overlay);
        EXPECT_EQ(l.corner, c.corner);
        for (const ZUBRect& r : {l.config, l.blankTop, l.blankBottom, l.bar, l.overlay, l.corner})
            EXPECT_TRUE(isNormalised(r)) << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom;
    }
}
