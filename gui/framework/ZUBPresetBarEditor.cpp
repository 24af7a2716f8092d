/*
 * Runs the preset bar of an open window. buildControls creates through the engine the bar
 * container with its controls and three unattached overlays: preset browser, configuration menu
 * and zoom corner. closeControls and the destructor delete the wrappers and menu objects and drop
 * every pointer. valueChanged routes control edits by tag and parameterChanged routes host
 * notices, while the overlay toggles attach and detach containers and hold host resizes while one
 * is open. Each idle tick reads the pointer, keeps the zoom in step with the manager, runs the
 * controls' countdowns and drives the zoom corner from the presses recorded by leftPressed.
 */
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
#include "ZUBMessageBox.h"
#include "ZUBPresetClipboard.h"
#include "ZUBPresetFileSaver.h"
#include "ZUBPresetLibrary.h"
#include "ZUBPresetManager.h"
#include "ZUBSettings.h"
#include "ZUBTextCopy.h"
#include "ZUBViewContainer.h"
#include "ZUBWin32.h"

#include <cstdio>
#include <ctime>

namespace {

constexpr ZUBColour kBarBackground = makeZUBColour(0x1e1e1eff);
constexpr ZUBColour kBrowserBackground = makeZUBColour(0x1e1e1ec8);
constexpr ZUBColour kConfigBackground = makeZUBColour(0x191919e6);
constexpr ZUBColour kCornerBackground = makeZUBColour(0x19191901);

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

constexpr char kCopyTitle[] = "Copy preset";

double clampedZoom(double z)
{
    // clampZoomFactor clamps through the pointer; the clamped copy is returned.
    clampZoomFactor(&z);
    return z;
}

} // namespace

ZUBPresetBarEditor::ZUBPresetBarEditor(ZUBMasterGraphicalEngine* engine)
    : engine(engine), saveFlow(saveWindow, presetFilesOnDisk(), systemMessageBox())
{
}

ZUBPresetBarEditor::~ZUBPresetBarEditor()
{
    // The menus go first, while the containers their controls sit in still have wrappers.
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
        // Each pointer is nulled after its delete, so the repeated calls from buildControls,
        // closeControls and the destructor are harmless.
        delete *container;
        *container = nullptr;
    }
}

// --- Layout and building -----------------------------------------------------------------------

void ZUBPresetBarEditor::layoutControls(int32_t w, int32_t h)
{
    layout = layoutPresetBar(w, h);
}

void ZUBPresetBarEditor::dropLinks()
{
    // Only forgets pointers: the controls belong to the toolkit containers, which the window
    // releases. It must follow deleteContainers, or the container wrappers would leak.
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
    saveFlow.windowOpened();
    // Clears whatever an earlier build left when no closeControls came between.
    deleteMenus(); // an opening without a close before it
    deleteContainers();
    dropLinks();
    presetMenuOpen = configMenuOpen = false;
    cornerDrag.reset();
    leftPressSinceTick = false;

    layoutControls(w, h);
    barContainer = createContainerView(layout.bar);
    if (barContainer) {
        barContainer->setBackgroundColour(kBarBackground);
        engine->addViewContainer(barContainer);
    }

    // Without a bar container no control is made and every control pointer stays null.
    if (barContainer) {
        const ZUBPresetBarLayout& l = layout;
        // The generic lambda returns the pointer with its own type, so each member keeps its
        // concrete control type.
        auto add = [this](auto* control, const char* tooltip) {
            if (tooltip)
                control->setTooltip(tooltip);
            barContainer->addControl(control);
            return control;
        };
        zoomButton = add(new PresetBarScaleMenuButton(l.zoom, kTagZoomControl), kZoomTooltip);
        // The popup owner gets its placement, offset, zoom entries and bar link before the zoom
        // button is told to use it.
        zoomPopupOwner = new PresetBarScaleOptionMenuHandler(l.zoomPopupOwner);
        zoomPopupOwner->setPlacementCode(ZUBCustomizableOptionMenuPackageHandler::kPlacementBelowLeft);
        zoomPopupOwner->setPopupOffset(ZUBPoint{-60.0, 26.0});
        zoomPopupOwner->addZoomEntries();
        zoomPopupOwner->setBar(this);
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
        // 0 marks the configuration menu as closed; toggleConfigMenu keeps this value in step.
        configButton->setValue(0.0);
        add(configButton, kConfigTooltip);
        // Both blank buttons carry kTagCloseMenus: a press on either closes whatever overlay is
        // open (see valueChanged).
        blankTop = add(new ZUBKickButton(l.blankTop, kTagCloseMenus, nullptr), nullptr);
        blankBottom = add(new ZUBKickButton(l.blankBottom, kTagCloseMenus, nullptr), nullptr);
        for (PresetBarLabelButton* button : {saveButton, copyButton, pasteButton})
            button->setFont(gFontPresetBar);
        saveButton->setLabel("Save");
        copyButton->setLabel("Copy");
        pasteButton->setLabel("Paste");
    }

    // Overlays are created unattached; only switchOverlay and runZoomCorner add them to the
    // window.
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
    // These refreshes fill the new controls from the manager's state.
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
    // The bar is detached while it is resized. Adding it back puts it on top of the window again,
    // which is why the zoom list is raised afterwards.
    engine->removeViewContainer(barContainer);
    layoutControls(w, h);
    barContainer->setViewSize(layout.bar);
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
    keepZoomListOnTop();
}

void ZUBPresetBarEditor::keepZoomListOnTop()
{
    // A container attached to the window goes on top of everything there: an open zoom list
    // goes back above it, so that its catchers still take every click outside it.
    ZUBViewContainer* popup =
        zoomPopupOwner && zoomPopupOwner->isOpen() ? zoomPopupOwner->getCatcherContainer() : nullptr;
    if (!popup)
        return;
    // Removing and adding the catcher container again puts it above everything attached before it.
    engine->removeViewContainer(popup);
    engine->addViewContainer(popup);
}

void ZUBPresetBarEditor::closeControls()
{
    // Cleared first, so that SaveWindow::openManager gives no manager from here on.
    built = false;
    cornerDrag.reset();
    leftPressSinceTick = false;
    presetMenuOpen = configMenuOpen = false;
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
        // Only one overlay is open at a time: the configuration menu closes before the browser
        // toggles.
        if (configMenuOpen)
            toggleConfigMenu();
        togglePresetMenu();
        break;
    case kTagPresetNudge:
        if (manager) {
            // The arrow's value picks the direction: 0.5 or less steps back, anything above steps
            // forward.
            if (static_cast<float>(value) <= 0.5f)
                manager->selectPreviousEntry();
            else
                manager->selectNextEntry();
        }
        refreshTail();
        break;
    case kTagSavePreset:
        saveFlow.start(manager, ZUBPresetLibrary::userPresetFolder);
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
        // A value of 0.5 or more selects setup B, anything below selects A.
        if (manager)
            manager->switchSetup(value >= 0.5);
        refreshABState();
        refreshTail();
        break;
    case kTagABCopy:
        // The argument is true when setup A is the current one.
        if (manager)
            manager->copyAB(manager->currentRecord == &manager->setupA.current);
        break;
    case kTagCloseMenus:
        // Each call reuses the opening tag's case, whose toggle closes the overlay because it is
        // open.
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
    // While a panel notice below is handled, every further notice is ignored; the toggles it calls
    // send editParameter notices of their own.
    if (inNotice)
        return;
    // Every plug-in parameter change only refreshes the name, since it may set or clear the
    // modified mark.
    if (index >= kParamOutput && index < kNumParameters) {
        refreshPresetName(); // the modified mark may have changed
        return;
    }
    switch (index) {
    case kIndexCommitReference:
        // Makes the current setup the reference: the record is copied over and the modified mark
        // cleared.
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
        // The overlay is detached without the toggle's closing notices, and the toggle below then
        // reopens it on top of the rear panel.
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
        // Passing true keeps toggleConfigMenu from sending kIndexShowFrontPanel again for the
        // notice being handled.
        if (configMenuOpen && !fromSwitch)
            toggleConfigMenu(true);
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
    // Only a change of state reaches the engine, so setResizing is called once per transition.
    if (hold == holdingResizes || !engine)
        return;
    holdingResizes = hold;
    engine->setResizing(hold);
}

bool ZUBPresetBarEditor::switchOverlay(ZUBViewContainer* overlay, bool& isOpen, int32_t openedNotice)
{
    // engine must not be null; both callers check it first.
    const bool opening = !isOpen;
    if (opening) {
        // The opened notice goes out before the overlay is attached; the zoom list is then raised
        // over the overlay.
        engine->editParameter(openedNotice, 1.0);
        engine->addViewContainer(overlay);
        keepZoomListOnTop();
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

void ZUBPresetBarEditor::toggleConfigMenu(bool frontNoticed)
{
    if (!barContainer || !configOverlay || !engine)
        return;
    const bool opened = switchOverlay(configOverlay, configMenuOpen, kTagConfigMenuOpened);
    if (opened && manager && configMenu) {
        // The hints switch is set from gHintsEnabled only on opening, and only with a manager.
        if (ZUBConfigMenu2waySwitch* hints = configMenu->getHintsSwitch()) {
            hints->setValue(gHintsEnabled != 0 ? 1.0 : 0.0);
            hints->redraw();
        }
    }
    if (configButton)
        configButton->setValue(opened ? 1.0 : 0.0);
    if (!opened) {
        if (!frontNoticed)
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
        copyNameField(name, manager->currentRecord->name, sizeof name);
        // Room for the name (at most kPresetNameBytes with its terminator) plus " *".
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
    // The manager stores whole percents: 110 becomes 1.10 before clamping.
    const double z = clampedZoom(manager->zoomPercent * 0.01);
    // The manager keeps whole percents: a zoom between two (a corner drag's 1.102 stored as 110)
    // is in step with it. Comparing the factors instead would set the window back to 110 % on the
    // next tick, and during a drag resize it twice on every tick.
    if (z == zoomFactor ||
        (zoomFactor > 0.0 && static_cast<int32_t>(zoomFactor * 100.0 + 0.5) == manager->zoomPercent))
        return;
    // Example: after a corner drag to 1.102 the manager holds 110, and 1.102 × 100 + 0.5 = 110.7
    // truncates to 110, so the check above leaves the zoom alone. The value applied here is the
    // manager's own factor, not z.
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
    // A user change on the zoom button wins; the corner counts only while its drag overlay is
    // shown.
    if (zoomButton && zoomButton->isUserChange())
        source = zoomButton;
    else if (cornerDrag.isShown() && zoomCorner)
        source = zoomCorner;
    if (!source)
        return;
    // The source's clamped zoom is applied, stored in the manager and shown on both zoom controls.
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
    // Read once per tick; syncZoom and runZoomCorner work from these copies.
    mousePosition = engine->getMousePosition();
    mouseButtons = engine->getMouseButtons();
    syncZoom();
    // Every bar control with a countdown is stepped once per tick; the missing ones are skipped.
    PresetBarBasicControl* const counting[] = {nameField,  abSwitch,     abCopy, copyButton, pasteButton,
                                               saveButton, configButton, nudge,  undoRedo};
    for (PresetBarBasicControl* control : counting) {
        if (control)
            control->runCountdown();
    }
    // The browser follows the library and repaints its lists only while it is open.
    if (presetMenuOpen && presetMenu) {
        presetMenu->followLibrary();
        presetMenu->redrawLists();
    }
    // An opener that failed after it was started tells the user now.
    zubwin32::collectFinishedHelpers();
    runZoomCorner();
}

void ZUBPresetBarEditor::leftPressed(const ZUBPoint& where)
{
    leftPressSinceTick = true;
    // Kept for the next runZoomCorner, which consumes it.
    leftPressAt = where;
    // Heard before any control: what lies over the corner now takes the press, even if the
    // press closes it (the zoom list's catchers do).
    leftPressCovered = coversCorner();
}

bool ZUBPresetBarEditor::coversCorner() const
{
    return presetMenuOpen || configMenuOpen || (zoomPopupOwner && zoomPopupOwner->isOpen());
}

void ZUBPresetBarEditor::runZoomCorner()
{
    if (!cornerOverlay || !zoomCorner)
        return;
    ZUBZoomCornerDrag::Tick tick;
    tick.pointer = mousePosition;
    tick.leftButton = (mouseButtons & kZUBLeftButton) != 0;
    tick.pressed = leftPressSinceTick;
    tick.pressedAt = leftPressAt;
    tick.pressCovered = leftPressCovered;
    // Cleared as soon as it is read, so a press reaches the drag on one tick only.
    leftPressSinceTick = false;
    tick.corner = layout.corner;
    tick.zoom = effectiveZoom;
    tick.overlayOpen = coversCorner();
    const ZUBZoomCornerDrag::Step step = cornerDrag.tick(tick);
    // The corner overlay is attached only while the drag logic shows it, and detached on hide.
    if (step.show) {
        engine->addViewContainer(cornerOverlay);
        // The size pointer stays through a drag, however far the pointer goes.
        zoomCorner->setCursor(kZUBCursorSizeCorner);
    }
    if (step.hide) {
        zoomCorner->setCursor(kZUBCursorDefault);
        engine->removeViewContainer(cornerOverlay);
    }
    if (step.zooms) {
        zoomCorner->setZoom(step.zoom);
        zoomCorner->clampZoom();
        // Reports the new zoom like any edit of the corner control.
        zoomCorner->valueChanged();
        zoomCorner->redraw();
    }
}

// --- Save --------------------------------------------------------------------------------------

bool ZUBPresetBarEditor::SaveWindow::saveFileDialog(const char* title, const char* initialFolder,
                                                    const char* defaultFileName,
                                                    const char* filterDescription, const char* extension,
                                                    ZUBFileDialogCompletion* completion)
{
    return bar.saveFileDialog(title, initialFolder, defaultFileName, filterDescription, extension,
                              completion);
}

ZUBPresetManager* ZUBPresetBarEditor::SaveWindow::openManager()
{
    // No manager before the build or once the window's controls are closed.
    return bar.built ? bar.manager : nullptr;
}

void ZUBPresetBarEditor::SaveWindow::presetFilesChanged()
{
    // The new file is listed under "My presets"; the browser follows the renumbering.
    scanUserPresets();
    bar.refreshBrowser();
}

// --- Copy and Paste ----------------------------------------------------------------------------

void ZUBPresetBarEditor::copyPreset()
{
    if (!manager || !manager->currentRecord)
        return;
    // The clipboard record takes the current setup and a name made from the current time before it
    // is written. On failure the record keeps the copy and the user is told.
    manager->clipboardRecord = *manager->currentRecord;
    makeClipboardName(manager->clipboardRecord.name, std::time(nullptr));
    if (writeClipboardPreset(manager->clipboardRecord, manager->hostBypass, manager->zoomPercent) !=
        ERROR_SUCCESS)
        systemMessageBox().showError(kCopyTitle, "The preset could not be copied to the clipboard.");
}

void ZUBPresetBarEditor::pastePreset()
{
    PresetRecord pasted;
    // Every manager pointer must be present and the clipboard must read as a preset. Otherwise
    // nothing changes but the name refresh.
    if (manager && manager->currentRecord && manager->referenceRecord && manager->modifiedFlag &&
        readClipboardPreset(&pasted)) {
        // The pasted setup becomes clipboard, current and reference record at once, with the
        // modified mark cleared, so the name shows no mark.
        manager->clipboardRecord = pasted;
        *manager->currentRecord = pasted;
        *manager->referenceRecord = pasted;
        *manager->modifiedFlag = false;
        manager->applyRecord(manager->currentRecord);
        manager->entry = -1; // the setup comes from no library entry
    }
    refreshPresetName();
}
