#pragma once

// The self-drawn buttons of the preset bar: the common base with its hover and pressed looks and
// highlight countdown, the label buttons Save, Copy and Paste, the zoom percentage and the zoom
// drag corner. They draw with lines, polygons and text only and report a click through
// valueChanged; what a click does is the bar's decision. GUI thread only.

#include "ZUBCustomControl.h"

#include <cstddef>
#include <cstdint>

class PresetBarScaleOptionMenuHandler;
class ZUBFont;

class PresetBarBasicControl : public ZUBCustomControl
{
public:
    // Idle ticks a click or an exit keeps the highlight.
    static constexpr int32_t kHighlightTicks = 30;

    PresetBarBasicControl(const ZUBRect& rect, int32_t tag);

    // Also recomputes the frame rectangle.
    void setViewSize(const ZUBRect& rect) override;
    int32_t onMouseDown(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseMoved(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseUp(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseEntered(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseExited(ZUBPoint where, uint32_t buttons) override;

    // frameRect := the view rectangle inset by 4, normalised.
    void updateFrameRect();
    // The common background: nothing but colours unless hovered, then a rounded highlight.
    void drawFrame(ZUBDrawContext* context);
    // One idle tick of the bar: a countdown at 1 ends the pressed and hover looks.
    void runCountdown();

    bool isPressed() const { return pressed; }
    bool isHovered() const { return hover; }
    int32_t getCountdown() const { return countdown; }
    const ZUBRect& getFrameRect() const { return frameRect; }

protected:
    // Value 0 <-> 1.
    void flipValue();
    // The name field's, A/B switch's and A/B copy's press: only the left button counts.
    int32_t toggleOnLeftClick(uint32_t buttons);

    bool pressed = false;
    bool hover = false;
    int32_t countdown = 0;
    ZUBRect frameRect;
};

class PresetBarLabelButton : public PresetBarBasicControl
{
public:
    static constexpr size_t kLabelBytes = 32;

    PresetBarLabelButton(const ZUBRect& rect, int32_t tag);
    // Lets go of the font.
    ~PresetBarLabelButton() override;

    void draw(ZUBDrawContext* context) override;
    // A left click flips the value (which the bar ignores) and acts as the basic button.
    int32_t onMouseDown(ZUBPoint where, uint32_t buttons) override;

    // Cut at 31 bytes on a character boundary.
    void setLabel(const char* text);
    const char* getLabel() const { return label; }
    // Keeps a reference to the font (null is ignored).
    void setFont(ZUBFont* newFont);
    ZUBFont* getFont() const { return font; }

protected:
    char label[kLabelBytes] = {};
    ZUBFont* font = nullptr;
};

class PresetBarMenuButton : public PresetBarLabelButton
{
public:
    using PresetBarLabelButton::PresetBarLabelButton;
};

// The zoom percentage (tag 48): the wheel changes the zoom by 5 % a notch (1 % with Shift), a
// double click or a click with Ctrl or Alt resets it to 100 %, a click opens the zoom pop-up.
class PresetBarScaleMenuButton : public PresetBarMenuButton
{
public:
    PresetBarScaleMenuButton(const ZUBRect& rect, int32_t tag);
    ~PresetBarScaleMenuButton() override;

    void draw(ZUBDrawContext* context) override;
    int32_t onMouseDown(ZUBPoint where, uint32_t buttons) override;
    bool onWheel(ZUBPoint where, float distance, uint32_t buttons) override;

    // 0.01 or less becomes 1.0; then limited to 0.7..4.0.
    void clampZoom();
    // zoom := x, label "%d%%" of x x 100 rounded; the user-change mark is cleared.
    void setZoomValue(double x);

    double getZoom() const { return zoom; }
    void setZoom(double z) { zoom = z; }
    // Set by the user's own changes (wheel, reset, the pop-up's apply); the bar applies only those.
    bool isUserChange() const { return userChange; }
    void setUserChange(bool on) { userChange = on; }
    PresetBarScaleOptionMenuHandler* getMenuOwner() const { return menuOwner; }
    // Links both ways; null unlinks.
    void setMenuOwner(PresetBarScaleOptionMenuHandler* owner);
    // Called by a menu owner that goes first.
    void forgetMenuOwner(PresetBarScaleOptionMenuHandler* gone);

protected:
    double zoom = 1.0;
    bool userChange = false;
    PresetBarScaleOptionMenuHandler* menuOwner = nullptr; // not owned
};

// The 20 x 20 drag corner of the zoom: it only draws; the bar polls the pointer and drags.
class PresetBarScaleCornerControl : public PresetBarScaleMenuButton
{
public:
    PresetBarScaleCornerControl(const ZUBRect& rect, int32_t tag);

    void draw(ZUBDrawContext* context) override;
    int32_t onMouseDown(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseMoved(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseUp(ZUBPoint where, uint32_t buttons) override;
};
