/*
 * Keeps the default value in the control's own field, which setDefaultValue writes and
 * getDefaultValue returns.
 */
#include "ZUBCustomControl.h"

ZUBCustomControl::ZUBCustomControl(const ZUBRect& rect, int32_t tag)
    : ZUBBaseControl(rect, tag, nullptr, kZUBKindCustom)
{
}

void ZUBCustomControl::setDefaultValue(double v)
{
    customDefaultValue = v;
}

double ZUBCustomControl::getDefaultValue()
{
    return customDefaultValue;
}
