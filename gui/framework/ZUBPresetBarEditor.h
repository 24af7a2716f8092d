#pragma once

// The preset bar: the 52-pixel strip above the product panel with the preset name (opening the
// preset browser), previous/next, Save, Copy, Paste, A/B with copy, undo/redo, the zoom with its
// pop-up and drag corner, and the configuration button; and the three overlays over the panel
// (preset browser, configuration menu, zoom corner).
//
// A base of the preset-bar window wrapper: the window provides the five operations declared
// first and calls the lifecycle below. The bar sees the window only through
// ZUBMasterGraphicalEngine and these five operations, and the instance's presets only through
// ZUBPresetManager and the preset formats and library. Everything runs on the host's GUI thread.
//
// Ownership: the bar asks the window for its four containers (createContainerView) at each
// opening and deletes their wrappers exactly once, in closeControls (or when it goes); the
// toolkit containers, attached or not, with every control in them, are the window's to release
// when it closes. The bar keeps plain links to its controls and drops them in closeControls.
//
// Its parts of their own: the layout (ZUBPresetBarLayout), the zoom corner's drag
// (ZUBZoomCornerDrag), Save (ZUBPresetSaveFlow, writing through ZUBPresetFileSaver), the
// clipboard (ZUBPresetClipboard) and the message box (ZUBMessageBox).

#include "ZUBFileDialog.h"
#include "ZUBGuiTypes.h"
#include "ZUBPresetBarLayout.h"
#include "ZUBPresetSaveFlow.h"
#include "ZUBZoomCornerDrag.h"

#include <cstdint>

class ABCompPresetBarControl;
class ABCopyPresetBarControl;
class PresetBarConfigMenu;
class PresetBarConfigMenuButton;
class PresetBarLabelButton;
class PresetBarNameControl;
class PresetBarNudgeControl;
class PresetBarPresetMenu;
class PresetBarScaleCornerControl;
class PresetBarScaleMenuButton;
class PresetBarScaleOptionMenuHandler;
class PresetBarUndoRedoControl;
class ZUBKickButton;
class ZUBMasterGraphicalEngine;
class ZUBPresetManager;
class ZUBViewContainer;

class ZUBPresetBarEditor
{
public:
    // Stores the engine; nothing is built until the window opens.
    explicit ZUBPresetBarEditor(ZUBMasterGraphicalEngine* engine);
    virtual ~ZUBPresetBarEditor();

    ZUBPresetBarEditor(const ZUBPresetBarEditor&) = delete;
    ZUBPresetBarEditor& operator=(const ZUBPresetBarEditor&) = delete;

    // --- What the window provides ------------------------------------------------------------
    // [GUI thread] Hints (tooltips) on or off for this window.
    virtual void setHintsEnabled(bool on) = 0;
    // [GUI thread] File dialogs that do not block: they start the toolkit's file selector and
    // answer through the completion later (contract in ZUBFileDialog.h). Texts are UTF-8, each
    // may be null. True when the dialog started. The open dialog is not used by the bar.
    virtual bool openFileDialog(const char* title, const char* initialFolder, const char* filterDescription,
                                const char* extension, ZUBFileDialogCompletion* completion) = 0;
    virtual bool saveFileDialog(const char* title, const char* initialFolder, const char* defaultFileName,
                                const char* filterDescription, const char* extension,
                                ZUBFileDialogCompletion* completion) = 0;
    // [GUI thread] Applies a zoom to the window; stores the clamped request in zoomFactor and the
    // zoom actually applied in effectiveZoom.
    virtual void setZoom(double factor) = 0;
    // [GUI thread] A new container marked as an overlay (placed on the frame above the panel),
    // for the bar and its overlays; null while no window is open. The bar owns the wrapper (as
    // with ZUBMasterGraphicalEngine::createViewContainer); the window releases the toolkit
    // container when it closes.
    virtual ZUBViewContainer* createContainerView(const ZUBRect& rect) = 0;

    // --- Lifecycle, called by the window -------------------------------------------------------
    // Each time the window opens: the bar, its controls and the three overlays for a panel of
    // w x h.
    void buildControls(int32_t w, int32_t h);
    // After the window's size changed.
    void resizeBar(int32_t w, int32_t h);
    // Every control change in the window, before the product panel sees it; other tags are
    // ignored.
    void valueChanged(int32_t tag, double value);
    // Every parameter value and notice that reaches the window, after the product panel.
    void parameterChanged(int32_t index, double value);
    // Every idle tick of the window: pointer, highlight countdowns, zoom corner.
    void idle();
    // A left press in the window, at its own position (panel coordinates, as the engine's
    // getMousePosition), before any control hears it; the next tick's zoom corner looks at it.
    void leftPressed(const ZUBPoint& where);
    // When the window closes (before or after its frame goes): ends the hold on host resizes that
    // an open overlay keeps, deletes the four container wrappers and the preset browser and
    // configuration menu objects, and drops every link to controls (the window releases them
    // with its views) and the manager. A save dialog still open is cancelled by the window before
    // its close returns (ZUBFileDialog.h); an answer that arrives once the bar closed is dropped
    // anyway.
    void closeControls();

    // --- Own operations -------------------------------------------------------------------------
    // Every rectangle of the bar, its overlays and the zoom corner for a panel of w x h.
    void layoutControls(int32_t w, int32_t h);
    void togglePresetMenu();
    // A close sends 82 (back to the front panel) and 80, but no 82 when it answers an 82 that the
    // host and every open view already have (frontNoticed): a flip reaches the host once.
    void toggleConfigMenu(bool frontNoticed = false);
    void refreshPresetName();
    void refreshABState();
    void syncZoom();
    void refreshZoomLabels();

    // The instance's preset manager, set by the binding before the window opens; null makes every
    // preset action do nothing.
    ZUBPresetManager* manager = nullptr;
    double zoomFactor = 1.0;    // the requested zoom, written by setZoom
    double effectiveZoom = 1.0; // the applied zoom, written by setZoom

    // The window the bar was made for (the configuration menu reaches it through the bar).
    ZUBMasterGraphicalEngine* getEngine() const { return engine; }
    // The two overlays' objects, each tested on its own (null while the window is closed).
    PresetBarPresetMenu* getPresetMenu() const { return presetMenu; }
    PresetBarConfigMenu* getConfigMenu() const { return configMenu; }

private:
    // Save's view of the window: the bar's save dialog, its manager while it is built, and the
    // preset lists that follow a save.
    class SaveWindow final : public ZUBPresetSaveFlow::Window
    {
    public:
        explicit SaveWindow(ZUBPresetBarEditor& bar) : bar(bar) {}
        bool saveFileDialog(const char* title, const char* initialFolder, const char* defaultFileName,
                            const char* filterDescription, const char* extension,
                            ZUBFileDialogCompletion* completion) override;
        ZUBPresetManager* openManager() override;
        void presetFilesChanged() override;

    private:
        ZUBPresetBarEditor& bar;
    };

    void dropLinks();
    void deleteContainers();
    void deleteMenus();
    // The preset browser shows the manager's selection (skipped without a browser).
    void refreshBrowser();
    void refreshTail();
    void applyZoomChange();
    void copyPreset();
    void pastePreset();
    void updateResizeHold();
    // Attaches a closed overlay (after its notice) or detaches an open one; true when it opened.
    bool switchOverlay(ZUBViewContainer* overlay, bool& isOpen, int32_t openedNotice);
    // An open zoom list back on top of the window, after a container was attached above it.
    void keepZoomListOnTop();
    // The zoom corner's idle turn: its overlay, with the size pointer, is on the window while the
    // pointer is over the corner or drags it; the drag zooms the window.
    void runZoomCorner();
    // The preset browser, the configuration menu or the zoom list is open: it lies over the
    // corner, which then neither shows nor starts a drag.
    bool coversCorner() const;

    ZUBMasterGraphicalEngine* engine = nullptr;
    // Owned wrappers of the window's containers.
    ZUBViewContainer* barContainer = nullptr;
    ZUBViewContainer* browserOverlay = nullptr;
    ZUBViewContainer* configOverlay = nullptr;
    ZUBViewContainer* cornerOverlay = nullptr;

    PresetBarScaleMenuButton* zoomButton = nullptr;
    PresetBarScaleOptionMenuHandler* zoomPopupOwner = nullptr;
    PresetBarScaleCornerControl* zoomCorner = nullptr;
    PresetBarLabelButton* saveButton = nullptr;
    PresetBarLabelButton* copyButton = nullptr;
    PresetBarLabelButton* pasteButton = nullptr;
    PresetBarNameControl* nameField = nullptr;
    PresetBarNudgeControl* nudge = nullptr;
    PresetBarUndoRedoControl* undoRedo = nullptr;
    ABCompPresetBarControl* abSwitch = nullptr;
    ABCopyPresetBarControl* abCopy = nullptr;
    PresetBarConfigMenuButton* configButton = nullptr;
    ZUBKickButton* blankTop = nullptr;
    ZUBKickButton* blankBottom = nullptr;
    // Owned; their controls live in the overlays.
    PresetBarPresetMenu* presetMenu = nullptr;
    PresetBarConfigMenu* configMenu = nullptr;

    ZUBPresetBarLayout layout;
    bool built = false;
    bool presetMenuOpen = false;
    bool configMenuOpen = false;
    bool inNotice = false;
    // The bar asked the window to hold host resizes (while an overlay is open).
    bool holdingResizes = false;

    ZUBPoint mousePosition;
    uint32_t mouseButtons = 0;
    // Whether the corner's overlay is attached, and the drag.
    ZUBZoomCornerDrag cornerDrag;
    // The left presses since the last tick: whether one came, where the last one was, and
    // whether something of the bar lay over the corner then.
    bool leftPressSinceTick = false;
    ZUBPoint leftPressAt;
    bool leftPressCovered = false;

    SaveWindow saveWindow{*this};
    ZUBPresetSaveFlow saveFlow;
};
