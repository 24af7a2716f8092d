/*
 * Draws the pieces that both panel faces share, straight into a caller's cairo context in logical
 * panel units. drawPanelBody lays down the body in four layers: colour, optional texture, light,
 * then edges. drawHeaderBand draws over the top strip and calls drawProductName and
 * drawTurnOverMark for its lettering and mark. A face therefore calls drawHeaderBand after the
 * body so that the band and its shadow lie on top. Of these functions, only drawTurnOverMark saves
 * and restores the context's state.
 */
#include "PanelChrome.h"

#include "ArtDraw.h"
#include "PanelLayout.h"

#include <cmath>

namespace panelart {

cairo_pattern_t* brass(double x0, double y0, double x1, double y1)
{
    // The lightest stop is at (x0, y0), the middle stop halfway and the darkest at (x1, y1), so
    // the caller's two points set the direction of the light.
    return linear(x0, y0, x1, y1, {{0, 0xf6dea4}, {0.5, 0xb98d48}, {1, 0x5e4420}});
}

void drawPanelBody(cairo_t* cr, const PanelFinish& finish, void (*texture)(cairo_t* cr))
{
    cairo_rectangle(cr, 0, 0, kPanelWidth, kPanelHeight);
    // The gradient runs only from the bottom of kTopStrip to the panel's foot, the part the header
    // band does not cover.
    fillWith(cr, vertical(kTopStrip.bottom, kPanelHeight, {{0, finish.top}, {1, finish.bottom}}));
    if (texture != nullptr)
        texture(cr);
    // The rectangle is laid again because the texture builds and strokes paths of its own.
    cairo_rectangle(cr, 0, 0, kPanelWidth, kPanelHeight);
    // A white glow that fades from lightAlpha at radius 10 to nothing at radius 420 around
    // (lightX, lightY).
    fillWith(cr, radial(finish.lightX, finish.lightY, 10, finish.lightX, finish.lightY, 420,
                        {{0, 0xffffff, finish.lightAlpha}, {1, 0xffffff, 0}}));

    cairo_set_line_width(cr, 1.0);
    // Half-pixel offsets put the 1-wide stroke exactly on the outermost logical row and column;
    // the top edge, for example, covers y 0 to 1.
    cairo_rectangle(cr, 0.5, 0.5, kPanelWidth - 1, kPanelHeight - 1);
    setColour(cr, finish.edge, finish.edgeAlpha);
    cairo_stroke(cr);
    // The inner highlight starts one unit below the top strip so it never crosses the band. With
    // the 42-high strip it starts at y 43, is 282.5 high and ends at 325.5.
    cairo_rectangle(cr, 1.5, kTopStrip.bottom + 1, kPanelWidth - 3, kPanelHeight - kTopStrip.bottom - 2.5);
    setColour(cr, 0xffffff, finish.innerHighlightAlpha);
    cairo_stroke(cr);
}

void drawProductName(cairo_t* cr, double x, double y, double scale)
{
    const TextStyle zub{Typeface::SansBold, 17 * scale, 0.6 * scale};
    const TextStyle name{Typeface::SerifItalic, 22 * scale, 0.2 * scale};
    // Clears any open path so the text path is filled on its own.
    cairo_new_path(cr);
    textPath(cr, zub, "ZUB", x, y, Align::Left);
    // The gradient spans from 13 scaled units above the baseline to 1 below it, about the height
    // of the capitals, so the lettering shades from top to bottom.
    fillWith(cr, vertical(y - 13 * scale, y + 1, {{0, 0xf1d9a0}, {0.55, 0xc79b52}, {1, 0x8f6a33}}));
    // The second word starts after the first word's measured width plus a 6-unit gap, both scaled.
    drawText(cr, name, "Harpenfold", x + textWidth(cr, zub, "ZUB") + 6 * scale, y, Align::Left, 0xf1e8d3);
}

void drawTurnOverMark(cairo_t* cr, double x, double y, double r, uint32_t rgb, double alpha)
{
    // Saved so the colour, width and round caps set here do not leak into later drawing.
    cairo_save(cr);
    setColour(cr, rgb, alpha);
    cairo_set_line_width(cr, r * 0.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int half = 0; half < 2; ++half) {
        // The two arcs start half a turn apart and each spans 0.72 pi, about 130 degrees, which
        // leaves two gaps between them.
        const double start = half == 0 ? M_PI * 1.10 : M_PI * 0.10;
        const double end = start + M_PI * 0.72;
        cairo_new_path(cr);
        cairo_arc(cr, x, y, r, start, end);
        cairo_stroke(cr);
        // arrow head at the end of the arc, pointing along it
        const double hx = x + r * std::cos(end), hy = y + r * std::sin(end);
        // In cairo's y-down space a growing angle turns clockwise on screen, so this tangent
        // points each arrow clockwise.
        const double tx = -std::sin(end), ty = std::cos(end); // direction of travel
        const double nx = std::cos(end), ny = std::sin(end);  // outward
        // The head is half the radius long and three quarters of the radius wide. For r 6.2 that
        // is a head 3.1 long and 4.65 wide on a 1.24 stroke.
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
    // The shadow the band casts on the panel below it.
    cairo_rectangle(cr, 0, band.bottom, kPanelWidth, 7);
    // Drawn before the band; it fades from 0.30 black to nothing over the 7 units just below the
    // band.
    fillWith(cr, vertical(band.bottom, band.bottom + 7, {{0, 0x000000, 0.30}, {1, 0x000000, 0}}));

    cairo_rectangle(cr, band.left, band.top, band.width(), band.height());
    fillWith(cr, vertical(band.top, band.bottom, {{0, 0x2f3034}, {0.08, 0x27282c}, {1, 0x17181b}}));
    // top highlight, brass edge, dark seam
    cairo_rectangle(cr, 0, 0, kPanelWidth, 0.5);
    setColour(cr, 0xffffff, 0.12);
    cairo_fill(cr);
    // The brass line sits between 1.5 and 0.5 above the band's bottom, and the half-unit dark seam
    // under it closes the band.
    cairo_rectangle(cr, 0, band.bottom - 1.5, kPanelWidth, 1.0);
    fillWith(cr,
             linear(0, 0, kPanelWidth, 0, {{0, 0x8a6a36}, {0.3, 0xd7b171}, {0.7, 0xb48a48}, {1, 0x7a5c2e}}));
    cairo_rectangle(cr, 0, band.bottom - 0.5, kPanelWidth, 0.5);
    setColour(cr, 0x000000, 0.6);
    cairo_fill(cr);

    drawProductName(cr, 16, 28.5, 1.0);

    const double markX = 417, markY = 20.5;
    drawTurnOverMark(cr, markX, markY, 6.2, 0xc9a866, 0.9);
    const TextStyle maker{Typeface::SansBold, kTextSize, 2.0};
    // Both lines end 14 left of the mark's centre, at x 403, so the text stays clear of the mark.
    drawText(cr, maker, "QUENDRA", markX - 14, 18.5, Align::Right, 0xd8d0c0);
    const TextStyle small{Typeface::Sans, kTextSize, 0.5};
    drawText(cr, small, caption, markX - 14, 32.5, Align::Right, 0xaaa394);
}

void drawCornerScrews(cairo_t* cr, double left, double top, double right, double bottom, double r)
{
    // The screws are drawn top-left, top-right, bottom-left, then bottom-right.
    drawScrew(cr, left, top, r, 0.35);
    drawScrew(cr, right, top, r, 1.1);
    drawScrew(cr, left, bottom, r, 0.8);
    drawScrew(cr, right, bottom, r, 0.15);
}

} // namespace panelart
