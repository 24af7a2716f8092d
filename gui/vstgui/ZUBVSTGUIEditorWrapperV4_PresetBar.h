#pragma once

// The window wrapper every binding's editor derives from: the window with the shared idle and
// the 52-pixel band (ZUBVSTGUIEditorWrapperV2) joined with the preset bar (ZUBPresetBarEditor)
// as a second base. It builds the bar each time the window opens and lets it go at close, gives
// the bar its window operations (hints, file dialogs, zoom, overlay containers), puts overlay
// containers on the frame above the product panel, sizes the window as the panel plus the band
// at the current zoom (asking the host through the editor view, our own window following), and
// hands control edits, parameter values and idle ticks to both the bar and the panel.
//
// How a binding derives from it:
// - construction: with the VST3 edit controller (VST3) or none (AAX, VST 2.4); then
//   setFrameworkController(the instance's preset manager) and setHostData(its product
//   controller). close drops the manager: a binding that opens the same window again sets it
//   again first (AAX before every open).
// - editParameter: the binding tells its host and passes every index above 7 back to its open
//   editors through updateParameter (panel notices, the bar's overlay notices).
// - resize: a binding that must tell its host the window size itself (AAX) calls this class's
//   resize and then reads getEditorRect(); VST3 and VST 2.4 hosts are asked through the editor
//   view's IPlugFrame::resizeView.
// - onIdle / updateParameter / open may be extended; call this class's first.
//
// Life: as V2, plus the bar: built at open, its links dropped at close (a file dialog still open
// is answered "cancelled" before close returns), destroyed with the window. The zoom survives
// close and reopen (the bar's zoomFactor and effectiveZoom) and a new instance (the preset
// manager's zoom percent, settings 47).
// Threads: GUI thread only: host calls, toolkit events, the toolkit timer and the shared idle.

#include "ZUBPresetBarEditor.h"
#include "ZUBVSTGUIEditorWrapperV2.h"

#include "vstgui/CNewFileSelector.h"

namespace Quendra {

class ZUBVSTGUIEditorWrapperV4_PresetBar : public ZUBVSTGUIEditorWrapperV2, public ZUBPresetBarEditor
{
public:
    explicit ZUBVSTGUIEditorWrapperV4_PresetBar(Steinberg::Vst::EditController* controller = nullptr);
    // Closes a window still open first, so a file dialog is cancelled while the bar still exists.
    ~ZUBVSTGUIEditorWrapperV4_PresetBar() override;

    // --- ZUBMasterGraphicalEngine ---
    // An overlay container (createContainerView) goes on the frame, above the panel and above the
    // overlays attached before it; any other into the root container.
    void addViewContainer(ZUBViewContainer* container) override;
    void removeViewContainer(ZUBViewContainer* container) override;
    // Unzoomed, measured from the top of the product panel (the band is above it).
    ZUBPoint getMousePosition() override;
    // Inside setZoom: window pixels; the window follows. Otherwise, while size requests are held:
    // only recorded. Otherwise the panel's unzoomed size: the window becomes the panel plus the
    // band at the current zoom and the bar is laid out for it.
    void resize(int32_t width, int32_t height) override;

    // --- the window wrapper's operations ---
    // The window's tick, then the bar's (pointer, highlights, zoom corner).
    void onIdle() override;
    // The panel, then the bar.
    void updateParameter(int32_t index, double value) override;
    // The instance's preset manager for the bar.
    void setFrameworkController(ZUBPresetManager* presetManager) override;
    // The zoom applied (a whole number of window pixels high), not the one asked for.
    double getZoom() override;
    // V2's window, then the bar's controls for the panel; the window opens at the stored zoom.
    // False without a panel or when no window could be made.
    bool PLUGIN_API open(void* parent, const VSTGUI::PlatformType& platformType) override;
    // V2's close (a file dialog still open is answered "cancelled"), then the bar lets go.
    void PLUGIN_API close() override;
    // The host's side of the size (windowRectAtZoom): canResize answers no (the editor view's
    // default); every size the host asks for comes back as the window's size at its zoom; getSize
    // answers it; and the editor view's onSize takes only that size (the one the window asks its
    // host for when its zoom changes), refusing any other.
    Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) override;
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;

protected:
    // A left press goes to the bar at its own position (the zoom corner's drag starts only from
    // a press over the corner).
    void onWindowPress(uint32_t buttons) override;

public:
    // --- VSTGUI::IControlListener ---
    // Every control edit to the bar first, then to the panel; each acts on its own tags.
    void valueChanged(VSTGUI::CControl* control) override;
    using ZUBPresetBarEditor::valueChanged;

    // --- ZUBPresetBarEditor's window operations ---
    void setHintsEnabled(bool on) override;
    // The toolkit's file selector, without blocking (ZUBFileDialog.h): true when it started; the
    // completion then hears the one chosen path, or null for a cancel, a failure, a choice of
    // several files or the window closing.
    bool openFileDialog(const char* title, const char* initialFolder, const char* filterDescription,
                        const char* extension, ZUBFileDialogCompletion* completion) override;
    bool saveFileDialog(const char* title, const char* initialFolder, const char* defaultFileName,
                        const char* filterDescription, const char* extension,
                        ZUBFileDialogCompletion* completion) override;
    // 0.01 or less is 1.0, otherwise limited to 0.7..4.0 (zoomFactor); the window becomes a whole
    // number of pixels high and the zoom applied is that height over the unzoomed one
    // (effectiveZoom). Nothing while the window is closed.
    void setZoom(double factor) override;
    // A new overlay container (owned by the caller); null while the window is closed.
    ZUBViewContainer* createContainerView(const ZUBRect& area) override;

    bool isZoomResizing() const { return zoomResize; }
    // The window's size in pixels at factor (limited as setZoom limits it), and the zoom applied
    // there: the height a whole number of pixels at exactly that zoom, the width at the zoom asked.
    void windowSizeAt(double factor, int32_t& width, int32_t& height, double* applied = nullptr) const;

protected:
    bool zoomResize = false; // setZoom is sizing the window

private:
    bool runFileDialog(VSTGUI::CNewFileSelector::Style style, const char* title, const char* initialFolder,
                       const char* defaultFileName, const char* filterDescription, const char* extension,
                       ZUBFileDialogCompletion* completion);
    // The view rectangle, the frame and the editor rectangle become width x height window pixels;
    // an attached view asks its host to follow. Nothing changes when the frame refuses the size.
    void sizeWindow(int32_t width, int32_t height);
    // The window's one size, and so the only one a host can give it: the panel plus the band at
    // the zoom applied while open; while closed the size it will open at, at the instance's stored
    // zoom (without a preset manager the size it last had), which a host sizes its window from
    // before it attaches the view. At the view rectangle's origin (the host's).
    Steinberg::ViewRect windowRectAtZoom() const;
    // The product panel's width and height, truncated.
    int32_t panelWidth() const;
    int32_t panelHeight() const;
};

} // namespace Quendra
