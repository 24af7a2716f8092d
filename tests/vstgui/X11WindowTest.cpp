// The X11 backend with real windows, under Xvfb (xvfb-run): a frame opened as a child of a parent
// window the test makes, drawn and read back from the server, driven by input injected through
// XTest, with pointer shapes (read back through XFixes), pop-up menus, tooltips, the file dialog
// (a fake zenity on PATH), open and close cycles, two run loops, and a host that destroys the parent
// window first.

#include "ToolkitTestSupport.h"
#include "vstgui/DisplayConnection.h"
#include "vstgui/Keyboard.h"
#include "vstgui/RunLoops.h"
#include "x11/X11Display.h"

#include "ChildProgram.h"
#include "ProcessFigures.h"
#include "TempHome.h"
#include "X11DelayProxy.h"
#include "X11TestHost.h"

#include <xcb/xfixes.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace VSTGUI;
using zubtest::ProbeView;

namespace {

// The test's own connection: the "host" that owns the parent windows and injects input.
struct Host : zubtest::X11TestHost
{
    // Straight colour of a window pixel as the server shows it; alpha 0 when it cannot be read.
    CColor pixel(xcb_window_t w, int x, int y)
    {
        const std::vector<uint32_t> p = image(w, x, y, 1, 1);
        if (p.empty())
            return kTransparentCColor;
        return CColor(uint8_t(p[0] >> 16), uint8_t(p[0] >> 8), uint8_t(p[0]), 255);
    }
};

// Turns the loop until done() holds or the time is up; answers done().
bool pumpUntil(PollRunLoop& loop, const std::function<bool()>& done, int timeoutMs = 3000)
{
    const uint64_t end = monotonicMilliseconds() + uint64_t(timeoutMs);
    while (!done()) {
        if (monotonicMilliseconds() > end)
            return false;
        loop.runOnce(10);
    }
    return true;
}

void pumpFor(PollRunLoop& loop, int ms)
{
    const uint64_t end = monotonicMilliseconds() + uint64_t(ms);
    while (monotonicMilliseconds() < end)
        loop.runOnce(5);
}

int openDescriptors()
{
    int count = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++count;
        closedir(d);
    }
    return count;
}

void* idOf(xcb_window_t w)
{
    return reinterpret_cast<void*>(uintptr_t(w));
}

xcb_window_t windowOf(CFrame* frame)
{
    return xcb_window_t(reinterpret_cast<uintptr_t>(frame->getPlatformFrame()->getPlatformRepresentation()));
}

// The pointer the server shows now: its size, hot spot and pixels.
struct PointerImage
{
    int width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<uint32_t> pixels;
    bool operator==(const PointerImage&) const = default;
};

// Null when the server cannot say (call xfixesReady first).
std::optional<PointerImage> shownPointer(xcb_connection_t* c)
{
    auto* r = xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr);
    if (!r)
        return std::nullopt;
    PointerImage p{r->width, r->height, r->xhot, r->yhot, {}};
    const uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(r);
    p.pixels.assign(pixels, pixels + xcb_xfixes_get_cursor_image_cursor_image_length(r));
    std::free(r);
    return p;
}

// XFixes answers a client only after it said which version it speaks.
bool xfixesReady(xcb_connection_t* c)
{
    auto* r = xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr);
    const bool ok = r && r->major_version >= 1;
    std::free(r);
    return ok;
}

bool sameColour(const CColor& a, const CColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

class X11WindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.ok()) << "no X display: run under xvfb-run";
        Headless::setForced(false);
    }

    // A frame of w x h with a green background, opened in parent with loop.
    CFrame* openFrame(xcb_window_t parent, int w, int h, IRunLoop* runLoop = nullptr,
                      PlatformType type = kPlatformX11Window)
    {
        auto* frame = new CFrame(CRect(0, 0, w, h), nullptr);
        frame->setBackgroundColor(kGreenCColor);
        if (!frame->open(idOf(parent), type, runLoop ? runLoop : &loop)) {
            frame->forget();
            return nullptr;
        }
        return frame;
    }

    Host host;
    PollRunLoop loop;
};

TEST_F(X11WindowTest, DrawsIntoAChildWindowAndRedrawsOnlyWhatChanged)
{
    const xcb_window_t parent = host.makeParent(300, 200);
    CFrame* frame = openFrame(parent, 200, 100);
    ASSERT_NE(frame, nullptr);
    auto* left = new ProbeView(CRect(10, 10, 60, 60), kRedCColor);
    auto* right = new ProbeView(CRect(150, 50, 190, 90), kBlueCColor);
    frame->addView(left);
    frame->addView(right);
    const xcb_window_t child = windowOf(frame);
    EXPECT_EQ(host.children(parent), std::vector<xcb_window_t>({child})) << "a child of the host's window";
    EXPECT_EQ(frame->getPlatformFrame()->getPlatformType(), kPlatformX11Window);

    ASSERT_TRUE(pumpUntil(loop, [&] {
        return sameColour(host.pixel(child, 20, 20), kRedCColor) &&
               sameColour(host.pixel(child, 160, 60), kBlueCColor) &&
               sameColour(host.pixel(child, 100, 5), kGreenCColor);
    })) << "drawn and copied to the window";

    // Two views far apart change: each is drawn again, the area between them is not.
    const int leftDraws = left->drawCount, rightDraws = right->drawCount;
    auto* middle = new ProbeView(CRect(80, 10, 120, 40), kWhiteCColor);
    frame->addView(middle);
    pumpFor(loop, 50);
    const int middleDraws = middle->drawCount;
    left->colour = kBlueCColor;
    right->colour = kRedCColor;
    left->invalid();
    right->invalid();
    ASSERT_TRUE(pumpUntil(loop, [&] {
        return sameColour(host.pixel(child, 20, 20), kBlueCColor) &&
               sameColour(host.pixel(child, 160, 60), kRedCColor);
    }));
    EXPECT_GT(left->drawCount, leftDraws);
    EXPECT_GT(right->drawCount, rightDraws);
    EXPECT_EQ(middle->drawCount, middleDraws) << "the view between them was not redrawn";

    // Exposed again (the host covers and uncovers us): drawn again from the image.
    xcb_unmap_window(host.c, parent);
    xcb_map_window(host.c, parent);
    host.sync();
    ASSERT_TRUE(pumpUntil(loop, [&] { return sameColour(host.pixel(child, 20, 20), kBlueCColor); }));

    // setSize resizes the window.
    frame->setSize(250, 120);
    pumpFor(loop, 30);
    auto* geometry = xcb_get_geometry_reply(host.c, xcb_get_geometry(host.c, child), nullptr);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->width, 250);
    EXPECT_EQ(geometry->height, 120);
    std::free(geometry);

    frame->close();
    host.sync();
    EXPECT_TRUE(host.childrenGone(parent)) << "closing takes the window off the screen";
    host.destroy(parent);
}

// A host may make our window larger than the frame through its own connection, or take our
// window's size requests itself and answer with a size of its own (a GTK socket does both: it
// redirects our requests and gives the window at least its own smallest size). Every pixel of the
// window is painted: the area beyond the frame shows the frame's background colour, also where
// the frame's last picture was and no expose comes (the host only shrinks the window to its own
// size), after the next expose and after every one (the host covering and uncovering it, a new
// size of the frame under the host's larger window), while the frame keeps its own size for
// drawing and hit areas.
TEST_F(X11WindowTest, AWindowAHostMakesLargerShowsTheBackgroundBeyondTheFrame)
{
    const xcb_window_t parent = host.makeParent(400, 300, 100, 100);
    CFrame* frame = openFrame(parent, 200, 100);
    ASSERT_NE(frame, nullptr);
    frame->addView(new ProbeView(CRect(0, 0, 200, 100), kRedCColor)); // the whole frame
    const xcb_window_t child = windowOf(frame);
    ASSERT_TRUE(pumpUntil(loop, [&] { return sameColour(host.pixel(child, 150, 50), kRedCColor); }));

    // The host answers our request for a smaller window with its own smallest size, 180 x 90.
    uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    xcb_change_window_attributes(host.c, parent, XCB_CW_EVENT_MASK, &mask);
    host.sync();
    frame->setSize(150, 80);
    const bool answered = pumpUntil(loop, [&] {
        bool done = false;
        while (xcb_generic_event_t* e = xcb_poll_for_event(host.c)) {
            if ((e->response_type & 0x7f) == XCB_CONFIGURE_REQUEST) {
                auto* request = reinterpret_cast<xcb_configure_request_event_t*>(e);
                const uint32_t size[] = {uint32_t(std::max<int>(request->width, 180)),
                                         uint32_t(std::max<int>(request->height, 90))};
                xcb_configure_window(host.c, request->window,
                                     XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
                host.sync();
                done = true;
            }
            std::free(e);
        }
        return done;
    });
    ASSERT_TRUE(answered) << "the size request came to the host";
    mask = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(host.c, parent, XCB_CW_EVENT_MASK, &mask);
    host.sync();
    // The strip right of the frame, the one below it and the corner between them.
    const auto beyondShown = [&](int frameWidth, int frameHeight, int w, int h) {
        return pumpUntil(loop, [&] {
            return sameColour(host.pixel(child, (frameWidth + w) / 2, frameHeight / 2), kGreenCColor) &&
                   sameColour(host.pixel(child, frameWidth / 2, (frameHeight + h) / 2), kGreenCColor) &&
                   sameColour(host.pixel(child, w - 1, h - 1), kGreenCColor) &&
                   sameColour(host.pixel(child, frameWidth - 1, frameHeight - 1), kRedCColor);
        });
    };
    EXPECT_TRUE(beyondShown(150, 80, 180, 90)) << "in the host's smaller window, where the frame was";
    frame->setSize(200, 100);
    pumpFor(loop, 30);

    const auto hostResizes = [&](int w, int h) {
        const uint32_t size[] = {uint32_t(w), uint32_t(h)};
        xcb_configure_window(host.c, child, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        host.sync();
    };
    hostResizes(300, 150);
    EXPECT_TRUE(beyondShown(200, 100, 300, 150)) << "after the host's resize";
    EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 200, 100)) << "the frame keeps its size";
    EXPECT_EQ(frame->getPlatformFrame()->getSize(), CRect(0, 0, 200, 100));
    EXPECT_EQ(frame->getViewAt(CPoint(250, 50), kGetViewDeep), nullptr) << "nothing to hit there";

    // Covered and uncovered: painted again.
    xcb_unmap_window(host.c, parent);
    xcb_map_window(host.c, parent);
    host.sync();
    EXPECT_TRUE(beyondShown(200, 100, 300, 150)) << "after an expose";

    // A smaller frame (a lower zoom): the host makes the window larger again.
    frame->setSize(150, 80);
    pumpFor(loop, 30);
    hostResizes(300, 150);
    EXPECT_TRUE(beyondShown(150, 80, 300, 150)) << "after the frame shrank";

    frame->close();
    host.destroy(parent);
}

// A view that records the keys and button states it gets.
class InputView : public ProbeView
{
public:
    using ProbeView::ProbeView;
    CMouseEventResult onMouseUp(const CPoint& where, const CButtonState& buttons) override
    {
        upButtons = buttons;
        return ProbeView::onMouseUp(where, buttons);
    }
    CMouseEventResult onMouseDown(const CPoint& where, const CButtonState& buttons) override
    {
        downButtons.push_back(buttons);
        return ProbeView::onMouseDown(where, buttons);
    }
    std::vector<CButtonState> downButtons;
    CButtonState upButtons;
};

TEST_F(X11WindowTest, PointerWheelAndKeysReachTheViews)
{
    const xcb_window_t parent = host.makeParent(300, 200, 100, 100);
    CFrame* frame = openFrame(parent, 200, 100);
    ASSERT_NE(frame, nullptr);
    frame->setZoom(2.0);
    auto* view = new InputView(CRect(0, 0, 50, 25), kRedCColor); // window pixels 0..100, 0..50
    auto* field = new CTextEdit(CRect(60, 0, 100, 20), nullptr, 7, "x");
    frame->addView(view);
    frame->addView(field);
    const xcb_window_t child = windowOf(frame);
    pumpFor(loop, 50);
    int rx = 0, ry = 0;
    ASSERT_TRUE(host.rootPosition(child, 40, 20, rx, ry));

    host.moveTo(rx, ry);
    ASSERT_TRUE(pumpUntil(loop, [&] { return !view->events.empty(); }));
    EXPECT_EQ(view->events.front(), "entered");
    EXPECT_EQ(view->points.front(), CPoint(20, 10)) << "window pixels with the zoom undone";

    // Press, move with the button held, release.
    view->events.clear();
    host.button(1, true);
    ASSERT_TRUE(pumpUntil(loop, [&] { return !view->events.empty(); }));
    CPoint where;
    ASSERT_TRUE(frame->getCurrentMouseLocation(where));
    EXPECT_EQ(where, CPoint(20, 10));
    EXPECT_EQ(frame->getCurrentMouseButtons().getButtonState() & kLButton, kLButton) << "from the server";
    host.moveTo(rx + 10, ry);
    host.button(1, false);
    ASSERT_TRUE(pumpUntil(loop, [&] { return view->events.size() >= 3; }));
    EXPECT_EQ(view->events, std::vector<std::string>({"down", "moved", "up"}));
    EXPECT_EQ(view->downButtons.back().getButtonState(), uint32_t(kLButton));
    EXPECT_EQ(view->lastButtons.getButtonState() & kLButton, kLButton) << "the move carries the held button";
    EXPECT_EQ(view->upButtons.getButtonState() & kLButton, kLButton);

    // A second click at once, where the first began, is a double click; the right button with
    // Shift keeps its bits.
    host.moveTo(rx, ry);
    host.click();
    ASSERT_TRUE(pumpUntil(loop, [&] { return view->downButtons.size() >= 2; }));
    EXPECT_EQ(view->downButtons.back().getButtonState(), uint32_t(kLButton | kDoubleClick));
    host.key(0xffe1); // Shift alone: a key with no character, nothing reaches anyone
    xcb_test_fake_input(host.c, XCB_KEY_PRESS, host.keycodeOf(0xffe1), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    host.click(3);
    xcb_test_fake_input(host.c, XCB_KEY_RELEASE, host.keycodeOf(0xffe1), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    host.sync();
    ASSERT_TRUE(pumpUntil(loop, [&] { return view->downButtons.size() >= 3; }));
    EXPECT_EQ(view->downButtons.back().getButtonState(), uint32_t(kRButton | kShift));

    // The wheel: up is away from the user.
    view->events.clear();
    host.click(4);
    host.click(5);
    ASSERT_TRUE(pumpUntil(loop, [&] { return view->events.size() >= 2; }));
    EXPECT_EQ(view->events, std::vector<std::string>({"wheel", "wheel"}));
    EXPECT_EQ(view->lastDistance, -1.f);

    // Leaving the window.
    view->events.clear();
    host.moveTo(0, 0);
    ASSERT_TRUE(pumpUntil(loop, [&] { return !view->events.empty(); }));
    EXPECT_EQ(view->events.back(), "exited");

    // A click on the text field gives it the keyboard; typing edits it.
    ASSERT_TRUE(host.rootPosition(child, 150, 10, rx, ry));
    host.moveTo(rx, ry);
    host.click();
    ASSERT_TRUE(pumpUntil(loop, [&] { return frame->getFocusView() == field; }));
    pumpFor(loop, 20);
    host.key('a');
    host.key('b');
    host.key(0xff08); // BackSpace
    host.key(0xff51); // Left
    host.key('c');
    ASSERT_TRUE(pumpUntil(loop, [&] { return field->getEditText() == "xca"; })) << field->getEditText();
    host.key(0xff0d); // Return
    ASSERT_TRUE(pumpUntil(loop, [&] { return field->getText() == "xca"; }));
    EXPECT_EQ(frame->getFocusView(), nullptr);

    frame->close();
    host.destroy(parent);
}

// Requests sent so far on the toolkit's connection, counted by one more that is sent to count them.
unsigned toolkitRequestsSoFar()
{
    xcb_connection_t* c = X11::Display::get().getConnection();
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(c);
    xcb_discard_reply(c, cookie.sequence);
    return cookie.sequence;
}

TEST_F(X11WindowTest, PointerAndButtonsComeFromTheWindowsEventsWithoutAskingTheServer)
{
    const xcb_window_t parent = host.makeParent(300, 200, 100, 100);
    CFrame* frame = openFrame(parent, 200, 100);
    ASSERT_NE(frame, nullptr);
    frame->setZoom(2.0);
    auto* view = new ProbeView(CRect(0, 0, 100, 50), kRedCColor);
    frame->addView(view);
    const xcb_window_t child = windowOf(frame);
    pumpFor(loop, 50);
    int rx = 0, ry = 0;
    ASSERT_TRUE(host.rootPosition(child, 40, 20, rx, ry));
    CPoint where;
    auto pointerAt = [&](const CPoint& expected) {
        return pumpUntil(loop, [&] { return frame->getCurrentMouseLocation(where) && where == expected; });
    };
    auto buttons = [&] { return frame->getCurrentMouseButtons().getButtonState(); };

    host.moveTo(rx, ry);
    ASSERT_TRUE(pointerAt(CPoint(20, 10)))
        << "window pixels with the zoom undone: " << where.x << ", " << where.y;
    EXPECT_EQ(buttons(), 0u);
    host.button(1, true);
    ASSERT_TRUE(pumpUntil(loop, [&] { return buttons() == kLButton; }));
    // Dragged out of the window and released there: the press's grab still reports to us.
    host.moveTo(rx - 60, ry + 150);
    ASSERT_TRUE(pointerAt(CPoint(-10, 85)));
    EXPECT_EQ(buttons(), uint32_t(kLButton));
    host.button(1, false);
    ASSERT_TRUE(pumpUntil(loop, [&] { return buttons() == 0; }));
    EXPECT_TRUE(frame->getCurrentMouseLocation(where));
    EXPECT_EQ(where, CPoint(-10, 85)) << "where the grab ended";
    host.moveTo(rx + 20, ry + 10);
    ASSERT_TRUE(pointerAt(CPoint(30, 15)));

    // The pointer rests: what an idle tick reads, on every tick, sends nothing to the server.
    pumpFor(loop, 50);
    const unsigned before = toolkitRequestsSoFar();
    for (int tick = 0; tick < 30; ++tick) {
        EXPECT_TRUE(frame->getCurrentMouseLocation(where));
        EXPECT_EQ(buttons(), 0u);
        EXPECT_EQ(frame->getViewAt(where, kGetViewDeep), view);
        loop.runOnce(1);
    }
    EXPECT_EQ(toolkitRequestsSoFar(), before + 1) << "requests sent while the pointer rested";
    EXPECT_EQ(where, CPoint(30, 15));

    frame->close();
    host.destroy(parent);
}

// A host may forward the keys its own window gets to ours (a GTK socket does, every position in
// them (0, 0)): they reach the window whatever it selects. Neither these nor keys with another
// event window or with the pointer on another screen move the pointer the window knows: after a
// click at a known place it stays there, and no view hears of a move.
TEST_F(X11WindowTest, KeysAHostForwardsMoveNoPointer)
{
    const xcb_window_t parent = host.makeParent(300, 200, 100, 100);
    CFrame* frame = openFrame(parent, 200, 100);
    ASSERT_NE(frame, nullptr);
    auto* corner = new ProbeView(CRect(0, 0, 40, 20), kBlueCColor);
    auto* view = new ProbeView(CRect(100, 50, 200, 100), kRedCColor);
    frame->addView(corner);
    frame->addView(view);
    const xcb_window_t child = windowOf(frame);
    pumpFor(loop, 50);
    int rx = 0, ry = 0;
    ASSERT_TRUE(host.rootPosition(child, 150, 75, rx, ry));
    host.moveTo(rx, ry);
    host.click();
    CPoint where;
    ASSERT_TRUE(
        pumpUntil(loop, [&] { return frame->getCurrentMouseLocation(where) && where == CPoint(150, 75); }));
    pumpFor(loop, 30);
    corner->events.clear();
    view->events.clear();
    const struct
    {
        const char* what;
        xcb_window_t eventWindow;
        bool sameScreen;
    } cases[] = {
        {"forwarded as a GTK socket does", child, true},
        {"with another event window", parent, true},
        {"with the pointer on another screen", child, false},
    };
    for (const auto& c : cases) {
        // Left, Delete, and Space twice.
        for (const uint32_t keysym : {0xff51u, 0xffffu, 0x20u, 0x20u})
            ASSERT_TRUE(host.forwardKey(child, c.eventWindow, keysym, c.sameScreen)) << c.what;
        pumpFor(loop, 50);
        EXPECT_TRUE(frame->getCurrentMouseLocation(where)) << c.what;
        EXPECT_EQ(where, CPoint(150, 75)) << c.what;
        EXPECT_EQ(frame->getCurrentMouseButtons().getButtonState(), 0u) << c.what;
        EXPECT_TRUE(corner->events.empty()) << c.what;
        EXPECT_TRUE(view->events.empty()) << c.what;
    }
    frame->close();
    host.moveTo(0, 0);
    host.destroy(parent);
}

// X sends no pointer event when a window moves under a still pointer (the host moves its own
// window, scrolls ours in it, or a window further up moves) while the pointer stays inside it.
// The window hears of the move from its own structure events and those of its ancestors and asks
// for the pointer once: the view under the pointer now is the hovered one, at the new position.
TEST_F(X11WindowTest, AWindowMovedUnderAStillPointerKnowsWhatLiesUnderIt)
{
    struct Case
    {
        const char* moved;
        int level; // 0 ours in the host's window, 1 the host's window in its own, 2 that one on the screen
    };
    const Case cases[] = {{"ours, in the host's window", 0},
                          {"the host's window, in its top-level window", 1},
                          {"the host's top-level window, on the screen", 2}};
    for (const Case& c : cases) {
        const xcb_window_t outer = host.makeParent(400, 200, 100, 100);
        const xcb_window_t inner = host.makeChild(outer, 400, 200);
        CFrame* frame = openFrame(inner, 300, 100);
        ASSERT_NE(frame, nullptr) << c.moved;
        auto* left = new ProbeView(CRect(0, 0, 100, 100), kRedCColor);
        auto* right = new ProbeView(CRect(100, 0, 200, 100), kBlueCColor);
        frame->addView(left);
        frame->addView(right);
        const xcb_window_t child = windowOf(frame);
        pumpFor(loop, 30);
        int rx = 0, ry = 0;
        ASSERT_TRUE(host.rootPosition(child, 50, 50, rx, ry));
        host.moveTo(rx, ry);
        const auto heard = [](const ProbeView* view, const char* event) {
            return std::find(view->events.begin(), view->events.end(), event) != view->events.end();
        };
        const auto eventsOf = [](const ProbeView* view) {
            std::string all;
            for (const std::string& e : view->events)
                all += e + " ";
            return all;
        };
        EXPECT_TRUE(pumpUntil(loop, [&] { return heard(left, "entered"); }))
            << c.moved << ": " << eventsOf(left);

        // 100 pixels to the left, so that the still pointer lies over the right view.
        const xcb_window_t moved[] = {child, inner, outer};
        const int32_t x = c.level == 2 ? 0 : -100;
        xcb_configure_window(host.c, moved[c.level], XCB_CONFIG_WINDOW_X, &x);
        host.sync();
        CPoint where;
        EXPECT_TRUE(pumpUntil(
            loop, [&] { return frame->getCurrentMouseLocation(where) && where == CPoint(150, 50); }))
            << c.moved << ": the pointer at " << where.x << ", " << where.y;
        EXPECT_TRUE(pumpUntil(loop, [&] { return heard(right, "entered"); }))
            << c.moved << ": the view under the pointer now: " << eventsOf(right);
        EXPECT_TRUE(heard(left, "exited")) << c.moved << ": " << eventsOf(left);
        // Asked once for the move, not on every tick after it.
        pumpFor(loop, 30);
        const unsigned before = toolkitRequestsSoFar();
        for (int tick = 0; tick < 30; ++tick)
            loop.runOnce(1);
        EXPECT_EQ(toolkitRequestsSoFar(), before + 1)
            << c.moved << ": requests sent while the pointer rested";

        frame->close();
        host.moveTo(0, 0);
        host.destroy(outer);
    }
}

// A drag that began in the window ends exactly once, by its release (inside or outside the
// window) or, when the release will not come, by a cancel: the host unmaps its window or ours
// (with the pointer over it or away from it), the window's own connection takes the pointer (as
// its pop-up menu does), a second button comes down over another view. Another client cannot take
// the pointer from the press: its grab is refused and the release comes. After each, the next
// drag begins and ends afresh.
TEST_F(X11WindowTest, EveryDragEndsOnceWhateverCutsItShort)
{
    // The host's top-level window (a child of the root) holds a window of its own, which holds
    // the parent it hands the editor. Another window of the host's lies under it: where the
    // pointer is once the top-level window is gone.
    const xcb_window_t mainWindow = host.makeParent(600, 500, 0, 0);
    const xcb_window_t topLevel = host.makeParent(400, 300, 100, 100);
    const xcb_window_t between = host.makeChild(topLevel, 0, 0, 350, 250);
    const xcb_window_t parent = host.makeChild(between, 0, 0, 300, 200);
    CFrame* frame = openFrame(parent, 200, 100);
    ASSERT_NE(frame, nullptr);
    std::vector<std::string> log;
    frame->addView(new zubtest::GestureView(CRect(0, 0, 90, 100), "a", log));
    frame->addView(new zubtest::GestureView(CRect(110, 0, 200, 100), "b", log));
    const xcb_window_t child = windowOf(frame);
    pumpFor(loop, 50);
    int ax = 0, ay = 0, bx = 0, by = 0, outX = 0, outY = 0;
    ASSERT_TRUE(host.rootPosition(child, 40, 50, ax, ay));
    ASSERT_TRUE(host.rootPosition(child, 150, 50, bx, by));
    ASSERT_TRUE(host.rootPosition(child, 250, 150, outX, outY)); // in the host's window, not ours
    // The log without repeated drags, and with nothing more to come.
    const auto settled = [&](size_t entries) {
        const auto squeeze = [&] {
            std::vector<std::string> s;
            for (const std::string& e : log)
                if (s.empty() || s.back() != e)
                    s.push_back(e);
            return s;
        };
        pumpUntil(loop, [&] { return squeeze().size() >= entries; });
        pumpFor(loop, 30);
        return squeeze();
    };
    // The host unmaps a window; the button is released while it is away (or, with releaseAfter,
    // once it is back); the window comes back.
    const auto remap = [&](xcb_window_t w, bool releaseAfter = false) {
        xcb_unmap_window(host.c, w);
        host.sync();
        pumpFor(loop, 30);
        if (!releaseAfter)
            host.button(1, false);
        xcb_map_window(host.c, w);
        host.sync();
        if (releaseAfter)
            host.button(1, false);
    };
    const auto grabFrom = [&](xcb_connection_t* c) {
        auto* reply = xcb_grab_pointer_reply(c,
                                             xcb_grab_pointer(c, 0, host.screen->root, 0, XCB_GRAB_MODE_ASYNC,
                                                              XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                                                              XCB_CURRENT_TIME),
                                             nullptr);
        const uint8_t status = reply ? reply->status : 0xff;
        std::free(reply);
        return status;
    };
    // A window of the host's between ours and the root unmapped, and kept away until restored:
    // the drag ends at the unmap, nothing more comes when the button is released and the window
    // comes back (or comes back first).
    const auto unmap = [&](xcb_window_t w) {
        xcb_unmap_window(host.c, w);
        host.sync();
        pumpFor(loop, 30);
    };
    const auto releaseAndMap = [&](xcb_window_t w, bool releaseAfter = false) {
        if (!releaseAfter)
            host.button(1, false);
        xcb_map_window(host.c, w);
        host.sync();
        if (releaseAfter)
            host.button(1, false);
    };
    struct Case
    {
        const char* what;
        std::function<void()> interrupt;
        std::vector<std::string> log;
        std::function<void()> restore = nullptr; // what the host does after the drag ended
    };
    const Case cases[] = {
        {"released", [&] { host.button(1, false); }, {"a down", "a drag", "a up"}},
        {"released outside the window",
         [&] {
             host.moveTo(outX, outY);
             host.button(1, false);
         },
         {"a down", "a drag", "a up"}},
        {"the host unmaps its window", [&] { remap(parent); }, {"a down", "a drag", "a cancel"}},
        {"the host unmaps its window and maps it again before the release",
         [&] { remap(parent, true); },
         {"a down", "a drag", "a cancel"}},
        {"the host unmaps its window while the pointer is away from ours",
         [&] {
             host.moveTo(outX, outY);
             remap(parent);
             host.moveTo(ax, ay);
         },
         {"a down", "a drag", "a cancel"}},
        {"the host unmaps our window", [&] { remap(child); }, {"a down", "a drag", "a cancel"}},
        {"the host unmaps the window around its parent",
         [&] { unmap(between); },
         {"a down", "a drag", "a cancel"},
         [&] { releaseAndMap(between); }},
        {"the host unmaps its top-level window",
         [&] { unmap(topLevel); },
         {"a down", "a drag", "a cancel"},
         [&] { releaseAndMap(topLevel); }},
        {"the host unmaps its top-level window and maps it again before the release",
         [&] { unmap(topLevel); },
         {"a down", "a drag", "a cancel"},
         [&] { releaseAndMap(topLevel, true); }},
        {"the host withdraws its top-level window",
         [&] {
             host.withdraw(topLevel);
             pumpFor(loop, 30);
         },
         {"a down", "a drag", "a cancel"},
         [&] { releaseAndMap(topLevel); }},
        {"the window's own connection takes the pointer",
         [&] {
             xcb_connection_t* own = X11::Display::get().getConnection();
             EXPECT_EQ(grabFrom(own), XCB_GRAB_STATUS_SUCCESS);
             X11::Display::get().afterRoundTrip();
             pumpFor(loop, 30);
             host.button(1, false);
             xcb_ungrab_pointer(own, XCB_CURRENT_TIME);
             X11::Display::get().flush();
         },
         {"a down", "a drag", "a cancel"}},
        {"another client asks for the pointer",
         [&] {
             EXPECT_EQ(grabFrom(host.c), XCB_GRAB_STATUS_ALREADY_GRABBED) << "the press holds it";
             host.button(1, false);
             xcb_ungrab_pointer(host.c, XCB_CURRENT_TIME);
             host.sync();
         },
         {"a down", "a drag", "a up"}},
        {"a second button over another view",
         [&] {
             host.moveTo(bx, by);
             host.button(3, true);
             host.button(3, false);
             host.button(1, false);
         },
         {"a down", "a drag", "a cancel", "b down", "b up"}},
    };
    for (const Case& c : cases) {
        host.moveTo(ax, ay);
        pumpFor(loop, 20);
        log.clear();
        host.button(1, true);
        host.moveTo(ax + 5, ay);
        pumpUntil(loop, [&] { return log.size() >= 2; });
        c.interrupt();
        EXPECT_EQ(settled(c.log.size()), c.log) << c.what;
        EXPECT_EQ(frame->getMouseDownView(), nullptr) << c.what;
        if (c.restore) {
            c.restore();
            EXPECT_EQ(settled(c.log.size()), c.log) << c.what << ", once the window is back";
        }
        // The next drag.
        log.clear();
        host.moveTo(ax, ay);
        host.button(1, true);
        host.moveTo(ax + 5, ay);
        host.button(1, false);
        EXPECT_EQ(settled(3), (std::vector<std::string>{"a down", "a drag", "a up"})) << "after: " << c.what;
    }
    frame->close();
    host.destroy(topLevel);
    host.destroy(mainWindow);
}

// X gives a key to the deepest window under the pointer that takes keys, inside the focused
// window. In a host's focused window, keys typed over ours are the host's unless a text field of
// ours edits; while one does, the field gets them wherever the pointer is, and however the edit
// ends, the keys go back to the host.
TEST_F(X11WindowTest, KeysAreTheHostsUnlessATextFieldEdits)
{
    const xcb_window_t parent = host.makeParent(300, 200, 100, 100);
    host.focusWithKeys(parent);
    CFrame* frame = openFrame(parent, 200, 100);
    ASSERT_NE(frame, nullptr);
    auto* field = new CTextEdit(CRect(60, 0, 100, 20), nullptr, 7, "x");
    frame->addView(field);
    const xcb_window_t child = windowOf(frame);
    pumpFor(loop, 50);
    int overX = 0, overY = 0, fieldX = 0, fieldY = 0, besideX = 0, besideY = 0;
    ASSERT_TRUE(host.rootPosition(child, 20, 50, overX, overY));
    ASSERT_TRUE(host.rootPosition(child, 80, 10, fieldX, fieldY));
    ASSERT_TRUE(host.rootPosition(parent, 250, 150, besideX, besideY)); // the host's, beside ours
    constexpr uint32_t kKeyEvents = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;

    const auto spaceReachesTheHost = [&] { return host.spaceAtReaches(child, 20, 50, parent); };
    EXPECT_EQ(host.keyEventsSelected(child), 0u) << "our window takes no keys";
    EXPECT_TRUE(spaceReachesTheHost());

    struct Case
    {
        const char* end;
        std::function<void()> endEdit;
        const char* text; // after the edit
    };
    const Case cases[] = {
        {"Return", [&] { host.key(0xff0d); }, "xab"},
        {"Escape", [&] { host.key(0xff1b); }, "x"},
        {"the host takes the focus",
         [&] {
             xcb_set_input_focus(host.c, XCB_INPUT_FOCUS_POINTER_ROOT, parent, XCB_CURRENT_TIME);
             host.sync();
         },
         "xab"},
    };
    for (const Case& c : cases) {
        field->setText("x");
        host.moveTo(fieldX, fieldY);
        host.click();
        ASSERT_TRUE(pumpUntil(loop, [&] { return field->isEditingText(); })) << c.end;
        // Our requests and the test's travel on two connections: wait for the server to have ours.
        EXPECT_TRUE(pumpUntil(loop, [&] { return host.keyEventsSelected(child) == kKeyEvents; })) << c.end;
        EXPECT_TRUE(pumpUntil(loop, [&] { return host.inputFocus() == child; }))
            << c.end << ": typing reaches the field wherever the pointer is";
        host.heardKeys(parent);
        host.moveTo(overX, overY);
        host.key('a');
        host.moveTo(besideX, besideY);
        host.key('b');
        ASSERT_TRUE(pumpUntil(loop, [&] { return field->getEditText() == "xab"; }))
            << c.end << ": " << field->getEditText();
        EXPECT_EQ(host.heardKeys(parent).presses, 0) << c.end << ": the host heard no typing";

        c.endEdit();
        ASSERT_TRUE(pumpUntil(loop, [&] { return !field->isEditingText(); })) << c.end;
        EXPECT_EQ(field->getText(), c.text) << c.end;
        EXPECT_EQ(frame->getFocusView(), nullptr) << c.end;
        EXPECT_TRUE(pumpUntil(loop, [&] { return host.keyEventsSelected(child) == 0; }))
            << c.end << ": keys are no longer taken";
        EXPECT_TRUE(pumpUntil(loop, [&] { return host.inputFocus() == parent; }))
            << c.end << ": the focus is the host's again";
        EXPECT_TRUE(spaceReachesTheHost()) << c.end;
    }

    host.moveTo(0, 0); // off the windows of the tests that follow
    frame->close();
    host.destroy(parent);
}

TEST_F(X11WindowTest, TooltipAndPopupMenuAreWindowsOfTheirOwnAndNeverBlock)
{
    const xcb_window_t parent = host.makeParent(300, 200, 50, 50);
    CFrame* frame = openFrame(parent, 200, 150);
    ASSERT_NE(frame, nullptr);
    auto* menu = new COptionMenu(CRect(10, 10, 90, 30), nullptr, 3);
    for (const char* t : {"zero", "one", "-", "three"})
        menu->addEntry(t);
    frame->addView(menu);
    pumpFor(loop, 30);

    // The toolkit's requests travel on its own connection: the test waits until the server shows
    // their effect.
    auto popupsShown = [&](size_t count) {
        return pumpUntil(loop, [&] { return host.mappedPopups({parent}).size() == count; });
    };
    frame->getPlatformFrame()->showTooltip(CRect(20, 20, 45, 35), "Decay");
    EXPECT_TRUE(popupsShown(1)) << "the tooltip";
    frame->getPlatformFrame()->hideTooltip();
    EXPECT_TRUE(popupsShown(0));

    // Line feeds start new lines (drawn as boxes they would make a long strip of one line); a
    // final one adds no line.
    auto tooltipSize = [&](const char* text) {
        frame->getPlatformFrame()->showTooltip(CRect(20, 20, 45, 35), text);
        std::pair<int, int> size{0, 0};
        if (!popupsShown(1))
            return size;
        auto* g =
            xcb_get_geometry_reply(host.c, xcb_get_geometry(host.c, host.mappedPopups({parent})[0]), nullptr);
        if (g)
            size = {g->width, g->height};
        std::free(g);
        frame->getPlatformFrame()->hideTooltip();
        popupsShown(0);
        return size;
    };
    const auto oneLine = tooltipSize("Decay: Sets the reverberation decay time.");
    const auto twoLines = tooltipSize("Decay:\nSets the reverberation decay time.\n");
    EXPECT_EQ(tooltipSize("Decay:\nSets the reverberation decay time."), twoLines);
    EXPECT_GT(twoLines.second, oneLine.second);
    EXPECT_LT(twoLines.first, oneLine.first) << "as wide as its longest line";
    EXPECT_GT(twoLines.first, oneLine.first / 2);

    // The pop-up answers later; toolkit timers keep running while it is open.
    int ticks = 0;
    auto timer = owned(new CVSTGUITimer([&](CVSTGUITimer*) { ++ticks; }, 10));
    std::vector<std::string> answers;
    auto record = [&](COptionMenu*, bool chosen) { answers.push_back(chosen ? "chosen" : "cancelled"); };
    ASSERT_TRUE(menu->popup(record));
    EXPECT_TRUE(menu->isPopupOpen());
    EXPECT_FALSE(menu->popup(record)) << "one at a time";
    ASSERT_TRUE(popupsShown(1));
    pumpFor(loop, 100);
    EXPECT_GT(ticks, 3) << "the loop kept running";
    const std::vector<xcb_window_t> popups = host.mappedPopups({parent});
    ASSERT_EQ(popups.size(), 1u);
    // Entry "three" (index 3) lies below two entries and a separator.
    int rx = 0, ry = 0;
    ASSERT_TRUE(host.rootPosition(popups[0], 30, 1 + 20 + 20 + 7 + 10, rx, ry));
    host.moveTo(rx, ry);
    host.click();
    ASSERT_TRUE(pumpUntil(loop, [&] { return !answers.empty(); }));
    EXPECT_EQ(answers, std::vector<std::string>({"chosen"}));
    EXPECT_EQ(menu->getCurrentIndex(), 3);
    EXPECT_FALSE(menu->isPopupOpen());
    EXPECT_TRUE(popupsShown(0));

    // A press outside cancels; so does Escape; so does closing the frame.
    ASSERT_TRUE(menu->popup(record));
    ASSERT_TRUE(popupsShown(1));
    host.moveTo(5, 5);
    host.click();
    ASSERT_TRUE(pumpUntil(loop, [&] { return answers.size() == 2; }));
    EXPECT_EQ(answers.back(), "cancelled");
    ASSERT_TRUE(menu->popup(record));
    ASSERT_TRUE(popupsShown(1));
    host.key(0xff1b);
    ASSERT_TRUE(pumpUntil(loop, [&] { return answers.size() == 3; }));
    EXPECT_EQ(answers.back(), "cancelled");
    EXPECT_EQ(menu->getCurrentIndex(), 3);
    ASSERT_TRUE(menu->popup(record));
    frame->close();
    EXPECT_EQ(answers.size(), 4u) << "answered while closing";
    EXPECT_EQ(answers.back(), "cancelled");
    EXPECT_TRUE(popupsShown(0));
    host.destroy(parent);
}

// Another client may hold a grab of the whole server while it calls us (a host in the middle of
// something of its own): the server then answers no one else. Every call that waits for the
// server's answer gives up after a moment instead of waiting for the grab to end, and what it
// asked for still happens once the grab is over.
TEST_F(X11WindowTest, NothingWaitsForTheServerWhileAnotherClientHoldsAGrab)
{
    const xcb_window_t parent = host.makeParent(400, 200, 50, 50);
    CFrame* frame = openFrame(parent, 200, 150);
    ASSERT_NE(frame, nullptr);
    auto* menu = new COptionMenu(CRect(10, 10, 90, 30), nullptr, 3);
    menu->addEntry("zero");
    frame->addView(menu);
    pumpFor(loop, 30);
    IPlatformFrame* window = frame->getPlatformFrame();
    CFrame* opened = nullptr;
    // The key of "a" given its own keysyms again: every client hears that the mapping changed.
    const uint8_t keyA = host.keycodeOf('a');
    ASSERT_NE(keyA, 0);
    const auto remapKeyA = [&] {
        auto* r = xcb_get_keyboard_mapping_reply(host.c, xcb_get_keyboard_mapping(host.c, keyA, 1), nullptr);
        ASSERT_NE(r, nullptr);
        xcb_change_keyboard_mapping(host.c, 1, keyA, r->keysyms_per_keycode,
                                    xcb_get_keyboard_mapping_keysyms(r));
        std::free(r);
        host.sync();
    };
    EXPECT_EQ(X11::Display::get().keysymFor(keyA, 0), uint32_t('a'));

    struct Case
    {
        const char* call;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"a second window opened", [&] { opened = openFrame(parent, 100, 100); }},
        {"the pointer asked for (a wheel the host hands over)",
         [&] {
             CPoint where;
             CButtonState buttons;
             window->queryMouseNow(where, buttons);
         }},
        {"a wheel turn handed over", [&] { window->wheelFromHost(kMouseWheelAxisY, 1.f); }},
        {"the keyboard taken for a text field", [&] { window->setKeyboardFocus(true); }},
        {"a key looked up", [&] { isKeyHeld(0xffe3); }},
        {"a tooltip shown", [&] { window->showTooltip(CRect(20, 20, 45, 35), "Decay"); }},
        {"a pop-up menu opened", [&] { menu->popup(); }},
        {"the keyboard's mapping read again after a change",
         [&] {
             remapKeyA();
             pumpFor(loop, 50);
         }},
        {"a window closed", [&] { frame->close(); }},
    };
    for (const Case& c : cases) {
        zubtest::ServerGrab grab(host, 3000);
        const long ms = zubtest::millisecondsOf(c.run);
        // The limit is a quarter of a second; what is measured is that nothing waits for the grab.
        EXPECT_LT(ms, 1500) << c.call << " waited for the grab to end";
        grab.release();
        pumpFor(loop, 20);
    }
    EXPECT_EQ(X11::Display::get().keysymFor(keyA, 0), uint32_t('a')) << "a mapping not read in time is kept";
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(pumpUntil(loop, [&] {
        return host.children(parent) == std::vector<xcb_window_t>{windowOf(opened)};
    })) << "the window opened under the grab is there, the one closed under it is gone";
    menu = nullptr;
    opened->close();
    pumpFor(loop, 20);
    EXPECT_EQ(host.mappedPopups({parent}), std::vector<xcb_window_t>()) << "nothing left on the screen";
    host.destroy(parent);
}

// A display that answers slowly (a remote one, a server busy elsewhere): every answer comes later
// than a host's grab of the server lets anything wait, and nothing is lost for it. A top-level
// window gets the properties that name atoms (a window manager then asks it to close), keys get
// their symbols, a window moved with the host's window under a still pointer knows what lies under
// it, a tooltip shows, a wheel turn a host hands over reaches the view under the pointer, a click
// on a text field takes the keyboard and gives it back to the host's window when the edit ends, a
// click opens a pop-up menu and another chooses in it; closing returns within its bound all the
// same. 300 ms late; a second late too for what depends on how late the answers are (what waits
// for nothing does not).
TEST_F(X11WindowTest, ASlowDisplayLosesNothing)
{
    for (const int delayMs : {300, 1000}) {
        SCOPED_TRACE(std::to_string(delayMs) + " ms late");
        const bool everything = delayMs == 300;
        zubtest::X11DelayProxy proxy(delayMs);
        ASSERT_TRUE(proxy.ok()) << proxy.why();
        const auto until = [&](const std::function<bool()>& done) {
            return pumpUntil(loop, done, 4 * delayMs + 3000);
        };
        CFrame* top = nullptr;
        {
            // The toolkit connects with its first window, through the proxy; the test's own
            // connection stays on the display itself.
            zubtest::X11DelayProxy::InThisProcess slow(proxy);
            top = openFrame(0, 120, 80, &loop, kPlatformTopLevel);
        }
        ASSERT_NE(top, nullptr);
        top->setTitle("ZUB Harpenfold");
        int closeRequests = 0;
        top->setCloseRequestHandler([&](CFrame*) { ++closeRequests; });
        // The host's top-level window, and in it the window it gives the editor.
        const xcb_window_t outer = host.makeParent(300, 200, 100, 100);
        const xcb_window_t inner = host.makeChild(outer, 300, 200);
        host.focusWithKeys(outer);
        CFrame* frame = openFrame(inner, 300, 100);
        ASSERT_NE(frame, nullptr);
        auto* left = new ProbeView(CRect(0, 0, 100, 100), kRedCColor);
        auto* right = new ProbeView(CRect(100, 0, 200, 100), kBlueCColor);
        auto* menu = new COptionMenu(CRect(210, 10, 290, 30), nullptr, 3);
        for (const char* t : {"zero", "one", "-", "three"})
            menu->addEntry(t);
        auto* field = new CTextEdit(CRect(210, 60, 290, 80), nullptr, 7, "x");
        frame->addView(left);
        frame->addView(right);
        frame->addView(menu);
        frame->addView(field);
        const xcb_window_t topWindow = windowOf(top);
        const xcb_window_t child = windowOf(frame);
        const auto popupsShown = [&](size_t count) {
            return until([&] { return host.mappedPopups({outer, topWindow}).size() == count; });
        };

        const xcb_atom_t deleteWindow = host.atom("WM_DELETE_WINDOW");
        EXPECT_TRUE(until([&] {
            return host.property(topWindow, "WM_PROTOCOLS") == zubtest::bytesOf(deleteWindow) &&
                   host.property(topWindow, "_NET_WM_PID") == zubtest::bytesOf(uint32_t(getpid())) &&
                   host.property(topWindow, "_NET_WM_NAME") == "ZUB Harpenfold";
        })) << "the top-level window's properties";
        host.askToClose(topWindow);
        EXPECT_TRUE(until([&] { return closeRequests == 1; })) << "the window manager's request to close";
        const uint8_t keyA = host.keycodeOf('a');
        EXPECT_TRUE(until([&] { return X11::Display::get().keysymFor(keyA, 0) == uint32_t('a'); }))
            << "the keyboard's mapping";

        int rx = 0, ry = 0;
        if (everything) {
            // The host's top-level window moves under the still pointer: the view under it now is
            // the right one.
            ASSERT_TRUE(host.rootPosition(child, 50, 50, rx, ry));
            host.moveTo(rx, ry);
            EXPECT_TRUE(until([&] { return !left->events.empty() && left->events.front() == "entered"; }));
            const int32_t x = 0;
            xcb_configure_window(host.c, outer, XCB_CONFIG_WINDOW_X, &x);
            host.sync();
            EXPECT_TRUE(until([&] {
                return std::find(right->events.begin(), right->events.end(), "entered") !=
                       right->events.end();
            })) << "the pointer asked for after the move";

            // A tooltip, and a wheel turn the host hands over, at the same time.
            frame->getPlatformFrame()->showTooltip(CRect(20, 20, 45, 35), "Decay");
            EXPECT_TRUE(frame->getPlatformFrame()->wheelFromHost(kMouseWheelAxisY, 1.f)) << "taken";
            EXPECT_TRUE(popupsShown(1)) << "the tooltip";
            EXPECT_TRUE(until([&] { return !right->events.empty() && right->events.back() == "wheel"; }))
                << "the wheel turn";
            EXPECT_EQ(right->points.back(), CPoint(150, 50)) << "where the pointer is";
            EXPECT_EQ(right->lastDistance, 1.f);
            frame->getPlatformFrame()->hideTooltip();
            EXPECT_TRUE(popupsShown(0));

            // The text field takes the keyboard and gives it back to the host's window.
            ASSERT_TRUE(host.rootPosition(child, 250, 70, rx, ry));
            host.moveTo(rx, ry);
            host.click();
            EXPECT_TRUE(until([&] { return field->isEditingText() && host.inputFocus() == child; }));
            host.key(0xff0d); // Return
            EXPECT_TRUE(until([&] { return !field->isEditingText() && host.inputFocus() == outer; }))
                << "the keyboard is the host's again";
        }

        // A click opens the pop-up menu, whose grab of the pointer waits as long as the display
        // needs; a click on "three" chooses it.
        ASSERT_TRUE(host.rootPosition(child, 250, 20, rx, ry));
        host.moveTo(rx, ry);
        host.click();
        ASSERT_TRUE(popupsShown(1)) << "the pop-up menu";
        const std::vector<xcb_window_t> popups = host.mappedPopups({outer, topWindow});
        ASSERT_EQ(popups.size(), 1u);
        ASSERT_TRUE(host.rootPosition(popups[0], 30, 1 + 20 + 20 + 7 + 10, rx, ry));
        host.moveTo(rx, ry);
        host.click();
        EXPECT_TRUE(until([&] { return menu->getCurrentIndex() == 3; })) << "the entry chosen";
        EXPECT_TRUE(popupsShown(0));
        host.moveTo(0, 0);

        const long ms = zubtest::millisecondsOf([&] { frame->close(); });
        EXPECT_LT(ms, 1000) << "closing waited for the slow answer";
        EXPECT_TRUE(host.childrenGone(inner));
        top->close();
        host.destroy(outer);
    }
}

TEST_F(X11WindowTest, OpenAndCloseFiftyTimesWithoutGrowth)
{
    const xcb_window_t parent = host.makeParent(200, 100);
    auto cycle = [&] {
        CFrame* frame = openFrame(parent, 200, 100);
        ASSERT_NE(frame, nullptr);
        frame->addView(new ProbeView(CRect(0, 0, 50, 50)));
        pumpFor(loop, 2);
        frame->close();
        // Asked at once on the host's own connection: the window is out of the parent when
        // close returns, not some time later.
        ASSERT_EQ(host.children(parent), std::vector<xcb_window_t>()) << "still in the parent after close";
    };
    cycle(); // the first open may set up fonts and the like for good
    const int descriptors = openDescriptors();
    for (int i = 0; i < 50; ++i)
        cycle();
    EXPECT_EQ(openDescriptors(), descriptors) << "the connection is closed after the last window";
    EXPECT_EQ(loop.getNumEventHandlers(), 0u);
    EXPECT_EQ(loop.getNumTimers(), 0u);
    EXPECT_TRUE(host.childrenGone(parent));
    host.destroy(parent);
}

// A program keeps the toolkit's connection for its whole life: registered with its loop before
// any window, the same between its windows (the server numbers a connection's requests from its
// start), and closed when the hold goes. Without a display the hold says why and nothing else.
TEST_F(X11WindowTest, AProgramsHoldKeepsOneConnectionBetweenItsWindows)
{
    const xcb_window_t parent = host.makeParent(200, 100);
    {
        DisplayConnectionHold display;
        std::string why;
        ASSERT_TRUE(display.acquire(
            loop, [] { ADD_FAILURE() << "the connection broke"; }, why))
            << why;
        EXPECT_EQ(loop.getNumEventHandlers(), 1u) << "registered without a window";
        unsigned before = toolkitRequestsSoFar();
        for (int i = 0; i < 3; ++i) {
            CFrame* frame = openFrame(parent, 200, 100);
            ASSERT_NE(frame, nullptr);
            pumpFor(loop, 5);
            frame->close();
            EXPECT_TRUE(X11::Display::get().isConnected()) << "after window " << i;
            const unsigned now = toolkitRequestsSoFar();
            EXPECT_GT(now, before) << "the same connection after window " << i;
            before = now;
        }
        EXPECT_EQ(loop.getNumEventHandlers(), 1u);
    }
    EXPECT_FALSE(X11::Display::get().isConnected()) << "closed with the hold";
    EXPECT_EQ(loop.getNumEventHandlers(), 0u);
    EXPECT_EQ(loop.getNumTimers(), 0u);

    const std::string display = std::getenv("DISPLAY");
    setenv("DISPLAY", ":9999", 1);
    DisplayConnectionHold nowhere;
    std::string why;
    EXPECT_FALSE(nowhere.acquire(
        loop, [] {}, why));
    EXPECT_EQ(why, "cannot connect to the X display \":9999\"");
    EXPECT_FALSE(nowhere.isHeld());
    EXPECT_EQ(loop.getNumEventHandlers(), 0u);
    setenv("DISPLAY", display.c_str(), 1);
    host.destroy(parent);
}

TEST_F(X11WindowTest, OneRegistrationThatMovesToTheLoopOfAWindowStillOpen)
{
    const xcb_window_t parent = host.makeParent(400, 100);
    PollRunLoop other;
    CFrame* first = openFrame(parent, 100, 100, &loop);
    CFrame* second = openFrame(parent, 100, 100, &other);
    CFrame* third = openFrame(parent, 100, 100, &loop);
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(loop.getNumEventHandlers(), 1u) << "the descriptor once, with the first loop";
    EXPECT_EQ(other.getNumEventHandlers(), 0u);
    first->close();
    EXPECT_EQ(loop.getNumEventHandlers(), 1u) << "a window of the first loop is still open";
    third->close();
    EXPECT_EQ(loop.getNumEventHandlers(), 0u);
    EXPECT_EQ(loop.getNumTimers(), 0u);
    EXPECT_EQ(other.getNumEventHandlers(), 1u) << "moved to the loop still in use";
    auto* view = new ProbeView(CRect(0, 0, 100, 100), kBlueCColor);
    second->addView(view);
    ASSERT_TRUE(
        pumpUntil(other, [&] { return sameColour(host.pixel(windowOf(second), 50, 50), kBlueCColor); }));
    second->close();
    EXPECT_EQ(other.getNumEventHandlers(), 0u);
    host.destroy(parent);
}

TEST_F(X11WindowTest, AParentDestroyedUnderAnOpenFrameEndsNothing)
{
    const xcb_window_t parent = host.makeParent(200, 100);
    CFrame* frame = openFrame(parent, 200, 100);
    ASSERT_NE(frame, nullptr);
    auto* view = new ProbeView(CRect(0, 0, 50, 50));
    frame->addView(view);
    int destroyedNotices = 0;
    frame->setWindowDestroyedHandler([&](CFrame* f) {
        EXPECT_EQ(f, frame);
        ++destroyedNotices;
    });
    pumpFor(loop, 30);
    EXPECT_EQ(destroyedNotices, 0);
    host.destroy(parent);
    ASSERT_TRUE(pumpUntil(loop, [&] { return destroyedNotices > 0; })) << "the owner hears it";
    pumpFor(loop, 30);
    // Everything the editor does meanwhile goes to a window that is gone: no error ends us.
    view->invalid();
    frame->setSize(300, 200);
    frame->getPlatformFrame()->showTooltip(CRect(0, 0, 10, 10), "gone");
    CPoint where;
    EXPECT_FALSE(frame->getCurrentMouseLocation(where));
    pumpFor(loop, 30);
    EXPECT_EQ(destroyedNotices, 1) << "once";
    frame->close();
    pumpFor(loop, 10);

    // The library's connection still works for the next window.
    const xcb_window_t next = host.makeParent(100, 100);
    CFrame* again = openFrame(next, 100, 100);
    ASSERT_NE(again, nullptr);
    again->addView(new ProbeView(CRect(0, 0, 100, 100), kBlueCColor));
    EXPECT_TRUE(
        pumpUntil(loop, [&] { return sameColour(host.pixel(windowOf(again), 10, 10), kBlueCColor); }));
    again->close();
    host.destroy(next);
}

TEST_F(X11WindowTest, AnOwnersIdleCallDrivesTheWindow)
{
    // As a VST 2.4 editor: no loop, only idle calls every few milliseconds.
    IdleRunLoop idle;
    const xcb_window_t parent = host.makeParent(100, 100, 200, 200);
    CFrame* frame = openFrame(parent, 100, 100, &idle);
    ASSERT_NE(frame, nullptr);
    auto* view = new ProbeView(CRect(0, 0, 100, 100), kBlueCColor);
    frame->addView(view);
    int ticks = 0;
    auto timer = owned(new CVSTGUITimer([&](CVSTGUITimer*) { ++ticks; }, 30));
    auto idleUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 300 && !done(); ++i) {
            idle.idle();
            usleep(10000);
        }
        return done();
    };
    EXPECT_TRUE(idleUntil([&] { return sameColour(host.pixel(windowOf(frame), 50, 50), kBlueCColor); }));
    int rx = 0, ry = 0;
    ASSERT_TRUE(host.rootPosition(windowOf(frame), 50, 50, rx, ry));
    host.moveTo(rx, ry);
    host.click();
    EXPECT_TRUE(idleUntil([&] { return std::count(view->events.begin(), view->events.end(), "up") == 1; }));
    EXPECT_TRUE(idleUntil([&] { return ticks >= 2; })) << "toolkit timers run from the idle calls";
    frame->close();
    EXPECT_EQ(idle.getNumEventHandlers(), 0u);
    host.destroy(parent);
}

TEST_F(X11WindowTest, OpenFailsVisiblyWithoutAParentALoopOrADisplay)
{
    auto* frame = new CFrame(CRect(0, 0, 10, 10), nullptr);
    EXPECT_FALSE(frame->open(idOf(0x3fffff0), kPlatformX11Window, &loop)) << "no such parent window";
    EXPECT_FALSE(frame->open(nullptr, kPlatformX11Window, &loop)) << "no parent at all";
    const xcb_window_t parent = host.makeParent(10, 10);
    EXPECT_FALSE(frame->open(idOf(parent), kPlatformDefault, nullptr)) << "no run loop";
    EXPECT_EQ(loop.getNumEventHandlers(), 0u) << "a failed open leaves nothing registered";

    const std::string display = std::getenv("DISPLAY");
    setenv("DISPLAY", ":9999", 1);
    EXPECT_FALSE(frame->open(idOf(parent), kPlatformDefault, &loop));
    setenv("DISPLAY", display.c_str(), 1);
    EXPECT_TRUE(frame->open(idOf(parent), kPlatformDefault, &loop)) << "the default is the native window";
    EXPECT_EQ(frame->getPlatformFrame()->getPlatformType(), kPlatformX11Window);
    frame->close();
    host.destroy(parent);
}

TEST_F(X11WindowTest, TopLevelWindowAsksItsOwnerToClose)
{
    CFrame* frame = openFrame(0, 120, 80, &loop, kPlatformTopLevel);
    ASSERT_NE(frame, nullptr);
    frame->setTitle("ZUB Harpenfold");
    const xcb_window_t window = windowOf(frame);
    int requests = 0;
    frame->setCloseRequestHandler([&](CFrame*) { ++requests; });
    host.askToClose(window);
    ASSERT_TRUE(pumpUntil(loop, [&] { return requests == 1; }));
    auto* name = xcb_get_property_reply(
        host.c, xcb_get_property(host.c, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 64), nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(xcb_get_property_value(name)),
                          size_t(xcb_get_property_value_length(name))),
              "ZUB Harpenfold");
    std::free(name);
    frame->close();
}

TEST_F(X11WindowTest, ThePointerShapeShowsOverTheWindowAndTheDefaultGivesTheParentsBack)
{
    ASSERT_TRUE(xfixesReady(host.c)) << "the server has no XFixes";
    const xcb_window_t parent = host.makeParent(300, 200);
    CFrame* frame = openFrame(parent, 200, 100);
    ASSERT_NE(frame, nullptr);
    int rx = 0, ry = 0;
    ASSERT_TRUE(host.rootPosition(windowOf(frame), 100, 50, rx, ry));
    host.moveTo(rx, ry);
    pumpFor(loop, 20);
    const std::optional<PointerImage> parents = shownPointer(host.c);
    ASSERT_TRUE(parents);

    frame->setCursor(kCursorNWSESize);
    std::optional<PointerImage> size;
    ASSERT_TRUE(pumpUntil(loop, [&] {
        size = shownPointer(host.c);
        return size && *size != *parents;
    })) << "the size pointer shows over the window";
    EXPECT_GT(size->xhot, size->width / 2) << "its arrow points into the bottom right corner";
    EXPECT_GT(size->yhot, size->height / 2);

    frame->setCursor(kCursorDefault);
    ASSERT_TRUE(pumpUntil(loop, [&] { return shownPointer(host.c) == parents; })) << "the parent's again";

    // The last window closed with the connection; a shape asked for before the next window opens
    // is made again on the new connection and shows as the window appears under the pointer.
    frame->close();
    ASSERT_TRUE(host.childrenGone(parent));
    ASSERT_TRUE(pumpUntil(loop, [&] { return shownPointer(host.c) == parents; }));
    frame = new CFrame(CRect(0, 0, 200, 100), nullptr);
    frame->setCursor(kCursorNWSESize);
    ASSERT_TRUE(frame->open(idOf(parent), kPlatformX11Window, &loop));
    EXPECT_TRUE(pumpUntil(loop, [&] { return shownPointer(host.c) == size; }));
    frame->close();
    host.destroy(parent);
}

// A fake zenity: records its arguments and environment, then acts as FAKE_ZENITY says.
class FileDialogOnX11Test : public X11WindowTest
{
protected:
    void SetUp() override
    {
        X11WindowTest::SetUp();
        if (HasFatalFailure())
            return;
        folder = zubtest::makeTempDir("fake-zenity");
        const std::string script = folder + "/zenity";
        // The pid file is in place (renamed whole) before the log shows the last line the
        // tests wait for.
        std::ofstream(script) << "#!/bin/sh\n"
                                 "echo $$ > \"$FAKE_ZENITY_LOG.pid.new\"\n"
                                 "mv \"$FAKE_ZENITY_LOG.pid.new\" \"$FAKE_ZENITY_LOG.pid\"\n"
                                 "printf '%s\\n' \"$@\" > \"$FAKE_ZENITY_LOG\"\n"
                                 "echo \"LD_LIBRARY_PATH=${LD_LIBRARY_PATH-unset}\" >> \"$FAKE_ZENITY_LOG\"\n"
                                 "case \"$FAKE_ZENITY\" in\n"
                                 "  answer) echo /chosen/Warm.zub; exit 0 ;;\n"
                                 "  cancel) exit 1 ;;\n"
                                 "  hang) exec sleep 60 ;;\n"
                                 "esac\n";
        chmod(script.c_str(), 0755);
        oldPath = std::getenv("PATH");
        setenv("PATH", (folder + ":" + oldPath).c_str(), 1);
        setenv("FAKE_ZENITY_LOG", (folder + "/log").c_str(), 1);
        setenv("LD_LIBRARY_PATH", "/host/libs", 1);
        parent = host.makeParent(100, 100);
        frame = openFrame(parent, 100, 100);
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override
    {
        if (frame)
            frame->close();
        if (parent)
            host.destroy(parent);
        setenv("PATH", oldPath.c_str(), 1);
        unsetenv("LD_LIBRARY_PATH");
    }
    std::string log()
    {
        std::ifstream in(folder + "/log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    CNewFileSelector* saveSelector()
    {
        CNewFileSelector* s = CNewFileSelector::create(frame, CNewFileSelector::kSelectSaveFile);
        s->setTitle("Save preset");
        s->setDefaultSaveName("Warm");
        s->setDefaultExtension(CFileExtension("ZUB Preset", "zub"));
        return s;
    }

    std::string folder;
    std::string oldPath;
    // What the callbacks heard: members, since a dialog still running when a check fails answers
    // during TearDown.
    std::vector<std::string> answers;
    std::vector<bool> confirmations;
    xcb_window_t parent = 0;
    CFrame* frame = nullptr;
};

TEST_F(FileDialogOnX11Test, AnswerAndCancelArriveFromTheLoop)
{
    const struct
    {
        const char* mode;
        bool confirmed;
    } cases[] = {{"answer", true}, {"cancel", false}};
    for (const auto& c : cases) {
        setenv("FAKE_ZENITY", c.mode, 1);
        CNewFileSelector* selector = saveSelector();
        answers.clear();
        ASSERT_TRUE(selector->run([&](CNewFileSelector* s, bool confirmed) {
            answers.push_back(confirmed ? s->getSelectedFile(0) : "cancelled");
        })) << c.mode;
        EXPECT_TRUE(answers.empty()) << "nothing waits for the dialog";
        EXPECT_TRUE(selector->isRunning());
        CNewFileSelector* second = saveSelector();
        EXPECT_FALSE(second->run({})) << "one dialog per window";
        second->forget();
        selector->forget(); // the running dialog keeps it alive
        ASSERT_TRUE(pumpUntil(loop, [&] { return !answers.empty(); })) << c.mode;
        EXPECT_EQ(answers, std::vector<std::string>({c.confirmed ? "/chosen/Warm.zub" : "cancelled"}))
            << c.mode;
    }
    const std::string args = log();
    EXPECT_NE(
        args.find("--file-selection\n--title=Save preset\n--save\n--confirm-overwrite\n--filename=Warm\n"
                  "--file-filter=ZUB Preset | *.zub\n"),
        std::string::npos)
        << args;
    EXPECT_NE(args.find("LD_LIBRARY_PATH=unset"), std::string::npos)
        << "the host's library path is not passed on";
}

TEST_F(FileDialogOnX11Test, ClosingTheFrameKillsAndReapsARunningDialog)
{
    setenv("FAKE_ZENITY", "hang", 1);
    CNewFileSelector* selector = saveSelector();
    ASSERT_TRUE(
        selector->run([&](CNewFileSelector*, bool confirmed) { confirmations.push_back(confirmed); }));
    selector->forget();
    ASSERT_TRUE(pumpUntil(loop, [&] { return log().find("LD_LIBRARY_PATH") != std::string::npos; }));
    std::ifstream pidFile(folder + "/log.pid");
    pid_t pid = 0;
    pidFile >> pid;
    ASSERT_GT(pid, 0);
    EXPECT_EQ(kill(pid, 0), 0) << "running";
    frame->close();
    frame = nullptr;
    EXPECT_EQ(confirmations, std::vector<bool>({false})) << "cancelled while closing";
    // The library's helper service reaps it, with no window or loop left to turn (a zombie would
    // still answer).
    EXPECT_TRUE(zubtest::waitUntil([&] { return kill(pid, 0) != 0; })) << "killed and reaped";
    EXPECT_TRUE(zubtest::childProcesses().empty());
}

TEST_F(FileDialogOnX11Test, WithoutZenityTheSelectorFailsAtOnce)
{
    setenv("PATH", zubtest::makeTempDir("no-zenity").c_str(), 1);
    CNewFileSelector* selector = saveSelector();
    bool called = false;
    EXPECT_FALSE(selector->run([&](CNewFileSelector*, bool) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_FALSE(selector->isRunning());
    selector->forget();
}

} // namespace
