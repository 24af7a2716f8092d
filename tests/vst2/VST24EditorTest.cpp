// The VST 2.4 editor linked in with the effect and driven through the effect's dispatcher, as a
// host drives it; the windows open on the toolkit's headless backend (its X11 windows are the
// test host's business, VST24EditorHostTest.cpp). The rectangle before and after opening at each
// zoom, resizing, a second open without a close, the values the editor is shown, knob edits as
// host automation, keys and the wheel, and a host's editor thread working against its GUI thread.

#include "FrameControls.h"
#include "RecordingHost.h"
#include "ZUBAnimKnob.h"
#include "ZUBGuiGlobals.h"
#include "ZUBHarpenfoldEditor.h"
#include "ZUBIndexSpace.h"
#include "ZUBOnOffButton.h"
#include "ZUBPresetManager.h"
#include "ZUBVST24EditorLink.h"
#include "ZUBVST24EditorWrapper.h"
#include "ZUBVST24EffectWrapper.h"
#include "ZUBVST24ProductLock.h"
#include "ZUBViewWrapper.h"

#include "PresetBarSetupControls.h"
#include "vstgui/CFrame.h"
#include "vstgui/CTextEdit.h"
#include "vstgui/Headless.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using vst2test::HostCall;
using vst2test::RecordingHost;
using VSTGUI::CPoint;
namespace Headless = VSTGUI::Headless;
using VSTGUI::HeadlessWindow;

namespace {

// Parent window ids as a host hands them (any value: the windows open headless here).
void* parentWindow(uintptr_t id)
{
    return reinterpret_cast<void*>(id);
}

// The Decay knob's centre in window pixels at 100 % (the panel lies below the 52-pixel bar), and
// the zoom percentage in the bar.
const CPoint kDecayCentre(73, 104 + 52);
const CPoint kZoomPercentage(30, 13);

class VST24Editor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Headless::reset();
        Headless::setForced(true);
        effect = make();
    }

    void TearDown() override
    {
        for (ZUBVST24EffectWrapper* made : effects)
            dispatch(made, effClose);
        Headless::setForced(false);
    }

    // A new effect with the product's editor, its window to open at zoom.
    ZUBVST24EffectWrapper* make(double zoom = 1.0)
    {
        ZUBVST24EffectWrapper* made =
            ZUBVST24EffectWrapper::create(&RecordingHost::callback, &createVST24Editor);
        EXPECT_NE(made, nullptr);
        if (made == nullptr)
            return nullptr;
        made->getPresetManager()->setZoomFactor(zoom);
        effects.push_back(made);
        host.clear();
        return made;
    }

    static intptr_t dispatch(ZUBVST24EffectWrapper* target, int32_t opcode, int32_t index = 0,
                             intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        AEffect* record = target->getAeffect();
        return record->dispatcher(record, opcode, index, value, ptr, opt);
    }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f)
    {
        return dispatch(effect, opcode, index, value, ptr, opt);
    }

    static ZUBVST24EditorWrapper* editorOf(ZUBVST24EffectWrapper* target)
    {
        return static_cast<ZUBVST24EditorWrapper*>(target->getEditorLink());
    }
    ZUBVST24EditorWrapper* editor() { return editorOf(effect); }
    ZUBViewWrapper* view() { return editor()->getView(); }
    HeadlessWindow* window() { return view() ? Headless::windowOf(view()->getFrame()) : nullptr; }
    ZUBHarpenfoldEditor* panel() { return dynamic_cast<ZUBHarpenfoldEditor*>(view()->getEditor()); }
    double knob(int32_t index) { return panel()->getKnob(index)->getValue(); }
    // The name the bar shows, where its user sees it.
    std::string shownPresetName()
    {
        const auto* field =
            zubtest::controlOnFrameAt<PresetBarNameControl>(view()->getFrame(), VSTGUI::CPoint(247, 13));
        return field ? field->getName() : "(no name field)";
    }

    // The rectangle effEditGetRect answers, as {width, height}; {0, 0} when it answers none.
    static std::pair<int, int> rectOf(ZUBVST24EffectWrapper* target)
    {
        ERect* rect = nullptr;
        if (dispatch(target, effEditGetRect, 0, 0, &rect) != 1 || rect == nullptr)
            return {0, 0};
        EXPECT_EQ(rect->top, 0);
        EXPECT_EQ(rect->left, 0);
        return {rect->right - rect->left, rect->bottom - rect->top};
    }
    std::vector<std::pair<int, int>> sizeRequests()
    {
        std::vector<std::pair<int, int>> sizes;
        for (const HostCall& call : host.callsOf({audioMasterSizeWindow}))
            sizes.emplace_back(call.index, int(call.value));
        return sizes;
    }

    RecordingHost host;
    ZUBVST24EffectWrapper* effect = nullptr;
    std::vector<ZUBVST24EffectWrapper*> effects;
};

using Sizes = std::vector<std::pair<int, int>>;

// ---- rectangle and size ---------------------------------------------------------------------

// The rectangle is the window at the instance's stored zoom before the view is in a window (the host
// sizes its window from it), and the same once it is: the host is not asked to resize.
TEST_F(VST24Editor, TheRectangleBeforeAndAfterOpeningIsTheWindowAtTheStoredZoom)
{
    const struct
    {
        double zoom;
        std::pair<int, int> window;
    } cases[] = {{1.0, {435, 379}}, {1.5, {652, 568}}, {2.0, {870, 758}}};
    for (const auto& c : cases) {
        ZUBVST24EffectWrapper* target = make(c.zoom);
        ASSERT_NE(target, nullptr);
        EXPECT_NE(target->getAeffect()->flags & effFlagsHasEditor, 0);
        EXPECT_EQ(rectOf(target), c.window) << c.zoom;
        ZUBViewWrapper* made = editorOf(target)->getView();
        ASSERT_NE(made, nullptr) << "the rectangle makes the view";
        EXPECT_FALSE(made->isOpen()) << "without putting it in a window";

        ASSERT_EQ(dispatch(target, effEditOpen, 0, 0, parentWindow(0x4001)), 1);
        EXPECT_EQ(editorOf(target)->getView(), made);
        EXPECT_EQ(editorOf(target)->getHostWindow(), parentWindow(0x4001));
        EXPECT_EQ(rectOf(target), c.window) << c.zoom;
        EXPECT_EQ(sizeRequests(), Sizes{}) << c.zoom;
        HeadlessWindow* w = Headless::windowOf(made->getFrame());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(std::make_pair(int(w->getWidth()), int(w->getHeight())), c.window);

        // Closed: the view goes; the next one reports the same size without asking the host.
        dispatch(target, effEditClose);
        EXPECT_EQ(editorOf(target)->getView(), nullptr);
        EXPECT_EQ(editorOf(target)->getHostWindow(), nullptr);
        EXPECT_EQ(rectOf(target), c.window);
        ASSERT_NE(editorOf(target)->getView(), nullptr);
        EXPECT_EQ(sizeRequests(), Sizes{});
        EXPECT_EQ(dispatch(target, effEditGetRect, 0, 0, nullptr), 0) << "nowhere to put it";
    }
}

// A state restored while the editor is closed brings its zoom: the next rectangle is the window
// at that zoom, so the host makes its window the size the editor opens at.
TEST_F(VST24Editor, AStateRestoredWhileClosedSizesTheNextWindow)
{
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, parentWindow(0x4001)), 1);
    dispatch(effEditClose);
    ZUBVST24EffectWrapper* zoomed = make(1.5);
    ASSERT_NE(zoomed, nullptr);
    void* data = nullptr;
    const intptr_t size = dispatch(zoomed, effGetChunk, 0, 0, &data);
    ASSERT_GT(size, 0);
    const std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    ASSERT_EQ(dispatch(effSetChunk, 0, intptr_t(chunk.size()), const_cast<uint8_t*>(chunk.data())), 0);

    EXPECT_EQ(rectOf(effect), std::make_pair(652, 568));
    host.clear();
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, parentWindow(0x4002)), 1);
    EXPECT_EQ(rectOf(effect), std::make_pair(652, 568));
    EXPECT_EQ(sizeRequests(), Sizes{}) << "the host's window has the size already";
}

// The view's frame asks to resize when its zoom changes: our window has the size, the host is asked
// to follow, and the answer is success; the size already applied asks nothing. Any other size,
// whatever its rectangle, and any size from another view are refused and change nothing.
TEST_F(VST24Editor, TheZoomsSizeIsAppliedAndAnyOtherRefused)
{
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, parentWindow(0x4002)), 1);
    Steinberg::IPlugFrame* frame = editor();
    Steinberg::IPlugView* asking = view();
    const auto windowSize = [&] {
        return std::make_pair(int(window()->getWidth()), int(window()->getHeight()));
    };
    const struct
    {
        double zoom;
        Sizes asked;
        std::pair<int, int> after; // getRect and our window
    } zooms[] = {
        {1.0, {}, {435, 379}},
        {1.5, {{652, 568}}, {652, 568}},
        {2.0, {{870, 758}}, {870, 758}},
    };
    for (const auto& z : zooms) {
        host.clear();
        view()->setZoom(z.zoom);
        EXPECT_EQ(sizeRequests(), z.asked) << z.zoom;
        EXPECT_EQ(rectOf(effect), z.after) << z.zoom;
        EXPECT_EQ(windowSize(), z.after) << z.zoom;
    }
    host.clear();
    Steinberg::ViewRect same(0, 0, 870, 758);
    EXPECT_EQ(frame->resizeView(asking, &same), Steinberg::kResultOk);
    EXPECT_EQ(sizeRequests(), Sizes{});

    constexpr int32_t kLow = std::numeric_limits<int32_t>::min();
    constexpr int32_t kHigh = std::numeric_limits<int32_t>::max();
    const Steinberg::ViewRect refused[] = {
        {0, 0, 500, 400},
        {0, 0, 0, 400},
        {0, 0, -20, 400},
        {0, 0, 40000, 400},
        {0, 0, 20000, 20000},
        {0, 0, 435, 379},
        {870, 758, 0, 0},
        {kLow, kLow, kHigh, kHigh},
        {kHigh, kHigh, kLow + 869, kLow + 757},
    };
    for (const Steinberg::ViewRect& r : refused) {
        host.clear();
        Steinberg::ViewRect size = r;
        EXPECT_EQ(frame->resizeView(asking, &size), Steinberg::kResultFalse) << r.left << ", " << r.right;
        EXPECT_EQ(sizeRequests(), Sizes{}) << r.left << ", " << r.right;
        EXPECT_EQ(rectOf(effect), std::make_pair(870, 758)) << r.left << ", " << r.right;
        EXPECT_EQ(windowSize(), std::make_pair(870, 758)) << r.left << ", " << r.right;
    }
    // Another instance's view, with its own size: not this editor's to apply.
    ZUBVST24EffectWrapper* other = make();
    ASSERT_EQ(rectOf(other), std::make_pair(435, 379));
    Steinberg::ViewRect size(0, 0, 435, 379);
    EXPECT_EQ(frame->resizeView(editorOf(other)->getView(), &size), Steinberg::kResultFalse);
    EXPECT_EQ(sizeRequests(), Sizes{});
    EXPECT_EQ(rectOf(effect), std::make_pair(870, 758));
    EXPECT_EQ(frame->resizeView(nullptr, &size), Steinberg::kResultFalse);
    EXPECT_EQ(frame->resizeView(asking, nullptr), Steinberg::kResultFalse);

    // The frame answers for itself and for FUnknown only, and counts no references.
    void* face = nullptr;
    EXPECT_EQ(frame->queryInterface(Steinberg::IPlugFrame::iid, &face), Steinberg::kResultOk);
    EXPECT_EQ(face, static_cast<Steinberg::IPlugFrame*>(editor()));
    EXPECT_EQ(frame->queryInterface(Steinberg::IPlugView::iid, &face), Steinberg::kNoInterface);
    EXPECT_EQ(face, nullptr);
    EXPECT_EQ(frame->addRef(), 1u);
    EXPECT_EQ(frame->release(), 1u);
}

// A host that opens the editor again without closing it gets one window: the first one is closed
// and leaves the list of open windows, so nothing ticks or draws it any more.
TEST_F(VST24Editor, ASecondOpenWithoutACloseLeavesOneWindow)
{
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, parentWindow(0x4003)), 1);
    const VSTGUI::SharedPointer<VSTGUI::CFrame> first(view()->getFrame());
    ASSERT_TRUE(first && first->isOpen());
    ASSERT_EQ(gOpenEditors.size(), 1u);

    ASSERT_EQ(dispatch(effEditOpen, 0, 0, parentWindow(0x4004)), 1);
    EXPECT_FALSE(first->isOpen()) << "the first window is closed";
    ASSERT_NE(view()->getFrame(), nullptr);
    EXPECT_NE(view()->getFrame(), first.get());
    EXPECT_TRUE(view()->getFrame()->isOpen());
    EXPECT_EQ(gOpenEditors, std::vector<ZUBMasterGraphicalEngine*>{view()});
    EXPECT_EQ(editor()->getHostWindow(), parentWindow(0x4004));

    dispatch(effEditClose);
    EXPECT_TRUE(gOpenEditors.empty());
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, nullptr), 0) << "no window to open in";
    EXPECT_TRUE(gOpenEditors.empty());
}

// ---- values ---------------------------------------------------------------------------------

TEST_F(VST24Editor, TheEditorOpensWithTheHostsValuesAndIdleBringsLaterOnes)
{
    effect->setParameter(kParamDecay, 0.6f);
    effect->setParameter(kParamMix, 7.0f); // shown as the engine takes it
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, parentWindow(0x4005)), 1);
    EXPECT_DOUBLE_EQ(knob(kParamDecay), double(0.6f));
    EXPECT_DOUBLE_EQ(knob(kParamMix), 1.0);

    // Set on another thread: shown at the next idle, not before.
    std::thread automation([this] {
        effect->setParameter(kParamDecay, 0.3f);
        effect->setParameter(kIndexHostBypass, 1.0f); // an index above 16: the editor refreshes
    });
    automation.join();
    std::strcpy(effect->getPresetManager()->currentRecord->name, "Renamed");
    EXPECT_DOUBLE_EQ(knob(kParamDecay), double(0.6f));
    EXPECT_EQ(shownPresetName(), "Default *");
    dispatch(effEditIdle);
    EXPECT_DOUBLE_EQ(knob(kParamDecay), double(0.3f));
    EXPECT_EQ(shownPresetName(), "Renamed *");

    // Closed: idle shows nothing and nothing reaches a view.
    dispatch(effEditClose);
    effect->setParameter(kParamDecay, 0.9f);
    dispatch(effEditIdle);
    EXPECT_EQ(editor()->getView(), nullptr);
}

// The host restores its state with the editor open: the editor shows the restored values and the
// host, which gave them, hears no edits.
TEST_F(VST24Editor, ARestoredStateIsShownWithoutEditsToTheHost)
{
    ZUBVST24EffectWrapper* source = make();
    ASSERT_NE(source, nullptr);
    source->getPresetManager()->selectEntry(3); // "Low & Dark"
    source->setParameter(kParamDecay, 0.7f);
    void* data = nullptr;
    const intptr_t size = dispatch(source, effGetChunk, 0, 0, &data);
    ASSERT_GT(size, 0);
    std::vector<uint8_t> state(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);

    ASSERT_EQ(dispatch(effEditOpen, 0, 0, parentWindow(0x400A)), 1);
    host.clear();
    EXPECT_EQ(dispatch(effSetChunk, 0, intptr_t(state.size()), state.data()), 0);
    dispatch(effEditIdle);

    EXPECT_TRUE(host.callsOf({audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit}).empty());
    for (int32_t i = 0; i < kNumParameters; ++i) {
        EXPECT_FLOAT_EQ(effect->getParameter(i), source->getParameter(i)) << i;
        if (i != kParamBypass) {
            EXPECT_FLOAT_EQ(float(knob(i)), source->getParameter(i)) << i;
        }
    }
    EXPECT_FLOAT_EQ(float(knob(kParamDecay)), 0.7f);
    EXPECT_EQ(shownPresetName().rfind("Low & Dark", 0), 0u) << shownPresetName();
}

// The host's edit calls (begin, automated value, end) as "b2", "a2", "e2".
std::vector<std::string> editsOf(const RecordingHost& host)
{
    std::vector<std::string> edits;
    for (const HostCall& call :
         host.callsOf({audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit})) {
        const char kind = call.opcode == audioMasterBeginEdit  ? 'b'
                          : call.opcode == audioMasterAutomate ? 'a'
                                                               : 'e';
        edits.push_back(kind + std::to_string(call.index));
    }
    return edits;
}

// A drag on a knob is one gesture for the host: one begin edit, each value the knob takes as an
// automated value, one end edit; the effect plays the value and the preset manager tracks it.
TEST_F(VST24Editor, AKnobDragReachesTheHostAsOneGesture)
{
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, parentWindow(0x4006)), 1);
    host.clear();
    window()->mouseDown(kDecayCentre);
    for (int step = 1; step <= 4; ++step)
        window()->mouseMoved(CPoint(kDecayCentre.x, kDecayCentre.y - 10 * step), VSTGUI::kLButton);
    window()->mouseUp(CPoint(kDecayCentre.x, kDecayCentre.y - 40));

    const std::vector<std::string> edits = editsOf(host);
    ASSERT_GE(edits.size(), 4u);
    std::vector<std::string> expected(edits.size(), "a2");
    expected.front() = "b2";
    expected.back() = "e2";
    EXPECT_EQ(edits, expected);
    std::vector<float> values;
    for (const HostCall& call : host.callsOf({audioMasterAutomate})) {
        if (!values.empty()) {
            EXPECT_GT(call.opt, values.back()) << "upwards is more";
        }
        values.push_back(call.opt);
    }
    EXPECT_FLOAT_EQ(values.front(), 0.25f) << "the press reports where the knob stands";
    const float last = values.back();
    // 40 window pixels of the knob's 300.
    EXPECT_NEAR(last, 0.25 + 40.0 / 300.0, 1e-6);
    EXPECT_FLOAT_EQ(effect->getParameter(kParamDecay), last);
    EXPECT_FLOAT_EQ(effect->getPresetManager()->currentRecord->values[kParamDecay], last);
    EXPECT_EQ(shownPresetName(), "Default *");
}

// A window the host closes in the middle of a drag ends the gesture: the host's parameter must
// not stay in an edit. The next window's gestures begin afresh.
TEST_F(VST24Editor, AWindowClosedMidDragEndsTheGesture)
{
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, parentWindow(0x400B)), 1);
    host.clear();
    window()->mouseDown(kDecayCentre);
    window()->mouseMoved(CPoint(kDecayCentre.x, kDecayCentre.y - 10), VSTGUI::kLButton);
    dispatch(effEditClose);
    EXPECT_EQ(editsOf(host), (std::vector<std::string>{"b2", "a2", "a2", "e2"}));

    ASSERT_EQ(dispatch(effEditOpen, 0, 0, parentWindow(0x400C)), 1);
    host.clear();
    window()->wheel(kDecayCentre, 1.0f);
    EXPECT_EQ(editsOf(host), (std::vector<std::string>{"b2", "a2", "e2"}));
}

// A drag cut short is still one gesture for the host: the window losing the pointer (unmapped,
// a grab took it), a second button over another knob, or a new press before the release came
// each end it with one end edit, and the next drag of the knob begins anew.
TEST_F(VST24Editor, ADragCutShortEndsItsGestureAndTheNextOneBegins)
{
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, parentWindow(0x400E)), 1);
    const CPoint dampCentre(358, 104 + 52);
    const CPoint moved(kDecayCentre.x, kDecayCentre.y - 10);
    const struct
    {
        const char* what;
        std::function<void()> interrupt;
        std::vector<std::string> edits;
    } cases[] = {
        {"released", [&] { window()->mouseUp(moved); }, {"b2", "a2", "a2", "e2"}},
        {"the window loses the pointer",
         [&] {
             window()->mouseCancelled();
             window()->mouseMoved(CPoint(moved.x, moved.y - 10), VSTGUI::kLButton);
             window()->mouseUp(moved);
         },
         {"b2", "a2", "a2", "e2"}},
        {"a second button over another knob",
         [&] {
             window()->mouseDown(dampCentre, VSTGUI::kLButton | VSTGUI::kRButton);
             window()->mouseUp(dampCentre, VSTGUI::kRButton);
             window()->mouseUp(dampCentre, VSTGUI::kLButton);
         },
         {"b2", "a2", "a2", "e2", "b3", "a3", "e3"}},
        {"a new press before the release came",
         [&] {
             window()->mouseDown(kDecayCentre);
             window()->mouseUp(kDecayCentre);
         },
         {"b2", "a2", "a2", "e2", "b2", "a2", "e2"}},
    };
    for (const auto& c : cases) {
        host.clear();
        window()->mouseDown(kDecayCentre);
        window()->mouseMoved(moved, VSTGUI::kLButton);
        c.interrupt();
        EXPECT_EQ(editsOf(host), c.edits) << c.what;
        host.clear();
        window()->mouseDown(kDecayCentre);
        window()->mouseUp(kDecayCentre);
        EXPECT_EQ(editsOf(host), (std::vector<std::string>{"b2", "a2", "e2"}))
            << "the next drag, after: " << c.what;
    }
}

// Edits of one value, and presets, are each begin, automated value, end.
TEST_F(VST24Editor, SingleEditsAreEachBeginValueEnd)
{
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, parentWindow(0x400D)), 1);
    const auto centreOf = [](ZUBBaseControl* control) {
        const ZUBRect& r = control->getViewRect();
        return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2 + 52);
    };
    const CPoint nextPreset(110, 13);
    std::vector<std::string> presetEdits;
    for (int32_t i = 0; i < kNumParameters; ++i)
        for (const char* kind : {"b", "a", "e"})
            presetEdits.push_back(kind + std::to_string(i));
    const struct
    {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> edits;
    } cases[] = {
        {"the wheel over a knob", [&] { window()->wheel(kDecayCentre, 1.0f); }, {"b2", "a2", "e2"}},
        // Its first click is a press of its own, which reports where the knob stands.
        {"a double click (the knob's default)",
         [&] { window()->doubleClick(kDecayCentre); },
         {"b2", "a2", "e2", "b2", "a2", "e2"}},
        {"a Control-click (the knob's default)",
         [&] {
             window()->mouseDown(kDecayCentre, VSTGUI::kLButton | VSTGUI::kControl);
             window()->mouseUp(kDecayCentre, VSTGUI::kLButton | VSTGUI::kControl);
         },
         {"b2", "a2", "e2"}},
        {"the bypass switch",
         [&] { window()->click(centreOf(panel()->getBypassSwitch())); },
         {"b7", "a7", "e7"}},
        {"the next preset", [&] { window()->click(nextPreset); }, presetEdits},
    };
    for (const auto& c : cases) {
        host.clear();
        c.act();
        EXPECT_EQ(editsOf(host), c.edits) << c.what;
    }
    EXPECT_EQ(shownPresetName(), "Bright") << "the next preset was loaded";
}

// A click on the panel's top strip turns it to its rear: the notice reaches the instance's view
// through the effect (not the host: it is no host parameter); another instance's view stays.
TEST_F(VST24Editor, TheFlipTurnsTheInstancesViewOnly)
{
    ZUBVST24EffectWrapper* other = make();
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(dispatch(other, effEditOpen, 0, 0, parentWindow(0x4011)), 1);
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, parentWindow(0x4010)), 1);
    host.clear();
    const CPoint topStrip(200, 20 + 52);
    window()->mouseDown(topStrip);
    window()->mouseUp(topStrip);
    dispatch(effEditIdle);
    EXPECT_EQ(panel()->getPanelState(), ZUBHarpenfoldEditor::kRearShown);
    auto* otherPanel = dynamic_cast<ZUBHarpenfoldEditor*>(editorOf(other)->getView()->getEditor());
    ASSERT_NE(otherPanel, nullptr);
    EXPECT_EQ(otherPanel->getPanelState(), ZUBHarpenfoldEditor::kFrontShown);
    for (const HostCall& call : host.callsOf({audioMasterAutomate, audioMasterBeginEdit}))
        EXPECT_LT(call.index, kIndexShowRearPanel) << "only host parameters reach the host";

    // Back to the front from the rear's strip.
    window()->mouseDown(topStrip);
    window()->mouseUp(topStrip);
    dispatch(effEditIdle);
    EXPECT_EQ(panel()->getPanelState(), ZUBHarpenfoldEditor::kFrontShown);
}

// ---- keys and wheel -------------------------------------------------------------------------

// A view of the test's in the editor's window that takes the keyboard focus and records keys.
class KeyRecorder : public VSTGUI::CView
{
public:
    KeyRecorder() : CView(VSTGUI::CRect(0, 0, 10, 10)) {}
    int32_t onKeyDown(const VSTGUI::KeyCode& key) override
    {
        downs.push_back(key);
        return 1;
    }
    int32_t onKeyUp(const VSTGUI::KeyCode& key) override
    {
        ups.push_back(key);
        return 1;
    }
    std::vector<VSTGUI::KeyCode> downs, ups;
};

TEST_F(VST24Editor, KeysReachTheViewAsTheHostSendsThem)
{
    EXPECT_EQ(dispatch(effEditKeyDown, 'a'), 0) << "no view";
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, parentWindow(0x4007)), 1);
    EXPECT_EQ(dispatch(effEditKeyDown, 'a'), 0) << "no view has the focus";

    auto* recorder = new KeyRecorder();
    view()->getFrame()->addView(recorder);
    view()->getFrame()->setFocusView(recorder);
    struct Case
    {
        int32_t character;
        uint8_t virt, modifier;
        VSTGUI::KeyCode shown;
    } cases[] = {
        {0, VKEY_SPACE, 0, {U' ', VSTGUI::kVirtualKeyNone, 0}},
        {'a', 0, 0, {0, VSTGUI::kVirtualKeyNone, 0}}, // the character is not passed on
        {0, VKEY_LEFT, MODIFIER_SHIFT, {0, VSTGUI::kVirtualKeyLeft, VSTGUI::kShift}},
        {0,
         VKEY_RETURN,
         MODIFIER_CONTROL | MODIFIER_ALTERNATE,
         {0, VSTGUI::kVirtualKeyReturn, VSTGUI::kControl | VSTGUI::kAlt}},
        {0, 0x81, 0, {U'1', VSTGUI::kVirtualKeyNone, 0}},
    };
    for (const Case& c : cases) {
        recorder->downs.clear();
        recorder->ups.clear();
        EXPECT_EQ(dispatch(effEditKeyDown, c.character, c.virt, nullptr, float(c.modifier)), 1);
        EXPECT_EQ(dispatch(effEditKeyUp, c.character, c.virt, nullptr, float(c.modifier)), 1);
        for (const auto* keys : {&recorder->downs, &recorder->ups}) {
            ASSERT_EQ(keys->size(), 1u) << int(c.virt);
            EXPECT_EQ(keys->front().character, c.shown.character) << int(c.virt);
            EXPECT_EQ(keys->front().virt, c.shown.virt) << int(c.virt);
            EXPECT_EQ(keys->front().modifiers, c.shown.modifiers) << int(c.virt);
        }
    }
}

// A text field that edits takes the keys it uses; every other key, and every release, answers 0,
// "not used", so that the host may use it. Once the edit ends no key is taken.
TEST_F(VST24Editor, ATextFieldThatEditsTakesOnlyTheKeysItUses)
{
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, parentWindow(0x4009)), 1);
    auto* field = new VSTGUI::CTextEdit(VSTGUI::CRect(0, 0, 100, 20), nullptr, 1, "ab");
    view()->getFrame()->addView(field);
    view()->getFrame()->setFocusView(field);
    ASSERT_TRUE(field->isEditingText());
    const struct
    {
        int32_t character;
        uint8_t virt, modifier;
        intptr_t used;
        const char* text; // being edited, afterwards
    } cases[] = {
        {0, VKEY_SPACE, 0, 1, "ab "},       {0, VKEY_BACK, 0, 1, "ab"}, {0, VKEY_LEFT, 0, 1, "ab"},
        {0, VKEY_DELETE, 0, 1, "a"},        {'c', 0, 0, 0, "a"}, // the record's character is not used
        {'s', 0, MODIFIER_CONTROL, 0, "a"}, {0, VKEY_F1, 0, 0, "a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dispatch(effEditKeyDown, c.character, c.virt, nullptr, float(c.modifier)), c.used)
            << c.character << " " << int(c.virt);
        EXPECT_EQ(field->getEditText(), c.text);
        EXPECT_EQ(dispatch(effEditKeyUp, c.character, c.virt, nullptr, float(c.modifier)), 0)
            << c.character << " " << int(c.virt);
    }
    EXPECT_EQ(dispatch(effEditKeyDown, 0, VKEY_RETURN), 1);
    EXPECT_FALSE(field->isEditingText());
    EXPECT_STREQ(field->getText().c_str(), "a");
    EXPECT_EQ(dispatch(effEditKeyDown, 0, VKEY_SPACE), 0) << "no edit, no key taken";
}

// The host's wheel over the bar's zoom percentage: one notch up, the window grows to 105 %, our
// window at once and the host's when asked; over a knob it turns the knob, an automated edit.
TEST_F(VST24Editor, TheWheelZoomsTheWindowOrTurnsAKnob)
{
    const auto wheel = [this](float distance) {
        return dispatch(effVendorSpecific, kVstWheelIndex, kVstWheelValue, nullptr, distance);
    };
    EXPECT_EQ(wheel(1.0f), 0) << "no view";
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, parentWindow(0x4008)), 1);
    window()->mouseMoved(kZoomPercentage);
    EXPECT_EQ(wheel(1.0f), 1);
    EXPECT_EQ(sizeRequests(), (Sizes{{456, 397}}));
    EXPECT_EQ(rectOf(effect), std::make_pair(456, 397));
    EXPECT_EQ(window()->getWidth(), 456);
    EXPECT_EQ(window()->getHeight(), 397);

    host.clear();
    const double zoom = view()->getZoom();
    window()->mouseMoved(CPoint(kDecayCentre.x * zoom, kDecayCentre.y * zoom));
    EXPECT_EQ(wheel(1.0f), 1);
    EXPECT_EQ(host.callsOf({audioMasterAutomate}).size(), 1u);
    EXPECT_GT(effect->getParameter(kParamDecay), 0.25f);
}

// ---- threads --------------------------------------------------------------------------------

// As Ardour does it: the editor is opened, idled (and used) and closed on an editor thread of the
// host's, while chunks, programs and parameters arrive on its GUI thread and its audio thread
// processes and automates. Run under the thread sanitizer; afterwards the state is whole.
TEST_F(VST24Editor, TheHostsEditorThreadAndGuiThreadTakeTurns)
{
    // Two states to alternate between: "Low & Dark" and the default preset with Decay at 0.7.
    std::vector<uint8_t> chunks[2];
    for (int i = 0; i < 2; ++i) {
        ZUBVST24EffectWrapper* source = make();
        if (i == 0)
            source->getPresetManager()->selectEntry(3);
        else
            source->setParameter(kParamDecay, 0.7f);
        void* data = nullptr;
        const intptr_t size = dispatch(source, effGetChunk, 0, 0, &data);
        ASSERT_GT(size, 0);
        chunks[i].assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    }

    std::atomic<bool> stop{false};
    std::atomic<int> idles{0};
    std::thread editorThread([this, &stop, &idles] {
        if (dispatch(effEditOpen, 0, 0, parentWindow(0x4009)) != 1) {
            ADD_FAILURE() << "the editor did not open";
            idles.store(1000);
            return;
        }
        for (int tick = 0; !stop.load() || tick < 20; ++tick) {
            {
                // The headless backend's clock and pointer stand for the host's window system.
                ZUBVST24ProductLock::Scope toolkit;
                Headless::advanceTime(40);
                if (tick % 5 == 0) {
                    HeadlessWindow* w = window();
                    const CPoint mix(73, 300 - 2 * (tick % 10)); // the Mix knob
                    w->mouseDown(mix);
                    w->mouseMoved(CPoint(mix.x, mix.y - 5), VSTGUI::kLButton);
                    w->mouseUp(CPoint(mix.x, mix.y - 5));
                }
            }
            dispatch(effEditIdle);
            idles.fetch_add(1);
            std::this_thread::yield();
        }
        dispatch(effEditClose);
    });
    std::thread audio([this, &stop] {
        AEffect* record = effect->getAeffect();
        std::vector<float> in(64, 0.1f), out(64);
        float* ins[2] = {in.data(), in.data()};
        float* outs[2] = {out.data(), out.data()};
        for (int step = 0; !stop.load(); ++step) {
            record->processReplacing(record, ins, outs, 64);
            record->setParameter(record, kParamDamp, float(step % 10) / 10.0f);
        }
    });

    for (int round = 0; round < 60; ++round) {
        std::vector<uint8_t>& chunk = chunks[round % 2];
        EXPECT_EQ(dispatch(effSetChunk, 0, intptr_t(chunk.size()), chunk.data()), 0);
        dispatch(effSetProgram, 0, 0);
        char name[kVstMaxProgNameLen] = {};
        dispatch(effGetProgramName, 0, 0, name);
        if (round % 10 == 0)
            dispatch(effSetProgramName, 0, 0, const_cast<char*>("Turns"));
        effect->setParameter(kParamTune, float(round % 7) / 6.0f);
        void* data = nullptr;
        EXPECT_GT(dispatch(effGetChunk, 0, 0, &data), 0);
        char text[kVstMaxParamStrLen];
        dispatch(effGetParamDisplay, kParamDecay, 0, text);
    }
    // The last word: "Low & Dark" with Tune at its top, on the GUI thread.
    EXPECT_EQ(dispatch(effSetChunk, 0, intptr_t(chunks[0].size()), chunks[0].data()), 0);
    effect->setParameter(kParamTune, 1.0f);
    while (idles.load() < 20)
        std::this_thread::yield();
    stop.store(true);
    editorThread.join();
    audio.join();

    char name[kVstMaxProgNameLen] = {};
    dispatch(effGetProgramName, 0, 0, name);
    EXPECT_STREQ(name, "Low & Dark");
    EXPECT_FLOAT_EQ(effect->getParameter(kParamTune), 1.0f);
    EXPECT_FLOAT_EQ(effect->getPresetManager()->currentRecord->values[kParamTune], 1.0f);
    EXPECT_EQ(editor()->getView(), nullptr);
    EXPECT_TRUE(gOpenEditors.empty());
}

} // namespace
