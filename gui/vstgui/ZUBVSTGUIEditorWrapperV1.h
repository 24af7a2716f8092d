#pragma once

// The window wrapper of one editor window: the graphical engine (ZUBMasterGraphicalEngine) that
// the product panel, the engine controls and the preset bar reach the window through, built on
// the toolkit's frame and on the VST3 SDK's editor view, which all three plug-ins use to live in
// their hosts' windows. It owns the product panel, samples the pointer on every idle tick (mouse
// state, tooltips after a still pause) and redraws the whole window now and then.
//
// Life: constructed (closed, the panel exists) -> open (frame, root container and the panel's
// controls exist) -> closed -> open again or destroyed. Every operation that needs the frame or
// the root container does nothing, or answers null or false, while the window is closed.
// Threads: GUI thread only: host calls, toolkit events, the toolkit timer and the shared idle.

#include "CZUBViewTracker.h"
#include "Vst3VSTGUIEditor.h"
#include "ZUBMasterGraphicalEngine.h"

#include "vstgui/CControl.h"

#include <cstdint>

class ZUBPresetManager;

namespace VSTGUI {
class CView;
class CViewContainer;
} // namespace VSTGUI

namespace Quendra {

class ZUBFrame;

// The frame's background colour, RGBA 1e1e1eff.
inline constexpr uint8_t kFrameBackgroundGrey = 0x1e;

class ZUBVSTGUIEditorWrapperV1 : public ZUBMasterGraphicalEngine,
                                 public Steinberg::Vst::VSTGUIEditor,
                                 public VSTGUI::IControlListener
{
public:
    // Idle ticks of a still pointer before its view's tooltip shows.
    static constexpr uint32_t kTooltipDelayTicks = 16;
    // Idle ticks between two whole-window redraws (one more: the refresh comes every 101st tick).
    static constexpr int32_t kRefreshTicks = 100;

    // controller: the VST3 binding's edit controller (null in the other plug-ins). Makes the
    // product panel (0, 0)-(435, 327) for this engine.
    explicit ZUBVSTGUIEditorWrapperV1(Steinberg::Vst::EditController* controller = nullptr);
    // Closes a window still open, deletes the panel.
    ~ZUBVSTGUIEditorWrapperV1() override;

    // --- ZUBMasterGraphicalEngine ---
    // A null bitmap is refused.
    void setBackground(ZUBBitmap* bitmap) override;
    void setBackgroundById(int32_t id) override;
    void addViewContainer(ZUBViewContainer* container) override;
    void removeViewContainer(ZUBViewContainer* container) override;
    // The caller owns the wrapper and deletes it once, at the latest when the window closes; the
    // toolkit container it wraps belongs to the window, which releases it when it closes.
    ZUBViewContainer* createViewContainer(const ZUBRect& rect) override;
    bool hasViewContainer(ZUBViewContainer* container) override;
    ZUBBitmap* createBitmap(int32_t id, int32_t flag) override;
    ZUBPoint getMousePosition() override;
    uint32_t getMouseButtons() override;
    void setKnobMode(int32_t mode) override;
    // Nothing here: each binding's editor tells its host.
    void editParameter(int32_t index, double value) override;
    // While size requests are held: records the size (unzoomed); otherwise nothing.
    void resize(int32_t width, int32_t height) override;
    // On holds size requests (the preset bar, while an overlay is open); off ends the hold and
    // applies the last recorded size once, when both sides are above 0. The hold leaves the
    // pointer state and the tooltips alone: the overlays have tooltips of their own.
    void setResizing(bool on) override;
    void invalidateFrame() override;
    void* getHostData() override;
    ZUBBaseEditor* getEditor() override;
    void onParameterMouseDown(int32_t index, uint32_t buttons) override;

    // --- added operations ---
    // [GUI thread] One idle tick: pointer state, hints, tooltips, the periodic whole redraw.
    virtual void onIdle();
    // [GUI thread] A value of any index for the product panel (nothing happens while closed
    // beyond what the panel does).
    virtual void updateParameter(int32_t index, double value);
    // The instance's preset manager for the preset bar; nothing here.
    virtual void setFrameworkController(ZUBPresetManager* manager);
    // An opaque pointer of the binding (its product controller), returned by getHostData.
    virtual void setHostData(void* data);
    // 1.0 here; the preset-bar window answers its zoom.
    virtual double getZoom();

    // --- the editor view's window ---
    // Opens the frame (the panel's size) in parent with the platform type; false without a panel
    // or when the toolkit cannot make the window. An open window is closed first.
    bool PLUGIN_API open(void* parent, const VSTGUI::PlatformType& platformType) override;
    // Takes the window off the screen, whoever else still holds the frame; the panel forgets its
    // controls first. The frame and its views are freed when the last reference goes. A hold on
    // size requests ends with the window, without applying what it recorded.
    void PLUGIN_API close() override;

    // --- VSTGUI::IControlListener ---
    // (tag, value) of a control to the product panel.
    void valueChanged(VSTGUI::CControl* control) override;

    // --- state, for the windows built on this one and for tests ---
    bool isOpen() const { return frame != nullptr; }
    ZUBFrame* getZUBFrame() const;
    VSTGUI::CViewContainer* getRootContainer() const { return rootContainer; }
    void* getPlatformWindow() const { return platformWindow; }
    const ZUBRect& getEditorRect() const { return editorRect; }
    bool isMouseInside() const { return mouseInside; }
    bool isTooltipShown() const { return tooltipShown; }
    uint32_t getHoverTicks() const { return hoverTicks; }
    int32_t getRefreshCountdown() const { return refreshCountdown; }
    int32_t getHintsShown() const { return hintsShown; }
    bool isHoldingSizeRequests() const { return resizeHold; }
    // The hints (tooltips) setting as this window applies it (the preset bar's hints switch).
    void setHintsShown(int32_t shown) { hintsShown = shown; }
    CZUBViewTracker& getViewTracker() { return tracker; }

protected:
    // Opens the frame of the panel's size plus a band of bandHeight pixels above the panel, which
    // the root container leaves free; the panel then builds its controls.
    bool openWindow(void* parent, const VSTGUI::PlatformType& platformType, double bandHeight);
    // Every press in the window, before any view hears it; mousePosition is the press's own.
    virtual void onWindowPress(uint32_t /*buttons*/) {}

    bool mouseInside = false;
    void* platformWindow = nullptr;
    ZUBBaseEditor* productPanel = nullptr; // owned
    ZUBPoint mousePosition{-1.0, -1.0};    // window pixels (zoomed) at the last tick or press
    ZUBPoint previousMousePosition{-1.0, -1.0};
    int32_t buttonState = 0;
    double inverseZoom = 1.0; // window pixels to unzoomed panel units
    bool tooltipShown = false;
    uint32_t hoverTicks = 0;
    uint32_t tooltipDelay = kTooltipDelayTicks;
    VSTGUI::CView* hoveredView = nullptr; // compared only; not owned
    int32_t hintsShown = 1;
    ZUBRect editorRect;
    VSTGUI::CViewContainer* rootContainer = nullptr;
    bool resizeHold = false; // size requests wait (setResizing); dragRect keeps the last one
    ZUBRect dragRect;
    void* hostData = nullptr;
    int32_t refreshCountdown = kRefreshTicks;
    CZUBViewTracker tracker; // every container and control view made for the open window

private:
    void hideTooltip();
    void updateTooltip();
};

} // namespace Quendra
