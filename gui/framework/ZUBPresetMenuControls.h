#pragma once

// Two controls of the preset browser: the status line at its bottom, which says where the
// group's presets come from (its tooltip gives the path of the preset or folder in view) and, in
// "My presets", opens the user preset folder; and the designer's photo under the folder column,
// a link to the designer's page. GUI thread only.

#include "ZUBCustomControl.h"

#include <cstddef>
#include <cstdint>

// The status line (tag 66).
class ZUBPresetMenuBottomTextInfo : public ZUBCustomControl
{
public:
    static constexpr size_t kStatusBytes = 64;
    static constexpr size_t kPathBytes = 1024;

    ZUBPresetMenuBottomTextInfo(const ZUBRect& rect, int32_t tag);

    // Also lays out the text again.
    void setViewSize(const ZUBRect& rect) override;
    void draw(ZUBDrawContext* context) override;
    // With the left button: in "My presets" the user preset folder opens; in every group the
    // control reports (the browser ignores it). Without it: handled, no further events.
    int32_t onMouseDown(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseMoved(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseUp(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseEntered(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseExited(ZUBPoint where, uint32_t buttons) override;

    // Stores the group, recomputes the texts and the text rectangle, redraws.
    void setGroup(int32_t g);
    // The status text and the path (which becomes the tooltip) from group, folder and entry.
    void updateText();
    // In "My presets" the middle third (where the folder can be opened), else the whole line.
    void layoutText();

    int32_t group = 0;
    int32_t folder = 0;
    int32_t entry = -1;

    const char* getStatusText() const { return statusText; }
    const char* getPathText() const { return pathText; }
    const ZUBRect& getTextRect() const { return textRect; }
    bool isHovered() const { return hover; }

private:
    // Appends "/" and text to pathText, cut to what fits.
    void appendPath(const char* text);

    char statusText[kStatusBytes] = {};
    char pathText[kPathBytes] = {};
    char folderName[kStatusBytes] = {};
    ZUBRect textRect;
    bool hover = false;
};

// One row of the designer table.
struct ZUBDesigner
{
    const char* name;
    int32_t photo; // embedded image id, 0 for none
    const char* link;
};

// The designer of index, or null (the table has one row, designer 0).
const ZUBDesigner* findDesigner(int32_t index);
// A name's initials: its first character and ".", then the character after each of the first two
// blanks and "." (at most three); empty for an empty name. out holds bytes (at least 16).
void designerInitials(const char* name, char* out, size_t bytes);

// The designer's photo (tag 76): the photo or the initials in a 120 x 120 square near the
// bottom of the area; a click on the photo opens the designer's page, a click beside it reports
// (the browser closes).
class ZUBDesignerLogo : public ZUBCustomControl
{
public:
    ZUBDesignerLogo(const ZUBRect& rect, int32_t tag);

    // Also recomputes the photo's square.
    void setViewSize(const ZUBRect& rect) override;
    void draw(ZUBDrawContext* context) override;
    int32_t onMouseDown(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseMoved(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseUp(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseEntered(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseExited(ZUBPoint where, uint32_t buttons) override;
    bool onWheel(ZUBPoint where, float distance, uint32_t buttons) override;

    // The designer shown, -1 for none; the link follows.
    void setDesigner(int32_t index);
    int32_t getDesigner() const { return designer; }
    const char* getLink() const { return link; }
    const ZUBRect& getPhotoRect() const { return photoRect; }
    bool wasClickedOutside() const { return clickedOutside; }
    bool isHovered() const { return hover; }

private:
    void layoutPhoto();

    int32_t designer = -1;
    ZUBRect photoRect;
    char link[64] = {};
    bool clickedOutside = false;
    bool hover = false;
};
