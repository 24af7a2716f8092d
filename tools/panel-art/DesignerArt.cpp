#include "ArtCanvas.h"
#include "ArtDraw.h"
#include "ArtPieces.h"
#include "PanelLayout.h"

#include <cmath>
#include <cstdio>

namespace panelart {

namespace {

struct Disc {
    double x, y, r;
};

void discShape(cairo_t* cr, const void* data)
{
    const auto* d = static_cast<const Disc*>(data);
    cairo_arc(cr, d->x, d->y, d->r, 0, 2 * M_PI);
    cairo_fill(cr);
}

} // namespace

// The maker's monogram as a round brass-rimmed medal: a serif "Q" whose bowl is strung with
// twelve strings.
bool writeDesignerPicture(const std::string& path)
{
    const int px = static_cast<int>(kDesignerSize * kArtScale);
    ArtCanvas canvas(px, px);
    cairo_t* cr = canvas.cr();
    const double c = kDesignerSize / 2, R = c - 4;

    const Disc shadow{c, c + 1.5, R};
    drawSoftShadow(cr, discShape, &shadow, 0, 0, 2.5, 0x000000, 0.6);

    cairo_pattern_t* rim = cairo_pattern_create_linear(c - R, c - R, c + R, c + R);
    addStop(rim, 0, 0xf6dea4);
    addStop(rim, 0.5, 0xb98d48);
    addStop(rim, 1, 0x5e4420);
    cairo_arc(cr, c, c, R, 0, 2 * M_PI);
    cairo_set_source(cr, rim);
    cairo_fill(cr);
    cairo_pattern_destroy(rim);

    const double inner = R - 4.5;
    cairo_pattern_t* field = cairo_pattern_create_radial(c - 15, c - 20, 5, c, c, inner);
    addStop(field, 0, 0x3a3b40);
    addStop(field, 1, 0x141517);
    cairo_arc(cr, c, c, inner, 0, 2 * M_PI);
    cairo_set_source(cr, field);
    cairo_fill(cr);
    cairo_pattern_destroy(field);
    cairo_set_line_width(cr, 1.0);
    cairo_arc(cr, c, c, inner - 0.5, 0, 2 * M_PI);
    setColour(cr, 0x000000, 0.6);
    cairo_stroke(cr);

    // twelve strings behind the letter, fading out towards their ends
    cairo_save(cr);
    cairo_arc(cr, c, c, inner - 1, 0, 2 * M_PI);
    cairo_clip(cr);
    cairo_push_group(cr);
    for (int i = 0; i < 12; ++i) {
        const double x = c - 27.5 + i * 5.0;
        cairo_move_to(cr, x, c - 44);
        cairo_line_to(cr, x, c + 30);
        cairo_set_line_width(cr, 0.95 - 0.035 * i);
        setColour(cr, i == 0 ? 0xd0432c : 0xc9a866, 0.7);
        cairo_stroke(cr);
    }
    cairo_pop_group_to_source(cr);
    cairo_pattern_t* fade = cairo_pattern_create_linear(0, c - 44, 0, c + 30);
    addStop(fade, 0, 0x000000, 0);
    addStop(fade, 0.3, 0x000000, 1);
    addStop(fade, 0.75, 0x000000, 1);
    addStop(fade, 1, 0x000000, 0);
    cairo_mask(cr, fade);
    cairo_pattern_destroy(fade);
    cairo_restore(cr);

    const TextStyle letter{Typeface::SerifBoldItalic, 74, 0};
    cairo_new_path(cr);
    textPath(cr, letter, "Q", c + 1.5, c + 22, Align::Centre);
    cairo_save(cr);
    cairo_translate(cr, 0, 1.5);
    setColour(cr, 0x000000, 0.6);
    cairo_fill_preserve(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
    textPath(cr, letter, "Q", c + 1.5, c + 22, Align::Centre);
    cairo_pattern_t* cream = cairo_pattern_create_linear(0, c - 30, 0, c + 25);
    addStop(cream, 0, 0xfbf5e3);
    addStop(cream, 1, 0xd9ccb0);
    cairo_set_source(cr, cream);
    cairo_fill(cr);
    cairo_pattern_destroy(cream);

    const TextStyle maker{Typeface::SansBold, 7.5, 2.2};
    drawText(cr, maker, "QUENDRA", c + 1.1, c + 39, Align::Centre, 0xc9a866);

    const bool ok = canvas.writePng(path);
    if (!ok)
        std::fprintf(stderr, "panel-art: cannot write %s\n", path.c_str());
    return ok;
}

} // namespace panelart
