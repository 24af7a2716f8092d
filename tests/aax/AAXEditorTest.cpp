// The GUI object and its editor window, driven through the test host as a host drives them
// (SetViewContainer, GetViewSize, ParameterUpdated, TimerWakeup) with headless views: which
// views open the editor, its size at a zoom, edits and notices on their way to the host and the
// product side, clicks handed to the host with their modifiers, the host's values on the panel,
// the shared idle as the window's only tick, values and notices from the host's other threads
// shown at the next tick (the newest of each, however many arrived), a restored state that is no
// user edit, and the ends of the GUI object and the parameters object in either order with a
// view still held.

#include "AAXTestSupport.h"

#include "ZUB_AAX_ControllerWrapper.h"
#include "ZUB_AAX_Describe.h"
#include "ZUB_AAX_EditorHandOver.h"
#include "ZUB_AAX_EditorWrapper.h"
#include "ZUB_AAX_Threads.h"
#include "ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper.h"
#include "ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI.h"

#include "IdleUpdate_ZUB_Handler.h"
#include "ZUBAnimKnob.h"
#include "ZUBFrame.h"
#include "ZUBGuiGlobals.h"
#include "ZUBGuiTypes.h"
#include "ZUBHarpenfoldEditor.h"
#include "ZUBOnOffButton.h"
#include "ZUBPluginVersion.h"
#include "ZUBPresetManager.h"
#include "ZUBTextLabel.h"
#include "ZUBWin32.h"
#include "ZUBWin32Hooks.h"

#include "vstgui/Headless.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

using namespace aaxtest;
using aaxhost::AutomationEvent;
using aaxhost::InstanceOptions;
using aaxhost::ViewContainer;

namespace {

constexpr int32_t kBand = 52;
// The Decay knob's centre in the window at 100 % (the panel lies below the preset bar's band).
const VSTGUI::CPoint kDecayCentre(73, 104 + kBand);

ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI& guiOf(Instance& instance)
{
    auto* gui = dynamic_cast<ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI*>(instance.gui());
    EXPECT_NE(gui, nullptr);
    return *gui;
}

ZUB_AAX_ControllerWrapper& wrapperOf(Instance& instance)
{
    return dynamic_cast<ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper&>(*instance.params()).getControllerWrapper();
}

ZUB_AAX_EditorWrapper& editorOf(Instance& instance)
{
    ZUB_AAX_EditorWrapper* editor = guiOf(instance).getEditor();
    EXPECT_NE(editor, nullptr);
    return *editor;
}

ZUBHarpenfoldEditor& panelOf(Instance& instance)
{
    return static_cast<ZUBHarpenfoldEditor&>(*editorOf(instance).getEditor());
}

VSTGUI::HeadlessWindow* windowOf(Instance& instance)
{
    return VSTGUI::Headless::windowOf(editorOf(instance).getFrame());
}

size_t timesListed(ZUBMasterGraphicalEngine* window)
{
    return size_t(std::count(gOpenEditors.begin(), gOpenEditors.end(), window));
}

// The keys GetKeyState reports as held, by virtual key.
struct HeldKeys
{
    explicit HeldKeys(std::set<int> keys) : keys(std::move(keys))
    {
        zubwin32::setKeyStateSource(
            [](void* context, int key) { return static_cast<HeldKeys*>(context)->keys.count(key) > 0; },
            this);
    }
    ~HeldKeys() { zubwin32::setKeyStateSource(nullptr, nullptr); }
    std::set<int> keys;
};

ViewContainer headlessView()
{
    return ViewContainer(AAX_eViewContainer_Type_Headless);
}

// One turn of the library's shared idle, the window's tick.
void tick()
{
    VSTGUI::Headless::advanceTime(Quendra::IdleUpdate_ZUB_Handler::kPeriodMs);
}

// The product's chunk of a new instance whose eight parameters the user set to `values`.
std::vector<uint8_t> productStateWith(const double (&values)[kNumParameters])
{
    Instance source(bundle(), Component::Stereo);
    for (int32_t i = 0; i < kNumParameters; ++i)
        source.userEdit(kAAXParameterIDs[i], values[i]);
    AAX_Result result = AAX_ERROR_NULL_OBJECT;
    std::vector<uint8_t> data = Instance::chunkData(source.getChunk(kAll, &result));
    EXPECT_EQ(result, AAX_SUCCESS);
    return data;
}

} // namespace

TEST(AAXEditor, ViewSizeIsTheEditorsWindowAtItsZoom)
{
    // Before any view: the window the editor will open (the panel and the bar), not the size for
    // a GUI object without an editor.
    Instance instance(bundle(), Component::Stereo);
    ASSERT_TRUE(instance.ok());
    EXPECT_EQ(instance.viewSize().horz, 435.0f);
    EXPECT_EQ(instance.viewSize().vert, 379.0f);

    // An instance at 150 % opens its window at that zoom and tells the host's view.
    wrapperOf(instance).getPresetManager()->zoomPercent = 150;
    ViewContainer view = headlessView();
    ASSERT_EQ(instance.setView(&view), AAX_SUCCESS);
    ASSERT_TRUE(editorOf(instance).isOpen());
    EXPECT_EQ(windowOf(instance)->getWidth(), 652);
    EXPECT_EQ(windowOf(instance)->getHeight(), 568);
    ASSERT_FALSE(view.sizes.empty());
    EXPECT_EQ(view.sizes.back().horz, 652.0f);
    EXPECT_EQ(view.sizes.back().vert, 568.0f);
    EXPECT_EQ(instance.viewSize().horz, 652.0f);
    EXPECT_EQ(instance.viewSize().vert, 568.0f);

    // A zoom of the window's own: the host's view follows.
    editorOf(instance).setZoom(2.0);
    EXPECT_EQ(view.sizes.back().horz, 870.0f);
    EXPECT_EQ(view.sizes.back().vert, 758.0f);
    EXPECT_EQ(instance.viewSize().horz, 870.0f);
    // Once the view goes, the size is the one the next window opens at: the instance's stored
    // zoom (the bar's zoom menu stores what it applies; this zoom was not stored).
    instance.setView(nullptr);
    EXPECT_EQ(instance.viewSize().horz, 652.0f);
    EXPECT_EQ(instance.viewSize().vert, 568.0f);
    instance.setView(&view);
    EXPECT_EQ(windowOf(instance)->getWidth(), 652);
    instance.setView(nullptr);

    // A session restored while the view is away: the next window's size, before it opens.
    ASSERT_EQ(aaxhost::restoreProductStateAtZoom(instance, 70), AAX_SUCCESS);
    EXPECT_EQ(instance.viewSize().horz, 304.0f);
    EXPECT_EQ(instance.viewSize().vert, 265.0f);
    instance.setView(&view);
    EXPECT_EQ(windowOf(instance)->getWidth(), 304);
    EXPECT_EQ(windowOf(instance)->getHeight(), 265);
    instance.setView(nullptr);
}

TEST(AAXEditor, ViewSizeBeforeTheFirstViewIsAtTheRestoredZoom)
{
    // A host sizes its window from GetViewSize before it gives the view: a session saved at
    // 150 % or 400 % gets the window the editor opens at. Whatever zoom a session holds, the
    // window is never larger than at 400 %, nor smaller than at 70 %.
    const struct
    {
        int zoom;
        float width, height;
    } cases[] = {{150, 652, 568}, {400, 1740, 1516},    {401, 1740, 1516},
                 {50, 304, 265},  {100000, 1740, 1516}, {INT32_MAX, 1740, 1516}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        Instance instance(bundle(), Component::Stereo);
        ASSERT_EQ(aaxhost::restoreProductStateAtZoom(instance, c.zoom), AAX_SUCCESS);
        const AAX_Point asked = instance.viewSize();
        EXPECT_EQ(asked.horz, c.width);
        EXPECT_EQ(asked.vert, c.height);
        ViewContainer view = headlessView();
        instance.setView(&view);
        EXPECT_EQ(asked.horz, float(windowOf(instance)->getWidth()));
        EXPECT_EQ(asked.vert, float(windowOf(instance)->getHeight()));
        ASSERT_FALSE(view.sizes.empty());
        EXPECT_EQ(view.sizes.back().horz, c.width) << "what the host's view was told";
        EXPECT_EQ(view.sizes.back().vert, c.height);
        instance.setView(nullptr);
    }
}

TEST(AAXEditor, TheLibraryNamesItsFormatForTheEditor)
{
    // Set while the library describes itself, before any window: the rear panel's credit line
    // and the configuration menu's version text are the AAX ones.
    ASSERT_EQ(bundle().description().result, AAX_SUCCESS);
    EXPECT_EQ(getPluginFormat(), ZUBPluginFormat::aax);
    EXPECT_STREQ(getPluginFormatCredit(), "AAX Native by Avid Technology");
    char version[64];
    composePluginVersionText(getPluginFormat(), version, sizeof version);
    EXPECT_TRUE(std::string(version).ends_with("aax.x64")) << version;

    Instance instance(bundle(), Component::Stereo);
    ViewContainer view = headlessView();
    instance.setView(&view);
    editorOf(instance).editParameter(81, 1.0); // the rear panel
    ASSERT_EQ(panelOf(instance).getPanelState(), ZUBHarpenfoldEditor::kRearShown);
    ASSERT_NE(panelOf(instance).getCreditLabel(), nullptr);
    EXPECT_STREQ(panelOf(instance).getCreditLabel()->getText(), "AAX Native by Avid Technology");
    instance.setView(nullptr);
}

TEST(AAXEditor, OnlyX11AndHeadlessViewsOpenIt)
{
    // The platforms' own windows cannot be shown in here; an X11 window is (the window tests).
    for (const int32_t type :
         {int32_t(AAX_eViewContainer_Type_NULL), int32_t(AAX_eViewContainer_Type_NSView),
          int32_t(AAX_eViewContainer_Type_UIView), int32_t(AAX_eViewContainer_Type_HWND), 99}) {
        SCOPED_TRACE(type);
        Instance instance(bundle(), Component::Stereo);
        ViewContainer view(type, reinterpret_cast<void*>(uintptr_t(0x1234)));
        EXPECT_EQ(instance.setView(&view), AAX_SUCCESS);
        EXPECT_FALSE(editorOf(instance).isOpen());
        EXPECT_EQ(timesListed(&editorOf(instance)), 0u);
        EXPECT_TRUE(view.sizes.empty());
        EXPECT_EQ(wrapperOf(instance).getEditor(), nullptr) << "nothing linked either";
        instance.setView(nullptr);
    }
    Instance instance(bundle(), Component::Stereo);
    ViewContainer view = headlessView();
    instance.setView(&view);
    EXPECT_TRUE(editorOf(instance).isOpen());
    EXPECT_EQ(wrapperOf(instance).getEditor(), &panelOf(instance));
}

TEST(AAXEditor, AViewTakenBackAndGivenAgainReopensTheSameEditor)
{
    Instance instance(bundle(), Component::Stereo);
    ViewContainer view = headlessView();
    ZUB_AAX_EditorWrapper* editor = &editorOf(instance);
    ZUBPresetManager* manager = wrapperOf(instance).getPresetManager();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        instance.setView(&view);
        ASSERT_EQ(guiOf(instance).getEditor(), editor);
        EXPECT_TRUE(editor->isOpen());
        EXPECT_EQ(timesListed(editor), 1u);
        EXPECT_EQ(editor->manager, manager) << "the bar has the instance's presets again";
        EXPECT_EQ(editor->getHostData(), wrapperOf(instance).getParametersController());
        EXPECT_EQ(wrapperOf(instance).getEditorLink(), editor);
        instance.setView(nullptr);
        EXPECT_FALSE(editor->isOpen());
        EXPECT_EQ(timesListed(editor), 0u);
        // The product side still reaches the closed window.
        EXPECT_EQ(wrapperOf(instance).getEditorLink(), editor);
        wrapperOf(instance).setParameter(81, 1.0);
    }
}

TEST(AAXEditor, AKnobEditGoesToTheHostAndTheKnobFollowsTheHostsAnswer)
{
    InstanceOptions options;
    options.answerAtOnce = false; // the host answers when the test says so
    Instance instance(bundle(), Component::Stereo, options);
    ViewContainer view = headlessView();

    // Before any view the editor is not linked: its edits go nowhere.
    editorOf(instance).editParameter(3, 0.4);
    EXPECT_TRUE(instance.automationLog().empty());

    instance.setView(&view);
    ZUBAnimKnob* damp = panelOf(instance).getKnob(3);
    ASSERT_NE(damp, nullptr);
    EXPECT_DOUBLE_EQ(damp->getValue(), 0.25);
    instance.clearAutomationLog();
    editorOf(instance).editParameter(3, 0.4);
    EXPECT_EQ(describe(instance.automationLog()), "touch 3: Damp; set 3: Damp=0.400000; release 3: Damp; ");
    EXPECT_DOUBLE_EQ(damp->getValue(), 0.25) << "not before the host reports it";
    instance.answerPendingRequests();
    EXPECT_DOUBLE_EQ(damp->getValue(), 0.4);

    // A drag on the Decay knob of the window: one gesture for the host, a touch, the sets, a
    // release (a host writing automation in touch mode keeps the parameter until the end).
    instance.clearAutomationLog();
    VSTGUI::HeadlessWindow* window = windowOf(instance);
    window->mouseDown(kDecayCentre);
    for (int step = 1; step <= 3; ++step)
        window->mouseMoved(VSTGUI::CPoint(kDecayCentre.x, kDecayCentre.y - 10 * step), VSTGUI::kLButton);
    EXPECT_TRUE(instance.touched("2: Decay")) << "touched for the whole drag";
    window->mouseUp(VSTGUI::CPoint(kDecayCentre.x, kDecayCentre.y - 30));
    EXPECT_FALSE(instance.touched("2: Decay"));
    const std::vector<AutomationEvent> log = instance.automationLog();
    ASSERT_GE(log.size(), 4u) << describe(log);
    EXPECT_EQ(log.front().kind, AutomationEvent::Touch);
    EXPECT_EQ(log.back().kind, AutomationEvent::Release);
    for (size_t i = 1; i + 1 < log.size(); ++i)
        EXPECT_EQ(log[i].kind, AutomationEvent::Set) << describe(log);
    for (const AutomationEvent& e : log)
        EXPECT_EQ(e.id, "2: Decay");
    EXPECT_NEAR(log[log.size() - 2].value, 0.25 + 30.0 / 300.0, 1e-6);
    instance.answerPendingRequests();
    EXPECT_NEAR(panelOf(instance).getKnob(2)->getValue(), 0.35, 1e-6);

    // The view taken back in the middle of a drag: the host's parameter is released all the same.
    instance.clearAutomationLog();
    window->mouseDown(kDecayCentre);
    window->mouseMoved(VSTGUI::CPoint(kDecayCentre.x, kDecayCentre.y - 10), VSTGUI::kLButton);
    ASSERT_TRUE(instance.touched("2: Decay"));
    instance.setView(nullptr);
    EXPECT_FALSE(instance.touched("2: Decay"));
    ASSERT_FALSE(instance.automationLog().empty());
    EXPECT_EQ(instance.automationLog().back().kind, AutomationEvent::Release);
}

// A drag cut short is still one gesture for the host, touched once and released once: the window
// losing the pointer, a second button over another knob, a new press before the release came. The
// next drag touches the parameter again.
TEST(AAXEditor, ADragCutShortIsReleasedAndTheNextOneTouchesAgain)
{
    Instance instance(bundle(), Component::Stereo);
    ViewContainer view = headlessView();
    instance.setView(&view);
    VSTGUI::HeadlessWindow* window = windowOf(instance);
    const VSTGUI::CPoint damp(358, 104 + kBand), moved(kDecayCentre.x, kDecayCentre.y - 10);
    // The host's calls as "t2", "s2", "r2" (the parameter's index), repeated sets once.
    const auto gestures = [&instance] {
        std::vector<std::string> out;
        for (const AutomationEvent& e : instance.automationLog()) {
            const char kind = e.kind == AutomationEvent::Touch ? 't'
                              : e.kind == AutomationEvent::Set ? 's'
                                                               : 'r';
            std::string text = kind + e.id.substr(0, e.id.find(':'));
            if (out.empty() || out.back() != text)
                out.push_back(std::move(text));
        }
        return out;
    };
    const struct
    {
        const char* what;
        std::function<void()> interrupt;
        std::vector<std::string> gestures;
    } cases[] = {
        {"released", [&] { window->mouseUp(moved); }, {"t2", "s2", "r2"}},
        {"the window loses the pointer", [&] { window->mouseCancelled(); }, {"t2", "s2", "r2"}},
        {"a second button over another knob",
         [&] {
             window->mouseDown(damp, VSTGUI::kLButton | VSTGUI::kRButton);
             window->mouseUp(damp, VSTGUI::kRButton);
         },
         {"t2", "s2", "r2", "t3", "s3", "r3"}},
        {"a new press before the release came",
         [&] {
             window->mouseDown(kDecayCentre);
             window->mouseUp(kDecayCentre);
         },
         {"t2", "s2", "r2", "t2", "s2", "r2"}},
    };
    for (const auto& c : cases) {
        instance.clearAutomationLog();
        window->mouseDown(kDecayCentre);
        window->mouseMoved(moved, VSTGUI::kLButton);
        c.interrupt();
        EXPECT_EQ(gestures(), c.gestures) << c.what;
        EXPECT_FALSE(instance.touched("2: Decay")) << c.what;
        instance.clearAutomationLog();
        window->mouseDown(kDecayCentre);
        window->mouseUp(kDecayCentre);
        EXPECT_EQ(gestures(), (std::vector<std::string>{"t2", "s2", "r2"}))
            << "the next drag, after: " << c.what;
    }
    instance.setView(nullptr);
}

TEST(AAXEditor, NoticesReachTheProductSideAndTheWindowAndEngineValuesAreStored)
{
    const struct
    {
        int32_t index;
        double value;
        bool stored;
    } cases[] = {
        {81, 1.0, false}, // show the rear panel: nothing is stored
        {12, 0.3, true},  // an engine value: stored and on its way to the algorithm
        {16, 0.7, true},  {17, 1.0, false}, {-2, 0.5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        Instance instance(bundle(), Component::Stereo);
        ViewContainer view = headlessView();
        instance.setView(&view);
        ZUB_AAX_ControllerWrapper& wrapper = wrapperOf(instance);
        double pending[kNumParameterSlots];
        wrapper.takePending(pending); // what the view's opening left
        const double before = wrapper.getValue(c.index);
        instance.clearAutomationLog();

        editorOf(instance).editParameter(c.index, c.value);

        EXPECT_TRUE(instance.automationLog().empty());
        EXPECT_EQ(panelOf(instance).getPanelState(),
                  c.index == 81 ? ZUBHarpenfoldEditor::kRearShown : ZUBHarpenfoldEditor::kFrontShown);
        std::fill(std::begin(pending), std::end(pending), -2.0);
        EXPECT_EQ(wrapper.takePending(pending), c.stored);
        if (c.stored) {
            EXPECT_DOUBLE_EQ(pending[c.index], c.value);
            EXPECT_DOUBLE_EQ(wrapper.getValue(c.index), c.value);
        } else {
            EXPECT_DOUBLE_EQ(wrapper.getValue(c.index), before);
        }
    }
}

TEST(AAXEditor, PressesOnParametersGoToTheHostWithTheirModifiers)
{
    const struct
    {
        int32_t index;
        uint32_t buttons;
        std::set<int> keys;
        int32_t modifiers; // -1: nothing is sent
    } cases[] = {
        {2, kZUBLeftButton, {}, 0},
        {2, kZUBLeftButton | kZUBControl, {}, 8},
        {0, kZUBLeftButton | kZUBApple, {}, 2},
        {7, kZUBLeftButton | kZUBAlt, {}, 4},
        {2, kZUBRightButton, {}, 16},
        {2, kZUBRightButton | kZUBShift | kZUBControl | kZUBAlt | kZUBApple, {}, 30},
        {2, kZUBLeftButton | kZUBDoubleClick | kZUBMiddleButton, {}, 0},
        // Control, Alt and a Windows key held on the keyboard, left or right: 14, whatever the
        // press says.
        {2, kZUBLeftButton, {VK_LCONTROL, VK_LMENU, VK_LWIN}, 14},
        {2, kZUBRightButton | kZUBShift, {VK_RCONTROL, VK_RMENU, VK_RWIN}, 14},
        {2, kZUBLeftButton | kZUBControl, {VK_LCONTROL, VK_LMENU}, 8},
        {9, kZUBLeftButton, {}, -1},
        {-1, kZUBLeftButton, {}, -1},
        {8, kZUBLeftButton | kZUBControl, {VK_LCONTROL, VK_LMENU, VK_LWIN}, -1},
    };
    Instance instance(bundle(), Component::Stereo);
    ViewContainer view = headlessView();
    instance.setView(&view);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.buttons << " " << c.keys.size());
        HeldKeys keys(c.keys);
        view.mouseDowns.clear();
        editorOf(instance).onParameterMouseDown(c.index, c.buttons);
        if (c.modifiers < 0) {
            EXPECT_TRUE(view.mouseDowns.empty());
            continue;
        }
        ASSERT_EQ(view.mouseDowns.size(), 1u);
        EXPECT_EQ(view.mouseDowns[0].id, kAAXParameterIDs[c.index]);
        EXPECT_EQ(view.mouseDowns[0].modifiers, uint32_t(c.modifiers));
    }

    // A real press on a knob of the window, with Control: the host hears it.
    view.mouseDowns.clear();
    windowOf(instance)->click(kDecayCentre, VSTGUI::kLButton | VSTGUI::kControl);
    ASSERT_EQ(view.mouseDowns.size(), 1u);
    EXPECT_EQ(view.mouseDowns[0].id, "2: Decay");
    EXPECT_EQ(view.mouseDowns[0].modifiers, uint32_t(AAX_eModifiers_Control));

    // Without a view nothing goes anywhere.
    instance.setView(nullptr);
    view.mouseDowns.clear();
    editorOf(instance).onParameterMouseDown(2, kZUBLeftButton);
    EXPECT_TRUE(view.mouseDowns.empty());
}

TEST(AAXEditor, TheHostsValuesShowButNotItsMasterBypass)
{
    Instance instance(bundle(), Component::Stereo);
    ViewContainer view = headlessView();
    instance.automate("2: Decay", 0.6); // before the view: shown as it opens, knob and text
    instance.setView(&view);
    EXPECT_DOUBLE_EQ(panelOf(instance).getKnob(2)->getValue(), 0.6);
    ASSERT_NE(panelOf(instance).getValueLabel(2), nullptr);
    EXPECT_STREQ(panelOf(instance).getValueLabel(2)->getText(), "60 %");
    ZUBOnOffButton* bypass = panelOf(instance).getBypassSwitch();
    ASSERT_NE(bypass, nullptr);

    instance.automate("MasterBypassID", 1.0);
    EXPECT_DOUBLE_EQ(bypass->getValue(), 0.0) << "the host's bypass is not the panel's switch";
    instance.automate("7: Bypass", 1.0);
    EXPECT_DOUBLE_EQ(bypass->getValue(), 1.0);
    instance.automate("5: Tune", 0.125);
    EXPECT_DOUBLE_EQ(panelOf(instance).getKnob(5)->getValue(), 0.125);

    // This product's meter map is empty: the GUI timer asks the host for nothing.
    EXPECT_EQ(instance.guiTimer(), AAX_SUCCESS);
    EXPECT_EQ(instance.meterValueQueries(), 0);
}

TEST(AAXEditor, TheSharedIdleIsTheWindowsOnlyTick)
{
    Instance instance(bundle(), Component::Stereo);
    ViewContainer view = headlessView();
    instance.setView(&view);
    ZUB_AAX_EditorWrapper& editor = editorOf(instance);
    EXPECT_FALSE(editor.getIdleTimer()->isRunning()) << "no host attaches the view: no timer of its own";
    const int32_t countdown = editor.getRefreshCountdown();
    VSTGUI::Headless::advanceTime(3 * 33);
    EXPECT_EQ(editor.getRefreshCountdown(), countdown - 3);
    instance.setView(nullptr);
    VSTGUI::Headless::advanceTime(3 * 33);
    EXPECT_EQ(editor.getRefreshCountdown(), countdown - 3);
}

TEST(AAXEditorFaults, ASecondViewWithoutTheFirstTakenBackClosesTheFirstWindow)
{
    Instance instance(bundle(), Component::Stereo);
    ViewContainer first = headlessView();
    ViewContainer second = headlessView();
    instance.setView(&first);
    Quendra::ZUBFrame* firstFrame = editorOf(instance).getZUBFrame();
    ASSERT_NE(firstFrame, nullptr);
    firstFrame->remember();

    instance.setView(&second); // no DeleteViewContainer for the first

    EXPECT_FALSE(firstFrame->isOpen()) << "the first window left the screen";
    EXPECT_NE(editorOf(instance).getZUBFrame(), firstFrame);
    EXPECT_TRUE(editorOf(instance).isOpen());
    EXPECT_EQ(timesListed(&editorOf(instance)), 1u);
    EXPECT_EQ(editorOf(instance).manager, wrapperOf(instance).getPresetManager());
    firstFrame->forget();

    // A view of another platform given meanwhile: the window in the earlier view goes too.
    ViewContainer foreign(AAX_eViewContainer_Type_HWND);
    instance.setView(&foreign);
    EXPECT_FALSE(editorOf(instance).isOpen());
    EXPECT_EQ(timesListed(&editorOf(instance)), 0u);
    instance.setView(nullptr);
}

TEST(AAXEditorFaults, AGUIObjectDeletedWithItsViewHeldTakesItsEditorAlong)
{
    const int32_t editorsBefore = ZUB_AAX_EditorWrapper::liveCount();
    Instance instance(bundle(), Component::Stereo);
    EXPECT_EQ(ZUB_AAX_EditorWrapper::liveCount(), editorsBefore + 1);
    ViewContainer view = headlessView();
    instance.setView(&view);
    ZUBMasterGraphicalEngine* editor = &editorOf(instance);
    ASSERT_EQ(timesListed(editor), 1u);

    instance.deleteGUIWithoutTakingTheView();

    EXPECT_EQ(ZUB_AAX_EditorWrapper::liveCount(), editorsBefore);
    EXPECT_EQ(timesListed(editor), 0u);
    ZUB_AAX_ControllerWrapper& wrapper = wrapperOf(instance);
    EXPECT_EQ(wrapper.getEditorLink(), nullptr);
    EXPECT_EQ(wrapper.getEditor(), nullptr);
    // The product side and the shared idle go on without it (the sanitizers watch).
    wrapper.setParameter(81, 1.0);
    wrapper.setParameter(12, 0.3);
    VSTGUI::Headless::advanceTime(100);
}

TEST(AAXEditor, WhatAnotherThreadSetsShowsAtTheWindowsNextTickNotBefore)
{
    // The host's non-real-time threads (chunks, parameter updates) never touch the window or the
    // toolkit: what they set waits for the GUI thread's next tick.
    const double restored[kNumParameters] = {0.5, 0.25, 0.25, 0.9, 0.5, 0.5, 0.0, 0.0};
    const std::vector<uint8_t> restoredState = productStateWith(restored);
    const struct
    {
        const char* what;
        std::function<void(Instance&)> set;   // on another thread
        std::function<bool(Instance&)> shown; // on the window
    } cases[] = {
        {"automation", [](Instance& i) { i.automate("2: Decay", 0.6); },
         [](Instance& i) { return panelOf(i).getKnob(2)->getValue() == 0.6; }},
        {"the host's control, touched", [](Instance& i) { i.userEdit("5: Tune", 0.125); },
         [](Instance& i) { return panelOf(i).getKnob(5)->getValue() == 0.125; }},
        {"a restored state", [&](Instance& i) { EXPECT_EQ(i.setChunk(kAll, restoredState), AAX_SUCCESS); },
         [](Instance& i) { return std::fabs(panelOf(i).getKnob(3)->getValue() - 0.9) < 1e-6; }},
        {"a notice of the product side", [](Instance& i) { wrapperOf(i).setParameter(81, 1.0); },
         [](Instance& i) { return panelOf(i).getPanelState() == ZUBHarpenfoldEditor::kRearShown; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Instance instance(bundle(), Component::Stereo);
        ViewContainer view = headlessView();
        instance.setView(&view);
        ASSERT_FALSE(c.shown(instance));

        std::thread hostThread([&] { c.set(instance); });
        hostThread.join();

        EXPECT_FALSE(c.shown(instance)) << "not before the window's tick";
        tick();
        EXPECT_TRUE(c.shown(instance));
        instance.setView(nullptr);
    }
}

TEST(AAXEditor, TheWindowShowsTheNewestOfAnyNumberOfNoticesFromAnotherThread)
{
    // However many notices a host thread sends before the window's next tick (or while its view is
    // away, shown when it is given again), the window ends at the newest: here the panel's face
    // after flips to the rear (81) and to the front (82), alternating and ending on a known one.
    const struct
    {
        int32_t count;
        bool viewAway;
    } cases[] = {{31, false}, {33, false}, {65, false}, {31, true}, {33, true}, {65, true}};
    for (const auto& c : cases) {
        for (const int32_t last : {kIndexShowRearPanel, kIndexShowFrontPanel}) {
            SCOPED_TRACE(testing::Message()
                         << c.count << " notices ending on " << last
                         << (c.viewAway ? " while the view is away" : " between two ticks"));
            const int32_t other = last == kIndexShowRearPanel ? kIndexShowFrontPanel : kIndexShowRearPanel;
            Instance instance(bundle(), Component::Stereo);
            ViewContainer view = headlessView();
            instance.setView(&view);
            if (c.viewAway)
                instance.setView(nullptr);

            std::thread hostThread([&] {
                const std::lock_guard<std::recursive_mutex> lock(ZUB_AAX_ProductLock::mutex());
                for (int32_t left = c.count - 1; left >= 0; --left)
                    wrapperOf(instance).setParameter(left % 2 == 0 ? last : other, 1.0);
            });
            hostThread.join();
            if (c.viewAway)
                instance.setView(&view);
            else
                tick();

            EXPECT_EQ(panelOf(instance).getPanelState(), last == kIndexShowRearPanel
                                                             ? ZUBHarpenfoldEditor::kRearShown
                                                             : ZUBHarpenfoldEditor::kFrontShown);
            instance.setView(nullptr);
        }
    }
}

TEST(AAXEditorHandOver, TheNewestOfEachIndexIsShownInTheOrderOfTheNewestSends)
{
    // What the window's tick is given of what other threads sent: each index once, at its newest
    // value, in the order of the sends that left those values, so the newest of two opposite
    // notices comes last and a group's begin and end stay around the values sent between them.
    using Sent = std::vector<std::pair<int32_t, double>>;
    const struct
    {
        const char* what;
        Sent sent;
        Sent shown;
    } cases[] = {
        {"a value sent twice", {{3, 0.1}, {3, 0.7}}, {{3, 0.7}}},
        {"the panel flipped and flipped back", {{81, 1.0}, {82, 1.0}, {81, 1.0}}, {{82, 1.0}, {81, 1.0}}},
        {"a group", {{58, 1.0}, {2, 0.5}, {1, 0.25}, {59, 1.0}}, {{58, 1.0}, {2, 0.5}, {1, 0.25}, {59, 1.0}}},
        {"two groups",
         {{58, 1.0}, {2, 0.5}, {9, 0.1}, {59, 1.0}, {58, 1.0}, {2, 0.6}, {59, 1.0}},
         {{9, 0.1}, {58, 1.0}, {2, 0.6}, {59, 1.0}}},
        {"the host bypass between values", {{0, 0.1}, {17, 1.0}, {0, 0.2}, {17, 0.0}}, {{0, 0.2}, {17, 0.0}}},
        {"overlays opened and closed",
         {{77, 1.0}, {79, 1.0}, {78, 1.0}, {80, 1.0}, {77, 1.0}},
         {{79, 1.0}, {78, 1.0}, {80, 1.0}, {77, 1.0}}},
        {"a restored program renamed", {{57, 1.0}, {16, 0.3}, {57, 0.0}}, {{16, 0.3}, {57, 0.0}}},
        {"indexes outside the index space", {{-2, 0.5}, {128, 1.0}, {INT32_MAX, 1.0}, {5, 0.5}}, {{5, 0.5}}},
    };
    const auto takeAll = [](ZUB_AAX_EditorHandOver& handOver) {
        Sent shown;
        handOver.take([&](int32_t index, double value) { shown.emplace_back(index, value); });
        return shown;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZUB_AAX_EditorHandOver handOver;
        for (const auto& [index, value] : c.sent)
            handOver.post(index, value);
        EXPECT_EQ(takeAll(handOver), c.shown);
        EXPECT_TRUE(takeAll(handOver).empty()) << "taken once";
    }

    // Every index of the space at once, many times over: none is lost.
    ZUB_AAX_EditorHandOver handOver;
    Sent expected;
    for (int32_t round = 0; round < 3; ++round) {
        for (int32_t index = ZUB_AAX_EditorHandOver::kIndexes - 1; index >= 0; --index) {
            EXPECT_TRUE(handOver.post(index, round + index / 1000.0));
            if (round == 2)
                expected.emplace_back(index, round + index / 1000.0);
        }
    }
    EXPECT_EQ(takeAll(handOver), expected);
}

TEST(AAXEditor, ARestoredStateIsNoUserEditButAPresetPickedInTheEditorIs)
{
    const double restored[kNumParameters] = {0.75, 0.6, 0.4, 0.1, 0.5 + 3.0 / 48, 0.3, 0.2, 1.0};
    const std::vector<uint8_t> state = productStateWith(restored);
    Instance instance(bundle(), Component::Stereo);
    ViewContainer view = headlessView();
    instance.setView(&view);
    instance.clearAutomationLog();

    ASSERT_EQ(instance.setChunk(kAll, state), AAX_SUCCESS);

    // The host hears each restored value as a plain set: no touch, no release, so it records no
    // user edit (and does not take the session as changed).
    const std::vector<AutomationEvent> log = instance.automationLog();
    ASSERT_EQ(log.size(), size_t(kNumParameters)) << describe(log);
    for (int32_t i = 0; i < kNumParameters; ++i) {
        EXPECT_EQ(log[size_t(i)].kind, AutomationEvent::Set) << describe(log);
        EXPECT_EQ(log[size_t(i)].id, kAAXParameterIDs[i]);
        EXPECT_NEAR(log[size_t(i)].value, restored[i], 1e-6);
        EXPECT_FALSE(instance.touched(kAAXParameterIDs[i]));
    }
    // The editor and the engine have the restored values all the same.
    for (int32_t i = 0; i < kNumParameters - 1; ++i)
        EXPECT_NEAR(panelOf(instance).getKnob(i)->getValue(), restored[i], 1e-6) << i;
    EXPECT_DOUBLE_EQ(panelOf(instance).getBypassSwitch()->getValue(), 1.0);
    renderImpulse(instance, 64, 64);
    const auto& shared = *static_cast<SharedStateBlock*>(instance.privateData(kFieldSharedState));
    for (int32_t i = 0; i < kNumParameters; ++i)
        EXPECT_NEAR(shared.values[i], restored[i], 1e-6) << "the engine's value of " << i;

    // The next preset picked with the bar's arrows is the user's: each parameter touched, set and
    // released.
    instance.clearAutomationLog();
    editorOf(instance).valueChanged(kTagPresetNudge, 1.0);
    const std::vector<AutomationEvent> picked = instance.automationLog();
    ASSERT_EQ(picked.size(), size_t(3 * kNumParameters)) << describe(picked);
    for (int32_t i = 0; i < kNumParameters; ++i) {
        EXPECT_EQ(picked[size_t(3 * i)].kind, AutomationEvent::Touch) << describe(picked);
        EXPECT_EQ(picked[size_t(3 * i + 1)].kind, AutomationEvent::Set);
        EXPECT_EQ(picked[size_t(3 * i + 2)].kind, AutomationEvent::Release);
        EXPECT_EQ(picked[size_t(3 * i + 1)].id, kAAXParameterIDs[i]);
    }
    instance.setView(nullptr);
}

TEST(AAXEditorFaults, WhicheverOfTheTwoObjectsGoesFirstTheOtherEndsCleanly)
{
    // A host may release the parameters object before the GUI object, or the GUI object first,
    // while a view is open and a knob drag is under way. Nothing reaches the object that went
    // (AddressSanitizer watches in the sanitizer build).
    for (const bool parametersFirst : {true, false}) {
        SCOPED_TRACE(parametersFirst ? "parameters object first" : "GUI object first");
        const int32_t editorsBefore = ZUB_AAX_EditorWrapper::liveCount();
        auto instance = std::make_unique<Instance>(bundle(), Component::Stereo);
        ViewContainer view = headlessView();
        instance->setView(&view);
        ZUB_AAX_EditorWrapper* editor = &editorOf(*instance);
        windowOf(*instance)->mouseDown(kDecayCentre);
        windowOf(*instance)->mouseMoved(VSTGUI::CPoint(kDecayCentre.x, kDecayCentre.y - 10),
                                        VSTGUI::kLButton);
        ASSERT_TRUE(instance->touched("2: Decay"));
        const size_t sizesTold = view.sizes.size();

        if (parametersFirst) {
            instance->releaseParametersFirst();
            // Its window closed, and nothing of it names the wrapper or the product side.
            EXPECT_FALSE(editor->isOpen());
            EXPECT_EQ(timesListed(editor), 0u);
            EXPECT_EQ(editor->getControllerWrapper(), nullptr);
            EXPECT_EQ(editor->manager, nullptr);
            EXPECT_EQ(editor->getHostData(), nullptr);
            // The GUI object lives on: ticks, the host's calls and a new view draw, open and send
            // nothing.
            tick();
            EXPECT_EQ(instance->viewSize().horz, 435.0f);
            EXPECT_EQ(instance->gui()->ParameterUpdated("2: Decay"), AAX_SUCCESS);
            EXPECT_EQ(instance->guiTimer(), AAX_SUCCESS);
            ViewContainer second = headlessView();
            EXPECT_EQ(instance->setView(&second), AAX_SUCCESS);
            EXPECT_FALSE(editor->isOpen());
            tick();
            instance->setView(nullptr);
            EXPECT_TRUE(second.sizes.empty());
            EXPECT_EQ(view.sizes.size(), sizesTold);
            instance.reset(); // the GUI object's end
        } else {
            instance->deleteGUIWithoutTakingTheView();
            EXPECT_FALSE(instance->touched("2: Decay")) << "the drag's touch released";
            EXPECT_EQ(timesListed(editor), 0u);
            ZUB_AAX_ControllerWrapper& wrapper = wrapperOf(*instance);
            EXPECT_EQ(wrapper.getEditorLink(), nullptr);
            EXPECT_EQ(wrapper.getGUIObject(), nullptr);
            // The product side goes on without it, a restore included.
            wrapper.setParameter(81, 1.0);
            EXPECT_EQ(aaxhost::restoreProductStateAtZoom(*instance, 150), AAX_SUCCESS);
            tick();
            instance.reset(); // the parameters object's end
        }
        EXPECT_EQ(ZUB_AAX_EditorWrapper::liveCount(), editorsBefore);
    }
}
