#pragma once

// The VST3 plug-in's editor view: the preset-bar window (product panel and preset bar) bound to
// one instance's edit controller, product controller and preset manager. The controller makes
// it in createView("editor"); the host attaches it to an X11 window of its own and removes it
// again (the SDK view base calls open and close and tells the controller, which keeps the list of
// open views and sends each of them every change). Every edit of the editor goes to the
// controller and on to the host as an edit; each idle tick also watches the processor's
// heartbeat ("Processing"), so the editors hear when the host stopped processing.
//
// The view's own 30 ms timer and the library's shared 33 ms idle run on the host's run loop
// (Linux::IRunLoop, asked of the IPlugFrame at attach), on the host's UI thread.
// Threads: the host's UI thread only: host calls, timers and the controller's broadcasts.

#include "ZUBVSTGUIEditorWrapperV4_PresetBar.h"

namespace Quendra {

class ZUBVST3ControllerWrapper;

class ZUBVST3EditorWrapper : public ZUBVSTGUIEditorWrapperV4_PresetBar
{
public:
    // [UI thread] A closed view of the instance behind controller (not null; the view holds a
    // reference to it): its preset manager for the bar, its product controller as host data.
    explicit ZUBVST3EditorWrapper(ZUBVST3ControllerWrapper* controller);
    // Leaves the controller's list of open views (a host that releases the view without removing
    // it first), then closes as the window does.
    ~ZUBVST3EditorWrapper() override;

    ZUBVST3ControllerWrapper* getVST3Controller() const;

    // [UI thread] The editor's edit of any index: the controller takes the value (and passes it to
    // every open view of the instance), then the host hears it as an edit. Notices above 7 go the
    // same way, so the panel's flip and the bar's overlay notices reach every open view.
    void editParameter(int32_t index, double value) override;
    // [UI thread] The window's and the bar's tick, then the product controller's idle and the
    // processing watch (the controller's, shared by every open view of the instance).
    void onIdle() override;
    // [UI thread] The preset-bar window on the host's window (the preset manager set again first:
    // close lets go of it), then showCurrentValues, with or without a window.
    bool PLUGIN_API open(void* parent, const VSTGUI::PlatformType& platformType) override;
    // [UI thread] The controller's values of indexes 0 to 16 (the engine values 8 to 16 read 0)
    // through updateParameter, so the controls show where the instance stands.
    void showCurrentValues();

private:
    // Indexes whose values a freshly opened window is shown (parameters and engine values).
    static constexpr int32_t kShownIndexes = 17;
};

} // namespace Quendra
