#pragma once

// The group switches at the top of the preset bar's two overlays: a strip of two or three labels,
// one of them selected, drawn with lines, rounded boxes and text. The preset browser's switch
// chooses "Application", "Designer" or "My presets" (value 0, 0.5, 1), the configuration menu's
// "Global settings" or "Plugin settings" (value 0, 1). A click on a label sets the value and
// reports it, also when it did not change. GUI thread only.

#include "ZUBBaseControl.h"

#include <cstdint>

// Label `index` of a switch of `count` labels in rect: each label is floor((width - 8) x share)
// wide and as high as the rectangle less 8, the first 4 pixels in from the top-left corner and
// each next one 1 pixel right of the one before.
ZUBRect switchLabelRect(const ZUBRect& rect, double share, int32_t index);

class ZUBHorizontalSwitch : public ZUBBaseControl
{
public:
    static constexpr int32_t kMaxLabels = 3;

    // count labels, each `share` of the width (see switchLabelRect).
    ZUBHorizontalSwitch(const ZUBRect& rect, int32_t tag, int32_t count, double share);

    // Also recomputes the labels.
    void setViewSize(const ZUBRect& rect) override;
    // Without the left button: not handled. With it: a label sets the value of its index and
    // reports it; elsewhere nothing changes.
    int32_t onMouseDown(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseMoved(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseUp(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseEntered(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseExited(ZUBPoint where, uint32_t buttons) override;
    bool onWheel(ZUBPoint where, float distance, uint32_t buttons) override;

    // The label under the point, -1 for none.
    int32_t labelAt(ZUBPoint where) const;
    // The selected label: the value's index, rounded.
    int32_t getSelected() const;
    int32_t getHover() const { return hover; }
    const ZUBRect& getLabelRect(int32_t index) const { return labels[index]; }

protected:
    // The strip, the labels' texts, the hovered and the selected label with its 3-pixel bar of
    // barColour, and with `separator` a line between the two labels that are not selected.
    void drawSwitch(ZUBDrawContext* context, const char* const* texts, const ZUBColour& barColour,
                    bool separator);

    ZUBRect labels[kMaxLabels];
    int32_t count;
    double share;
    int32_t hover = -1;
};

// The preset browser's switch (tag 63): "Application", "Designer", "My presets".
class ZUBPresetMenuGroupSwitch : public ZUBHorizontalSwitch
{
public:
    ZUBPresetMenuGroupSwitch(const ZUBRect& rect, int32_t tag);
    void draw(ZUBDrawContext* context) override;
};

// The configuration menu's switch (tag 50): "Global settings", "Plugin settings".
class ZUBConfigMenuGroupSwitch : public ZUBHorizontalSwitch
{
public:
    ZUBConfigMenuGroupSwitch(const ZUBRect& rect, int32_t tag);
    void draw(ZUBDrawContext* context) override;
};
