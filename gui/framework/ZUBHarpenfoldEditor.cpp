#include "ZUBHarpenfoldEditor.h"

#include "ZUBAnimKnob.h"
#include "ZUBEngineView.h"
#include "ZUBGuiGlobals.h"
#include "ZUBImageIds.h"
#include "ZUBIndexSpace.h"
#include "ZUBKickButton.h"
#include "ZUBMasterGraphicalEngine.h"
#include "ZUBOnOffButton.h"
#include "ZUBParameters.h"
#include "ZUBResource.h"
#include "ZUBSettings.h"
#include "ZUBTextLabel.h"
#include "ZUBViewContainer.h"

#include <cmath>
#include <cstdio>

namespace {

const char* gPluginFormatCredit = kCreditVST;

// Film strips: 301 frames down 17 columns of 18 rows.
constexpr int32_t kKnobFrames = 301;
constexpr int32_t kKnobColumns = 17;
constexpr int32_t kKnobRows = 18;
constexpr double kKnobWheelStep = 0.05; // 20 notches from end to end

constexpr ZUBColour kValueTextColour = makeZUBColour(0x000000ff);
constexpr ZUBColour kRearTextColour = makeZUBColour(0xf0f0f0ff);

// One knob of the front panel with the value label under it, in the order they are added.
struct KnobLayout
{
    int32_t tag;
    int32_t strip; // image id of the film strip
    double x;
    double y;
    ZUBRect labelRect;
    double resetValue;
    const char* tooltip;
    const char* labelTooltip;
};

// The value labels lie 14 pixels high under their knobs' row; the small knobs' labels overlap the
// knobs' bottom two pixels.
constexpr KnobLayout kKnobLayout[ZUBHarpenfoldEditor::kNumKnobs] = {
    {kParamTune,
     kBitmapSmallKnob,
     118,
     151,
     {115, 204, 178, 218},
     0.5,
     "Tune:\nTunes a string system by -100 to +100 cents.\n",
     "The tune of a string system"},
    {kParamDetune,
     kBitmapSmallKnob,
     261,
     151,
     {258, 204, 321, 218},
     0.0,
     "Detune:\nDetunes a string system.\n",
     "The Detun of a string system"},
    // Decay and Damp reset to 0.5, while the parameter default of both is 0.25.
    {kParamDecay,
     kBitmapLargeKnob,
     38,
     69,
     {45, 139, 108, 153},
     0.5,
     "Decay:\nSets the reverberation decay time.\n",
     "The reverberation decay time"},
    {kParamDamp,
     kBitmapLargeKnob,
     323,
     69,
     {329, 139, 392, 153},
     0.5,
     "Damp:\nSets the damping factor for high frequencies.\n",
     "The damping factor for high frequencies"},
    {kParamOutput,
     kBitmapLargeKnob,
     323,
     217,
     {329, 287, 392, 301},
     0.5,
     "Output:\nSets output level in the range of \xE2\x80\x93oo to +12 dB.\n",
     "The output level"},
    {kParamMix,
     kBitmapLargeKnob,
     38,
     217,
     {46, 287, 109, 301},
     0.25,
     "Mix:\nSets the ratio between a dry and effected signal.\n",
     "The ratio between a dry and effected signal"},
    {kParamTranspose,
     kBitmapLargeKnob,
     181,
     69,
     {186, 139, 249, 153},
     0.5,
     "Transpose:\nSets the transposition for a string system.\n",
     "The transposition for a string system"},
};

constexpr double kBypassX = 186;
constexpr double kBypassY = 202;
constexpr ZUBRect kFrontLabelStrip{0, 0, 435, 42};
constexpr ZUBRect kVersionRect{321, 110, 446, 126}; // reaches past the panel; the toolkit clips it
constexpr ZUBRect kCreditRect{106, 292, 331, 308};
constexpr double kWebButtonX = 105;
constexpr double kWebButtonY = 191;

void redraw(ZUBBaseControl* control)
{
    if (ZUBEngineView* peer = control->getPeer())
        peer->invalidate();
}

} // namespace

void setPluginFormatCredit(const char* text)
{
    gPluginFormatCredit = text ? text : kCreditVST;
}

const char* getPluginFormatCredit()
{
    return gPluginFormatCredit;
}

ZUBHarpenfoldEditor::ZUBHarpenfoldEditor(ZUBMasterGraphicalEngine* engine, const ZUBRect& size)
    : ZUBBaseEditor(engine, size)
{
}

ZUBHarpenfoldEditor::~ZUBHarpenfoldEditor()
{
    close();
}

ZUBAnimKnob* ZUBHarpenfoldEditor::getKnob(int32_t index) const
{
    return index >= 0 && index < kNumKnobs ? knobs[index] : nullptr;
}

ZUBTextLabel* ZUBHarpenfoldEditor::getValueLabel(int32_t index) const
{
    return index >= 0 && index < kNumKnobs ? valueLabels[index] : nullptr;
}

void ZUBHarpenfoldEditor::formatValueText(int32_t index, double value, char* out)
{
    char number[kParameterValueTextBytes] = "";
    switch (index) {
    case kParamOutput:
    case kParamTranspose:
        formatParameterValue(index, value, number);
        break;
    case kParamTune:
        // Whole cents and percentages here; the hosts' texts show one decimal.
        formatDisplayNumber(static_cast<float>((value - 0.5) * 200.0), 0, number);
        break;
    default:
        formatDisplayNumber(static_cast<float>(value * 100.0), 0, number);
        break;
    }
    char unit[kParameterUnitBytes] = "";
    getParameterUnit(index, unit);
    std::snprintf(out, kValueTextBytes, "%s%.7s", number, unit);
}

void ZUBHarpenfoldEditor::open()
{
    if (isOpen())
        close();
    // The panel's own fonts: each label keeps a reference of its own; the panel lets go of its
    // creation references when it is built.
    ZUBFont* creditFont = createZUBFont("Arial", 13);
    ZUBFont* versionFont = createZUBFont("Arial", 10);
    panelState = kFrontShown;
    ZUBBitmap* frontBackground = getSharedBitmap(kBitmapFrontPanel);
    ZUBBitmap* rearBackground = getSharedBitmap(kBitmapRearPanel);
    // The window's own background is the front picture too. The opaque face containers cover it
    // wherever they are, so the toolkit leaves it out of their redraws: it costs nothing there.
    if (engine && frontBackground)
        engine->setBackground(frontBackground);
    if (engine) {
        frontContainer = engine->createViewContainer(size);
        if (frontContainer) {
            if (frontBackground)
                frontContainer->setBackground(frontBackground);
            engine->addViewContainer(frontContainer);
        }
        // Not attached: shown when the rear face is asked for (81).
        rearContainer = engine->createViewContainer(size);
        if (rearContainer && rearBackground)
            rearContainer->setBackground(rearBackground);
    }
    if (rearContainer)
        buildRearPanel(versionFont, creditFont);
    if (frontContainer)
        buildFrontPanel();
    if (creditFont)
        creditFont->forget();
    if (versionFont)
        versionFont->forget();
}

void ZUBHarpenfoldEditor::buildRearPanel(ZUBFont* versionFont, ZUBFont* creditFont)
{
    // Later controls lie on top: the labels and the web button cover the whole-panel button.
    rearButton =
        new ZUBKickButton(ZUBRect{0, 0, size.getWidth(), size.getHeight()}, kTagFrontPanelButton, nullptr);
    rearButton->setTooltip("Click to open the Front Panel");
    rearContainer->addControl(rearButton);

    versionLabel = new ZUBTextLabel(kVersionRect, kTagFrontPanelButton, kZUBAlignLeft);
    versionLabel->setText(kPanelVersionText);
    versionLabel->setFontColour(kRearTextColour);
    versionLabel->setFont(versionFont);
    rearContainer->addControl(versionLabel);

    if (ZUBBitmap* image = getSharedBitmap(kBitmapWebButton)) {
        // Three states of the image's width and a third of its height.
        const ZUBRect rect{kWebButtonX, kWebButtonY, kWebButtonX + image->getWidth(),
                           kWebButtonY + image->getHeight() / 3.0};
        webButton = new ZUBKickButton(rect, kTagWebLinkButton, image);
        char tooltip[160];
        std::snprintf(tooltip, sizeof tooltip, "Click to visit our web site:\n%s\n", kMakerHomePage);
        webButton->setTooltip(tooltip);
        rearContainer->addControl(webButton);
    }

    creditLabel = new ZUBTextLabel(kCreditRect, kTagFrontPanelButton, kZUBAlignCentre);
    creditLabel->setText(gPluginFormatCredit);
    creditLabel->setFontColour(kRearTextColour);
    creditLabel->setFont(creditFont);
    rearContainer->addControl(creditLabel);
}

void ZUBHarpenfoldEditor::buildFrontPanel()
{
    if (ZUBBitmap* image = getSharedBitmap(kBitmapBypassSwitch)) {
        // Off above on: the switch is the image's width and half its height.
        const ZUBRect rect{kBypassX, kBypassY, kBypassX + image->getWidth(),
                           kBypassY + image->getHeight() / 2.0};
        bypassSwitch = new ZUBOnOffButton(rect, kParamBypass, image);
        bypassSwitch->setTooltip("Bypass:\nTurns the reverberator into bypass mode.\n");
        bypassSwitch->setDefaultValue(getDefaultParameterValue(kParamBypass));
        frontContainer->addControl(bypassSwitch);
    }
    for (int32_t i = 0; i < kNumKnobs; ++i)
        addKnob(i);
    // Last, so the top strip takes the clicks over the art's label.
    frontLabelButton = new ZUBKickButton(kFrontLabelStrip, kTagRearPanelLabel, nullptr);
    frontLabelButton->setTooltip("Click on the label to open the Rear Panel");
    frontContainer->addControl(frontLabelButton);
}

void ZUBHarpenfoldEditor::addKnob(int32_t knobIndex)
{
    const KnobLayout& layout = kKnobLayout[knobIndex];
    ZUBBitmap* strip = getSharedBitmap(layout.strip);
    if (!strip)
        return; // a missing strip leaves out its knobs and their labels
    const double cellWidth = strip->getWidth() / kKnobColumns;
    const double cellHeight = strip->getHeight() / kKnobRows;
    const ZUBRect rect{layout.x, layout.y, layout.x + cellWidth, layout.y + cellHeight};
    auto* knob = new ZUBAnimKnob(rect, layout.tag, strip, kKnobFrames, kKnobColumns);
    knob->setTooltip(layout.tooltip);
    knob->setDefaultValue(layout.resetValue);
    knob->setWheelStep(kKnobWheelStep);
    frontContainer->addControl(knob);
    knobs[layout.tag] = knob;

    auto* label = new ZUBTextLabel(layout.labelRect, layout.tag, kZUBAlignCentre);
    label->setText("BETATEXT");
    label->setFontColour(kValueTextColour);
    label->setFont(gFontEditor);
    label->setTooltip(layout.labelTooltip);
    frontContainer->addControl(label);
    valueLabels[layout.tag] = label;
}

void ZUBHarpenfoldEditor::close()
{
    // The views own the controls and the window releases the toolkit containers; the wrappers
    // the engine handed out are the panel's.
    delete frontContainer;
    delete rearContainer;
    frontContainer = nullptr;
    rearContainer = nullptr;
    bypassSwitch = nullptr;
    for (int32_t i = 0; i < kNumKnobs; ++i) {
        knobs[i] = nullptr;
        valueLabels[i] = nullptr;
    }
    frontLabelButton = nullptr;
    rearButton = nullptr;
    versionLabel = nullptr;
    creditLabel = nullptr;
    webButton = nullptr;
}

void ZUBHarpenfoldEditor::updateParameter(int32_t index, double value)
{
    if (index >= 0 && index < kNumKnobs) {
        ZUBAnimKnob* knob = knobs[index];
        ZUBTextLabel* label = valueLabels[index];
        if (!knob || !label || !std::isfinite(value))
            return;
        knob->setValue(value); // ignored while the user drags it
        redraw(knob);
        // The text follows the incoming value even during a drag.
        char text[kValueTextBytes];
        formatValueText(index, value, text);
        label->setText(text);
        redraw(label);
    } else if (index == kParamBypass) {
        if (!bypassSwitch || !std::isfinite(value))
            return;
        bypassSwitch->setValue(isSwitchOn(value) ? 1.0 : 0.0);
        redraw(bypassSwitch);
    } else if (index == kIndexShowRearPanel) {
        if (engine && frontContainer && rearContainer && panelState != kRearShown) {
            engine->addViewContainer(rearContainer); // covers the front
            panelState = kRearShown;
        }
    } else if (index == kIndexShowFrontPanel) {
        if (engine && frontContainer && rearContainer && panelState == kRearShown) {
            engine->removeViewContainer(rearContainer);
            panelState = kFrontShown;
        }
    }
}

void ZUBHarpenfoldEditor::valueChanged(int32_t tag, double value)
{
    if (!isOpen())
        return; // no controls: nothing can have changed
    // Kick buttons (12 to 14) report their press only; their value is not looked at.
    if (tag >= 0 && tag < kNumParameters) {
        if (engine)
            engine->editParameter(tag, value);
    } else if (tag == kTagRearPanelLabel) {
        if (engine && panelState == kFrontShown)
            engine->editParameter(kIndexShowRearPanel, 1.0);
    } else if (tag == kTagFrontPanelButton) {
        if (engine && panelState == kRearShown)
            engine->editParameter(kIndexShowFrontPanel, 1.0);
    } else if (tag == kTagWebLinkButton) {
        if (engine && panelState == kRearShown)
            engine->editParameter(kIndexShowFrontPanel, 1.0);
        openWebLink(nullptr);
    }
}

void ZUBHarpenfoldEditor::onIdleMouseState(uint32_t)
{
}
