#pragma once

// The rows of the configuration menu: a label at the left and a box at the right half. "Manual:"
// with its "Open" box, "Plugin's version:" with the version text (a click on it closes the menu),
// "Hints:" with the choices "Hide" and "Show", and the invisible area below the rows that closes
// the menu. They report through valueChanged; the menu decides. GUI thread only.

#include "PresetBarBasicControl.h"

#include <cstddef>
#include <cstdint>

// A row: its label at the left (indented) and a box over the right half.
class ZUBConfigMenuRow : public PresetBarBasicControl
{
public:
    static constexpr size_t kTextBytes = 64;

    ZUBConfigMenuRow(const ZUBRect& rect, int32_t tag, const char* label);

    // Also lays out the row's parts.
    void setViewSize(const ZUBRect& rect) override;

    const ZUBRect& getLabelRect() const { return labelRect; }
    const ZUBRect& getBoxRect() const { return boxRect; }
    const char* getLabel() const { return label; }

protected:
    virtual void layoutRow();
    // The row's background, the dark box (unless withBox is false) and the label; the font and
    // its colour stay set for the box's text.
    void drawRowAndLabel(ZUBDrawContext* context, bool withBox);

    ZUBRect labelRect, boxRect;
    char label[kTextBytes] = {};
};

// A row with a box: a click in the box sets the value 1 and reports it; a click on the label
// sets 0 and reports nothing.
class ZUBConfigMenuKickButton : public ZUBConfigMenuRow
{
public:
    ZUBConfigMenuKickButton(const ZUBRect& rect, int32_t tag, const char* label, const char* boxText);

    void draw(ZUBDrawContext* context) override;
    int32_t onMouseDown(ZUBPoint where, uint32_t buttons) override;
    // The box is hovered while the pointer is over it.
    int32_t onMouseMoved(ZUBPoint where, uint32_t buttons) override;

    const char* getBoxText() const { return boxText; }

protected:
    char boxText[kTextBytes] = {};
};

// The version row: the version text in the small font, no box, no highlight.
class ZUBConfigPluginInfoText : public ZUBConfigMenuKickButton
{
public:
    using ZUBConfigMenuKickButton::ZUBConfigMenuKickButton;
    void draw(ZUBDrawContext* context) override;
};

// The "Hints:" row: "Hide" (value 0) and "Show" (value 1); a click on either reports, also on
// the one already chosen.
class ZUBConfigMenu2waySwitch : public ZUBConfigMenuRow
{
public:
    ZUBConfigMenu2waySwitch(const ZUBRect& rect, int32_t tag, const char* label, const char* choice1,
                            const char* choice2);

    void draw(ZUBDrawContext* context) override;
    int32_t onMouseDown(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseMoved(ZUBPoint where, uint32_t buttons) override;

    const ZUBRect& getChoiceRect(int32_t choice) const { return choice == 1 ? choice1Rect : choice2Rect; }
    // 1 or 2 under the pointer, 0 elsewhere, -1 before the pointer came.
    int32_t getHoverChoice() const { return hoverChoice; }

private:
    void layoutRow() override;

    ZUBRect choice1Rect, choice2Rect;
    char choice1[kTextBytes] = {};
    char choice2[kTextBytes] = {};
    int32_t hoverChoice = -1;
};

// The area below the rows: draws nothing; a left click reports (the bar closes the menu).
class ZUBConfigMenuExitButton : public PresetBarBasicControl
{
public:
    using PresetBarBasicControl::PresetBarBasicControl;
    void draw(ZUBDrawContext* context) override;
};
