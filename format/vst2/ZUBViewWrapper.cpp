/*
 * Forwards the VST 2.4 editor's edits and gestures to the master controller, and returns quietly
 * when no master is set.
 */
#include "ZUBViewWrapper.h"

#include "ZUBBaseParametersController.h"
#include "ZUBVST24MasterController.h"

#include "vstgui/CControl.h"

ZUBViewWrapper::ZUBViewWrapper(ZUBVST24MasterController* master) : master(master)
{
}

void ZUBViewWrapper::editParameter(int32_t index, double value)
{
    if (master == nullptr)
        return;
    master->automateHostParameter(index, value);
    ZUBBaseParametersController* productController = master->getParametersController();
    if (productController == nullptr || master->viewEditNotifying)
        return;
    // The flag stops re-entry: an edit the product controller makes while it hears this one still
    // reaches the host above, but not the product controller again.
    master->viewEditNotifying = true;
    productController->onParameterChanged(uint32_t(index), value);
    master->viewEditNotifying = false;
}

void ZUBViewWrapper::controlBeginEdit(VSTGUI::CControl* control)
{
    if (master != nullptr && control != nullptr)
        master->beginGesture(control->getTag());
}

void ZUBViewWrapper::controlEndEdit(VSTGUI::CControl* control)
{
    if (master != nullptr && control != nullptr)
        master->endGesture(control->getTag());
}

void PLUGIN_API ZUBViewWrapper::close()
{
    // Gestures still open end before the base window closes.
    if (master != nullptr)
        master->endGestures();
    ZUBVSTGUIEditorWrapperV4_PresetBar::close();
}
