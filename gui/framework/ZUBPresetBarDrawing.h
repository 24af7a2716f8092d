#pragma once

// The drawing functions shared by the preset bar, its controls, the preset browser and the
// configuration menu: a rounded rectangle as one polygon, fixed character widths, and the text
// fitting of the name field. No state; GUI thread only.

#include "ZUBGuiTypes.h"

#include <cstdint>

class ZUBDrawContext;

// A rounded rectangle as one closed 41-point polygon (corner arcs of 8 segments) in the draw
// style; nothing without a context. A radius of 0 puts every corner point on the corner.
void drawRoundRect(const ZUBRect& rect, int32_t style, ZUBDrawContext* context, double radius);

// The fixed width in pixels of a byte of text (the table is indexed by the unsigned byte, so
// bytes of UTF-8 sequences read as 7); 0 for the terminating zero.
unsigned int charWidth(char c);

// Shortens a zero-terminated UTF-8 text in place to its head, "..." and its last characters so
// that it fits width pixels as the fixed widths measure it (never the font). Characters are
// counted and cut whole: a multi-byte character is one character and is measured by its first
// byte. At most the first 63 characters are looked at.
void fitTextToWidth(char* text, double width);
