#pragma once

#include "ZUBGuiTypes.h"

#include <cstdint>
#include <vector>

class ZUBBitmap;
class ZUBFont;
class ZUBMasterGraphicalEngine;

// Process-wide GUI state of one library, shared by every window of every instance in the
// process without locks (GUI thread only). Set up while the library loads, before any entry
// point runs, and released when it unloads (ZUBGuiGlobals.cpp of the toolkit binding).

// Shared fonts; each holds one reference of its own. Controls that keep one remember it.
extern ZUBFont* gFontLabel;            // "Arial" 12: default font of ZUBTextLabel
extern ZUBFont* gFontEditor;           // "Arial" 11: product panel
extern ZUBFont* gFontMenuButton;       // "Arial" 10: pop-up list buttons
extern ZUBFont* gFontPresetBar;        // "Arial" 14: preset bar and its lists
extern ZUBFont* gFontInfoText;         // "Arial" 10: information text of the configuration menu
extern ZUBFont* gFontDesignerInitials; // "Comic Sans MS" 32
extern ZUBFont* gFontPresetMenu;       // the same object as gFontPresetBar

// Colours of the preset bar's controls.
extern ZUBColour gColourBarDim;   // b8b8b8ff
extern ZUBColour gColourBarMid;   // dbdbdbff
extern ZUBColour gColourBarLight; // fafafaff

// Knob drag mode: 0 linear (the only mode this product uses), otherwise circular.
extern int32_t gKnobMode;
// While set, every toolkit container marks itself dirty again after each redraw.
extern uint8_t gAlwaysRedraw;
// The open window wrappers, in the order they were opened.
extern std::vector<ZUBMasterGraphicalEngine*> gOpenEditors;

// The process-wide bitmap of an embedded image id (ZUBImageIds.h), held until the library
// unloads and decoded on its first draw or size query; null for any other id. Not to be deleted.
ZUBBitmap* getSharedBitmap(int32_t id);

// A new font wrapper on the toolkit (count 1); a null name gives a font without description.
ZUBFont* createZUBFont(const char* name, double size);
