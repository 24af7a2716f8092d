#pragma once

#include <cairo.h>

#include <cstdint>

namespace panelart {

// Pieces both faces of the panel share, so front and rear read as one instrument.

// The finish of a face below the top band: a vertical gradient, a soft light from the upper
// left, and a bevelled edge.
struct PanelFinish
{
    uint32_t top, bottom; // body colours
    double lightX, lightY, lightAlpha;
    uint32_t edge;
    double edgeAlpha;
    double innerHighlightAlpha;
};
// texture, when given, is drawn over the colour and under the light.
void drawPanelBody(cairo_t* cr, const PanelFinish& finish, void (*texture)(cairo_t* cr) = nullptr);

// The dark band across the top (the front's turn-over strip) with the product name on the
// left and the maker and turn-over mark on the right; caption is the small line under the
// maker's name.
void drawHeaderBand(cairo_t* cr, const char* caption);

// The product name as a lock-up: "ZUB" in brass and "Harpenfold" in cream, baseline at y.
void drawProductName(cairo_t* cr, double x, double y, double scale);

// The mark that says "this turns the panel over": two half-circle arrows around (x, y).
void drawTurnOverMark(cairo_t* cr, double x, double y, double r, uint32_t rgb, double alpha);

// Four screws in the corners of the rectangle.
void drawCornerScrews(cairo_t* cr, double left, double top, double right, double bottom, double r);

// Brass, as used for edges, rims and eyelets: light at the start of the gradient, dark at its end.
cairo_pattern_t* brass(double x0, double y0, double x1, double y1);

} // namespace panelart
