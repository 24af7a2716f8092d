#pragma once

// The GUI object of one instance (procedure 1 of the description). It owns the instance's editor
// window (ZUB_AAX_EditorWrapper) from its creation to its end: each view container the host
// gives (an X11 window id with the host's run loop, or a headless view for tests) links the
// editor to the instance's controller wrapper and opens it there; taking the view back closes
// it. It answers the view size, and tells the editor every value the host reports and the
// custom meters.
// Threads: the host's GUI thread.

#include "AAX_CEffectGUI.h"

#include <cstdint>

class ZUB_AAX_ControllerWrapper;
class ZUB_AAX_EditorWrapper;

class ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI final : public AAX_CEffectGUI
{
public:
    // Procedure 1 of the description; null when memory is short.
    static AAX_IEffectGUI* create();

    // Makes the editor (closed).
    ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI();
    // Closes an editor still open (a host may delete the object without taking its view back),
    // takes it out of the controller wrapper and lets it go.
    ~ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI() override;

    // The editor's window size at its zoom, vertical first: while it is closed (also before the
    // first view) the size it opens at, at the instance's stored zoom. 768 x 1024 only without an
    // editor.
    AAX_Result GetViewSize(AAX_Point* size) const override;
    // The custom meters the meter map names, to the editor (none in this product).
    AAX_Result TimerWakeup() override;
    // The host's value of a parameter to the editor ("MasterBypassID" is not shown).
    AAX_Result ParameterUpdated(AAX_CParamID id) override;

    // The size answered while there is no editor.
    static constexpr float kDefaultViewWidth = 1024.0f;
    static constexpr float kDefaultViewHeight = 768.0f;

    ZUB_AAX_EditorWrapper* getEditor() const { return editor; }

protected:
    void CreateViewContents() override {}
    // Only a view of an X11 window id or a headless one is taken (others: nothing). An editor
    // still open in an earlier view is closed first; then the editor is linked and opened in
    // the view, and the stored values of 8..16 are shown.
    void CreateViewContainer() override;
    // Closes the editor; it stays, linked, for the next view.
    void DeleteViewContainer() override;

private:
    ZUB_AAX_ControllerWrapper* controllerWrapper() const;

    ZUB_AAX_EditorWrapper* editor = nullptr; // one reference
    int32_t meterMap[64];
};
