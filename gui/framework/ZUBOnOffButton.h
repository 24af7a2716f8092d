#pragma once

#include "ZUBBaseControl.h"

// A two-state bitmap switch: the bitmap holds off above on. A left click toggles it (reported
// without begin and end of an edit); Control or Alt click resets it; the wheel switches it.
class ZUBOnOffButton : public ZUBBaseControl
{
public:
    ZUBOnOffButton(const ZUBRect& rect, int32_t tag, ZUBBitmap* bitmap);

    void draw(ZUBDrawContext* context) override;
    int32_t onMouseDown(ZUBPoint where, uint32_t buttons) override;
    bool onWheel(ZUBPoint where, float distance, uint32_t buttons) override;
};
