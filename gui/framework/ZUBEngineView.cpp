/*
 * Destroys a view together with the engine control it owns.
 */
#include "ZUBEngineView.h"

#include "ZUBBaseControl.h"

ZUBEngineView::~ZUBEngineView()
{
    if (engineControl) {
        ZUBBaseControl* control = engineControl;
        // Cleared before the control is unlinked and deleted, so the view never points at a
        // control being destroyed.
        engineControl = nullptr;
        control->setPeer(nullptr);
        delete control;
    }
}
