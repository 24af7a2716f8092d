// The editor window wrappers on the headless backend: the window's size and the band above the
// panel, the size the host may ask for, the idle tick (pointer state, tooltips, hints, the
// periodic whole redraw), the list of open windows and the shared idle over it, closing, and the
// editor view's interfaces.

#include "BindingWindow.h"
#include "CZUBBitmapWrapper.h"
#include "FakePlugFrame.h"
#include "IdleUpdate_ZUB_Handler.h"
#include "ZUBAnimKnob.h"
#include "ZUBFrame.h"
#include "ZUBGuiGlobals.h"
#include "ZUBHarpenfoldEditor.h"
#include "ZUBImageIds.h"
#include "ZUBIndexSpace.h"
#include "ZUBSettings.h"

#include "base/source/updatehandler.h"
#include "vstgui/CFrame.h"
#include "vstgui/CViewContainer.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

using namespace zubtest;
using namespace VSTGUI;
using Steinberg::IPtr;
using Steinberg::ViewRect;
using Window = IPtr<BindingWindow>;

namespace {

// Fixture shared by every test here: it resets the headless backend and turns hints on before each
// test, and afterwards requires gOpenEditors to be empty, so each test must close or release every
// window it opens.
class EditorWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts from the backend's reset state rather than from whatever timers, time
        // or windows an earlier test left behind.
        Headless::reset();
        // The tooltip tests rely on hints being on; the hints tests and the "hints off" case
        // switch them off themselves.
        gHintsEnabled = 1;
    }
    // A window still listed here would keep getting shared ticks in the next test, so a leak is
    // reported at once.
    void TearDown() override { EXPECT_TRUE(gOpenEditors.empty()) << "a test left a window open"; }
};

// Centre of the Decay knob and of its value label, in window pixels; both have tooltips.
const CPoint kOnDecayKnob = BindingWindow::atPanel(73, 104);
// atPanel turns a point given on the panel into a window point, so these constants stay right
// whatever the band above the panel adds.
const CPoint kOnDecayLabel = BindingWindow::atPanel(76, 146);
// Compared byte for byte with getTooltipText, including the line break after each of the two
// lines.
constexpr char kDecayTooltip[] = "Decay:\nSets the reverberation decay time.\n";

// Ticks the window until its tooltip shows (at most `limit` ticks); the tick it showed at, or
// none. tickAction runs before each tick.
std::optional<int> ticksUntilTooltip(BindingWindow& w, int limit,
                                     const std::function<void(int)>& tickAction = {})
{
    // Counting from 1 makes the result the number of ticks taken: a tooltip that appears during
    // the 16th onIdle returns 16.
    for (int t = 1; t <= limit; ++t) {
        // The action runs before the tick, so a pointer move made at tick t is already seen by
        // that same onIdle.
        if (tickAction)
            tickAction(t);
        w.onIdle();
        // The loop stops at the first tick that shows a tooltip, so later ticks cannot alter the
        // returned number.
        if (w.window()->isTooltipVisible())
            return t;
    }
    // Returned when `limit` ticks pass with no tooltip; tests that expect no tooltip check this
    // with EXPECT_FALSE.
    return std::nullopt;
}

} // namespace

// The window is 435 by 379 pixels. The root container starts at y 52, so a 52-pixel band sits
// above a 327-pixel panel.
TEST_F(EditorWindow, IsThePanelWithTheBandAboveIt)
{
    Window w = makeBindingWindow();
    ViewRect size;
    w->getSize(&size);
    EXPECT_EQ(size.getWidth(), 435);
    EXPECT_EQ(size.getHeight(), 379);
    // With no window open, createViewContainer returns null.
    EXPECT_EQ(w->createViewContainer(ZUBRect{0, 0, 10, 10}), nullptr) << "closed";

    ASSERT_TRUE(w->openHeadless());
    HeadlessWindow* hw = w->window();
    ASSERT_NE(hw, nullptr);
    EXPECT_EQ(hw->getWidth(), 435);
    EXPECT_EQ(hw->getHeight(), 379);
    // On the headless backend, the platform window pointer is the HeadlessWindow object itself.
    EXPECT_EQ(w->getPlatformWindow(), static_cast<void*>(hw));
    EXPECT_EQ(w->getEditorRect(), (ZUBRect{0, 0, 435, 379}));
    ASSERT_NE(w->getRootContainer(), nullptr);
    // The mouseable area matches the view rect, so pointer events in the band above y 52 never
    // reach the panel's views.
    EXPECT_EQ(w->getRootContainer()->getViewSize(), CRect(0, 52, 435, 379));
    EXPECT_EQ(w->getRootContainer()->getMouseableArea(), CRect(0, 52, 435, 379));

    // The band stays the frame's grey; the panel's art starts below it.
    hw->redraw();
    // y 20 lies inside the band; y 80 lies inside the panel, whose art must differ from the band
    // colour.
    const CColor band = hw->getPixel(200, 20);
    EXPECT_EQ(band, CColor(0x1e, 0x1e, 0x1e, 0xff));
    EXPECT_NE(hw->getPixel(200, 80), band);

    auto* panel = static_cast<ZUBHarpenfoldEditor*>(w->getEditor());
    EXPECT_TRUE(w->hasViewContainer(panel->getFrontContainer()));
    // Only the front container is attached at first; the rear one is added only when the rear face
    // is shown.
    EXPECT_FALSE(w->hasViewContainer(panel->getRearContainer())) << "the rear face waits for 81";
    // Closing detaches the panel's containers and clears the platform window, as the next two
    // checks show.
    w->close();
    EXPECT_FALSE(w->hasViewContainer(panel->getFrontContainer()));
    EXPECT_EQ(w->getPlatformWindow(), nullptr);
}

// The window never resizes: every request is rewritten to 435 by 379 from its own origin and
// answered kResultTrue.
TEST_F(EditorWindow, AnswersEverySizeRequestWithTheFixedSize)
{
    Window w = makeBindingWindow();
    struct Case
    {
        ViewRect asked;
        ViewRect answered;
    };
    // The extreme int32 values check that adding the fixed size to an origin never overflows.
    constexpr int32_t kLow = std::numeric_limits<int32_t>::min();
    constexpr int32_t kHigh = std::numeric_limits<int32_t>::max();
    // Worked rows: {5, 5, 440, 100} gives right 5 + 435 = 440 and bottom 5 + 379 = 384. {-10, -10,
    // ...} gives -10 + 435 = 425 and -10 + 379 = 369. A negative width such as -50 is also
    // replaced by the fixed size.
    const Case cases[] = {
        {{0, 0, 600, 500}, {0, 0, 435, 379}},
        {{10, 20, 445, 399}, {10, 20, 445, 399}},
        {{0, 0, 100, 100}, {0, 0, 435, 379}},
        {{5, 5, 440, 100}, {5, 5, 440, 384}},
        {{-10, -10, 425, 369}, {-10, -10, 425, 369}},
        {{0, 0, -50, 0}, {0, 0, 435, 379}},
        // Sizes exact for any rectangle; an origin without room for the size moves to 0, 0.
        {{kLow, kLow, kHigh, kHigh}, {kLow, kLow, kLow + 435, kLow + 379}},
        {{kHigh, kHigh, kLow + 434, kLow + 378}, {0, 0, 435, 379}},
        {{kHigh - 435, kHigh - 379, kHigh, kHigh}, {kHigh - 435, kHigh - 379, kHigh, kHigh}},
    };
    for (const Case& c : cases) {
        ViewRect r = c.asked;
        // The answer is true even when the rectangle was changed; the caller must read back the
        // rewritten rect.
        EXPECT_EQ(w->checkSizeConstraint(&r), Steinberg::kResultTrue);
        EXPECT_EQ(r.left, c.answered.left);
        EXPECT_EQ(r.top, c.answered.top);
        EXPECT_EQ(r.right, c.answered.right) << c.asked.right;
        EXPECT_EQ(r.bottom, c.answered.bottom) << c.asked.bottom;
    }
    // A null rect is the only request turned away.
    EXPECT_EQ(w->checkSizeConstraint(nullptr), Steinberg::kInvalidArgument);
    // The host is told the view cannot be resized by dragging.
    EXPECT_EQ(w->canResize(), Steinberg::kResultFalse);
}

// A tooltip shows on the 16th still tick after the pointer arrives. A move of at most 1 pixel on
// each axis keeps the count, while a 2-pixel move at tick 8 restarts it, so the tooltip shows at 8
// + 16 = 24.
TEST_F(EditorWindow, ShowsATooltipAfterSixteenStillTicksAndRestartsOnlyForMovesAboveOnePixel)
{
    struct Case
    {
        const char* what;
        // Ticks are counted from 1, so 0 never matches and the pointer stays still.
        int moveAtTick; // 0: no move
        CPoint move;
        int showsAtTick;
    };
    const Case cases[] = {
        {"still pointer", 0, CPoint(), 16},
        {"1 pixel right keeps the count", 8, CPoint(1, 0), 16},
        {"1 pixel up and left keeps the count", 8, CPoint(-1, -1), 16},
        {"2 pixels right restart it", 8, CPoint(2, 0), 24},
        {"2 pixels down restart it", 8, CPoint(0, 2), 24},
    };
    for (const Case& c : cases) {
        // A fresh window per case keeps the hover count from carrying over between cases.
        Window w = makeBindingWindow();
        ASSERT_TRUE(w->openHeadless());
        HeadlessWindow* hw = w->window();
        hw->mouseMoved(kOnDecayKnob);
        // This arrival tick is not one of the 16 counted ticks.
        w->onIdle(); // the pointer arrives over the knob: the wait begins
        CPoint at = kOnDecayKnob;
        const auto shown = ticksUntilTooltip(*w, 40, [&](int t) {
            if (t == c.moveAtTick) {
                // Moves are added to the running position, so the tooltip rect check below uses
                // the pointer's final place.
                at = CPoint(at.x + c.move.x, at.y + c.move.y);
                hw->mouseMoved(at);
            }
        });
        ASSERT_TRUE(shown) << c.what;
        EXPECT_EQ(*shown, c.showsAtTick) << c.what;
        EXPECT_EQ(hw->getTooltipText(), kDecayTooltip) << c.what;
        // The tooltip rect is anchored at the pointer's last position and is 25 by 15 pixels.
        EXPECT_EQ(hw->getTooltipRect(), CRect(at.x, at.y, at.x + 25, at.y + 15)) << c.what;
        EXPECT_EQ(hw->getTooltipShowCount(), 1u) << c.what;
        // Shown once: nothing more while the pointer stays.
        for (int t = 0; t < 40; ++t)
            w->onIdle();
        // After 40 more still ticks the count is still 1: each wait shows the tooltip once.
        EXPECT_EQ(hw->getTooltipShowCount(), 1u) << c.what;
        w->close();
    }
}

// Once the tooltip shows, a single left or right button, hints off or the pointer leaving hides it
// on the next tick. Both buttons together, Shift or a size-request hold leave it up. No case shows
// it a second time.
TEST_F(EditorWindow, HeldButtonsHintsAndLeavingHideTheTooltip)
{
    struct Case
    {
        const char* what;
        std::function<void(BindingWindow&, HeadlessWindow&)> afterShown;
        bool hidden;     // on the next tick
        bool showsAgain; // within 40 more still ticks
    };
    const Case cases[] = {
        {"left button alone",
         [](BindingWindow&, HeadlessWindow& hw) { hw.mouseDown(kOnDecayLabel, kLButton); }, true, false},
        {"right button alone",
         [](BindingWindow&, HeadlessWindow& hw) { hw.mouseDown(kOnDecayLabel, kRButton); }, true, false},
        {"left and right together",
         [](BindingWindow&, HeadlessWindow& hw) { hw.mouseDown(kOnDecayLabel, kLButton | kRButton); }, false,
         false},
        {"Shift held", [](BindingWindow&, HeadlessWindow& hw) { hw.setSystemButtons(kShift); }, false, false},
        {"hints off", [](BindingWindow& w, HeadlessWindow&) { w.setHintsShown(0); }, true, false},
        {"pointer leaves", [](BindingWindow&, HeadlessWindow& hw) { hw.mouseExited(); }, true, false},
        {"size requests held", [](BindingWindow& w, HeadlessWindow&) { w.setResizing(true); }, false, false},
    };
    for (const Case& c : cases) {
        Window w = makeBindingWindow();
        ASSERT_TRUE(w->openHeadless());
        HeadlessWindow& hw = *w->window();
        hw.mouseMoved(kOnDecayLabel);
        w->onIdle();
        // The tooltip must show within exactly 16 ticks of the arrival tick before each case's
        // action runs.
        ASSERT_TRUE(ticksUntilTooltip(*w, 16)) << c.what;
        c.afterShown(*w, hw);
        w->onIdle();
        // Visibility is read after a single tick, so hiding must happen on the tick right after
        // the action.
        EXPECT_EQ(!hw.isTooltipVisible(), c.hidden) << c.what;
        if (c.hidden) {
            // Hiding also sets the hover count back to 0.
            EXPECT_EQ(w->getHoverTicks(), 0u) << c.what;
        }
        for (int t = 0; t < 40; ++t)
            w->onIdle();
        // A show count above 1 would mean the tooltip came back within 40 ticks; no case expects
        // that.
        EXPECT_EQ(hw.getTooltipShowCount() > 1, c.showsAgain) << c.what;
        if (c.hidden && !c.showsAgain) {
            // For the hidden cases the count also stays at 0 through the 40 ticks, so a held
            // button or a pointer outside does not start a new wait.
            EXPECT_EQ(w->getHoverTicks(), 0u) << c.what << ": the count stays at 0";
        }
        w->close();
    }
}

// Hovering a view with no tooltip still uses up the wait: after 60 ticks nothing is shown, the
// wait counts as done, and the hover count stops at 16. Moving onto a view that has a tooltip
// starts a new 16-tick wait.
TEST_F(EditorWindow, AViewWithoutTooltipEndsTheWaitToo)
{
    Window w = makeBindingWindow();
    ASSERT_TRUE(w->openHeadless());
    HeadlessWindow* hw = w->window();
    // Setting this parameter to 1 shows the rear face, whose views the pointer moves over next.
    w->updateParameter(kIndexShowRearPanel, 1.0);
    // The rear face's version label has no tooltip.
    hw->mouseMoved(BindingWindow::atPanel(340, 118));
    w->onIdle();
    EXPECT_FALSE(ticksUntilTooltip(*w, 60));
    // isTooltipShown marks the wait as finished; it does not mean a tooltip is on screen.
    EXPECT_TRUE(w->isTooltipShown()) << "its turn has passed";
    // The count stays at 16 and does not rise to 61, so the finished wait does not keep counting.
    EXPECT_EQ(w->getHoverTicks(), 16u);
    // Onto the rear face's own button, whose tooltip then shows.
    hw->mouseMoved(BindingWindow::atPanel(200, 40));
    // This tick sees the move to a different view and restarts the wait, as the arrival tick does
    // in the other tests.
    w->onIdle();
    EXPECT_EQ(ticksUntilTooltip(*w, 16), 16);
    EXPECT_EQ(hw->getTooltipText(), "Click to open the Front Panel");
    w->close();
}

// getMouseButtons reports only buttons the frame saw pressed inside the window, plus the
// modifiers. A button held only in the system state, or held after the pointer left, reports 0.
TEST_F(EditorWindow, ReportsOnlyButtonsTheFrameSawPressedAndNoneOutside)
{
    struct Case
    {
        const char* what;
        std::function<void(HeadlessWindow&)> act;
        uint32_t buttons;
    };
    // A point on plain background with no control under it, so nothing grabs the press.
    const CPoint inside = BindingWindow::atPanel(200, 20); // the panel's background strip
    // Toolkit flags are translated to the ZUB flags, for example kRButton | kShift becomes
    // kZUBRightButton | kZUBShift.
    const Case cases[] = {
        {"pressed inside", [&](HeadlessWindow& hw) { hw.mouseDown(inside, kLButton); }, kZUBLeftButton},
        {"released", [&](HeadlessWindow& hw) { hw.click(inside, kLButton); }, 0},
        {"right with Shift", [&](HeadlessWindow& hw) { hw.mouseDown(inside, kRButton | kShift); },
         kZUBRightButton | kZUBShift},
        {"held since outside",
         [&](HeadlessWindow& hw) {
             hw.mouseMoved(inside);
             // The system reports the button as down, but the frame never received a press, so 0
             // is expected.
             hw.setSystemButtons(kLButton);
         },
         0},
        {"a modifier alone",
         [&](HeadlessWindow& hw) {
             hw.mouseMoved(inside);
             // A modifier is reported even though no mouse button was pressed.
             hw.setSystemButtons(kControl);
         },
         kZUBControl},
        {"outside with the button held",
         [&](HeadlessWindow& hw) {
             hw.mouseDown(inside, kLButton);
             // After the pointer leaves, even a button pressed inside reports 0.
             hw.mouseExited();
             hw.setSystemButtons(kLButton);
         },
         0},
    };
    for (const Case& c : cases) {
        Window w = makeBindingWindow();
        ASSERT_TRUE(w->openHeadless());
        c.act(*w->window());
        // Button state is read on the tick, so one onIdle is needed before getMouseButtons.
        w->onIdle();
        EXPECT_EQ(w->getMouseButtons(), c.buttons) << c.what;
        w->close();
    }
}

// The frame point 100, 200 comes back unchanged as a ZUBPoint. While size requests are held, the
// pointer still counts as inside and a press is still reported.
TEST_F(EditorWindow, ReportsThePointerInUnzoomedFrameUnits)
{
    Window w = makeBindingWindow();
    ASSERT_TRUE(w->openHeadless());
    w->window()->mouseMoved(CPoint(100, 200));
    w->onIdle();
    EXPECT_EQ(w->getMousePosition(), (ZUBPoint{100, 200}));
    EXPECT_TRUE(w->isMouseInside());
    // Size requests held (an overlay of the preset bar is open): the pointer is still inside.
    w->setResizing(true);
    w->window()->mouseDown(CPoint(100, 200), kLButton);
    w->onIdle();
    EXPECT_TRUE(w->isMouseInside());
    EXPECT_EQ(w->getMouseButtons(), kZUBLeftButton);
    w->setResizing(false);
    w->close();
}

// Closing ends a size-request hold and drops the size recorded during it. A late
// setResizing(false) after reopening applies nothing, and tooltips work again in the new window.
TEST_F(EditorWindow, AHoldOnSizeRequestsEndsWithTheWindow)
{
    Window w = makeBindingWindow();
    ASSERT_TRUE(w->openHeadless());
    w->setResizing(true);
    w->resize(500, 400);
    // The window is closed in the middle of the hold, with a recorded size of 500 by 400.
    w->close();
    EXPECT_FALSE(w->isHoldingSizeRequests());
    // resizes lists only the sizes the window actually applied.
    EXPECT_TRUE(w->resizes.empty()) << "what the hold recorded is not applied by the close";
    ASSERT_TRUE(w->openHeadless());
    // The hold already ended with the close, so this release finds nothing recorded to apply.
    w->setResizing(false); // the late end of the old hold
    EXPECT_TRUE(w->resizes.empty());
    // Tooltips show in the reopened window.
    w->window()->mouseMoved(kOnDecayKnob);
    w->onIdle();
    EXPECT_EQ(ticksUntilTooltip(*w, 16), 16);
    w->close();
}

// Every 101st tick invalidates the whole 435 by 379 window, here at ticks 101, 202 and 303.
// Afterwards the countdown is back at 100, so the next one comes at 404.
TEST_F(EditorWindow, RedrawsTheWholeWindowEveryHundredAndFirstTick)
{
    Window w = makeBindingWindow();
    ASSERT_TRUE(w->openHeadless());
    HeadlessWindow* hw = w->window();
    // This clears what the open left pending, so the check at tick 101 sees only what that tick
    // invalidated.
    hw->redraw();
    for (int t = 1; t <= 303; ++t) {
        w->onIdle();
        if (t == 101) {
            EXPECT_EQ(hw->getPendingRect(), CRect(0, 0, 435, 379));
        }
        // Redrawing after every tick clears the pending rect, so a whole-window rect at 101 can
        // only come from the periodic redraw.
        hw->redraw();
    }
    EXPECT_EQ(w->invalidatedAtTick, (std::vector<int>{101, 202, 303}));
    // The countdown is reset right after tick 303's redraw, so it reads 100 and not 101.
    EXPECT_EQ(w->getRefreshCountdown(), 100);
    w->close();
}

// While gHintsEnabled differs from what the window last applied, every tick sends the window an
// update of kTagHintsFlag with the new value, here two ticks and two entries. Once setHintsShown
// applies the value, the ticks stop sending it.
TEST_F(EditorWindow, TellsItselfOfAHintsChangeOnEveryTickUntilApplied)
{
    Window w = makeBindingWindow();
    ASSERT_TRUE(w->openHeadless());
    w->onIdle();
    EXPECT_TRUE(w->updates.empty());
    // The global is changed directly; the window only notices it on its next tick.
    gHintsEnabled = 0;
    w->onIdle();
    w->onIdle();
    EXPECT_EQ(w->updates,
              (std::vector<std::pair<int32_t, double>>{{kTagHintsFlag, 0.0}, {kTagHintsFlag, 0.0}}));
    w->setHintsShown(0); // what the preset bar does with the notice
    w->updates.clear();
    w->onIdle();
    EXPECT_TRUE(w->updates.empty());
    // Restored so the global matches what SetUp would set, before the window closes.
    gHintsEnabled = 1;
    w->close();
}

// While size requests are held, resize only records the size. On release, only the last recorded
// size is applied, once, and only if both its sides are above 0.
TEST_F(EditorWindow, AppliesTheLastSizeOfAResizeDragOnceAndOnlyWhenBothSidesArePositive)
{
    struct Case
    {
        std::vector<std::pair<int32_t, int32_t>> recorded;
        std::vector<std::pair<int32_t, int32_t>> applied;
    };
    // Worked rows: 300×200 then 520×410 applies only 520×410. 500×400 then 0×400 applies nothing,
    // because the last size decides even when an earlier one was valid.
    const Case cases[] = {
        {{}, {}},
        {{{500, 400}}, {{500, 400}}},
        {{{300, 200}, {520, 410}}, {{520, 410}}},
        {{{0, 10}}, {}},
        {{{500, 0}}, {}},
        {{{500, 400}, {0, 400}}, {}},
    };
    for (const Case& c : cases) {
        // No window is opened here; the hold and the resizes work on an unopened window too.
        Window w = makeBindingWindow();
        w->setResizing(true);
        for (const auto& [width, height] : c.recorded)
            w->resize(width, height);
        // Nothing is applied while the drag lasts.
        EXPECT_TRUE(w->resizes.empty()) << "only recorded during the drag";
        w->setResizing(false);
        EXPECT_EQ(w->resizes, c.applied);
    }
}

// createBitmap returns null for flag 1 and a 225-pixel-wide bitmap for flag 0. setBackground
// ignores null and otherwise sets the root container's background to the bitmap's toolkit bitmap.
TEST_F(EditorWindow, MakesBitmapsOnlyWithoutAFlagAndRefusesANullBackground)
{
    Window w = makeBindingWindow();
    EXPECT_EQ(w->createBitmap(kBitmapWebButton, 1), nullptr);
    // The test owns this bitmap and deletes it after the window is closed.
    std::unique_ptr<ZUBBitmap> bitmap(w->createBitmap(kBitmapWebButton, 0));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->getWidth(), 225);

    ASSERT_TRUE(w->openHeadless());
    w->setBackground(nullptr); // refused, not dereferenced
    w->setBackground(bitmap.get());
    // The cast assumes createBitmap returns a CZUBBitmapWrapper, and the container must hold that
    // wrapper's toolkit bitmap.
    EXPECT_EQ(w->getRootContainer()->getBackground(),
              static_cast<Quendra::CZUBBitmapWrapper*>(bitmap.get())->getToolkitBitmap());
    // Setting the background by id loads the rear panel's art, which is as wide as the window.
    w->setBackgroundById(kBitmapRearPanel);
    ASSERT_NE(w->getRootContainer()->getBackground(), nullptr);
    EXPECT_EQ(w->getRootContainer()->getBackground()->getWidth(), 435);
    w->close();
}

// Close takes the frame off screen even while another SharedPointer still holds it: the frame is
// closed, has no headless window and no views, and only that outside reference remains.
TEST_F(EditorWindow, CloseTakesTheWindowOffTheScreenWhoeverHoldsTheFrame)
{
    Window w = makeBindingWindow();
    ASSERT_TRUE(w->openHeadless());
    // An extra reference, like one a host or a view might keep.
    SharedPointer<CFrame> held(w->getFrame());
    w->close();
    EXPECT_EQ(w->getFrame(), nullptr);
    EXPECT_FALSE(held->isOpen());
    EXPECT_EQ(Headless::windowOf(held.get()), nullptr);
    EXPECT_EQ(held->getNbViews(), 0u);
    // Every reference the window held has been released by close.
    EXPECT_EQ(held->getNbReference(), 1) << "only our reference is left";
}

TEST_F(EditorWindow, OpenFailsVisiblyWithoutAWindow)
{
    // A native window that cannot be made (no X display here) makes open answer false.
    Headless::setForced(false);
    Window w = makeBindingWindow();
    // Opening with the X11 platform type and no parent needs a real display once headless mode is
    // off.
    const bool opened = w->open(nullptr, kPlatformX11Window);
    // Headless mode is turned back on before the close or skip, so the rest of the test runs on
    // the headless backend.
    Headless::setForced(true);
    if (opened) {
        w->close();
        GTEST_SKIP() << "a native window could be made here";
    }
    EXPECT_EQ(w->getFrame(), nullptr);
    EXPECT_TRUE(gOpenEditors.empty());
}

// --- the list of open windows and the shared idle ---

TEST_F(EditorWindow, AWindowIsListedOnceFromOpenToCloseAndNeverAfterItIsGone)
{
    // The names passed here become the entries written to the tick log in later tests.
    Window a = makeBindingWindow("a");
    Window b = makeBindingWindow("b");
    ASSERT_TRUE(a->openHeadless());
    ASSERT_TRUE(b->openHeadless());
    // gOpenEditors keeps windows in the order they opened.
    EXPECT_EQ(gOpenEditors, (std::vector<ZUBMasterGraphicalEngine*>{a.get(), b.get()}));
    // A second open begins by closing: a is listed once, at the end.
    ASSERT_TRUE(a->openHeadless());
    EXPECT_EQ(gOpenEditors, (std::vector<ZUBMasterGraphicalEngine*>{b.get(), a.get()}));
    b->close();
    // A second close of an already-closed window changes nothing.
    b->close();
    EXPECT_EQ(gOpenEditors, (std::vector<ZUBMasterGraphicalEngine*>{a.get()}));
    // Released while open: the destructor closes it and takes it out of the list.
    a = nullptr;
    EXPECT_TRUE(gOpenEditors.empty());
    // Any shared tick that reached the freed window would touch freed memory here.
    Headless::advanceTime(100); // no tick may reach the freed window (checked by ASan)
}

// The shared idle's timer exists only while some window is open. It first fires at 33 ms and
// visits windows in the order they opened (b, a, c), not the order they were made.
TEST_F(EditorWindow, TheSharedTickVisitsTheWindowsInTheOrderTheyOpened)
{
    std::vector<std::string> log;
    Window a = makeBindingWindow("a", &log);
    Window b = makeBindingWindow("b", &log);
    Window c = makeBindingWindow("c", &log);
    // There is one handler for the whole library, reached through a static getter.
    auto* handler = Quendra::ZUBVSTGUIEditorWrapperV2::getIdleUpdateHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getTimer(), nullptr) << "no window open, nothing to tick";
    ASSERT_TRUE(b->openHeadless());
    ASSERT_TRUE(a->openHeadless());
    ASSERT_TRUE(c->openHeadless());
    EXPECT_NE(handler->getTimer(), nullptr);
    // Nothing at 32 ms and one round at 33 ms, so the shared period is 33 ms.
    Headless::advanceTime(32);
    EXPECT_TRUE(log.empty());
    Headless::advanceTime(1);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "c"}));
    // 33 ms more gives a second round: 3 + 3 = 6 entries.
    Headless::advanceTime(33);
    EXPECT_EQ(log.size(), 6u);
    a->close();
    b->close();
    c->close();
    // Closing the last window removes the timer.
    EXPECT_EQ(handler->getTimer(), nullptr);
    log.clear();
    Headless::advanceTime(100);
    EXPECT_TRUE(log.empty());
}

// During b's tick, a window closed later in the list is not visited in that same tick. An earlier
// window closed then is gone from the next tick. A window opened then is first visited on the next
// tick. A reopened window moves to the end of the list and is visited once in that tick.
TEST_F(EditorWindow, ATickThatClosesOrOpensWindowsSkipsAndRepeatsNone)
{
    struct Case
    {
        const char* what;
        std::function<void(BindingWindow& a, BindingWindow& b, BindingWindow& c, BindingWindow& d)>
            duringBsTick;
        std::vector<std::string> firstTick;
        std::vector<std::string> secondTick;
    };
    // "b reopens c": c moves to the end, still after b, so it is ticked exactly once in the first
    // tick. "b reopens a": a was already ticked and is not visited again, then comes last on the
    // next tick.
    const Case cases[] = {
        {"b closes itself", [](auto&, auto& b, auto&, auto&) { b.close(); }, {"a", "b", "c"}, {"a", "c"}},
        {"b closes the earlier a",
         [](auto& a, auto&, auto&, auto&) { a.close(); },
         {"a", "b", "c"},
         {"b", "c"}},
        {"b closes the later c", [](auto&, auto&, auto& c, auto&) { c.close(); }, {"a", "b"}, {"a", "b"}},
        {"b closes a and c",
         [](auto& a, auto&, auto& c, auto&) {
             a.close();
             c.close();
         },
         {"a", "b"},
         {"b"}},
        {"b opens d",
         [](auto&, auto&, auto&, auto& d) { d.openHeadless(); },
         {"a", "b", "c"},
         {"a", "b", "c", "d"}},
        {"b reopens a",
         [](auto& a, auto&, auto&, auto&) { a.openHeadless(); },
         {"a", "b", "c"},
         {"b", "c", "a"}},
        {"b reopens c",
         [](auto&, auto&, auto& c, auto&) { c.openHeadless(); },
         {"a", "b", "c"},
         {"a", "b", "c"}},
    };
    for (const Case& k : cases) {
        std::vector<std::string> log;
        Window a = makeBindingWindow("a", &log);
        Window b = makeBindingWindow("b", &log);
        Window c = makeBindingWindow("c", &log);
        Window d = makeBindingWindow("d", &log);
        ASSERT_TRUE(a->openHeadless());
        ASSERT_TRUE(b->openHeadless());
        ASSERT_TRUE(c->openHeadless());
        bool done = false;
        // The hook runs after b's own tick. std::exchange returns the old flag, so the action runs
        // only during the first tick.
        b->afterTick = [&] {
            if (!std::exchange(done, true))
                k.duringBsTick(*a, *b, *c, *d);
        };
        // 33 ms is exactly one shared tick.
        Headless::advanceTime(33);
        EXPECT_EQ(log, k.firstTick) << k.what;
        log.clear();
        Headless::advanceTime(33);
        EXPECT_EQ(log, k.secondTick) << k.what;
        // d may never have been opened; closing a closed window does nothing, as shown earlier.
        for (BindingWindow* w : {a.get(), b.get(), c.get(), d.get()})
            w->close();
    }
}

// A window destroyed during another window's tick leaves the list at once, so the same tick never
// visits it.
TEST_F(EditorWindow, ADestroyedWindowIsNeverTickedEvenFromWithinATick)
{
    std::vector<std::string> log;
    Window a = makeBindingWindow("a", &log);
    Window b = makeBindingWindow("b", &log);
    ASSERT_TRUE(a->openHeadless());
    ASSERT_TRUE(b->openHeadless());
    // Dropping the last reference destroys b in the middle of the shared tick.
    a->afterTick = [&] { b = nullptr; }; // the host releases b's view during a's tick
    Headless::advanceTime(33);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    a->close();
}

namespace {

// Records each message that reaches it through update, in the order received.
struct Dependent : Steinberg::FObject
{
    void PLUGIN_API update(Steinberg::FUnknown*, Steinberg::int32 message) override
    {
        messages.push_back(message);
    }
    std::vector<Steinberg::int32> messages;
};

} // namespace

// deferUpdate does not deliver at once. The shared tick delivers the SDK's deferred notifications
// before it ticks the windows, as the afterTick check shows.
TEST_F(EditorWindow, TheSharedTickDeliversTheSDKsDeferredNotificationsFirst)
{
    Window w = makeBindingWindow();
    ASSERT_TRUE(w->openHeadless());
    auto subject = Steinberg::owned(new Steinberg::FObject());
    auto dependent = Steinberg::owned(new Dependent());
    subject->addDependent(dependent);
    // The message is only queued here; the empty check below confirms nothing was delivered yet.
    subject->deferUpdate(Steinberg::FObject::kChanged);
    EXPECT_TRUE(dependent->messages.empty());
    bool deliveredBeforeTheWindowsTick = false;
    // This runs after the window's tick, so messages that arrived before the tick are already
    // recorded.
    w->afterTick = [&] { deliveredBeforeTheWindowsTick = !dependent->messages.empty(); };
    Headless::advanceTime(33);
    EXPECT_EQ(dependent->messages, (std::vector<Steinberg::int32>{Steinberg::FObject::kChanged}));
    EXPECT_TRUE(deliveredBeforeTheWindowsTick);
    // The dependent is removed before either object is released.
    subject->removeDependent(dependent);
    w->close();
}

TEST_F(EditorWindow, AValueShowsAtOnceInAWindowThatOnlyGetsTheSharedTicks)
{
    // A window its binding opens itself (AAX) has no timer of its own to run the frame's idle:
    // the shared idle's handler makes marked views redraw at once, in every window of the library.
    Window w = makeBindingWindow();
    ASSERT_TRUE(w->openHeadless());
    HeadlessWindow* hw = w->window();
    hw->redraw();
    // The Decay knob's pixels (its film strip shows the value).
    auto knobPixels = [&] {
        std::vector<CColor> pixels;
        // A 70 by 70 pixel area of the panel; 52 is added to y to reach window pixels below the
        // band.
        for (int y = 69; y < 139; ++y)
            for (int x = 38; x < 108; ++x)
                pixels.push_back(hw->getPixel(x, y + 52));
        return pixels;
    };
    const std::vector<CColor> before = knobPixels();
    // The redraw above left nothing pending, so any pending redraw after the update comes from the
    // update itself.
    ASSERT_FALSE(hw->hasPendingRedraw());
    // The update alone must mark the knob for redraw, with no tick and no frame idle run in
    // between.
    w->updateParameter(kParamDecay, 1.0);
    EXPECT_TRUE(hw->hasPendingRedraw()) << "no tick and no frame idle needed";
    hw->redraw();
    EXPECT_NE(knobPixels(), before) << "the knob turned";
    w->close();
}

TEST_F(EditorWindow, AHostAttachedWindowAlsoTicksEveryThirtyMilliseconds)
{
    // What the ticks do, in time: a tooltip waits for 16 still ticks after the pointer arrives.
    // On the shared 33 ms ticks alone that is the 17th, at 561 ms; a view the host attached also
    // ticks on its own 30 ms timer, and the 17th of both (30, 33, 60, 66, ..., 264, 270) comes at
    // 270 ms.
    struct Case
    {
        const char* what;
        bool hostAttaches;
        uint64_t tooltipAtMs;
    };
    // Headless mode makes the X11 embed attach below use a headless window instead of a display.
    Headless::setForced(true);
    for (const Case c :
         {Case{"attached by the host", true, 270}, Case{"opened by its binding", false, 561}}) {
        SCOPED_TRACE(c.what);
        // FakePlugFrame records each size request the view makes to the host.
        auto host = Steinberg::owned(new FakePlugFrame());
        Window w = makeBindingWindow();
        if (c.hostAttaches) {
            // The view is given the host frame before attached, so it can ask the host for its
            // size while attaching.
            w->setFrame(host);
            ASSERT_EQ(w->attached(nullptr, Steinberg::kPlatformTypeX11EmbedWindowID), Steinberg::kResultTrue);
            ASSERT_EQ(host->requests.size(), 1u) << "the view asks the host for its size";
            EXPECT_EQ(host->requests[0].getWidth(), 435);
            EXPECT_EQ(host->requests[0].getHeight(), 379);
        } else {
            ASSERT_TRUE(w->openHeadless());
        }
        // Time is measured from the pointer's arrival, matching the 270 and 561 ms in the comment
        // above.
        const uint64_t start = Headless::currentTime();
        w->window()->mouseMoved(kOnDecayKnob);
        uint64_t shownAt = 0;
        // The clock moves 1 ms at a time, so the first visible tooltip is found to the
        // millisecond, with 800 ms as the limit.
        for (int ms = 0; ms < 800 && !shownAt; ++ms) {
            Headless::advanceTime(1);
            if (w->window()->isTooltipVisible())
                shownAt = Headless::currentTime() - start;
        }
        EXPECT_EQ(shownAt, c.tooltipAtMs);
        // notify answers kMessageUnknown for any message that is not its timer's.
        EXPECT_EQ(w->notify(nullptr, "not a timer"), kMessageUnknown);
        // A view the host attached is taken down by removed(); a window its binding opened is
        // taken down by close().
        if (c.hostAttaches)
            w->removed();
        else
            w->close();
        EXPECT_TRUE(gOpenEditors.empty());
        // 990 ms is more than 30 periods of either timer, so any timer left running would raise
        // the count.
        const int ticks = w->ticks;
        Headless::advanceTime(990);
        EXPECT_EQ(w->ticks, ticks) << "no timer ticks a closed window";
    }
}

namespace {

// Writes each beginEdit as +tag and each endEdit as −tag into one log, so the order and pairing
// can be compared at once.
class RecordingController : public Steinberg::Vst::EditController
{
public:
    Steinberg::tresult beginEdit(Steinberg::Vst::ParamID tag) override
    {
        log.push_back(+static_cast<int>(tag));
        return Steinberg::kResultOk;
    }
    Steinberg::tresult endEdit(Steinberg::Vst::ParamID tag) override
    {
        log.push_back(-static_cast<int>(tag));
        return Steinberg::kResultOk;
    }
    std::vector<int> log;
};

} // namespace

TEST_F(EditorWindow, TheControllerHearsEachBeginAndEndOfAnEditOnce)
{
    auto controller = Steinberg::owned(new RecordingController());
    Window w = Steinberg::owned(new BindingWindow("window", nullptr, controller));
    ASSERT_TRUE(w->openHeadless());
    // A toolkit control of the window tells both its listener and the frame's editor interface.
    auto* control = new CControl(CRect(0, 0, 10, 10), w.get(), 3);
    w->getRootContainer()->addView(control);
    control->beginEdit();
    control->endEdit();
    EXPECT_EQ(controller->log, (std::vector<int>{3, -3}));
    w->close();

    Window without = makeBindingWindow();
    // With neither a controller nor a control, controlBeginEdit does nothing.
    without->controlBeginEdit(nullptr); // no controller, no control: nothing happens
}

namespace {

// The controller's begins and ends and the window's edits in one log, in the order they came.
struct GestureLog
{
    std::vector<std::string> entries;
    // A negative value leaves out the "=value" part; the default -1 means no value, so add("edit
    // ", 2) gives "edit 2".
    void add(const char* kind, int tag, double value = -1)
    {
        entries.push_back(value < 0 ? std::string(kind) + std::to_string(tag)
                                    : std::string(kind) + std::to_string(tag) + "=" + std::to_string(value));
    }
};

// Logs the controller's begins and ends into the same log that GestureWindow writes to.
class GestureController : public Steinberg::Vst::EditController
{
public:
    explicit GestureController(GestureLog& log) : log(log) {}
    Steinberg::tresult beginEdit(Steinberg::Vst::ParamID tag) override
    {
        log.add("begin ", int(tag));
        return Steinberg::kResultOk;
    }
    Steinberg::tresult endEdit(Steinberg::Vst::ParamID tag) override
    {
        log.add("end ", int(tag));
        return Steinberg::kResultOk;
    }
    GestureLog& log;
};

// Logs each editParameter before passing it to BindingWindow, so edits land between the
// controller's begin and end in one shared log.
class GestureWindow : public BindingWindow
{
public:
    GestureWindow(GestureLog& log, Steinberg::Vst::EditController* controller)
        : BindingWindow("window", nullptr, controller), log(log)
    {
    }
    void editParameter(int32_t index, double value) override
    {
        log.add("edit ", index);
        // The base call keeps the window's normal handling of the edit.
        BindingWindow::editParameter(index, value);
    }
    GestureLog& log;
};

} // namespace

TEST_F(EditorWindow, AKnobGestureReachesTheControllerAsBeginEditsEnd)
{
    // The panel's knob tells its toolkit view where its gesture begins and ends; the window's
    // listener passes both to the controller, around the edits the values make.
    GestureLog log;
    auto controller = Steinberg::owned(new GestureController(log));
    IPtr<GestureWindow> w = Steinberg::owned(new GestureWindow(log, controller));
    ASSERT_TRUE(w->openHeadless());
    HeadlessWindow& hw = *w->window();
    struct Case
    {
        const char* gesture;
        std::function<void()> act;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"drag",
         [&] {
             // A press, two moves and a release give one begin, three edits and one end: the press
             // makes an edit too.
             hw.mouseDown(kOnDecayKnob, kLButton);
             hw.mouseMoved(kOnDecayKnob + CPoint(0, -10), kLButton);
             hw.mouseMoved(kOnDecayKnob + CPoint(0, -20), kLButton);
             hw.mouseUp(kOnDecayKnob + CPoint(0, -20), kLButton);
         },
         {"begin 2", "edit 2", "edit 2", "edit 2", "end 2"}},
        {"wheel", [&] { hw.wheel(kOnDecayKnob, 1.0f); }, {"begin 2", "edit 2", "end 2"}},
        {"Control-click (default value)",
         [&] {
             // Control-click sets the default value: one edit inside one begin and end.
             hw.mouseDown(kOnDecayKnob, kLButton | kControl);
             hw.mouseUp(kOnDecayKnob, kLButton | kControl);
         },
         {"begin 2", "edit 2", "end 2"}},
    };
    for (const Case& c : cases) {
        // The same window and log are reused, so the log is cleared before each case.
        log.entries.clear();
        c.act();
        EXPECT_EQ(log.entries, c.expected) << c.gesture;
    }

    // A control that begins twice, or ends without a begin, tells the controller once or not at
    // all.
    ZUBAnimKnob* knob = static_cast<ZUBHarpenfoldEditor*>(w->getEditor())->getKnob(kParamDecay);
    ASSERT_NE(knob, nullptr);
    log.entries.clear();
    // The end without a begin, the second begin and the extra end are all dropped, leaving one
    // begin and one end.
    knob->endEdit();
    knob->beginEdit();
    knob->beginEdit();
    knob->endEdit();
    knob->endEdit();
    EXPECT_EQ(log.entries, (std::vector<std::string>{"begin 2", "end 2"}));
    w->close();
}
