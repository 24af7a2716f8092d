#pragma once

// The editor window of one AAX instance: the preset-bar window (product panel and preset bar)
// made to talk to AAX. Its edits of parameters 0..7 go to the host as touch, set and release of
// the host parameter (the knob then moves when the host reports the value); its notices reach
// the product controller and come back to the window; its size goes to the host's view; a press
// on a parameter's control is handed to the host with the modifiers held. The GUI object
// (ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI) owns it for its whole life, links it to the instance's
// controller wrapper and opens it in each view the host gives.
//
// The binding opens the window itself (no host attach): its frame is driven by the run loop the
// host lends with the view (setHostRunLoop), and it gets idle ticks from the library's shared
// idle only (no toolkit timer of its own).
// Threads: the host's GUI thread, except showParameter (any thread): values and notices from the
// host's other threads wait in a hand-over (ZUB_AAX_EditorHandOver) for the window's next tick.

#include "ZUB_AAX_EditorHandOver.h"
#include "ZUB_AAX_EditorLink.h"
#include "ZUB_AAX_HostRunLoop.h"

#include "ZUBVSTGUIEditorWrapperV4_PresetBar.h"

#include <cstdint>
#include <memory>

class AAX_IRunLoop;
class ZUB_AAX_ControllerWrapper;
class ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI;

class ZUB_AAX_EditorWrapper final : public Quendra::ZUBVSTGUIEditorWrapperV4_PresetBar,
                                    public ZUB_AAX_EditorLink
{
public:
    ZUB_AAX_EditorWrapper();
    ~ZUB_AAX_EditorWrapper() override;

    // --- ZUBMasterGraphicalEngine ---
    // 0..7: the host's touch, set (clamped to 0..1) and release, and undo tracking; nothing else
    // (the host reports the value back). Any other index: the product controller; above 7 also
    // this window, and 8..16 are stored and passed to the algorithm. Nothing while unlinked.
    void editParameter(int32_t index, double value) override;
    // The preset-bar window's resize; then the window's size is remembered and told to the
    // host's view.
    void resize(int32_t width, int32_t height) override;
    // A press on the control of parameter 0..7 goes to the host's view with the modifiers held:
    // Control 8, the fourth modifier (Super) 2, Alt 4, the right button 16; 14 while a Control, an
    // Alt and a Windows key are all held on the keyboard.
    void onParameterMouseDown(int32_t index, uint32_t buttons) override;

    // --- the control listener ---
    // A gesture on the control of parameter 0..7 (a knob drag): the host's parameter is touched at
    // its begin and released at its end; the edits between are sets (editParameter).
    void controlBeginEdit(VSTGUI::CControl* control) override;
    void controlEndEdit(VSTGUI::CControl* control) override;

    // --- the window wrapper's operations ---
    void updateParameter(int32_t index, double value) override;
    // The window's tick (the shared idle): what other threads handed over since the last one is
    // shown first. Skipped while a host thread works on the product side (it holds the product
    // lock); the next tick shows what it left.
    void onIdle() override;

    // --- the controller wrapper's link ---
    // [any thread] On the GUI thread: what waits in the hand-over, then this value, shown at once.
    // From another thread: handed over for the next tick.
    void showParameter(int32_t index, double value) override;
    // The product panel, as getEditor answers it.
    ZUBBaseEditor* getProductEditor() override;
    // [GUI thread] Shows what other threads handed over: the newest of each index, in the order
    // sent.
    void showHandedOver();

    // --- the editor view's window ---
    // The preset-bar window's open, as a child window of the X11 window parent whatever type is
    // asked for; only kPlatformHeadless stays headless (a test's view). False without a panel or
    // when no window could be made.
    bool PLUGIN_API open(void* parent, const VSTGUI::PlatformType& platformType) override;
    // A gesture still running (the window closes mid-drag) is released first: the host's
    // parameter must not stay touched.
    void PLUGIN_API close() override;

    // --- links, set by the GUI object ---
    void setControllerWrapper(ZUB_AAX_ControllerWrapper* wrapper) { controllerWrapper = wrapper; }
    ZUB_AAX_ControllerWrapper* getControllerWrapper() const { return controllerWrapper; }
    void setGUIObject(ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI* object) { guiObject = object; }
    ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI* getGUIObject() const { return guiObject; }
    // The loop the next open is driven by (null: none); only while the window is closed.
    void setHostRunLoop(AAX_IRunLoop* loop);

    // The window's size as last told to the host; all -1 until the first resize.
    const ZUBRect& getCachedRect() const { return cachedRect; }
    // Takes the open window's size into the cache (GetViewSize before the window has a size).
    void cacheEditorRect() { cachedRect = getEditorRect(); }
    // Takes the size the window opens at, at zoomFactor, into the cache (GetViewSize while closed).
    void cacheOpeningSize(double zoomFactor);

    // Windows of this class alive in the library (each GUI object owns one).
    static int32_t liveCount();

private:
    ZUB_AAX_ControllerWrapper* controllerWrapper = nullptr;
    ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI* guiObject = nullptr;
    ZUBRect cachedRect{-1.0, -1.0, -1.0, -1.0};
    std::unique_ptr<ZUB_AAX_HostRunLoop> hostRunLoop;
    ZUB_AAX_EditorHandOver handedToWindow; // from the host's other threads to the GUI thread
    bool showingHandedOver = false;
};
