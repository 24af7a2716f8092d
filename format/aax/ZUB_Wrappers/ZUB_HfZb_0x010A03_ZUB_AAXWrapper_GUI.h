#pragma once

// The GUI object of one instance (procedure 1 of the description). It answers the view size,
// relays the custom meters and the host's parameter reports to the instance's editor, and links
// the editor to the controller wrapper when the host gives a view. The editor window itself is
// attached through ZUB_AAX_EditorLink; without one the object answers the default view size.
// GUI thread.

#include "AAX_CEffectGUI.h"

#include <cstdint>

class ZUB_AAX_EditorLink;

class ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI : public AAX_CEffectGUI
{
public:
    static AAX_IEffectGUI* create();

    ZUB_HfZb_0x010A03_ZUB_AAXWrapper_GUI();

    AAX_Result GetViewSize(AAX_Point* size) const override;
    AAX_Result TimerWakeup() override;
    AAX_Result ParameterUpdated(AAX_CParamID id) override;

    // The size answered while there is no editor.
    static constexpr float kDefaultViewWidth = 1024.0f;
    static constexpr float kDefaultViewHeight = 768.0f;

protected:
    // The editor of this object; null until one is made.
    ZUB_AAX_EditorLink* editor = nullptr;
    int32_t meterMap[64];
};
