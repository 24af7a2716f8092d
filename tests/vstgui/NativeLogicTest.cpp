// The parts of the native backend that are plain logic, without a display: damage lists, the
// translation of X11 input, double clicks, timers' next due time, the toolkit's run loops and the
// file dialog's command line.

#include "DamageList.h"
#include "vstgui/CFrame.h"
#include "vstgui/CNewFileSelector.h"
#include "vstgui/CVSTGUITimer.h"
#include "vstgui/Headless.h"
#include "vstgui/RunLoops.h"
#include "x11/X11FileDialog.h"
#include "x11/X11Input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace VSTGUI;

TEST(DamageListTest, MergesOnlyWhatOverlapsOrTouches)
{
    const struct
    {
        const char* what;
        std::vector<CRect> adds;
        std::vector<CRect> expected;
    } cases[] = {
        {"two knobs far apart stay apart",
         {CRect(10, 10, 60, 60), CRect(400, 300, 450, 350)},
         {CRect(10, 10, 60, 60), CRect(400, 300, 450, 350)}},
        {"overlapping side by side: one",
         {CRect(0, 0, 100, 20), CRect(50, 0, 150, 20)},
         {CRect(0, 0, 150, 20)}},
        {"a gap of two pixels counts as touching",
         {CRect(0, 0, 50, 50), CRect(52, 0, 100, 50)},
         {CRect(0, 0, 100, 50)}},
        {"a gap of three does not",
         {CRect(0, 0, 50, 50), CRect(53, 0, 100, 50)},
         {CRect(0, 0, 50, 50), CRect(53, 0, 100, 50)}},
        {"corners touching diagonally: the box would waste half",
         {CRect(0, 0, 100, 100), CRect(98, 98, 200, 200)},
         {CRect(0, 0, 100, 100), CRect(98, 98, 200, 200)}},
        {"inside another: dropped", {CRect(0, 0, 100, 100), CRect(10, 10, 20, 20)}, {CRect(0, 0, 100, 100)}},
        {"swallowing earlier ones",
         {CRect(10, 10, 20, 20), CRect(30, 30, 40, 40), CRect(0, 0, 100, 100)},
         {CRect(0, 0, 100, 100)}},
        {"a merge that reaches a third rectangle takes it too",
         {CRect(0, 0, 40, 10), CRect(60, 0, 100, 10), CRect(40, 0, 60, 10)},
         {CRect(0, 0, 100, 10)}},
        {"fractions grow outwards, the outside is cut",
         {CRect(-5.5, 10.2, 20.3, 30.7), CRect(490, 390, 520, 420)},
         {CRect(0, 10, 21, 31), CRect(490, 390, 500, 400)}},
        {"empty, inverted-empty and outside are dropped",
         {CRect(5, 5, 5, 50), CRect(600, 600, 700, 700)},
         {}},
        {"inverted rectangles are normalised", {CRect(20, 20, 10, 10)}, {CRect(10, 10, 20, 20)}},
    };
    // Every case uses a new list bounded to 500 x 400. In the fractions case, (-5.5, 10.2, 20.3,
    // 30.7) grows to whole pixels and is cut at the left to (0, 10, 21, 31), and (490, 390, 520,
    // 420) is cut at the bounds to (490, 390, 500, 400).
    for (const auto& c : cases) {
        DamageList list;
        list.setBounds(CRect(0, 0, 500, 400));
        // Rectangles go in one at a time in the listed order. The swallowing case and the
        // third-rectangle case therefore test a new rectangle against the rectangles already
        // stored.
        for (const CRect& r : c.adds)
            list.add(r);
        // The gap cases set the limit: edges 50 and 52 merge into one rectangle, while 50 and 53
        // stay two.
        EXPECT_EQ(list.get(), c.expected) << c.what;
    }
}

TEST(DamageListTest, StaysBoundedAndTakeEmptiesIt)
{
    DamageList list;
    list.setBounds(CRect(0, 0, 1000, 1000));
    // A grid of small rectangles far apart: more than the list holds.
    CCoord covered = 0;
    // A grid of 8 columns by 5 rows of 10 x 10 squares, 120 apart. For example, i = 9 gives (120,
    // 120, 130, 130). covered totals 40 * 100 = 4000.
    for (int i = 0; i < 40; ++i) {
        const CRect r((i % 8) * 120, (i / 8) * 120, (i % 8) * 120 + 10, (i / 8) * 120 + 10);
        list.add(r);
        covered += 100;
    }
    // However many squares arrive, the list holds at most kMaxRects rectangles.
    ASSERT_LE(list.get().size(), DamageList::kMaxRects);
    CCoord area = 0;
    for (const CRect& r : list.get())
        area += r.getWidth() * r.getHeight();
    // An area below a quarter of the bounds shows that neighbours were merged, rather than
    // everything being put into one box around the whole grid.
    EXPECT_LT(area, 1000.0 * 1000.0 / 4) << "merged neighbours, not everything into one box";
    // Each square's centre must lie in some kept rectangle, so merging never loses damage.
    for (int i = 0; i < 40; ++i) {
        const CPoint p((i % 8) * 120 + 5, (i / 8) * 120 + 5);
        bool inside = false;
        for (const CRect& r : list.get())
            inside = inside || r.pointInside(p);
        EXPECT_TRUE(inside) << "rectangle " << i << " lost";
    }
    // The kept area covers at least the 4000 the squares cover.
    EXPECT_GT(area, covered - 1);
    const size_t count = list.get().size();
    EXPECT_EQ(list.take().size(), count) << "take hands everything over";
    EXPECT_TRUE(list.empty());

    // Shrinking the bounds cuts what is pending.
    list.add(CRect(0, 0, 900, 900));
    // New, smaller bounds cut the pending 900 x 900 rectangle to (0, 0, 100, 50).
    list.setBounds(CRect(0, 0, 100, 50));
    EXPECT_EQ(list.get(), std::vector<CRect>({CRect(0, 0, 100, 50)}));
}

TEST(X11InputTest, ButtonAndModifierMasksBecomeButtonStateBits)
{
    using namespace X11;
    const ModifierMasks usual;
    ModifierMasks unusual;
    unusual.alt = 1 << 5; // Alt on Mod3, Super on Mod1
    unusual.super = kXMod1Mask;
    const struct
    {
        uint16_t state;
        const ModifierMasks& masks;
        uint32_t expected;
    } cases[] = {
        {0, usual, 0},
        {kXButton1Mask, usual, kLButton},
        {kXButton2Mask, usual, kMButton},
        {kXButton3Mask, usual, kRButton},
        {uint16_t(kXButton1Mask | kXButton3Mask), usual, kLButton | kRButton},
        {kXShiftMask, usual, kShift},
        {kXControlMask, usual, kControl},
        {kXMod1Mask, usual, kAlt},
        {kXMod4Mask, usual, kApple},
        {kXLockMask | kXMod2Mask, usual, 0},     // Caps Lock and Num Lock are no modifiers here
        {uint16_t(1 << 11 | 1 << 12), usual, 0}, // the wheel buttons' masks
        {kXMod1Mask, unusual, kApple},
        {uint16_t(1 << 5), unusual, kAlt},
        {uint16_t(kXShiftMask | kXControlMask | kXMod1Mask | kXMod4Mask | kXButton1Mask), usual,
         kShift | kControl | kAlt | kApple | kLButton},
    };
    // The unusual masks show that Alt and Super are read from the ModifierMasks passed in: there
    // Mod1 gives kApple and bit 5 gives kAlt.
    for (const auto& c : cases)
        EXPECT_EQ(buttonStateFromX(c.state, c.masks), c.expected) << "state " << c.state;

    // Indexed by X button number: 1 to 3 give left, middle and right, 8 and 9 give kButton4 and
    // kButton5, and 0, 4 to 7 and 10 give no bit.
    const uint32_t bits[] = {0, kLButton, kMButton, kRButton, 0, 0, 0, 0, kButton4, kButton5, 0};
    for (uint8_t b = 0; b <= 10; ++b)
        EXPECT_EQ(buttonBitFromX(b), bits[b]) << "button " << int(b);
}

TEST(X11InputTest, WheelButtonsGiveAxisAndSign)
{
    using namespace X11;
    const struct
    {
        uint8_t button;
        bool wheel;
        CMouseWheelAxis axis;
        float distance;
    } cases[] = {
        {4, true, kMouseWheelAxisY, 1.f},  {5, true, kMouseWheelAxisY, -1.f},
        {6, true, kMouseWheelAxisX, -1.f}, {7, true, kMouseWheelAxisX, 1.f},
        {1, false, kMouseWheelAxisY, 0.f}, {3, false, kMouseWheelAxisY, 0.f},
        {8, false, kMouseWheelAxisY, 0.f},
    };
    for (const auto& c : cases) {
        CMouseWheelAxis axis = kMouseWheelAxisY;
        float distance = 0;
        // Buttons 4 and 5 are the vertical wheel at +1 and -1, and 6 and 7 the horizontal wheel at
        // -1 and +1. Every other button returns false, and its outputs are not checked.
        ASSERT_EQ(wheelFromX(c.button, axis, distance), c.wheel) << int(c.button);
        if (c.wheel) {
            EXPECT_EQ(axis, c.axis) << int(c.button);
            EXPECT_EQ(distance, c.distance) << int(c.button);
        }
    }
}

TEST(X11InputTest, KeysymFollowsShiftLockGroupsAndNumLock)
{
    using namespace X11;
    ModifierMasks masks;
    // The mode-switch bit selects the row's second pair, the third and fourth keysyms, where Shift
    // again picks the second of the two.
    masks.modeSwitch = 1 << 5;
    const uint32_t letterA[] = {'a', 'A', 0, 0};
    const uint32_t lonelyB[] = {'b', 0, 0, 0}; // one keysym: lower and upper case
    const uint32_t digit1[] = {'1', '!', 0, 0};
    const uint32_t greek[] = {'q', 'Q', 0x7f1, 0x7d1}; // group 2: Greek pi
    const uint32_t keypad1[] = {0xff9c, 0xffb1, 0, 0}; // KP_End, KP_1
    const uint32_t eAcute[] = {0xe9, 0, 0, 0};         // é alone
    const struct
    {
        const uint32_t* row;
        uint16_t state;
        uint32_t expected;
    } cases[] = {
        {letterA, 0, 'a'},
        {letterA, kXShiftMask, 'A'},
        {letterA, kXLockMask, 'A'},
        {letterA, uint16_t(kXShiftMask | kXLockMask), 'A'},
        {lonelyB, 0, 'b'},
        {lonelyB, kXShiftMask, 'B'},
        {digit1, kXShiftMask, '!'},
        {digit1, kXLockMask, '1'}, // Caps Lock leaves digits alone
        {greek, 0, 'q'},
        {greek, masks.modeSwitch, 0x7f1},
        {greek, uint16_t(masks.modeSwitch | kXShiftMask), 0x7d1},
        {keypad1, 0, 0xff9c},
        {keypad1, kXMod2Mask, 0xffb1},
        {keypad1, uint16_t(kXMod2Mask | kXShiftMask), 0xff9c}, // Shift undoes Num Lock
        {eAcute, kXShiftMask, 0xc9},
    };
    // Shift together with Caps Lock still gives the upper-case letter. A lone keysym with Shift
    // gives its upper-case form, for é as for b.
    for (const auto& c : cases)
        EXPECT_EQ(keysymFor(c.row, 4, c.state, masks), c.expected)
            << std::hex << c.row[0] << " state " << c.state;
    // A null row gives 0.
    EXPECT_EQ(keysymFor(nullptr, 4, 0, masks), 0u);
    // With a row of only two keysyms per key, Shift still selects the second entry.
    EXPECT_EQ(keysymFor(letterA, 2, kXShiftMask, masks), uint32_t('A')) << "two keysyms per key";
}

TEST(X11InputTest, KeysymsBecomeTextEditingKeys)
{
    using namespace X11;
    const ModifierMasks masks;
    const struct
    {
        uint32_t keysym;
        uint16_t state;
        char32_t character;
        VirtualKey virt;
        uint32_t modifiers;
    } cases[] = {
        {'a', 0, U'a', kVirtualKeyNone, 0},
        {'A', kXShiftMask, U'A', kVirtualKeyNone, kShift},
        {0xe9, 0, U'é', kVirtualKeyNone, 0},
        {0x6c1, 0, U'а', kVirtualKeyNone, 0},     // Cyrillic a (a legacy keysym)
        {0x10020ac, 0, U'€', kVirtualKeyNone, 0}, // a Unicode keysym
        {0xffb5, 0, U'5', kVirtualKeyNone, 0},    // KP_5
        {' ', 0, U' ', kVirtualKeyNone, 0},
        {'c', kXControlMask, U'c', kVirtualKeyNone, kControl}, // the text field skips it
        {0xff08, 0, 0, kVirtualKeyBack, 0},
        {0xffff, 0, 0, kVirtualKeyDelete, 0},
        {0xff9f, 0, 0, kVirtualKeyDelete, 0},
        {0xff0d, 0, 0, kVirtualKeyReturn, 0},
        {0xff8d, 0, 0, kVirtualKeyReturn, 0},
        {0xff1b, 0, 0, kVirtualKeyEscape, 0},
        {0xff09, 0, 0, kVirtualKeyTab, 0},
        {0xff51, kXShiftMask, 0, kVirtualKeyLeft, kShift},
        {0xff53, 0, 0, kVirtualKeyRight, 0},
        {0xff52, 0, 0, kVirtualKeyUp, 0},
        {0xff54, 0, 0, kVirtualKeyDown, 0},
        {0xff50, 0, 0, kVirtualKeyHome, 0},
        {0xff57, 0, 0, kVirtualKeyEnd, 0},
        {0xff96, 0, 0, kVirtualKeyLeft, 0},
        {0xffe1, kXShiftMask, 0, kVirtualKeyNone, kShift}, // Shift_L itself: nothing
        {0xffbe, 0, 0, kVirtualKeyNone, 0},                // F1: nothing
        {0, 0, 0, kVirtualKeyNone, 0},
    };
    // Printable keysyms, including legacy, Unicode-range and keypad digit ones, give a character
    // with no virtual key. Editing keys give a virtual key with no character. Modifier keys and
    // unmapped keys give neither, and the modifiers come from the state through the masks.
    for (const auto& c : cases) {
        const KeyCode key = keyCodeFromKeysym(c.keysym, c.state, masks);
        EXPECT_EQ(key.character, c.character) << std::hex << c.keysym;
        EXPECT_EQ(key.virt, c.virt) << std::hex << c.keysym;
        EXPECT_EQ(key.modifiers, c.modifiers) << std::hex << c.keysym;
    }
}

TEST(X11InputTest, DoubleClicksNeedTheSameButtonSoonAndClose)
{
    const struct
    {
        const char* what;
        uint8_t button;
        uint32_t time;
        CPoint where;
        bool expected;
    } steps[] = {
        {"first press", 1, 1000, CPoint(10, 10), false},
        {"second press soon and close", 1, 1300, CPoint(13, 6), true},
        {"a third press does not make another double", 1, 1400, CPoint(13, 6), false},
        {"but a fourth does", 1, 1500, CPoint(13, 6), true},
        {"another button", 3, 1600, CPoint(13, 6), false},
        {"the first button again after the other", 1, 1700, CPoint(13, 6), false},
        {"too late", 1, 2101, CPoint(13, 6), false},
        {"within 400 ms exactly", 1, 2501, CPoint(13, 6), true},
        {"new start", 1, 5000, CPoint(0, 0), false},
        {"too far", 1, 5100, CPoint(5, 0), false},
        {"across the clock's wrap-around", 1, 0xffffff00u, CPoint(0, 0), false},
        {"", 1, 0x00000010u, CPoint(0, 0), true},
    };
    // One tracker walks every step, since each result depends on the presses before it. From 1000
    // to 1300, an offset of 3 and 4 is a double click. From 1700 to 2101 is 401 ms, too late,
    // while 2101 to 2501 is exactly 400 and still a double. An offset of 5 on one axis is too far.
    // From 0xffffff00 the clock wraps to 0x10, 272 ms later, a double.
    X11::ClickTracker tracker;
    for (const auto& s : steps)
        EXPECT_EQ(tracker.press(s.button, s.time, s.where), s.expected) << s.what;
}

TEST(X11InputTest, PointerAndHeldButtonsFollowTheWindowsOwnEvents)
{
    using namespace X11;
    ModifierMasks altOnMod3;
    altOnMod3.alt = 1 << 5;
    const uint16_t b1 = kXButton1Mask, b3 = kXButton3Mask, shift = kXShiftMask;
    enum Kind
    {
        Moved,
        Pressed,
        Released,
        KeyDown,
        KeyUp
    };
    // Each event carries the state before it; the tracker's state and position after it.
    const struct
    {
        const char* what;
        Kind kind;
        uint32_t detail; // button or keysym
        CPoint where;
        uint16_t state;
        bool sameScreen;
        uint16_t expectedState;
        bool positionKnown;
    } steps[] = {
        {"the pointer enters", Moved, 0, CPoint(10, 20), 0, true, 0, true},
        {"left pressed", Pressed, 1, CPoint(10, 20), 0, true, b1, true},
        {"dragged", Moved, 0, CPoint(30, 40), b1, true, b1, true},
        {"right pressed too", Pressed, 3, CPoint(30, 40), b1, true, uint16_t(b1 | b3), true},
        {"left released outside, still grabbed", Released, 1, CPoint(-5, 300), uint16_t(b1 | b3), true, b3,
         true},
        {"right released", Released, 3, CPoint(-5, 300), b3, true, 0, true},
        {"a wheel turn presses button 4", Pressed, 4, CPoint(-5, 300), 0, true, uint16_t(1 << 11), true},
        {"and releases it", Released, 4, CPoint(-5, 300), uint16_t(1 << 11), true, 0, true},
        {"button 8 has no mask", Pressed, 8, CPoint(-5, 300), 0, true, 0, true},
        {"the grab of another client ends over us, Shift held", Moved, 0, CPoint(50, 60), shift, true, shift,
         true},
        {"a modifier key is in its own press", KeyDown, 0xffe3, CPoint(50, 60), shift, true,
         uint16_t(shift | kXControlMask), true},
        {"and gone with its own release", KeyUp, 0xffe3, CPoint(50, 60), uint16_t(shift | kXControlMask),
         true, shift, true},
        {"Shift let go", KeyUp, 0xffe2, CPoint(50, 60), shift, true, 0, true},
        {"Alt where the server maps it", KeyDown, 0xffe9, CPoint(50, 60), 0, true, uint16_t(1 << 5), true},
        {"another key keeps the state", KeyDown, 'a', CPoint(50, 60), uint16_t(1 << 5), true,
         uint16_t(1 << 5), true},
        {"the pointer on another screen", Moved, 0, CPoint(0, 0), 0, false, 0, false},
        {"and back", Moved, 0, CPoint(7, 8), b1, true, b1, true},
    };
    // Each step's kind picks the tracker call. Key events pass their position only when on the
    // same screen and use masks with Alt on bit 5.
    PointerTracker tracker;
    CPoint where(-1, -1);
    EXPECT_FALSE(tracker.position(where)) << "no event yet";
    EXPECT_EQ(tracker.state(), 0);
    for (const auto& s : steps) {
        switch (s.kind) {
        case Moved:
            tracker.moved(s.where, s.state, s.sameScreen);
            break;
        // The tracker applies the pressed or released button's mask to the state the event
        // carries. Left released from b1 | b3 leaves b3, and button 8 changes nothing.
        case Pressed:
            tracker.pressed(uint8_t(s.detail), s.where, s.state, s.sameScreen);
            break;
        case Released:
            tracker.released(uint8_t(s.detail), s.where, s.state, s.sameScreen);
            break;
        // Modifier keysyms add or remove their own mask: a Control press with Shift held gives
        // Shift | Control. Other keys keep the state.
        case KeyDown:
        case KeyUp:
            tracker.key(s.detail, s.kind == KeyDown, s.sameScreen ? &s.where : nullptr, s.state, altOnMod3);
            break;
        }
        EXPECT_EQ(tracker.state(), s.expectedState) << s.what;
        // The position is unknown after the move on another screen and known again with the next
        // event on this screen. A release outside the window at (-5, 300) still sets it.
        ASSERT_EQ(tracker.position(where), s.positionKnown) << s.what;
        if (s.positionKnown) {
            EXPECT_EQ(where, s.where) << s.what;
        }
    }
}

// A key that shows no position of the window (a host forwards the keys it received, with a
// position of its own making; the pointer on another screen) leaves the pointer where it was,
// also when nothing showed it yet; its modifiers still count.
TEST(X11InputTest, AKeyWithoutAPositionOfTheWindowMovesNoPointer)
{
    using namespace X11;
    const ModifierMasks masks;
    PointerTracker tracker;
    CPoint where(-1, -1);
    tracker.key(0xff51, true, nullptr, 0, masks); // Left
    EXPECT_FALSE(tracker.position(where)) << "nothing showed the pointer yet";
    tracker.moved(CPoint(300, 350), 0, true);
    // Without a position, the Shift press still sets the Shift bit, and the pointer stays where
    // the move put it.
    tracker.key(0xffe1, true, nullptr, 0, masks); // Shift_L
    ASSERT_TRUE(tracker.position(where));
    EXPECT_EQ(where, CPoint(300, 350));
    EXPECT_EQ(tracker.state(), kXShiftMask);
    tracker.key(0xffff, true, nullptr, kXShiftMask, masks); // Delete
    // The Delete press carries Shift in its state; Shift's own release then clears the state to 0.
    tracker.key(0xffe1, false, nullptr, kXShiftMask, masks);
    ASSERT_TRUE(tracker.position(where));
    EXPECT_EQ(where, CPoint(300, 350));
    EXPECT_EQ(tracker.state(), 0);
}

TEST(TimerTest, NextDueIsTheEarliestRunningTimer)
{
    // now is read before the timers are made, so their due times are now plus their intervals.
    const uint64_t now = getTimerClock();
    EXPECT_EQ(nextTimerDue(), kNoTimerDue);
    auto slow = owned(new CVSTGUITimer([](CVSTGUITimer*) {}, 100));
    auto fast = owned(new CVSTGUITimer([](CVSTGUITimer*) {}, 30, false));
    // fast was made stopped, so only slow's 100 counts until fast starts.
    EXPECT_EQ(nextTimerDue(), now + 100);
    fast->start();
    EXPECT_EQ(nextTimerDue(), now + 30);
    // Advancing the headless clock by 30 fires fast and schedules it 30 later, at now + 60.
    Headless::advanceTime(30);
    EXPECT_EQ(nextTimerDue(), now + 60) << "fired and rescheduled";
    fast->stop();
    EXPECT_EQ(nextTimerDue(), now + 100);
    // Resetting the owning pointer releases slow; with fast stopped and slow gone, nothing is due.
    slow = nullptr;
    EXPECT_EQ(nextTimerDue(), kNoTimerDue) << "a released timer is gone";
}

namespace {

// Counts onTimer calls, reports due as its next due time and then runs an optional action. This
// lets a test unregister handlers or quit a loop from inside a callback.
struct CountingTimer : IRunLoop::ITimerHandler
{
    void onTimer() override
    {
        ++count;
        if (action)
            action();
    }
    uint64_t nextDueMs() const override { return due; }
    int count = 0;
    uint64_t due = 0;
    std::function<void()> action;
};

// Owns a nonblocking pipe. onEvent copies every byte that can be read into text, then runs an
// optional action.
struct PipeReader : IRunLoop::IEventHandler
{
    PipeReader() { EXPECT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0); }
    ~PipeReader() override
    {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void onEvent() override
    {
        char c;
        // The loop ends at the first read that does not return one byte: with O_NONBLOCK an empty
        // pipe makes read return -1 instead of blocking.
        while (::read(fds[0], &c, 1) == 1)
            text += c;
        if (action)
            action();
    }
    // Writing to fds[1] makes the read end fds[0], the one registered with the loop, readable.
    void write(const char* s) { EXPECT_GT(::write(fds[1], s, strlen(s)), 0); }
    int fds[2];
    std::string text;
    std::function<void()> action;
};

} // namespace

TEST(RunLoopTest, IdleLoopRunsDueTimersAndReadableDescriptorsWithoutBlocking)
{
    IdleRunLoop loop;
    PipeReader reader;
    CountingTimer timer;
    ASSERT_TRUE(loop.registerEventHandler(reader.fds[0], &reader));
    EXPECT_FALSE(loop.registerEventHandler(reader.fds[0], &reader)) << "a descriptor twice is refused";
    PipeReader other;
    EXPECT_FALSE(loop.registerEventHandler(reader.fds[0], &other))
        << "the same descriptor for another handler too";
    // Each descriptor takes one handler: the same pair twice, another handler on the same
    // descriptor and a negative descriptor are all refused.
    EXPECT_FALSE(loop.registerEventHandler(-1, &other));
    ASSERT_TRUE(loop.registerTimer(1000, &timer));
    // The timer is registered already, so a second registration with another interval fails.
    EXPECT_FALSE(loop.registerTimer(10, &timer));

    const uint64_t start = monotonicMilliseconds();
    loop.idle(); // nothing to read, nothing due: returns at once
    EXPECT_LT(monotonicMilliseconds() - start, 500u);
    EXPECT_EQ(timer.count, 0);
    EXPECT_EQ(reader.text, "");

    reader.write("ab");
    timer.due = monotonicMilliseconds(); // a handler that knows it is due now
    loop.idle();
    EXPECT_EQ(reader.text, "ab");
    EXPECT_EQ(timer.count, 1);

    // A handler may unregister itself and others while the loop walks its lists.
    timer.action = [&] { loop.unregisterEventHandler(&reader); };
    // In this loop timers run before descriptors. The timer's action unregisters the reader, so
    // "c" stays in the pipe unread.
    reader.write("c");
    loop.idle();
    EXPECT_EQ(timer.count, 2);
    EXPECT_EQ(reader.text, "ab") << "unregistered by the timer before the descriptors were looked at";
    // The reader is gone already, so unregistering it again fails.
    EXPECT_FALSE(loop.unregisterEventHandler(&reader));
    EXPECT_TRUE(loop.unregisterTimer(&timer));
    EXPECT_EQ(loop.getNumTimers(), 0u);
}

TEST(RunLoopTest, PollLoopSleepsUntilTheNextDueTimeAndQuits)
{
    PollRunLoop loop;
    CountingTimer timer;
    // kNoWork as the handler's due time means nothing is due, whatever its 5 ms interval.
    timer.due = IRunLoop::ITimerHandler::kNoWork;
    ASSERT_TRUE(loop.registerTimer(5, &timer));
    // Nothing due and nothing to read: a turn waits for the whole limit, without calling back.
    uint64_t start = monotonicMilliseconds();
    loop.runOnce(50);
    EXPECT_GE(monotonicMilliseconds() - start, 45u);
    EXPECT_EQ(timer.count, 0) << "the handler's own due time counts, not the interval";

    // Due 30 ms from now: run() wakes then (not earlier), and the handler quits.
    timer.due = monotonicMilliseconds() + 30;
    timer.action = [&] { loop.quit(); };
    start = monotonicMilliseconds();
    // run() returns true once quit() is called from the timer's action.
    EXPECT_TRUE(loop.run());
    EXPECT_EQ(timer.count, 1);
    EXPECT_GE(monotonicMilliseconds() - start, 29u);

    // A descriptor wakes it at once.
    PipeReader reader;
    ASSERT_TRUE(loop.registerEventHandler(reader.fds[0], &reader));
    timer.due = IRunLoop::ITimerHandler::kNoWork;
    // reader's action quits as soon as it has drained the pipe, so run() returns right after the
    // write wakes it.
    reader.action = [&] { loop.quit(); };
    reader.write("x");
    start = monotonicMilliseconds();
    EXPECT_TRUE(loop.run());
    EXPECT_EQ(reader.text, "x");
    EXPECT_LT(monotonicMilliseconds() - start, 1000u);

    // A descriptor closed while registered is dropped instead of waking the loop forever.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    PipeReader stale;
    ASSERT_TRUE(loop.registerEventHandler(fds[0], &stale));
    ::close(fds[0]);
    ::close(fds[1]);
    loop.runOnce(10);
    // Of the two handlers registered, reader and stale, only reader remains after one turn.
    EXPECT_EQ(loop.getNumEventHandlers(), 1u);
}

TEST(FileDialogTest, CommandLineForEachKindOfDialog)
{
    Headless::reset();
    auto* frame = new CFrame(CRect(0, 0, 10, 10), nullptr);
    ASSERT_TRUE(frame->open(nullptr, kPlatformHeadless));
    struct Case
    {
        const char* what;
        CNewFileSelector::Style style;
        std::function<void(CNewFileSelector*)> set;
        std::vector<std::string> expected;
    };
    // The save case lists the default extension before the added one, each as "name | *.ext", and
    // joins the save name to the folder. In the open case a bar in a name becomes a space and an
    // empty name falls back to the pattern. Extensions that contain a space or are empty are left
    // out. A folder that already ends in a slash gets no second one.
    const Case cases[] = {
        {"save with folder, name and default type first",
         CNewFileSelector::kSelectSaveFile,
         [](CNewFileSelector* s) {
             s->setTitle("Save preset");
             s->setInitialDirectory("/home/me/Presets");
             s->setDefaultSaveName("Warm | \"pad\"");
             s->addFileExtension(CFileExtension("Text", "txt"));
             s->setDefaultExtension(CFileExtension("ZUB Preset", "zub"));
         },
         {"zenity", "--file-selection", "--title=Save preset", "--save", "--confirm-overwrite",
          "--filename=/home/me/Presets/Warm | \"pad\"", "--file-filter=ZUB Preset | *.zub",
          "--file-filter=Text | *.txt"}},
        {"open several, folder with its slash, odd filter texts",
         CNewFileSelector::kSelectFile,
         [](CNewFileSelector* s) {
             s->setAllowMultiFileSelection(true);
             s->setInitialDirectory("/tmp/");
             s->addFileExtension(CFileExtension("A|B", "zub"));
             s->addFileExtension(CFileExtension("", "wav"));
             s->addFileExtension(CFileExtension("bad", "a b"));
             s->addFileExtension(CFileExtension("none", ""));
         },
         {"zenity", "--file-selection", "--multiple", "--separator=\n", "--filename=/tmp/",
          "--file-filter=A B | *.zub", "--file-filter=*.wav | *.wav"}},
        {"folder",
         CNewFileSelector::kSelectDirectory,
         [](CNewFileSelector*) {},
         {"zenity", "--file-selection", "--directory"}},
    };
    for (const Case& c : cases) {
        CNewFileSelector* selector = CNewFileSelector::create(frame, c.style);
        c.set(selector);
        EXPECT_EQ(X11::FileDialog::arguments(*selector), c.expected) << c.what;
        // Releases the selector that create returned.
        selector->forget();
    }
    frame->close();

    // The output is split at newlines and empty lines are dropped, so empty output gives no paths.
    EXPECT_EQ(X11::FileDialog::parseOutput("/a/b.zub\n"), std::vector<std::string>({"/a/b.zub"}));
    EXPECT_EQ(X11::FileDialog::parseOutput("/a\n\n/b c\n"), std::vector<std::string>({"/a", "/b c"}));
    EXPECT_TRUE(X11::FileDialog::parseOutput("").empty());
}
