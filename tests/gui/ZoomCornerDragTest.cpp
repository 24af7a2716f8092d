// The zoom corner's drag as a table of pointer samples, one per idle tick, and the presses between
// them: when its overlay goes on and off the window, when a drag starts and ends, and the zoom it
// asks for.

#include "ZUBZoomCornerDrag.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// The product panel's corner, in panel coordinates.
constexpr ZUBRect kCorner{415, 307, 435, 327};

// A press between two ticks, in window pixels.
struct Press
{
    double x, y;
};

// One idle tick: the pointer in window pixels (as the user moves it), the left button, the
// window's zoom, an overlay of the bar open; what the tick asks for. A left press since the last
// tick is where the tick finds the pointer when the button went down since the last row, unless
// the row says where it was (the pointer moved on before the tick).
struct Tick
{
    double x, y;
    bool left;
    double zoom = 1.0;
    bool overlayOpen = false;
    // expected
    bool show = false, hide = false;
    std::optional<double> zoomAsked = std::nullopt;
    std::optional<Press> pressedAt = std::nullopt;
    bool pressCovered = false; // the press came while something of the bar lay over the corner
};

struct Case
{
    const char* what;
    std::vector<Tick> ticks;
};

// The window position of the corner's middle at zoom 1: the panel is 52 pixels down.
constexpr double kX = 425, kY = 317 + 52;
constexpr bool kUp = false, kDown = true;

ZUBPoint toPanel(double x, double y, double zoom)
{
    return ZUBPoint{x / zoom, y / zoom - 52};
}

// pressed: a left press came since the last tick (at t.pressedAt, or where the tick finds the
// pointer).
ZUBZoomCornerDrag::Step run(ZUBZoomCornerDrag& drag, const Tick& t, bool pressed = false)
{
    ZUBZoomCornerDrag::Tick tick;
    tick.pointer = toPanel(t.x, t.y, t.zoom);
    tick.leftButton = t.left;
    tick.pressed = pressed || t.pressedAt.has_value();
    tick.pressedAt = t.pressedAt ? toPanel(t.pressedAt->x, t.pressedAt->y, t.zoom) : tick.pointer;
    tick.corner = kCorner;
    tick.zoom = t.zoom;
    tick.overlayOpen = t.overlayOpen;
    tick.pressCovered = t.pressCovered;
    return drag.tick(tick);
}

} // namespace

TEST(ZoomCornerDrag, PointerSequences)
{
    const Case cases[] = {
        {"over the corner and off it",
         {{kX, kY, kUp, 1.0, false, true},
          {kX + 5, kY, kUp},
          {300, 200, kUp, 1.0, false, false, true},
          {300, 200, kUp}}},
        {"the edges count",
         {{415, 307 + 52, kUp, 1.0, false, true},
          {414, kY, kUp, 1.0, false, false, true},
          {435, 327 + 52, kUp, 1.0, false, true},
          {436, 327 + 52, kUp, 1.0, false, false, true}}},
        {"not while an overlay is open; it goes when one opens",
         {{kX, kY, kUp, 1.0, true},
          {kX, kY, kUp, 1.0, false, true},
          {kX, kY, kUp, 1.0, true, false, true},
          {kX, kY, kDown, 1.0, true}}},
        {"a drag 10 % to the right grows by 10.2 %; the release ends it, the overlay goes after",
         {{kX, kY, kDown, 1.0, false, true},
          {kX * 1.1, kY, kDown, 1.0, false, false, false, 1.102},
          {kX * 1.1, kY, kUp},
          {kX * 1.1, kY, kUp, 1.0, false, false, true},
          {kX * 1.2, kY, kUp}}},
        {"10 % up shrinks by 9 %",
         {{kX, kY, kDown, 1.0, false, true}, {kX, kY * 0.9, kDown, 1.0, false, false, false, 0.91}}},
        {"the axis that moved more",
         {{kX, kY, kDown, 1.0, false, true},
          {kX * 1.05, kY * 1.2, kDown, 1.0, false, false, false, 1.204},
          {kX * 0.8, kY * 1.1, kDown, 1.0, false, false, false, 0.82}}},
        {"the drag goes on far from the corner, the overlay stays",
         {{kX, kY, kDown, 1.0, false, true},
          {100, 100, kDown, 1.0, false, false, false, 1.0 - (1.0 - 100.0 / kX) * 0.9},
          {kX * 10, kY, kDown, 1.0, false, false, false, 1.0 - (1.0 - 10.0) * 1.02}}},
        {"a drag at 200 % asks for a multiple of 200 %",
         {{2 * kX, 2 * kY, kDown, 2.0, false, true},
          {2 * kX * 1.1, 2 * kY, kDown, 2.0, false, false, false, 2 * 1.102}}},
        {"the window's own zoom during the drag: the window position counts",
         {{kX, kY, kDown, 1.0, false, true},
          {kX * 1.1, kY, kDown, 1.0, false, false, false, 1.102},
          {kX * 1.1, kY, kDown, 1.102, false, false, false, 1.102}}},
        {"a button held from elsewhere starts no drag over the corner; a press there does",
         {{300, 200, kDown},
          {kX, kY, kDown, 1.0, false, true},
          {kX * 1.1, kY, kDown, 1.0, false, false, true},
          {kX, kY, kUp, 1.0, false, true},
          {kX, kY, kDown},
          {kX * 1.1, kY, kDown, 1.0, false, false, false, 1.102}}},
        {"a knob dragged across the corner and beyond: the corner shows and goes, nothing zooms",
         {{358, 304, kDown},
          {400, 340, kDown},
          {kX, kY, kDown, 1.0, false, true},
          {kX + 20, kY + 10, kDown, 1.0, false, false, true},
          {kX + 60, kY + 40, kDown},
          {kX, kY, kDown, 1.0, false, true},
          {kX, kY, kUp}}},
        {"a press seen first while an overlay is open starts no drag once it closes",
         {{kX, kY, kDown, 1.0, true},
          {kX, kY, kDown, 1.0, false, true},
          {kX * 1.1, kY, kDown, 1.0, false, false, true}}},
        {"a press on the corner while the zoom list lay over it, gone with the press by the next tick: "
         "no drag",
         {{kX, kY, kDown, 1.0, false, true, false, std::nullopt, Press{kX, kY}, true},
          {kX * 1.1, kY, kDown, 1.0, false, false, true}}},
        {"a press over the corner between two ticks counts as one there",
         {{kX, kY, kDown, 1.0, false, true}, {kX * 1.1, kY, kDown, 1.0, false, false, false, 1.102}}},
        {"a press beside the corner, the pointer over it by the next tick: the corner shows, nothing zooms",
         {{kX, kY, kDown, 1.0, false, true, false, std::nullopt, Press{400, 345}},
          {kX * 1.1, kY, kDown, 1.0, false, false, true}}},
        {"a press on the corner, the pointer away by the next tick: the drag starts where the press was",
         {{kX * 1.1, kY, kDown, 1.0, false, true, false, std::nullopt, Press{kX, kY}},
          {kX * 1.1, kY, kDown, 1.0, false, false, false, 1.102}}},
        {"a press and release on the corner between two ticks starts no drag",
         {{kX, kY, kUp, 1.0, false, true, false, std::nullopt, Press{kX, kY}},
          {kX * 1.1, kY, kUp, 1.0, false, false, true}}},
        {"an overlay opened during a drag does not stop it",
         {{kX, kY, kDown, 1.0, false, true}, {kX * 1.1, kY, kDown, 1.0, true, false, false, 1.102}}},
        {"a still pointer during a drag asks for the zoom it began at",
         {{1.5 * kX, 1.5 * kY, kDown, 1.5, false, true},
          {1.5 * kX, 1.5 * kY, kDown, 1.5, false, false, false, 1.5}}},
    };
    for (const Case& c : cases) {
        ZUBZoomCornerDrag drag;
        // Each case begins with the pointer at rest, away from the corner, no button held.
        run(drag, Tick{10, 10, kUp});
        bool held = false;
        int tick = 0;
        for (const Tick& t : c.ticks) {
            SCOPED_TRACE(testing::Message() << c.what << ", tick " << tick++);
            const ZUBZoomCornerDrag::Step step = run(drag, t, t.left && !held);
            held = t.left;
            EXPECT_EQ(step.show, t.show);
            EXPECT_EQ(step.hide, t.hide);
            ASSERT_EQ(step.zooms, t.zoomAsked.has_value());
            if (t.zoomAsked) {
                EXPECT_NEAR(step.zoom, *t.zoomAsked, 1e-9);
            }
        }
    }
}

TEST(ZoomCornerDrag, TheShownStateIsWhatTheTicksAskedFor)
{
    // The bar takes the corner's reports only while its overlay is on the window.
    ZUBZoomCornerDrag drag;
    EXPECT_FALSE(drag.isShown());
    run(drag, Tick{kX, kY, kUp});
    EXPECT_TRUE(drag.isShown());
    run(drag, Tick{kX, kY, kUp, 1.0, true});
    EXPECT_FALSE(drag.isShown());
}

TEST(ZoomCornerDrag, AWindowClosedOrOpenedEndsTheDrag)
{
    ZUBZoomCornerDrag drag;
    run(drag, Tick{kX, kY, kDown}, true);
    ASSERT_TRUE(drag.isShown());
    drag.reset(); // the overlay went with the window
    EXPECT_FALSE(drag.isShown());
    // No drag goes on: a move away from the corner zooms nothing, and the button still held
    // over it shows the corner again but starts no drag (the press came before the window).
    const ZUBZoomCornerDrag::Step back = run(drag, Tick{300, 200, kDown});
    EXPECT_FALSE(back.zooms);
    EXPECT_FALSE(back.hide);
    EXPECT_TRUE(run(drag, Tick{kX, kY, kDown}).show);
    EXPECT_FALSE(run(drag, Tick{kX * 1.1, kY, kDown}).zooms);
    // The same at once after a reset over the corner; a new press there drags again.
    drag.reset();
    EXPECT_TRUE(run(drag, Tick{kX, kY, kDown}).show);
    EXPECT_FALSE(run(drag, Tick{kX * 1.1, kY, kDown}).zooms);
    run(drag, Tick{kX, kY, kUp});
    run(drag, Tick{kX, kY, kDown}, true);
    EXPECT_TRUE(run(drag, Tick{kX * 1.1, kY, kDown}).zooms);
}
