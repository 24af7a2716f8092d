/*
 * Drives a frame through a headless window to check its drawing, input and lifetime. OpenFrame
 * opens a frame together with its window. ProbeView counts its draws and keeps the points it
 * receives. GestureView writes its presses into a shared log. Each test adds views, feeds the
 * window mouse, redraw and resize calls, then reads pixels, pending redraw rectangles and logs
 * back. Tests that change the global immediate-dirty-redraw switch set it back to false before
 * they return, so later tests start from the same setting.
 */
#include "ToolkitTestSupport.h"

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace VSTGUI;
using zubtest::GestureView;
using zubtest::OpenFrame;
using zubtest::ProbeView;

namespace {

// Logs every beginEdit and endEdit the frame forwards as text such as "begin 4", so a test can
// compare the whole sequence of calls with one expected list.
class RecordingEditor : public VSTGUIEditorInterface
{
public:
    void beginEdit(int32_t index) override { log.push_back("begin " + std::to_string(index)); }
    void endEdit(int32_t index) override { log.push_back("end " + std::to_string(index)); }
    // Grows in call order and is never cleared, so each instance serves a single test.
    std::vector<std::string> log;
};

} // namespace

TEST(FrameTest, ZoomScalesDrawingAndUndoesItForInput)
{
    OpenFrame f(200, 100);
    auto* view = new ProbeView(CRect(10, 10, 20, 20), kRedCColor);
    f.frame->addView(view);
    f.window->redraw();
    EXPECT_EQ(f.window->getPixel(15, 15), kRedCColor);

    // At zoom 2 the frame's transform doubles coordinates, so the view's 10..20 becomes window
    // 20..40. setZoom also leaves a redraw pending.
    ASSERT_TRUE(f.frame->setZoom(2.0));
    EXPECT_TRUE(f.window->hasPendingRedraw());
    f.window->redraw();
    // The view now covers window pixels 20 to 39.
    EXPECT_EQ(f.window->getPixel(15, 15).alpha, 0);
    EXPECT_EQ(f.window->getPixel(20, 20), kRedCColor);
    EXPECT_EQ(f.window->getPixel(39, 39), kRedCColor);
    // Pixel 40 is expected to be transparent, so the zoomed right edge at 20 * 2 = 40 is not
    // filled.
    EXPECT_EQ(f.window->getPixel(40, 40).alpha, 0);

    // Window (30, 24) reaches the view as (15, 12); the pointer location reads the same way.
    f.window->mouseDown(CPoint(30, 24));
    ASSERT_FALSE(view->points.empty());
    // The view receives frame coordinates (30 / 2, 24 / 2), not coordinates relative to its own
    // origin at (10, 10), which would be (5, 2).
    EXPECT_EQ(view->points.back(), CPoint(15, 12));
    CPoint where;
    ASSERT_TRUE(f.frame->getCurrentMouseLocation(where));
    EXPECT_EQ(where, CPoint(15, 12));
    // Releases the press begun above, so the frame holds no press when the test ends.
    f.window->mouseUp(CPoint(30, 24));

    // Invalidating the view at zoom 2 asks for its zoomed area.
    f.window->redraw();
    // The redraw before this cleared anything pending, so the rectangle read below comes only from
    // invalid(): (10, 10, 20, 20) times 2 gives (20, 20, 40, 40).
    view->invalid();
    EXPECT_EQ(f.window->getPendingRect(), CRect(20, 20, 40, 40));
}

TEST(FrameTest, ZoomRejectsFactorsThatCannotScale)
{
    OpenFrame f;
    ASSERT_TRUE(f.frame->setZoom(1.5));
    // The transform is checked after every refused factor, so no single bad value may disturb the
    // 1.5 scaling set first.
    for (double z : {0.0, -1.0, double(NAN), double(INFINITY)}) {
        EXPECT_FALSE(f.frame->setZoom(z)) << z;
        EXPECT_EQ(f.frame->getTransform(), CGraphicsTransform::scaling(1.5, 1.5));
    }
}

TEST(FrameTest, FractionalZoomLeavesNoGapBetweenNeighbours)
{
    OpenFrame f(300, 100);
    f.frame->addView(new ProbeView(CRect(0, 0, 33, 50), kRedCColor));
    f.frame->addView(new ProbeView(CRect(33, 0, 66, 50), kBlueCColor));
    f.frame->setZoom(1.4987);
    f.window->redraw();
    // At 1.4987 the shared edge at x = 33 lands on about 49.46 and the right edge 66 on about
    // 98.9. Every pixel up to 97 must be fully red or blue, so rounding leaves no transparent or
    // blended column between the two views.
    for (int x = 0; x < 98; ++x) {
        const CColor c = f.window->getPixel(x, 20);
        EXPECT_TRUE(c == kRedCColor || c == kBlueCColor) << x << " " << zubtest::describe(c);
    }
}

TEST(FrameTest, RedrawPassesDrawWhatWasInvalidated)
{
    OpenFrame f(100, 100);
    auto* a = new ProbeView(CRect(0, 0, 10, 10));
    auto* b = new ProbeView(CRect(50, 50, 60, 60));
    f.frame->addView(a);
    f.frame->addView(b);
    // The first pass returns 1 and draws both views once; the second returns 0 because nothing is
    // pending.
    EXPECT_EQ(f.window->redraw(), 1);
    EXPECT_EQ(a->drawCount, 1);
    EXPECT_EQ(b->drawCount, 1);
    EXPECT_EQ(f.window->redraw(), 0);

    // Only a's area is pending, so b is not drawn again and its drawCount stays at 1.
    a->invalid();
    f.window->redraw();
    EXPECT_EQ(a->drawCount, 2);
    EXPECT_EQ(b->drawCount, 1);

    // Moving a view redraws where it was and where it is.
    a->setViewSize(CRect(80, 0, 90, 10));
    // The old place (0, 0, 10, 10) and the new place (80, 0, 90, 10) are pending as one box (0, 0,
    // 90, 10).
    EXPECT_EQ(f.window->getPendingRect(), CRect(0, 0, 90, 10));
    f.window->redraw();
    // The old place is transparent again, which shows it was part of the pass.
    EXPECT_EQ(f.window->getPixel(5, 5).alpha, 0);
    EXPECT_EQ(f.window->getPixel(85, 5), kRedCColor);

    // An invisible view asks for nothing and is not drawn.
    b->setVisible(false);
    // The redraw clears whatever setVisible left pending, so the check below sees only what
    // invalid() adds on a hidden view.
    f.window->redraw();
    b->invalid();
    EXPECT_FALSE(f.window->hasPendingRedraw());
}

TEST(FrameTest, DirtyMarksWaitForIdleUnlessRedrawIsImmediate)
{
    OpenFrame f(100, 100);
    auto* view = new ProbeView(CRect(0, 0, 10, 10));
    f.frame->addView(view);
    f.window->redraw();

    // With immediate redraw off, setDirty only marks the view. The frame's idle() then turns the
    // mark into a pending rectangle the size of the view and clears the mark.
    CView::setImmediateDirtyRedraw(false);
    view->setDirty(true);
    EXPECT_FALSE(f.window->hasPendingRedraw());
    f.frame->idle();
    EXPECT_EQ(f.window->getPendingRect(), CRect(0, 0, 10, 10));
    EXPECT_FALSE(view->isDirty());
    f.window->redraw();
    EXPECT_EQ(view->drawCount, 2);

    // With immediate redraw on, setDirty asks the window at once, and the redraw pass clears the
    // mark.
    CView::setImmediateDirtyRedraw(true);
    view->setDirty(true);
    EXPECT_TRUE(f.window->hasPendingRedraw());
    f.window->redraw();
    EXPECT_EQ(view->drawCount, 3);
    EXPECT_FALSE(view->isDirty());
    // The switch is global and outlives this test.
    CView::setImmediateDirtyRedraw(false);
}

TEST(FrameTest, DirtyMarksSetWhileDrawingBelongToTheNextPass)
{
    // Both settings of the global switch are tried, each time with a new frame and view.
    for (bool immediate : {false, true}) {
        CView::setImmediateDirtyRedraw(immediate);
        OpenFrame f(100, 100);
        auto* view = new ProbeView(CRect(0, 0, 10, 10));
        // The view marks itself dirty while it draws. The test expects that mark to cause one more
        // pass, not a second draw in the same pass.
        view->redirtyWhileDrawing = true;
        f.frame->addView(view);
        EXPECT_EQ(f.window->redraw(), 1);
        EXPECT_EQ(view->drawCount, 1) << "drawn once per pass";
        EXPECT_TRUE(f.window->hasPendingRedraw()) << "the mark made while drawing waits";
        EXPECT_EQ(f.window->redraw(), 1);
        EXPECT_EQ(view->drawCount, 2);
        // Once the view stops marking itself, the third pass leaves nothing pending.
        view->redirtyWhileDrawing = false;
        f.window->redraw();
        EXPECT_EQ(view->drawCount, 3);
        EXPECT_FALSE(f.window->hasPendingRedraw());
    }
    CView::setImmediateDirtyRedraw(false);
}

TEST(FrameTest, ContainersClipTheirChildrenAndApplyOpacity)
{
    OpenFrame f(100, 100);
    auto* container = new CViewContainer(CRect(10, 10, 30, 30));
    container->setBackgroundColor(kBlueCColor);
    container->addView(new ProbeView(CRect(10, 10, 60, 60), kRedCColor)); // reaches beyond the container
    f.frame->addView(container);
    f.frame->setBackgroundColor(kBlackCColor);
    f.window->redraw();
    // The child is placed in container coordinates, so it starts at frame 20. (15, 15) therefore
    // shows the container's blue, and (35, 35) lies outside the container's 10..30, where the
    // child's reach to 70 is cut off.
    EXPECT_EQ(f.window->getPixel(15, 15), kBlueCColor);
    EXPECT_EQ(f.window->getPixel(25, 25), kRedCColor);
    EXPECT_EQ(f.window->getPixel(35, 35), kBlackCColor);

    // Red 255 at half opacity over the black frame background gives about 127.5, hence 128 within
    // 2. Alpha stays 255 because the black underneath is opaque.
    container->setAlphaValue(0.5f);
    f.window->redraw();
    const CColor mixed = f.window->getPixel(25, 25);
    EXPECT_NEAR(mixed.red, 128, 2);
    EXPECT_EQ(mixed.alpha, 255);
}

TEST(FrameTest, CloseReleasesEveryViewAndTheFrame)
{
    int deaths = 0;
    // Counted adds one to the shared counter in its destructor, so deaths tells how many views
    // close() destroyed.
    struct Counted : CView
    {
        Counted(int* d) : CView(CRect(0, 0, 5, 5)), d(d) {}
        ~Counted() override { ++*d; }
        int* d;
    };
    // The frame is built by hand, not through OpenFrame, so the test controls its references and
    // when it closes.
    auto* frame = new CFrame(CRect(0, 0, 50, 50), nullptr);
    ASSERT_TRUE(frame->open(nullptr, kPlatformHeadless));
    EXPECT_FALSE(frame->open(nullptr, kPlatformHeadless)) << "already open";
    auto* container = new CViewContainer(CRect(0, 0, 20, 20));
    container->addView(new Counted(&deaths));
    frame->addView(container);
    frame->addView(new Counted(&deaths));
    frame->remember(); // someone else still holds the frame
    frame->close();
    // Both Counted views are destroyed, the one nested in the container as well as the direct
    // child. The frame itself survives, holding only the reference remember() added.
    EXPECT_EQ(deaths, 2);
    EXPECT_FALSE(frame->isOpen());
    EXPECT_EQ(frame->getNbReference(), 1);
    // Drops that last reference.
    frame->forget();
}

TEST(FrameTest, PlatformSideReportsButtonsAndShowsTooltips)
{
    OpenFrame f(100, 100);
    IPlatformFrame* platform = f.frame->getPlatformFrame();
    ASSERT_NE(platform, nullptr);
    // The platform side returns the headless window itself as its representation.
    EXPECT_EQ(platform->getPlatformRepresentation(), f.window);

    f.window->mouseDown(CPoint(5, 5), CButtonState(kLButton | kShift));
    // While the press lasts, the frame reports its button together with its modifier. The release
    // removes kLButton and keeps kShift.
    EXPECT_EQ(f.frame->getCurrentMouseButtons().state, uint32_t(kLButton | kShift));
    f.window->mouseUp(CPoint(5, 5), CButtonState(kLButton | kShift));
    EXPECT_EQ(f.frame->getCurrentMouseButtons().state, uint32_t(kShift));
    f.window->setSystemButtons(kRButton); // held while coming in from outside
    EXPECT_EQ(f.frame->getCurrentMouseButtons().state, uint32_t(kRButton));

    platform->showTooltip(CRect(10, 20, 35, 35), "Hint");
    EXPECT_TRUE(f.window->isTooltipVisible());
    EXPECT_EQ(f.window->getTooltipText(), "Hint");
    EXPECT_EQ(f.window->getTooltipRect(), CRect(10, 20, 35, 35));
    f.window->mouseExited(); // leaving the window hides it
    EXPECT_FALSE(f.window->isTooltipVisible());
    // Leaving the window also drops the button state to 0, including the kRButton set above.
    EXPECT_EQ(f.frame->getCurrentMouseButtons().state, 0u);
}

TEST(FrameTest, ThePointerShapeReachesTheWindowOnlyWhenItChangesAndOutlivesAReopening)
{
    OpenFrame f(100, 100);
    EXPECT_EQ(f.window->getCursor(), kCursorDefault);
    EXPECT_EQ(f.window->getCursorChangeCount(), 0u) << "a new window keeps the parent's pointer";
    f.frame->setCursor(kCursorNWSESize);
    f.frame->setCursor(kCursorNWSESize); // asked again on every tick: the window hears it once
    EXPECT_EQ(f.window->getCursor(), kCursorNWSESize);
    EXPECT_EQ(f.window->getCursorChangeCount(), 1u);
    f.frame->setCursor(kCursorDefault);
    EXPECT_EQ(f.window->getCursor(), kCursorDefault);
    // Going back to the default is a change too, so the count reaches 2.
    EXPECT_EQ(f.window->getCursorChangeCount(), 2u);

    // Asked for before the window opens: the window takes it as it opens.
    auto* frame = new CFrame(CRect(0, 0, 50, 50), nullptr);
    frame->setCursor(kCursorNWSESize);
    ASSERT_TRUE(frame->open(nullptr, kPlatformHeadless));
    // The frame kept the shape asked for while it was closed and passes it to the window as it
    // opens.
    EXPECT_EQ(frame->getCursor(), kCursorNWSESize);
    EXPECT_EQ(Headless::windowOf(frame)->getCursor(), kCursorNWSESize);
    frame->close();
}

TEST(FrameTest, ResizingTheWindowRedrawsItWhole)
{
    OpenFrame f(100, 50);
    f.window->redraw();
    // setSize succeeds, and the whole new area is pending, not only the strip that was added.
    ASSERT_TRUE(f.frame->setSize(150, 80));
    EXPECT_EQ(f.frame->getViewSize(), CRect(0, 0, 150, 80));
    EXPECT_EQ(f.window->getWidth(), 150);
    EXPECT_EQ(f.window->getPendingRect(), CRect(0, 0, 150, 80));
}

// A size the frame must not take (above the maximum its owner set, not a size at all) or that its
// window cannot take (no image that large) changes nothing: the frame and its window keep theirs.
TEST(FrameTest, ASizeRefusedByTheFrameOrItsWindowChangesNothing)
{
    const CCoord kNaN = std::nan("");
    const CCoord kInfinity = HUGE_VAL;
    struct Case
    {
        CPoint maximum; // 0: none
        CCoord width, height;
        // Whether setSize should succeed. When it fails, the frame and its window keep the opening
        // size of 100 x 50.
        bool taken;
    };
    // With a maximum of (300, 200), a size one unit too wide or too tall is refused. Without a
    // maximum, 2000 x 1000 is taken, while 40000, 1e12, infinity, NaN and -1 are refused.
    const Case cases[] = {
        {{300, 200}, 300, 200, true},    {{300, 200}, 301, 200, false},
        {{300, 200}, 300, 201, false},   {{300, 200}, 20000, 20000, false},
        {{}, 2000, 1000, true},          {{}, 40000, 100, false},
        {{}, 100, 1e12, false},          {{}, kInfinity, 100, false},
        {{}, kNaN, 100, false},          {{}, -1, 100, false},
        {{300, 200}, kNaN, kNaN, false},
    };
    for (const Case& c : cases) {
        OpenFrame f(100, 50);
        f.frame->setMaximumSize(c.maximum);
        f.window->redraw();
        EXPECT_EQ(f.frame->setSize(c.width, c.height), c.taken) << c.width << " x " << c.height;
        const CRect expected = c.taken ? CRect(0, 0, c.width, c.height) : CRect(0, 0, 100, 50);
        EXPECT_EQ(f.frame->getViewSize(), expected) << c.width << " x " << c.height;
        // The window reports whole pixels, so the expected size is compared as int32_t.
        EXPECT_EQ(f.window->getWidth(), int32_t(expected.getWidth())) << c.width << " x " << c.height;
        EXPECT_EQ(f.window->getHeight(), int32_t(expected.getHeight()));
        // The same through the view size.
        f.frame->setViewSize(CRect(0, 0, 100, 50));
        // Whether setViewSize took the size is judged only by the sizes read back.
        f.frame->setViewSize(CRect(0, 0, c.width, c.height));
        EXPECT_EQ(f.frame->getViewSize(), expected) << c.width << " x " << c.height;
        EXPECT_EQ(f.window->getWidth(), int32_t(expected.getWidth()));
    }
}

TEST(FrameTest, ControlEditsReachTheEditorAndTheListener)
{
    // Logs every listener callback in call order, so the whole sequence is compared at once.
    struct Listener : IControlListener
    {
        void valueChanged(CControl* c) override { log.push_back("value " + std::to_string(c->getValue())); }
        void controlBeginEdit(CControl*) override { log.push_back("begin"); }
        void controlEndEdit(CControl*) override { log.push_back("end"); }
        void controlTagWillChange(CControl* c) override
        {
            log.push_back("will " + std::to_string(c->getTag()));
        }
        void controlTagDidChange(CControl* c) override
        {
            log.push_back("did " + std::to_string(c->getTag()));
        }
        std::vector<std::string> log;
    } listener;
    RecordingEditor editor;
    // The editor passed to OpenFrame hears the begin and end of the edit with the control's tag 4.
    OpenFrame f(100, 100, &editor);
    auto* control = new CControl(CRect(0, 0, 10, 10), &listener, 4);
    f.frame->addView(control);
    control->beginEdit();
    // 1.7 is clamped to the maximum, so valueChanged logs "value 1.000000", std::to_string's six
    // decimals.
    control->setValue(1.7f);
    control->valueChanged();
    control->endEdit();
    // The tag change reaches the listener as "will" with the old tag 4 and "did" with the new tag
    // 9. The editor log shows nothing of it.
    control->setTag(9);
    EXPECT_EQ(listener.log, std::vector<std::string>({"begin", "value 1.000000", "end", "will 4", "did 9"}));
    EXPECT_EQ(editor.log, std::vector<std::string>({"begin 4", "end 4"}));
    // endEdit balances beginEdit, so no edit remains open.
    EXPECT_FALSE(control->isEditing());
}

// Every press a view takes ends once, by its release or, when the release will not come, by a
// cancel: the window lost the pointer, another button came down, a new press came first, or the
// frame closed. After the end nothing of that press reaches the view.
TEST(FrameTest, APressEndsOnceWhateverCutsItShort)
{
    // a lies inside view "a" at frame 0..30, which sits in a container at the origin. b lies
    // inside view "b" at 50..80.
    const CPoint a(15, 15), b(65, 15);
    struct Case
    {
        const char* what;
        // Runs after a press and a drag on a, and must end that press exactly once.
        std::function<void(OpenFrame&)> interrupt;
        // The expected log, each entry the view's name followed by the event.
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"its release", [a](OpenFrame& f) { f.window->mouseUp(a); }, {"a down", "a drag", "a up"}},
        {"the window loses the pointer",
         [a](OpenFrame& f) {
             f.window->mouseCancelled();
             // The drag and the release after the cancel must not reach a, so a's log ends with
             // its cancel.
             f.window->mouseMoved(a, kLButton);
             f.window->mouseUp(a);
         },
         {"a down", "a drag", "a cancel"}},
        {"a second button over another view",
         [b](OpenFrame& f) {
             // A second button held together with the left one, over b, cancels a's press. b then
             // gets its own down and up.
             f.window->mouseDown(b, kLButton | kRButton);
             f.window->mouseUp(b, kRButton);
         },
         {"a down", "a drag", "a cancel", "b down", "b up"}},
        {"a new press before the release came",
         [a](OpenFrame& f) {
             // A new press on a without a release in between cancels the old press before the new
             // one starts.
             f.window->mouseDown(a);
             f.window->mouseUp(a);
         },
         {"a down", "a drag", "a cancel", "a down", "a up"}},
        {"the frame closes",
         [](OpenFrame& f) {
             f.frame->close();
             // Cleared so the check after the interrupt skips the closed frame.
             f.frame = nullptr;
         },
         {"a down", "a drag", "a cancel"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        OpenFrame f(100, 50);
        // The first view inside a container, as a panel's controls are.
        auto* container = new CViewContainer(CRect(0, 0, 50, 50));
        container->addView(new GestureView(CRect(0, 0, 30, 30), "a", log));
        f.frame->addView(container);
        f.frame->addView(new GestureView(CRect(50, 0, 80, 30), "b", log));
        f.window->mouseDown(a);
        // Moves 5 units right with the left button held, which gives the "a drag" entry every case
        // expects.
        f.window->mouseMoved(CPoint(a.x + 5, a.y), kLButton);
        c.interrupt(f);
        EXPECT_EQ(log, c.log) << c.what;
        if (f.frame) {
            // However the press ended, the frame keeps no view as the target of a press.
            EXPECT_EQ(f.frame->getMouseDownView(), nullptr) << c.what;
        }
    }
}

TEST(ControlTest, ValueIsClampedToItsRange)
{
    CControl control(CRect(0, 0, 1, 1));
    control.remember();
    const std::pair<float, float> cases[] = {
        {0.25f, 0.25f}, {1.7f, 1.f}, {-3.f, 0.f}, {NAN, 0.f}, {INFINITY, 1.f}};
    for (auto [in, out] : cases) {
        control.setValue(in);
        EXPECT_EQ(control.getValue(), out) << in;
    }
    control.setMin(-1.f);
    control.setMax(3.f);
    // Normalized 0.5 on the range -1..3 gives -1 + 0.5 * 4 = 1.
    control.setValueNormalized(0.5f);
    EXPECT_FLOAT_EQ(control.getValue(), 1.f);
}
