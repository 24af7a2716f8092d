#pragma once

// The VST 2.4 effect's editor: the AEffEditor the host drives (rectangle, open in the host's
// window, close, idle, keys, wheel) and, at the same time, the IPlugFrame of the editor view
// (ZUBViewWrapper), which asks it to resize. It makes the view at the first getRect or open,
// attaches it to the host's window, feeds it the values the host set and releases it at close.
// The effect makes it once and deletes it.
//
// Linux: effEditOpen hands the parent X11 window id in ptr (its value, the host's display
// connection, is not used: the toolkit has its own, one per library) and the view attaches as
// "X11EmbedWindowID". A VST 2.4 host lends no run loop: each editor has an IdleRunLoop, which
// the host's effEditIdle turns (the toolkit's timers, the shared idle among them, and the X
// connection's events). A resize resizes our own child window and asks the host to follow
// (audioMasterSizeWindow); the host resizes or reparents its side.
// Threads: every call holds the product lock (ZUBVST24ProductLock.h): the dispatcher takes it
// for the editor's calls, on whatever thread the host makes them.

#include "ZUBVST24EditorLink.h"

#include "pluginterfaces/gui/iplugview.h"
#include "vstgui/RunLoops.h"

#include <cstdint>

class ZUBVST24EffectWrapper;
class ZUBViewWrapper;

class ZUBVST24EditorWrapper final : public ZUBVST24EditorLink, public Steinberg::IPlugFrame
{
public:
    explicit ZUBVST24EditorWrapper(ZUBVST24EffectWrapper* effect);
    // Closes a view still open and releases it.
    ~ZUBVST24EditorWrapper() override;
    ZUBVST24EditorWrapper(const ZUBVST24EditorWrapper&) = delete;
    ZUBVST24EditorWrapper& operator=(const ZUBVST24EditorWrapper&) = delete;

    // --- AEffEditor ---
    // The window's size: the size last applied; for a view not yet in a window (made here when
    // there is none, not attached), the size it opens at, at the instance's stored zoom. False,
    // with no rectangle, when there is no view or its size is empty.
    bool getRect(ERect** rect) override;
    // Attaches the view to window (an X11 window id) and shows it the host's values; an editor
    // still open is closed first. The attach's result; false for a null window.
    bool open(void* window) override;
    // Takes the view out of the window and releases it; the next getRect or open makes a new one.
    void close() override;
    // Values the host set since the last idle, a refresh when one is due, the product
    // controller's idle, then one turn of the editor's run loop (timers, X events).
    void idle() override;
    // Keys for the view: the character is a blank for the space key (virt 7), virt - 0x50 for
    // virt 0x80 and above, 0 otherwise; the key code is virt and the modifiers as given. True
    // when the view used the key.
    bool onKeyDown(VstKeyCode& key) override;
    bool onKeyUp(VstKeyCode& key) override;
    // The wheel at the pointer's position; true when the view used it.
    bool onWheel(float distance) override;

    // --- ZUBVST24EditorLink ---
    void updateViewParameter(int32_t index, double value) override;

    // --- IPlugFrame: the view's way to resize; this wrapper's life is the effect's, so it counts
    // no references ---
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    // Only the view's own size (its zoom's, the one it answers with getSize and asks for when its
    // zoom changes) is taken. The size known already: nothing happens. A new one: our own window
    // takes it (while attached), the host is asked to follow, and it becomes the size getRect
    // answers. kResultOk for the view's size; kResultFalse, and nothing changes, for any other
    // size, another view, no view or size, or a size getRect cannot hand.
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                             Steinberg::ViewRect* newSize) override;

    // --- state, for tests ---
    // The view, from the first getRect or open to close; null otherwise.
    ZUBViewWrapper* getView() const { return viewWrapper; }
    void* getHostWindow() const { return hostWindow; }
    int32_t getViewWidth() const { return viewWidth; }
    int32_t getViewHeight() const { return viewHeight; }
    const VSTGUI::IdleRunLoop& getRunLoop() const { return runLoop; }

private:
    // Makes the view when there is none; the size known becomes the one it opens at.
    void createViewWrapper();
    void releaseView();
    // The key as the view takes it.
    bool sendKey(const VstKeyCode& key, bool down);

    ZUBVST24EffectWrapper* effectWrapper = nullptr; // not owned; it owns this editor
    Steinberg::IPlugView* view = nullptr;           // one reference while the view exists
    ZUBViewWrapper* viewWrapper = nullptr;          // the same view
    void* hostWindow = nullptr;                     // the window given to open; null when closed
    ERect rect{};                                   // what getRect hands to the host
    int32_t viewWidth = -1;                         // the size last known, -1 until known
    int32_t viewHeight = -1;
    // Turned by idle(); outlives every view (the toolkit leaves it when a window closes).
    VSTGUI::IdleRunLoop runLoop;
};
