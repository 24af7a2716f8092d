#pragma once

#include "ZUBBaseControl.h"

// A momentary bitmap button: the bitmap holds three frames of the button's height stacked
// vertically (normal, hover, pressed). A press reports the value 1.0 once; the release is not
// reported.
class ZUBKickButton : public ZUBBaseControl
{
public:
    ZUBKickButton(const ZUBRect& rect, int32_t tag, ZUBBitmap* bitmap);

    void draw(ZUBDrawContext* context) override;
    int32_t onMouseDown(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseUp(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseEntered(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseExited(ZUBPoint where, uint32_t buttons) override;

    bool isHovered() const { return hover; }
    bool isPressed() const { return pressed; }

protected:
    int32_t frameHeight = 0;
    bool hover = false;
    bool pressed = false;
};
