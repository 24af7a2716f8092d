#pragma once

// The VST3 edit controller: registers the host parameters, keeps the controller state (the
// preset manager's bank image), applies the processor state, owns the instance's product
// controller and preset manager, and is the binding's ZUBMasterController. It makes the editor
// views (ZUBVST3EditorWrapper), keeps the list of those the host has attached and sends each of
// them every change that passes setParamNormalized.
//
// Threads: everything runs on the host's UI thread (host calls, editor calls); notify comes on
// the host's message thread, which is the UI thread in VST3 hosts.

#include "ZUBMasterController.h"

#include "public.sdk/source/vst/vsteditcontroller.h"

#include <vector>

class ZUBHarpenfoldController;
class ZUBPresetManager;

namespace Quendra {

class ZUBVST3EditorWrapper;

class ZUBVST3ControllerWrapper : public Steinberg::Vst::EditControllerEx1, public ZUBMasterController
{
public:
    // [UI thread] What the factory calls: a new controller with one reference.
    static Steinberg::FUnknown* createControllerInstance(void* context);

    ZUBVST3ControllerWrapper();
    ~ZUBVST3ControllerWrapper() override;

    // Largest controller state taken from a host stream, in bytes (the bank image is 1321).
    static constexpr Steinberg::int32 kMaxStateBytes = 64 * 1024;

    // [UI thread] Registers the parameters, creates the product controller and the preset
    // manager. A second call while initialized is refused.
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) SMTG_OVERRIDE;
    // [UI thread] Deletes the product controller and the preset manager; the windows of views
    // still attached are closed first (they would show objects that are gone).
    Steinberg::tresult PLUGIN_API terminate() SMTG_OVERRIDE;
    // [UI thread] The processor's nine doubles, passed to the parameters between 58 and 59.
    // Neither this nor setState sends edits to the host: the host restores the processor itself.
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) SMTG_OVERRIDE;
    // [UI thread] The bank image.
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) SMTG_OVERRIDE;
    // [UI thread] Parameter information by index; kResultFalse outside the registered ones.
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex,
                                                   Steinberg::Vst::ParameterInfo& info) SMTG_OVERRIDE;
    // [UI thread] Unit information by index; kResultFalse outside the units there are.
    Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32 unitIndex,
                                              Steinberg::Vst::UnitInfo& info) SMTG_OVERRIDE;
    // [UI thread] The hub of every change under any index; see the source.
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                                     Steinberg::Vst::ParamValue value) SMTG_OVERRIDE;
    // [UI thread] The text of a parameter's value. The value is limited to 0..1 first, for every
    // parameter (a text of a value far outside would not fit the host's string); a value that is
    // not finite is refused.
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id,
                                                        Steinberg::Vst::ParamValue valueNormalized,
                                                        Steinberg::Vst::String128 string) SMTG_OVERRIDE;
    // [UI thread] "editor": a new editor view of this instance (one reference for the host),
    // showing the current values once opened; any other name, or none, null; null too while the
    // controller is not initialized.
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) SMTG_OVERRIDE;
    // [message thread] "ProcToCntr" messages for the product controller.
    Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) SMTG_OVERRIDE;

    // ZUBMasterController, all on the UI thread.
    void setParameter(int32_t index, double value) override;
    int32_t writeSetting(uint32_t index, double value) override;
    int32_t readSetting(int32_t index, double* value) override;
    bool sendMessageToProcessor(const void* data, uint32_t size) override;
    ZUBPresetManager* getPresetManager() override;
    ZUBBaseParametersController* getParametersController() override;
    ZUBBaseEditor* getEditor() override;

    // [UI thread] The SDK view base's notices: an attached editor view joins the list of open
    // views (once), a removed or destroyed one leaves it.
    void editorAttached(Steinberg::Vst::EditorView* editor) SMTG_OVERRIDE;
    void editorRemoved(Steinberg::Vst::EditorView* editor) SMTG_OVERRIDE;
    void editorDestroyed(Steinberg::Vst::EditorView* editor) SMTG_OVERRIDE;

    // [UI thread] One idle tick of any open view: the product controller's idle, then the
    // processing watch: after kTicksWithoutProcessing ticks without a new heartbeat, and again
    // every as many ticks, the product controller and every open view hear index 60 with 1.0.
    void onEditorIdle();
    static constexpr int32_t kTicksWithoutProcessing = 8;

    // [UI thread] The last "Processing" value (index 61) and the editor idle watch on it.
    double getHeartbeat() const { return heartbeat; }
    // The attached editor views, in attachment order.
    const std::vector<ZUBVST3EditorWrapper*>& getOpenEditors() const { return openEditors; }

    OBJ_METHODS(ZUBVST3ControllerWrapper, EditControllerEx1)

protected:
    // [UI thread] Calls updateParameter(index, value) of every open editor.
    void broadcastToEditors(int32_t index, double value);

private:
    void registerParameters();

    ZUBHarpenfoldController* productController = nullptr;
    ZUBPresetManager* presetManager = nullptr;
    bool inSetParameter = false; // re-entry mark of setParameter
    bool restoringState = false; // set while setState or setComponentState applies a host state
    double heartbeat = 0.0;
    double heartbeatSeen = 0.0;
    int32_t unchangedTicks = 0;
    std::vector<ZUBVST3EditorWrapper*> openEditors; // not owned: the host holds the views
};

} // namespace Quendra
