#pragma once

// The GUI object of one instance (procedure 1 of the description). It owns the instance's editor
// window (ZUB_AAX_EditorWrapper) from its creation to its end: each view container the host
// gives (an X11 window id with the host's run loop, or a headless view for tests) links the
// editor to the instance's controller wrapper and opens it there; taking the view back closes
// it. It answers the view size, and tells the editor every value the host reports and the
// custom meters.
// The GUI object and the parameters object are linked from Initialize until whichever goes first
// (Uninitialize, the destructor, or the parameters object's release) unlinks the other: a GUI
// object whose parameters object is gone has closed its editor, forgotten the host's objects as
// at Uninitialize, and opens, sends and draws nothing any more.
// Threads: the host's GUI thread (the object claims the GUI-thread role, ZUB_AAX_Threads.h), under
// the product lock; ParameterUpdated on another thread hands the value to the editor for its next
// tick.

#include "AAX_CEffectGUI.h"

#include "ZUB_AAX_EditorLink.h"

#include <cstdint>

class ZUB_AAX_ControllerWrapper;
class ZUB_AAX_EditorWrapper;

class ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI final : public AAX_CEffectGUI, public ZUB_AAX_GUIObjectLink
{
public:
    // Procedure 1 of the description; null when memory is short.
    static AAX_IEffectGUI* create();

    // Makes the editor (closed).
    ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI();
    // Closes an editor still open (a host may delete the object without taking its view back),
    // takes it out of the controller wrapper and lets it go.
    ~ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI() override;

    // The base's, then the link with the instance's controller wrapper.
    AAX_Result Initialize(AAX_IController* controller, AAX_IEffectParameters* parameters) override;
    // The base's (the view taken back), then the editor and this object let go of the wrapper.
    AAX_Result Uninitialize() override;
    // ZUB_AAX_GUIObjectLink: the parameters object is being released first.
    void controllerWrapperGone() override;

    // The editor's window size at its zoom, vertical first: while it is closed (also before the
    // first view) the size it opens at, at the instance's stored zoom. 768 x 1024 only without an
    // editor.
    AAX_Result GetViewSize(AAX_Point* size) const override;
    // The custom meters the meter map names, to the editor (none in this product).
    AAX_Result TimerWakeup() override;
    // [the host's GUI thread; any thread is taken] The host's value of a parameter to the editor
    // ("MasterBypassID" is not shown): at once on the GUI thread, otherwise at its next tick.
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
    // The editor and this object let go of the wrapper (closing the editor's window first, while
    // the wrapper can still release a gesture in progress).
    void unlinkControllerWrapper();

    ZUB_AAX_EditorWrapper* editor = nullptr;      // one reference
    ZUB_AAX_ControllerWrapper* wrapper = nullptr; // the instance's, while linked
    int32_t meterMap[64];
};
