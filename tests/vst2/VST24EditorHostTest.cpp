// The test host opens the built VST 2.4 library's editor in real X11 windows (under Xvfb) as
// Ardour does: an editor thread of the host's opens it in a parent window the host made, idles
// it every 40 ms and closes it, while the test's thread plays the host's GUI thread (chunks,
// programs, parameters) and, through XTest, the user. What the X server shows is compared with
// the same editor rendered headless (linked into this test, in the same state).

#include "EditorThread.h"
#include "Pictures.h"
#include "ProcessFigures.h"
#include "RecordingHost.h"
#include "VstInterface.h"
#include "X11TestHost.h"
#include "ZUBIndexSpace.h"
#include "ZUBPluginVersion.h"
#include "ZUBPresetManager.h"
#include "ZUBVST24EditorLink.h"
#include "ZUBVST24EditorWrapper.h"
#include "ZUBVST24EffectWrapper.h"
#include "ZUBViewWrapper.h"

#include "vstgui/CFrame.h"
#include "vstgui/Headless.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using vst2test::EditorThread;
using vst2test::HostCall;
using vst2test::RecordingHost;
using zubtest::heapInUse;
using zubtest::looksAlike;
using zubtest::openDescriptors;
using zubtest::X11TestHost;

namespace {

const char* const kPluginPath = ZUB_VST2_PLUGIN_PATH;
constexpr int kTimeoutMs = 15000; // generous: the sanitizer builds draw slowly

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A rectangle of the window in pixels at 100 %.
struct Area
{
    int left, top, right, bottom;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};
constexpr Area kWholeWindow{0, 0, 435, 379};
constexpr Area kPanel{0, 52, 435, 379}; // below the preset bar
constexpr Area kNameField{128, 3, 366, 23};
struct Point
{
    int x, y;
};
constexpr Point kDecayCentre{73, 104 + 52};
constexpr Point kZoomPercentage{30, 13};
constexpr Point kConfigButton{420, 13};
constexpr Area kVersionRow{150, 203, 435, 223}; // of the configuration menu

intptr_t call(AEffect* effect, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
              float opt = 0.0f)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

std::pair<int, int> rectOf(EditorThread& editor)
{
    ERect* rect = nullptr;
    if (editor.call(effEditGetRect, 0, 0, &rect) != 1 || rect == nullptr)
        return {0, 0};
    return {rect->right - rect->left, rect->bottom - rect->top};
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs = kTimeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The editor linked into this test, opened on the headless backend in the state that setUp gives
// its effect, after what act does in its window, drawn whole: the pixels 0xRRGGBB of an area
// (100 %).
std::vector<uint32_t> headlessRender(const std::function<void(ZUBVST24EffectWrapper*)>& setUp, const Area& a,
                                     const std::function<void(VSTGUI::HeadlessWindow*)>& act = {})
{
    std::vector<uint32_t> pixels;
    VSTGUI::Headless::setForced(true);
    ZUBVST24EffectWrapper* effect =
        ZUBVST24EffectWrapper::create(&RecordingHost::callback, &createVST24Editor);
    AEffect* record = effect->getAeffect();
    setUp(effect);
    if (call(record, effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(1))) == 1) {
        auto* editor = static_cast<ZUBVST24EditorWrapper*>(effect->getEditorLink());
        VSTGUI::CFrame* frame = editor->getView()->getFrame();
        VSTGUI::HeadlessWindow* window = VSTGUI::Headless::windowOf(frame);
        if (act)
            act(window);
        frame->invalid();
        window->redraw();
        for (int y = a.top; y < a.bottom; ++y)
            for (int x = a.left; x < a.right; ++x) {
                const VSTGUI::CColor c = window->getPixel(x, y);
                pixels.push_back(uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue);
            }
    }
    call(record, effClose);
    VSTGUI::Headless::setForced(false);
    return pixels;
}

// The bank image of an instance of the linked-in effect in the state setUp gives it.
std::vector<uint8_t> chunkOf(const std::function<void(ZUBVST24EffectWrapper*)>& setUp)
{
    ZUBVST24EffectWrapper* effect = ZUBVST24EffectWrapper::create(&RecordingHost::callback, nullptr);
    setUp(effect);
    void* data = nullptr;
    const intptr_t size = call(effect->getAeffect(), effGetChunk, 0, 0, &data);
    std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    call(effect->getAeffect(), effClose);
    return chunk;
}

class VST24EditorHost : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        library = dlopen(kPluginPath, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        pluginMain = reinterpret_cast<VstPluginMainProc>(dlsym(library, "VSTPluginMain"));
    }
    static void TearDownTestSuite()
    {
        if (library != nullptr)
            dlclose(library);
        library = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(x.ok()) << "no X display: run under with-xvfb.sh";
        ASSERT_NE(pluginMain, nullptr);
        pointerAway();
    }
    void TearDown() override
    {
        editor.reset(); // the editor thread ends before the effect goes
        for (AEffect* effect : opened)
            call(effect, effClose);
        // The innermost first: a host's windows may hold one another.
        for (auto parent = parents.rbegin(); parent != parents.rend(); ++parent)
            x.destroy(*parent);
    }

    // A new instance (effect), opened and started as a host does it, with its editor thread.
    AEffect* open()
    {
        effect = pluginMain(&RecordingHost::callback);
        if (effect == nullptr)
            return nullptr;
        opened.push_back(effect);
        call(effect, effOpen);
        call(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
        call(effect, effSetBlockSize, 0, 512);
        call(effect, effMainsChanged, 0, 1);
        editor = std::make_unique<EditorThread>(effect);
        return effect;
    }
    // A parent window of the host's (a child of topLevel when given, else of the root), and the
    // editor opened in it on the editor thread; the editor's own window (our child of the
    // parent), or 0.
    xcb_window_t openEditor(int width = 435, int height = 379, xcb_window_t topLevel = XCB_NONE)
    {
        const xcb_window_t parent =
            topLevel != XCB_NONE ? x.makeChild(topLevel, 0, 0, width, height) : x.makeParent(width, height);
        parents.push_back(parent);
        if (editor->call(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(parent))) != 1)
            return 0;
        x.sync();
        const std::vector<xcb_window_t> children = x.children(parent);
        return children.size() == 1 ? children[0] : 0;
    }

    // A new instance with its editor open in a parent window and idled twice; the editor's window.
    xcb_window_t openWithEditor(xcb_window_t topLevel = XCB_NONE)
    {
        if (open() == nullptr)
            return 0;
        const xcb_window_t window = openEditor(435, 379, topLevel);
        if (window != 0)
            editor->waitForIdles(2);
        return window;
    }

    std::vector<uint32_t> grab(xcb_window_t window, const Area& a)
    {
        return x.image(window, a.left, a.top, a.width(), a.height());
    }
    // Waits until the window shows the picture (within rounding).
    bool showsPicture(xcb_window_t window, const Area& a, const std::vector<uint32_t>& picture)
    {
        return waitUntil([&] { return looksAlike(grab(window, a), picture); });
    }
    // The headless render of a state, made on the editor thread: the plug-in's toolkit and this
    // test's own copy share cairo's process-wide caches, which the plug-in only ever uses on that
    // thread (cairo's own locks are invisible to the thread sanitizer).
    std::vector<uint32_t> reference(const std::function<void(ZUBVST24EffectWrapper*)>& setUp, const Area& a,
                                    const std::function<void(VSTGUI::HeadlessWindow*)>& act = {})
    {
        std::vector<uint32_t> pixels;
        editor->run([&] { pixels = headlessRender(setUp, a, act); });
        return pixels;
    }
    std::pair<int, int> sizeOf(xcb_window_t window)
    {
        std::pair<int, int> size{0, 0};
        if (auto* g = xcb_get_geometry_reply(x.c, xcb_get_geometry(x.c, window), nullptr)) {
            size = {g->width, g->height};
            std::free(g);
        }
        return size;
    }
    std::pair<int, int> onScreen(xcb_window_t window, Point p)
    {
        int rx = 0, ry = 0;
        EXPECT_TRUE(x.rootPosition(window, p.x, p.y, rx, ry));
        return {rx, ry};
    }
    void pointerAway() { x.moveTo(x.screen->width_in_pixels - 1, x.screen->height_in_pixels - 1); }

    X11TestHost x;
    RecordingHost host;
    std::unique_ptr<EditorThread> editor;
    AEffect* effect = nullptr; // the last opened
    std::vector<AEffect*> opened;
    std::vector<xcb_window_t> parents;

    static inline void* library = nullptr;
    static inline VstPluginMainProc pluginMain = nullptr;
};

TEST_F(VST24EditorHost, OpensInTheHostsWindowAndShowsWhatTheHeadlessEditorShows)
{
    ASSERT_NE(open(), nullptr);
    EXPECT_NE(effect->flags & effFlagsHasEditor, 0);
    effect->setParameter(effect, kParamDecay, 0.6f);
    EXPECT_EQ(rectOf(*editor), std::make_pair(435, 379)) << "before opening";
    const xcb_window_t window = openEditor();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(rectOf(*editor), std::make_pair(435, 379)) << "after opening";
    EXPECT_EQ(sizeOf(window), std::make_pair(435, 379));

    const std::vector<uint32_t> picture =
        reference([](ZUBVST24EffectWrapper* e) { e->setParameter(kParamDecay, 0.6f); }, kWholeWindow);
    ASSERT_EQ(picture.size(), size_t(435 * 379));
    EXPECT_TRUE(showsPicture(window, kWholeWindow, picture));

    editor->call(effEditClose);
    EXPECT_TRUE(x.childrenGone(parents.back())) << "our window left the host's";
}

// Ardour's two threads: the editor thread idles (and the user drags a knob) while chunks,
// programs and parameters arrive on the GUI thread. Afterwards the window shows the last state,
// as the headless editor shows that state.
TEST_F(VST24EditorHost, TheGuiThreadSetsStateWhileTheEditorThreadIdles)
{
    const xcb_window_t window = openWithEditor();
    ASSERT_NE(window, 0u);
    std::vector<uint8_t> chunks[2] = {
        chunkOf([](ZUBVST24EffectWrapper* e) { e->getPresetManager()->selectEntry(3); }), // "Low & Dark"
        chunkOf([](ZUBVST24EffectWrapper* e) { e->setParameter(kParamDecay, 0.7f); }),
    };
    ASSERT_FALSE(chunks[0].empty());

    const auto [mx, my] = onScreen(window, Point{73, 300}); // the Mix knob
    const int startIdles = editor->idleCount();
    for (int round = 0; round < 40 || editor->idleCount() < startIdles + 25; ++round) {
        std::vector<uint8_t>& chunk = chunks[round % 2];
        EXPECT_EQ(call(effect, effSetChunk, 0, intptr_t(chunk.size()), chunk.data()), 0);
        call(effect, effSetProgram, 0, 0);
        char name[kVstMaxProgNameLen] = {};
        call(effect, effGetProgramName, 0, 0, name);
        effect->setParameter(effect, kParamTune, float(round % 5) / 4.0f);
        void* data = nullptr;
        EXPECT_EQ(call(effect, effGetChunk, 0, 0, &data), intptr_t(chunks[0].size()));
        if (round % 8 == 0) {
            x.moveTo(mx, my);
            x.button(1, true);
            x.moveTo(mx, my - 6);
            x.button(1, false);
            pointerAway();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    editor->waitForIdles(3); // the last drag is over
    EXPECT_EQ(call(effect, effSetChunk, 0, intptr_t(chunks[0].size()), chunks[0].data()), 0);
    effect->setParameter(effect, kParamTune, 1.0f);

    const auto finalState = [&](ZUBVST24EffectWrapper* e) {
        AEffect* record = e->getAeffect();
        call(record, effSetChunk, 0, intptr_t(chunks[0].size()), chunks[0].data());
        e->setParameter(kParamTune, 1.0f);
    };
    EXPECT_TRUE(showsPicture(window, kPanel, reference(finalState, kPanel)));
    EXPECT_TRUE(showsPicture(window, kNameField, reference(finalState, kNameField)));
    editor->call(effEditClose);
}

// A drag on a knob in the window: the host hears one begin edit, each value, one end edit, on
// its editor thread, and the effect takes the value.
TEST_F(VST24EditorHost, AKnobDragReachesTheHostAsAutomation)
{
    const xcb_window_t window = openWithEditor();
    ASSERT_NE(window, 0u);
    host.clear();
    const auto [kx, ky] = onScreen(window, kDecayCentre);
    x.moveTo(kx, ky);
    x.button(1, true);
    for (int step = 1; step <= 4; ++step)
        x.moveTo(kx, ky - 10 * step);
    x.button(1, false);
    pointerAway();
    const float expected = 0.25f + 40.0f / 300.0f;
    EXPECT_TRUE(waitUntil([&] {
        return std::fabs(effect->getParameter(effect, kParamDecay) - expected) < 1e-5f;
    })) << effect->getParameter(effect, kParamDecay);

    const std::vector<HostCall> calls =
        host.callsOf({audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit});
    ASSERT_GE(calls.size(), 4u);
    for (size_t i = 0; i < calls.size(); ++i) {
        const int32_t opcode = i == 0                  ? audioMasterBeginEdit
                               : i + 1 == calls.size() ? audioMasterEndEdit
                                                       : audioMasterAutomate;
        EXPECT_EQ(calls[i].opcode, opcode) << i;
        EXPECT_EQ(calls[i].index, kParamDecay);
        EXPECT_EQ(calls[i].thread, editor->id());
    }
    EXPECT_NEAR(calls[calls.size() - 2].opt, expected, 1e-5);
    editor->call(effEditClose);
}

// A drag in the window is one gesture for the host, however it ends: released inside or outside
// the window, the host's window unmapped and mapped again under it, its top-level window
// withdrawn or unmapped (the end comes at once, nothing more when it is back), another client
// asking for the pointer (refused while the press holds it), a second button over another knob.
// Each ends with one end edit, and the next drag of the knob begins anew.
TEST_F(VST24EditorHost, EveryDragEndsItsGestureOnceWhateverCutsItShort)
{
    // The host's main window, and over it the top-level window that holds the editor's parent.
    parents.push_back(x.makeParent(600, 500));
    const xcb_window_t topLevel = x.makeParent(435, 379);
    parents.push_back(topLevel);
    const xcb_window_t window = openWithEditor(topLevel);
    ASSERT_NE(window, 0u);
    const xcb_window_t parent = parents.back();
    const auto [kx, ky] = onScreen(window, kDecayCentre);
    const auto [dx, dy] = onScreen(window, Point{358, 104 + 52}); // the Damp knob
    const int outX = x.screen->width_in_pixels - 20, outY = 20;   // the root window, not the host's
    // The host's edit calls as "b2", "a2", "e2", repeated values once.
    const auto edits = [&] {
        std::vector<std::string> out;
        for (const HostCall& c :
             host.callsOf({audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit})) {
            const char kind = c.opcode == audioMasterBeginEdit  ? 'b'
                              : c.opcode == audioMasterAutomate ? 'a'
                                                                : 'e';
            std::string e = kind + std::to_string(c.index);
            if (out.empty() || out.back() != e)
                out.push_back(std::move(e));
        }
        return out;
    };
    const auto settlesAt = [&](const std::vector<std::string>& expected) {
        const bool reached = waitUntil([&] { return edits() == expected; });
        editor->waitForIdles(2);
        return reached && edits() == expected;
    };
    // The top-level window hidden (the drag ends there), then the button released and the window
    // shown again, or the other way round.
    const auto hide = [&](const X11TestHost::TopLevelHiding& how) {
        x.hide(topLevel, how);
        editor->waitForIdles(2);
    };
    const auto& [withdrawn, unmapped, unmappedReleasedLater] = X11TestHost::kTopLevelHidings;
    struct Case
    {
        const char* what;
        std::function<void()> interrupt;
        std::vector<std::string> edits;
        std::function<void()> restore = nullptr; // what the host does after the gesture ended
    };
    const Case cases[] = {
        {"released", [&] { x.button(1, false); }, {"b2", "a2", "e2"}},
        {"released outside the window",
         [&] {
             x.moveTo(outX, outY);
             x.button(1, false);
         },
         {"b2", "a2", "e2"}},
        {"the host unmaps its window, the button is released, the window comes back",
         [&] {
             xcb_unmap_window(x.c, parent);
             x.sync();
             editor->waitForIdles(2);
             x.button(1, false);
             xcb_map_window(x.c, parent);
             x.sync();
         },
         {"b2", "a2", "e2"}},
        {"the host unmaps its window and maps it again before the release",
         [&] {
             xcb_unmap_window(x.c, parent);
             x.sync();
             editor->waitForIdles(2);
             xcb_map_window(x.c, parent);
             x.sync();
             x.button(1, false);
         },
         {"b2", "a2", "e2"}},
        {withdrawn.what,
         [&] { hide(withdrawn); },
         {"b2", "a2", "e2"},
         [&] { x.showAgain(topLevel, withdrawn); }},
        {unmapped.what,
         [&] { hide(unmapped); },
         {"b2", "a2", "e2"},
         [&] { x.showAgain(topLevel, unmapped); }},
        {unmappedReleasedLater.what,
         [&] { hide(unmappedReleasedLater); },
         {"b2", "a2", "e2"},
         [&] { x.showAgain(topLevel, unmappedReleasedLater); }},
        {"another client asks for the pointer",
         [&] {
             auto* reply = xcb_grab_pointer_reply(x.c,
                                                  xcb_grab_pointer(x.c, 0, x.screen->root, 0,
                                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                                                   XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                                                  nullptr);
             EXPECT_TRUE(reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED) << "the press holds it";
             std::free(reply);
             x.button(1, false);
             xcb_ungrab_pointer(x.c, XCB_CURRENT_TIME);
             x.sync();
         },
         {"b2", "a2", "e2"}},
        {"a second button over another knob",
         [&] {
             x.moveTo(dx, dy);
             x.button(3, true);
             x.button(3, false);
             x.button(1, false);
         },
         {"b2", "a2", "e2", "b3", "a3", "e3"}},
    };
    for (const Case& c : cases) {
        x.moveTo(kx, ky);
        editor->waitForIdles(1);
        host.clear();
        x.button(1, true);
        x.moveTo(kx, ky - 10);
        ASSERT_TRUE(waitUntil([&] { return edits() == std::vector<std::string>{"b2", "a2"}; })) << c.what;
        c.interrupt();
        EXPECT_TRUE(settlesAt(c.edits)) << c.what << ": " << testing::PrintToString(edits());
        if (c.restore) {
            c.restore();
            EXPECT_TRUE(settlesAt(c.edits))
                << c.what << ", once the window is back: " << testing::PrintToString(edits());
        }
        // The next drag of the knob.
        x.moveTo(kx, ky);
        editor->waitForIdles(1);
        host.clear();
        x.button(1, true);
        x.moveTo(kx, ky - 10);
        x.button(1, false);
        EXPECT_TRUE(settlesAt({"b2", "a2", "e2"}))
            << "the next drag, after: " << c.what << ": " << testing::PrintToString(edits());
    }
    pointerAway();
    editor->call(effEditClose);
}

// The library names its format for the editor library it shares with the other plug-ins: the
// configuration menu's version row shows the VST 2.4 build ("...build:01201249vst.x64"), as the
// editor linked into this test draws it for that format and not as for VST3.
TEST_F(VST24EditorHost, TheConfigurationMenuShowsTheVst2Version)
{
    const xcb_window_t window = openWithEditor();
    ASSERT_NE(window, 0u);
    const auto [cx, cy] = onScreen(window, kConfigButton);
    x.moveTo(cx, cy);
    x.click(1);
    pointerAway();

    const auto openMenu = [](VSTGUI::HeadlessWindow* w) {
        const VSTGUI::CPoint at(kConfigButton.x, kConfigButton.y);
        w->mouseDown(at);
        w->mouseUp(at);
    };
    std::vector<uint32_t> rows[2];
    for (const ZUBPluginFormat format : {ZUBPluginFormat::vst2, ZUBPluginFormat::vst3}) {
        setPluginFormat(format); // this test's copy of the editor library
        rows[format == ZUBPluginFormat::vst3] =
            reference([](ZUBVST24EffectWrapper*) {}, kVersionRow, openMenu);
    }
    char text[64];
    composePluginVersionText(ZUBPluginFormat::vst2, text, sizeof text);
    EXPECT_STREQ(text, "v.1.10.3 (sh.7.2.0) build:01201249vst.x64");
    ASSERT_FALSE(looksAlike(rows[0], rows[1])) << "the two formats' rows differ";
    EXPECT_TRUE(showsPicture(window, kVersionRow, rows[0]));
    EXPECT_FALSE(looksAlike(grab(window, kVersionRow), rows[1]));
    editor->call(effEditClose);
}

// Fifty openings and closings leave no descriptors and no memory behind.
TEST_F(VST24EditorHost, OpensAndClosesFiftyTimesWithoutGrowth)
{
    ASSERT_NE(open(), nullptr);
    const xcb_window_t parent = x.makeParent(435, 379);
    parents.push_back(parent);
    const auto cycle = [&] {
        ASSERT_EQ(editor->call(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(parent))), 1);
        editor->waitForIdles(1);
        // The host's editor thread asks on the host's own connection as soon as effEditClose
        // returns: a host may reuse or destroy its window right after.
        std::vector<xcb_window_t> left;
        editor->run([&] {
            effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0);
            left = x.children(parent);
        });
        ASSERT_EQ(left, std::vector<xcb_window_t>()) << "still in the parent after effEditClose";
    };
    cycle(); // what a first window sets up for good
    cycle();
    const int descriptors = openDescriptors();
    const size_t heap = heapInUse();
    for (int i = 0; i < 50; ++i)
        cycle();
    EXPECT_EQ(openDescriptors(), descriptors);
    EXPECT_TRUE(x.childrenGone(parent)) << "every window left the screen";
    const size_t grown = heapInUse() > heap ? heapInUse() - heap : 0;
    if (kSanitized)
        GTEST_SKIP() << "heap figures are the sanitizer's; its leak check covers this build";
    // A window's image alone is 0.6 MB. Without glibc's per-thread caches (ctest turns them off)
    // the figure is exact and 50 windows leave nothing; with them it drifts by a few kilobytes.
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    const bool exact = tunables && std::strstr(tunables, "tcache_count=0");
    EXPECT_LT(grown, size_t(exact ? 4 * 1024 : 64 * 1024)) << "grew by " << grown << " bytes";
}

// A host may hold a grab of the whole server while its editor thread closes the editor (the
// server answers no other client meanwhile): effEditClose returns within a moment all the same,
// and the window is gone once the grab is over.
TEST_F(VST24EditorHost, EffEditCloseReturnsWhileTheHostHoldsAServerGrab)
{
    const xcb_window_t window = openWithEditor();
    ASSERT_NE(window, 0u);
    zubtest::ServerGrab grab(x, 3000);
    const long ms = zubtest::millisecondsOf([&] { editor->call(effEditClose); });
    EXPECT_LT(ms, 1000) << "effEditClose waited for the grab to end";
    grab.release();
    EXPECT_TRUE(x.childrenGone(parents.back()));
}

// The host destroys its window before it closes the editor: idles go on quietly, the close is
// clean, and the editor opens again in a new window.
TEST_F(VST24EditorHost, TheHostDestroysItsWindowFirst)
{
    const xcb_window_t window = openWithEditor();
    ASSERT_NE(window, 0u);
    const auto [kx, ky] = onScreen(window, kDecayCentre);
    x.moveTo(kx, ky); // the idles ask the server about the pointer while the window goes
    x.destroy(parents.back());
    parents.pop_back();
    editor->waitForIdles(5);
    editor->call(effEditClose);
    pointerAway();

    const xcb_window_t again = openEditor();
    ASSERT_NE(again, 0u);
    EXPECT_TRUE(showsPicture(again, kPanel, reference([](ZUBVST24EffectWrapper*) {}, kPanel)));
    editor->call(effEditClose);
}

// Keys are the host's: with the host's window focused and the pointer over the panel, Space
// reaches the host's window (ours takes no keys, X passes them on), and the keys a host hands the
// editor answer 0, "not used", so the host uses them itself (nothing in the editor takes keys).
TEST_F(VST24EditorHost, KeysOverThePanelAreTheHostsAndTheEditorLeavesThemToIt)
{
    const xcb_window_t window = openWithEditor();
    ASSERT_NE(window, 0u);
    const xcb_window_t parent = parents.back();
    x.focusWithKeys(parent);
    EXPECT_EQ(x.keyEventsSelected(window), 0u);
    EXPECT_TRUE(x.spaceAtReaches(window, kDecayCentre.x, kDecayCentre.y, parent))
        << "Space reached the host's window";
    editor->waitForIdles(1);

    const struct
    {
        int32_t character;
        uint8_t virt, modifier;
    } cases[] = {{0, VKEY_SPACE, 0},  {'a', 0, 0},         {'s', 0, MODIFIER_CONTROL},
                 {0, VKEY_RETURN, 0}, {0, VKEY_ESCAPE, 0}, {0, VKEY_F1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(editor->call(effEditKeyDown, c.character, c.virt, nullptr, float(c.modifier)), 0)
            << c.character << " " << int(c.virt);
        EXPECT_EQ(editor->call(effEditKeyUp, c.character, c.virt, nullptr, float(c.modifier)), 0)
            << c.character << " " << int(c.virt);
    }
    pointerAway();
    editor->call(effEditClose);
}

// The wheel over the bar's zoom percentage, sent by the host and then by the user: our window
// grows, the host is asked to follow with the same size, and the rectangle answers it, also
// before the next opening. Keys reach the editor (nothing in it takes them without a focus).
TEST_F(VST24EditorHost, TheWheelZoomsAndTheHostFollows)
{
    const xcb_window_t window = openWithEditor();
    ASSERT_NE(window, 0u);
    host.clear();
    const auto [zx, zy] = onScreen(window, kZoomPercentage);
    x.moveTo(zx, zy);
    EXPECT_EQ(editor->call(effVendorSpecific, kVstWheelIndex, kVstWheelValue, nullptr, 1.0f), 1);
    const auto asked = [&] {
        std::vector<std::pair<int, int>> sizes;
        for (const HostCall& c : host.callsOf({audioMasterSizeWindow}))
            sizes.emplace_back(c.index, int(c.value));
        return sizes;
    };
    EXPECT_EQ(asked(), (std::vector<std::pair<int, int>>{{456, 397}}));
    EXPECT_EQ(rectOf(*editor), std::make_pair(456, 397));
    EXPECT_TRUE(waitUntil([&] { return sizeOf(window) == std::make_pair(456, 397); }));

    x.click(4); // the user's wheel, one notch up
    ASSERT_TRUE(waitUntil([&] { return asked().size() == 2; }));
    const std::pair<int, int> grown = asked().back();
    EXPECT_GT(grown.first, 456);
    EXPECT_EQ(rectOf(*editor), grown);
    EXPECT_TRUE(waitUntil([&] { return sizeOf(window) == grown; }));
    pointerAway();

    EXPECT_EQ(editor->call(effEditKeyDown, 0, VKEY_SPACE), 0);
    EXPECT_EQ(editor->call(effEditKeyUp, 0, VKEY_SPACE), 0);

    editor->call(effEditClose);
    EXPECT_EQ(rectOf(*editor), grown) << "the size last applied, before the next opening";
    const xcb_window_t again = openEditor(grown.first, grown.second);
    ASSERT_NE(again, 0u);
    EXPECT_TRUE(waitUntil([&] { return sizeOf(again) == grown; })) << "opens at the zoom last chosen";

    // Two notches down: back to 100 %, which the next instances of the library open at.
    const double zoom = grown.second / 379.0;
    const auto [ax, ay] =
        onScreen(again, Point{int(kZoomPercentage.x * zoom), int(kZoomPercentage.y * zoom)});
    x.moveTo(ax, ay);
    for (int notch = 0; notch < 2; ++notch)
        EXPECT_EQ(editor->call(effVendorSpecific, vstFourCC('s', 't', 'C', 'A'),
                               vstFourCC('W', 'h', 'e', 'e'), nullptr, -1.0f),
                  1);
    pointerAway();
    EXPECT_EQ(asked().back(), std::make_pair(435, 379));
    EXPECT_TRUE(waitUntil([&] { return sizeOf(again) == std::make_pair(435, 379); }));
    editor->call(effEditClose);
}

} // namespace
