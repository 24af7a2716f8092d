#pragma once

// The preset bar's name field (opens the preset browser), the A/B switch, the A/B copy button
// and the configuration button. Their values show what the bar decided: the name field 1 while
// the browser is open, the A/B switch 0 for setup A and 1 for B, the configuration button 1 while
// its overlay is open. GUI thread only.

#include "PresetBarBasicControl.h"

#include <cstddef>

class PresetBarNameControl : public PresetBarBasicControl
{
public:
    static constexpr size_t kNameBytes = 32;

    PresetBarNameControl(const ZUBRect& rect, int32_t tag);

    // Only the text rectangle and the triangles follow; the frame rectangle stays the first one.
    void setViewSize(const ZUBRect& rect) override;
    // Fits the stored name to the text rectangle in place, then draws it (#643c3cff when
    // modified) and the browser triangle.
    void draw(ZUBDrawContext* context) override;
    // Only a left click: the value flips; any other button is not handled.
    int32_t onMouseDown(ZUBPoint where, uint32_t buttons) override;

    void layoutText();
    // The name (cut at 31 bytes on a character boundary) and whether it is drawn as modified.
    void setName(const char* text, bool isModified);
    const char* getName() const { return name; }
    bool isModified() const { return modified; }
    const ZUBRect& getTextRect() const { return textRect; }

private:
    char name[kNameBytes] = {};
    bool modified = false;
    ZUBRect textRect;
    ZUBPoint downTriangle[4] = {};
    ZUBPoint upTriangle[4] = {};
    // Each triangle with its one-pixel outline, as the one shape that is filled in black.
    ZUBPoint downShape[4] = {};
    ZUBPoint upShape[4] = {};
};

class ABCompPresetBarControl : public PresetBarBasicControl
{
public:
    ABCompPresetBarControl(const ZUBRect& rect, int32_t tag);

    void setViewSize(const ZUBRect& rect) override;
    // "A / B" with the active letter highlighted: A below 0.5, B from 0.5.
    void draw(ZUBDrawContext* context) override;
    int32_t onMouseDown(ZUBPoint where, uint32_t buttons) override;

    void layoutLetters();
    const ZUBRect& getBox() const { return box; }
    const ZUBRect& getARect() const { return aRect; }
    const ZUBRect& getSlashRect() const { return slashRect; }
    const ZUBRect& getBRect() const { return bRect; }

private:
    ZUBRect box;
    ZUBRect aRect;
    ZUBRect slashRect;
    ZUBRect bRect;
};

class ABCopyPresetBarControl : public PresetBarBasicControl
{
public:
    ABCopyPresetBarControl(const ZUBRect& rect, int32_t tag);

    void setViewSize(const ZUBRect& rect) override;
    // An arrow from the active setup's letter to the other's.
    void draw(ZUBDrawContext* context) override;
    int32_t onMouseDown(ZUBPoint where, uint32_t buttons) override;

    void layoutArrow();
    const ZUBPoint* getArrow() const { return arrow; }
    const ZUBRect& getBox() const { return box; }
    bool isACurrent() const { return aIsCurrent; }
    void setACurrent(bool on) { aIsCurrent = on; }

private:
    ZUBPoint arrow[8] = {};
    ZUBRect box;
    bool aIsCurrent = true;
};

class PresetBarConfigMenuButton : public PresetBarBasicControl
{
public:
    using PresetBarBasicControl::PresetBarBasicControl;

    // Three lines, lit while the configuration overlay is open.
    void draw(ZUBDrawContext* context) override;
};
