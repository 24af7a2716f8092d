// The VST3 editor view and its controller linked directly, the window on the headless backend:
// what createView binds, the values a freshly opened window shows, the road of an edit to the
// host and to every open view, the controller's list of open views over attach, removal, a
// second attach and destruction, the processing watch, the one size the host can give the window,
// and a controller terminated under an open view.

#include "FakePlugFrame.h"
#include "Vst3TestHost.h"
#include "Vst3ViewRect.h"
#include "ZUBVST3ControllerWrapper.h"
#include "ZUBVST3EditorWrapper.h"

#include "ZUBAnimKnob.h"
#include "ZUBGuiGlobals.h"
#include "ZUBHarpenfoldEditor.h"
#include "ZUBIndexSpace.h"
#include "ZUBPresetManager.h"
#include "ZUBTextLabel.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "vstgui/CControl.h"
#include "vstgui/CFrame.h"
#include "vstgui/Headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using Quendra::ZUBVST3ControllerWrapper;
using Quendra::ZUBVST3EditorWrapper;
using zubvst3test::ComponentHandler;

// A view as the controller makes it, recording every value the controller sends it.
class RecordingView : public ZUBVST3EditorWrapper
{
public:
    using ZUBVST3EditorWrapper::ZUBVST3EditorWrapper;
    void updateParameter(int32_t index, double value) override
    {
        updates.emplace_back(index, value);
        ZUBVST3EditorWrapper::updateParameter(index, value);
    }
    int countOf(int32_t index) const
    {
        return int(std::count_if(updates.begin(), updates.end(), [&](auto& u) { return u.first == index; }));
    }
    std::vector<std::pair<int32_t, double>> updates;
};

class VST3EditorBinding : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VSTGUI::Headless::reset();
        VSTGUI::Headless::setForced(true); // the host's X11 window opens headless here
        controller = new ZUBVST3ControllerWrapper();
        ASSERT_EQ(controller->initialize(&host), kResultOk);
        controller->setComponentHandler(&handler);
    }
    void TearDown() override
    {
        views.clear();
        controller->terminate();
        controller->release();
        EXPECT_TRUE(gOpenEditors.empty());
        VSTGUI::Headless::setForced(false);
    }

    // A new view attached to a host window (a dummy id: the window is headless).
    RecordingView* attach()
    {
        auto view = Steinberg::owned(new RecordingView(controller));
        view->setFrame(plugFrame);
        EXPECT_EQ(view->attached(&parent, kPlatformTypeX11EmbedWindowID), kResultTrue);
        views.push_back(view);
        return view.get();
    }
    static ZUBHarpenfoldEditor* panelOf(ZUBVST3EditorWrapper* view)
    {
        return static_cast<ZUBHarpenfoldEditor*>(view->getEditor());
    }
    const std::vector<ZUBVST3EditorWrapper*>& openViews() const { return controller->getOpenEditors(); }

    HostApplication host;
    ComponentHandler handler;
    ZUBVST3ControllerWrapper* controller = nullptr;
    IPtr<zubtest::FakePlugFrame> plugFrame = Steinberg::owned(new zubtest::FakePlugFrame());
    int parent = 0;
    std::vector<IPtr<RecordingView>> views;
};

TEST_F(VST3EditorBinding, TheViewIsBoundToItsInstance)
{
    IPtr<IPlugView> view = Steinberg::owned(controller->createView("editor"));
    auto* editor = dynamic_cast<ZUBVST3EditorWrapper*>(view.get());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getVST3Controller(), controller);
    EXPECT_EQ(editor->manager, controller->getPresetManager());
    EXPECT_EQ(editor->getHostData(), controller->getParametersController());
    EXPECT_TRUE(openViews().empty()) << "listed from its attach on";

    // A host asking the view which parameter lies under the pointer learns none, not even over
    // the Decay knob, and holds its own reference to the finder while it asks.
    void* found = nullptr;
    ASSERT_EQ(view->queryInterface(IParameterFinder::iid, &found), kResultOk);
    auto* finder = static_cast<IParameterFinder*>(found);
    ParamID tag = 1234;
    for (const auto& [x, y] : {std::pair{73, 104 + 52}, std::pair{0, 0}, std::pair{-5, 900}})
        EXPECT_EQ(finder->findParameter(x, y, tag), kResultFalse) << x << "," << y;
    EXPECT_EQ(tag, 1234u);
    EXPECT_EQ(finder->release(), 1u) << "the view's own reference is left";
}

TEST_F(VST3EditorBinding, AViewOpenedShowsTheCurrentValuesAtOnce)
{
    ASSERT_EQ(controller->setParamNormalized(kParamDecay, 0.6), kResultOk);
    RecordingView* view = attach();
    // Before any idle tick: the knob and its text.
    EXPECT_DOUBLE_EQ(panelOf(view)->getKnob(kParamDecay)->getValue(), 0.6);
    EXPECT_STREQ(panelOf(view)->getValueLabel(kParamDecay)->getText(), "60 %");
    // Indexes 0 to 16, the engine values 8 to 16 as 0.
    ASSERT_EQ(view->updates.size(), 17u);
    for (int32_t i = 0; i < 17; ++i) {
        EXPECT_EQ(view->updates[size_t(i)].first, i);
        EXPECT_DOUBLE_EQ(view->updates[size_t(i)].second, controller->getParamNormalized(ParamID(i))) << i;
    }
    // Opened again after a removal: the preset bar has its manager again, the values come again.
    view->removed();
    view->updates.clear();
    ASSERT_EQ(view->attached(&parent, kPlatformTypeX11EmbedWindowID), kResultTrue);
    EXPECT_EQ(view->manager, controller->getPresetManager());
    EXPECT_EQ(view->updates.size(), 17u);
}

TEST_F(VST3EditorBinding, EveryEditReachesTheHostAndEveryOpenView)
{
    RecordingView* first = attach();
    RecordingView* second = attach();
    struct Case
    {
        int32_t index;
        double value;
    };
    // Parameters, the hints notice, the panel's flip: the host hears each as an edit (ids it
    // does not know included), after the controller passed it to every open view. (The flip
    // brings each view's bar to send its own notice, 79, which goes the same way.)
    for (const Case c : {Case{kParamDecay, 0.4}, Case{kParamBypass, 1.0}, Case{kTagHintsFlag, 0.0},
                         Case{kIndexShowRearPanel, 1.0}}) {
        handler.clear();
        first->updates.clear();
        second->updates.clear();
        first->editParameter(c.index, c.value);
        ASSERT_FALSE(handler.edits().empty()) << c.index;
        EXPECT_EQ(handler.edits().back(), (ComponentHandler::Edit{'p', ParamID(c.index), c.value}))
            << c.index;
        for (RecordingView* view : {first, second}) {
            EXPECT_EQ(view->countOf(c.index), 1) << c.index;
            EXPECT_NE(std::find(view->updates.begin(), view->updates.end(), std::make_pair(c.index, c.value)),
                      view->updates.end())
                << c.index;
        }
        if (c.index != kIndexShowRearPanel) {
            EXPECT_EQ(handler.edits().size(), 1u) << c.index;
            EXPECT_EQ(first->updates.size(), 1u) << c.index;
        }
    }
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(kParamDecay), 0.4);
    EXPECT_EQ(panelOf(second)->getPanelState(), panelOf(first)->getPanelState()) << "both turned over";
}

TEST_F(VST3EditorBinding, AProcessorStateReachesEveryOpenViewAsOneGroup)
{
    // A host restoring a project hands the controller the processor's nine values: every open
    // view hears them between the group's begin (58) and end (59), so what the views do once for
    // the whole change (undo, the bar's refresh) sees one change, not nine.
    RecordingView* first = attach();
    RecordingView* second = attach();
    first->updates.clear();
    second->updates.clear();
    double state[9] = {0.6, -1.0, 0.9, 0.1, 0.5, 0.5, 0.0, 1.0, 1.0}; // Mix never reached the processor
    MemoryStream stream(state, sizeof state);
    ASSERT_EQ(controller->setComponentState(&stream), kResultOk);
    const std::vector<std::pair<int32_t, double>> expected = {
        {kIndexGroupBegin, 1.0}, {kParamOutput, 0.6},  {kParamDecay, 0.9},  {kParamDamp, 0.1},
        {kParamTranspose, 0.5},  {kParamTune, 0.5},    {kParamDetune, 0.0}, {kParamBypass, 1.0},
        {kIndexHostBypass, 1.0}, {kIndexGroupEnd, 1.0}};
    for (RecordingView* view : {first, second}) {
        EXPECT_EQ(view->updates, expected);
        EXPECT_DOUBLE_EQ(panelOf(view)->getKnob(kParamDecay)->getValue(), 0.9);
    }
}

TEST_F(VST3EditorBinding, TheListOfOpenViewsFollowsAttachRemovalAndDestruction)
{
    RecordingView* first = attach();
    RecordingView* second = attach();
    EXPECT_EQ(openViews(), (std::vector<ZUBVST3EditorWrapper*>{first, second}));
    EXPECT_EQ(controller->getEditor(), first->getEditor()) << "the first open view's panel";

    // Attached again without a removal: its first window closes and it is listed once, in its
    // new place; the library's list of open windows has it once too.
    int otherParent = 0;
    ASSERT_EQ(first->attached(&otherParent, kPlatformTypeX11EmbedWindowID), kResultTrue);
    EXPECT_EQ(openViews(), (std::vector<ZUBVST3EditorWrapper*>{second, first}));
    EXPECT_EQ(std::count(gOpenEditors.begin(), gOpenEditors.end(), first), 1);
    EXPECT_TRUE(first->isOpen());

    first->removed();
    EXPECT_EQ(openViews(), (std::vector<ZUBVST3EditorWrapper*>{second}));
    second->updates.clear();
    controller->setParamNormalized(kParamMix, 0.5);
    EXPECT_EQ(second->countOf(kParamMix), 1);

    // A host that releases an attached view without removing it: out of the list, and the
    // controller's next broadcast does not reach it (AddressSanitizer checks).
    views.pop_back();
    EXPECT_TRUE(openViews().empty());
    EXPECT_EQ(controller->getEditor(), nullptr);
    controller->setParamNormalized(kParamMix, 0.6);
}

TEST_F(VST3EditorBinding, ProcessingThatStopsIsNoticedEveryEightTicks)
{
    RecordingView* first = attach();
    RecordingView* second = attach();
    double heartbeat = 0.0;
    auto block = [&] { controller->setParamNormalized(kIndexProcessingHeartbeat, heartbeat += 0.001); };
    // While the host processes, the heartbeat changes between ticks: no notice.
    for (int tick = 0; tick < 20; ++tick) {
        block();
        first->onIdle();
    }
    EXPECT_EQ(first->countOf(kIndexProcessingStopped), 0);
    // Stopped: the eighth tick after the last block, and every eighth after it; the count is the
    // instance's, so the ticks of both views count.
    std::vector<int> noticedAt;
    for (int tick = 1; tick <= 24; ++tick) {
        (tick % 2 ? first : second)->onIdle();
        if (first->countOf(kIndexProcessingStopped) > int(noticedAt.size()))
            noticedAt.push_back(tick);
    }
    EXPECT_EQ(noticedAt, (std::vector<int>{8, 16, 24}));
    EXPECT_EQ(second->countOf(kIndexProcessingStopped), 3) << "every open view hears it";
    for (const auto& [index, value] : first->updates) {
        if (index == kIndexProcessingStopped) {
            EXPECT_DOUBLE_EQ(value, 1.0);
        }
    }
    // Processing again: the count starts anew.
    block();
    for (int tick = 0; tick < 7; ++tick)
        first->onIdle();
    EXPECT_EQ(first->countOf(kIndexProcessingStopped), 3);
}

// The window has one size, its zoom's, and the host's side of the view agrees on it: canResize
// answers no, getSize and checkSizeConstraint answer that size, and onSize takes it (also from
// inside resizeView when the zoom changes) but refuses any other, leaving the window's image as it
// was. Widths and heights of the host's rectangles are exact for any int32 values.
TEST_F(VST3EditorBinding, TheHostCanGiveTheWindowOnlyTheSizeOfItsZoom)
{
    constexpr int32 kLow = std::numeric_limits<int32>::min();
    constexpr int32 kHigh = std::numeric_limits<int32>::max();
    controller->getPresetManager()->setZoomFactor(1.5);
    RecordingView* view = attach();
    const auto windowSize = [&] {
        VSTGUI::HeadlessWindow* window = VSTGUI::Headless::windowOf(view->getFrame());
        return window ? std::make_pair(window->getWidth(), window->getHeight()) : std::make_pair(0, 0);
    };
    const auto sizeOf = [](const ViewRect& r) { return std::make_pair(viewRectWidth(r), viewRectHeight(r)); };
    const auto viewSize = [&] {
        ViewRect size;
        EXPECT_EQ(view->getSize(&size), kResultTrue);
        return sizeOf(size);
    };
    EXPECT_EQ(windowSize(), std::make_pair(652, 568));
    EXPECT_EQ(plugFrame->onSizeAnswers, std::vector<tresult>{kResultTrue}) << "the size asked for at attach";
    // The window's own zoom: the host's onSize from inside resizeView is taken.
    view->setZoom(2.0);
    EXPECT_EQ(plugFrame->onSizeAnswers, (std::vector<tresult>{kResultTrue, kResultTrue}));
    EXPECT_EQ(windowSize(), std::make_pair(870, 758));
    EXPECT_EQ(view->canResize(), kResultFalse);
    EXPECT_EQ(view->getFrame()->getMaximumSize(), VSTGUI::CPoint(1740, 1516)) << "the 400 % window";

    struct Case
    {
        ViewRect asked;
        tresult answer;
    };
    const Case cases[] = {
        {{0, 0, 870, 758}, kResultTrue},
        {{25, -40, 895, 718}, kResultTrue},
        {{kLow, kLow, kLow + 870, kLow + 758}, kResultTrue},
        {{0, 0, 20000, 20000}, kResultFalse},
        {{0, 0, 1740, 1516}, kResultFalse},
        {{0, 0, 435, 379}, kResultFalse},
        {{0, 0, 0, 0}, kResultFalse},
        {{0, 0, -870, -758}, kResultFalse},
        {{870, 758, 0, 0}, kResultFalse},
        {{kLow, kLow, kHigh, kHigh}, kResultFalse},
        {{kHigh, kHigh, kLow, kLow}, kResultFalse},
        {{kHigh, kHigh, kLow + 869, kLow + 757}, kResultFalse}, // 870 x 758 only where 32 bits wrap
    };
    for (const Case& c : cases) {
        ViewRect given = c.asked;
        EXPECT_EQ(view->onSize(&given), c.answer) << c.asked.left << ", " << c.asked.right;
        EXPECT_EQ(viewSize(), std::make_pair(int64(870), int64(758)))
            << c.asked.left << ", " << c.asked.right;
        ViewRect checked = c.asked;
        EXPECT_EQ(view->checkSizeConstraint(&checked), kResultTrue);
        EXPECT_EQ(sizeOf(checked), std::make_pair(int64(870), int64(758)))
            << c.asked.left << ", " << c.asked.right;
        EXPECT_EQ(windowSize(), std::make_pair(870, 758)) << c.asked.left << ", " << c.asked.right;
        EXPECT_EQ(view->getFrame()->getViewSize(), VSTGUI::CRect(0, 0, 870, 758));
    }
    EXPECT_EQ(view->onSize(nullptr), kInvalidArgument);

    // Taken at the far end of the coordinates, the size of the next zoom does not fit there: the
    // window still takes it, and the host is asked for it at 0, 0.
    ViewRect farEnd(kHigh - 870, kHigh - 758, kHigh, kHigh);
    EXPECT_EQ(view->onSize(&farEnd), kResultTrue);
    view->setZoom(4.0);
    EXPECT_EQ(windowSize(), std::make_pair(1740, 1516));
    EXPECT_EQ(viewSize(), std::make_pair(int64(1740), int64(1516)));
    ASSERT_FALSE(plugFrame->requests.empty());
    EXPECT_EQ(plugFrame->requests.back().left, 0);
    EXPECT_EQ(sizeOf(plugFrame->requests.back()), std::make_pair(int64(1740), int64(1516)));
    EXPECT_EQ(plugFrame->onSizeAnswers.back(), kResultTrue);

    // Removed: the size it opens at is the only one, until it opens at it.
    view->setZoom(1.5);
    view->removed();
    EXPECT_EQ(viewSize(), std::make_pair(int64(652), int64(568)));
    for (const Case& c : {Case{{0, 0, 652, 568}, kResultTrue}, Case{{0, 0, 20000, 20000}, kResultFalse},
                          Case{{kLow, kLow, kHigh, kHigh}, kResultFalse}}) {
        ViewRect given = c.asked;
        EXPECT_EQ(view->onSize(&given), c.answer) << c.asked.right;
        EXPECT_EQ(viewSize(), std::make_pair(int64(652), int64(568)));
    }
    ASSERT_EQ(view->attached(&parent, kPlatformTypeX11EmbedWindowID), kResultTrue);
    EXPECT_EQ(windowSize(), std::make_pair(652, 568));
}

// A knob drag is one edit for the host (begin, the values, end), also when it is cut short: the
// window losing the pointer, a second button over another knob, the host removing the view. The
// next drag begins a new edit.
TEST_F(VST3EditorBinding, ADragCutShortEndsItsEditAndTheNextOneBegins)
{
    controller->getPresetManager()->setZoomFactor(1.0); // the points below are at 100 %
    RecordingView* view = attach();
    const VSTGUI::CPoint decay(73, 104 + 52), damp(358, 104 + 52), moved(73, 94 + 52);
    const auto window = [view] { return VSTGUI::Headless::windowOf(view->getFrame()); };
    // The host's edit calls as "b2", "p2", "e2", repeated values once.
    const auto edits = [this] {
        std::vector<std::string> out;
        for (const ComponentHandler::Edit& e : handler.edits()) {
            std::string text = e.kind + std::to_string(e.id);
            if (out.empty() || out.back() != text)
                out.push_back(std::move(text));
        }
        return out;
    };
    const struct
    {
        const char* what;
        std::function<void()> interrupt;
        std::vector<std::string> edits;
    } cases[] = {
        {"released", [&] { window()->mouseUp(moved); }, {"b2", "p2", "e2"}},
        {"the window loses the pointer", [&] { window()->mouseCancelled(); }, {"b2", "p2", "e2"}},
        {"a second button over another knob",
         [&] {
             window()->mouseDown(damp, VSTGUI::kLButton | VSTGUI::kRButton);
             window()->mouseUp(damp, VSTGUI::kRButton);
         },
         {"b2", "p2", "e2", "b3", "p3", "e3"}},
        {"the host removes the view",
         [&] {
             EXPECT_EQ(view->removed(), kResultOk);
             EXPECT_EQ(view->attached(&parent, kPlatformTypeX11EmbedWindowID), kResultTrue);
         },
         {"b2", "p2", "e2"}},
    };
    for (const auto& c : cases) {
        handler.clear();
        window()->mouseDown(decay);
        window()->mouseMoved(moved, VSTGUI::kLButton);
        c.interrupt();
        EXPECT_EQ(edits(), c.edits) << c.what;
        handler.clear();
        window()->mouseDown(decay);
        window()->mouseUp(decay);
        EXPECT_EQ(edits(), (std::vector<std::string>{"b2", "p2", "e2"}))
            << "the next drag, after: " << c.what;
    }
}

// The window passes the controls' begins and ends to the host once each: a second begin of an
// edit under way and an end without a begin go no further, and an edit still begun when the view
// is removed ends then.
TEST_F(VST3EditorBinding, EachEditBegunReachesTheHostOnceAndEndsOnce)
{
    RecordingView* view = attach();
    auto* control = new VSTGUI::CControl(VSTGUI::CRect(0, 0, 10, 10), view, kParamDamp);
    view->controlBeginEdit(control);
    view->controlBeginEdit(control);
    view->controlEndEdit(control);
    view->controlEndEdit(control);
    view->controlBeginEdit(control);
    EXPECT_EQ(view->removed(), kResultOk);
    view->controlEndEdit(control);
    const std::vector<ComponentHandler::Edit> expected = {
        {'b', kParamDamp, 0}, {'e', kParamDamp, 0}, {'b', kParamDamp, 0}, {'e', kParamDamp, 0}};
    EXPECT_EQ(handler.edits(), expected);
    control->forget();
}

TEST_F(VST3EditorBinding, AControllerTerminatedUnderAnOpenViewClosesItsWindowFirst)
{
    RecordingView* view = attach();
    ASSERT_TRUE(view->isOpen());
    controller->terminate();
    EXPECT_FALSE(view->isOpen());
    view->onIdle(); // what the view's own timer still does until the host removes it
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(controller->createView("editor"), nullptr) << "nothing to show";
    EXPECT_EQ(controller->initialize(&host), kResultOk); // for TearDown's terminate
}

} // namespace
