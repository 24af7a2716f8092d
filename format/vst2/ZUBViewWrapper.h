#pragma once

// The VST 2.4 plug-in's editor view: the preset-bar window (ZUBVSTGUIEditorWrapperV4_PresetBar,
// with the product panel and the preset bar) with the binding's way of telling the host about an
// edit. ZUBVST24EditorWrapper makes it, attaches it to the host's window and releases it.
// Threads: the thread that holds the product lock (ZUBVST24ProductLock.h), like the whole
// editor.

#include "ZUBVSTGUIEditorWrapperV4_PresetBar.h"

class ZUBVST24MasterController;

class ZUBViewWrapper final : public Quendra::ZUBVSTGUIEditorWrapperV4_PresetBar
{
public:
    // master: the effect's master controller (not owned; it outlives the view).
    explicit ZUBViewWrapper(ZUBVST24MasterController* master);

    // An edit of the panel or the bar: the host hears of it (begin edit, automated value, end edit
    // for host parameters; within a gesture the value only), the effect stores it, tracks it in
    // the preset manager and shows it in this view (indexes above 7 come back here that way);
    // then the product controller hears of it. A change the product controller makes meanwhile
    // is itself sent to the host.
    void editParameter(int32_t index, double value) override;

    // The user's gesture on a control (a knob drag): for a host parameter, one begin edit at its
    // begin and one end edit at its end, with the values between (editParameter).
    void controlBeginEdit(VSTGUI::CControl* control) override;
    void controlEndEdit(VSTGUI::CControl* control) override;
    // A gesture still running (the window closes mid-drag) ends first, then the window closes.
    void PLUGIN_API close() override;

    ZUBVST24MasterController* getMasterController() const { return master; }

private:
    ZUBVST24MasterController* master = nullptr;
};
