#pragma once

// The preset browser's two lists: the folders of the browsed group (which also tell the designer
// photo whom to show) and the presets of the browsed folder, numbered "00. ", "01. ", ... They
// read the process-wide preset library and never talk to the preset manager: the browser drives
// them. GUI thread only.

#include "ZUBPresetCustomMenu.h"

#include <cstdint>

class ZUBDesignerLogo;

// The folder column (tag 64).
class ZUBCategoryColumn : public ZUBPresetCustomMenu
{
public:
    // Lists the folders of group 0 at once.
    ZUBCategoryColumn(const ZUBRect& rect, int32_t tag, ZUBDesignerLogo* designerLogo);

    // The group's folders (any other group: none); at most 511.
    void refill() override;
    // The folder's name, without a number.
    void getItemText(int32_t cell, char* out) override;

    // Stores the group, picks its selection colour, refills, and updates the designer.
    void setGroup(int32_t g);
    // The designer of the preset in view: 0 for a factory preset, -1 for none (a user preset,
    // nothing selected). Handed to the logo when it changed.
    int32_t designerIndex() const;
    void updateDesigner();

    int32_t group = 0;
    int32_t currentFolder = 0;
    int32_t entry = -1;
    ZUBDesignerLogo* designerLogo = nullptr; // not owned
};

// The preset column (tag 65).
class ZUBPresetColumns : public ZUBPresetCustomMenu
{
public:
    ZUBPresetColumns(const ZUBRect& rect, int32_t tag);

    // The entries of currentFolder in the group's tree; at most 511.
    void refill() override;
    // "00. " to "09. ", then "10. ", ...; then at most 32 characters of the entry's name.
    void getItemText(int32_t cell, char* out) override;
    // A press with the double-click mark in the list is noted for the browser, then as the base.
    int32_t onMouseDown(ZUBPoint where, uint32_t buttons) override;

    // Stores the group, picks its selection colour and refills.
    void setGroup(int32_t g);

    int32_t group = 0;
    int32_t currentFolder = 0;
    bool doubleClicked = false;
};
