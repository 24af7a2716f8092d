// Containers, the view factory, text and menu views, the view tracker and the frame.

#include "CZUBBaseControlWrapper.h"
#include "CZUBBitmapWrapper.h"
#include "CZUBOptionMenu.h"
#include "CZUBTextEdit.h"
#include "CZUBTextLabel.h"
#include "ScriptedControl.h"
#include "TestWindow.h"
#include "ZUBAnimKnob.h"
#include "ZUBGuiGlobals.h"
#include "ZUBImageIds.h"
#include "ZUBKickButton.h"
#include "ZUBOptionMenuControl.h"
#include "ZUBTextEditControl.h"
#include "ZUBTextLabel.h"

#include "vstgui/COptionMenu.h"

#include <gtest/gtest.h>

#include <string>

using namespace zubtest;
using namespace VSTGUI;
using Quendra::CZUBViewContainerWrapper;
using Quendra::toolkitViewOf;

namespace {

// Each test gets a fresh TestWindow, opened in SetUp. ASSERT_TRUE there stops the test before its
// body runs if the window cannot open.
class ContainerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(window.open()); }

    TestWindow window;
};

// Finds a control's toolkit view through its peer. Callers dynamic_cast the result to check both
// that a view exists and that it has the expected wrapper type.
CView* viewOf(ZUBBaseControl* control)
{
    return toolkitViewOf(control->getPeer());
}

} // namespace

// For kinds 0 and 14 addControl makes no view, yet it still succeeds and records the container.
// hasControl and removeControl then answer false, and removal clears the container pointer anyway.
TEST_F(ContainerTest, KindsWithoutViewStillRecordTheContainer)
{
    CZUBViewContainerWrapper* c = window.createContainer(ZUBRect{0, 0, 100, 100});
    for (const int32_t kind : {0, 14}) {
        // The third constructor argument selects the kind that the view factory switches on.
        auto* control = new ScriptedControl(ZUBRect{0, 0, 10, 10}, 3, kind);
        EXPECT_TRUE(c->addControl(control));
        EXPECT_EQ(control->getPeer(), nullptr);
        EXPECT_EQ(control->getContainer(), c);
        EXPECT_FALSE(c->hasControl(control, true));
        EXPECT_FALSE(c->removeControl(control));
        EXPECT_EQ(control->getContainer(), nullptr);
        delete control; // never owned by a view
    }
    // Null is refused by both add and remove and gives false.
    EXPECT_FALSE(c->addControl(nullptr));
    EXPECT_FALSE(c->removeControl(nullptr));

    // The container is set by hand and addControl is never called, so this control has no peer at
    // all.
    ScriptedControl lone(ZUBRect{0, 0, 10, 10}, 3);
    lone.setContainer(c);
    // removeControl fails because there is no peer, but it still clears the container pointer. The
    // control is never left naming a container that does not hold it.
    EXPECT_FALSE(c->removeControl(&lone)); // no peer
    EXPECT_EQ(lone.getContainer(), nullptr);
}

// Each control class gets its own wrapper type. Properties set on a control carry into its view,
// whether they are set before the view exists or after.
TEST_F(ContainerTest, FactoryMakesTheViewForEachKind)
{
    CZUBViewContainerWrapper* c = window.createContainer(ZUBRect{0, 0, 300, 300});
    // The knob's rectangle {10,20,80,90} and tag 2 are checked below.
    auto* knob = new ZUBAnimKnob(ZUBRect{10, 20, 80, 90}, 2, getSharedBitmap(kBitmapLargeKnob), 301, 17);
    knob->setTooltip("Decay");
    knob->setMouseableArea(ZUBRect{15, 25, 70, 80});
    ASSERT_TRUE(c->addControl(knob));
    // dynamic_cast both finds the view and proves it is the generic control wrapper, not a text or
    // menu wrapper.
    auto* knobView = dynamic_cast<Quendra::CZUBBaseControlWrapper*>(viewOf(knob));
    ASSERT_NE(knobView, nullptr);
    EXPECT_EQ(knobView->getViewSize(), CRect(10, 20, 80, 90));
    EXPECT_EQ(knobView->getMouseableArea(), CRect(15, 25, 70, 80));
    EXPECT_EQ(knobView->getTag(), 2);
    EXPECT_EQ(knobView->getListener(), static_cast<IControlListener*>(&window));
    EXPECT_EQ(knobView->getTooltipText(), "Decay");
    // The pen point is the top-left of the view size, here (10,20).
    EXPECT_EQ(knobView->getPenPoint(), (ZUBPoint{10, 20}));
    EXPECT_EQ(knobView->getBackground(), nullptr);

    // A control keeps what it is told before it has a view (the preset bar sets its controls up
    // before it adds them), answers a press that reaches no one, and its view then shows it all.
    auto* button = new ZUBKickButton(ZUBRect{0, 0, 10, 10}, 3, nullptr);
    button->setValue(0.4);
    button->setTag(8);
    button->setTooltip("tip");
    button->setViewSize(ZUBRect{200, 10, 260, 38});
    // With no view yet, press and release are still reported as handled. The listener sees no
    // value change.
    EXPECT_EQ(button->onMouseDown(ZUBPoint{201, 11}, kZUBLeftButton), kZUBMouseHandled);
    EXPECT_EQ(button->onMouseUp(ZUBPoint{201, 11}, kZUBLeftButton), kZUBMouseHandled);
    EXPECT_TRUE(window.valueChanges.empty());
    ASSERT_TRUE(c->addControl(button));
    auto* buttonView = dynamic_cast<Quendra::CZUBBaseControlWrapper*>(viewOf(button));
    ASSERT_NE(buttonView, nullptr);
    EXPECT_EQ(buttonView->getViewSize(), CRect(200, 10, 260, 38));
    EXPECT_EQ(buttonView->getMouseableArea(), CRect(200, 10, 260, 38));
    EXPECT_EQ(buttonView->getTag(), 8);
    EXPECT_EQ(buttonView->getTooltipText(), "tip");

    // The label is built with tag 2, yet its view reports -1 and has no listener. So a label never
    // sends value changes to the window.
    auto* label = new ZUBTextLabel(ZUBRect{0, 100, 60, 114}, 2, kZUBAlignLeft);
    label->setText("25 %");
    label->setFontColour(makeZUBColour(0x000000ff));
    label->setFont(gFontEditor);
    label->setTooltip("The reverberation decay time");
    ASSERT_TRUE(c->addControl(label));
    auto* labelView = dynamic_cast<Quendra::CZUBTextLabelWrapper*>(viewOf(label));
    ASSERT_NE(labelView, nullptr);
    EXPECT_EQ(labelView->getText(), "25 %");
    EXPECT_EQ(labelView->getTag(), -1);
    EXPECT_EQ(labelView->getListener(), nullptr);
    EXPECT_EQ(labelView->getFontColor(), CColor(0, 0, 0, 255));
    // gFontEditor reaches the view as Arial at size 11.
    EXPECT_STREQ(labelView->getFont()->getName(), "Arial");
    EXPECT_DOUBLE_EQ(labelView->getFont()->getSize(), 11);
    EXPECT_EQ(labelView->getHoriAlign(), kLeftText);
    EXPECT_EQ(labelView->getTooltipText(), "The reverberation decay time");

    auto* edit = new ZUBTextEditControl(ZUBRect{0, 120, 100, 134}, 30, kZUBAlignRight);
    edit->setText("name");
    // The comparison masks out kToolkitStyleBit, a bit the view may carry on top of the style the
    // control asked for.
    edit->setStyle(kDoubleClickStyle);
    ASSERT_TRUE(c->addControl(edit));
    auto* editView = dynamic_cast<Quendra::CZUBTextEditWrapper*>(viewOf(edit));
    ASSERT_NE(editView, nullptr);
    EXPECT_TRUE(editView->getWantsFocus());
    EXPECT_EQ(editView->getText(), "name");
    EXPECT_EQ(editView->getTag(), 30);
    EXPECT_EQ(editView->getHoriAlign(), kRightText);
    EXPECT_EQ(editView->getStyle() & ~kToolkitStyleBit, kDoubleClickStyle);

    auto* menu = new ZUBOptionMenuControl(ZUBRect{0, 140, 100, 160}, 31, nullptr);
    ASSERT_TRUE(c->addControl(menu));
    auto* menuView = dynamic_cast<Quendra::CZUBOptionMenuWrapper*>(viewOf(menu));
    ASSERT_NE(menuView, nullptr);
    // Both the items-per-column count and the style are fixed defaults of the menu wrapper,
    // checked as plain values.
    EXPECT_EQ(menuView->getNbItemsPerColumn(), 32);
    EXPECT_EQ(menuView->getStyle() & ~kToolkitStyleBit, 0x318);
    EXPECT_TRUE(menuView->getWantsFocus());
    // For a menu control, the engine menu returned by getMenu is the same object as its peer.
    EXPECT_EQ(menu->getMenu(), menu->getPeer());
}

// Alignments 0, 1 and 2 map to left, centre and right. Any other value, such as 7 or -1, falls
// back to centre.
TEST_F(ContainerTest, LabelAlignmentOutsideTheTableStaysCentred)
{
    CZUBViewContainerWrapper* c = window.createContainer(ZUBRect{0, 0, 100, 100});
    struct Case
    {
        int32_t align;
        int32_t toolkit;
    };
    for (const Case k : {Case{0, kLeftText}, Case{1, kCenterText}, Case{2, kRightText}, Case{7, kCenterText},
                         Case{-1, kCenterText}}) {
        auto* label = new ZUBTextLabel(ZUBRect{0, 0, 50, 14}, 1, k.align);
        c->addControl(label);
        // Streaming k.align names the failing case in the test output.
        EXPECT_EQ(static_cast<CParamDisplay*>(viewOf(label))->getHoriAlign(), k.toolkit) << k.align;
    }
}

// With deep=true, getTagAt descends into nested containers. With deep=false it stops at them and
// answers -1.
TEST_F(ContainerTest, TagLookupDeepAndFlat)
{
    CZUBViewContainerWrapper* outer = window.createContainer(ZUBRect{0, 0, 200, 200});
    // inner sits at {50,50,150,150} in outer's coordinates. Its control at {10,10,30,30} is local
    // to inner, so point (70,70) becomes (20,20) inside inner and hits tag 6.
    CZUBViewContainerWrapper* inner = window.createContainer(ZUBRect{50, 50, 150, 150});
    ASSERT_TRUE(outer->addViewContainer(inner));
    inner->addControl(new ScriptedControl(ZUBRect{10, 10, 30, 30}, 6));
    outer->addControl(new ScriptedControl(ZUBRect{160, 160, 190, 190}, 3));
    // The label covers {0,0,40,14}, so point (10,5) hits it, but the answer is -1 because label
    // views report tag -1.
    auto* label = new ZUBTextLabel(ZUBRect{0, 0, 40, 14}, 4, 1);
    outer->addControl(label);

    EXPECT_EQ(outer->getTagAt(ZUBPoint{100, 10}, true), -1); // empty area
    EXPECT_EQ(outer->getTagAt(ZUBPoint{70, 70}, false), -1); // inside the nested container
    EXPECT_EQ(outer->getTagAt(ZUBPoint{70, 70}, true), 6);
    EXPECT_EQ(outer->getTagAt(ZUBPoint{170, 170}, false), 3);
    // (160,190) lies on the left and bottom edges of {160,160,190,190} and still counts as a hit.
    EXPECT_EQ(outer->getTagAt(ZUBPoint{160, 190}, false), 3); // edges count as inside
    EXPECT_EQ(outer->getTagAt(ZUBPoint{10, 5}, false), -1);   // a label view has no tag
    EXPECT_TRUE(outer->hasViewContainer(inner, false));
    // A null control is reported absent even with a deep search.
    EXPECT_FALSE(outer->hasControl(nullptr, true));
}

// Adding to a second container moves the control or container: it is taken out of the first, so it
// never has two parents.
TEST_F(ContainerTest, ControlsAndContainersMoveWithoutTwoParents)
{
    CZUBViewContainerWrapper* a = window.createContainer(ZUBRect{0, 0, 100, 100});
    CZUBViewContainerWrapper* b = window.createContainer(ZUBRect{0, 0, 100, 100});
    auto* control = new ScriptedControl(ZUBRect{0, 0, 10, 10}, 1);
    ASSERT_TRUE(a->addControl(control));
    CView* view = viewOf(control);
    ASSERT_TRUE(b->addControl(control)); // still in a: taken out first
    EXPECT_FALSE(a->hasControl(control, false));
    EXPECT_TRUE(b->hasControl(control, false));
    // The toolkit view is re-parented too, not only the wrapper's container pointer.
    EXPECT_EQ(view->getParentView(), b->getToolkitContainer());
    EXPECT_EQ(control->getContainer(), b);

    ASSERT_TRUE(b->removeControl(control));
    EXPECT_EQ(control->getContainer(), nullptr);
    EXPECT_EQ(view->getParentView(), nullptr);
    // Removal keeps the control's view, so adding it again reuses that same CView pointer rather
    // than making a new one.
    ASSERT_TRUE(a->addControl(control)); // the same view comes back
    EXPECT_EQ(viewOf(control), view);
    EXPECT_TRUE(a->hasControl(control, true));

    // Containers: moved the same way, never into themselves or their own children.
    CZUBViewContainerWrapper* c = window.createContainer(ZUBRect{0, 0, 50, 50});
    // c first goes into a, then moves to b. After the move, a no longer finds it even with a deep
    // search.
    ASSERT_TRUE(a->addViewContainer(c));
    ASSERT_TRUE(b->addViewContainer(c));
    EXPECT_FALSE(a->hasViewContainer(c, true));
    EXPECT_TRUE(b->hasViewContainer(c, false));
    // Cycles are refused: c cannot take b, its parent, and cannot take itself.
    EXPECT_FALSE(c->addViewContainer(b));
    EXPECT_FALSE(c->addViewContainer(c));
    // Once b is inside a, c is one level further down. a finds it only with a deep search.
    ASSERT_TRUE(a->addViewContainer(b));
    EXPECT_TRUE(a->hasViewContainer(c, true));
    EXPECT_FALSE(a->hasViewContainer(c, false));
    EXPECT_TRUE(b->removeViewContainer(c));
    // Removal answers whether c was actually a child, so a second removal fails.
    EXPECT_FALSE(b->removeViewContainer(c));
}

// Each container setter is forwarded to the toolkit container, where the tests read it back.
TEST_F(ContainerTest, ContainerOperationsReachTheToolkit)
{
    CZUBViewContainerWrapper* c = window.createContainer(ZUBRect{0, 52, 435, 379});
    EXPECT_EQ(c->getViewSize(), (ZUBRect{0, 52, 435, 379}));
    // A container counts as attached only after window.addViewContainer.
    EXPECT_FALSE(c->isAttached());
    window.addViewContainer(c);
    EXPECT_TRUE(c->isAttached());
    c->setViewSize(ZUBRect{1, 2, 3, 4});
    // setViewSize also resets the mouseable area, here to {1,2,3,4}.
    EXPECT_EQ(c->getToolkitContainer()->getMouseableArea(), CRect(1, 2, 3, 4));
    c->setBackgroundColour(makeZUBColour(0x11223344));
    // Byte order is R,G,B,A: 0x11223344 becomes (0x11,0x22,0x33,0x44).
    EXPECT_EQ(c->getToolkitContainer()->getBackgroundColor(), CColor(0x11, 0x22, 0x33, 0x44));
    c->setAlphaValue(0.5f);
    EXPECT_FLOAT_EQ(c->getToolkitContainer()->getAlphaValue(), 0.5f);
    c->setMouseEnabled(false);
    EXPECT_FALSE(c->getToolkitContainer()->getMouseEnabled());

    // The bitmap loaded by id is held only by the container afterwards: a reference count of 1.
    c->setBackgroundById(kBitmapRearPanel);
    CBitmap* background = c->getToolkitContainer()->getBackground();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getNbReference(), 1); // the container keeps the only reference
    EXPECT_DOUBLE_EQ(background->getWidth(), 435);
    // A shared bitmap is used directly. The container holds the wrapper's own toolkit bitmap,
    // checked by pointer equality.
    c->setBackground(getSharedBitmap(kBitmapFrontPanel));
    EXPECT_EQ(
        c->getToolkitContainer()->getBackground(),
        static_cast<Quendra::CZUBBitmapWrapper*>(getSharedBitmap(kBitmapFrontPanel))->getToolkitBitmap());
    // A wrapper built with id -1 has no toolkit bitmap, so setting it clears the background to
    // null.
    Quendra::CZUBBitmapWrapper empty(-1);
    c->setBackground(&empty);
    EXPECT_EQ(c->getToolkitContainer()->getBackground(), nullptr);

    // Without a toolkit container everything answers false, 0 or -1.
    CZUBViewContainerWrapper bare(&window, nullptr, &window, false);
    // This wrapper has a null toolkit container. Queries fall back to an empty rectangle, false or
    // -1, and adding a container is refused.
    EXPECT_EQ(bare.getViewSize(), ZUBRect{});
    EXPECT_FALSE(bare.addViewContainer(c));
    EXPECT_EQ(bare.getTagAt(ZUBPoint{}, true), -1);
    EXPECT_FALSE(bare.isAttached());
    bare.setBackgroundById(kBitmapRearPanel); // the new bitmap is released at once
}

// While the always-redraw flag is set, each frame idle invalidates the container again, so every
// redraw has work.
TEST_F(ContainerTest, AlwaysRedrawKeepsDrawingTheContainer)
{
    CZUBViewContainerWrapper* c = window.createContainer(ZUBRect{0, 0, 100, 100});
    c->setBackgroundColour(makeZUBColour(0x202020ff));
    window.addViewContainer(c);
    HeadlessWindow* w = window.window();
    // This first redraw flushes the initial paint, so the next call measures only new work.
    w->redraw();
    EXPECT_EQ(w->redraw(), 0); // nothing pending
    c->setAlwaysRedraw(true);
    c->setViewSize(ZUBRect{0, 0, 100, 100});
    for (int pass = 0; pass < 3; ++pass) {
        window.getZUBFrame()->idle();
        EXPECT_GT(w->redraw(), 0) << pass;
    }
    // After the flag is cleared, one idle and redraw drain the last request. A further idle then
    // leaves nothing pending.
    c->setAlwaysRedraw(false);
    window.getZUBFrame()->idle();
    w->redraw();
    window.getZUBFrame()->idle();
    EXPECT_EQ(w->redraw(), 0);
}

TEST_F(ContainerTest, OptionMenuEntriesSeparatorsAndSelection)
{
    CZUBViewContainerWrapper* c = window.createContainer(ZUBRect{0, 0, 100, 100});
    auto* control = new ZUBOptionMenuControl(ZUBRect{0, 0, 80, 20}, 40, nullptr);
    c->addControl(control);
    ZUBEngineOptionMenu* menu = control->getMenu();
    ASSERT_NE(menu, nullptr);

    // The running counter only advances when it is used.
    menu->addEntry("a", -1, kZUBMenuEntryPlain);
    menu->addEntry("b", -1, kZUBMenuEntryPlain);
    menu->addEntry("c", -1, kZUBMenuEntryPlain);
    // a, b and c take 0, 1 and 2 from the counter. "seven" goes at explicit index 7 without
    // advancing it, so d takes 3. Titles then read in index order: a,b,c,d,seven.
    menu->addEntry("seven", 7, kZUBMenuEntryPlain);
    menu->addEntry("d", -1, kZUBMenuEntryPlain);
    const char* expected[] = {"a", "b", "c", "d", "seven"};
    ASSERT_EQ(menu->getEntryCount(), 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_STREQ(menu->getEntryTitle(i), expected[i]);
    // Out-of-range indices 5 and -1 give null.
    EXPECT_EQ(menu->getEntryTitle(5), nullptr);
    EXPECT_EQ(menu->getEntryTitle(-1), nullptr);

    ASSERT_TRUE(menu->removeAllEntries());
    EXPECT_EQ(menu->getEntryCount(), 0);
    // Removing from an empty menu fails.
    EXPECT_FALSE(menu->removeEntry(0));
    menu->addEntry("a", 0, kZUBMenuEntryPlain);
    menu->addEntry("-", 1, kZUBMenuEntryPlain); // "-" always separates
    menu->addEntry("b", 2, kZUBMenuEntryPlain);
    auto* view = static_cast<COptionMenu*>(viewOf(control));
    // The separator is visible on the toolkit view at index 1, the index it was added under.
    EXPECT_TRUE(view->getEntry(1)->isSeparator());
    menu->addEntry("Title", 3, kZUBMenuEntryTitle);
    // An explicit separator entry needs no "-" title.
    menu->addEntry("", 4, kZUBMenuEntrySeparator);
    EXPECT_TRUE(view->getEntry(3)->isTitle());
    EXPECT_TRUE(view->getEntry(4)->isSeparator());
    // Removing 4 and then 3 leaves a, the separator and b.
    ASSERT_TRUE(menu->removeEntry(4));
    ASSERT_TRUE(menu->removeEntry(3));

    menu->selectEntry(2);
    EXPECT_EQ(menu->getCurrentIndex(), 2);
    EXPECT_EQ(view->getCurrentIndex(), 2);
    menu->selectEntry(1); // a separator: the value moves, the current entry does not
    EXPECT_EQ(menu->getCurrentIndex(), 1);
    // The && guards against there being no current entry at all. Either way, the view's current
    // entry is not a separator.
    EXPECT_FALSE(view->getCurrent() && view->getCurrent()->isSeparator());
    // Index 9 is beyond the three entries and is ignored; the index stays 1.
    menu->selectEntry(9);
    EXPECT_EQ(menu->getCurrentIndex(), 1);

    EXPECT_FALSE(menu->removeEntry(3));
    EXPECT_FALSE(menu->removeEntry(-1));
    EXPECT_EQ(menu->getEntryCount(), 3);
    menu->setEntryTitle("z", 2);
    // A null title is stored as an empty string. Index 8 is out of range and changes nothing.
    menu->setEntryTitle(nullptr, 0);
    menu->setEntryTitle("none", 8);
    EXPECT_STREQ(menu->getEntryTitle(2), "z");
    EXPECT_STREQ(menu->getEntryTitle(0), "");
    EXPECT_FALSE(menu->isPopupOpen());
    // A menu face offers no offscreen context.
    EXPECT_EQ(menu->createOffscreenContext(10, 10), nullptr);
}

TEST_F(ContainerTest, OptionMenuPopupReportsTheChoice)
{
    CZUBViewContainerWrapper* c = window.createContainer(ZUBRect{0, 0, 100, 100});
    window.addViewContainer(c);
    auto* control = new ZUBOptionMenuControl(ZUBRect{0, 0, 80, 20}, 40, nullptr);
    c->addControl(control);
    ZUBEngineOptionMenu* menu = control->getMenu();
    menu->addEntry("a", -1, kZUBMenuEntryPlain);
    menu->addEntry("b", -1, kZUBMenuEntryPlain);
    // Resetting clears queued choices and popups recorded by earlier tests. The reset at the end
    // keeps this test's state from leaking forward.
    Headless::reset();
    Headless::queuePopupChoice(1);
    menu->popup();
    ASSERT_EQ(Headless::popups().size(), 1u);
    // The popup uses the same 32 items per column as the menu view.
    EXPECT_EQ(Headless::popups()[0].itemsPerColumn, 32);
    ASSERT_FALSE(window.valueChanges.empty());
    // Choice 1 reaches the listener as tag 40 with value 1.0, the index as a double. It is also
    // kept as the current index.
    EXPECT_EQ(window.valueChanges.back(), (std::pair<int32_t, double>{40, 1.0}));
    EXPECT_EQ(menu->getCurrentIndex(), 1);
    Headless::reset();
}

TEST_F(ContainerTest, TextViewFaces)
{
    CZUBViewContainerWrapper* c = window.createContainer(ZUBRect{0, 0, 200, 100});
    auto* label = new ZUBTextLabel(ZUBRect{0, 0, 100, 14}, 5, 1);
    c->addControl(label);
    // A label's peer is used through the engine text-edit face, so the face setters below act on
    // the label view.
    auto* face = static_cast<ZUBEngineTextEdit*>(label->getPeer());
    auto* view = static_cast<Quendra::CZUBTextLabelWrapper*>(viewOf(label));
    // Null text reads back as an empty string.
    face->setText(nullptr);
    EXPECT_EQ(view->getText(), "");
    // Negative tags collapse to -1: -4 reads back as -1, while 12 is kept.
    face->setTag(-4);
    EXPECT_EQ(face->getTag(), -1);
    face->setTag(12);
    EXPECT_EQ(face->getTag(), 12);
    face->setStyle(kNoDrawStyle);
    EXPECT_EQ(view->getStyle() & ~kToolkitStyleBit, kNoDrawStyle);
    // A null font is ignored, and the view keeps Arial.
    face->setFont(nullptr);
    EXPECT_STREQ(view->getFont()->getName(), "Arial");
    EXPECT_FALSE(face->reservedStyle17());
    EXPECT_EQ(face->createOffscreenContext(10, 10), nullptr);
    face->notifyValueChanged(); // a label reports nothing
    EXPECT_TRUE(window.valueChanges.empty());

    // A text-edit control: typing reaches the control before the listener.
    auto* edit = new ZUBTextEditControl(ZUBRect{0, 20, 100, 34}, 30, 0);
    edit->setText("old");
    c->addControl(edit);
    // The container is attached after the edit is added and before focus is taken, so typed keys
    // reach the view through the window.
    window.addViewContainer(c);
    auto* editView = static_cast<Quendra::CZUBTextEditWrapper*>(viewOf(edit));
    static_cast<ZUBEngineTextEdit*>(edit->getPeer())->takeFocus();
    EXPECT_TRUE(editView->isEditingText());
    window.window()->typeText("!");
    // Return commits the edit. The text becomes "old!", the previous text keeps "old", the
    // listener gets tag 30, and editing ends.
    window.window()->keyDown(KeyCode{0, kVirtualKeyReturn, 0});
    EXPECT_STREQ(edit->getText(), "old!");
    EXPECT_STREQ(edit->getPreviousText(), "old");
    ASSERT_FALSE(window.valueChanges.empty());
    EXPECT_EQ(window.valueChanges.back().first, 30);
    EXPECT_FALSE(edit->isEditing());
    EXPECT_GT(window.frameInvalidations, 0);
}

// For both close orders, every ScriptedControl is freed when the window closes. This covers
// controls in attached, never-attached and detached containers, and one taken out of its
// container.
TEST(ViewTracker, ClosingTheWindowLeavesNoViewOrControlBehind)
{
    for (const bool releaseFirst : {true, false}) {
        // live counts existing ScriptedControl objects. Measuring against before keeps earlier
        // tests' objects out of the result.
        const int before = ScriptedControl::live;
        {
            TestWindow window;
            ASSERT_TRUE(window.open());
            // Attached: the front container with a control and a nested container.
            CZUBViewContainerWrapper* front = window.createContainer(ZUBRect{0, 0, 435, 327});
            window.addViewContainer(front);
            front->addControl(new ScriptedControl(ZUBRect{0, 0, 10, 10}, 1));
            CZUBViewContainerWrapper* nested = window.createContainer(ZUBRect{0, 0, 50, 50});
            front->addViewContainer(nested);
            nested->addControl(new ScriptedControl(ZUBRect{0, 0, 10, 10}, 2));
            // Never attached: the rear container with its controls and a nested container.
            CZUBViewContainerWrapper* rear = window.createContainer(ZUBRect{0, 0, 435, 327});
            rear->addControl(new ScriptedControl(ZUBRect{0, 0, 10, 10}, 13));
            CZUBViewContainerWrapper* rearNested = window.createContainer(ZUBRect{0, 0, 50, 50});
            rear->addViewContainer(rearNested);
            rearNested->addControl(new ScriptedControl(ZUBRect{0, 0, 10, 10}, 14));
            // Attached, then taken out again; and a control taken out of its container.
            CZUBViewContainerWrapper* overlay = window.createContainer(ZUBRect{0, 0, 100, 100});
            window.addViewContainer(overlay);
            overlay->addControl(new ScriptedControl(ZUBRect{0, 0, 10, 10}, 20));
            window.removeViewContainer(overlay);
            auto* removed = new ScriptedControl(ZUBRect{0, 0, 10, 10}, 21);
            front->addControl(removed);
            front->removeControl(removed);
            // The six controls here are tags 1, 2, 13, 14, 20 and 21.
            EXPECT_EQ(ScriptedControl::live, before + 6);

            window.close(releaseFirst);
        }
        EXPECT_EQ(ScriptedControl::live, before) << releaseFirst;
    }
}

// Zoom 0 and NaN are refused and leave the scale unchanged. 0.3 and 0.5 clamp up to 0.7, and 12
// clamps down to 4.0. 0.01, 0.005 and -2 are accepted but give a scale of 1.0.
TEST(Frame, ZoomIsClampedAndZeroRefused)
{
    TestWindow window(ZUBRect{0, 0, 100, 100});
    ASSERT_TRUE(window.open());
    Quendra::ZUBFrame* frame = window.getZUBFrame();
    struct Case
    {
        double request;
        bool answer;
        double scale;
    };
    // Starting at 1.5 shows that the refused cases leave the previous scale untouched.
    frame->setZoom(1.5);
    for (const Case c :
         {Case{0.0, false, 1.5}, Case{std::nan(""), false, 1.5}, Case{0.3, true, 0.7}, Case{12, true, 4.0},
          Case{0.01, true, 1.0}, Case{0.005, true, 1.0}, Case{-2, true, 1.0}, Case{0.5, true, 0.7},
          Case{2.0, true, 2.0}, Case{0.7, true, 0.7}, Case{4.0, true, 4.0}}) {
        EXPECT_EQ(frame->setZoom(c.request), c.answer) << c.request;
        EXPECT_EQ(frame->getTransform(), CGraphicsTransform::scaling(c.scale, c.scale)) << c.request;
    }
    // Zoom changes only the transform; the frame's view size stays 100 by 100.
    EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 100, 100)); // the size is the window's business
}

// The frame records pointer presence and button state from each event it receives.
TEST(Frame, RemembersPointerAndButtonsItSaw)
{
    TestWindow window(ZUBRect{0, 0, 100, 100});
    ASSERT_TRUE(window.open());
    Quendra::ZUBFrame* frame = window.getZUBFrame();
    HeadlessWindow* w = window.window();
    EXPECT_FALSE(frame->isMouseInside());
    EXPECT_EQ(frame->getMouseButtons(), 0u);
    w->mouseMoved(CPoint(10, 10), CButtonState());
    EXPECT_TRUE(frame->isMouseInside());
    EXPECT_EQ(frame->getMouseButtons(), 0u);
    // Modifiers are stored along with buttons: kLButton | kShift.
    w->mouseDown(CPoint(10, 10), CButtonState(kLButton | kShift));
    EXPECT_EQ(frame->getMouseButtons(), kLButton | kShift);
    // Each event overwrites the stored state. A move carrying only kLButton drops the shift.
    w->mouseMoved(CPoint(12, 10), CButtonState(kLButton));
    EXPECT_EQ(frame->getMouseButtons(), static_cast<uint32_t>(kLButton));
    // Mouse up clears the buttons to 0, but the pointer still counts as inside.
    w->mouseUp(CPoint(12, 10), CButtonState(kLButton));
    EXPECT_EQ(frame->getMouseButtons(), 0u);
    EXPECT_TRUE(frame->isMouseInside());
    w->mouseDown(CPoint(10, 10), CButtonState(kRButton));
    // Leaving the window clears both the inside flag and the buttons, even with the right button
    // still down.
    EXPECT_EQ(w->mouseExited(), kMouseEventHandled);
    EXPECT_FALSE(frame->isMouseInside());
    EXPECT_EQ(frame->getMouseButtons(), 0u);
}
