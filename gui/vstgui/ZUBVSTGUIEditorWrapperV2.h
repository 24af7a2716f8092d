#pragma once

// The window wrapper made ready for the preset bar and for regular idle ticks: a band of 52
// pixels above the product panel (the preset bar fills it), a fixed size the host may ask for
// (435 x 379 for this panel, zoom or not), the editor view's own toolkit timer at 30 ms, and the
// shared 33 ms idle of the library (IdleUpdate_ZUB_Handler) over every open window, which this
// wrapper joins at open and leaves at close. It passes the begin and end of a control edit to the
// VST3 edit controller when it has one (the VST3 binding), once each: every begin gets one end, at
// the latest when the window closes.
// Threads: GUI thread only.

#include "ZUBVSTGUIEditorWrapperV1.h"

#include "pluginterfaces/vst/ivstplugview.h"

#include <vector>

namespace Quendra {

class IdleUpdate_ZUB_Handler;

class ZUBVSTGUIEditorWrapperV2 : public ZUBVSTGUIEditorWrapperV1, public Steinberg::Vst::IParameterFinder
{
public:
    // Height of the band above the product panel.
    static constexpr double kPresetBarHeight = 52.0;
    // Period of the editor view's own toolkit timer (from the host's attach to its removal).
    static constexpr Steinberg::uint32 kIdleRateMs = 30;

    explicit ZUBVSTGUIEditorWrapperV2(Steinberg::Vst::EditController* controller = nullptr);
    // Closes a window still open; the window is then in no list.
    ~ZUBVSTGUIEditorWrapperV2() override;

    // [GUI thread] The process-wide idle handler, made (and registered for the library's unload)
    // on first use; null once the library's unload has begun.
    static IdleUpdate_ZUB_Handler* getIdleUpdateHandler();

    // The frame is the panel with the band above it; the window joins gOpenEditors once opened.
    // An open window is closed first, so it is never listed twice.
    bool PLUGIN_API open(void* parent, const VSTGUI::PlatformType& platformType) override;
    // Leaves gOpenEditors, then closes as the base does; an edit still begun then ends.
    void PLUGIN_API close() override;

    // The toolkit timer's "timer fired": onIdle, then the editor view's own handling.
    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, const char* message) override;

    // The control listener's begin and end of an edit go to the edit controller, when there is one:
    // a begin of a tag already begun and an end of one not begun are not passed on.
    void controlBeginEdit(VSTGUI::CControl* control) override;
    void controlEndEdit(VSTGUI::CControl* control) override;
    // The frame's editor interface hears them too; the controller hears each only once, above.
    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;

    // IPlugView: every size comes back as the fixed size (minimum and maximum are equal).
    Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) override;
    // IParameterFinder: no parameter at any position.
    Steinberg::tresult PLUGIN_API findParameter(Steinberg::int32 xPos, Steinberg::int32 yPos,
                                                Steinberg::Vst::ParamID& resultTag) override;

    // FUnknown: the parameter finder and every interface of the editor view.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return VSTGUIEditor::addRef(); }
    Steinberg::uint32 PLUGIN_API release() override { return VSTGUIEditor::release(); }

    double getMinimumWidth() const { return minimumSize[0]; }
    double getMinimumHeight() const { return minimumSize[1]; }

protected:
    double minimumSize[2] = {0, 0}; // width, height
    double maximumSize[2] = {0, 0};

private:
    // The tags whose edit the controller has begun and not yet ended.
    std::vector<int32_t> editsBegun;
};

} // namespace Quendra
