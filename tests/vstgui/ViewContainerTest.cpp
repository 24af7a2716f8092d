/*
 * Tests of view containers and views: how adding and removing views passes references around,
 * which view a point lands on, when views count as attached, and how presses, moves, wheel turns
 * and enter/exit notices are routed and in what coordinates. Most tests open a frame through
 * OpenFrame, add ProbeViews, drive input through its window and compare what each view recorded.
 * The last test checks the tooltip attribute's byte size and its text with and without a
 * terminating zero.
 */
#include "ToolkitTestSupport.h"

using namespace VSTGUI;
using zubtest::OpenFrame;
using zubtest::ProbeView;

namespace {

// Counts its own destruction.
class CountedView : public CView
{
public:
    // The counter lives outside the views, so several views can share one and it can be read after
    // they are gone.
    CountedView(const CRect& r, int* deaths) : CView(r), deaths(deaths) {}
    // Each destruction adds one, so the test can tell from the count which views their container
    // released.
    ~CountedView() override { ++*deaths; }
    int* deaths;
};

} // namespace

TEST(ViewContainerTest, AddTakesOverTheReferenceAndRemoveCanKeepTheView)
{
    int deaths = 0;
    auto* container = new CViewContainer(CRect(0, 0, 100, 100));
    auto* kept = new CountedView(CRect(0, 0, 10, 10), &deaths);
    auto* dropped = new CountedView(CRect(0, 0, 10, 10), &deaths);
    ASSERT_TRUE(container->addView(kept));
    ASSERT_TRUE(container->addView(dropped));
    // A new view starts with one reference, and addView keeps that count at 1: the container now
    // holds the only reference.
    EXPECT_EQ(kept->getNbReference(), 1);
    // A view cannot sit in two containers; null and the container itself are refused.
    CViewContainer other(CRect(0, 0, 1, 1));
    other.remember();
    EXPECT_FALSE(other.addView(kept));
    EXPECT_FALSE(container->addView(nullptr));
    EXPECT_FALSE(container->addView(container));

    // With false the view survives (deaths stays 0) and loses its parent; the reference the
    // container held is now the test's, and addView hands it back.
    EXPECT_TRUE(container->removeView(kept, false));
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(kept->getParentView(), nullptr);
    EXPECT_FALSE(container->removeView(kept, false)); // no longer a child
    EXPECT_TRUE(container->addView(kept));            // and can be added again

    // Releasing the container releases both children: kept, added again, and dropped, so deaths is
    // 2.
    container->forget();
    EXPECT_EQ(deaths, 2);
}

TEST(ViewContainerTest, ChildTestsAndLookupAtAPoint)
{
    auto* root = new CViewContainer(CRect(0, 0, 200, 200));
    auto* nested = new CViewContainer(CRect(50, 50, 150, 150));
    auto* inner = new ProbeView(CRect(10, 10, 20, 20)); // (60, 60)-(70, 70) in root coordinates
    auto* bottom = new ProbeView(CRect(0, 0, 100, 100));
    auto* top = new ProbeView(CRect(90, 90, 120, 120));
    root->addView(bottom);
    root->addView(nested);
    nested->addView(inner);
    // Top is added last, so it lies above bottom where they overlap around (100, 100).
    root->addView(top);

    EXPECT_TRUE(root->isChild(nested));
    // Without the deep flag only direct children count; inner is a child of nested.
    EXPECT_FALSE(root->isChild(inner));
    EXPECT_TRUE(root->isChild(inner, true));

    struct Case
    {
        CPoint where;
        uint32_t options;
        CView* expected;
    };
    const Case cases[] = {
        {{65, 65}, 0, bottom},               // not deep: the nested container is skipped
        {{65, 65}, kGetViewDeep, inner},     // deep: the control inside it
        {{60, 60}, kGetViewDeep, inner},     // its top-left edge counts
        {{100, 100}, kGetViewDeep, top},     // the top-most view wins
        {{120, 120}, kGetViewDeep, top},     // bottom-right edge
        {{140, 140}, kGetViewDeep, nullptr}, // inside the container, over no view
        {{140, 140}, kGetViewDeep | kGetViewIncludeContainers, nested},
        {{190, 10}, kGetViewDeep, nullptr}, // empty area
    };
    // The streamed point names the failing case.
    for (const Case& c : cases)
        EXPECT_EQ(root->getViewAt(c.where, c.options), c.expected) << c.where.x << "," << c.where.y;

    top->setVisible(false);
    // (110, 110) is (60, 60) in nested's coordinates (110 − 50) and outside bottom, so with top
    // hidden the root's deep lookup must agree with nested's own lookup there.
    EXPECT_EQ(root->getViewAt(CPoint(110, 110), kGetViewDeep), nested->getViewAt(CPoint(60, 60)));
    EXPECT_EQ(root->getViewAt(CPoint(110, 110), kGetViewDeep | kGetViewIncludeInvisible), top);
    root->forget();
}

TEST(ViewContainerTest, AttachedWhileInsideAnOpenFrame)
{
    auto* container = new CViewContainer(CRect(0, 0, 50, 50));
    auto* view = new ProbeView(CRect(0, 0, 10, 10));
    container->addView(view);
    EXPECT_FALSE(view->isAttached());
    {
        OpenFrame f;
        f.frame->addView(container);
        EXPECT_TRUE(container->isAttached());
        EXPECT_TRUE(view->isAttached());
        EXPECT_EQ(view->getFrame(), f.frame);
        // Taken before removeView, so removing the container from the frame does not destroy it.
        container->remember();
        f.frame->removeView(container); // the frame's reference goes, ours stays
        EXPECT_FALSE(view->isAttached());
        f.frame->addView(container);
        EXPECT_TRUE(view->isAttached());
        // Counts: 1 from new, owned by the frame; 2 after the first remember; 1 after removal;
        // still 1 once added back; 2 now; the closing frame drops its one, leaving the 1 checked
        // below, which the final forget releases.
        container->remember();
    } // closing the frame releases its views
    EXPECT_FALSE(view->isAttached());
    EXPECT_EQ(container->getNbReference(), 1);
    container->forget();
}

TEST(ViewContainerTest, PressesFallThroughUnhandledViewsAndCaptureAfterHandled)
{
    OpenFrame f(200, 200);
    auto* below = new ProbeView(CRect(0, 0, 100, 100));
    // This view answers presses as not handled, so the press falls through to below.
    auto* above = new ProbeView(CRect(0, 0, 100, 100), kBlueCColor, kMouseEventNotHandled);
    f.frame->addView(below);
    f.frame->addView(above);

    EXPECT_EQ(f.window->mouseDown(CPoint(10, 10)), kMouseEventHandled);
    EXPECT_EQ(above->events, std::vector<std::string>({"entered", "down"}));
    EXPECT_EQ(below->events, std::vector<std::string>({"down"}));
    // After a handled press the moves and the release go to the view that took it, even outside,
    // with the buttons held.
    f.window->mouseMoved(CPoint(150, 150), CButtonState(kLButton | kShift));
    // While below holds the press, moves carry the held buttons unchanged, even outside its area.
    EXPECT_EQ(below->lastButtons, CButtonState(kLButton | kShift));
    f.window->mouseUp(CPoint(150, 150));
    EXPECT_EQ(below->events, std::vector<std::string>({"down", "moved", "up"}));
    EXPECT_EQ(below->points.back(), CPoint(150, 150));

    // A press answered "handled, no more events" gets no moves and no release: moving on with the
    // button held is a hover for every view, the one that took the press too.
    above->downAnswer = kMouseEventHandledNoMoreEvents;
    below->events.clear();
    above->events.clear();
    EXPECT_EQ(f.window->mouseDown(CPoint(20, 20)), kMouseEventHandledNoMoreEvents);
    f.window->mouseMoved(CPoint(25, 20), CButtonState(kLButton | kShift));
    ASSERT_FALSE(above->events.empty());
    EXPECT_EQ(above->events.back(), "moved");
    // Only the modifier is left: the left button bit goes once no view holds the press.
    EXPECT_EQ(above->lastButtons, CButtonState(kShift));
    f.window->mouseUp(CPoint(25, 20));
    // Neither the moves nor the release reach below, which never saw this press.
    EXPECT_TRUE(below->events.empty());
}

TEST(ViewContainerTest, MovesAfterAPressNoViewTookCarryNoButtons)
{
    // The button went down on the empty frame: the views the pointer then crosses hear hovers,
    // not a drag, down to nested containers.
    OpenFrame f(200, 200);
    auto* outer = new CViewContainer(CRect(100, 0, 200, 200));
    auto* nested = new ProbeView(CRect(0, 0, 100, 100));
    outer->addView(nested);
    f.frame->addView(outer);
    // (50, 150) is left of outer (x 100 to 200), so nothing takes the press.
    EXPECT_EQ(f.window->mouseDown(CPoint(50, 150)), kMouseEventNotHandled);
    // (150, 50) is (50, 50) inside outer, within nested.
    f.window->mouseMoved(CPoint(150, 50), CButtonState(kLButton | kRButton | kControl | kAlt));
    ASSERT_EQ(nested->events, std::vector<std::string>({"entered", "moved"}));
    EXPECT_EQ(nested->lastButtons, CButtonState(kControl | kAlt));
    // The frame itself still reports every button and modifier of the move.
    EXPECT_EQ(f.frame->getCurrentMouseButtons(), CButtonState(kLButton | kRButton | kControl | kAlt));
}

TEST(ViewContainerTest, MouseSwitchAndMouseableAreaDecideWhoIsHit)
{
    OpenFrame f(200, 200);
    auto* view = new ProbeView(CRect(0, 0, 100, 100));
    // Only this square reacts: (10, 10) lies in the view but outside it, and its edge at (60, 60)
    // counts as inside.
    view->setMouseableArea(CRect(40, 40, 60, 60));
    f.frame->addView(view);
    EXPECT_EQ(f.window->mouseDown(CPoint(10, 10)), kMouseEventNotHandled);
    EXPECT_EQ(f.window->mouseDown(CPoint(60, 60)), kMouseEventHandled);
    // Released so the next press does not go to a view still holding the press.
    f.window->mouseUp(CPoint(60, 60));
    view->setMouseEnabled(false);
    // (50, 50) is inside the mouseable area, so only the disabled switch makes this press
    // unhandled.
    EXPECT_EQ(f.window->mouseDown(CPoint(50, 50)), kMouseEventNotHandled);
}

TEST(ViewContainerTest, PointsArriveInTheCoordinatesOfTheViewsContainer)
{
    OpenFrame f(300, 300);
    auto* outer = new CViewContainer(CRect(100, 50, 300, 300));
    auto* inner = new CViewContainer(CRect(20, 30, 200, 200));
    auto* view = new ProbeView(CRect(5, 5, 50, 50));
    inner->addView(view);
    outer->addView(inner);
    f.frame->addView(outer);
    // Window (130, 90) is (30, 40) in outer's children, (10, 10) in inner's.
    f.window->mouseDown(CPoint(130, 90));
    ASSERT_EQ(view->events.back(), "down");
    EXPECT_EQ(view->points.back(), CPoint(10, 10));
    // The two conversions undo each other for this view's chain of containers.
    EXPECT_EQ(view->localToFrame(CPoint(10, 10)), CPoint(130, 90));
    EXPECT_EQ(view->frameToLocal(CPoint(130, 90)), CPoint(10, 10));
}

TEST(ViewContainerTest, EnterAndExitFollowThePointer)
{
    OpenFrame f(200, 100);
    auto* left = new ProbeView(CRect(0, 0, 100, 100));
    auto* right = new ProbeView(CRect(100, 0, 200, 100));
    // The move to (150, 50) lies inside this area, so right still hears it.
    right->setMouseableArea(CRect(101, 0, 200, 100));
    f.frame->addView(left);
    f.frame->addView(right);
    f.window->mouseMoved(CPoint(50, 50));
    f.window->mouseMoved(CPoint(150, 50));
    // Leaving the window sends exited to the view last hovered.
    f.window->mouseExited();
    EXPECT_EQ(left->events, std::vector<std::string>({"entered", "moved", "exited"}));
    EXPECT_EQ(right->events, std::vector<std::string>({"entered", "moved", "exited"}));
}

TEST(ViewContainerTest, RemovingTheCapturedViewDuringItsPressIsSafe)
{
    OpenFrame f(100, 100);
    // Nothing of the view is touched after removeView, since removal can release its last
    // reference.
    class SelfRemoving : public ProbeView
    {
    public:
        using ProbeView::ProbeView;
        CMouseEventResult onMouseDown(const CPoint& where, const CButtonState& buttons) override
        {
            ProbeView::onMouseDown(where, buttons);
            getParentView()->asViewContainer()->removeView(this);
            return kMouseEventHandled;
        }
    };
    f.frame->addView(new SelfRemoving(CRect(0, 0, 50, 50)));
    EXPECT_EQ(f.window->mouseDown(CPoint(10, 10)), kMouseEventHandled);
    EXPECT_EQ(f.frame->getNbViews(), 0u);
    // The frame forgets the view that held the press, so the release finds no one.
    EXPECT_EQ(f.frame->getMouseDownView(), nullptr);
    EXPECT_EQ(f.window->mouseUp(CPoint(10, 10)), kMouseEventNotHandled);
}

TEST(ViewContainerTest, WheelGoesToTheTopMostViewThatUsesIt)
{
    OpenFrame f(100, 100);
    auto* below = new ProbeView(CRect(0, 0, 100, 100));
    auto* above = new ProbeView(CRect(0, 0, 100, 100));
    // Above declines the wheel, so it passes on to below, which uses it and makes the window's
    // call answer true.
    above->wheelAnswer = false;
    f.frame->addView(below);
    f.frame->addView(above);
    EXPECT_TRUE(f.window->wheel(CPoint(5, 5), -2.5f));
    EXPECT_EQ(above->events.back(), "wheel");
    EXPECT_EQ(below->events.back(), "wheel");
    EXPECT_FLOAT_EQ(below->lastDistance, -2.5f);
}

TEST(ViewTest, TooltipAttributeHoldsTheTextWithItsZero)
{
    CView view(CRect(0, 0, 1, 1));
    view.setTooltipText("Drag me");
    uint32_t size = 0;
    ASSERT_TRUE(view.getAttributeSize(kCViewTooltipAttribute, size));
    // Seven characters plus the terminating zero.
    EXPECT_EQ(size, 8u);
    char buffer[8];
    uint32_t got = 0;
    // Four bytes cannot hold the eight of the text.
    EXPECT_FALSE(view.getAttribute(kCViewTooltipAttribute, 4, buffer, got)); // too small
    ASSERT_TRUE(view.getAttribute(kCViewTooltipAttribute, sizeof(buffer), buffer, got));
    EXPECT_STREQ(buffer, "Drag me");
    EXPECT_EQ(view.getTooltipText(), "Drag me");
    // A block without a terminating zero still reads as text of its own length.
    view.setAttribute(kCViewTooltipAttribute, 3, "abc");
    EXPECT_EQ(view.getTooltipText(), "abc");
    // A null text removes the attribute, so asking for its size fails.
    view.setTooltipText(nullptr);
    EXPECT_FALSE(view.getAttributeSize(kCViewTooltipAttribute, size));
    EXPECT_EQ(kCViewTooltipAttribute, 0x63767474u);
}
