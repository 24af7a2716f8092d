// The VST3 editor view through the built bundle, in real X11 windows under Xvfb, with the test
// host as the host: a run loop that behaves as Ardour's (EditorRunLoop) and a plug frame that
// resizes the parent window and answers with onSize from inside resizeView. The test is also the
// user (XTest) and reads back what the server shows. The pictures are compared with the editor
// drawn without a display by harpenfold-editor --render-png at the same zoom and values.

#include "Pictures.h"
#include "ProcessFigures.h"
#include "VST3PluginFixture.h"
#include "Vst3EditorHost.h"
#include "X11TestHost.h"

#include "ZUBIndexSpace.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zubvst3test {
namespace {

using zubtest::brightness;
using zubtest::looksAlike;
using zubtest::openDescriptors;
using zubtest::readPng;
using zubtest::X11TestHost;

constexpr int kWidth = 435;
constexpr int kHeight = 379;
constexpr int kBand = 52; // the preset bar above the panel

struct Area
{
    int left, top, right, bottom;
};
// Panel areas in window pixels at 100 %.
constexpr Area kDecayKnob{38, 69 + kBand, 108, 139 + kBand};
constexpr Area kDecayLabel{45, 139 + kBand, 108, 153 + kBand};
constexpr int kDecayX = 73, kDecayY = 104 + kBand;
constexpr int kTopStripX = 200, kTopStripY = 20 + kBand; // turns the panel to its rear
constexpr int kRearX = 50, kRearY = 250 + kBand;         // and back to the front
constexpr int kZoomButtonX = 30, kZoomButtonY = 13;      // the bar's zoom percentage

// The editor drawn without a display by harpenfold-editor (same temporary home, so the same
// settings), at the zoom and with the values.
std::vector<uint32_t> headlessRender(const std::vector<std::string>& options, int& width, int& height)
{
    static int count = 0;
    const std::string png = std::string(std::getenv("HOME")) + "/render-" + std::to_string(++count) + ".png";
    std::vector<std::string> args = {HARPENFOLD_EDITOR, "--render-png", png};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int status = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "harpenfold-editor --render-png failed";
        return {};
    }
    return readPng(png, &width, &height);
}

// One editor view of an instance, attached to a parent window of the test's.
struct View
{
    IPtr<IPlugView> view;
    IPtr<EditorPlugFrame> frame;
    xcb_window_t parent = 0;
};

class VST3Editor : public VST3PluginFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.ok()) << "no X display: run under with-xvfb.sh";
        VST3PluginFixture::SetUp();
        loop = owned(new EditorRunLoop());
        pointerAway();
    }
    void TearDown() override
    {
        EXPECT_EQ(loop->getEventHandlerCount(), 0u) << "the last removal ends every registration";
        EXPECT_EQ(loop->getTimerCount(), 0u);
        EXPECT_EQ(loop->getRefusedCount(), 0) << "nothing was registered twice";
        EXPECT_EQ(loop->getCallsOffThread(), 0);
    }

    // A view of the plug-in's controller attached to a new parent window at (left, 0), sized as
    // the view says before it is attached, as a host does; the parent is a window of the root, or
    // of topLevel when given.
    View open(Vst3Plugin& instance, int left = 0, xcb_window_t topLevel = XCB_NONE)
    {
        View v;
        v.view = owned(instance.controller()->createView("editor"));
        EXPECT_TRUE(v.view) << "createView(\"editor\")";
        if (!v.view)
            return v;
        ViewRect size;
        EXPECT_EQ(v.view->getSize(&size), kResultTrue);
        v.parent = topLevel != XCB_NONE ? x.makeChild(topLevel, left, 0, size.getWidth(), size.getHeight())
                                        : x.makeParent(size.getWidth(), size.getHeight(), left, 0);
        v.frame = owned(new EditorPlugFrame(loop, x.c, v.parent));
        v.view->setFrame(v.frame);
        EXPECT_EQ(
            v.view->attached(reinterpret_cast<void*>(uintptr_t(v.parent)), kPlatformTypeX11EmbedWindowID),
            kResultTrue);
        return v;
    }
    void close(View& v)
    {
        if (!v.view)
            return;
        EXPECT_EQ(v.view->removed(), kResultOk);
        v.view->setFrame(nullptr);
        v.view = nullptr;
        EXPECT_TRUE(x.childrenGone(v.parent)) << "the plug-in's window left the host's";
        x.destroy(v.parent);
    }

    // The plug-in's window inside a parent (0 until it is there).
    xcb_window_t windowIn(xcb_window_t parent)
    {
        const std::vector<xcb_window_t> children = x.children(parent);
        return children.size() == 1 ? children.front() : 0;
    }
    std::vector<uint32_t> grab(xcb_window_t window, const Area& a, double zoom = 1.0)
    {
        const int left = int(std::floor(a.left * zoom)), top = int(std::floor(a.top * zoom));
        const int right = int(std::ceil(a.right * zoom)), bottom = int(std::ceil(a.bottom * zoom));
        return x.image(window, left, top, right - left, bottom - top);
    }
    // The window is drawn once its Decay label shows its light box and dark text.
    bool drawn(xcb_window_t parent, double zoom = 1.0)
    {
        const xcb_window_t window = windowIn(parent);
        if (!window)
            return false;
        const std::vector<uint32_t> pixels = grab(window, kDecayLabel, zoom);
        const bool light =
            std::any_of(pixels.begin(), pixels.end(), [&](uint32_t p) { return brightness(p) > 660; });
        const bool dark =
            std::any_of(pixels.begin(), pixels.end(), [&](uint32_t p) { return brightness(p) < 150; });
        return light && dark;
    }
    // Turns the loop until the area of the window looks like `expected` (true), or 5 s passed.
    bool shows(xcb_window_t window, const Area& area, const std::vector<uint32_t>& expected)
    {
        return loop->runUntil([&] { return looksAlike(grab(window, area), expected); }, 5000);
    }
    bool showsWhole(xcb_window_t window, int width, int height, const std::vector<uint32_t>& expected)
    {
        return loop->runUntil([&] { return looksAlike(x.image(window, 0, 0, width, height), expected); },
                              5000);
    }

    // --- the user ---
    void moveTo(xcb_window_t window, int wx, int wy)
    {
        int rx = 0, ry = 0;
        ASSERT_TRUE(x.rootPosition(window, wx, wy, rx, ry));
        x.moveTo(rx, ry);
        loop->runFor(20);
    }
    void click(xcb_window_t window, int wx, int wy)
    {
        moveTo(window, wx, wy);
        x.click();
        loop->runFor(50);
        pointerAway();
    }
    // Press on the window point, move up by `up` pixels in steps, release.
    void drag(xcb_window_t window, int wx, int wy, int up)
    {
        moveTo(window, wx, wy);
        x.button(1, true);
        loop->runFor(20);
        for (int step = 1; step <= 3; ++step)
            moveTo(window, wx, wy - up * step / 3);
        x.button(1, false);
        loop->runFor(50);
        pointerAway();
    }
    void pointerAway()
    {
        x.moveTo(x.screen->width_in_pixels - 1, x.screen->height_in_pixels - 1);
        if (loop)
            loop->runFor(20);
    }

    X11TestHost x;
    IPtr<EditorRunLoop> loop;
};

TEST_F(VST3Editor, CreateViewGivesTheEditorForItsNameOnly)
{
    struct Case
    {
        const char* name;
        bool view;
    };
    for (const Case c : {Case{"editor", true}, Case{"other", false}, Case{nullptr, false}, Case{"", false},
                         Case{"Editor", false}}) {
        IPtr<IPlugView> view = owned(plugin->controller()->createView(c.name));
        EXPECT_EQ(view != nullptr, c.view) << (c.name ? c.name : "null");
        if (!view)
            continue;
        EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
        EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultFalse);
        ViewRect size;
        EXPECT_EQ(view->getSize(&size), kResultTrue);
        EXPECT_EQ(size.getWidth(), kWidth);
        EXPECT_EQ(size.getHeight(), kHeight);
    }
}

TEST_F(VST3Editor, OpensInTheHostsWindowShowingTheValuesAtOnceAsTheHeadlessRender)
{
    // The host's own controls set Decay before the view is opened.
    ASSERT_EQ(plugin->controller()->setParamNormalized(kParamDecay, 0.6), kResultOk);
    View v = open(*plugin);
    ASSERT_TRUE(loop->runUntil([&] { return drawn(v.parent); })) << "the window is drawn";
    const xcb_window_t window = windowIn(v.parent);
    // One X connection and one timer for the library, on the host's loop.
    EXPECT_EQ(loop->getEventHandlerCount(), 1u);
    EXPECT_EQ(loop->getTimerCount(), 1u);
    EXPECT_GT(loop->getCallCount(), 0);
    // The host was asked once for the window's size.
    ASSERT_EQ(v.frame->getRequests().size(), 1u);
    EXPECT_EQ(v.frame->getRequests()[0].getWidth(), kWidth);
    EXPECT_EQ(v.frame->getRequests()[0].getHeight(), kHeight);

    int width = 0, height = 0;
    const std::vector<uint32_t> render = headlessRender({"--set", "Decay=0.6"}, width, height);
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    EXPECT_TRUE(showsWhole(window, kWidth, kHeight, render)) << "the window is the headless render";

    // A second view of the same instance, opened later, shows the same at once.
    View second = open(*plugin, kWidth + 10);
    ASSERT_TRUE(loop->runUntil([&] { return drawn(second.parent); }));
    EXPECT_TRUE(showsWhole(windowIn(second.parent), kWidth, kHeight, render));
    EXPECT_EQ(loop->getEventHandlerCount(), 1u) << "registered once for both";
    close(second);
    EXPECT_EQ(loop->getEventHandlerCount(), 1u) << "until the last view goes";
    close(v);
}

TEST_F(VST3Editor, AKnobDragSendsBeginPerformsEndAndEveryViewOfTheInstanceFollows)
{
    View first = open(*plugin);
    View second = open(*plugin, kWidth + 10);
    ASSERT_TRUE(loop->runUntil([&] { return drawn(first.parent) && drawn(second.parent); }));
    const xcb_window_t one = windowIn(first.parent), two = windowIn(second.parent);
    const std::vector<uint32_t> before = grab(two, kDecayLabel);
    plugin->handler().clear();

    drag(one, kDecayX, kDecayY, 30); // a tenth of the knob's range
    const std::vector<ComponentHandler::Edit>& edits = plugin->handler().edits();
    ASSERT_GE(edits.size(), 3u);
    EXPECT_EQ(edits.front(), (ComponentHandler::Edit{'b', kParamDecay, 0}));
    EXPECT_EQ(edits.back(), (ComponentHandler::Edit{'e', kParamDecay, 0}));
    for (size_t i = 1; i + 1 < edits.size(); ++i) {
        EXPECT_EQ(edits[i].kind, 'p') << i;
        EXPECT_EQ(edits[i].id, Vst::ParamID(kParamDecay)) << i;
        EXPECT_GE(edits[i].value, edits[i - 1].kind == 'p' ? edits[i - 1].value : 0.0) << i;
    }
    EXPECT_NEAR(edits[edits.size() - 2].value, 0.25 + 0.1, 1e-6);
    EXPECT_NEAR(plugin->controller()->getParamNormalized(kParamDecay), 0.35, 1e-6);

    // The other view shows the value the drag ended on.
    EXPECT_FALSE(looksAlike(grab(two, kDecayLabel), before));
    EXPECT_TRUE(shows(two, kDecayLabel, grab(one, kDecayLabel)));
    close(second);
    close(first);
}

// A knob's drag stays one gesture when the host hides its top-level window in the middle of it
// (withdrawn, or unmapped as a window manager minimises it): our window is no longer viewable, so
// the end comes at once, and nothing more when the button is released and the window is back, in
// either order. The next drag is a gesture of its own.
TEST_F(VST3Editor, ADragEndsItsGestureOnceWhenTheHostHidesItsTopLevelWindow)
{
    // The host's main window, and over it the top-level window that holds the view's parent.
    const xcb_window_t mainWindow = x.makeParent(600, 500);
    const xcb_window_t topLevel = x.makeParent(kWidth, kHeight);
    View v = open(*plugin, 0, topLevel);
    ASSERT_TRUE(loop->runUntil([&] { return drawn(v.parent); }));
    const xcb_window_t window = windowIn(v.parent);
    // The host's edit calls as "b2", "p2", "e2", repeated values once.
    const auto edits = [&] {
        std::vector<std::string> out;
        for (const ComponentHandler::Edit& e : plugin->handler().edits()) {
            std::string text = e.kind + std::to_string(e.id);
            if (out.empty() || out.back() != text)
                out.push_back(std::move(text));
        }
        return out;
    };
    const std::vector<std::string> oneGesture = {"b2", "p2", "e2"};
    for (const auto& c : X11TestHost::kTopLevelHidings) {
        moveTo(window, kDecayX, kDecayY);
        plugin->handler().clear();
        x.button(1, true);
        loop->runFor(20);
        moveTo(window, kDecayX, kDecayY - 10);
        ASSERT_TRUE(loop->runUntil([&] {
            return edits() == std::vector<std::string>{"b2", "p2"};
        })) << c.what
            << ": " << testing::PrintToString(edits());
        x.hide(topLevel, c);
        EXPECT_TRUE(loop->runUntil([&] { return edits() == oneGesture; }, 2000))
            << c.what << ": " << testing::PrintToString(edits());
        x.showAgain(topLevel, c);
        loop->runFor(100);
        EXPECT_EQ(edits(), oneGesture) << c.what << ", once the window is back";

        plugin->handler().clear();
        drag(window, kDecayX, kDecayY, 10);
        EXPECT_EQ(edits(), oneGesture) << "the next drag, after: " << c.what;
    }
    close(v);
    x.destroy(topLevel);
    x.destroy(mainWindow);
}

TEST_F(VST3Editor, FlippingToTheRearTurnsEveryOpenViewOfTheInstance)
{
    std::unique_ptr<Vst3Plugin> other = newPlugin();
    ASSERT_TRUE(other);
    View a1 = open(*plugin), a2 = open(*plugin, kWidth + 10), b = open(*other, 2 * (kWidth + 10));
    ASSERT_TRUE(loop->runUntil([&] { return drawn(a1.parent) && drawn(a2.parent) && drawn(b.parent); }));
    const xcb_window_t w1 = windowIn(a1.parent), w2 = windowIn(a2.parent), wb = windowIn(b.parent);
    const std::vector<uint32_t> front = grab(w1, kDecayKnob);
    plugin->handler().clear();

    click(w1, kTopStripX, kTopStripY);
    const std::vector<ComponentHandler::Edit>& edits = plugin->handler().edits();
    EXPECT_NE(std::find(edits.begin(), edits.end(), ComponentHandler::Edit{'p', kIndexShowRearPanel, 1.0}),
              edits.end())
        << "the host hears the notice as an edit of an id it does not know";
    const auto rear = [&](xcb_window_t w) { return !looksAlike(grab(w, kDecayKnob), front); };
    EXPECT_TRUE(loop->runUntil([&] { return rear(w1) && rear(w2); })) << "both views of the instance";
    EXPECT_TRUE(looksAlike(grab(w1, kDecayKnob), grab(w2, kDecayKnob)));
    loop->runFor(100);
    EXPECT_TRUE(looksAlike(grab(wb, kDecayKnob), front)) << "the other instance's view stays";

    click(w2, kRearX, kRearY);
    EXPECT_TRUE(shows(w1, kDecayKnob, front)) << "back to the front, both";
    EXPECT_TRUE(shows(w2, kDecayKnob, front));
    close(b);
    close(a2);
    close(a1);
}

TEST_F(VST3Editor, TheBarsZoomResizesTheHostsWindowWhichAnswersFromInsideResizeView)
{
    View v = open(*plugin);
    ASSERT_TRUE(loop->runUntil([&] { return drawn(v.parent); }));
    const xcb_window_t window = windowIn(v.parent);
    // One wheel notch up on the zoom percentage: 105 %.
    moveTo(window, kZoomButtonX, kZoomButtonY);
    x.button(4, true);
    x.button(4, false);
    loop->runFor(100);
    pointerAway();
    ASSERT_EQ(v.frame->getRequests().size(), 2u);
    const int width = v.frame->getRequests()[1].getWidth(), height = v.frame->getRequests()[1].getHeight();
    EXPECT_EQ(width, 456); // int(435 x 1.05)
    EXPECT_EQ(height, 397);
    ViewRect size;
    v.view->getSize(&size);
    EXPECT_EQ(size.getWidth(), width) << "the host's onSize, taken inside resizeView";
    x.sync();
    EXPECT_TRUE(loop->runUntil([&] { return x.image(window, width - 1, height - 1, 1, 1).size() == 1; }))
        << "the plug-in's window has the new size";

    int renderWidth = 0, renderHeight = 0;
    const std::vector<uint32_t> render = headlessRender({"--zoom", "105"}, renderWidth, renderHeight);
    ASSERT_EQ(renderWidth, width);
    ASSERT_EQ(renderHeight, height);
    EXPECT_TRUE(showsWhole(window, width, height, render));

    // Back to 100 % (the zoom is the user's setting, kept for the next window).
    moveTo(window, kZoomButtonX, kZoomButtonY);
    x.button(5, true);
    x.button(5, false);
    loop->runFor(100);
    ASSERT_EQ(v.frame->getRequests().size(), 3u);
    EXPECT_EQ(v.frame->getRequests()[2].getWidth(), kWidth);
    close(v);
}

// Ardour's plug-in window is never narrower than 392 pixels, and its GTK socket takes the view's
// window's size requests itself: at 70 % it answers with 392 pixels of width around the editor's
// 304, shrinking the window from the larger zooms on the way, which exposes nothing. Beyond the
// panel the window shows the editor's background colour (1e1e1e), not the pictures of the zooms
// before, and again after every expose.
TEST_F(VST3Editor, AWindowTheHostMakesWiderThanTheZoomShowsTheBackgroundBeyondThePanel)
{
    View v = open(*plugin);
    ASSERT_TRUE(loop->runUntil([&] { return drawn(v.parent); }));
    const xcb_window_t window = windowIn(v.parent);
    constexpr int kHostWidth = 392;
    // The socket's window is sized by its answers alone, never narrower than 392.
    v.frame->setParent(XCB_NONE);
    uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    xcb_change_window_attributes(x.c, v.parent, XCB_CW_EVENT_MASK, &mask);
    x.sync();
    // The socket's answers: its window and ours at least 392 wide.
    const auto answerRequests = [&] {
        while (xcb_generic_event_t* e = xcb_poll_for_event(x.c)) {
            if ((e->response_type & 0x7f) == XCB_CONFIGURE_REQUEST) {
                auto* request = reinterpret_cast<xcb_configure_request_event_t*>(e);
                const uint32_t size[] = {uint32_t(std::max<int>(request->width, kHostWidth)),
                                         uint32_t(request->height)};
                for (const xcb_window_t w : {v.parent, window})
                    xcb_configure_window(x.c, w, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
            }
            std::free(e);
        }
        x.sync();
    };
    // The zoom percentage's wheel: a notch is 5 %.
    const auto notches = [&](uint8_t button, int count) {
        moveTo(window, kZoomButtonX, kZoomButtonY);
        for (int notch = 0; notch < count; ++notch) {
            x.button(button, true);
            x.button(button, false);
            loop->runUntil(
                [&] {
                    answerRequests();
                    return false;
                },
                60);
        }
        pointerAway();
    };
    notches(5, 6);
    ASSERT_FALSE(v.frame->getRequests().empty());
    const int width = v.frame->getRequests().back().getWidth(),
              height = v.frame->getRequests().back().getHeight();
    ASSERT_EQ(width, 304) << "70 %";
    ASSERT_TRUE(loop->runUntil([&] { return x.image(window, kHostWidth - 1, height - 1, 1, 1).size() == 1; }))
        << "the window is 392 wide";
    const auto stripIsBackground = [&] {
        const std::vector<uint32_t> strip = x.image(window, width, 0, kHostWidth - width, height);
        return !strip.empty() &&
               std::all_of(strip.begin(), strip.end(), [](uint32_t p) { return p == 0x1e1e1e; });
    };
    EXPECT_TRUE(loop->runUntil(stripIsBackground, 3000)) << "after the zoom";
    loop->runFor(200);
    const std::vector<uint32_t> panel = x.image(window, 0, 0, width, height);
    xcb_unmap_window(x.c, v.parent);
    xcb_map_window(x.c, v.parent);
    x.sync();
    EXPECT_TRUE(loop->runUntil(stripIsBackground, 3000)) << "after an expose";
    EXPECT_TRUE(looksAlike(x.image(window, 0, 0, width, height), panel)) << "the panel as before";

    notches(4, 6); // back to 100 %, the zoom being the user's setting for the next window
    ASSERT_EQ(v.frame->getRequests().back().getWidth(), kWidth);
    mask = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(x.c, v.parent, XCB_CW_EVENT_MASK, &mask);
    close(v);
}

// What a click opens on the preset bar opens where the bar places it for that click, whatever
// the pointer did before: also when the pointer jumps onto the button and presses before the
// editor's next tick (a touch screen, a tablet), after a click elsewhere. The zoom list places
// itself by the pointer's position at the press. Each case in a view of its own, compared with
// the same overlay opened by a pointer that rested on the button first.
TEST_F(VST3Editor, WhatAClickOpensOpensWhereTheBarPlacesItWhateverThePointerDidBefore)
{
    struct Point
    {
        int x, y;
    };
    constexpr Point kZoomButton{30, 13}, kPresetName{247, 13}, kConfigButton{421, 13};
    // Opens the overlay of the button in a new view and answers the whole window once settled.
    // before: what the pointer does first; jump: the pointer jumps onto the button and presses
    // at once, with no turn of the loop between (else it rests on it first).
    auto opened = [&](Point button, const std::function<void(xcb_window_t)>& before, bool jump) {
        View v = open(*plugin);
        std::vector<uint32_t> picture;
        if (!loop->runUntil([&] { return drawn(v.parent); })) {
            ADD_FAILURE() << "not drawn";
            return picture;
        }
        const xcb_window_t window = windowIn(v.parent);
        before(window);
        int rx = 0, ry = 0;
        EXPECT_TRUE(x.rootPosition(window, button.x, button.y, rx, ry));
        x.moveTo(rx, ry);
        if (!jump)
            loop->runFor(100); // the editor's ticks see it there
        x.click();
        pointerAway(); // no hover, no tooltip
        loop->runFor(300);
        picture = x.image(window, 0, 0, kWidth, kHeight);
        close(v);
        return picture;
    };
    const auto nothing = [](xcb_window_t) {};
    const struct
    {
        const char* button;
        Point at;
        std::vector<uint32_t> picture;
    } overlays[] = {
        {"the zoom button", kZoomButton, opened(kZoomButton, nothing, false)},
        {"the preset's name", kPresetName, opened(kPresetName, nothing, false)},
        {"the configuration button", kConfigButton, opened(kConfigButton, nothing, false)},
    };
    struct Case
    {
        int overlay;
        std::optional<Point> earlierClick; // none: the pointer rests at (10, 370)
    };
    const Case cases[] = {
        {0, Point{300, 300}}, {0, Point{400, 340}}, {0, std::nullopt},
        {1, Point{300, 300}}, {2, Point{400, 340}},
    };
    std::vector<uint32_t> closed;
    {
        View v = open(*plugin);
        ASSERT_TRUE(loop->runUntil([&] { return drawn(v.parent); }));
        loop->runFor(100);
        closed = x.image(windowIn(v.parent), 0, 0, kWidth, kHeight);
        close(v);
    }
    for (const auto& overlay : overlays)
        ASSERT_FALSE(looksAlike(overlay.picture, closed)) << overlay.button << " opened nothing";
    for (const Case& c : cases) {
        const auto& overlay = overlays[c.overlay];
        const std::vector<uint32_t> picture = opened(
            overlay.at,
            [&](xcb_window_t window) {
                const Point at = c.earlierClick.value_or(Point{10, 370});
                moveTo(window, at.x, at.y);
                if (c.earlierClick) {
                    x.click();
                    loop->runFor(50);
                }
                loop->runFor(100);
            },
            true);
        const std::string what = std::string(overlay.button) +
                                 (c.earlierClick ? " after a click at " : " from ") +
                                 std::to_string(c.earlierClick.value_or(Point{10, 370}).x) + ", " +
                                 std::to_string(c.earlierClick.value_or(Point{10, 370}).y);
        EXPECT_TRUE(looksAlike(picture, overlay.picture)) << what;
    }
}

TEST_F(VST3Editor, ASecondAttachWithoutRemovalLeavesOneWindow)
{
    View v = open(*plugin);
    ASSERT_TRUE(loop->runUntil([&] { return drawn(v.parent); }));
    const xcb_window_t secondParent = x.makeParent(kWidth, kHeight, kWidth + 10, 0);
    v.frame->setParent(secondParent);
    ASSERT_EQ(
        v.view->attached(reinterpret_cast<void*>(uintptr_t(secondParent)), kPlatformTypeX11EmbedWindowID),
        kResultTrue);
    EXPECT_TRUE(x.childrenGone(v.parent)) << "the first window went";
    EXPECT_TRUE(loop->runUntil([&] { return drawn(secondParent); })) << "the view is in the new parent";
    EXPECT_EQ(loop->getEventHandlerCount(), 1u);
    EXPECT_EQ(loop->getTimerCount(), 1u);
    x.destroy(v.parent);
    v.parent = secondParent;
    close(v);
}

// A host may hold a grab of the whole server while it opens or closes an editor (the server
// answers no other client meanwhile): attached() and removed() return within a moment all the
// same, and what they did shows once the grab is over. The last removal ends the library's
// connection; the one before keeps it.
TEST_F(VST3Editor, AttachAndRemoveReturnWhileTheHostHoldsAServerGrab)
{
    View first = open(*plugin);
    ASSERT_TRUE(loop->runUntil([&] { return drawn(first.parent); }));
    View second;
    {
        zubtest::ServerGrab grab(x, 3000);
        const long ms = zubtest::millisecondsOf([&] { second = open(*plugin, 440); });
        EXPECT_LT(ms, 1500) << "attached() waited for the grab to end";
    }
    EXPECT_TRUE(loop->runUntil([&] { return drawn(second.parent); })) << "opened once the grab ended";
    for (View* v : {&second, &first}) {
        zubtest::ServerGrab grab(x, 3000);
        const long ms = zubtest::millisecondsOf([&] { EXPECT_EQ(v->view->removed(), kResultOk); });
        EXPECT_LT(ms, 1000) << "removed() waited for the grab to end";
        grab.release();
        v->view->setFrame(nullptr);
        v->view = nullptr;
        EXPECT_TRUE(x.childrenGone(v->parent)) << "the plug-in's window left the host's";
        x.destroy(v->parent);
        loop->runFor(20);
    }
}

TEST_F(VST3Editor, FiftyAttachAndRemoveCyclesLeaveNothingBehind)
{
    const xcb_window_t parent = x.makeParent(kWidth, kHeight);
    auto cycle = [&] {
        IPtr<IPlugView> view = owned(plugin->controller()->createView("editor"));
        ASSERT_TRUE(view);
        auto frame = owned(new EditorPlugFrame(loop, x.c, parent));
        view->setFrame(frame);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(parent)), kPlatformTypeX11EmbedWindowID),
                  kResultTrue);
        ASSERT_TRUE(loop->runUntil([&] { return drawn(parent); }));
        view->removed();
        // Asked at once on the host's own connection: a host may reuse or destroy its window
        // right after removed() returns.
        ASSERT_EQ(x.children(parent), std::vector<xcb_window_t>()) << "still in the parent after removed()";
        view->setFrame(nullptr);
        EXPECT_EQ(loop->getEventHandlerCount(), 0u);
        EXPECT_EQ(loop->getTimerCount(), 0u);
    };
    for (int i = 0; i < 2; ++i)
        cycle(); // whatever a first window sets up for good
    malloc_trim(0);
    const int descriptors = openDescriptors();
    const size_t heap = mallinfo2().uordblks;
    for (int i = 0; i < 50 && !HasFatalFailure(); ++i)
        cycle();
    EXPECT_EQ(openDescriptors(), descriptors);
#if !defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer the allocator is its own (its leak check counts instead). A window's
    // image alone is 0.6 MB: 500 kB over fifty cycles would be 10 kB lost at each.
    EXPECT_LT(long(mallinfo2().uordblks) - long(heap), 500L * 1024) << heap << " bytes in use before";
#else
    (void)heap;
#endif
    x.destroy(parent);
}

// Keys are the host's: with the host's window focused and the pointer over the panel, Space
// reaches the host's window (ours takes no keys, X passes them on), and the keys a host hands the
// view answer "not handled", so the host uses them itself (nothing in the editor takes keys).
TEST_F(VST3Editor, KeysOverThePanelAreTheHostsAndTheViewLeavesThemToIt)
{
    View v = open(*plugin);
    ASSERT_TRUE(loop->runUntil([&] { return drawn(v.parent); }));
    const xcb_window_t window = windowIn(v.parent);
    x.focusWithKeys(v.parent);
    EXPECT_EQ(x.keyEventsSelected(window), 0u);
    EXPECT_TRUE(x.spaceAtReaches(window, kDecayX, kDecayY, v.parent)) << "Space reached the host's window";
    loop->runFor(20);

    // The SDK's key codes and modifiers.
    constexpr int16 kReturn = 4, kEscape = 6, kSpace = 7, kCommand = 1 << 2;
    const struct
    {
        char16 key;
        int16 code, modifiers;
    } cases[] = {{0, kSpace, 0},      {u' ', 0, 0},    {u'a', 0, 0},
                 {u's', 0, kCommand}, {0, kReturn, 0}, {0, kEscape, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(v.view->onKeyDown(c.key, c.code, c.modifiers), kResultFalse) << int(c.key) << " " << c.code;
        EXPECT_EQ(v.view->onKeyUp(c.key, c.code, c.modifiers), kResultFalse) << int(c.key) << " " << c.code;
    }
    pointerAway();
    close(v);
}

// A host may forward the keys its window gets to the view's window (Ardour's GTK socket does,
// with a window manager giving it the focus; every position in them (0, 0)). After a click on an
// empty spot of the panel, or with the pointer resting on a knob, such keys (Left, Delete, Space
// twice), keys with another event window and keys with the pointer on another screen show no
// tooltip but the one under the real pointer and change no hover: the zoom button at the
// window's top-left shows neither its tooltip nor its highlight.
TEST_F(VST3Editor, KeysAHostForwardsLeaveTheTooltipAndTheHoverWhereThePointerIs)
{
    View v = open(*plugin);
    ASSERT_TRUE(loop->runUntil([&] { return drawn(v.parent); }));
    const xcb_window_t window = windowIn(v.parent);
    constexpr Area kZoomButton{0, 0, 60, 26};
    const std::vector<uint32_t> zoomButton = grab(window, kZoomButton);
    // Where the tooltips are (a tooltip is a window of the root's of its own).
    const auto tooltips = [&] {
        std::vector<std::pair<int, int>> at;
        for (xcb_window_t w : x.mappedPopups({v.parent}))
            if (auto* g = xcb_get_geometry_reply(x.c, xcb_get_geometry(x.c, w), nullptr)) {
                at.emplace_back(g->x, g->y);
                std::free(g);
            }
        return at;
    };
    // Longer than the 16 still idle ticks a tooltip waits for.
    constexpr int kTooltipWaitMs = 700;
    const struct
    {
        const char* what;
        bool otherEventWindow;
        bool sameScreen;
    } cases[] = {
        {"forwarded as a GTK socket does", false, true},
        {"with another event window", true, true},
        {"with the pointer on another screen", false, false},
    };
    for (const auto& c : cases) {
        const auto forwardKeys = [&] {
            for (const uint32_t keysym : {0xff51u, 0xffffu, 0x20u, 0x20u}) // Left, Delete, Space, Space
                ASSERT_TRUE(
                    x.forwardKey(window, c.otherEventWindow ? v.parent : window, keysym, c.sameScreen));
            loop->runFor(kTooltipWaitMs);
        };
        // An empty spot of the panel: nothing to show there.
        moveTo(window, 300, 350);
        x.click();
        forwardKeys();
        EXPECT_TRUE(tooltips().empty()) << c.what << ": no tooltip over the empty spot";
        EXPECT_TRUE(looksAlike(grab(window, kZoomButton), zoomButton)) << c.what << ": no hover";

        // The pointer rests on a knob: its tooltip stays where it is.
        moveTo(window, kDecayX, kDecayY);
        ASSERT_TRUE(loop->runUntil([&] { return tooltips().size() == 1; }, 3000)) << c.what;
        const auto knobTooltip = tooltips();
        forwardKeys();
        EXPECT_EQ(tooltips(), knobTooltip) << c.what << ": the knob's tooltip";
        EXPECT_TRUE(looksAlike(grab(window, kZoomButton), zoomButton)) << c.what << ": no hover";
        pointerAway();
    }
    close(v);
}

TEST_F(VST3Editor, TheHostDestroyingTheParentFirstEndsNothing)
{
    View v = open(*plugin);
    ASSERT_TRUE(loop->runUntil([&] { return drawn(v.parent); }));
    // The pointer rests on a knob: the idle ticks ask the server about it while the window goes.
    moveTo(windowIn(v.parent), kDecayX, kDecayY);
    x.destroy(v.parent);
    loop->runFor(300);
    EXPECT_EQ(v.view->removed(), kResultOk);
    v.view->setFrame(nullptr);
    v.view = nullptr;
    pointerAway();

    // The library's windows still work.
    View next = open(*plugin);
    EXPECT_TRUE(loop->runUntil([&] { return drawn(next.parent); }));
    close(next);
}

} // namespace
} // namespace zubvst3test
