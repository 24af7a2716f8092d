/*
 * Lets a test supply a control's drawing and press answer through std::function members, and
 * records each press, move and wheel turn it gets. A static counter rises in the constructor and
 * falls in the destructor, so it shows how many instances are alive.
 */
#pragma once

// An engine control whose drawing and mouse answers are given by the test, counting live objects.

#include "ZUBBaseControl.h"

#include <functional>
#include <vector>

namespace zubtest {

class ScriptedControl : public ZUBBaseControl
{
public:
    ScriptedControl(const ZUBRect& rect, int32_t tag, int32_t kind = kZUBKindCustom)
        : ZUBBaseControl(rect, tag, nullptr, kind)
    {
        ++live;
    }
    ~ScriptedControl() override { --live; }

    void draw(ZUBDrawContext* context) override
    {
        if (onDraw)
            onDraw(context);
    }
    int32_t onMouseDown(ZUBPoint where, uint32_t buttons) override
    {
        downs.push_back(buttons);
        points.push_back(where);
        // With no onDown set, every press is answered as handled.
        return onDown ? onDown(where, buttons) : kZUBMouseHandled;
    }
    int32_t onMouseMoved(ZUBPoint where, uint32_t buttons) override
    {
        moves.push_back(buttons);
        // points takes press and move positions alike, in the order they came.
        points.push_back(where);
        return kZUBMouseHandled;
    }
    bool onWheel(ZUBPoint, float distance, uint32_t buttons) override
    {
        wheels.push_back(distance);
        // Wheel buttons land in downs as well, so its size counts presses plus wheel turns.
        downs.push_back(buttons);
        return true;
    }

    std::function<void(ZUBDrawContext*)> onDraw;
    std::function<int32_t(ZUBPoint, uint32_t)> onDown;
    std::vector<uint32_t> downs;
    std::vector<uint32_t> moves;
    std::vector<ZUBPoint> points;
    std::vector<float> wheels;

    static inline int live = 0;
};

} // namespace zubtest
