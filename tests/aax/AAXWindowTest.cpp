// The AAX editor in real X11 windows under Xvfb. The test is the host: it loads the built bundle,
// gives its GUI object views over parent windows of its own with a loop it lends (the toolkit's
// poll loop), and plays the user through XTest. The editor draws what the same editor draws
// headless (the plug-in's code linked into this test, on a headless view), at 100 and 150 %;
// fifty openings and closings leave nothing behind; a parent destroyed first, a second view
// given over the first and a GUI object deleted with its window open all end cleanly; a press
// with Control, Alt and the Windows key held on the keyboard reaches the host as 14. And
// aax-host --editor shows the editor in a window of its own and prints the edits it makes.

#include "AAXTestHost.h"
#include "ChildProgram.h"
#include "Pictures.h"
#include "RefusingDisplay.h"
#include "X11TestHost.h"

#include "vstgui/CFrame.h"
#include "vstgui/Headless.h"
#include "vstgui/RunLoops.h"

#include "ZUBHarpenfoldEditor.h"
#include "ZUB_AAX_EditorWrapper.h"
#include "ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using aaxhost::Bundle;
using aaxhost::Component;
using aaxhost::Instance;
using aaxhost::LentRunLoop;
using aaxhost::ViewContainer;
using zubtest::ChildProgram;
using zubtest::Opened;
using zubtest::parseOpen;
using zubtest::X11TestHost;

constexpr int kBand = 52;
constexpr int kWidth = 435;
constexpr int kHeight = 379;
// The Decay knob's centre and its value label, in window pixels at 100 %.
constexpr double kDecayX = 73, kDecayY = 104 + kBand;
constexpr int kDecayLabel[4] = {45, 139 + kBand, 108, 153 + kBand}; // left, top, right, bottom

// The built bundle, loaded as a host loads it.
const Bundle& loadedBundle()
{
    static std::unique_ptr<Bundle> bundle = [] {
        std::string error;
        auto loaded = Bundle::load(ZUB_AAX_BUNDLE, &error);
        if (!loaded)
            ADD_FAILURE() << error;
        return loaded;
    }();
    return *bundle;
}

// The plug-in's code linked into this test, for the headless reference.
const Bundle& linkedBundle()
{
    static std::unique_ptr<Bundle> bundle = [] {
        std::string error;
        auto attached = Bundle::attach(aaxhost::linkedEntryPoints(), &error);
        if (!attached)
            ADD_FAILURE() << error;
        return attached;
    }();
    return *bundle;
}

// The headless editor of the linked plug-in at a zoom (its rear face when rear), as 0xRRGGBB
// pixels, drawn in full.
std::vector<uint32_t> headlessReference(int zoomPercent, int& width, int& height, bool rear = false)
{
    Instance instance(linkedBundle(), Component::Stereo);
    EXPECT_EQ(aaxhost::restoreProductStateAtZoom(instance, zoomPercent), AAX_SUCCESS);
    ViewContainer view(AAX_eViewContainer_Type_Headless);
    instance.setView(&view);
    auto* gui = dynamic_cast<ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI*>(instance.gui());
    if (gui && rear)
        gui->getEditor()->editParameter(81, 1.0);
    VSTGUI::HeadlessWindow* window = gui ? VSTGUI::Headless::windowOf(gui->getEditor()->getFrame()) : nullptr;
    std::vector<uint32_t> pixels;
    if (!window) {
        ADD_FAILURE() << "no headless window";
        return pixels;
    }
    VSTGUI::Headless::advanceTime(200); // the first idle ticks (the bar applies its zoom once more)
    gui->getEditor()->getFrame()->invalid();
    window->redraw();
    width = window->getWidth();
    height = window->getHeight();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const VSTGUI::CColor c = window->getPixel(x, y);
            pixels.push_back(uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue);
        }
    instance.setView(nullptr);
    return pixels;
}

class AAXWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.ok()) << "no X display: run under Xvfb";
        pointerAway();
    }

    // Turns the lent loop until done holds; false when it did not in time.
    bool turnUntil(const std::function<bool()>& done, int timeoutMs = zubtest::kChildTimeoutMs)
    {
        const auto end = zubtest::TestClock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (zubtest::TestClock::now() > end)
                return false;
            loop.runOnce(5);
            host.sync();
        }
        return true;
    }
    void turnFor(int ms)
    {
        turnUntil([] { return false; }, ms);
    }
    // The plug-in's window inside parent (0: none).
    xcb_window_t editorIn(xcb_window_t parent)
    {
        const std::vector<xcb_window_t> kids = host.children(parent);
        return kids.size() == 1 ? kids[0] : 0;
    }
    // The Decay value label shows its light box and dark text.
    bool labelDrawn(xcb_window_t window, double zoom = 1.0)
    {
        const int left = int(kDecayLabel[0] * zoom), top = int(kDecayLabel[1] * zoom);
        const std::vector<uint32_t> pixels = host.image(window, left, top, int(kDecayLabel[2] * zoom) - left,
                                                        int(kDecayLabel[3] * zoom) - top);
        const auto light = [](uint32_t p) { return zubtest::brightness(p) > 660; };
        const auto dark = [](uint32_t p) { return zubtest::brightness(p) < 150; };
        return std::any_of(pixels.begin(), pixels.end(), light) &&
               std::any_of(pixels.begin(), pixels.end(), dark);
    }
    // Gives the instance the view over parent and turns the loop until the editor there is drawn;
    // the editor's window.
    xcb_window_t showIn(Instance& instance, ViewContainer& view, xcb_window_t parent)
    {
        EXPECT_EQ(instance.setView(&view), AAX_SUCCESS);
        const xcb_window_t editor = editorIn(parent);
        EXPECT_NE(editor, 0u) << "no window in the parent";
        EXPECT_TRUE(editor && turnUntil([&] { return labelDrawn(editor); })) << "not drawn";
        return editor;
    }
    // A view over parent that resizes it as the plug-in asks.
    ViewContainer viewOver(xcb_window_t parent, LentRunLoop& lent)
    {
        ViewContainer view = ViewContainer::x11(parent, &lent);
        view.onSize = [this, parent](const AAX_Point& size) {
            const uint32_t wh[] = {uint32_t(size.horz), uint32_t(size.vert)};
            xcb_configure_window(host.c, parent, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, wh);
            host.sync();
        };
        return view;
    }
    void pointerAway() { host.moveTo(host.screen->width_in_pixels - 1, host.screen->height_in_pixels - 1); }
    void pressOn(xcb_window_t window, double x, double y, uint8_t button = 1)
    {
        int rx = 0, ry = 0;
        ASSERT_TRUE(host.rootPosition(window, int(x), int(y), rx, ry));
        host.moveTo(rx, ry);
        host.click(button);
        pointerAway();
    }

    X11TestHost host;
    VSTGUI::PollRunLoop loop;
    LentRunLoop lent{loop};
};

TEST_F(AAXWindow, DrawsInTheHostsWindowAsTheEditorDoesHeadless)
{
    for (const int zoom : {100, 150}) {
        SCOPED_TRACE(zoom);
        int width = 0, height = 0;
        const std::vector<uint32_t> reference = headlessReference(zoom, width, height);
        ASSERT_EQ(width, kWidth * zoom / 100);

        Instance instance(loadedBundle(), Component::Stereo);
        ASSERT_TRUE(instance.ok());
        ASSERT_EQ(aaxhost::restoreProductStateAtZoom(instance, zoom), AAX_SUCCESS);
        // The host makes its window as large as the view asks before it is given: the size at
        // the restored zoom.
        EXPECT_EQ(instance.viewSize().horz, float(width));
        EXPECT_EQ(instance.viewSize().vert, float(height));
        const xcb_window_t parent = host.makeParent(width, height);
        ViewContainer view = viewOver(parent, lent);
        ASSERT_EQ(instance.setView(&view), AAX_SUCCESS);
        const xcb_window_t editor = editorIn(parent);
        ASSERT_NE(editor, 0u);
        EXPECT_EQ(lent.eventHandlerCount(), 1u) << "the plug-in's X connection";
        EXPECT_EQ(lent.timerCount(), 1u) << "the toolkit's timers";
        if (zoom != 100) {
            ASSERT_FALSE(view.sizes.empty());
            EXPECT_EQ(view.sizes.back().horz, float(width));
            EXPECT_EQ(view.sizes.back().vert, float(height));
        }
        const bool alike = turnUntil(
            [&] { return zubtest::looksAlike(host.image(editor, 0, 0, width, height), reference); });
        EXPECT_TRUE(alike) << "the window shows what the headless editor draws";
        if (!alike) {
            const std::vector<uint32_t> shown = host.image(editor, 0, 0, width, height);
            size_t differ = 0;
            for (size_t i = 0; i < std::min(shown.size(), reference.size()); ++i)
                differ += shown[i] != reference[i];
            ADD_FAILURE() << differ << " of " << reference.size() << " pixels differ (" << shown.size()
                          << " read)";
        }
        instance.setView(nullptr);
        EXPECT_TRUE(host.childrenGone(parent));
        EXPECT_EQ(lent.eventHandlerCount() + lent.timerCount(), 0u);
        host.destroy(parent);
    }
}

TEST_F(AAXWindow, AClickOnTheTopStripShowsTheRearPanelWithTheAAXCredit)
{
    // The bundle names its format for its own copy of the editor library when it describes
    // itself; the linked copy here does the same, so their rear panels must match.
    ASSERT_EQ(linkedBundle().description().result, AAX_SUCCESS);
    ASSERT_STREQ(getPluginFormatCredit(), "AAX Native by Avid Technology");
    int width = 0, height = 0;
    const std::vector<uint32_t> rear = headlessReference(100, width, height, true);
    const std::vector<uint32_t> front = headlessReference(100, width, height);
    ASSERT_FALSE(zubtest::looksAlike(rear, front));

    Instance instance(loadedBundle(), Component::Stereo);
    const xcb_window_t parent = host.makeParent(kWidth, kHeight);
    ViewContainer view = viewOver(parent, lent);
    const xcb_window_t editor = showIn(instance, view, parent);
    ASSERT_NE(editor, 0u);
    pressOn(editor, 200, 20 + kBand);
    EXPECT_TRUE(turnUntil([&] { return zubtest::looksAlike(host.image(editor, 0, 0, width, height), rear); }))
        << "the rear panel as the linked editor draws it, with the AAX credit line";
    pressOn(editor, 200, 200 + kBand);
    EXPECT_TRUE(turnUntil([&] {
        return zubtest::looksAlike(host.image(editor, 0, 0, width, height), front);
    })) << "and back";
    instance.setView(nullptr);
    host.destroy(parent);
}

TEST_F(AAXWindow, OpensAndClosesFiftyTimesWithoutGrowth)
{
    Instance instance(loadedBundle(), Component::Stereo);
    const xcb_window_t parent = host.makeParent(kWidth, kHeight);
    ViewContainer view = viewOver(parent, lent);
    int descriptors = 0;
    long kilobytes = 0;
    for (int cycle = 0; cycle <= 50; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_EQ(instance.setView(&view), AAX_SUCCESS);
        const xcb_window_t editor = editorIn(parent);
        ASSERT_NE(editor, 0u);
        if (cycle == 0 || cycle == 50) {
            ASSERT_TRUE(turnUntil([&] { return labelDrawn(editor); }));
        } else {
            turnFor(20);
        }
        instance.setView(nullptr);
        ASSERT_TRUE(host.childrenGone(parent)) << "the window left the screen";
        ASSERT_EQ(lent.eventHandlerCount() + lent.timerCount(), 0u) << "and the host's loop";
        if (cycle == 0) {
            descriptors = zubtest::openDescriptors(getpid());
            kilobytes = zubtest::residentKilobytes(getpid());
        }
    }
    EXPECT_EQ(zubtest::openDescriptors(getpid()), descriptors)
        << "resident " << kilobytes << " and " << zubtest::residentKilobytes(getpid()) << " kB";
#if !defined(__SANITIZE_ADDRESS__)
    // A window's image alone is 0.6 MB; 2 MB over fifty openings are 40 kB each. Under
    // AddressSanitizer freed memory waits in quarantine; its leak check at the exit counts instead.
    EXPECT_LT(zubtest::residentKilobytes(getpid()) - kilobytes, 2048) << kilobytes << " kB after one cycle";
#endif
    host.destroy(parent);
}

TEST_F(AAXWindow, TwoInstancesShareTheHostsLoopAndOutliveEachOther)
{
    // One X connection for the library, registered once with the loop, whichever window goes.
    Instance first(loadedBundle(), Component::Stereo);
    Instance second(loadedBundle(), Component::Mono);
    const xcb_window_t parents[2] = {host.makeParent(kWidth, kHeight),
                                     host.makeParent(kWidth, kHeight, 500, 0)};
    ViewContainer firstView = viewOver(parents[0], lent);
    ViewContainer secondView = viewOver(parents[1], lent);
    first.setView(&firstView);
    second.setView(&secondView);
    const xcb_window_t secondEditor = editorIn(parents[1]);
    ASSERT_TRUE(turnUntil([&] { return labelDrawn(editorIn(parents[0])) && labelDrawn(secondEditor); }));
    EXPECT_EQ(lent.eventHandlerCount(), 1u);
    EXPECT_EQ(lent.timerCount(), 1u);

    first.setView(nullptr);
    EXPECT_TRUE(host.childrenGone(parents[0]));
    EXPECT_EQ(lent.eventHandlerCount(), 1u) << "the second window's registration";
    EXPECT_EQ(lent.timerCount(), 1u);
    // The second window still hears the host: a new Decay shows in its label.
    const std::vector<uint32_t> before =
        host.image(secondEditor, kDecayLabel[0], kDecayLabel[1], kDecayLabel[2] - kDecayLabel[0],
                   kDecayLabel[3] - kDecayLabel[1]);
    second.automate("2: Decay", 0.9);
    EXPECT_TRUE(turnUntil([&] {
        return !zubtest::looksAlike(host.image(secondEditor, kDecayLabel[0], kDecayLabel[1],
                                               kDecayLabel[2] - kDecayLabel[0],
                                               kDecayLabel[3] - kDecayLabel[1]),
                                    before);
    }));
    second.setView(nullptr);
    EXPECT_EQ(lent.eventHandlerCount() + lent.timerCount(), 0u);
    for (xcb_window_t parent : parents)
        host.destroy(parent);
}

TEST_F(AAXWindow, AnX11ViewWithoutALoopOpensNothing)
{
    Instance instance(loadedBundle(), Component::Stereo);
    const xcb_window_t parent = host.makeParent(kWidth, kHeight);
    ViewContainer view = ViewContainer::x11(parent, nullptr);
    EXPECT_EQ(instance.setView(&view), AAX_SUCCESS);
    EXPECT_TRUE(host.children(parent).empty());
    instance.setView(nullptr);
    // The next view with a loop opens as usual.
    ViewContainer withLoop = viewOver(parent, lent);
    instance.setView(&withLoop);
    EXPECT_NE(editorIn(parent), 0u);
    instance.setView(nullptr);
    host.destroy(parent);
}

TEST_F(AAXWindow, AParentTheHostDestroysFirstEndsCleanly)
{
    Instance instance(loadedBundle(), Component::Stereo);
    xcb_window_t parent = host.makeParent(kWidth, kHeight);
    ViewContainer view = viewOver(parent, lent);
    const xcb_window_t editor = showIn(instance, view, parent);
    // The pointer rests on a knob: the idle ticks ask the server about a window that goes.
    int rx = 0, ry = 0;
    ASSERT_TRUE(host.rootPosition(editor, int(kDecayX), int(kDecayY), rx, ry));
    host.moveTo(rx, ry);
    turnFor(100);
    host.destroy(parent);
    turnFor(300);
    instance.setView(nullptr);
    EXPECT_EQ(lent.eventHandlerCount() + lent.timerCount(), 0u);
    pointerAway();

    // The library's connection still serves the next window.
    parent = host.makeParent(kWidth, kHeight);
    ViewContainer again = viewOver(parent, lent);
    showIn(instance, again, parent);
    instance.setView(nullptr);
    host.destroy(parent);
}

TEST_F(AAXWindow, APressWithControlAltAndTheWindowsKeyHeldReachesTheHostAs14)
{
    Instance instance(loadedBundle(), Component::Stereo);
    const xcb_window_t parent = host.makeParent(kWidth, kHeight);
    ViewContainer view = viewOver(parent, lent);
    const xcb_window_t editor = showIn(instance, view, parent);
    ASSERT_NE(editor, 0u);

    const struct
    {
        std::vector<uint32_t> keys; // X keysyms held during the press
        uint8_t button;
        uint32_t modifiers;
    } cases[] = {
        {{}, 1, 0},
        {{}, 3, 16},
        {{0xffe3}, 1, 8},                  // Control_L
        {{0xffe4, 0xffe9}, 1, 12},         // Control_R, Alt_L
        {{0xffe3, 0xffe9, 0xffeb}, 3, 14}, // Control_L, Alt_L, Super_L: 14, not 30 as the press says
        {{0xffe4, 0xffea, 0xffec}, 1, 14}, // the right-hand ones
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modifiers << " button " << int(c.button));
        for (uint32_t key : c.keys)
            ASSERT_TRUE(host.holdKey(key, true)) << "the server's keyboard has no key " << std::hex << key;
        view.mouseDowns.clear();
        pressOn(editor, kDecayX, kDecayY, c.button);
        const bool pressed = turnUntil([&] { return !view.mouseDowns.empty(); });
        for (uint32_t key : c.keys)
            host.holdKey(key, false);
        turnFor(50); // the release of the press and of the keys
        ASSERT_TRUE(pressed);
        EXPECT_EQ(view.mouseDowns[0].id, "2: Decay");
        EXPECT_EQ(view.mouseDowns[0].modifiers, c.modifiers);
    }
    instance.setView(nullptr);
    host.destroy(parent);
}

// Keys are the host's: with the host's window focused and the pointer over the panel, Space
// reaches the host's window (ours takes no keys, X passes them on).
TEST_F(AAXWindow, KeysOverThePanelAreTheHosts)
{
    Instance instance(loadedBundle(), Component::Stereo);
    const xcb_window_t parent = host.makeParent(kWidth, kHeight);
    host.focusWithKeys(parent);
    ViewContainer view = viewOver(parent, lent);
    const xcb_window_t editor = showIn(instance, view, parent);
    ASSERT_NE(editor, 0u);
    EXPECT_EQ(host.keyEventsSelected(editor), 0u);
    EXPECT_TRUE(host.spaceAtReaches(editor, int(kDecayX), int(kDecayY), parent))
        << "Space reached the host's window";
    pointerAway();
    instance.setView(nullptr);
    host.destroy(parent);
}

// A knob's drag stays one gesture for the host (one touch, one release) when the host hides its
// top-level window in the middle of it (withdrawn, or unmapped as a window manager minimises it):
// our window is no longer viewable, so the release comes at once, and nothing more when the button
// is released and the window is back, in either order. The next drag touches again.
TEST_F(AAXWindow, ADragIsReleasedOnceWhenTheHostHidesItsTopLevelWindow)
{
    // The host's main window, and over it the top-level window that holds the view's parent.
    const xcb_window_t mainWindow = host.makeParent(600, 500);
    const xcb_window_t topLevel = host.makeParent(kWidth, kHeight);
    const xcb_window_t parent = host.makeChild(topLevel, 0, 0, kWidth, kHeight);
    Instance instance(loadedBundle(), Component::Stereo);
    ViewContainer view = viewOver(parent, lent);
    const xcb_window_t editor = showIn(instance, view, parent);
    ASSERT_NE(editor, 0u);
    // The host's calls as "t2", "s2", "r2" (the parameter's index), repeated sets once.
    const auto gestures = [&instance] {
        std::vector<std::string> out;
        for (const aaxhost::AutomationEvent& e : instance.automationLog()) {
            const char kind = e.kind == aaxhost::AutomationEvent::Touch ? 't'
                              : e.kind == aaxhost::AutomationEvent::Set ? 's'
                                                                        : 'r';
            std::string text = kind + e.id.substr(0, e.id.find(':'));
            if (out.empty() || out.back() != text)
                out.push_back(std::move(text));
        }
        return out;
    };
    const std::vector<std::string> oneGesture = {"t2", "s2", "r2"};
    const auto moveTo = [&](double wx, double wy) {
        int rx = 0, ry = 0;
        ASSERT_TRUE(host.rootPosition(editor, int(wx), int(wy), rx, ry));
        host.moveTo(rx, ry);
        turnFor(20);
    };
    for (const auto& c : X11TestHost::kTopLevelHidings) {
        moveTo(kDecayX, kDecayY);
        instance.clearAutomationLog();
        host.button(1, true);
        moveTo(kDecayX, kDecayY - 10);
        ASSERT_TRUE(turnUntil([&] {
            return gestures() == std::vector<std::string>{"t2", "s2"};
        })) << c.what
            << ": " << testing::PrintToString(gestures());
        host.hide(topLevel, c);
        EXPECT_TRUE(turnUntil([&] { return gestures() == oneGesture; }, 2000))
            << c.what << ": " << testing::PrintToString(gestures());
        EXPECT_FALSE(instance.touched("2: Decay")) << c.what;
        host.showAgain(topLevel, c);
        turnFor(100);
        EXPECT_EQ(gestures(), oneGesture) << c.what << ", once the window is back";

        instance.clearAutomationLog();
        moveTo(kDecayX, kDecayY);
        host.button(1, true);
        moveTo(kDecayX, kDecayY - 10);
        host.button(1, false);
        turnFor(50);
        EXPECT_EQ(gestures(), oneGesture) << "the next drag, after: " << c.what;
    }
    pointerAway();
    instance.setView(nullptr);
    host.destroy(topLevel);
    host.destroy(mainWindow);
}

TEST_F(AAXWindow, ASecondViewOverTheFirstTakesTheWindowAndItsLoopAlong)
{
    VSTGUI::PollRunLoop otherLoop;
    LentRunLoop otherLent(otherLoop);
    Instance instance(loadedBundle(), Component::Stereo);
    const xcb_window_t first = host.makeParent(kWidth, kHeight);
    const xcb_window_t second = host.makeParent(kWidth, kHeight, 500, 0);
    ViewContainer firstView = viewOver(first, lent);
    ViewContainer secondView = viewOver(second, otherLent);
    instance.setView(&firstView);
    ASSERT_NE(editorIn(first), 0u);

    instance.setView(&secondView); // the host never took the first view back

    EXPECT_TRUE(host.childrenGone(first)) << "the first window left the screen";
    EXPECT_EQ(lent.eventHandlerCount() + lent.timerCount(), 0u) << "and the first view's loop";
    const xcb_window_t editor = editorIn(second);
    ASSERT_NE(editor, 0u);
    EXPECT_EQ(otherLent.eventHandlerCount(), 1u);
    EXPECT_EQ(otherLent.timerCount(), 1u);
    const auto end = zubtest::TestClock::now() + std::chrono::milliseconds(zubtest::kChildTimeoutMs);
    while (!labelDrawn(editor) && zubtest::TestClock::now() < end)
        otherLoop.runOnce(5);
    EXPECT_TRUE(labelDrawn(editor)) << "drawn, driven by the second view's loop";
    instance.setView(nullptr);
    EXPECT_EQ(otherLent.eventHandlerCount() + otherLent.timerCount(), 0u);
    host.destroy(first);
    host.destroy(second);
}

TEST_F(AAXWindow, AGUIObjectDeletedWithItsWindowOpenTakesTheWindowAlong)
{
    Instance instance(loadedBundle(), Component::Stereo);
    const xcb_window_t parent = host.makeParent(kWidth, kHeight);
    ViewContainer view = viewOver(parent, lent);
    showIn(instance, view, parent);

    instance.deleteGUIWithoutTakingTheView();

    EXPECT_TRUE(host.childrenGone(parent));
    EXPECT_EQ(lent.eventHandlerCount() + lent.timerCount(), 0u);
    turnFor(100);
    // The instance's product side goes on without its editor.
    EXPECT_EQ(instance.userEdit("2: Decay", 0.5), AAX_SUCCESS);
    host.destroy(parent);
}

// aax-host as a program.
class AAXHostEditor : public AAXWindow
{
protected:
    static ChildProgram start(std::vector<std::string> args, const std::vector<std::string>* env = nullptr)
    {
        args.insert(args.begin(), ZUB_AAX_BUNDLE);
        return ChildProgram(AAX_HOST_PROGRAM, args, env);
    }
};

TEST_F(AAXHostEditor, ShowsTheEditorAndPrintsItsRequestsUntilTheWindowCloses)
{
    ChildProgram aaxHost = start({"--editor", "--zoom", "150"});
    // The view asks for its size at 150 % as it opens; the host's window follows.
    EXPECT_EQ(aaxHost.nextLine(), "size 652 568");
    const std::optional<Opened> opened = parseOpen(aaxHost.lineStartingWith("open"));
    ASSERT_TRUE(opened) << aaxHost.err();
    EXPECT_EQ(opened->width, 652);
    EXPECT_EQ(opened->height, 568);
    const std::vector<xcb_window_t> inside = host.children(opened->window);
    ASSERT_EQ(inside.size(), 1u);
    const double zoom = 568 / 379.0;
    ASSERT_TRUE(zubtest::waitUntil([&] { return labelDrawn(inside[0], zoom); }));

    // A drag on the Decay knob: each step a touch, a set and a release of "2: Decay".
    int rx = 0, ry = 0;
    ASSERT_TRUE(host.rootPosition(inside[0], int(kDecayX * zoom), int(kDecayY * zoom), rx, ry));
    host.moveTo(rx, ry);
    host.button(1, true);
    for (int step = 1; step <= 3; ++step)
        host.moveTo(rx, ry - 15 * step);
    host.button(1, false);
    pointerAway();
    // One gesture: a touch, the sets, a release; the press is handed to the host too.
    const double end = 0.25 + 45 / zoom / 300;
    double last = 0;
    int pressesHanded = 0, touches = 0, sets = 0;
    for (int lines = 0;; ++lines) {
        ASSERT_LT(lines, 60) << "no release";
        const std::optional<std::string> line = aaxHost.nextLine();
        ASSERT_TRUE(line);
        if (*line == "mouse-down \"2: Decay\" 0") {
            ++pressesHanded;
        } else if (*line == "touch \"2: Decay\"") {
            EXPECT_EQ(sets, 0) << "the touch comes first";
            ++touches;
        } else if (std::sscanf(line->c_str(), "set \"2: Decay\" %lf", &last) == 1) {
            EXPECT_EQ(touches, 1) << "every set inside the touch";
            ++sets;
        } else {
            ASSERT_EQ(*line, "release \"2: Decay\"");
            break;
        }
    }
    EXPECT_EQ(pressesHanded, 1);
    EXPECT_EQ(touches, 1);
    EXPECT_GE(sets, 3);
    EXPECT_NEAR(last, end, 1e-6);

    host.askToClose(opened->window);
    EXPECT_EQ(aaxHost.lineStartingWith("close"), "close window");
    EXPECT_EQ(aaxHost.waitForExit(), 0) << aaxHost.err();
    EXPECT_EQ(aaxHost.err(), "");
}

TEST_F(AAXHostEditor, SaysWhatItCannotDo)
{
    std::vector<std::string> withoutDisplay;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0)
            withoutDisplay.emplace_back(*e);
    ChildProgram noDisplay = start({"--editor"}, &withoutDisplay);
    EXPECT_EQ(noDisplay.waitForExit(), 1);
    EXPECT_NE(noDisplay.err().find("DISPLAY is not set"), std::string::npos) << noDisplay.err();
    EXPECT_EQ(noDisplay.out(), "");

    // A display that refuses the connection: its reason in the one line.
    zubtest::RefusingDisplay refusing("No protocol specified\n");
    ASSERT_TRUE(refusing.ok());
    std::vector<std::string> withRefusingDisplay = withoutDisplay;
    withRefusingDisplay.push_back(refusing.environmentEntry());
    ChildProgram refused = start({"--editor"}, &withRefusingDisplay);
    EXPECT_EQ(refused.waitForExit(), 1);
    EXPECT_EQ(refused.err(), "aax-host: error: cannot connect to the X display \"" +
                                 refusing.environmentEntry().substr(8) + "\": No protocol specified\n");
    EXPECT_EQ(refused.out(), "");

    for (const std::vector<std::string>& args : {std::vector<std::string>{"--zoom", "150"},
                                                 {"--editor", "--zoom", "69"},
                                                 {"--editor", "--describe-only"}}) {
        ChildProgram refused = start(args);
        EXPECT_EQ(refused.waitForExit(), 2) << args.back();
        EXPECT_EQ(refused.err().rfind("aax-host: ", 0), 0u) << refused.err();
        EXPECT_EQ(zubtest::linesOf(refused.err()).size(), 1u) << refused.err();
        EXPECT_NE(refused.err().find("(see --help)"), std::string::npos) << refused.err();
    }
}

} // namespace
