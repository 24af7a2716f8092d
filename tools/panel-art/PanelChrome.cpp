#include "PanelChrome.h"

#include "ArtDraw.h"
#include "PanelLayout.h"

#include <cmath>

namespace panelart {

double drawProductName(cairo_t* cr, double x, double y, double scale)
{
    const TextStyle zub{Typeface::SansBold, 17 * scale, 0.6 * scale};
    const TextStyle name{Typeface::SerifItalic, 22 * scale, 0.2 * scale};
    const double zubWidth = textWidth(cr, zub, "ZUB");
    const double gap = 6 * scale;

    cairo_save(cr);
    // "ZUB": brushed brass.
    cairo_new_path(cr);
    textPath(cr, zub, "ZUB", x, y, Align::Left);
    cairo_pattern_t* brass = cairo_pattern_create_linear(0, y - 13 * scale, 0, y + 1);
    addStop(brass, 0, 0xf1d9a0);
    addStop(brass, 0.55, 0xc79b52);
    addStop(brass, 1, 0x8f6a33);
    cairo_set_source(cr, brass);
    cairo_fill(cr);
    cairo_pattern_destroy(brass);
    // "Harpenfold": cream serif italic.
    drawText(cr, name, "Harpenfold", x + zubWidth + gap, y, Align::Left, 0xf1e8d3);
    cairo_restore(cr);
    return zubWidth + gap + textWidth(cr, name, "Harpenfold");
}

void drawTurnOverMark(cairo_t* cr, double x, double y, double r, unsigned rgb, double alpha)
{
    cairo_save(cr);
    setColour(cr, rgb, alpha);
    cairo_set_line_width(cr, r * 0.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int half = 0; half < 2; ++half) {
        const double start = half == 0 ? M_PI * 1.10 : M_PI * 0.10;
        const double end = start + M_PI * 0.72;
        cairo_new_path(cr);
        cairo_arc(cr, x, y, r, start, end);
        cairo_stroke(cr);
        // arrow head at the end of the arc, pointing along it
        const double hx = x + r * std::cos(end), hy = y + r * std::sin(end);
        const double tx = -std::sin(end), ty = std::cos(end); // tangent (direction of travel)
        const double nx = std::cos(end), ny = std::sin(end);  // outward normal
        const double s = r * 0.5;
        cairo_move_to(cr, hx + tx * s, hy + ty * s);
        cairo_line_to(cr, hx + nx * s * 0.75, hy + ny * s * 0.75);
        cairo_line_to(cr, hx - nx * s * 0.75, hy - ny * s * 0.75);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void drawHeaderBand(cairo_t* cr, const char* caption)
{
    const Rect band = kTopStrip;
    cairo_save(cr);
    // Shadow the band casts on the panel below it.
    cairo_pattern_t* drop = cairo_pattern_create_linear(0, band.bottom, 0, band.bottom + 7);
    addStop(drop, 0, 0x000000, 0.30);
    addStop(drop, 1, 0x000000, 0);
    cairo_rectangle(cr, 0, band.bottom, kPanelWidth, 7);
    cairo_set_source(cr, drop);
    cairo_fill(cr);
    cairo_pattern_destroy(drop);

    cairo_pattern_t* face = cairo_pattern_create_linear(0, band.top, 0, band.bottom);
    addStop(face, 0, 0x2f3034);
    addStop(face, 0.08, 0x27282c);
    addStop(face, 1, 0x17181b);
    cairo_rectangle(cr, band.left, band.top, band.width(), band.height());
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    // top highlight and brass edge
    cairo_rectangle(cr, 0, 0, kPanelWidth, 0.5);
    setColour(cr, 0xffffff, 0.12);
    cairo_fill(cr);
    cairo_pattern_t* edge = cairo_pattern_create_linear(0, 0, kPanelWidth, 0);
    addStop(edge, 0, 0x8a6a36);
    addStop(edge, 0.3, 0xd7b171);
    addStop(edge, 0.7, 0xb48a48);
    addStop(edge, 1, 0x7a5c2e);
    cairo_rectangle(cr, 0, band.bottom - 1.5, kPanelWidth, 1.0);
    cairo_set_source(cr, edge);
    cairo_fill(cr);
    cairo_pattern_destroy(edge);
    cairo_rectangle(cr, 0, band.bottom - 0.5, kPanelWidth, 0.5);
    setColour(cr, 0x000000, 0.6);
    cairo_fill(cr);

    drawProductName(cr, 16, 28.5, 1.0);

    // Maker and turn-over mark on the right.
    const double markX = 417, markY = 20.5;
    drawTurnOverMark(cr, markX, markY, 6.2, 0xc9a866, 0.9);
    const TextStyle maker{Typeface::SansBold, 8.5, 2.4};
    drawText(cr, maker, "QUENDRA", markX - 14, 19.5, Align::Right, 0xd8d0c0);
    const TextStyle small{Typeface::Sans, 5.6, 0.9};
    drawText(cr, small, caption, markX - 14, 29.0, Align::Right, 0x8d877c);
    cairo_restore(cr);
}

void drawCornerScrews(cairo_t* cr, double left, double top, double right, double bottom, double r)
{
    drawScrew(cr, left, top, r, 0.35);
    drawScrew(cr, right, top, r, 1.1);
    drawScrew(cr, left, bottom, r, 0.8);
    drawScrew(cr, right, bottom, r, 0.15);
}

} // namespace panelart
