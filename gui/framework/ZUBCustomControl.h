#pragma once

#include "ZUBBaseControl.h"

// Base of the self-drawn controls (lines, polygons and text). Keeps its own default value,
// 0.5 at construction.
class ZUBCustomControl : public ZUBBaseControl
{
public:
    ZUBCustomControl(const ZUBRect& rect, int32_t tag);

    void setDefaultValue(double value) override;
    double getDefaultValue() override;

protected:
    double customDefaultValue = 0.5;
};
