// harpenfold-editor run as a program under Xvfb (xvfb-run): the test is the user, through XTest,
// and the host where one is needed (a parent window it destroys), and reads back what the X server
// shows. A knob dragged with the mouse prints its edits and its value text follows; a click on
// the top strip turns the panel over and a click on the rear turns it back; a still pointer shows
// a tooltip; the preset bar shows the preset's name, its arrows load the next and previous
// presets and its zoom percentage resizes the window; the preset browser opens from the bar and a
// click in it loads a preset; fifty openings and closings leave no
// descriptors or memory behind; a parent window
// destroyed under the editor ends the program cleanly; its picture drawn without a display
// (--render-png) is the window on the screen; every way of ending it (an input at its end from
// the start included), or of failing to start (a display that refuses it included), has its
// status and its line; its own window
// names its process and machine; the README's commands under xvfb-run open every time; and a
// display that goes away ends it at once.

#include "ChildProgram.h"
#include "Pictures.h"
#include "RefusingDisplay.h"
#include "X11DelayProxy.h"
#include "X11TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using zubtest::brightness;
using zubtest::linesOf;
using zubtest::looksAlike;
using zubtest::openDescriptors;
using zubtest::Opened;
using zubtest::parseOpen;
using zubtest::readPng;
using zubtest::residentKilobytes;
using zubtest::waitUntil;
using zubtest::X11TestHost;

constexpr int kExitNoWindow = 1;
constexpr int kExitUsage = 2;

// A rectangle of the window in panel pixels at 100 % (the panel lies 52 pixels below the
// window's top, under the band kept for the preset bar).
struct Area
{
    int left, top, right, bottom;
};
constexpr int kBand = 52;
constexpr Area kDecayKnob{38, 69 + kBand, 108, 139 + kBand};
constexpr Area kDecayLabel{45, 139 + kBand, 108, 153 + kBand};
constexpr Area kTuneLabel{115, 204 + kBand, 178, 218 + kBand};
struct Point
{
    double x, y;
};
constexpr Point kDecayCentre{73, 104 + kBand};
constexpr Point kTuneCentre{145, 178 + kBand};
// The preset bar in the band: the preset's name, the halves of the previous/next arrows.
constexpr Area kNameField{128, 3, 366, 23};
constexpr Point kPreviousArrow{77, 13};
constexpr Point kNextArrow{107, 13};

// "edit INDEX VALUE": the index and the value, in the documented fixed format.
bool parseEdit(const std::string& line, int& index, double& value)
{
    char rest = 0;
    return std::sscanf(line.c_str(), "edit %d %lf%c", &index, &value, &rest) == 2 &&
           line.find('.') != std::string::npos && line.size() - line.find('.') == 7;
}

// harpenfold-editor as a child process.
class EditorProcess : public zubtest::ChildProgram
{
public:
    explicit EditorProcess(const std::vector<std::string>& args,
                           const std::vector<std::string>* env = nullptr, const char* inputFile = nullptr)
        : ChildProgram(HARPENFOLD_EDITOR, args, env, inputFile)
    {
    }
};

class EditorProgram : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(host.ok()) << "no X display: run under xvfb-run"; }

    // The pixels of a panel area at the zoom (window pixels, as the program sizes its window).
    std::vector<uint32_t> grab(xcb_window_t window, const Area& a, double zoom = 1.0)
    {
        const int left = int(std::floor(a.left * zoom)), top = int(std::floor(a.top * zoom));
        const int right = int(std::ceil(a.right * zoom)), bottom = int(std::ceil(a.bottom * zoom));
        return host.image(window, left, top, right - left, bottom - top);
    }
    // A value label is drawn once it shows its light box and dark text.
    bool labelDrawn(xcb_window_t window, const Area& label, double zoom = 1.0)
    {
        const std::vector<uint32_t> pixels = grab(window, label, zoom);
        const bool light =
            std::any_of(pixels.begin(), pixels.end(), [&](uint32_t p) { return brightness(p) > 660; });
        const bool dark =
            std::any_of(pixels.begin(), pixels.end(), [&](uint32_t p) { return brightness(p) < 150; });
        return light && dark;
    }
    // Root position of a panel point of the window at the zoom.
    std::pair<int, int> onScreen(xcb_window_t window, double x, double y, double zoom = 1.0)
    {
        int rx = 0, ry = 0;
        EXPECT_TRUE(host.rootPosition(window, int(x * zoom), int(y * zoom), rx, ry));
        return {rx, ry};
    }
    // Drags the knob at centre (panel pixels) by dy window pixels (upwards when negative) and
    // reads the edits it prints until one shows the whole way; their values.
    std::vector<double> drag(EditorProcess& editor, xcb_window_t window, Point centre, int dy, double zoom,
                             int expectedIndex)
    {
        const auto [x, y] = onScreen(window, centre.x, centre.y, zoom);
        host.moveTo(x, y);
        host.button(1, true);
        for (int step = 1; step <= 3; ++step)
            host.moveTo(x, y + dy * step / 3);
        host.button(1, false);
        pointerAway();                                // no tooltip over the labels
        const double end = std::abs(dy) / zoom / 300; // the knob's whole range is 300 panel pixels
        std::vector<double> values;
        while (values.size() < 2 || std::abs(values.back() - values.front()) < end - 1e-6) {
            const std::optional<std::string> line = editor.nextLine();
            int index = -1;
            double value = 0;
            if (!line || !parseEdit(*line, index, value) || index != expectedIndex) {
                ADD_FAILURE() << "after " << values.size() << " edits: " << line.value_or("nothing");
                return {};
            }
            values.push_back(value);
        }
        return values;
    }
    // A click of the left button at a panel point of the window, then the pointer goes away.
    void click(xcb_window_t window, double x, double y)
    {
        const auto [rx, ry] = onScreen(window, x, y);
        host.moveTo(rx, ry);
        host.click();
        pointerAway();
    }
    // Somewhere no window of a test lies.
    void pointerAway() { host.moveTo(host.screen->width_in_pixels - 1, host.screen->height_in_pixels - 1); }

    X11TestHost host;
};

TEST_F(EditorProgram, EveryFailureToStartHasItsStatusAndOneLine)
{
    struct Case
    {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {{"--zoom", "69"}, kExitUsage, "harpenfold-editor: error: zoom must be a whole percentage"},
        // A picture that cannot be written.
        {{"--render-png", "/nonexistent-folder/editor.png"},
         kExitNoWindow,
         "harpenfold-editor: error: cannot write /nonexistent-folder/editor.png"},
        // A parent that does not exist: the toolkit says why, then the program.
        {{"--parent", "0x1fffff00"},
         kExitNoWindow,
         "harpenfold-editor: error: the editor's window could not be opened"},
    };
    for (const Case& c : cases) {
        EditorProcess editor(c.args);
        ASSERT_TRUE(editor.started());
        EXPECT_EQ(editor.waitForExit(), c.status) << c.args.back();
        EXPECT_NE(editor.err().find(c.says), std::string::npos) << c.args.back() << ": " << editor.err();
        if (c.status == kExitUsage) {
            EXPECT_EQ(linesOf(editor.err()).size(), 1u) << editor.err();
        }
        EXPECT_EQ(editor.out(), "") << c.args.back();
    }

    // Without a display: one line that says so and how to get a virtual one.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0)
            env.emplace_back(*e);
    for (const char* display : {"", "DISPLAY=:9999"}) {
        std::vector<std::string> withDisplay = env;
        if (*display)
            withDisplay.emplace_back(display);
        EditorProcess editor({}, &withDisplay);
        EXPECT_EQ(editor.waitForExit(), kExitNoWindow) << display;
        EXPECT_EQ(linesOf(editor.err()).size(), 1u) << editor.err();
        EXPECT_NE(editor.err().find("xvfb-run -a"), std::string::npos) << editor.err();
        EXPECT_NE(editor.err().find(*display ? ":9999" : "DISPLAY is not set"), std::string::npos)
            << editor.err();
    }

    // A display that refuses the connection: its reason (which libxcb writes on standard error
    // itself, with a blank line) is in the program's one line.
    const char reason[] = "Authorization required, but no authorization protocol specified\n";
    zubtest::RefusingDisplay refusing(reason);
    ASSERT_TRUE(refusing.ok());
    std::vector<std::string> withRefusingDisplay = env;
    withRefusingDisplay.push_back(refusing.environmentEntry());
    EditorProcess refused({}, &withRefusingDisplay);
    EXPECT_EQ(refused.waitForExit(), kExitNoWindow);
    EXPECT_EQ(refused.err(), "harpenfold-editor: error: cannot connect to the X display \"" +
                                 refusing.environmentEntry().substr(8) +
                                 "\": Authorization required, but no authorization protocol specified (it "
                                 "needs an X display; xvfb-run -a gives a virtual one)\n");
    EXPECT_EQ(refused.out(), "");

    EditorProcess help({"--help"});
    EXPECT_EQ(help.waitForExit(), 0);
    EXPECT_NE(help.out().find("edit INDEX VALUE"), std::string::npos);
    EXPECT_EQ(help.err(), "");
}

TEST_F(EditorProgram, DraggingAKnobAtAZoomPrintsItsEditsAndItsValueTextFollows)
{
    // At 150 % the window is 652 x 568 and the pointer's way is scaled back to the panel's. A
    // second window, opened at the value the drag ends on, shows what the label must show.
    const double zoom = 568 / 379.0;
    const xcb_window_t referenceParent = host.makeParent(652, 568, 700, 0);
    EditorProcess editor({"--zoom", "150", "--set", "DECAY=0.25"});
    EditorProcess reference(
        {"--zoom=150", "--set", "decay=0.35", "--parent", std::to_string(referenceParent)});
    const std::optional<Opened> opened = parseOpen(editor.nextLine());
    ASSERT_TRUE(opened) << editor.err();
    EXPECT_EQ(opened->width, 652);
    EXPECT_EQ(opened->height, 568);
    const std::optional<Opened> shown = parseOpen(reference.nextLine());
    ASSERT_TRUE(shown) << reference.err();
    pointerAway();
    ASSERT_TRUE(waitUntil([&] { return labelDrawn(opened->window, kDecayLabel, zoom); }));
    const std::vector<uint32_t> before = grab(opened->window, kDecayLabel, zoom);

    // 45 window pixels upwards are 30 panel pixels, a tenth of the knob's range.
    const std::vector<double> values = drag(editor, opened->window, kDecayCentre, -45, zoom, 2);
    ASSERT_FALSE(values.empty());
    EXPECT_NEAR(values.front(), 0.25, 1e-6) << "the press reports where the knob stands";
    EXPECT_NEAR(values.back(), 0.25 + 45 / zoom / 300, 1e-6);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_TRUE(waitUntil([&] {
        return looksAlike(grab(opened->window, kDecayLabel, zoom), grab(shown->window, kDecayLabel, zoom));
    })) << "the label shows the value the drag ended on";
    EXPECT_FALSE(looksAlike(grab(opened->window, kDecayLabel, zoom), before));

    editor.closeInput();
    EXPECT_EQ(editor.lineStartingWith("close"), "close quit");
    EXPECT_EQ(editor.waitForExit(), 0) << editor.err();
    kill(reference.getPid(), SIGTERM);
    EXPECT_EQ(reference.nextLine(), "close quit");
    EXPECT_EQ(reference.waitForExit(), 0) << reference.err();
    host.destroy(referenceParent);
}

TEST_F(EditorProgram, KnobsFlipTooltipsAndTheCloseButtonAtFullSize)
{
    EditorProcess editor({"--set", "Tune=0.5"});
    const std::optional<Opened> opened = parseOpen(editor.nextLine());
    ASSERT_TRUE(opened) << editor.err();
    const xcb_window_t window = opened->window;
    EXPECT_EQ(opened->width, 435);
    EXPECT_EQ(opened->height, 379);
    pointerAway();
    ASSERT_TRUE(waitUntil([&] { return labelDrawn(window, kTuneLabel); }));

    // A small knob turned down: 30 pixels are a tenth of its range, -20 cents.
    const std::vector<uint32_t> tuneBefore = grab(window, kTuneLabel);
    const std::vector<double> values = drag(editor, window, kTuneCentre, 30, 1.0, 5);
    ASSERT_FALSE(values.empty());
    EXPECT_NEAR(values.back(), 0.4, 1e-6);
    EXPECT_TRUE(waitUntil([&] { return !looksAlike(grab(window, kTuneLabel), tuneBefore); }));

    // The top strip asks for the rear, which shows when the notice comes back, with the preset
    // bar's configuration overlay over it (its notice 79); a click elsewhere on the rear asks for
    // the front (82, once), and the bar closes its overlay (closed, 80).
    const std::vector<uint32_t> front = grab(window, kDecayKnob);
    auto clickAt = [&](double x, double y) { click(window, x, y); };
    clickAt(200, 20 + kBand);
    EXPECT_EQ(editor.nextLine(), "edit 81 1.000000");
    EXPECT_EQ(editor.nextLine(), "edit 79 1.000000");
    EXPECT_TRUE(waitUntil([&] { return !looksAlike(grab(window, kDecayKnob), front); })) << "the rear panel";
    clickAt(50, 250 + kBand);
    EXPECT_EQ(editor.nextLine(), "edit 82 1.000000");
    EXPECT_EQ(editor.nextLine(), "edit 80 1.000000");
    EXPECT_TRUE(waitUntil([&] { return looksAlike(grab(window, kDecayKnob), front); }))
        << "the front panel again";

    // A pointer held still over a knob shows its tooltip (16 idle ticks of 33 ms), two lines
    // high; leaving the window hides it.
    const auto [x, y] = onScreen(window, kDecayCentre.x, kDecayCentre.y);
    host.moveTo(x, y);
    ASSERT_TRUE(waitUntil([&] { return host.mappedPopups({window}).size() == 1; }, 3000)) << "a tooltip";
    auto* geometry = xcb_get_geometry_reply(
        host.c, xcb_get_geometry(host.c, host.mappedPopups({window}).front()), nullptr);
    ASSERT_NE(geometry, nullptr);
    EXPECT_GT(geometry->height, 30) << "\"Decay:\" and the line below it";
    std::free(geometry);
    pointerAway();
    EXPECT_TRUE(waitUntil([&] { return host.mappedPopups({window}).empty(); }));

    host.askToClose(window);
    EXPECT_EQ(editor.nextLine(), "close window");
    EXPECT_EQ(editor.waitForExit(), 0) << editor.err();
    EXPECT_EQ(editor.err(), "");
}

TEST_F(EditorProgram, ThePresetBarShowsThePresetItsArrowsChangeAndItsZoom)
{
    EditorProcess editor({});
    const std::optional<Opened> opened = parseOpen(editor.nextLine());
    ASSERT_TRUE(opened) << editor.err();
    const xcb_window_t window = opened->window;
    pointerAway();
    // The name field of the bar above the panel: its light box with the preset's name in it.
    auto nameShown = [&](double zoom = 1.0) {
        const std::vector<uint32_t> pixels = grab(window, kNameField, zoom);
        return std::count_if(pixels.begin(), pixels.end(), [&](uint32_t p) { return brightness(p) > 600; }) >
                   int(pixels.size() / 2) &&
               std::any_of(pixels.begin(), pixels.end(), [&](uint32_t p) { return brightness(p) < 300; });
    };
    ASSERT_TRUE(waitUntil([&] { return nameShown(); })) << "the preset bar shows the current preset";
    const std::vector<uint32_t> first = grab(window, kNameField);
    auto clickAt = [&](double x, double y) { click(window, x, y); };
    // The next preset's values reach the host between the notices of a preset load (58, 59).
    auto loadsAPreset = [&] {
        if (editor.nextLine() != "edit 58 1.000000")
            return false;
        std::set<int> indexes;
        for (std::optional<std::string> line = editor.nextLine(); line && *line != "edit 59 1.000000";
             line = editor.nextLine()) {
            int index = -1;
            double value = 0;
            if (!parseEdit(*line, index, value))
                return false;
            indexes.insert(index);
        }
        return indexes == std::set<int>({0, 1, 2, 3, 4, 5, 6, 7});
    };
    clickAt(kNextArrow.x, kNextArrow.y);
    EXPECT_TRUE(loadsAPreset());
    EXPECT_TRUE(waitUntil([&] { return nameShown() && !looksAlike(grab(window, kNameField), first); }))
        << "another name";
    clickAt(kPreviousArrow.x, kPreviousArrow.y);
    EXPECT_TRUE(loadsAPreset());
    EXPECT_TRUE(waitUntil([&] { return looksAlike(grab(window, kNameField), first); })) << "the first again";

    // One wheel notch up on the zoom percentage: the window itself grows to 105 %.
    const auto [zx, zy] = onScreen(window, 30, 13);
    host.moveTo(zx, zy);
    host.click(4);
    pointerAway();
    auto size = [&] {
        std::pair<int, int> wh{0, 0};
        if (auto* g = xcb_get_geometry_reply(host.c, xcb_get_geometry(host.c, window), nullptr)) {
            wh = {g->width, g->height};
            std::free(g);
        }
        return wh;
    };
    EXPECT_TRUE(waitUntil([&] { return size() == std::pair<int, int>(456, 397); }))
        << size().first << " x " << size().second;
    EXPECT_TRUE(waitUntil([&] { return nameShown(397 / 379.0); })) << "drawn at the new zoom";

    editor.send("quit\n");
    EXPECT_EQ(editor.nextLine(), "close quit");
    EXPECT_EQ(editor.waitForExit(), 0) << editor.err();
    EXPECT_EQ(editor.err(), "");
}

TEST_F(EditorProgram, ThePresetBrowserOpensFromTheBarAndLoadsAPresetWithTwoClicks)
{
    EditorProcess editor({"--set", "Output=0.8", "--set", "Mix=0.6"});
    const std::optional<Opened> opened = parseOpen(editor.nextLine());
    ASSERT_TRUE(opened) << editor.err();
    const xcb_window_t window = opened->window;
    pointerAway();
    ASSERT_TRUE(waitUntil([&] { return labelDrawn(window, kDecayLabel); }));
    // Row 3 of the preset list ("03. Low & Dark"), marked in blue once it is the loaded preset.
    constexpr Area kRow3{210, 150, 400, 164};
    auto rowMarked = [&] {
        const std::vector<uint32_t> pixels = grab(window, kRow3);
        const auto blue = std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) {
            return int(p & 0xff) > int((p >> 16) & 0xff) + 50;
        });
        return blue > int(pixels.size() / 2);
    };
    EXPECT_FALSE(rowMarked());

    // First click: the name field opens the browser.
    click(window, (kNameField.left + kNameField.right) / 2.0, 13);
    EXPECT_EQ(editor.nextLine(), "edit 77 1.000000");
    // Second click: the preset. One edit line per value, between the notices of a preset load;
    // browsing a factory preset keeps Output, Mix and Bypass.
    click(window, 300, 157);
    EXPECT_EQ(editor.nextLine(), "edit 58 1.000000");
    const double expected[8] = {0.8, 0.6, 0.6, 0.75, 0.25, 0.5, 0.0, 0.0};
    for (int i = 0; i < 8; ++i) {
        const std::optional<std::string> line = editor.nextLine();
        int index = -1;
        double value = -1;
        ASSERT_TRUE(line && parseEdit(*line, index, value)) << line.value_or("nothing");
        EXPECT_EQ(index, i);
        EXPECT_NEAR(value, expected[i], 1e-6) << i;
    }
    EXPECT_EQ(editor.nextLine(), "edit 59 1.000000");
    EXPECT_TRUE(waitUntil([&] { return rowMarked(); })) << "the loaded preset shown selected";

    editor.send("quit\n");
    EXPECT_EQ(editor.nextLine(), "close quit");
    EXPECT_EQ(editor.waitForExit(), 0) << editor.err();
    EXPECT_EQ(editor.err(), "");
}

// Standard input at its end from the start (started as "harpenfold-editor < /dev/null") ends
// the program as a "quit" line does.
TEST_F(EditorProgram, AnInputAtItsEndFromTheStartQuitsAtOnce)
{
    const std::string empty = std::string(std::getenv("HOME")) + "/empty-input";
    std::ofstream{empty};
    for (const std::string& input : {std::string("/dev/null"), empty}) {
        EditorProcess editor({}, nullptr, input.c_str());
        ASSERT_TRUE(editor.started());
        EXPECT_TRUE(parseOpen(editor.nextLine())) << input << ": " << editor.err();
        EXPECT_EQ(editor.nextLine(), "close quit") << input;
        EXPECT_EQ(editor.waitForExit(), 0) << input << ": " << editor.err();
    }
}

// Window managers and tools (xdotool search --pid) find the program's own window by its process
// and machine; an editor inside someone else's window claims neither.
TEST_F(EditorProgram, ItsOwnWindowNamesItsProcessAndMachineAWindowInAHostsNeither)
{
    char machine[256] = {};
    ASSERT_EQ(gethostname(machine, sizeof machine - 1), 0);
    const xcb_window_t parent = host.makeParent(435, 379);
    EditorProcess own({});
    EditorProcess embedded({"--parent", std::to_string(parent)});
    const std::optional<Opened> ownWindow = parseOpen(own.nextLine());
    const std::optional<Opened> embeddedWindow = parseOpen(embedded.nextLine());
    ASSERT_TRUE(ownWindow) << own.err();
    ASSERT_TRUE(embeddedWindow) << embedded.err();

    const std::optional<std::string> pid = host.property(ownWindow->window, "_NET_WM_PID");
    ASSERT_TRUE(pid);
    ASSERT_EQ(pid->size(), 4u);
    uint32_t value = 0;
    std::memcpy(&value, pid->data(), 4);
    EXPECT_EQ(value, uint32_t(own.getPid()));
    EXPECT_EQ(host.property(ownWindow->window, "WM_CLIENT_MACHINE"), std::string(machine));
    EXPECT_EQ(host.property(embeddedWindow->window, "_NET_WM_PID"), std::nullopt);
    EXPECT_EQ(host.property(embeddedWindow->window, "WM_CLIENT_MACHINE"), std::nullopt);

    for (EditorProcess* editor : {&own, &embedded}) {
        editor->send("quit\n");
        EXPECT_EQ(editor->nextLine(), "close quit");
        EXPECT_EQ(editor->waitForExit(), 0) << editor->err();
    }
    host.destroy(parent);
}

// Through a display that answers slowly (a remote one, a server busy elsewhere) the program's
// window loses nothing: the properties that name atoms (without WM_PROTOCOLS a window manager
// ends the program instead of asking it to close), the preset bar's zoom list opened and closed
// with clicks, a knob's tooltip, and a window manager's request to close. 300 ms late; a second
// late too for what depends on how late the answers are (the tooltip and the list wait for
// nothing).
TEST_F(EditorProgram, ThroughASlowDisplayItsWindowLosesNothing)
{
    constexpr Area kZoomList{5, 60, 195, 275};
    constexpr Point kZoomButton{25, 13};
    constexpr Point kZoomListClose{25, 267};
    for (const int delayMs : {300, 1000}) {
        SCOPED_TRACE(std::to_string(delayMs) + " ms late");
        const bool everything = delayMs == 300;
        zubtest::X11DelayProxy proxy(delayMs);
        ASSERT_TRUE(proxy.ok()) << proxy.why();
        const std::vector<std::string> env = proxy.environment();
        // At 100 % whatever zoom an earlier test left in the settings: the clicks are at its places.
        EditorProcess editor({"--zoom", "100"}, &env);
        const std::optional<Opened> opened = parseOpen(editor.nextLine());
        ASSERT_TRUE(opened) << editor.err();
        const xcb_window_t window = opened->window;
        pointerAway();
        const auto until = [&](const std::function<bool()>& done) {
            return waitUntil(done, 4 * delayMs + 3000);
        };

        const xcb_atom_t deleteWindow = host.atom("WM_DELETE_WINDOW");
        const uint32_t pid = uint32_t(editor.getPid());
        EXPECT_TRUE(until([&] {
            return host.property(window, "WM_PROTOCOLS") == zubtest::bytesOf(deleteWindow) &&
                   host.property(window, "_NET_WM_PID") == zubtest::bytesOf(pid) &&
                   host.property(window, "_NET_WM_NAME") == "ZUB Harpenfold";
        })) << "the window's properties";

        if (everything) {
            ASSERT_TRUE(until([&] { return labelDrawn(window, kDecayLabel); }));
            const std::vector<uint32_t> closedList = grab(window, kZoomList);
            click(window, kZoomButton.x, kZoomButton.y);
            EXPECT_TRUE(until([&] { return !looksAlike(grab(window, kZoomList), closedList); }))
                << "the zoom list opens";
            click(window, kZoomListClose.x, kZoomListClose.y);
            EXPECT_TRUE(until([&] { return looksAlike(grab(window, kZoomList), closedList); }))
                << "the zoom list closes";

            const auto [x, y] = onScreen(window, kDecayCentre.x, kDecayCentre.y);
            host.moveTo(x, y);
            EXPECT_TRUE(until([&] { return host.mappedPopups({window}).size() == 1; }))
                << "the knob's tooltip";
            pointerAway();
            EXPECT_TRUE(until([&] { return host.mappedPopups({window}).empty(); }));
        }

        host.askToClose(window);
        EXPECT_EQ(editor.nextLine(), "close window");
        EXPECT_EQ(editor.waitForExit(), 0) << editor.err();
        EXPECT_EQ(editor.err(), "");
    }
}

TEST_F(EditorProgram, OpensAndClosesFiftyTimesWithoutGrowth)
{
    // Once, to have everything a first window sets up for good, and fifty-one times; then both
    // stay open side by side in parents of the test's.
    const int cycles[2] = {1, 51};
    xcb_window_t parents[2];
    std::vector<std::unique_ptr<EditorProcess>> editors;
    for (int i = 0; i < 2; ++i) {
        parents[i] = host.makeParent(435, 379, 440 * i, 0);
        editors.push_back(std::make_unique<EditorProcess>(std::vector<std::string>{
            "--parent", std::to_string(parents[i]), "--cycles", std::to_string(cycles[i])}));
    }
    int descriptors[2], kilobytes[2];
    for (int i = 0; i < 2; ++i) {
        EditorProcess& editor = *editors[i];
        std::optional<Opened> last;
        for (int opening = 0; opening <= cycles[i]; ++opening) {
            last = parseOpen(editor.nextLine());
            ASSERT_TRUE(last) << "opening " << opening << ": " << editor.err();
            if (opening < cycles[i]) {
                ASSERT_EQ(editor.nextLine(), "close cycle");
            }
        }
        ASSERT_TRUE(waitUntil([&] { return labelDrawn(last->window, kDecayLabel); }));
        host.sync();
        EXPECT_EQ(host.children(parents[i]), std::vector<xcb_window_t>({last->window}))
            << "every window that closed left the screen";
        descriptors[i] = openDescriptors(editor.getPid());
        kilobytes[i] = int(residentKilobytes(editor.getPid()));
    }
    EXPECT_EQ(descriptors[1], descriptors[0])
        << "resident " << kilobytes[0] << " and " << kilobytes[1] << " kB";
#if !defined(__SANITIZE_ADDRESS__)
    // The two differ by some 100 kB from run to run: 2 MB are 40 kB lost at each opening (a
    // window's image alone is 0.6 MB). Under AddressSanitizer freed memory waits in quarantine;
    // its leak check at the exit below counts instead.
    EXPECT_LT(kilobytes[1] - kilobytes[0], 2048) << kilobytes[0] << " kB after one cycle";
#endif
    for (int i = 0; i < 2; ++i) {
        editors[i]->send("quit\n");
        EXPECT_EQ(editors[i]->nextLine(), "close quit");
        EXPECT_EQ(editors[i]->waitForExit(), 0) << editors[i]->err();
        EXPECT_TRUE(host.childrenGone(parents[i]));
        host.destroy(parents[i]);
    }
}

TEST_F(EditorProgram, RendersTheWindowWithoutADisplayAsTheScreenShowsIt)
{
    // The window on the screen at 150 % with a value set, and the same drawn without a display:
    // the picture hosts' screenshots are compared with.
    const xcb_window_t parent = host.makeParent(652, 568);
    EditorProcess editor({"--zoom", "150", "--set", "Decay=0.6", "--parent", std::to_string(parent)});
    const std::optional<Opened> opened = parseOpen(editor.nextLine());
    ASSERT_TRUE(opened) << editor.err();
    pointerAway();
    const double zoom = 568 / 379.0;
    ASSERT_TRUE(waitUntil([&] { return labelDrawn(opened->window, kDecayLabel, zoom); }));

    const std::string png = std::string(std::getenv("HOME")) + "/editor-150.png";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0)
            env.emplace_back(*e);
    EditorProcess render({"--render-png", png, "--zoom", "150", "--set", "Decay=0.6"}, &env);
    EXPECT_EQ(render.waitForExit(), 0) << render.err();
    EXPECT_EQ(render.out(), "");
    EXPECT_EQ(render.err(), "");
    const std::vector<uint32_t> picture = readPng(png);
    ASSERT_EQ(picture.size(), size_t(652 * 568)) << png;
    EXPECT_TRUE(waitUntil([&] { return looksAlike(host.image(opened->window, 0, 0, 652, 568), picture); }))
        << "the rendered picture is the window on the screen";

    editor.send("quit\n");
    EXPECT_EQ(editor.nextLine(), "close quit");
    EXPECT_EQ(editor.waitForExit(), 0) << editor.err();
    host.destroy(parent);
}

TEST_F(EditorProgram, AParentDestroyedUnderTheEditorClosesItCleanly)
{
    const xcb_window_t parent = host.makeParent(435, 379);
    EditorProcess editor({"--parent", std::to_string(parent)});
    const std::optional<Opened> opened = parseOpen(editor.nextLine());
    ASSERT_TRUE(opened) << editor.err();
    EXPECT_EQ(host.children(parent), std::vector<xcb_window_t>({opened->window}));
    ASSERT_TRUE(waitUntil([&] { return labelDrawn(opened->window, kDecayLabel); }));
    // The pointer rests on a knob, its tooltip due, while the window goes.
    const auto [x, y] = onScreen(opened->window, kDecayCentre.x, kDecayCentre.y);
    host.moveTo(x, y);
    usleep(100000);
    host.destroy(parent);
    EXPECT_EQ(editor.nextLine(), "close gone");
    EXPECT_EQ(editor.waitForExit(), 0) << editor.err();
    EXPECT_EQ(editor.err(), "");
    pointerAway();
}

// The path of a program on PATH; empty when there is none.
std::string onPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        struct stat info
        {
        };
        if (end > start && stat(candidate.c_str(), &info) == 0 && (info.st_mode & S_IXUSR))
            return candidate;
        start = end + 1;
    }
    return {};
}

// The README's commands as a user types them, under xvfb-run with a display server of its own
// that resets when its last client leaves (xvfb-run leaves out -noreset): the program keeps one
// connection from its start to its end, so it opens every time, and again between the windows
// of --cycles. Five runs at a time overlap, started a moment apart (xvfb-run -a picks a display
// that no server has claimed yet, and tries again when another run took it meanwhile).
TEST_F(EditorProgram, TheReadmesCommandsUnderXvfbRunOpenEveryTime)
{
    const std::string xvfbRun = onPath("xvfb-run");
    ASSERT_FALSE(xvfbRun.empty()) << "xvfb-run (package xvfb) is not on PATH";
    struct Command
    {
        const char* what;
        std::vector<std::string> args;
        int cycles; // openings before the one that stays
    };
    const Command commands[] = {
        {"xvfb-run -a harpenfold-editor", {"-a", HARPENFOLD_EDITOR}, 0},
        {"xvfb-run -a harpenfold-editor --cycles 3", {"-a", HARPENFOLD_EDITOR, "--cycles", "3"}, 3},
    };
    constexpr int kRuns = 10, kAtOnce = 5;
    // Generous: five servers and programs start side by side, in the sanitizer builds slowly.
    constexpr int kTimeoutMs = 30000;
    for (const Command& command : commands) {
        for (int first = 0; first < kRuns; first += kAtOnce) {
            std::vector<std::unique_ptr<zubtest::ChildProgram>> runs;
            for (int i = 0; i < kAtOnce; ++i) {
                runs.push_back(std::make_unique<zubtest::ChildProgram>(xvfbRun.c_str(), command.args));
                usleep(200000);
            }
            for (int i = 0; i < kAtOnce; ++i) {
                zubtest::ChildProgram& run = *runs[size_t(i)];
                const std::string which =
                    std::string(command.what) + ", run " + std::to_string(first + i + 1);
                for (int opening = 0; opening <= command.cycles; ++opening) {
                    EXPECT_TRUE(parseOpen(run.nextLine(kTimeoutMs)))
                        << which << ", opening " << opening << ": " << run.err();
                    if (opening < command.cycles) {
                        EXPECT_EQ(run.nextLine(kTimeoutMs), "close cycle") << which << ": " << run.err();
                    }
                }
                run.closeInput();
                EXPECT_EQ(run.lineStartingWith("close", kTimeoutMs), "close quit")
                    << which << ": " << run.err();
                EXPECT_EQ(run.waitForExit(kTimeoutMs), 0) << which << ": " << run.err();
            }
        }
    }
}

// The display server goes away under a running program: it ends at once with status 1 and one
// line on standard error, instead of waiting without a window until its input ends.
TEST_F(EditorProgram, ADisplayThatGoesAwayEndsItAtOnce)
{
    const std::string xvfb = onPath("Xvfb");
    ASSERT_FALSE(xvfb.empty()) << "Xvfb is not on PATH";
    // A server of its own, which tells its display number on standard output once it is ready.
    zubtest::ChildProgram server(xvfb.c_str(),
                                 {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
    const std::optional<std::string> number = server.nextLine();
    ASSERT_TRUE(number && !number->empty()) << server.err();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "XAUTHORITY=", 11) != 0)
            env.emplace_back(*e);
    env.push_back("DISPLAY=:" + *number);

    EditorProcess editor({}, &env);
    ASSERT_TRUE(parseOpen(editor.nextLine())) << editor.err();
    kill(server.getPid(), SIGTERM);
    EXPECT_EQ(server.waitForExit(), 0) << server.err();
    // At once: it used to wait for the end of its input, which never comes here.
    EXPECT_EQ(editor.waitForExit(3000), kExitNoWindow) << editor.err();
    EXPECT_EQ(editor.err(), "harpenfold-editor: error: the connection to the X display broke\n");
    EXPECT_EQ(linesOf(editor.out()).size(), 1u) << "its opening, and no closing: " << editor.out();
}

} // namespace
