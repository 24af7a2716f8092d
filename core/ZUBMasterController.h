#pragma once

#include <cstdint>

class ZUBPresetManager;
class ZUBBaseParametersController;
class ZUBBaseEditor;

// What a binding offers the product side (product controller, preset manager, editor).
// One implementation per binding; everything here runs on the host's GUI thread.
class ZUBMasterController
{
public:
    virtual ~ZUBMasterController() = default;

    // The one entry for a change under any index from the product side. A binding:
    //  - tells the host as an edit of that host parameter when the index's flags have
    //    kParamFlagHostParameter (the VST3 binding also for index 17, its "Bypass");
    //  - records the change with ZUBPresetManager::trackParameterChange when the flags have
    //    kParamFlagInPreset;
    //  - shows the value in the open editor(s) through the window's updateParameter, directly or
    //    when the host reports it back;
    //  - sees to it that the engine gets values of indexes 0..16;
    //  - lets the product controller's onParameterChanged hear of it, guarded so that a call
    //    made from inside that hook does not call the hook again.
    // Called by the preset manager and the product controller's state restore, never the engine.
    virtual void setParameter(int32_t index, double value) = 0;
    // writeRegistrySetting(index, value); returns its status.
    virtual int32_t writeSetting(uint32_t index, double value) = 0;
    // readRegistrySetting(index, value); returns its status.
    virtual int32_t readSetting(int32_t index, double* value) = 0;
    // An opaque message to the engine's onControllerMessage; false when it cannot be taken.
    virtual bool sendMessageToProcessor(const void* data, uint32_t size) = 0;
    virtual ZUBPresetManager* getPresetManager() = 0;
    virtual ZUBBaseParametersController* getParametersController() = 0;
    // The product panel of an open editor window, or null when no window is open.
    virtual ZUBBaseEditor* getEditor() = 0;
};
