// The toolkit-neutral controls against fakes of their peer and drawing surface.

#include "GuiFakes.h"
#include "ZUBAnimKnob.h"
#include "ZUBCustomControl.h"
#include "ZUBGuiGlobals.h"
#include "ZUBHorizontalSwitch.h"
#include "ZUBKickButton.h"
#include "ZUBOnOffButton.h"
#include "ZUBTextEditControl.h"
#include "ZUBTextLabel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace zubtest;

namespace {

// Left mouse button bit of the engine's button word; tests combine it with the modifier bits.
constexpr uint32_t kLeft = kZUBLeftButton;
// A 70 x 70 square (38..108 by 69..139), the same size as one cell of the 1190 x 1260 film strip
// below, so a blit's destination can be compared with it directly.
constexpr ZUBRect kKnobRect{38, 69, 108, 139};

// When a control was deleted, and the peer it still had then.
struct ControlEnd
{
    // Set by the EndWatched destructor, so the test can tell that deleting something else also
    // deleted the control.
    bool ended = false;
    // What getPeer answered inside the destructor; nullptr means the control's link had been
    // cleared before its deletion began.
    ZUBEngineView* peerAtEnd = nullptr;
};

// Wraps any control type and writes into a ControlEnd when deleted. The derived destructor runs
// before the control's own, so it sees the peer exactly as it was when deletion started.
template <typename Control> class EndWatched : public Control
{
public:
    // The first argument is the record to write; every other argument goes unchanged to the
    // wrapped control's constructor. The record must outlive the object.
    template <typename... Args>
    explicit EndWatched(ControlEnd* end, Args&&... args) : Control(std::forward<Args>(args)...), end(end)
    {
    }
    ~EndWatched() override
    {
        end->ended = true;
        end->peerAtEnd = this->getPeer();
    }

private:
    // Not owned; it points at a ControlEnd held by the test.
    ControlEnd* end;
};

// A peer that notes every call it gets, by name, and does nothing else. It owns no control.
class NotingPeer : public ZUBEngineTextEdit
{
public:
    NotingPeer() : ZUBEngineTextEdit(nullptr) {}

    void invalidate() override { note("invalidate"); }
    void notifyValueChanged() override { note("notifyValueChanged"); }
    void notifyBeginEdit() override { note("notifyBeginEdit"); }
    void notifyEndEdit() override { note("notifyEndEdit"); }
    void setTooltip(const char*) override { note("setTooltip"); }
    void setBackColour(const ZUBColour&) override { note("setBackColour"); }
    void setValue(double) override { note("setValue"); }
    void setViewSize(const ZUBRect&) override { note("setViewSize"); }
    // The comma operator notes the call first and then answers true, so a control asking sees an
    // attached peer.
    bool isAttached() override { return note("isAttached"), true; }
    ZUBOffscreenContext* createOffscreenContext(double, double) override
    {
        // Notes the call and answers no context, so no drawing surface is ever handed out.
        return note("createOffscreenContext"), nullptr;
    }
    void setTag(int32_t) override { note("setTag"); }
    int32_t getTag() override { return note("getTag"), 0; }
    void setMouseableArea(const ZUBRect&) override { note("setMouseableArea"); }
    void setCursor(int32_t) override { note("setCursor"); }
    void setText(const char*) override { note("setText"); }
    void setFont(ZUBFont*) override { note("setFont"); }
    void setFontColour(const ZUBColour&) override { note("setFontColour"); }
    void takeFocus() override { note("takeFocus"); }
    void reservedStyle16() override { note("reservedStyle16"); }
    bool reservedStyle17() override { return note("reservedStyle17"), false; }
    void setExtraColour1(const ZUBColour&) override { note("setExtraColour1"); }
    void setExtraColour2(const ZUBColour&) override { note("setExtraColour2"); }
    void setExtraColour3(const ZUBColour&) override { note("setExtraColour3"); }
    void setExtraColour4(const ZUBColour&) override { note("setExtraColour4"); }
    void setExtraWidth(double) override { note("setExtraWidth"); }
    void setExtraOffset(const ZUBPoint&) override { note("setExtraOffset"); }
    void reservedStyle24() override { note("reservedStyle24"); }
    void setStyle(int32_t) override { note("setStyle"); }

    // Names in the order the calls arrived. Tests clear it just before the action they watch, so
    // setup calls do not count.
    std::vector<std::string> calls;

private:
    void note(const char* call) { calls.emplace_back(call); }
};

} // namespace

// Each listed tag starts at its parameter's default. Tags 1 to 3 give 0.25, tags 0, 4 and 5 give
// 0.5, and 6, 7, 12 and -3 give 0.0.
TEST(BaseControl, ConstructionTakesTheParameterDefault)
{
    struct Case
    {
        int32_t tag;
        double value;
    };
    for (const Case c : {Case{0, 0.5}, Case{1, 0.25}, Case{2, 0.25}, Case{3, 0.25}, Case{4, 0.5},
                         Case{5, 0.5}, Case{6, 0.0}, Case{7, 0.0}, Case{12, 0.0}, Case{-3, 0.0}}) {
        // A plain control with no bitmap: its mouseable area is its rectangle, it asks for host
        // clicks, it is not editing and it has no peer until one is set.
        ZUBBaseControl control(ZUBRect{1, 2, 30, 40}, c.tag, nullptr, kZUBKindPlain);
        EXPECT_DOUBLE_EQ(control.getValue(), c.value) << "tag " << c.tag;
        EXPECT_DOUBLE_EQ(control.getDefaultValue(), c.value) << "tag " << c.tag;
        EXPECT_EQ(control.getMouseableArea(), (ZUBRect{1, 2, 30, 40}));
        EXPECT_TRUE(control.wantsHostClicks());
        EXPECT_FALSE(control.isEditing());
        EXPECT_EQ(control.getPeer(), nullptr);

        // A self-drawn control starts at the same value, but its default is its own: 0.5.
        ZUBCustomControl custom(ZUBRect{1, 2, 30, 40}, c.tag);
        EXPECT_EQ(custom.getKind(), kZUBKindCustom);
        EXPECT_DOUBLE_EQ(custom.getValue(), c.value) << "tag " << c.tag;
        EXPECT_DOUBLE_EQ(custom.getDefaultValue(), 0.5) << "tag " << c.tag;
        // Changing the default leaves the current value alone; the next line checks this.
        custom.setDefaultValue(0.75);
        EXPECT_DOUBLE_EQ(custom.getDefaultValue(), 0.75);
        EXPECT_DOUBLE_EQ(custom.getValue(), c.value) << "the value stays";
    }
}

TEST(BaseControl, SetValueClampsIgnoresNaNAndIsIgnoredWhileEditing)
{
    // Peered gives the control a fake peer, reachable as view, which records what the control
    // sends it.
    Peered<ZUBBaseControl> c(ZUBRect{0, 0, 10, 10}, 2, nullptr, kZUBKindPlain);
    // Out-of-range values are clamped into 0..1: 1.7 becomes 1.0 and -0.2 becomes 0.0. A NaN is
    // dropped, so the value stays 0.0.
    c->setValue(1.7);
    EXPECT_DOUBLE_EQ(c->getValue(), 1.0);
    c->setValue(-0.2);
    EXPECT_DOUBLE_EQ(c->getValue(), 0.0);
    c->setValue(std::nan(""));
    EXPECT_DOUBLE_EQ(c->getValue(), 0.0);
    c->setValue(0.3);
    // While an edit is open, setValue is ignored, so 0.9 never replaces 0.3.
    c->beginEdit();
    c->setValue(0.9);
    EXPECT_DOUBLE_EQ(c->getValue(), 0.3);
    c->endEdit();
    // The peer heard only the three values that were accepted; the NaN and the 0.9 sent during the
    // edit never reached it.
    EXPECT_EQ(c.view.values, (std::vector<double>{1.0, 0.0, 0.3}));
}

TEST(BaseControl, NegativeTagAndNullBitmapChangeNothing)
{
    FakeBitmap bitmap(10, 10); // outlives the control, which lets go of it
    Peered<ZUBBaseControl> c(ZUBRect{0, 0, 10, 10}, 5, nullptr, kZUBKindPlain);
    // A negative tag is refused. The control keeps 5, and the peer's tag reads -100 rather than
    // -4.
    c->setTag(-4);
    EXPECT_EQ(c->getTag(), 5);
    EXPECT_EQ(c.view.tag, -100);
    c->setTag(9);
    EXPECT_EQ(c->getTag(), 9);
    EXPECT_EQ(c.view.tag, 9);
    // A null bitmap is ignored, so the bitmap set just before stays in place.
    c->setBitmap(&bitmap);
    c->setBitmap(nullptr);
    EXPECT_EQ(c->getBitmap(), &bitmap);
}

TEST(BaseControl, TooltipIsCutAt511BytesWithoutSplittingACharacter)
{
    Peered<ZUBBaseControl> c(ZUBRect{0, 0, 10, 10}, 0, nullptr, kZUBKindPlain);
    c->setTooltip(nullptr); // no buffer yet: nothing
    EXPECT_EQ(c->getTooltip(), nullptr);

    // 600 bytes are cut to 511, both in the control's copy and in what the peer receives.
    c->setTooltip(std::string(600, 'x').c_str());
    EXPECT_EQ(std::string(c->getTooltip()), std::string(511, 'x'));
    EXPECT_EQ(c.view.tooltip.size(), 511u);

    // 510 ASCII bytes, then a 3-byte EN DASH that does not fit: it is dropped whole.
    const std::string dashed = std::string(510, 'y') + "\xE2\x80\x93" + "z";
    c->setTooltip(dashed.c_str());
    EXPECT_EQ(std::string(c->getTooltip()), std::string(510, 'y'));

    // Once a buffer exists, a null tooltip empties it and sends the empty text on to the peer.
    c->setTooltip(nullptr);
    EXPECT_STREQ(c->getTooltip(), "");
    EXPECT_EQ(c.view.tooltip, "");
}

TEST(BaseControl, ViewSizeAndScaleSizeReachThePeer)
{
    Peered<ZUBBaseControl> c(ZUBRect{10, 20, 40, 30}, 0, nullptr, kZUBKindPlain);
    // The new size reaches the peer as both its view size and its mouseable area.
    c->setViewSize(ZUBRect{5, 6, 7, 8});
    EXPECT_EQ(c.view.size, (ZUBRect{5, 6, 7, 8}));
    EXPECT_EQ(c.view.area, (ZUBRect{5, 6, 7, 8}));
    c->scaleSize(2.0); // current corner, twice the construction size
    // The construction size is 30 x 10; doubled, that is 60 x 20. Measured from the current corner
    // (5, 6), this gives (5, 6, 65, 26).
    EXPECT_EQ(c->getViewRect(), (ZUBRect{5, 6, 65, 26}));
    EXPECT_EQ(c->getMouseableArea(), (ZUBRect{5, 6, 65, 26}));
}

TEST(BaseControl, DestroyingTheViewDeletesTheControlAndItsDestructorLeavesThePeerAlone)
{
    // Through the view: the control goes with it, and its link to the view is gone before it
    // goes, so nothing the control does on its way out can reach a view half destroyed.
    ControlEnd end;
    auto* control = new EndWatched<ZUBKickButton>(&end, ZUBRect{0, 0, 1, 1}, 1, nullptr);
    // Deleting the fake view must delete the control it was given, and must clear the control's
    // peer first.
    delete new FakeView(control);
    EXPECT_TRUE(end.ended) << "the control outlived its view";
    EXPECT_EQ(end.peerAtEnd, nullptr) << "the control still had its view as it was deleted";

    // The controls' own destructors, each control in the middle of an edit with a tooltip and a
    // live peer: the peer hears nothing.
    FakeBitmap bitmap(64, 232);
    // The font is heap-allocated because it is reference counted. The label takes its own
    // reference, and the test drops its reference at the end.
    auto* font = new FakeFont("Arial", 12.0);
    auto* label = new ZUBTextLabel(ZUBRect{0, 0, 80, 16}, 12, kZUBAlignLeft);
    label->setFont(font);
    // Each kind of control is built on the heap and deleted in the loop below, once per kind.
    const std::pair<const char*, ZUBBaseControl*> controls[] = {
        {"kick button", new ZUBKickButton(ZUBRect{0, 0, 64, 20}, 14, &bitmap)},
        {"on/off button", new ZUBOnOffButton(ZUBRect{0, 0, 64, 116}, 7, &bitmap)},
        {"knob", new ZUBAnimKnob(kKnobRect, 2, &bitmap, 301, 17)},
        {"switch", new ZUBHorizontalSwitch(ZUBRect{0, 0, 90, 20}, 6, 3, 0.5)},
        {"label", label},
        {"text field", new ZUBTextEditControl(ZUBRect{0, 0, 80, 16}, 12, kZUBAlignLeft)},
        {"self-drawn", new ZUBCustomControl(ZUBRect{0, 0, 30, 30}, 3)},
    };
    for (const auto& [kind, control] : controls) {
        NotingPeer peer;
        // The peer lives on the stack inside the loop, so the control must not reach it after it
        // is deleted.
        control->setPeer(&peer);
        control->setTooltip("a tip");
        control->beginEdit();
        // Calls made while setting up the tooltip and the edit are forgotten here, so only the
        // destructor's calls would show.
        peer.calls.clear();
        delete control;
        EXPECT_EQ(peer.calls, std::vector<std::string>{}) << kind << ": its destructor called the peer";
    }
    // Drops the test's own reference once the label, the font's other holder, has been deleted.
    font->forget();
}

TEST(OnOffButton, DrawsTheHalfOfTheBitmapForItsState)
{
    // 64 x 232 holds two 116-pixel-high halves, one for each state of the 64 x 116 button.
    FakeBitmap bitmap(64, 232);
    Peered<ZUBOnOffButton> button(ZUBRect{186, 202, 250, 318}, 7, &bitmap);
    struct Case
    {
        double value;
        double y;
    };
    // Values below 0.5 take the top half (y 0); 0.5 and above take the bottom half (y 116).
    for (const Case c : {Case{0.0, 0.0}, Case{0.49, 0.0}, Case{0.5, 116.0}, Case{1.0, 116.0}}) {
        button->setValue(c.value);
        FakeDrawContext ctx;
        button->draw(&ctx);
        ASSERT_EQ(ctx.blits.size(), 1u);
        EXPECT_EQ(ctx.blits[0].offset, (ZUBPoint{0, c.y})) << c.value;
        EXPECT_EQ(ctx.blits[0].dest, (ZUBRect{186, 202, 250, 318}));
        EXPECT_FLOAT_EQ(ctx.blits[0].alpha, 1.0f);
    }
}

TEST(OnOffButton, ClicksToggleResetAndIgnoreOtherButtons)
{
    FakeBitmap bitmap(64, 232);
    Peered<ZUBOnOffButton> button(ZUBRect{0, 0, 64, 116}, 7, &bitmap);
    // The right button is not handled and reports nothing.
    EXPECT_EQ(button->onMouseDown(ZUBPoint{5, 5}, kZUBRightButton), kZUBMouseNotHandled);
    EXPECT_TRUE(button.view.reports.empty());

    // Each left press toggles the value and reports it: 0 becomes 1.0. Shift does not change this,
    // so the second press toggles back to 0.0.
    EXPECT_EQ(button->onMouseDown(ZUBPoint{5, 5}, kLeft), kZUBMouseHandledNoFollow);
    EXPECT_EQ(button->onMouseDown(ZUBPoint{5, 5}, kLeft | kZUBShift), kZUBMouseHandledNoFollow);
    EXPECT_EQ(button.view.reports, (std::vector<std::pair<int32_t, double>>{{7, 1.0}, {7, 0.0}}));
    EXPECT_FALSE(button->isEditing());

    button->setValue(1.0);
    button->setDefaultValue(0.0);
    button.view.reports.clear();
    // Control or Alt reset the button to its default instead of toggling. Starting from 1.0 with a
    // default of 0.0, both presses report 0.0.
    EXPECT_EQ(button->onMouseDown(ZUBPoint{5, 5}, kLeft | kZUBControl), kZUBMouseHandledNoFollow);
    EXPECT_EQ(button->onMouseDown(ZUBPoint{5, 5}, kLeft | kZUBAlt), kZUBMouseHandledNoFollow);
    EXPECT_EQ(button.view.reports, (std::vector<std::pair<int32_t, double>>{{7, 0.0}, {7, 0.0}}));
    EXPECT_FALSE(button->isEditing());
}

TEST(OnOffButton, WheelAwaySwitchesOffTowardsSwitchesOn)
{
    struct Case
    {
        double start;
        float distance;
        double after;
    };
    // Positive distances switch the button off and negative ones switch it on, whatever the start.
    // A distance of 0.05 either way leaves the value as it was.
    for (const Case c : {Case{1.0, 1.0f, 0.0}, Case{1.0, -1.0f, 1.0}, Case{0.0, -1.0f, 1.0},
                         Case{0.0, 1.0f, 0.0}, Case{1.0, 0.05f, 1.0}, Case{0.0, -0.05f, 0.0}}) {
        Peered<ZUBOnOffButton> button(ZUBRect{0, 0, 64, 116}, 7, nullptr);
        button->setValue(c.start);
        EXPECT_TRUE(button->onWheel(ZUBPoint{}, c.distance, 0));
        EXPECT_DOUBLE_EQ(button->getValue(), c.after) << c.start << " " << c.distance;
        EXPECT_EQ(button.view.reports.size(), 1u); // reported even when unchanged
    }
}

TEST(KickButton, PressIsReportedOnceAndFramesFollowHoverAndPress)
{
    // 225 x 60 holds three 20-pixel-high frames: idle at y 0, hovered at y 20 and pressed at y 40.
    FakeBitmap bitmap(225, 60);
    Peered<ZUBKickButton> button(ZUBRect{105, 191, 330, 211}, 14, &bitmap);
    EXPECT_DOUBLE_EQ(button->getValue(), 0.0);
    // Draws into a fresh context and answers the first blit's y; at() throws if nothing was drawn.
    auto frameY = [&] {
        FakeDrawContext ctx;
        button->draw(&ctx);
        return ctx.blits.at(0).offset.y;
    };
    EXPECT_EQ(frameY(), 0.0);
    button->onMouseEntered(ZUBPoint{}, 0);
    EXPECT_EQ(frameY(), 20.0);
    // A right press is taken, so the host does not act on it, but it is not followed and reports
    // nothing.
    EXPECT_EQ(button->onMouseDown(ZUBPoint{}, kZUBRightButton), kZUBMouseHandledNoFollow);
    EXPECT_TRUE(button.view.reports.empty());
    // A left press is followed until release and reports 1.0 once. The release sets the value back
    // to 0 without reporting again, as the single entry on 308 shows.
    EXPECT_EQ(button->onMouseDown(ZUBPoint{}, kLeft), kZUBMouseHandled);
    EXPECT_EQ(frameY(), 40.0);
    EXPECT_EQ(button->onMouseUp(ZUBPoint{}, 0), kZUBMouseHandled);
    EXPECT_DOUBLE_EQ(button->getValue(), 0.0);
    EXPECT_EQ(frameY(), 20.0);
    button->onMouseExited(ZUBPoint{}, 0);
    EXPECT_EQ(frameY(), 0.0);
    EXPECT_EQ(button.view.reports, (std::vector<std::pair<int32_t, double>>{{14, 1.0}}));

    // Without a bitmap, draw blits nothing.
    ZUBKickButton bare(ZUBRect{0, 0, 10, 10}, 1, nullptr);
    FakeDrawContext ctx;
    bare.draw(&ctx);
    EXPECT_TRUE(ctx.blits.empty());
}

TEST(AnimKnob, FilmStripFrameForTheValue)
{
    // There are 301 frames in 17 columns, so each column holds ceil(301 / 17) = 18 frames. Each
    // cell is 1190 / 17 = 70 wide and 1260 / 18 = 70 high.
    FakeBitmap strip(1190, 1260); // 17 x 18 cells of 70 x 70
    Peered<ZUBAnimKnob> knob(kKnobRect, 2, &strip, 301, 17);
    EXPECT_EQ(knob->getFrameWidth(), 70);
    EXPECT_EQ(knob->getFrameHeight(), 70);
    EXPECT_EQ(knob->getFramesPerColumn(), 18);
    struct Case
    {
        double value;
        int column;
        int row;
    };
    // The frame index is value x 300, and frames run down each column first. For 0.5 the index is
    // 150: column 150 / 18 = 8, row 150 - 144 = 6. For 1.0 the index is 300: column 16, row 12.
    // For 18 / 300 the index is 18: the top of column 1.
    for (const Case c : {Case{0.0, 0, 0}, Case{0.5, 8, 6}, Case{1.0, 16, 12}, Case{1.0 / 300, 0, 1},
                         Case{18.0 / 300, 1, 0}}) {
        knob->setValue(c.value);
        FakeDrawContext ctx;
        knob->draw(&ctx);
        ASSERT_EQ(ctx.blits.size(), 1u);
        EXPECT_EQ(ctx.blits[0].offset, (ZUBPoint{c.column * 70.0, c.row * 70.0})) << c.value;
        EXPECT_EQ(ctx.blits[0].dest, kKnobRect);
    }

    FakeBitmap small(935, 990);
    ZUBAnimKnob smallKnob(ZUBRect{118, 151, 173, 206}, 5, &small, 301, 17);
    // The same layout on a 935 x 990 image gives 935 / 17 = 55 and 990 / 18 = 55.
    EXPECT_EQ(smallKnob.getFrameWidth(), 55);
    EXPECT_EQ(smallKnob.getFrameHeight(), 55);

    ZUBAnimKnob bare(kKnobRect, 2, nullptr, 301, 17);
    FakeDrawContext ctx;
    bare.draw(&ctx);
    EXPECT_TRUE(ctx.blits.empty());
    // With no bitmap, the frame height comes from the rectangle: 139 - 69 = 70.
    EXPECT_EQ(bare.getFrameHeight(), 70); // from the rectangle
}

TEST(AnimKnob, WheelStepFollowsTheParameterSteps)
{
    // The wheel step depends on the tag: 0.001 for tags 2 and 30, and 1.0 for tag 7.
    EXPECT_DOUBLE_EQ(ZUBAnimKnob(kKnobRect, 2, nullptr, 301, 17).getWheelStep(), 0.001);
    EXPECT_DOUBLE_EQ(ZUBAnimKnob(kKnobRect, 7, nullptr, 301, 17).getWheelStep(), 1.0);
    EXPECT_DOUBLE_EQ(ZUBAnimKnob(kKnobRect, 30, nullptr, 301, 17).getWheelStep(), 0.001);
}

namespace {
// A linear drag of a knob starting at value 0 from `start`, through the given moves.
struct Drag
{
    // A point inside kKnobRect. move offsets are taken from this point each time, not added to the
    // last move.
    ZUBPoint start{70, 100};
    // Tag 6, whose parameter default is 0.0, so every drag starts at value 0.
    Peered<ZUBAnimKnob> knob{kKnobRect, 6, nullptr, 301, 17};

    void press(uint32_t buttons) { EXPECT_EQ(knob->onMouseDown(start, buttons), kZUBMouseHandled); }
    double move(double dx, double dy, uint32_t buttons)
    {
        // The position is always the start plus the offset, and the value after the move is
        // returned.
        EXPECT_EQ(knob->onMouseMoved(ZUBPoint{start.x + dx, start.y + dy}, buttons), kZUBMouseHandled);
        return knob->getValue();
    }
};
} // namespace

TEST(AnimKnob, LinearDragCoversTheRangeIn300PixelsOr1500WithShift)
{
    struct Case
    {
        uint32_t buttons;
        double dx, dy;
        double value;
    };
    // 300 pixels cover the whole range, and horizontal and vertical distances add up: 150 right
    // plus 150 up gives 1.0, and 150 up gives 0.5. Moving left 40 clamps to 0; moving up 900
    // clamps to 1. With Shift the span is 1500, so 300 up gives 0.2 and 750 right gives 0.5.
    for (const Case c : {Case{kLeft, 0, -300, 1.0}, Case{kLeft, 300, 0, 1.0}, Case{kLeft, 150, -150, 1.0},
                         Case{kLeft, 0, -150, 0.5}, Case{kLeft, -40, 0, 0.0}, Case{kLeft, 0, -900, 1.0},
                         Case{kLeft | kZUBShift, 0, -1500, 1.0}, Case{kLeft | kZUBShift, 0, -300, 0.2},
                         Case{kLeft | kZUBShift, 750, 0, 0.5}}) {
        Drag d;
        ASSERT_DOUBLE_EQ(d.knob->getValue(), 0.0);
        d.press(c.buttons);
        EXPECT_TRUE(d.knob->isEditing());
        EXPECT_NEAR(d.move(c.dx, c.dy, c.buttons), c.value, 1e-12) << c.dx << "," << c.dy << " " << c.buttons;
        // The release closes the edit the press opened.
        d.knob->onMouseUp(ZUBPoint{}, 0);
        EXPECT_FALSE(d.knob->isEditing());
    }
}

TEST(AnimKnob, ShiftChangedMidDragDoesNotJump)
{
    Drag d;
    d.press(kLeft);
    // 60 pixels at 1/300 per pixel gives 0.2.
    const double before = d.move(0, -60, kLeft); // 0.2
    EXPECT_NEAR(before, 0.2, 1e-12);
    // Pressing Shift at the same point re-anchors the drag, so the value does not jump.
    EXPECT_NEAR(d.move(0, -60, kLeft | kZUBShift), before, 1e-12); // pressing Shift: no jump
    // 150 more pixels at 1/1500 per pixel add 0.1.
    EXPECT_NEAR(d.move(0, -210, kLeft | kZUBShift), 0.2 + 150.0 / 1500, 1e-12);
    const double fine = d.knob->getValue();
    EXPECT_NEAR(d.move(0, -210, kLeft), fine, 1e-12); // releasing it: no jump
    // After Shift is released, 30 more pixels at 1/300 per pixel add another 0.1.
    EXPECT_NEAR(d.move(0, -240, kLeft), fine + 30.0 / 300, 1e-12);
}

TEST(AnimKnob, ResetClicksReportTheDefaultOnceWithoutADrag)
{
    // A double click, Control or Alt each reset the knob from 0.9 to its default of 0.5. Each is
    // handled without a drag, reports once and opens no edit.
    for (const uint32_t buttons : {kLeft | kZUBDoubleClick, kLeft | kZUBControl, kLeft | kZUBAlt}) {
        Peered<ZUBAnimKnob> knob(kKnobRect, 2, nullptr, 301, 17);
        knob->setDefaultValue(0.5);
        knob->setValue(0.9);
        EXPECT_EQ(knob->onMouseDown(ZUBPoint{70, 100}, buttons), kZUBMouseHandledNoFollow);
        EXPECT_DOUBLE_EQ(knob->getValue(), 0.5);
        EXPECT_FALSE(knob->isEditing());
        EXPECT_EQ(knob.view.reports, (std::vector<std::pair<int32_t, double>>{{2, 0.5}}));
    }
    Peered<ZUBAnimKnob> knob(kKnobRect, 2, nullptr, 301, 17);
    // The right button neither starts a drag nor moves the knob.
    EXPECT_EQ(knob->onMouseDown(ZUBPoint{70, 100}, kZUBRightButton), kZUBMouseNotHandled);
    EXPECT_EQ(knob->onMouseMoved(ZUBPoint{70, 0}, kZUBRightButton), kZUBMouseNotHandled);
    EXPECT_FALSE(knob->isEditing());
    EXPECT_TRUE(knob.view.reports.empty());
}

TEST(AnimKnob, AutomationDuringADragIsIgnored)
{
    Drag d;
    d.press(kLeft);
    d.move(0, -150, kLeft);
    // Because the drag holds an open edit, the value set from outside is dropped and the value
    // stays 0.5.
    d.knob->setValue(0.9); // a host echo meanwhile
    EXPECT_NEAR(d.knob->getValue(), 0.5, 1e-12);
    // 165 pixels give 0.55, so the drag carries on from its own value and does not resume from
    // 0.9.
    EXPECT_NEAR(d.move(0, -165, kLeft), 0.55, 1e-12);
    d.knob->onMouseUp(ZUBPoint{}, 0);
    // Once the edit is closed by the release, setValue takes effect again.
    d.knob->setValue(0.9);
    EXPECT_DOUBLE_EQ(d.knob->getValue(), 0.9);
}

TEST(AnimKnob, WheelStepsAndReportsEachNotch)
{
    struct Case
    {
        float distance;
        uint32_t buttons;
        double delta;
    };
    // A distance of magnitude 1 or more moves one step in its direction, so 3 counts the same as
    // 1. A smaller distance scales the step: 0.05 gives 0.05 x 0.05. Shift leaves the wheel step
    // unchanged.
    for (const Case c : {Case{1.0f, 0, 0.05}, Case{3.0f, 0, 0.05}, Case{-3.0f, 0, -0.05},
                         Case{0.05f, 0, 0.05 * 0.05}, Case{1.0f, kZUBShift, 0.05}}) {
        Peered<ZUBAnimKnob> knob(kKnobRect, 2, nullptr, 301, 17);
        knob->setWheelStep(0.05);
        knob->setValue(0.5);
        EXPECT_TRUE(knob->onWheel(ZUBPoint{}, c.distance, c.buttons));
        // The tolerance allows for the distance being a float.
        EXPECT_NEAR(knob->getValue(), 0.5 + c.delta, 1e-7) << c.distance;
        EXPECT_EQ(knob.view.reports.size(), 1u);
        EXPECT_FALSE(knob->isEditing());
    }
    Peered<ZUBAnimKnob> knob(kKnobRect, 2, nullptr, 301, 17);
    knob->setWheelStep(0.05);
    // 0.99 + 0.05 is clamped to 1.0.
    knob->setValue(0.99);
    knob->onWheel(ZUBPoint{}, 1.0f, 0);
    EXPECT_DOUBLE_EQ(knob->getValue(), 1.0);
}

TEST(AnimKnob, AngleToValueSweeps270Degrees)
{
    ZUBAnimKnob knob(ZUBRect{0, 0, 70, 70}, 2, nullptr, 301, 17);
    struct Case
    {
        ZUBPoint p;
        double value;
    };
    // Angles are measured about the centre (35, 35), over a 270-degree sweep from the lower left
    // (0) to the lower right (1). Straight up is 0.5; right is 0.5 + 90 / 270 = 5/6 and left is
    // 1/6. Straight down lies in the gap and answers 0.
    for (const Case c : {Case{{35, 0}, 0.5}, Case{{70, 35}, 5.0 / 6}, Case{{0, 35}, 1.0 / 6},
                         Case{{35, 70}, 0.0}, Case{{0, 70}, 0.0}, Case{{70, 70}, 1.0}}) {
        EXPECT_NEAR(knob.angleToValue(c.p), c.value, 1e-9) << c.p.x << "," << c.p.y;
    }
    // A knob too small to have a radius answers the middle, never NaN.
    ZUBAnimKnob tiny(ZUBRect{0, 0, 6, 6}, 2, nullptr, 301, 17);
    EXPECT_DOUBLE_EQ(tiny.angleToValue(ZUBPoint{3, 3}), 0.5);
}

TEST(AnimKnob, CircularDragFollowsTheAngleAndCannotCrossTheGap)
{
    // gKnobMode is global; 1 selects circular dragging, and the test sets it back to 0 at the end
    // so later tests drag linearly.
    gKnobMode = 1;
    Peered<ZUBAnimKnob> knob(ZUBRect{100, 100, 170, 170}, 2, nullptr, 301, 17);
    // In this mode the press itself sets the value from the angle.
    knob->onMouseDown(ZUBPoint{135, 100}, kLeft); // straight up
    EXPECT_NEAR(knob->getValue(), 0.5, 1e-9);
    knob->onMouseMoved(ZUBPoint{170, 135}, kLeft); // right
    EXPECT_NEAR(knob->getValue(), 5.0 / 6, 1e-9);
    knob->onMouseMoved(ZUBPoint{170, 170}, kLeft); // lower right end
    EXPECT_NEAR(knob->getValue(), 1.0, 1e-9);
    knob->onMouseMoved(ZUBPoint{100, 170}, kLeft); // across the gap to the lower left: stays at the top
    EXPECT_NEAR(knob->getValue(), 1.0, 1e-9);
    knob->onMouseUp(ZUBPoint{}, 0);
    gKnobMode = 0;
}

TEST(TextLabel, KeepsReferencesToItsFonts)
{
    // live counts FakeFont objects still alive, and count is the font's reference count.
    int live = 0;
    auto* a = new FakeFont("Arial", 10, &live);
    {
        Peered<ZUBTextLabel> label(ZUBRect{0, 0, 100, 14}, 13, kZUBAlignLeft);
        // A new label starts with the shared gFontLabel.
        EXPECT_EQ(label->getFont(), gFontLabel);
        label->setFont(a);
        // Two references now: the test's and the label's.
        EXPECT_EQ(a->count, 2);
        EXPECT_EQ(label.view.font, a);
        // Setting the font it already holds must not drop its reference.
        label->setFont(a); // the same font again must not free it
        EXPECT_EQ(a->count, 2);
        // A null font is ignored, and the label keeps a.
        label->setFont(nullptr);
        EXPECT_EQ(label->getFont(), a);
    }
    // Destroying the label releases its reference, leaving only the test's.
    EXPECT_EQ(a->count, 1);
    a->forget();
    EXPECT_EQ(live, 0);
}

TEST(TextLabel, TextIsCutAt255BytesAndReachesThePeer)
{
    Peered<ZUBTextLabel> label(ZUBRect{0, 0, 100, 14}, 0, kZUBAlignCentre);
    label->setText(std::string(300, 'a').c_str());
    EXPECT_EQ(std::string(label->getText()), std::string(255, 'a'));
    EXPECT_EQ(label.view.text.size(), 300u); // the peer gets the full text; the toolkit shortens
    label->setText(nullptr);
    EXPECT_STREQ(label->getText(), "");
    // The font colour is stored and passed on to the peer.
    label->setFontColour(makeZUBColour(0x000000ff));
    EXPECT_EQ(label->getFontColour(), makeZUBColour(0x000000ff));
    EXPECT_EQ(label.view.fontColour, makeZUBColour(0x000000ff));
}

TEST(TextLabel, ScaleSizeAlwaysScalesFromTheFirstFont)
{
    int live = 0;
    auto* base = new FakeFont("Arial", 10, &live);
    {
        Peered<ZUBTextLabel> label(ZUBRect{0, 0, 100, 14}, 13, kZUBAlignLeft);
        label->setFont(base);
        base->forget(); // the label holds the only reference now
        // Scales compound from neither the last font nor the last size. 2.0 and then 1.5 give 10 x
        // 1.5 = 15 points, not 30, and the 100 x 14 rectangle becomes 150 x 21.
        label->scaleSize(2.0);
        label->scaleSize(1.5);
        ASSERT_NE(label->getFont(), nullptr);
        EXPECT_STREQ(label->getFont()->getName(), "Arial");
        EXPECT_DOUBLE_EQ(label->getFont()->getSize(), 15.0);
        EXPECT_EQ(label->getViewRect(), (ZUBRect{0, 0, 150, 21}));
        // The peer was given the scaled font.
        EXPECT_EQ(label.view.font, label->getFont());
    }
    EXPECT_EQ(live, 0); // the scaled-from font was released with the label
}

TEST(TextEditControl, EditedTextMovesTheOldTextBack)
{
    Peered<ZUBTextEditControl> edit(ZUBRect{0, 0, 100, 14}, 30, kZUBAlignLeft);
    EXPECT_EQ(edit->getKind(), kZUBKindTextEdit);
    edit->setText("first");
    // The edited text becomes current, the text it replaced becomes the previous text, and the new
    // text is sent to the peer.
    edit->onTextEdited("second");
    EXPECT_STREQ(edit->getText(), "second");
    EXPECT_STREQ(edit->getPreviousText(), "first");
    EXPECT_EQ(edit.view.text, "second");
}
