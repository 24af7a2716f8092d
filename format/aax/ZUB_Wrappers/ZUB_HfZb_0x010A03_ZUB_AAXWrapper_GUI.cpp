#include "ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI.h"

#include "ZUB_AAX_Describe.h"
#include "ZUB_AAX_EditorLink.h"
#include "ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper.h"

#include "AAX_IHost.h"

#include <algorithm>
#include <new>

AAX_IEffectGUI* ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI::create()
{
    return new (std::nothrow) ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI();
}

ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI::ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI()
{
    std::fill(std::begin(meterMap), std::end(meterMap), -1);
}

AAX_Result ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI::GetViewSize(AAX_Point* size) const
{
    if (!size)
        return AAX_ERROR_NULL_OBJECT;
    size->vert = kDefaultViewHeight;
    size->horz = kDefaultViewWidth;
    return AAX_SUCCESS;
}

AAX_Result ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI::TimerWakeup()
{
    AAX_IController* controller = GetController();
    if (!editor || !controller)
        return AAX_SUCCESS;
    for (int32_t i = 0; i < 64 && meterMap[i] != -1; ++i) {
        float value = 0;
        controller->GetCurrentMeterValue(kMeterIDs[2 + i], &value);
        if (value >= 0.1f && value <= 1.1f)
            editor->updateParameter(meterMap[i], value - 0.1);
    }
    return AAX_SUCCESS;
}

AAX_Result ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI::ParameterUpdated(AAX_CParamID id)
{
    AAX_IEffectParameters* parameters = GetEffectParameters();
    const int32_t index = ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper::findParameterIndex(id);
    if (index < 0 || !editor || !parameters)
        return AAX_SUCCESS;
    double value = 0;
    if (parameters->GetParameterNormalizedValue(id, &value) == AAX_SUCCESS)
        editor->updateParameter(index, value);
    return AAX_SUCCESS;
}
