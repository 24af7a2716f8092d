#pragma once

// The VST3 SDK's editor view for a GUI toolkit frame, Steinberg::Vst::VSTGUIEditor, which the
// packaged SDK copy leaves out. It is the IPlugView a host attaches to its window, the toolkit's
// editor interface that the frame reports edits to, and the toolkit object that its own idle
// timer notifies. A subclass makes the frame in open() and ends it in close(); this base calls
// them when the host attaches and removes the view.
//
// Linux: the host hands an X11 window id ("X11EmbedWindowID") and lends its event loop through
// Linux::IRunLoop on the IPlugFrame, asked for when the view is attached; the frame is opened
// with that loop (getRunLoop). A binding whose host has no such loop (VST 2.4, AAX) hands its own
// loop with setRunLoop before the view is opened.
// Threads: GUI thread only: host calls, toolkit events and timers.

#include "public.sdk/source/vst/vsteditcontroller.h"
#include "vstgui/CVSTGUITimer.h"
#include "vstgui/IPlatformFrame.h"
#include "vstgui/RunLoop.h"
#include "vstgui/VSTGUIEditorInterface.h"

namespace Steinberg::Vst {

class HostRunLoop;

class VSTGUIEditor : public EditorView, public VSTGUI::VSTGUIEditorInterface, public VSTGUI::CBaseObject
{
public:
    // controller: hears the begin and end of every control edit (null: no one); size: the view
    // rectangle the host sees (null: empty). The idle timer is made here, at 100 ms, not started.
    explicit VSTGUIEditor(EditController* controller = nullptr, ViewRect* size = nullptr);
    ~VSTGUIEditor() override;

    // [GUI thread] Makes the frame in parent (an X11 window id here) and opens it with the
    // platform type and getRunLoop(); false when no window could be made.
    virtual bool PLUGIN_API open(void* parent,
                                 const VSTGUI::PlatformType& platformType = VSTGUI::kPlatformDefault) = 0;
    // [GUI thread] Takes the frame off the screen and lets it go.
    virtual void PLUGIN_API close() = 0;

    // [GUI thread] The loop for bindings whose host lends none (not owned; it must outlive every
    // window opened with it). A host's Linux::IRunLoop takes precedence while the view is attached.
    void setRunLoop(VSTGUI::IRunLoop* loop) { ownRunLoop = loop; }
    // The loop a frame is opened with; null when there is none (the headless backend needs none).
    VSTGUI::IRunLoop* getRunLoop() const;

    // Period of the idle timer, which runs from the host's attach to its removal of the view.
    void setIdleRate(uint32 milliseconds);
    VSTGUI::CVSTGUITimer* getIdleTimer() const { return idleTimer.get(); }

    // [GUI thread] The view rectangle becomes newSize and the host is asked to follow
    // (IPlugFrame::resizeView). Hosts answer with onSize, also from inside resizeView: a request
    // made meanwhile only records the size. True when the host agreed.
    bool requestResize(const ViewRect& newSize);

    // VSTGUIEditorInterface: the begin and end of an edit go to the controller.
    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;
    int32_t getKnobMode() const override;

    // The idle timer's "timer fired": the frame turns its views' dirty marks into redraws, unless
    // views redraw at once anyway (VSTGUI::CView::setImmediateDirtyRedraw). Answers notified for
    // it, unknown for any other message.
    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, const char* message) override;

    // IPlugView. Only "X11EmbedWindowID" is supported.
    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override;
    // open() in the parent window; then the view takes the frame's size, the host is asked to
    // resize to it and the idle timer starts. A view still attached is removed first (a host
    // that attaches twice gets one window, in the new parent). kResultFalse for another type or
    // a failed open.
    tresult PLUGIN_API attached(void* parent, FIDString type) override;
    // Stops the idle timer and close()s.
    tresult PLUGIN_API removed() override;
    // The view has one size at a time, the one getSize answers (a subclass answers its own, e.g.
    // its zoom's), and canResize answers no. onSize with that size is taken (the host's origin
    // with it) and answers kResultTrue; any other size answers kResultFalse and changes nothing,
    // so no host makes the window allocate an image of its choosing. Null: kInvalidArgument.
    tresult PLUGIN_API onSize(ViewRect* newSize) override;
    // Wheel and keys reach the frame as if they came from its window (at the pointer's position).
    tresult PLUGIN_API onWheel(float distance) override;
    tresult PLUGIN_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) override;
    tresult PLUGIN_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) override;

    OBJ_METHODS(VSTGUIEditor, EditorView)

private:
    void releaseHostRunLoop();

    VSTGUI::SharedPointer<VSTGUI::CVSTGUITimer> idleTimer;
    VSTGUI::IRunLoop* ownRunLoop = nullptr;
    HostRunLoop* hostRunLoop = nullptr; // one reference while attached to a host that lent its loop
    bool inResizeRequest = false;
};

} // namespace Steinberg::Vst
