#include "ZUBPresetBarEditor.h"

#include "PresetBarArrowControls.h"
#include "PresetBarBasicControl.h"
#include "PresetBarConfigMenu.h"
#include "PresetBarPresetMenu.h"
#include "PresetBarScaleOptionMenu.h"
#include "PresetBarSetupControls.h"
#include "ZUBConfigMenuControls.h"
#include "ZUBDebugCheck.h"
#include "ZUBEngineView.h"
#include "ZUBGuiGlobals.h"
#include "ZUBIndexSpace.h"
#include "ZUBKickButton.h"
#include "ZUBMasterGraphicalEngine.h"
#include "ZUBPresetClipboard.h"
#include "ZUBPresetFileSaver.h"
#include "ZUBPresetFormats.h"
#include "ZUBPresetLibrary.h"
#include "ZUBPresetManager.h"
#include "ZUBSettings.h"
#include "ZUBViewContainer.h"
#include "ZUBWin32.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

constexpr ZUBColour kBarBackground = makeZUBColour(0x1e1e1eff);
constexpr ZUBColour kBrowserBackground = makeZUBColour(0x1e1e1ec8);
constexpr ZUBColour kConfigBackground = makeZUBColour(0x191919e6);
constexpr ZUBColour kCornerBackground = makeZUBColour(0x19191901);

constexpr double kRowHeight = 28.0;
constexpr double kBoxWidth = 60.0;
constexpr double kBoxGap = 2.0;
constexpr double kCornerSize = 20.0;

constexpr char kZoomTooltip[] =
    "Scroll this percentage up or down to change the GUIs zoom factor. Double click to "
    "reset its state to the default size (100%)";
constexpr char kSaveTooltip[] = "Click to save current setup as a *.zub preset file";
constexpr char kNameTooltip[] =
    "Click to see the pop-up menu of all the presets in the currently loaded bank / "
    "Right-Click to edit the current preset name";
constexpr char kNudgeTooltip[] = "Click the left/right arrow to switch the prev/next preset from the list";
constexpr char kUndoRedoTooltip[] = "Click the left/right arrow to undo/redo action";
constexpr char kCopyTooltip[] = "Click to copy the current preset to clipboard";
constexpr char kPasteTooltip[] = "Click to paste the preset from clipboard";
constexpr char kABSwitchTooltip[] = "Click to switch between A and B setups";
constexpr char kABCopyTooltip[] = "Click to copy settings between A and B setups";
constexpr char kConfigTooltip[] = "Click to open configuration menu";
constexpr char kCornerTooltip[] = "Drag to change the GUIs zoom factor";

constexpr char kSaveTitle[] = "Save preset";
constexpr char kCopyTitle[] = "Copy preset";

std::u16string toWide(const char* text)
{
    const int units = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (units <= 0)
        return std::u16string();
    std::u16string wide(static_cast<size_t>(units), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), units);
    wide.resize(static_cast<size_t>(units - 1));
    return wide;
}

// A failure the user must see: the message box of the platform layer.
void showMessage(const char* caption, const std::string& text)
{
    const std::u16string wideText = toWide(text.c_str());
    const std::u16string wideCaption = toWide(caption);
    MessageBoxW(nullptr, wideText.c_str(), wideCaption.c_str(), MB_OK | MB_ICONERROR);
}

// The record's name as whole UTF-8 characters in at most 23 bytes: a name field without its
// terminator (a bad image) or cut inside a character (by a byte count) would hand the text
// renderer and the file dialog an invalid text.
void copyRecordName(const PresetRecord& record, char (&out)[kPresetNameBytes])
{
    std::memcpy(out, record.name, kPresetNameBytes);
    out[kPresetNameBytes - 1] = '\0';
    size_t length = std::strlen(out);
    size_t start = length;
    while (start > 0 && (static_cast<unsigned char>(out[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start > 0) {
        const auto lead = static_cast<unsigned char>(out[start - 1]);
        const size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (lead >= 0x80 && length - (start - 1) < needed)
            length = start - 1; // the last character is not whole
    }
    out[length] = '\0';
}

double clampedZoom(double z)
{
    clampZoomFactor(&z);
    return z;
}

} // namespace

void ZUBPresetBarEditor::SaveDialogCompletion::fileDialogFinished(const char* path)
{
    bar->saveDialogFinished(path);
}

ZUBPresetBarEditor::ZUBPresetBarEditor(ZUBMasterGraphicalEngine* engine) : engine(engine)
{
}

ZUBPresetBarEditor::~ZUBPresetBarEditor()
{
    // The window cancels its dialogs before it goes; an answer after this would reach a dead bar.
    if (saveDialogOpen)
        ZUB_REPORT_REFUSAL("a save dialog still open when the preset bar goes");
    deleteMenus();
    deleteContainers();
}

void ZUBPresetBarEditor::deleteMenus()
{
    // The objects only: their controls are in the overlays, which the window releases.
    delete presetMenu;
    presetMenu = nullptr;
    delete configMenu;
    configMenu = nullptr;
}

void ZUBPresetBarEditor::deleteContainers()
{
    // Only the wrappers: the toolkit containers, attached or not, are the window's to release.
    for (ZUBViewContainer** container : {&barContainer, &browserOverlay, &configOverlay, &cornerOverlay}) {
        delete *container;
        *container = nullptr;
    }
}

// --- Layout and building -----------------------------------------------------------------------

void ZUBPresetBarEditor::layoutControls(int32_t w, int32_t h)
{
    const double W = w, H = h;
    // Two rows of 28 pixels, the first moved up by 1, the second down by 25; boxes 60 wide and
    // 2 apart.
    const ZUBRect row1 = offsetRect(ZUBRect{0.0, 0.0, kBoxWidth, kRowHeight}, 0.0, -1.0);
    const ZUBRect row2 = offsetRect(ZUBRect{0.0, 0.0, kBoxWidth, kRowHeight}, 0.0, 25.0);
    const double step = kBoxWidth + kBoxGap;
    Layout& l = layout;
    l.zoom = row1;
    l.zoomPopupOwner = ZUBRect{row1.right + 1.0, row1.top, row1.right + 2.0, row1.bottom};
    l.nudge = offsetRect(row1, step, 0.0);
    // 238 x 20, 6 pixels right of previous/next, centred in the first row.
    const double nameTop = row1.top + (kRowHeight - 20.0) / 2.0;
    l.name = ZUBRect{l.nudge.right + 6.0, nameTop, l.nudge.right + 6.0 + 238.0, nameTop + 20.0};
    l.config = normaliseRect(ZUBRect{W - 30.0 + 1.0, row1.top, W + 1.0, row1.bottom});
    l.save = row2;
    l.copy = offsetRect(row2, step, 0.0);
    l.paste = offsetRect(row2, 2.0 * step, 0.0);
    l.abSwitch = offsetRect(row2, 3.0 * step, 0.0);
    l.abCopy = offsetRect(row2, 4.0 * step, 0.0);
    l.undoRedo = offsetRect(row2, 5.0 * step, 0.0);
    l.blankTop = normaliseRect(ZUBRect{l.name.right + 1.0, row1.top, l.config.left - 1.0, row1.bottom});
    l.blankBottom = normaliseRect(ZUBRect{l.undoRedo.right + 1.0, row2.top, l.config.right, row2.bottom});
    l.corner = normaliseRect(ZUBRect{W - kCornerSize, H - kCornerSize, W, H});
    l.overlay = normaliseRect(ZUBRect{0.0, kBarHeight, W, H + kBarHeight});
}

void ZUBPresetBarEditor::dropLinks()
{
    barContainer = browserOverlay = configOverlay = cornerOverlay = nullptr;
    zoomButton = nullptr;
    zoomPopupOwner = nullptr;
    zoomCorner = nullptr;
    saveButton = copyButton = pasteButton = nullptr;
    nameField = nullptr;
    nudge = nullptr;
    undoRedo = nullptr;
    abSwitch = nullptr;
    abCopy = nullptr;
    configButton = nullptr;
    blankTop = blankBottom = nullptr;
}

void ZUBPresetBarEditor::buildControls(int32_t w, int32_t h)
{
    ZUB_REFUSE_IF(!engine);
    // A dialog of an earlier opening must have been cancelled when that window closed.
    if (saveDialogOpen) {
        ZUB_REPORT_REFUSAL("a save dialog of the window's last opening still open");
        saveDialogOpen = false;
    }
    deleteMenus(); // an opening without a close before it
    deleteContainers();
    dropLinks();
    ++openingCount;
    presetMenuOpen = configMenuOpen = cornerAttached = dragging = false;

    barContainer = createContainerView(ZUBRect{0.0, 0.0, static_cast<double>(w), kBarHeight});
    if (barContainer) {
        barContainer->setBackgroundColour(kBarBackground);
        engine->addViewContainer(barContainer);
    }
    layoutControls(w, h);

    if (barContainer) {
        const Layout& l = layout;
        auto add = [this](auto* control, const char* tooltip) {
            if (tooltip)
                control->setTooltip(tooltip);
            barContainer->addControl(control);
            return control;
        };
        zoomButton = add(new PresetBarScaleMenuButton(l.zoom, kTagZoomControl), kZoomTooltip);
        zoomPopupOwner = new PresetBarScaleOptionMenuHandler(l.zoomPopupOwner);
        zoomPopupOwner->setPlacementCode(ZUBCustomizableOptionMenuPackageHandler::kPlacementBelowLeft);
        zoomPopupOwner->setPopupOffset(ZUBPoint{-60.0, 26.0});
        zoomPopupOwner->addZoomEntries();
        zoomButton->setMenuOwner(zoomPopupOwner);
        add(zoomPopupOwner, nullptr);
        saveButton = add(new PresetBarLabelButton(l.save, kTagSavePreset), kSaveTooltip);
        nameField = add(new PresetBarNameControl(l.name, kTagPresetName), kNameTooltip);
        nudge = add(new PresetBarNudgeControl(l.nudge, kTagPresetNudge), kNudgeTooltip);
        undoRedo = add(new PresetBarUndoRedoControl(l.undoRedo, kTagUndoRedo), kUndoRedoTooltip);
        copyButton = add(new PresetBarLabelButton(l.copy, kTagCopyPreset), kCopyTooltip);
        pasteButton = add(new PresetBarLabelButton(l.paste, kTagPastePreset), kPasteTooltip);
        abSwitch = add(new ABCompPresetBarControl(l.abSwitch, kTagABSwitch), kABSwitchTooltip);
        abCopy = add(new ABCopyPresetBarControl(l.abCopy, kTagABCopy), kABCopyTooltip);
        configButton = new PresetBarConfigMenuButton(l.config, kTagConfigMenu);
        configButton->setValue(0.0);
        add(configButton, kConfigTooltip);
        blankTop = add(new ZUBKickButton(l.blankTop, kTagCloseMenus, nullptr), nullptr);
        blankBottom = add(new ZUBKickButton(l.blankBottom, kTagCloseMenus, nullptr), nullptr);
        for (PresetBarLabelButton* button : {saveButton, copyButton, pasteButton})
            button->setFont(gFontPresetBar);
        saveButton->setLabel("Save");
        copyButton->setLabel("Copy");
        pasteButton->setLabel("Paste");
    }

    auto makeOverlay = [this](const ZUBColour& background) {
        ZUBViewContainer* overlay = createContainerView(layout.overlay);
        if (overlay) {
            overlay->setBackgroundColour(background);
            overlay->setMouseEnabled(true);
        }
        return overlay;
    };
    browserOverlay = makeOverlay(kBrowserBackground);
    if (browserOverlay) {
        presetMenu = new PresetBarPresetMenu(this);
        presetMenu->layout(layout.overlay);
        presetMenu->buildControls(browserOverlay);
    }
    configOverlay = makeOverlay(kConfigBackground);
    if (configOverlay) {
        configMenu = new PresetBarConfigMenu(this);
        configMenu->layout(layout.overlay);
        configMenu->buildControls(configOverlay);
    }
    cornerOverlay = makeOverlay(kCornerBackground);
    if (cornerOverlay) {
        zoomCorner = new PresetBarScaleCornerControl(layout.corner, kTagZoomControl);
        zoomCorner->setTooltip(kCornerTooltip);
        cornerOverlay->addControl(zoomCorner);
    }

    built = true;
    refreshPresetName();
    refreshBrowser();
    refreshABState();
    syncZoom();
    // The first idle tick applies the stored zoom once more.
    zoomFactor = -1.0;
}

void ZUBPresetBarEditor::resizeBar(int32_t w, int32_t h)
{
    if (!built || !engine || !barContainer)
        return;
    engine->removeViewContainer(barContainer);
    barContainer->setViewSize(ZUBRect{0.0, 0.0, static_cast<double>(w), kBarHeight});
    layoutControls(w, h);
    for (ZUBViewContainer* overlay : {browserOverlay, configOverlay, cornerOverlay}) {
        if (overlay)
            overlay->setViewSize(layout.overlay);
    }
    if (presetMenu)
        presetMenu->layout(layout.overlay);
    if (configMenu)
        configMenu->layout(layout.overlay);
    if (zoomCorner)
        zoomCorner->setViewSize(layout.corner);
    if (configButton)
        configButton->setViewSize(layout.config);
    if (blankTop)
        blankTop->setViewSize(layout.blankTop);
    if (blankBottom)
        blankBottom->setViewSize(layout.blankBottom);
    engine->addViewContainer(barContainer);
}

void ZUBPresetBarEditor::closeControls()
{
    built = false;
    dragging = false;
    presetMenuOpen = configMenuOpen = cornerAttached = false;
    // An overlay that was open held host resizes: the window must not keep waiting.
    updateResizeHold();
    deleteMenus();
    deleteContainers();
    dropLinks();
    manager = nullptr;
}

// --- Control changes and notices ---------------------------------------------------------------

void ZUBPresetBarEditor::refreshBrowser()
{
    if (presetMenu)
        presetMenu->refresh();
}

void ZUBPresetBarEditor::refreshTail()
{
    refreshPresetName();
    refreshBrowser();
}

void ZUBPresetBarEditor::valueChanged(int32_t tag, double value)
{
    switch (tag) {
    case kTagPresetName:
        if (configMenuOpen)
            toggleConfigMenu();
        togglePresetMenu();
        break;
    case kTagPresetNudge:
        if (manager) {
            if (static_cast<float>(value) <= 0.5f)
                manager->selectPreviousEntry();
            else
                manager->selectNextEntry();
        }
        refreshTail();
        break;
    case kTagSavePreset:
        save();
        break;
    case kTagCopyPreset:
        copyPreset();
        break;
    case kTagPastePreset:
        pastePreset();
        break;
    case kTagZoomControl:
        applyZoomChange();
        break;
    case kTagConfigMenu:
        if (presetMenuOpen)
            togglePresetMenu();
        toggleConfigMenu();
        break;
    case kTagUndoRedo:
        if (manager) {
            if (static_cast<float>(value) <= 0.5f)
                manager->undo();
            else
                manager->redo();
        }
        break;
    case kTagABSwitch:
        if (manager)
            manager->switchSetup(value >= 0.5);
        refreshABState();
        refreshTail();
        break;
    case kTagABCopy:
        if (manager)
            manager->copyAB(manager->currentRecord == &manager->setupA.current);
        break;
    case kTagCloseMenus:
        if (presetMenuOpen)
            valueChanged(kTagPresetName, 1.0);
        if (configMenuOpen)
            valueChanged(kTagConfigMenu, 1.0);
        break;
    case kTagOpenManual:
    case kTagHintsFlag:
    case kTagSettingsGroup:
        if (configMenu)
            configMenu->valueChanged(tag, value);
        break;
    case kTagPresetGroupSwitch:
    case kTagPresetFolderColumn:
    case kTagPresetColumn:
    case kTagPresetInfo:
    case kTagPresetBrowser67:
    case kTagPresetBrowser72:
    case kTagPresetBrowser73:
    case kTagDesignerLogo:
        if (presetMenu)
            presetMenu->valueChanged(tag, value);
        break;
    default:
        break; // the product panel's
    }
}

void ZUBPresetBarEditor::parameterChanged(int32_t index, double value)
{
    if (inNotice)
        return;
    if (index >= kParamOutput && index < kNumParameters) {
        refreshPresetName(); // the modified mark may have changed
        return;
    }
    switch (index) {
    case kIndexCommitReference:
        if (manager && manager->referenceRecord && manager->modifiedFlag && manager->currentRecord) {
            *manager->referenceRecord = *manager->currentRecord;
            *manager->modifiedFlag = false;
        }
        refreshPresetName();
        break;
    case kTagHintsFlag:
        if (configMenu)
            configMenu->parameterChanged(index, value);
        break;
    case kIndexZoom:
        syncZoom();
        break;
    case kIndexReloadNotice:
        refreshPresetName();
        refreshBrowser();
        refreshABState();
        syncZoom();
        break;
    case kIndexShowRearPanel:
        // The rear panel always shows with the configuration overlay's switch strip over it.
        inNotice = true;
        if (configMenuOpen && configOverlay && engine) {
            engine->removeViewContainer(configOverlay);
            configMenuOpen = false;
        }
        if (configMenu) {
            configMenu->parameterChanged(index, value);
            configMenu->clearSwitchUsed();
        }
        if (!configMenuOpen)
            toggleConfigMenu();
        inNotice = false;
        break;
    case kIndexShowFrontPanel: {
        // Back to the front panel from the rear panel itself closes the overlay; "Global
        // settings" in the menu's own switch keeps it open.
        inNotice = true;
        bool fromSwitch = false;
        if (configMenu) {
            configMenu->parameterChanged(index, value);
            fromSwitch = configMenu->takeSwitchUsed();
        }
        if (configMenuOpen && !fromSwitch)
            toggleConfigMenu();
        inNotice = false;
        break;
    }
    default:
        break;
    }
}

// --- Overlays ----------------------------------------------------------------------------------

void ZUBPresetBarEditor::updateResizeHold()
{
    const bool hold = presetMenuOpen || configMenuOpen;
    if (hold == holdingResizes || !engine)
        return;
    holdingResizes = hold;
    engine->setResizing(hold);
}

bool ZUBPresetBarEditor::switchOverlay(ZUBViewContainer* overlay, bool& isOpen, int32_t openedNotice)
{
    const bool opening = !isOpen;
    if (opening) {
        engine->editParameter(openedNotice, 1.0);
        engine->addViewContainer(overlay);
    } else {
        engine->removeViewContainer(overlay);
    }
    isOpen = opening;
    updateResizeHold();
    return opening;
}

void ZUBPresetBarEditor::togglePresetMenu()
{
    if (!barContainer || !browserOverlay || !engine)
        return;
    const bool opened = switchOverlay(browserOverlay, presetMenuOpen, kTagPresetMenuOpened);
    if (opened)
        refreshBrowser();
    if (nameField)
        nameField->setValue(opened ? 1.0 : 0.0);
    if (!opened)
        engine->editParameter(kTagPresetMenuClosed, 1.0);
}

void ZUBPresetBarEditor::toggleConfigMenu()
{
    if (!barContainer || !configOverlay || !engine)
        return;
    const bool opened = switchOverlay(configOverlay, configMenuOpen, kTagConfigMenuOpened);
    if (opened && manager && configMenu) {
        if (ZUBConfigMenu2waySwitch* hints = configMenu->getHintsSwitch()) {
            hints->setValue(gHintsEnabled != 0 ? 1.0 : 0.0);
            hints->redraw();
        }
    }
    if (configButton)
        configButton->setValue(opened ? 1.0 : 0.0);
    if (!opened) {
        engine->editParameter(kIndexShowFrontPanel, 1.0);
        engine->editParameter(kTagConfigMenuClosed, 1.0);
    }
}

// --- Refreshes ---------------------------------------------------------------------------------

void ZUBPresetBarEditor::refreshPresetName()
{
    if (!nameField)
        return;
    if (!manager || !manager->currentRecord) {
        nameField->setName("Current", false);
    } else {
        const bool modified = manager->modifiedFlag && *manager->modifiedFlag;
        char name[kPresetNameBytes];
        copyRecordName(*manager->currentRecord, name);
        char text[kPresetNameBytes + 2];
        std::snprintf(text, sizeof text, "%s%s", name, modified ? " *" : "");
        nameField->setName(text, modified);
    }
    nameField->redraw();
}

void ZUBPresetBarEditor::refreshABState()
{
    if (!manager)
        return;
    const bool aIsCurrent = manager->currentRecord == &manager->setupA.current;
    if (abSwitch)
        abSwitch->setValue(aIsCurrent ? 0.0 : 1.0);
    if (abCopy) {
        abCopy->setACurrent(aIsCurrent);
        abCopy->redraw();
    }
}

void ZUBPresetBarEditor::syncZoom()
{
    if (!manager)
        return;
    const double z = clampedZoom(manager->zoomPercent * 0.01);
    // The manager keeps whole percents: a zoom between two (a corner drag's 1.102 stored as 110)
    // is in step with it. Comparing the factors instead would set the window back to 110 % on the
    // next tick, and during a drag resize it twice on every tick.
    if (z == zoomFactor ||
        (zoomFactor > 0.0 && static_cast<int32_t>(zoomFactor * 100.0 + 0.5) == manager->zoomPercent))
        return;
    zoomFactor = manager->getZoomFactor();
    setZoom(zoomFactor);
    refreshZoomLabels();
}

void ZUBPresetBarEditor::refreshZoomLabels()
{
    if (!manager)
        return;
    for (PresetBarScaleMenuButton* button :
         {zoomButton, static_cast<PresetBarScaleMenuButton*>(zoomCorner)}) {
        if (button) {
            button->setZoomValue(zoomFactor);
            button->redraw();
        }
    }
}

void ZUBPresetBarEditor::applyZoomChange()
{
    PresetBarScaleMenuButton* source = nullptr;
    if (zoomButton && zoomButton->isUserChange())
        source = zoomButton;
    else if (cornerAttached && zoomCorner)
        source = zoomCorner;
    if (!source)
        return;
    source->clampZoom();
    setZoom(source->getZoom());
    if (manager)
        manager->setZoomFactor(zoomFactor);
    refreshZoomLabels();
}

// --- Idle --------------------------------------------------------------------------------------

void ZUBPresetBarEditor::idle()
{
    if (!engine)
        return;
    mousePosition = engine->getMousePosition();
    mouseButtons = engine->getMouseButtons();
    syncZoom();
    PresetBarBasicControl* const counting[] = {nameField,  abSwitch,     abCopy, copyButton, pasteButton,
                                               saveButton, configButton, nudge,  undoRedo};
    for (PresetBarBasicControl* control : counting) {
        if (control)
            control->runCountdown();
    }
    if (presetMenuOpen && presetMenu) {
        presetMenu->followLibrary();
        presetMenu->redrawLists();
    }
    // An opener that failed after it was started tells the user now.
    zubwin32::collectFinishedHelpers();
    runZoomCorner();
}

void ZUBPresetBarEditor::runZoomCorner()
{
    if (!cornerOverlay || !zoomCorner)
        return;
    const double x = mousePosition.x, y = mousePosition.y, z = effectiveZoom;
    if (dragging) {
        if (!(mouseButtons & kZUBLeftButton)) {
            dragging = false;
            return;
        }
        // The window position of the pointer against where the drag started, along the axis
        // that moved more; growing is a little faster than shrinking.
        const double fx = dragStart.x != 0.0 ? z * x / dragStart.x : 1.0;
        const double fy = dragStart.y != 0.0 ? (z * y + kBarHeight) / dragStart.y : 1.0;
        double f = std::fabs(fx - 1.0) > std::fabs(fy - 1.0) ? fx : fy;
        if (f > 1.0)
            f = 1.0 - (1.0 - f) * 1.02;
        else if (f < 1.0)
            f = 1.0 - (1.0 - f) * 0.9;
        zoomCorner->setZoom(f * dragStartZoom);
        zoomCorner->clampZoom();
        zoomCorner->valueChanged();
        zoomCorner->redraw();
        return;
    }
    if (layout.corner.contains(x, y) && !presetMenuOpen && !configMenuOpen) {
        if (!cornerAttached) {
            engine->addViewContainer(cornerOverlay);
            cornerAttached = true;
            // The size pointer stays through a drag, however far the pointer goes.
            zoomCorner->setCursor(kZUBCursorSizeCorner);
        }
        if (mouseButtons & kZUBLeftButton) {
            dragStartZoom = z;
            dragStart = ZUBPoint{z * x, z * y + kBarHeight};
            dragging = true;
        }
    } else if (cornerAttached) {
        zoomCorner->setCursor(kZUBCursorDefault);
        engine->removeViewContainer(cornerOverlay);
        cornerAttached = false;
    }
}

// --- Save --------------------------------------------------------------------------------------

void ZUBPresetBarEditor::save()
{
    if (!manager || !manager->currentRecord)
        return;
    if (saveDialogOpen)
        return; // one dialog at a time: further clicks wait for its answer
    char name[kPresetNameBytes];
    copyRecordName(*manager->currentRecord, name);
    char proposed[kPresetPathPartBytes];
    makePresetFileName(name, proposed, sizeof proposed);
    startSaveDialog(ZUBPresetLibrary::userPresetFolder, proposed);
}

void ZUBPresetBarEditor::startSaveDialog(const char* folder, const char* fileName)
{
    saveDialogOpen = true;
    saveOpening = openingCount;
    saveManager = manager;
    const bool started = saveFileDialog(kSaveTitle, folder, fileName, "ZUB Preset", "zub", &saveCompletion);
    if (!started && saveDialogOpen) {
        saveDialogOpen = false;
        showMessage(kSaveTitle, "The preset could not be saved: the save dialog could not be shown.");
    }
}

void ZUBPresetBarEditor::saveDialogFinished(const char* path)
{
    ZUB_REFUSE_IF(!saveDialogOpen); // an answer to no dialog
    saveDialogOpen = false;
    if (!path)
        return; // cancelled
    // While the dialog was open the window may have closed (and opened again) or the instance
    // may have gone: then the answer belongs to nobody.
    if (!built || !manager || manager != saveManager || openingCount != saveOpening)
        return;
    writeChosenPreset(path);
}

void ZUBPresetBarEditor::writeChosenPreset(const char* chosen)
{
    ZUBPresetSaveTarget target;
    switch (resolvePresetSavePath(chosen, &target)) {
    case ZUBPresetPathCheck::ok:
        break;
    case ZUBPresetPathCheck::notFullPath:
        showMessage(kSaveTitle, std::string("The preset was not saved: not a full path:\n") + chosen);
        return;
    case ZUBPresetPathCheck::noFileName:
        showMessage(kSaveTitle, std::string("The preset was not saved: no file name was given:\n") + chosen);
        return;
    case ZUBPresetPathCheck::tooLong:
        showMessage(kSaveTitle, std::string("The preset was not saved: the path is too long:\n") + chosen);
        return;
    }
    if (target.extensionAdded && presetPathExists(target.path)) {
        // The dialog confirmed a name without ".zub"; the file with it exists and nobody agreed to
        // replace it: ask again with the full name, in the same folder.
        std::string folder(target.path, target.fileNameOffset);
        startSaveDialog(folder.c_str(), target.path + target.fileNameOffset);
        return;
    }
    uint8_t* image = nullptr;
    const int32_t size =
        writePresetRecord(manager->currentRecord, manager->hostBypass, manager->zoomPercent, &image);
    int error = ENOMEM;
    if (size == kSinglePresetImageBytes && image)
        error = writePresetFileReplacing(target.path, image, static_cast<size_t>(size));
    freePresetImage(image);
    if (error != 0)
        showMessage(kSaveTitle, std::string("The preset could not be saved:\n") + target.path + "\n" +
                                    std::strerror(error));
    // The new file is listed under "My presets"; the browser follows the renumbering.
    scanUserPresets();
    refreshBrowser();
}

// --- Copy and Paste ----------------------------------------------------------------------------

void ZUBPresetBarEditor::copyPreset()
{
    if (!manager || !manager->currentRecord)
        return;
    manager->clipboardRecord = *manager->currentRecord;
    makeClipboardName(manager->clipboardRecord.name, std::time(nullptr));
    if (writeClipboardPreset(manager->clipboardRecord, manager->hostBypass, manager->zoomPercent) !=
        ERROR_SUCCESS)
        showMessage(kCopyTitle, "The preset could not be copied to the clipboard.");
}

void ZUBPresetBarEditor::pastePreset()
{
    PresetRecord pasted;
    if (manager && manager->currentRecord && manager->referenceRecord && manager->modifiedFlag &&
        readClipboardPreset(&pasted)) {
        manager->clipboardRecord = pasted;
        *manager->currentRecord = pasted;
        *manager->referenceRecord = pasted;
        *manager->modifiedFlag = false;
        manager->applyRecord(manager->currentRecord);
        manager->entry = -1; // the setup comes from no library entry
    }
    refreshPresetName();
}
