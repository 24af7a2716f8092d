// The product panel in its window (headless): the controls it builds, the value texts, the
// switch, resets, the flip between the faces through the notices 81 and 82, the web button, and
// repeated opening and closing (LeakSanitizer checks the ASan build).

#include "BindingWindow.h"
#include "CZUBBitmapWrapper.h"
#include "ZUBAnimKnob.h"
#include "ZUBGuiGlobals.h"
#include "ZUBHarpenfoldEditor.h"
#include "ZUBImageIds.h"
#include "ZUBIndexSpace.h"
#include "ZUBKickButton.h"
#include "ZUBOnOffButton.h"
#include "ZUBParameters.h"
#include "ZUBResource.h"
#include "ZUBSettings.h"
#include "ZUBTextLabel.h"
#include "ZUBViewContainer.h"
#include "ZUBWin32Hooks.h"

#include "vstgui/CFrame.h"
#include "vstgui/CViewContainer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace zubtest;
using namespace VSTGUI;
using Window = Steinberg::IPtr<BindingWindow>;

namespace {

// Each test gets a fresh headless binding window with the product panel open, and every shell
// request made through the win32 hooks is recorded in shellCalls as "verb file".
class Panel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Headless::reset();
        // The handler is given &shellCalls back as its context, appends "verb file" there and
        // returns 42 every time.
        zubwin32::setShellHandler(
            [](void* context, const char* verb, const char* file) -> intptr_t {
                static_cast<std::vector<std::string>*>(context)->push_back(std::string(verb) + " " + file);
                return 42;
            },
            &shellCalls);
        window = makeBindingWindow();
        ASSERT_TRUE(window->openHeadless());
        // The cast relies on the binding window's editor being the product panel.
        panel = static_cast<ZUBHarpenfoldEditor*>(window->getEditor());
        hw = window->window();
    }
    void TearDown() override
    {
        // The fixture's window reference is dropped before the hook is cleared, and the hook is
        // cleared at all because its context points into this fixture's shellCalls.
        window = nullptr;
        zubwin32::setShellHandler(nullptr, nullptr);
        // Undoes the credit a test may set (ShowsThePluginFormatsCreditLine sets the AAX one), so
        // the next fixture expects kCreditVST again.
        setPluginFormatCredit(nullptr);
    }

    std::string labelText(int32_t index) const { return panel->getValueLabel(index)->getText(); }
    // The centre of a control's rectangle in window pixels.
    static CPoint centreOf(ZUBBaseControl* control)
    {
        const ZUBRect& r = control->getViewRect();
        // The rectangle is halved in panel coordinates and then mapped to window pixels; for
        // Decay, {38, 69, 108, 139} gives the panel point (73, 104).
        return BindingWindow::atPanel((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    std::vector<std::string> shellCalls;
    Window window;
    ZUBHarpenfoldEditor* panel = nullptr;
    HeadlessWindow* hw = nullptr;
};

} // namespace

TEST_F(Panel, BuildsTheKnobsFromTheFilmStripsCellsAndTheButtonsFromTheirImages)
{
    struct Case
    {
        const char* what;
        ZUBBaseControl* control;
        ZUBRect rect;
        double resetValue;
    };
    // Rectangles are in panel coordinates; the last column is what a double-click resets to, with
    // Mix at 0.25 and Detune at 0.0 the exceptions among the knobs.
    const Case cases[] = {
        {"Output", panel->getKnob(kParamOutput), {323, 217, 393, 287}, 0.5},
        {"Mix", panel->getKnob(kParamMix), {38, 217, 108, 287}, 0.25},
        {"Decay", panel->getKnob(kParamDecay), {38, 69, 108, 139}, 0.5},
        {"Damp", panel->getKnob(kParamDamp), {323, 69, 393, 139}, 0.5},
        {"Transpose", panel->getKnob(kParamTranspose), {181, 69, 251, 139}, 0.5},
        {"Tune", panel->getKnob(kParamTune), {118, 151, 173, 206}, 0.5},
        {"Detune", panel->getKnob(kParamDetune), {261, 151, 316, 206}, 0.0},
        {"Bypass", panel->getBypassSwitch(), {186, 202, 250, 318}, 0.0},
        {"web button", panel->getWebButton(), {105, 191, 330, 211}, 0.0},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.control, nullptr) << c.what;
        EXPECT_EQ(c.control->getViewRect(), c.rect) << c.what;
        EXPECT_EQ(c.control->getDefaultValue(), c.resetValue) << c.what;
    }
    // Each knob's tag is its index, and until the host sends a value its label shows the
    // placeholder BETATEXT in the editor font.
    for (int32_t i = 0; i < ZUBHarpenfoldEditor::kNumKnobs; ++i) {
        EXPECT_EQ(panel->getKnob(i)->getTag(), i);
        EXPECT_EQ(panel->getKnob(i)->getWheelStep(), 0.05) << i;
        EXPECT_EQ(panel->getKnob(i)->getValue(), getDefaultParameterValue(i))
            << "until the first value: " << i;
        EXPECT_EQ(labelText(i), "BETATEXT") << i;
        EXPECT_EQ(panel->getValueLabel(i)->getFont(), gFontEditor) << i;
        EXPECT_EQ(panel->getValueLabel(i)->getFontColour(), makeZUBColour(0x000000ff)) << i;
    }
    EXPECT_STREQ(panel->getKnob(kParamOutput)->getTooltip(),
                 "Output:\nSets output level in the range of \xE2\x80\x93oo to +12 dB.\n");
    EXPECT_NE(std::string(panel->getWebButton()->getTooltip()).find(kMakerHomePage), std::string::npos);
    EXPECT_EQ(std::string(panel->getVersionLabel()->getText()), "v.1.10.3");
    EXPECT_EQ(panel->getVersionLabel()->getFont()->getSize(), 10);
    EXPECT_EQ(panel->getCreditLabel()->getFont()->getSize(), 13);
    EXPECT_EQ(std::string(panel->getCreditLabel()->getText()), kCreditVST);
    // The front picture is the window's background as well as the front face's.
    CBitmap* front =
        static_cast<Quendra::CZUBBitmapWrapper*>(getSharedBitmap(kBitmapFrontPanel))->getToolkitBitmap();
    // Compared by pointer: the root container's background is the very CBitmap held by the shared
    // front-panel wrapper.
    EXPECT_EQ(window->getRootContainer()->getBackground(), front);
}

TEST_F(Panel, ShowsEachValueAsItsTextUnderTheKnob)
{
    struct Case
    {
        int32_t index;
        double value;
        const char* text;
    };
    // Worked mappings these pairs fix: Tune spans -100 to 100 cents, so 0.5025 gives 0.5 c, shown
    // as 1 c; Transpose spans 24 b to 24 #, so 0.75 gives 12 #; Output 0.5 is 0.0 dB and 0.0 is
    // -oo dB; Damp 0.005 is 0.5 % and shows as 1 %.
    const Case cases[] = {
        {kParamMix, 0.25, "25 %"},       {kParamMix, 1.0, "100 %"},      {kParamDecay, 0.604, "60 %"},
        {kParamDamp, 0.005, "1 %"},      {kParamDetune, 0.0, "0 %"},     {kParamTune, 0.0, "-100 c"},
        {kParamTune, 1.0, "100 c"},      {kParamTune, 0.5, "0 c"},       {kParamTune, 0.5025, "1 c"},
        {kParamOutput, 0.5, "0.0 dB"},   {kParamOutput, 1.0, "12.0 dB"}, {kParamOutput, 0.0, "-oo dB"},
        {kParamTranspose, 1.0, "24 #"},  {kParamTranspose, 0.0, "24 b"}, {kParamTranspose, 0.5, "0"},
        {kParamTranspose, 0.75, "12 #"},
    };
    for (const Case& c : cases) {
        window->updateParameter(c.index, c.value);
        EXPECT_EQ(labelText(c.index), c.text) << c.index << " " << c.value;
        EXPECT_DOUBLE_EQ(panel->getKnob(c.index)->getValue(), c.value) << c.index;
    }
    // Labels of other knobs keep their text; values that are not numbers change nothing.
    EXPECT_EQ(labelText(kParamDamp), "1 %");
    // Not-a-number and infinity leave both the text and the knob where the last valid value, 1.0,
    // put them.
    window->updateParameter(kParamMix, std::nan(""));
    window->updateParameter(kParamMix, INFINITY);
    EXPECT_EQ(labelText(kParamMix), "100 %");
    EXPECT_DOUBLE_EQ(panel->getKnob(kParamMix)->getValue(), 1.0);
    // Values that round to zero read without a sign.
    const Case nearZero[] = {
        {kParamTune, 0.4999, "0 c"},      {kParamTune, 0.498, "0 c"},      {kParamTune, 0.4975, "-1 c"},
        {kParamOutput, 0.4999, "0.0 dB"}, {kParamOutput, 0.499, "0.0 dB"}, {kParamMix, -0.001, "0 %"},
        {kParamDecay, -0.004, "0 %"},     {kParamDamp, -0.0, "0 %"},       {kParamDetune, -0.0049, "0 %"},
        {kParamTranspose, 0.4999, "0"},
    };
    // Tune 0.4975 is -0.5 c and rounds away to -1 c, while 0.498 is -0.4 c and shows 0 c; Mix
    // -0.001 is -0.1 %, shown as 0 %, not -0 %.
    for (const Case& c : nearZero) {
        window->updateParameter(c.index, c.value);
        EXPECT_EQ(labelText(c.index), c.text) << c.index << " " << c.value;
    }
}

TEST_F(Panel, TheTextFollowsTheHostWhileTheKnobFollowsTheUsersDrag)
{
    ZUBAnimKnob* knob = panel->getKnob(kParamDecay);
    window->updateParameter(kParamDecay, 0.2);
    const CPoint at = centreOf(knob);
    hw->mouseDown(at, kLButton);
    hw->mouseMoved(CPoint(at.x, at.y - 30), kLButton); // +0.1
    window->updateParameter(kParamDecay, 0.9);         // the host's value meanwhile
    // The knob keeps the user's 0.2 + 0.1 while dragged although the host sent 0.9; only the label
    // took the host's value.
    EXPECT_NEAR(knob->getValue(), 0.3, 1e-9);
    EXPECT_EQ(labelText(kParamDecay), "90 %");
    hw->mouseUp(CPoint(at.x, at.y - 30), kLButton);
    // Releasing the mouse sends the dragged value, 0.3, as the last edit for Decay.
    ASSERT_FALSE(window->edits.empty());
    EXPECT_EQ(window->edits.back().first, kParamDecay);
    EXPECT_NEAR(window->edits.back().second, 0.3, 1e-6);
}

TEST_F(Panel, TheSwitchIsOnFromOneHalf)
{
    struct Case
    {
        double value;
        double shown;
    };
    ZUBOnOffButton* bypass = panel->getBypassSwitch();
    // Values from 0.5 up show on and those below show off; 0.49 is off and 0.5 is on.
    for (const Case c : {Case{0.49, 0.0}, Case{0.5, 1.0}, Case{1.0, 1.0}, Case{0.0, 0.0}, Case{0.75, 1.0}}) {
        window->updateParameter(kParamBypass, c.value);
        EXPECT_EQ(bypass->getValue(), c.shown) << c.value;
    }
    window->updateParameter(kParamBypass, std::nan(""));
    // NaN leaves the switch on, as the previous case 0.75 set it.
    EXPECT_EQ(bypass->getValue(), 1.0);
    window->edits.clear();
    // A click on the switch while it is on sends exactly one edit, turning bypass to 0.0.
    hw->click(centreOf(bypass));
    EXPECT_EQ(window->edits, (std::vector<std::pair<int32_t, double>>{{kParamBypass, 0.0}}));
}

TEST_F(Panel, ADoubleClickResetsAKnobAndSendsTheEdit)
{
    struct Case
    {
        int32_t index;
        double reset;
    };
    // Each knob is first set to 0.9, away from every reset value here, so a reset that did nothing
    // would fail.
    for (const Case c : {Case{kParamDecay, 0.5}, Case{kParamMix, 0.25}, Case{kParamDamp, 0.5},
                         Case{kParamDetune, 0.0}, Case{kParamTune, 0.5}, Case{kParamOutput, 0.5}}) {
        window->updateParameter(c.index, 0.9);
        window->edits.clear();
        hw->doubleClick(centreOf(panel->getKnob(c.index)));
        EXPECT_EQ(panel->getKnob(c.index)->getValue(), c.reset) << c.index;
        ASSERT_FALSE(window->edits.empty()) << c.index;
        EXPECT_EQ(window->edits.back(), (std::pair<int32_t, double>{c.index, c.reset})) << c.index;
    }
}

TEST_F(Panel, TurnsOverOnlyWhenTheNoticeComesBack)
{
    const CPoint topStrip = BindingWindow::atPanel(200, 20);
    ZUBViewContainer* rear = panel->getRearContainer();
    // Without the echo the panel asks for the rear face but stays on the front.
    window->echo = false;
    hw->click(topStrip);
    EXPECT_EQ(window->edits, (std::vector<std::pair<int32_t, double>>{{kIndexShowRearPanel, 1.0}}));
    EXPECT_EQ(panel->getPanelState(), ZUBHarpenfoldEditor::kFrontShown);
    EXPECT_FALSE(window->hasViewContainer(rear));

    // The notice 81 turns the panel over: the rear container joins the root container.
    window->updateParameter(kIndexShowRearPanel, 1.0);
    EXPECT_EQ(panel->getPanelState(), ZUBHarpenfoldEditor::kRearShown);
    EXPECT_TRUE(window->hasViewContainer(rear));
    const uint32_t children = window->getRootContainer()->getNbViews();
    window->updateParameter(kIndexShowRearPanel, 1.0); // a second 81 changes nothing
    EXPECT_EQ(window->getRootContainer()->getNbViews(), children);
    EXPECT_EQ(panel->getPanelState(), ZUBHarpenfoldEditor::kRearShown);

    // The top strip is covered by the rear face now: a click there asks for the front.
    window->edits.clear();
    hw->click(topStrip);
    EXPECT_EQ(window->edits, (std::vector<std::pair<int32_t, double>>{{kIndexShowFrontPanel, 1.0}}));
    window->updateParameter(kIndexShowFrontPanel, 1.0);
    EXPECT_EQ(panel->getPanelState(), ZUBHarpenfoldEditor::kFrontShown);
    EXPECT_FALSE(window->hasViewContainer(rear));
    window->updateParameter(kIndexShowFrontPanel, 1.0);
    EXPECT_EQ(panel->getPanelState(), ZUBHarpenfoldEditor::kFrontShown);

    // Notices and tags that are not the panel's change nothing.
    for (int32_t index : {-1, 8, 12, 13, 14, kTagHintsFlag, kIndexZoom, kIndexReloadNotice, 83})
        window->updateParameter(index, 1.0);
    // Each of the indexes above leaves the panel on the front.
    EXPECT_EQ(panel->getPanelState(), ZUBHarpenfoldEditor::kFrontShown);
    window->edits.clear();
    // 81 as a control tag sends no edit: it turns the panel only when it arrives as a notice
    // through updateParameter.
    for (int32_t tag : {-3, 8, 11, 13, 15, 81})
        panel->valueChanged(tag, 1.0);
    EXPECT_TRUE(window->edits.empty());
}

TEST_F(Panel, TheRearFacesButtonsTurnBackAndTheWebButtonOpensTheMakersPage)
{
    struct Case
    {
        const char* what;
        CPoint at;
        std::vector<std::string> shell;
    };
    const Case cases[] = {
        {"web button", BindingWindow::atPanel(217, 200), {"open " + std::string(kMakerHomePage)}},
        {"elsewhere on the rear", BindingWindow::atPanel(30, 300), {}},
        {"on the credit line", BindingWindow::atPanel(217, 300), {}},
    };
    // Each case starts from the rear; any click there asks for the front and the panel ends on the
    // front, and only the web button also makes a shell call.
    for (const Case& c : cases) {
        shellCalls.clear();
        window->updateParameter(kIndexShowRearPanel, 1.0);
        window->edits.clear();
        hw->click(c.at);
        EXPECT_EQ(window->edits, (std::vector<std::pair<int32_t, double>>{{kIndexShowFrontPanel, 1.0}}))
            << c.what;
        EXPECT_EQ(panel->getPanelState(), ZUBHarpenfoldEditor::kFrontShown) << c.what;
        EXPECT_EQ(shellCalls, c.shell) << c.what;
    }
    // The web tag opens the page in any state; on the front it asks for no face.
    window->edits.clear();
    panel->valueChanged(kTagWebLinkButton, 1.0);
    EXPECT_TRUE(window->edits.empty());
    // shellCalls was last cleared at the start of the final case, a click on the credit line that
    // made no call, so the one call counted is the one made here.
    EXPECT_EQ(shellCalls.size(), 1u);
}

TEST_F(Panel, ReopensOnTheFrontAndIgnoresValuesWhileClosed)
{
    // Closing while the rear is shown checks that the face is not carried over to the next open.
    window->updateParameter(kIndexShowRearPanel, 1.0);
    window->close();
    EXPECT_FALSE(panel->isOpen());
    for (int32_t index : {0, 4, 7, kIndexShowRearPanel, kIndexShowFrontPanel})
        window->updateParameter(index, 0.3); // a binding may keep sending: nothing happens
    window->edits.clear();
    // Control tags, the rear label and the web tag all do nothing while closed: no edit and no
    // shell call.
    for (int32_t tag : {kParamMix, kTagRearPanelLabel, kTagWebLinkButton})
        panel->valueChanged(tag, 1.0);
    EXPECT_TRUE(window->edits.empty());
    EXPECT_TRUE(shellCalls.empty());
    ASSERT_TRUE(window->openHeadless());
    EXPECT_EQ(panel->getPanelState(), ZUBHarpenfoldEditor::kFrontShown);
    EXPECT_FALSE(window->hasViewContainer(panel->getRearContainer()));
    EXPECT_EQ(labelText(kParamTranspose), "BETATEXT");
    window->edits.clear();
    // Here the click alone brings the rear face, with no updateParameter call from the test.
    window->window()->click(BindingWindow::atPanel(200, 20));
    EXPECT_EQ(panel->getPanelState(), ZUBHarpenfoldEditor::kRearShown);
}

TEST_F(Panel, ShowsThePluginFormatsCreditLine)
{
    setPluginFormatCredit(kCreditAAX);
    // The credit is read while the panel opens, so it is set before opening.
    ASSERT_TRUE(window->openHeadless()); // reopened with the AAX text
    EXPECT_EQ(std::string(panel->getCreditLabel()->getText()), kCreditAAX);
}

TEST_F(Panel, OpeningAndClosingAgainAndAgainLeavesNothingBehind)
{
    // Every cycle builds both faces, turns over, and closes on either face; what the window made
    // must all be gone at each close (LeakSanitizer checks the memory in the ASan build).
    for (int cycle = 0; cycle < 12; ++cycle) {
        // Cycles 2, 5, 8 and 11 stay on the front; the other eight close on the rear.
        if (cycle % 3 != 2)
            window->updateParameter(kIndexShowRearPanel, 1.0);
        // Every parameter gets a value of 0.1 times its index, so every label is rewritten before
        // the close.
        for (int32_t i = 0; i < kNumParameters; ++i)
            window->updateParameter(i, 0.1 * i);
        window->window()->redraw();
        window->close();
        // The views and containers the window still tracks must count zero after each close, not
        // just after the last.
        EXPECT_EQ(window->getViewTracker().getViewCount(), 0u) << cycle;
        EXPECT_EQ(window->getViewTracker().getContainerCount(), 0u) << "the panel deleted its wrappers";
        ASSERT_TRUE(window->openHeadless());
    }
}
