/*
 * Keeps the host controller and the data model from Initialize and turns each SetViewContainer
 * into view creation or teardown. After a view is created, it reports every parameter identifier
 * through ParameterUpdated so the view starts from current values.
 */
#include "AAX_CEffectGUI.h"

#include "AAX_IHost.h"
#include "AAX_Library.h"

AAX_CEffectGUI::AAX_CEffectGUI()
{
    AAX_ObjectCreated();
}

AAX_CEffectGUI::~AAX_CEffectGUI()
{
    AAX_ObjectDestroyed();
}

AAX_Result AAX_CEffectGUI::Initialize(AAX_IController* hostController,
                                      AAX_IEffectParameters* effectParameters)
{
    controller = hostController;
    parameters = effectParameters;
    CreateViewContents();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::Uninitialize()
{
    // Goes through SetViewContainer(nullptr) so DeleteViewContainer runs while the container is
    // still held.
    if (viewContainer)
        SetViewContainer(nullptr);
    controller = nullptr;
    parameters = nullptr;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::SetViewContainer(AAX_IViewContainer* container)
{
    if (!container) {
        if (viewContainer)
            DeleteViewContainer();
        viewContainer = nullptr;
        nativeView = nullptr;
        return AAX_SUCCESS;
    }
    viewContainer = container;
    // Stored before CreateViewContainer so the hook can read GetNativeView.
    nativeView = container->GetPtr();
    CreateViewContainer();
    if (parameters) {
        int32_t count = 0;
        parameters->GetNumberOfParameters(&count);
        for (int32_t i = 0; i < count; ++i) {
            AAX_CString id;
            // An index whose identifier lookup fails is skipped and the loop goes on.
            if (parameters->GetParameterIDFromIndex(i, &id) == AAX_SUCCESS)
                ParameterUpdated(id.Get());
        }
    }
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::GetViewSize(AAX_Point* size) const
{
    if (!size)
        return AAX_ERROR_NULL_OBJECT;
    *size = AAX_Point{};
    return AAX_SUCCESS;
}
