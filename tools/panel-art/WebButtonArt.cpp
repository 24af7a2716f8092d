#include "ArtCanvas.h"
#include "ArtDraw.h"
#include "ArtPieces.h"
#include "PanelLayout.h"

#include <cmath>
#include <cstdio>

namespace panelart {

namespace {

constexpr double kStateWidth = 225, kStateHeight = 20;

enum class Look { Normal, Hover, Pressed };

void drawGlobe(cairo_t* cr, double x, double y, double r)
{
    cairo_save(cr);
    cairo_set_line_width(cr, 0.8);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 0.45, 1);
    cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_stroke(cr);
    cairo_move_to(cr, x - r, y);
    cairo_line_to(cr, x + r, y);
    cairo_move_to(cr, x - r * 0.85, y - r * 0.5);
    cairo_line_to(cr, x + r * 0.85, y - r * 0.5);
    cairo_move_to(cr, x - r * 0.85, y + r * 0.5);
    cairo_line_to(cr, x + r * 0.85, y + r * 0.5);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void drawState(cairo_t* cr, double top, Look look)
{
    cairo_save(cr);
    cairo_translate(cr, 0, top);
    const double x = 1, y = 1, w = kStateWidth - 2, h = kStateHeight - 2, r = h / 2;
    const bool pressed = look == Look::Pressed;
    const bool hover = look == Look::Hover;

    cairo_pattern_t* face = cairo_pattern_create_linear(0, y, 0, y + h);
    if (pressed) {
        addStop(face, 0, 0x121315);
        addStop(face, 1, 0x222327);
    } else {
        addStop(face, 0, hover ? 0x45464c : 0x3a3b40);
        addStop(face, 1, hover ? 0x26272b : 0x1f2023);
    }
    roundedRect(cr, x, y, w, h, r);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    if (pressed) {
        cairo_pattern_t* inner = cairo_pattern_create_linear(0, y, 0, y + 5);
        addStop(inner, 0, 0x000000, 0.6);
        addStop(inner, 1, 0x000000, 0);
        roundedRect(cr, x, y, w, h, r);
        cairo_set_source(cr, inner);
        cairo_fill(cr);
        cairo_pattern_destroy(inner);
    }
    cairo_pattern_t* edge = cairo_pattern_create_linear(0, y, 0, y + h);
    const double strength = pressed ? 0.75 : hover ? 1.0 : 0.6;
    addStop(edge, 0, 0xe8c88a, strength);
    addStop(edge, 1, 0x7c5e2f, strength);
    cairo_set_line_width(cr, 0.9);
    roundedRect(cr, x + 0.45, y + 0.45, w - 0.9, h - 0.9, r - 0.45);
    cairo_set_source(cr, edge);
    cairo_stroke(cr);
    cairo_pattern_destroy(edge);
    if (hover) {
        // a warm glow along the lower edge
        cairo_pattern_t* glow = cairo_pattern_create_linear(0, y + h - 6, 0, y + h);
        addStop(glow, 0, 0xe8c88a, 0);
        addStop(glow, 1, 0xe8c88a, 0.18);
        roundedRect(cr, x, y, w, h, r);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    }

    const uint32_t ink = pressed ? 0xe8c88a : hover ? 0xfff4dc : 0xd8cfbd;
    const TextStyle label{Typeface::SansBold, 7.4, 1.7};
    const char* text = "VISIT QUENDRA ON THE WEB";
    const double dy = pressed ? 0.6 : 0;
    const double textW = textWidth(cr, label, text);
    const double globeR = 4.2;
    const double start = kStateWidth / 2 - (textW + 2 * globeR + 7) / 2;
    setColour(cr, ink);
    drawGlobe(cr, start + globeR, kStateHeight / 2 + dy, globeR);
    drawText(cr, label, text, start + 2 * globeR + 7, kStateHeight / 2 + 2.7 + dy, Align::Left, ink);
    cairo_restore(cr);
}

} // namespace

bool writeWebButton(const std::string& path)
{
    ArtCanvas canvas(static_cast<int>(kStateWidth * kArtScale), static_cast<int>(3 * kStateHeight * kArtScale));
    drawState(canvas.cr(), 0, Look::Normal);
    drawState(canvas.cr(), kStateHeight, Look::Hover);
    drawState(canvas.cr(), 2 * kStateHeight, Look::Pressed);
    const bool ok = canvas.writePng(path);
    if (!ok)
        std::fprintf(stderr, "panel-art: cannot write %s\n", path.c_str());
    return ok;
}

} // namespace panelart
