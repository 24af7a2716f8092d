#pragma once

#include <cairo.h>

namespace panelart {

// Pieces both faces of the panel share, so front and rear read as one instrument.

// The dark band across the top (the front's turn-over strip) with the product name on the
// left and the maker and turn-over mark on the right; caption is the small line under the
// maker's name.
void drawHeaderBand(cairo_t* cr, const char* caption);

// The product name as a lock-up: "ZUB" in brass and "Harpenfold" in cream, baseline at y.
// Returns the width it took.
double drawProductName(cairo_t* cr, double x, double y, double scale);

// The mark that says "this turns the panel over": two half-circle arrows around (x, y).
void drawTurnOverMark(cairo_t* cr, double x, double y, double r, unsigned rgb, double alpha);

// Four screws in the corners of the rectangle.
void drawCornerScrews(cairo_t* cr, double left, double top, double right, double bottom, double r);

} // namespace panelart
