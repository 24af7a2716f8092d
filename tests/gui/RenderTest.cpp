// A test panel of knobs, the bypass switch, labels and a self-drawn control, drawn through the
// whole chain (engine controls, control and label views, containers, frame with its zoom) and
// compared with reference images; and knob gestures through the zoomed window.
//
// When the art or the drawing changes on purpose, regenerate the references (these and the
// product panel's, PanelRenderTest.cpp) with
//   ZUB_UPDATE_GUI_REFERENCES=1 ./gui_render_tests
// and look at the new PNG files under tests/gui/reference/ before committing them.

#include "ReferenceImage.h"
#include "ScriptedControl.h"
#include "TestWindow.h"
#include "ZUBAnimKnob.h"
#include "ZUBDrawContext.h"
#include "ZUBGuiGlobals.h"
#include "ZUBImageIds.h"
#include "ZUBOnOffButton.h"
#include "ZUBTextLabel.h"

#include "vstgui/CBitmap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace zubtest;
using namespace VSTGUI;

namespace {

constexpr ZUBRect kPanel{0, 0, 260, 140};

// The controls of the test panel, added to one container of the window.
struct TestPanel
{
    explicit TestPanel(TestWindow& window)
    {
        ZUBViewContainer* c = window.createViewContainer(kPanel);
        c->setBackgroundColour(makeZUBColour(0x1e1e1eff));
        window.addViewContainer(c);

        bypass = new ZUBOnOffButton(ZUBRect{10, 12, 74, 128}, 7, getSharedBitmap(kBitmapBypassSwitch));
        c->addControl(bypass);
        bypass->setValue(1.0);

        large = new ZUBAnimKnob(ZUBRect{90, 10, 160, 80}, 2, getSharedBitmap(kBitmapLargeKnob), 301, 17);
        large->setWheelStep(0.05);
        large->setDefaultValue(0.5);
        c->addControl(large);
        large->setValue(0.5);
        addLabel(c, ZUBRect{90, 80, 160, 94}, "50 %", kZUBAlignCentre);

        small = new ZUBAnimKnob(ZUBRect{180, 17, 235, 72}, 5, getSharedBitmap(kBitmapSmallKnob), 301, 17);
        c->addControl(small);
        small->setValue(1.0);
        addLabel(c, ZUBRect{175, 80, 240, 94}, "100 c", kZUBAlignCentre);
        addLabel(c, ZUBRect{90, 100, 170, 114}, "Harpenfold", kZUBAlignLeft);
        addLabel(c, ZUBRect{90, 116, 170, 130}, "-oo dB", kZUBAlignRight);

        auto* box = new ScriptedControl(ZUBRect{180, 100, 250, 130}, 60);
        box->onDraw = [](ZUBDrawContext* ctx) {
            ctx->setLineWidth(1);
            ctx->setFillColour(makeZUBColour(0x32588dff));
            ctx->setFrameColour(makeZUBColour(0xd0e0eec8));
            ctx->drawRoundRect(ZUBRect{181, 101, 249, 129}, kZUBDrawFilledAndStroked, 4);
            ctx->setFont(gFontPresetBar);
            ctx->setFontColour(makeZUBColour(0xf5f6f9ff));
            ctx->drawText("A/B", ZUBRect{180, 100, 250, 130}, kZUBAlignCentre);
        };
        c->addControl(box);
    }

    void addLabel(ZUBViewContainer* c, const ZUBRect& rect, const char* text, int32_t align)
    {
        auto* label = new ZUBTextLabel(rect, 2, align);
        label->setFont(gFontEditor);
        label->setFontColour(makeZUBColour(0xf0f0f0ff));
        label->setText(text);
        c->addControl(label);
    }

    ZUBOnOffButton* bypass;
    ZUBAnimKnob* large;
    ZUBAnimKnob* small;
};

std::string referencePath(int zoomPercent)
{
    char name[64];
    std::snprintf(name, sizeof name, "/panel-zoom%03d.png", zoomPercent);
    return std::string(ZUB_GUI_REFERENCE_DIR) + name;
}

} // namespace

class PanelRender : public ::testing::TestWithParam<int>
{
};

TEST_P(PanelRender, MatchesTheReferenceImage)
{
    const int zoomPercent = GetParam();
    const double zoom = zoomPercent / 100.0;
    TestWindow window(kPanel);
    ASSERT_TRUE(window.open(zoom));
    TestPanel panel(window);
    HeadlessWindow* w = window.window();
    ASSERT_NE(w, nullptr);
    window.getZUBFrame()->invalid();
    w->redraw();
    EXPECT_EQ(w->getWidth(), static_cast<int32_t>(kPanel.getWidth() * zoom));
    EXPECT_EQ(w->getHeight(), static_cast<int32_t>(kPanel.getHeight() * zoom));

    const std::string reference = referencePath(zoomPercent);
    if (updatingReferences()) {
        ASSERT_TRUE(w->writePNG(reference.c_str())) << reference;
        GTEST_SKIP() << "wrote " << reference;
    }
    expectMatchesReference(w, reference, std::to_string(zoomPercent) + " %");
}

INSTANTIATE_TEST_SUITE_P(Zooms, PanelRender, ::testing::Values(70, 100, 200, 400));

TEST(PanelGestures, KnobDragWheelAndResetThroughTheZoomedWindow)
{
    TestWindow window(kPanel);
    ASSERT_TRUE(window.open(2.0));
    TestPanel panel(window);
    HeadlessWindow* w = window.window();
    panel.large->setValue(0.0);
    // The knob's centre (125, 45) is window pixel (250, 90) at 200 %: 300 window pixels upwards
    // are 150 layout pixels, half the range.
    w->mouseDown(CPoint(250, 90), CButtonState(kLButton));
    w->mouseMoved(CPoint(250, 30), CButtonState(kLButton));
    panel.large->setValue(0.9); // automation during the drag is ignored
    w->mouseMoved(CPoint(250, -210), CButtonState(kLButton));
    w->mouseUp(CPoint(250, -210), CButtonState(kLButton));
    EXPECT_NEAR(panel.large->getValue(), 0.5, 1e-9);
    ASSERT_FALSE(window.valueChanges.empty());
    EXPECT_EQ(window.valueChanges.back().first, 2);
    EXPECT_NEAR(window.valueChanges.back().second, 0.5, 1e-6);
    EXPECT_EQ(window.hostClicks.size(), 1u);

    window.valueChanges.clear();
    EXPECT_TRUE(w->wheel(CPoint(250, 90), 1.0f));
    EXPECT_NEAR(panel.large->getValue(), 0.55, 1e-9);

    panel.large->setValue(0.9);
    window.valueChanges.clear();
    w->doubleClick(CPoint(250, 90));
    EXPECT_NEAR(panel.large->getValue(), 0.5, 1e-9);
    ASSERT_FALSE(window.valueChanges.empty());
    EXPECT_NEAR(window.valueChanges.back().second, 0.5, 1e-6);

    // The switch toggles with a click.
    window.valueChanges.clear();
    w->click(CPoint(84, 140));
    EXPECT_DOUBLE_EQ(panel.bypass->getValue(), 0.0);
    ASSERT_EQ(window.valueChanges.size(), 1u);
    EXPECT_EQ(window.valueChanges[0], (std::pair<int32_t, double>{7, 0.0}));
}

TEST(PanelGestures, DragsThatNoControlTookLeaveTheKnobsAlone)
{
    // Moves with a button held reach a control only after it took the press (answered 1). A
    // drag that starts on the background, on the switch (which wants no moves) or as the second
    // click of a knob reset must not turn a knob it passes over.
    struct Case
    {
        const char* what;
        CPoint press;
        bool doubleClick;
    };
    for (const Case c : {Case{"background", CPoint(340, 250), false}, Case{"switch", CPoint(84, 140), false},
                         Case{"knob reset", CPoint(250, 90), true}}) {
        TestWindow window(kPanel);
        ASSERT_TRUE(window.open(2.0));
        TestPanel panel(window);
        HeadlessWindow* w = window.window();
        panel.large->setValue(0.3);
        if (c.doubleClick) {
            w->click(c.press);
            w->mouseDown(c.press, CButtonState(kLButton | kDoubleClick));
        } else {
            w->mouseDown(c.press, CButtonState(kLButton));
        }
        const double before = panel.large->getValue();
        window.valueChanges.clear();
        for (const CPoint p : {CPoint(250, 88), CPoint(252, 60), CPoint(260, 40)})
            w->mouseMoved(p, CButtonState(kLButton));
        w->mouseUp(CPoint(260, 40), CButtonState(kLButton));
        EXPECT_DOUBLE_EQ(panel.large->getValue(), before) << c.what;
        EXPECT_FALSE(panel.large->isEditing()) << c.what;
        for (const auto& change : window.valueChanges) {
            EXPECT_NE(change.first, 2) << c.what;
        }
    }
}
