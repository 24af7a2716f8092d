#include "ArtCanvas.h"
#include "ArtDraw.h"
#include "ArtPieces.h"
#include "PanelChrome.h"
#include "PanelLayout.h"

#include <cmath>

namespace panelart {

// The maker's monogram as a round, brass-rimmed medal: a serif "Q" over twelve strings.
bool writeDesignerPicture(const std::string& path)
{
    const int px = static_cast<int>(kDesignerSize * kArtScale);
    ArtCanvas canvas(px, px);
    cairo_t* cr = canvas.cr();
    const double c = kDesignerSize / 2, outer = c - 4, inner = outer - 4.5;

    const Disc shadow{c, c + 1.5, outer};
    drawSoftShadow(cr, discShape, &shadow, 0, 0, 2.5, 0x000000, 0.6);
    circle(cr, c, c, outer);
    fillWith(cr, brass(c - outer, c - outer, c + outer, c + outer));
    circle(cr, c, c, inner);
    fillWith(cr, radial(c - 15, c - 20, 5, c, c, inner, {{0, 0x3a3b40}, {1, 0x141517}}));
    circle(cr, c, c, inner - 0.5);
    cairo_set_line_width(cr, 1.0);
    setColour(cr, 0x000000, 0.6);
    cairo_stroke(cr);

    // twelve strings behind the letter, fading out towards their ends
    cairo_push_group(cr);
    cairo_set_line_width(cr, 0.9);
    for (int i = 0; i < 12; ++i) {
        const double x = c - 27.5 + i * 5.0;
        cairo_move_to(cr, x, c - 44);
        cairo_line_to(cr, x, c + 30);
        cairo_set_line_width(cr, 0.95 - 0.035 * i);
        setColour(cr, i == 0 ? 0xd0432c : 0xc9a866, 0.7);
        cairo_stroke(cr);
    }
    cairo_pop_group_to_source(cr);
    cairo_pattern_t* fade = vertical(
        c - 44, c + 30, {{0, 0x000000, 0}, {0.3, 0x000000, 1}, {0.75, 0x000000, 1}, {1, 0x000000, 0}});
    cairo_mask(cr, fade);
    cairo_pattern_destroy(fade);

    // the letter, raised: a shadow below, then cream
    // (raised above the middle: its tail stays clear of the name below)
    const TextStyle letter{Typeface::SerifBoldItalic, 66, 0};
    cairo_new_path(cr);
    textPath(cr, letter, "Q", c + 1.5, c + 16.5, Align::Centre);
    setColour(cr, 0x000000, 0.6);
    cairo_fill(cr);
    textPath(cr, letter, "Q", c + 1.5, c + 15, Align::Centre);
    fillWith(cr, vertical(c - 33, c + 18, {{0, 0xfbf5e3}, {1, 0xd9ccb0}}));

    const TextStyle maker{Typeface::SansBold, kTextSize, 1.2};
    drawText(cr, maker, "QUENDRA", c, c + 37, Align::Centre, 0xc9a866);
    return canvas.writePng(path);
}

} // namespace panelart
