// The preset bar's controls against a fake peer and a recording drawing surface: what a click,
// a wheel turn or a hover reports and draws. What a report then does is the bar's (PresetBarTest).

#include "GuiFakes.h"
#include "PresetBarArrowControls.h"
#include "PresetBarBasicControl.h"
#include "PresetBarScaleOptionMenu.h"
#include "PresetBarSetupControls.h"
#include "RecordingDrawContext.h"
#include "ZUBGuiGlobals.h"

#include <gtest/gtest.h>

#include <string>

using namespace zubtest;

namespace {

// Shorthand for the left button in the press calls below.
constexpr uint32_t kLeft = kZUBLeftButton;
// The text colour the name field takes when its name is marked modified, as with setName's second
// argument true.
constexpr ZUBColour kModifiedColour = makeZUBColour(0x643c3cff);

} // namespace

// Each case starts a fresh button at a set zoom and turns the wheel once: 1.0 with distance 1 or 3
// both reach 1.05, so the distance counts at most one step of 0.05; Shift makes the step 0.01;
// distance 0.05 gives 1.0 + 0.05 × 0.05 = 1.0025, labelled "100%"; 4.0 and 0.7 stay where they
// are; a start of 0.0 ends at 1.0.
TEST(PresetBarControls, ZoomWheelStepsAndClamps)
{
    struct Case
    {
        double start;
        float distance;
        uint32_t buttons;
        double zoom;
        const char* label;
    };
    for (const Case c : {Case{1.0, 1.0f, 0, 1.05, "105%"}, Case{1.0, 3.0f, 0, 1.05, "105%"},
                         Case{1.0, -1.0f, 0, 0.95, "95%"}, Case{1.0, 1.0f, kZUBShift, 1.01, "101%"},
                         Case{1.0, 0.05f, 0, 1.0025, "100%"}, Case{4.0, 1.0f, 0, 4.0, "400%"},
                         Case{0.7, -1.0f, 0, 0.7, "70%"}, Case{0.0, 0.0f, 0, 1.0, "100%"}}) {
        Peered<PresetBarScaleMenuButton> button(ZUBRect{0, -1, 60, 27}, 48);
        button->setZoomValue(c.start);
        EXPECT_FALSE(button->isUserChange());
        // The wheel is taken even when the zoom stays at a limit, and one report follows either
        // way.
        EXPECT_TRUE(button->onWheel(ZUBPoint{}, c.distance, c.buttons));
        EXPECT_NEAR(button->getZoom(), c.zoom, 1e-6) << c.start << " " << c.distance;
        EXPECT_TRUE(button->isUserChange());
        EXPECT_EQ(button.view.reports.size(), 1u);
        // The label follows when the bar writes the zoom back.
        button->setZoomValue(button->getZoom());
        EXPECT_STREQ(button->getLabel(), c.label);
        EXPECT_FALSE(button->isUserChange());
    }
}

TEST(PresetBarControls, ZoomResetByDoubleClickCtrlOrAltClosesThePopup)
{
    for (const uint32_t buttons : {kLeft | kZUBDoubleClick, kLeft | kZUBControl, kLeft | kZUBAlt}) {
        Peered<PresetBarScaleMenuButton> button(ZUBRect{0, -1, 60, 27}, 48);
        auto* owner = new PresetBarScaleOptionMenuHandler(ZUBRect{61, -1, 62, 27});
        FakeView ownerView(owner);
        button->setMenuOwner(owner);
        EXPECT_EQ(owner->getZoomButton(), button.control);
        button->setZoom(2.5);
        button->setValue(1.0);
        // Double click, Ctrl or Alt resets the zoom to 1.0 and reports 0.0 under tag 48 as a user
        // change.
        EXPECT_EQ(button->onMouseDown(ZUBPoint{30, 13}, buttons), 4); // not handled: nothing follows
        EXPECT_EQ(button->getZoom(), 1.0);
        EXPECT_TRUE(button->isUserChange());
        ASSERT_FALSE(button.view.reports.empty());
        EXPECT_EQ(button.view.reports.back(), (std::pair<int32_t, double>{48, 0.0}));
        // Detaching the owner clears the owner's pointer back to this button as well.
        button->setMenuOwner(nullptr);
        EXPECT_EQ(owner->getZoomButton(), nullptr);
    }
    // A plain click flips the value and reports without a user change.
    Peered<PresetBarScaleMenuButton> button(ZUBRect{0, -1, 60, 27}, 48);
    // The plain click turns the value from 0.0 to 1.0.
    button->onMouseDown(ZUBPoint{30, 13}, kLeft);
    EXPECT_FALSE(button->isUserChange());
    EXPECT_EQ(button->getValue(), 1.0);
    EXPECT_EQ(button.view.reports.size(), 1u);
}

TEST(PresetBarControls, ArrowHalvesAndTheGapBetweenThem)
{
    // Previous/next at (62, -1, 122, 27): centre x 92, shared by both halves (next wins).
    // Undo/redo at (310, 25, 370, 53): the halves end at 339 and start at 341.
    struct Case
    {
        bool undoRedo;
        double x, y;
        // A negative value means the press falls outside both halves and reports the value the
        // control already had.
        double value; // -1: the last value repeated
    };
    Peered<PresetBarNudgeControl> nudge(ZUBRect{62, -1, 122, 27}, 20);
    Peered<PresetBarUndoRedoControl> undo(ZUBRect{310, 25, 370, 53}, 69);
    // Nudge: x 80 and 72 hit previous, 92 and 112 hit next, x 64 and y 25 miss. Undo/redo: 309 and
    // 339 hit undo, 340 falls in the gap, 341 and 371 hit redo.
    for (const Case c : {Case{false, 80, 13, 0.0}, Case{false, 92, 13, 1.0}, Case{false, 72, 3, 0.0},
                         Case{false, 112, 23, 1.0}, Case{false, 64, 13, -1}, Case{false, 92, 25, -1},
                         Case{true, 309, 30, 0.0}, Case{true, 339, 30, 0.0}, Case{true, 340, 30, -1},
                         Case{true, 341, 30, 1.0}, Case{true, 340, 30, -1}, Case{true, 371, 53, 1.0}}) {
        // The undo/redo control is driven through its nudge base so one loop covers both.
        PresetBarNudgeControl* control =
            c.undoRedo ? static_cast<PresetBarNudgeControl*>(undo.control) : nudge.control;
        FakeView& view = c.undoRedo ? undo.view : nudge.view;
        const double before = control->getValue();
        EXPECT_EQ(control->onMouseDown(ZUBPoint{c.x, c.y}, kLeft), kZUBMouseHandled);
        ASSERT_FALSE(view.reports.empty());
        EXPECT_EQ(view.reports.back().second, c.value < 0 ? before : c.value) << c.x;
        // Every handled press restarts the countdown at 30.
        EXPECT_EQ(control->getCountdown(), 30);
    }
    // Other buttons do nothing; a double click counts as a press.
    const size_t reports = nudge.view.reports.size();
    nudge->onMouseDown(ZUBPoint{80, 13}, kZUBRightButton);
    EXPECT_EQ(nudge.view.reports.size(), reports);
    // The double-click bit alone is enough to count as a press.
    nudge->onMouseDown(ZUBPoint{80, 13}, kZUBDoubleClick);
    EXPECT_EQ(nudge.view.reports.size(), reports + 1);
    // First click outside both halves reports previous (0).
    Peered<PresetBarNudgeControl> fresh(ZUBRect{62, -1, 122, 27}, 20);
    fresh->onMouseDown(ZUBPoint{63, 0}, kLeft);
    EXPECT_EQ(fresh.view.reports.back().second, 0.0);
}

TEST(PresetBarControls, ArrowGeometry)
{
    PresetBarNudgeControl nudge(ZUBRect{62, -1, 122, 27}, 20);
    // The halves run from ten pixels inside the left edge to the centre x 92 and from the centre
    // to ten pixels inside the right edge, four pixels in from top and bottom.
    EXPECT_EQ(nudge.getLeftHitRect(), (ZUBRect{72, 3, 92, 23}));
    EXPECT_EQ(nudge.getRightHitRect(), (ZUBRect{92, 3, 112, 23}));
    EXPECT_EQ(nudge.getLeftArrow()[0], (ZUBPoint{75, 13}));
    EXPECT_EQ(nudge.getRightArrow()[0], (ZUBPoint{109, 13}));
    EXPECT_NEAR(nudge.getRightArrow()[3].x, 98.2, 1e-9);
    PresetBarUndoRedoControl undo(ZUBRect{310, 25, 370, 53}, 69);
    // Both rectangles are 52 by 20 and reach beyond the view's own 310 to 370, which is why x 309
    // and 371 hit above.
    EXPECT_EQ(undo.getUndoRect(), (ZUBRect{303, 29, 355, 49}));
    EXPECT_EQ(undo.getRedoRect(), (ZUBRect{325, 29, 377, 49}));
    // A moved control moves its halves; the frame rectangle stays the first one.
    undo.setViewSize(ZUBRect{0, 0, 60, 28});
    EXPECT_EQ(undo.getLeftHitRect(), (ZUBRect{-1, 0, 29, 28}));
    // The frame rectangle keeps the centre of the first view, (310 + 370) / 2 = 340 and (25 + 53)
    // / 2 = 39, so it spans 340 − 26 to 340 + 26.
    EXPECT_EQ(undo.getFrameRect(), (ZUBRect{314, 29, 366, 49}));
    ABCopyPresetBarControl copy(ZUBRect{248, 25, 308, 53}, 71);
    // The copy arrow is centred on (278, 39), the middle of its view; 11.36 is its full width and
    // its fourth point sits a tenth of that in from the left.
    EXPECT_NEAR(copy.getArrow()[0].x, 278 + 5.68, 1e-9);
    EXPECT_NEAR(copy.getArrow()[3].x, 278 - 5.68 + 0.1 * 11.36, 1e-9);
    EXPECT_NEAR(copy.getArrow()[1].y, 39 - 5.76, 1e-9);

    // The undo arrow leaves its circle open on its own side, under three clips, and restores the
    // clip it found.
    RecordingDrawContext c;
    // An odd clip set beforehand shows whether the drawing puts back the clip it found.
    c.setClipRect(ZUBRect{1, 2, 3, 4});
    PresetBarUndoRedoControl::drawUndoArrow(&c, ZUBRect{0, 0, 52, 20}, false);
    const auto strokes = c.of("ellipse");
    ASSERT_EQ(strokes.size(), 3u);
    // A 12-pixel circle centred at (26, 10) in the 52 by 20 rectangle; the second stroke is
    // clipped from that centre rightwards.
    EXPECT_EQ(strokes[0].rect, (ZUBRect{20, 4, 32, 16}));
    EXPECT_EQ(strokes[1].clip, (ZUBRect{26, 10, 52, 13}));
    EXPECT_EQ(c.clip, (ZUBRect{1, 2, 3, 4}));
    EXPECT_EQ(c.of("polygon")[0].points[0], (ZUBPoint{19, 10}));
}

TEST(PresetBarControls, LabelButtonsHighlightAndReport)
{
    Peered<PresetBarLabelButton> save(ZUBRect{0, 25, 60, 53}, 24);
    save->setLabel("Save");
    save->setFont(gFontPresetBar);
    RecordingDrawContext idle;
    save->draw(&idle);
    ASSERT_EQ(idle.of("text").size(), 1u);
    // The label is drawn in a copy of the view rectangle moved up one pixel.
    EXPECT_EQ(idle.of("text")[0].rect, (ZUBRect{0, 24, 60, 52})); // one pixel above the view
    EXPECT_EQ(idle.of("text")[0].font, gColourBarDim);
    EXPECT_TRUE(idle.of("polygon").empty()); // no highlight unless hovered

    // Hovering adds two shapes, the second a translucent highlight, and lifts the text from the
    // dim to the mid colour.
    save->onMouseEntered(ZUBPoint{}, 0);
    RecordingDrawContext hovered;
    save->draw(&hovered);
    EXPECT_EQ(hovered.of("polygon").size(), 2u);
    EXPECT_EQ(hovered.of("polygon")[1].fill, makeZUBColour(0x65656b64));
    EXPECT_EQ(hovered.of("text")[0].font, gColourBarMid);

    // A right press neither reports nor sets the pressed state.
    save->onMouseDown(ZUBPoint{}, kZUBRightButton);
    EXPECT_TRUE(save.view.reports.empty());
    save->onMouseDown(ZUBPoint{}, kLeft);
    ASSERT_EQ(save.view.reports.size(), 1u);
    EXPECT_EQ(save.view.reports[0], (std::pair<int32_t, double>{24, 1.0}));
    RecordingDrawContext pressed;
    save->draw(&pressed);
    EXPECT_EQ(pressed.of("text")[0].font, gColourBarLight);

    // The bar's idle runs the highlight down: the 30th tick ends it.
    for (int tick = 1; tick < 30; ++tick)
        save->runCountdown();
    EXPECT_TRUE(save->isPressed());
    save->runCountdown();
    EXPECT_FALSE(save->isPressed());
    EXPECT_FALSE(save->isHovered());
    EXPECT_EQ(save->getCountdown(), 0);
}

TEST(PresetBarControls, NameFieldTriangleModifiedColourAndFitting)
{
    Peered<PresetBarNameControl> name(ZUBRect{128, 3, 366, 23}, 18);
    EXPECT_STREQ(name->getName(), "Default");
    // The text area is inset 15 pixels from each side of the field, 128 + 15 = 143 and 366 − 15 =
    // 351.
    EXPECT_EQ(name->getTextRect(), (ZUBRect{143, 3, 351, 23}));
    name->setName(std::string(23, 'M').c_str(), true);
    RecordingDrawContext c;
    name->draw(&c);
    ASSERT_EQ(c.of("text").size(), 1u);
    // Twenty-three M's do not fit, so five are kept, then "...", then the last nine, 17 characters
    // in all.
    EXPECT_EQ(c.of("text")[0].text, "MMMMM...MMMMMMMMM");
    EXPECT_STREQ(name->getName(), "MMMMM...MMMMMMMMM"); // shortened in place
    EXPECT_EQ(c.of("text")[0].font, kModifiedColour);
    const auto shapes = c.of("polygon");
    ASSERT_EQ(shapes.size(), 2u); // the rounded box, the triangle
    // One black shape, pointing down while closed: its tip below its base, at the field's right.
    EXPECT_EQ(shapes[1].style, kZUBDrawFilled);
    EXPECT_EQ(shapes[1].fill, makeZUBColour(0x000000ff));
    EXPECT_GT(shapes[1].points[2].y, shapes[1].points[0].y);
    EXPECT_NEAR(shapes[1].points[2].x, 357.5, 0.1);

    name->setName("Warm", false);
    // Value 1.0 is the open state, turning the triangle to point up; hovering adds the white copy.
    name->setValue(1.0);
    name->onMouseEntered(ZUBPoint{}, 0);
    RecordingDrawContext open;
    name->draw(&open);
    EXPECT_EQ(open.of("text")[0].font, makeZUBColour(0x000000ff));
    const auto openShapes = open.of("polygon");
    ASSERT_EQ(openShapes.size(), 3u); // hovered: the triangle again in white
    EXPECT_LT(openShapes[1].points[2].y, openShapes[1].points[0].y) << "pointing up while open";
    EXPECT_EQ(openShapes[2].points[2], (ZUBPoint{357, 9}));
    EXPECT_EQ(openShapes[2].fill, makeZUBColour(0xffffffff));
    EXPECT_EQ(openShapes[2].style, kZUBDrawFilledAndStroked) << "with a black outline";

    EXPECT_EQ(name->onMouseDown(ZUBPoint{}, kZUBRightButton), kZUBMouseNotHandled);
    EXPECT_TRUE(name.view.reports.empty());
    EXPECT_EQ(name->onMouseDown(ZUBPoint{}, kLeft), kZUBMouseHandled);
    // The left press reports the opposite of the value set above, here 1.0 turned into 0.0.
    EXPECT_EQ(name.view.reports.back(), (std::pair<int32_t, double>{18, 0.0}));
}

TEST(PresetBarControls, ABControlsShowTheActiveSetup)
{
    struct Case
    {
        double value;
        const char* lit;
    };
    // Values below 0.5 light A and values from 0.5 up light B; the lit letter is the fourth text
    // drawn, in the light colour.
    for (const Case c : {Case{0.0, "A"}, Case{0.49, "A"}, Case{0.5, "B"}, Case{1.0, "B"}}) {
        Peered<ABCompPresetBarControl> ab(ZUBRect{186, 25, 246, 53}, 70);
        ab->setValue(c.value);
        RecordingDrawContext d;
        ab->draw(&d);
        const auto texts = d.of("text");
        ASSERT_EQ(texts.size(), 4u);
        EXPECT_EQ(texts[3].text, c.lit) << c.value;
        EXPECT_EQ(texts[3].font, gColourBarLight);
    }
    Peered<ABCopyPresetBarControl> copy(ZUBRect{248, 25, 308, 53}, 71);
    RecordingDrawContext a;
    copy->draw(&a);
    EXPECT_EQ(a.texts(), (std::vector<std::string>{"A", "B"}));
    // With B current the letters swap order, and hovering colours the arrow.
    copy->setACurrent(false);
    copy->onMouseEntered(ZUBPoint{}, 0);
    RecordingDrawContext b;
    copy->draw(&b);
    EXPECT_EQ(b.texts(), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(b.of("polygon").back().fill, makeZUBColour(0xcd8a8aff)); // the arrow under the pointer
}

TEST(PresetBarControls, ZoomCornerDrawsAndIgnoresClicks)
{
    Peered<PresetBarScaleCornerControl> corner(ZUBRect{415, 307, 435, 327}, 48);
    // The corner takes every press, move and release but reports nothing.
    EXPECT_EQ(corner->onMouseDown(ZUBPoint{420, 320}, kLeft), kZUBMouseHandled);
    EXPECT_EQ(corner->onMouseMoved(ZUBPoint{420, 320}, kLeft), kZUBMouseHandled);
    EXPECT_EQ(corner->onMouseUp(ZUBPoint{420, 320}, kLeft), kZUBMouseHandled);
    EXPECT_TRUE(corner.view.reports.empty());
    RecordingDrawContext c;
    corner->draw(&c);
    ASSERT_EQ(c.of("polygon").size(), 1u);
    EXPECT_EQ(c.of("polygon")[0].points[1], (ZUBPoint{435, 327}));
    const auto lines = c.of("line");
    ASSERT_EQ(lines.size(), 6u);
    // The sixth line starts and ends at the view's bottom-right corner.
    EXPECT_EQ(lines[5].points[0], (ZUBPoint{435, 327})); // the last one is a point at the corner
    EXPECT_EQ(lines[5].points[1], (ZUBPoint{435, 327}));
}
