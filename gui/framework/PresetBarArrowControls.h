#pragma once

// The preset bar's two-halved arrow controls: previous/next preset (value 0 left, 1 right) and
// undo/redo (value 0 undo, 1 redo). A press outside both halves reports the direction of the
// last press again. GUI thread only.

#include "PresetBarBasicControl.h"

class PresetBarNudgeControl : public PresetBarBasicControl
{
public:
    PresetBarNudgeControl(const ZUBRect& rect, int32_t tag);

    // Only the arrows follow the new rectangle; the frame rectangle stays the first one.
    void setViewSize(const ZUBRect& rect) override;
    void draw(ZUBDrawContext* context) override;
    int32_t onMouseDown(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseMoved(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseUp(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseEntered(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseExited(ZUBPoint where, uint32_t buttons) override;

    void layoutArrows();

    const ZUBRect& getLeftHitRect() const { return leftHit; }
    const ZUBRect& getRightHitRect() const { return rightHit; }
    const ZUBPoint* getLeftArrow() const { return leftArrow; }
    const ZUBPoint* getRightArrow() const { return rightArrow; }
    bool isLeftPressed() const { return leftPressed; }
    bool isRightPressed() const { return rightPressed; }
    bool isLeftHovered() const { return leftHover; }
    bool isRightHovered() const { return rightHover; }

protected:
    void updateArrowHover(const ZUBPoint& where);

    bool leftPressed = false;
    bool rightPressed = false;
    bool leftHover = false;
    bool rightHover = false;
    ZUBRect leftHit;
    ZUBRect rightHit;
    ZUBPoint leftArrow[8] = {};
    ZUBPoint rightArrow[8] = {};
};

// Shares the nudge control's mouse handling with halves of its own; draws two circular arrows.
class PresetBarUndoRedoControl : public PresetBarNudgeControl
{
public:
    PresetBarUndoRedoControl(const ZUBRect& rect, int32_t tag);

    void setViewSize(const ZUBRect& rect) override;
    void draw(ZUBDrawContext* context) override;

    void layoutArrows();
    // One circular arrow in rect: a circle open between its centre and 3 pixels below on the
    // left (undo) or right (redo) side, with an arrowhead on that side.
    static void drawUndoArrow(ZUBDrawContext* context, const ZUBRect& rect, bool redo);

    const ZUBRect& getUndoRect() const { return undoRect; }
    const ZUBRect& getRedoRect() const { return redoRect; }

private:
    ZUBRect undoRect;
    ZUBRect redoRect;
};
