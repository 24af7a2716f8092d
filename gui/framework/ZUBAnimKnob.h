#pragma once

#include "ZUBBaseControl.h"

// A knob drawn from a film strip of frameCount frames laid out down each column first. Dragging
// is linear (right or up increases; 300 pixels cover the range, 1500 with Shift) or circular
// (gKnobMode not 0). A double click or a Control/Alt click resets it to its default value; the
// wheel steps it.
class ZUBAnimKnob : public ZUBBaseControl
{
public:
    ZUBAnimKnob(const ZUBRect& rect, int32_t tag, ZUBBitmap* bitmap, int32_t frameCount, int32_t columns);

    void draw(ZUBDrawContext* context) override;
    int32_t onMouseDown(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseMoved(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseUp(ZUBPoint where, uint32_t buttons) override;
    bool onWheel(ZUBPoint where, float distance, uint32_t buttons) override;

    void setWheelStep(double step) { wheelStep = step; }
    double getWheelStep() const { return wheelStep; }
    // The value for a point in the knob's own coordinates: 0 at the lower left, 0.5 straight up,
    // 1 at the lower right (a 270-degree sweep).
    double angleToValue(const ZUBPoint& point) const;
    // Source offset of the film-strip frame shown for the current value.
    ZUBPoint getFrameOffset() const;

    int32_t getFrameWidth() const { return frameWidth; }
    int32_t getFrameHeight() const { return frameHeight; }
    int32_t getFramesPerColumn() const { return framesPerColumn; }

protected:
    int32_t frameCount = 0;
    int32_t framesPerColumn = 0;
    int32_t frameHeight = 0;
    int32_t frameWidth = 0;
    double maximumValue = 1.0;
    double minimumValue = 0.0;
    double dragStartValue = 0.0;
    int32_t dragStartButtons = 0;
    ZUBPoint dragStartPoint;
    double currentDragRange = 300.0;
    double lastAngleValue = 0.0;
    double dragScale = 0.0;
    double halfRange = 0.5;
    double wheelStep = 0.001;
    double wheelFineFactor = 1.0;
    double dragRange = 300.0;
    double fineDragRange = 1500.0;
};
