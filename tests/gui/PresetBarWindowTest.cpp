// The preset-bar window wrapper itself, headless: the zoom (clamping, a window a whole number of
// pixels high, the pointer unzoomed and measured from the panel, the host asked to follow), the
// overlay containers on the frame, control edits and values to the bar and the panel in their
// order, the hold on size requests and tooltips around overlays and a reopening, the file
// dialogs through the toolkit's file selector (answered, cancelled by a close, or by the window
// going), and a closed window that still takes values.

#include "BarWindow.h"
#include "FakeMasterController.h"
#include "FakePlugFrame.h"
#include "PresetBarSetupControls.h"
#include "TempHome.h"
#include "ZUBGuiGlobals.h"
#include "ZUBHarpenfoldEditor.h"
#include "ZUBIndexSpace.h"
#include "ZUBPresetBarLayout.h"
#include "ZUBPresetFormats.h"
#include "ZUBPresetLibrary.h"
#include "ZUBPresetManager.h"
#include "ZUBSettings.h"

#include "vstgui/CControl.h"
#include "vstgui/CFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace zubtest;
using VSTGUI::CPoint;
using VSTGUI::CRect;
namespace Headless = VSTGUI::Headless;

namespace {

constexpr char kSaveTooltip[] = "Click to save current setup as a *.zub preset file";
constexpr char kDecayTooltip[] = "Decay:\nSets the reverberation decay time.\n";
// Window pixels at 100 %: the bar's Save button and name field, the Decay knob of the panel.
const CPoint kOnSave(30, 40), kOnName(247, 13), kOnDecayKnob(73, 104 + 52);

class PresetBarWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Headless::reset();
        useTemporaryHome();
        gZoomPercent = 100;
        gHintsEnabled = 1;
        manager = std::make_unique<ZUBPresetManager>(&binding);
        binding.manager = manager.get();
    }
    void TearDown() override
    {
        window.close();
        EXPECT_TRUE(gOpenEditors.empty());
    }

    // As a binding opens its editor: the preset manager first.
    bool open()
    {
        window.setFrameworkController(manager.get());
        return window.open();
    }
    // The pointer moves to p (window pixels) and one idle tick samples it.
    void pointAt(const CPoint& p)
    {
        window.window()->mouseMoved(p);
        window.onIdle();
    }
    // Idle ticks of a still pointer until a tooltip shows; the tick it showed at, or none.
    std::optional<int> ticksUntilTooltip(int limit = 40)
    {
        for (int t = 1; t <= limit; ++t) {
            window.onIdle();
            if (window.window()->isTooltipVisible())
                return t;
        }
        return std::nullopt;
    }

    FakeMasterController binding;
    std::unique_ptr<ZUBPresetManager> manager;
    BarWindow window;
};

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file dialog's answer as the window's caller hears it.
struct RecordingCompletion : ZUBFileDialogCompletion
{
    void fileDialogFinished(const char* path) override { answers.push_back(path ? path : "(none)"); }
    std::vector<std::string> answers;
};

} // namespace

// --- Zoom ----------------------------------------------------------------------------------------

TEST_F(PresetBarWindow, ZoomIsClampedAndTheWindowIsAWholeNumberOfPixelsHigh)
{
    struct Case
    {
        double asked, requested;
        int32_t width, height;
    };
    ASSERT_TRUE(open());
    for (const Case c : {Case{0.0, 1.0, 435, 379}, Case{0.005, 1.0, 435, 379}, Case{0.5, 0.7, 304, 265},
                         Case{9.0, 4.0, 1740, 1516}, Case{1.5, 1.5, 652, 568}, Case{1.05, 1.05, 456, 397},
                         Case{2.0, 2.0, 870, 758}, Case{0.01, 1.0, 435, 379}}) {
        window.setZoom(c.asked);
        // The zoom applied is the window's height over the unzoomed 379 (limited to 0.7..4.0).
        const double applied = std::clamp(c.height / 379.0, 0.7, 4.0);
        EXPECT_DOUBLE_EQ(window.zoomFactor, c.requested) << c.asked;
        EXPECT_DOUBLE_EQ(window.getZoom(), applied) << c.asked;
        EXPECT_DOUBLE_EQ(window.getFrame()->getZoom(), applied) << c.asked;
        EXPECT_EQ(window.windowWidth(), c.width) << c.asked;
        EXPECT_EQ(window.windowHeight(), c.height) << c.asked;
        EXPECT_EQ(window.getEditorRect(), (ZUBRect{0, 0, double(c.width), double(c.height)})) << c.asked;
        Steinberg::ViewRect size;
        window.getSize(&size);
        EXPECT_EQ(size.getWidth(), c.width) << c.asked;
        EXPECT_EQ(size.getHeight(), c.height) << c.asked;
    }
    // The host's size check answers the zoomed window, not the unzoomed one.
    window.setZoom(1.5);
    Steinberg::ViewRect asked(0, 0, 600, 500);
    EXPECT_EQ(window.checkSizeConstraint(&asked), Steinberg::kResultTrue);
    EXPECT_EQ(asked.getWidth(), 652);
    EXPECT_EQ(asked.getHeight(), 568);
    // Closed: nothing changes.
    window.close();
    window.setZoom(3.0);
    EXPECT_DOUBLE_EQ(window.zoomFactor, 1.5);
}

TEST_F(PresetBarWindow, ThePointerIsUnzoomedAndMeasuredFromTheTopOfThePanel)
{
    ASSERT_TRUE(open());
    pointAt(CPoint(100, 200));
    EXPECT_EQ(window.getMousePosition(), (ZUBPoint{100, 148}));
    manager->setZoomFactor(2.0); // the instance's zoom, applied by the next tick
    window.onIdle();
    EXPECT_EQ(window.windowWidth(), 870);
    EXPECT_EQ(window.windowHeight(), 758);
    pointAt(CPoint(100, 200));
    EXPECT_EQ(window.getMousePosition(), (ZUBPoint{50, 48}));
}

TEST_F(PresetBarWindow, TheCornerDragZoomsTheWindowWithTheRealPointer)
{
    ASSERT_TRUE(open());
    // The zoom corner is the panel's last 20 x 20 pixels: (415, 307)-(435, 327) of the panel.
    const CPoint corner(425, 317 + 52);
    pointAt(corner);
    ASSERT_TRUE(window.showsCorner());
    window.window()->mouseDown(corner);
    window.onIdle();
    // 10 % further right in window pixels: 1 + 0.1 x 1.02; the window is sized once per tick.
    window.zoomRequests.clear();
    window.window()->mouseMoved(CPoint(corner.x * 1.1, corner.y), VSTGUI::kLButton);
    window.onIdle();
    window.onIdle();
    EXPECT_EQ(window.zoomRequests.size(), 2u);
    EXPECT_NEAR(window.zoomFactor, 1.102, 1e-9);
    EXPECT_EQ(window.windowWidth(), 479);  // int(435 x 1.102)
    EXPECT_EQ(window.windowHeight(), 417); // int(379 x 1.102)
    EXPECT_EQ(manager->zoomPercent, 110);
    // Released: the drag ends where it is, and the pointer moving on zooms no more.
    window.window()->mouseUp(CPoint(corner.x * 1.1, corner.y));
    window.onIdle();
    window.zoomRequests.clear();
    pointAt(CPoint(corner.x * 0.5, corner.y * 0.5));
    EXPECT_TRUE(window.zoomRequests.empty());
    EXPECT_NEAR(window.zoomFactor, 1.102, 1e-9);
}

TEST_F(PresetBarWindow, TheZoomCornerShowsTheSizePointerWhileThePointerIsOverItOrDragsIt)
{
    using VSTGUI::kCursorDefault;
    using VSTGUI::kCursorNWSESize;
    ASSERT_TRUE(open());
    VSTGUI::HeadlessWindow* screen = window.window();
    // The corner is (415, 307)-(435, 327) of the panel, edges included; the panel is 52 lower.
    const CPoint corner(425, 317 + 52), cornerEdge(415, 307 + 52), besideCorner(414, 317 + 52);
    EXPECT_EQ(screen->getCursor(), kCursorDefault);

    // Over the corner and off it again; a still pointer asks the window nothing more.
    struct Step
    {
        CPoint at;
        VSTGUI::CCursorType shown;
    };
    for (const Step step : {Step{corner, kCursorNWSESize}, Step{besideCorner, kCursorDefault},
                            Step{cornerEdge, kCursorNWSESize}, Step{CPoint(100, 100), kCursorDefault}}) {
        pointAt(step.at);
        EXPECT_EQ(screen->getCursor(), step.shown) << step.at.x << ", " << step.at.y;
    }
    pointAt(corner);
    const uint32_t changes = screen->getCursorChangeCount();
    for (int tick = 0; tick < 5; ++tick)
        window.onIdle();
    EXPECT_EQ(screen->getCursorChangeCount(), changes);

    // A drag that shrinks the window: the pointer leaves the corner far behind and the size
    // pointer stays until the button is released; the tick after the drag ends gives the
    // host's pointer back.
    screen->mouseDown(corner);
    window.onIdle();
    const CPoint away(200, 150);
    screen->mouseMoved(away, VSTGUI::kLButton);
    window.onIdle();
    window.onIdle();
    EXPECT_LT(window.zoomFactor, 1.0);
    EXPECT_EQ(screen->getCursor(), kCursorNWSESize) << "dragging";
    screen->mouseUp(away);
    window.onIdle();
    window.onIdle();
    EXPECT_EQ(screen->getCursor(), kCursorDefault) << "after a drag that ended outside the corner";

    // An overlay opened over the corner takes the corner away, and its pointer with it.
    manager->setZoomFactor(1.0); // back to 100 % at the next tick
    window.onIdle();
    ASSERT_EQ(window.windowWidth(), 435);
    pointAt(corner);
    ASSERT_EQ(screen->getCursor(), kCursorNWSESize);
    window.bar().valueChanged(kTagConfigMenu, 1.0);
    ASSERT_TRUE(window.showsConfigMenu());
    window.onIdle();
    EXPECT_EQ(screen->getCursor(), kCursorDefault) << "configuration overlay open";
}

// What a user finds under the pointer at each zoom: every control of the bar, and the zoom
// corner, where the layout puts it, for the product's panel and for wider ones.
TEST_F(PresetBarWindow, EveryControlIsWhereTheLayoutPutsItAtEveryZoom)
{
    ASSERT_TRUE(open());
    struct Case
    {
        double zoom;
        int32_t w, h; // the panel
    };
    for (const Case c : {Case{0.7, 435, 327}, Case{1.0, 435, 327}, Case{4.0, 435, 327}, Case{1.5, 700, 400},
                         Case{0.7, 1000, 200}}) {
        SCOPED_TRACE(testing::Message() << c.zoom << ", " << c.w << " x " << c.h);
        manager->setZoomFactor(c.zoom); // applied by the next tick
        window.onIdle();
        window.resize(c.w, c.h);
        const double z = window.getZoom();
        EXPECT_EQ(window.windowWidth(), static_cast<int32_t>(z * c.w));
        EXPECT_EQ(window.windowHeight(), static_cast<int32_t>(z * (c.h + 52)));
        const ZUBPresetBarLayout l = layoutPresetBar(c.w, c.h);
        ASSERT_TRUE(window.showsBar());
        EXPECT_EQ(window.containerShowing(kTagPresetName)->getViewSize(),
                  CRect(l.bar.left, l.bar.top, l.bar.right, l.bar.bottom));
        struct Control
        {
            ZUBRect rect; // in the window
            const char* tooltipStart;
        };
        for (const Control& control : {
                 Control{l.zoom, "Scroll this percentage"},
                 Control{l.nudge, "Click the left/right arrow to switch"},
                 Control{l.name, "Click to see the pop-up menu"},
                 Control{l.config, "Click to open configuration menu"},
                 Control{l.save, "Click to save current setup"},
                 Control{l.copy, "Click to copy the current preset"},
                 Control{l.paste, "Click to paste the preset"},
                 Control{l.abSwitch, "Click to switch between A and B"},
                 Control{l.abCopy, "Click to copy settings between A and B"},
                 Control{l.undoRedo, "Click the left/right arrow to undo/redo"},
                 Control{offsetRect(l.corner, 0, 52), "Drag to change the GUIs zoom factor"},
             }) {
            const CPoint middle(z * (control.rect.left + control.rect.right) / 2,
                                z * (control.rect.top + control.rect.bottom) / 2);
            pointAt(middle);
            ASSERT_TRUE(ticksUntilTooltip()) << control.tooltipStart;
            EXPECT_EQ(window.window()->getTooltipText().rfind(control.tooltipStart, 0), 0u)
                << control.tooltipStart << ": " << window.window()->getTooltipText();
        }
    }
}

TEST_F(PresetBarWindow, TheHostIsAskedToFollowTheZoomAndTheWindowOpensAtIt)
{
    Headless::setForced(true); // an attached view opens headless
    auto host = Steinberg::owned(new FakePlugFrame());
    auto view = Steinberg::owned(new BarWindow());
    manager->setZoomFactor(1.5);
    view->setFrameworkController(manager.get());
    view->setFrame(host);
    // Before the attach a host sizes its window from the view: the size at the stored zoom, for
    // the host's size check too.
    Steinberg::ViewRect before;
    ASSERT_EQ(view->getSize(&before), Steinberg::kResultTrue);
    EXPECT_EQ(before.getWidth(), 652);
    EXPECT_EQ(before.getHeight(), 568);
    Steinberg::ViewRect asked(0, 0, 435, 379);
    view->checkSizeConstraint(&asked);
    EXPECT_EQ(asked.getWidth(), 652);
    EXPECT_EQ(asked.getHeight(), 568);
    int parent = 0; // any window id: the view counts as attached to it
    ASSERT_EQ(view->attached(&parent, Steinberg::kPlatformTypeX11EmbedWindowID), Steinberg::kResultTrue);
    // One request, already at the stored zoom.
    ASSERT_EQ(host->requests.size(), 1u);
    EXPECT_EQ(host->requests[0].getWidth(), 652);
    EXPECT_EQ(host->requests[0].getHeight(), 568);
    EXPECT_EQ(view->windowWidth(), 652);

    // One wheel notch on the zoom button: the host is asked, the window follows.
    const double z = view->getZoom();
    EXPECT_TRUE(view->window()->wheel(CPoint(30 * z, 13 * z), 1.0f));
    ASSERT_EQ(host->requests.size(), 2u);
    EXPECT_EQ(host->requests[1].getWidth(), 674); // int(435 x 1.55)
    EXPECT_EQ(host->requests[1].getHeight(), 587);
    EXPECT_EQ(view->windowWidth(), 674);
    EXPECT_EQ(view->windowHeight(), 587);
    EXPECT_EQ(manager->zoomPercent, 155);
    view->removed();
    view->setFrame(nullptr);
    Headless::setForced(false);
}

TEST_F(PresetBarWindow, APanelSizeFollowsTheZoomAndWaitsWhileSizeRequestsAreHeld)
{
    ASSERT_TRUE(open());
    window.setZoom(2.0);
    window.resize(435, 327);
    EXPECT_EQ(window.windowWidth(), 870);
    EXPECT_EQ(window.windowHeight(), 758);
    EXPECT_EQ(window.getRootContainer()->getViewSize(), CRect(0, 52, 435, 379));

    window.setResizing(true);
    window.resize(500, 400);
    EXPECT_EQ(window.windowWidth(), 870) << "only recorded while held";
    window.setResizing(false);
    EXPECT_EQ(window.windowWidth(), 1000);
    EXPECT_EQ(window.windowHeight(), 904); // 2 x (400 + 52)
    EXPECT_EQ(window.getRootContainer()->getViewSize(), CRect(0, 52, 500, 452));
    EXPECT_EQ(window.controlAt(CPoint(486, 13))->getViewRect(), (ZUBRect{471, -1, 501, 27}));
    EXPECT_TRUE(window.showsBar());
}

// --- Containers, edits and values ----------------------------------------------------------------

TEST_F(PresetBarWindow, OverlaysLieOnTheFrameAboveThePanelAndTheOverlaysBefore)
{
    EXPECT_EQ(window.createContainerView(ZUBRect{0, 0, 10, 10}), nullptr) << "closed";
    ASSERT_TRUE(open());
    VSTGUI::CFrame* frame = window.getFrame();
    VSTGUI::CViewContainer* root = window.getRootContainer();
    VSTGUI::CViewContainer* bar = window.containerShowing(kTagPresetName);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->getParentView(), frame);

    std::unique_ptr<ZUBViewContainer> first(window.createContainerView(ZUBRect{0, 52, 435, 379}));
    std::unique_ptr<ZUBViewContainer> second(window.createContainerView(ZUBRect{0, 52, 435, 379}));
    std::unique_ptr<ZUBViewContainer> plain(window.createViewContainer(ZUBRect{0, 0, 10, 10}));
    for (ZUBViewContainer* c : {first.get(), second.get(), plain.get()})
        window.addViewContainer(c);
    VSTGUI::CViewContainer* a = Quendra::toolkitContainerOf(first.get());
    VSTGUI::CViewContainer* b = Quendra::toolkitContainerOf(second.get());
    // Drawn in the frame's order: the root container (panel), the bar, then the overlays.
    ASSERT_EQ(frame->getNbViews(), 4u);
    EXPECT_EQ(frame->getView(0), root);
    EXPECT_EQ(frame->getView(1), bar);
    EXPECT_EQ(frame->getView(2), a);
    EXPECT_EQ(frame->getView(3), b);
    EXPECT_FALSE(window.hasViewContainer(first.get()));
    EXPECT_TRUE(window.hasViewContainer(plain.get()));
    EXPECT_EQ(Quendra::toolkitContainerOf(plain.get())->getParentView(), root);

    // Taken off without being released: it can go back, on top again.
    window.removeViewContainer(first.get());
    EXPECT_FALSE(a->isAttached());
    window.addViewContainer(first.get());
    EXPECT_EQ(frame->getView(3), a);
    window.addViewContainer(nullptr); // nothing
    window.removeViewContainer(nullptr);
}

namespace {

// The product panel, telling a shared log what reaches it.
class LoggingPanel : public ZUBHarpenfoldEditor
{
public:
    LoggingPanel(ZUBMasterGraphicalEngine* engine, std::vector<std::string>& log)
        : ZUBHarpenfoldEditor(engine, ZUBRect{0, 0, 435, 327}), log(log)
    {
    }
    void valueChanged(int32_t tag, double value) override
    {
        log.push_back("panel edit " + std::to_string(tag));
        ZUBHarpenfoldEditor::valueChanged(tag, value);
    }
    void updateParameter(int32_t index, double value) override
    {
        log.push_back("panel value " + std::to_string(index));
        ZUBHarpenfoldEditor::updateParameter(index, value);
    }
    std::vector<std::string>& log;
};

// The window with a logging panel; what the bar does shows in the same log.
class LoggingWindow : public BarWindow
{
public:
    LoggingWindow()
    {
        delete productPanel;
        productPanel = new LoggingPanel(this, log);
    }
    ~LoggingWindow() override { close(); } // while the log exists
    bool saveFileDialog(const char* title, const char* folder, const char* name, const char* filter,
                        const char* extension, ZUBFileDialogCompletion* completion) override
    {
        log.push_back("bar save");
        return BarWindow::saveFileDialog(title, folder, name, filter, extension, completion);
    }
    void setZoom(double factor) override
    {
        log.push_back("bar zoom");
        BarWindow::setZoom(factor);
    }
    std::vector<std::string> log;
};

} // namespace

TEST_F(PresetBarWindow, EditsReachTheBarFirstAndValuesThePanelFirst)
{
    LoggingWindow w;
    w.setFrameworkController(manager.get());
    ASSERT_TRUE(w.open());
    w.log.clear();
    struct Case
    {
        int32_t tag;
        std::vector<std::string> log;
    };
    for (const Case& c : {Case{kTagSavePreset, {"bar save", "panel edit 24"}},
                          Case{kParamDecay, {"panel edit " + std::to_string(kParamDecay)}}}) {
        auto* control = new VSTGUI::CControl(CRect(0, 0, 1, 1), &w, c.tag);
        control->setValue(0.75f);
        w.valueChanged(control);
        control->forget();
        EXPECT_EQ(w.log, c.log) << c.tag;
        w.log.clear();
        w.cancelDialog();
    }
    // The knob edit reached the panel, which told the binding.
    ASSERT_FALSE(w.edits.empty());
    EXPECT_EQ(w.edits.back(), std::make_pair(kParamDecay, 0.75));
    w.valueChanged(nullptr); // ignored
    EXPECT_TRUE(w.log.empty());

    // A zoom stored for the instance reaches the panel first, then the bar, which applies it.
    manager->zoomPercent = 200;
    w.updateParameter(kIndexZoom, 0.2);
    EXPECT_EQ(w.log, (std::vector<std::string>{"panel value 47", "bar zoom"}));
    EXPECT_EQ(w.windowWidth(), 870);
}

// --- Overlays, tooltips and closing ----------------------------------------------------------------

TEST_F(PresetBarWindow, TooltipsWorkWithAnOverlayOpenAndAfterAReopening)
{
    ASSERT_TRUE(open());
    pointAt(kOnName);
    window.window()->click(kOnName); // the preset browser's overlay opens and holds size requests
    ASSERT_TRUE(window.showsBrowser());
    ASSERT_TRUE(window.isHoldingSizeRequests());

    // The bar keeps its tooltips; the panel's are hidden under the overlay with its knobs.
    pointAt(kOnSave);
    EXPECT_EQ(ticksUntilTooltip(), 16);
    EXPECT_EQ(window.window()->getTooltipText(), kSaveTooltip);
    pointAt(kOnDecayKnob);
    EXPECT_FALSE(ticksUntilTooltip());

    // Closed with the overlay open, then opened again: nothing is held, tooltips show.
    window.close();
    EXPECT_FALSE(window.isHoldingSizeRequests());
    EXPECT_EQ(window.getViewTracker().getContainerCount(), 0u) << "every container wrapper deleted";
    EXPECT_EQ(window.getViewTracker().getViewCount(), 0u);
    ASSERT_TRUE(open());
    EXPECT_FALSE(window.showsBrowser());
    pointAt(kOnDecayKnob);
    EXPECT_EQ(ticksUntilTooltip(), 16);
    EXPECT_EQ(window.window()->getTooltipText(), kDecayTooltip);
}

TEST_F(PresetBarWindow, HintsOffHideTheTooltipsOfThisWindow)
{
    ASSERT_TRUE(open());
    // As the configuration menu's "Hide" does: the process-wide flag, then this window.
    gHintsEnabled = 0;
    window.setHintsEnabled(false);
    EXPECT_EQ(window.getHintsShown(), 0);
    pointAt(kOnSave);
    EXPECT_FALSE(ticksUntilTooltip());
    gHintsEnabled = 1;
    window.setHintsEnabled(true);
    pointAt(CPoint(kOnSave.x + 5, kOnSave.y));
    EXPECT_EQ(ticksUntilTooltip(), 16);

    // A hints change made elsewhere reaches the bar as notice 45 on the next tick, and the
    // configuration menu applies it to this window: once.
    gHintsEnabled = 0;
    window.updates.clear();
    window.onIdle();
    window.onIdle();
    EXPECT_EQ(window.updates, (std::vector<std::pair<int32_t, double>>{{kTagHintsFlag, 0.0}}));
    EXPECT_EQ(window.getHintsShown(), 0);
    EXPECT_FALSE(window.window()->isTooltipVisible());
    // A window whose own choice differs from the flag is set back on its next tick.
    window.setHintsEnabled(true);
    window.onIdle();
    EXPECT_EQ(window.getHintsShown(), 0);
    gHintsEnabled = 1;
}

TEST_F(PresetBarWindow, ASecondOpenKeepsTheManagerAndAWindowThatCannotOpenSaysSo)
{
    ASSERT_TRUE(open());
    manager->trackParameterChange(kParamDecay, 0.6);
    ASSERT_TRUE(window.open()); // again, without a close between
    EXPECT_EQ(window.manager, manager.get());
    EXPECT_EQ(window.shownName(), "Default *");
    EXPECT_EQ(gOpenEditors, (std::vector<ZUBMasterGraphicalEngine*>{&window}));

    // No native window can be made here (no run loop): false, nothing built, not listed.
    Headless::setForced(false);
    EXPECT_FALSE(window.open(nullptr, VSTGUI::kPlatformX11Window));
    EXPECT_EQ(window.getFrame(), nullptr);
    EXPECT_TRUE(gOpenEditors.empty());
    // Nothing of the bar was made: its name field opens no browser.
    window.edits.clear();
    window.bar().valueChanged(kTagPresetName, 1.0);
    EXPECT_TRUE(window.edits.empty());
}

TEST_F(PresetBarWindow, AClosedWindowStillTakesValuesAndTicks)
{
    ASSERT_TRUE(open());
    window.setZoom(1.5);
    window.close();
    for (const int32_t index : {0, 3, 7, 17, kTagHintsFlag, kIndexZoom, kIndexReloadNotice, 81, 82})
        window.updateParameter(index, 1.0);
    window.onIdle();
    RecordingCompletion completion;
    EXPECT_FALSE(window.openFileDialog("Open", "/", "ZUB Preset", "zub", &completion));
    EXPECT_EQ(window.createContainerView(ZUBRect{0, 0, 1, 1}), nullptr);
    EXPECT_DOUBLE_EQ(window.getZoom(), 568.0 / 379.0) << "kept for the next opening";
    EXPECT_TRUE(completion.answers.empty());
}

// --- File dialogs --------------------------------------------------------------------------------

TEST_F(PresetBarWindow, SaveRunsTheToolkitsFileSelectorEndToEnd)
{
    ASSERT_TRUE(open());
    const std::string path = std::string(ZUBPresetLibrary::userPresetFolder) + "/Pad.zub";
    window.answerAtOnce = std::optional<std::string>(path); // queued for the toolkit's selector
    pointAt(kOnSave);
    window.window()->click(kOnSave);

    ASSERT_EQ(Headless::fileSelectors().size(), 1u);
    const Headless::FileSelectorRecord& asked = Headless::fileSelectors()[0];
    EXPECT_EQ(asked.style, VSTGUI::CNewFileSelector::kSelectSaveFile);
    EXPECT_EQ(asked.title, "Save preset");
    EXPECT_EQ(asked.initialDirectory, ZUBPresetLibrary::userPresetFolder);
    EXPECT_EQ(asked.defaultSaveName, "Default.zub");
    ASSERT_EQ(asked.extensions.size(), 1u);
    EXPECT_EQ(asked.extensions[0], VSTGUI::CFileExtension("ZUB Preset", "zub"));
    EXPECT_EQ(asked.defaultExtension, 0);
    EXPECT_FALSE(asked.allowMultiple);

    uint8_t* image = nullptr;
    const int32_t size =
        writePresetRecord(manager->currentRecord, manager->hostBypass, manager->zoomPercent, &image);
    const std::vector<uint8_t> expected(image, image + size);
    freePresetImage(image);
    EXPECT_EQ(readFile(path).size(), 465u);
    EXPECT_EQ(readFile(path), expected);
    EXPECT_FALSE(window.hasOpenDialog());
}

TEST_F(PresetBarWindow, TheOpenDialogAnswersOneFileOrNone)
{
    ASSERT_TRUE(open());
    struct Case
    {
        std::function<void()> script;
        const char* heard;
    };
    for (const Case& c : {Case{[] { Headless::queueFileSelection({"/a/One.zub"}); }, "/a/One.zub"},
                          Case{[] {
                                   Headless::queueFileSelection({"/a/One.zub", "/a/Two.zub"});
                               },
                               "/a/One.zub"},
                          Case{[] { Headless::queueFileSelectionCancel(); }, "(none)"},
                          Case{[] { Headless::queueFileSelection({""}); }, "(none)"}}) {
        RecordingCompletion completion;
        c.script();
        EXPECT_TRUE(window.openFileDialog("Open preset", "/a", "ZUB Preset", "zub", &completion));
        EXPECT_EQ(completion.answers, std::vector<std::string>({c.heard}));
    }
    const Headless::FileSelectorRecord& asked = Headless::fileSelectors().back();
    EXPECT_EQ(asked.style, VSTGUI::CNewFileSelector::kSelectFile);
    EXPECT_EQ(asked.title, "Open preset");
    EXPECT_EQ(asked.extensions, std::vector<VSTGUI::CFileExtension>({{"ZUB Preset", "zub"}}));
    EXPECT_FALSE(asked.allowMultiple);

    // One dialog per window: a second one does not start and never answers.
    RecordingCompletion open, refused;
    Headless::queueFileSelectionHeld();
    ASSERT_TRUE(window.openFileDialog("Open preset", "/a", "ZUB Preset", "zub", &open));
    EXPECT_FALSE(window.openFileDialog("Open preset", "/a", "ZUB Preset", "zub", &refused));
    Headless::answerHeldFileSelection({"/a/Late.zub"});
    EXPECT_EQ(open.answers, std::vector<std::string>({"/a/Late.zub"}));
    EXPECT_TRUE(refused.answers.empty());
}

TEST_F(PresetBarWindow, ADialogStillOpenIsCancelledWhenTheWindowClosesOrGoes)
{
    const std::string folder = makeTempDir("presets");
    ASSERT_TRUE(open());
    pointAt(kOnSave);
    window.window()->click(kOnSave);
    ASSERT_TRUE(window.hasOpenDialog());
    window.close();
    // Answered "cancelled" before close returned: the user's late answer has nobody to reach.
    EXPECT_EQ(Headless::heldFileSelectionCount(), 0u);
    EXPECT_FALSE(Headless::answerHeldFileSelection({folder + "/Late.zub"}));
    EXPECT_TRUE(readFile(folder + "/Late.zub").empty());

    // The next opening saves as usual.
    ASSERT_TRUE(open());
    window.answerAtOnce = std::optional<std::string>(folder + "/Next.zub");
    pointAt(kOnSave);
    window.window()->click(kOnSave);
    EXPECT_EQ(readFile(folder + "/Next.zub").size(), 465u);

    // A window released by its host with a dialog open: the dialog hears the cancel while the
    // window goes, and nothing answers later.
    RecordingCompletion completion;
    {
        auto gone = Steinberg::owned(new BarWindow());
        gone->setFrameworkController(manager.get());
        ASSERT_TRUE(gone->open());
        Headless::queueFileSelectionHeld();
        ASSERT_TRUE(gone->openFileDialog("Open preset", folder.c_str(), "ZUB Preset", "zub", &completion));
    }
    EXPECT_EQ(completion.answers, std::vector<std::string>({"(none)"}));
    EXPECT_EQ(Headless::heldFileSelectionCount(), 0u);
}
