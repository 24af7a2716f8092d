/*
 * Ties the VST3 editor view to its edit controller: construction and open hand it the preset
 * manager and product controller, its edits and idle ticks go to the controller, and destruction
 * takes it off the controller's list.
 */
#include "ZUBVST3EditorWrapper.h"

#include "ZUBVST3ControllerWrapper.h"

#include "ZUBDebugCheck.h"

using namespace Steinberg;

namespace Quendra {

ZUBVST3EditorWrapper::ZUBVST3EditorWrapper(ZUBVST3ControllerWrapper* controller)
    : ZUBVSTGUIEditorWrapperV4_PresetBar(controller)
{
    ZUB_REFUSE_IF(!controller);
    setFrameworkController(controller->getPresetManager());
    setHostData(controller->getParametersController());
}

ZUBVST3EditorWrapper::~ZUBVST3EditorWrapper()
{
    // Removes itself from the list so broadcastToEditors never visits a destroyed view.
    if (ZUBVST3ControllerWrapper* owner = getVST3Controller())
        owner->editorRemoved(this);
}

ZUBVST3ControllerWrapper* ZUBVST3EditorWrapper::getVST3Controller() const
{
    // Only the binding's controller makes these views.
    return static_cast<ZUBVST3ControllerWrapper*>(controller);
}

void ZUBVST3EditorWrapper::editParameter(int32_t index, double value)
{
    ZUBVST3ControllerWrapper* owner = getVST3Controller();
    if (!owner)
        return;
    const auto id = static_cast<Vst::ParamID>(index);
    // The controller takes the value first, so its views and product side hear it, then the host
    // gets the same value through performEdit.
    owner->setParamNormalized(id, value);
    owner->performEdit(id, value);
}

void ZUBVST3EditorWrapper::onIdle()
{
    ZUBVSTGUIEditorWrapperV4_PresetBar::onIdle();
    if (ZUBVST3ControllerWrapper* owner = getVST3Controller())
        owner->onEditorIdle();
}

bool PLUGIN_API ZUBVST3EditorWrapper::open(void* parent, const VSTGUI::PlatformType& platformType)
{
    ZUBVST3ControllerWrapper* owner = getVST3Controller();
    if (owner)
        setFrameworkController(owner->getPresetManager());
    const bool opened = ZUBVSTGUIEditorWrapperV4_PresetBar::open(parent, platformType);
    // Runs whether or not open succeeded, so the controls show the controller's values once built.
    showCurrentValues();
    return opened;
}

void ZUBVST3EditorWrapper::showCurrentValues()
{
    ZUBVST3ControllerWrapper* owner = getVST3Controller();
    if (!owner)
        return;
    for (int32_t i = 0; i < kShownIndexes; ++i)
        updateParameter(i, owner->getParamNormalized(static_cast<Vst::ParamID>(i)));
}

} // namespace Quendra
