#include "ArtCanvas.h"
#include "ArtDraw.h"
#include "ArtPieces.h"
#include "PanelLayout.h"

#include <cmath>
#include <cstdio>

namespace panelart {

namespace {

constexpr double kStateWidth = 64, kStateHeight = 116;

struct Box {
    double x, y, w, h, r;
};

void boxShape(cairo_t* cr, const void* data)
{
    const auto* b = static_cast<const Box*>(data);
    roundedRect(cr, b->x, b->y, b->w, b->h, b->r);
    cairo_fill(cr);
}

void drawLed(cairo_t* cr, double x, double y, bool lit)
{
    // bezel
    cairo_arc(cr, x, y, 4.6, 0, 2 * M_PI);
    cairo_pattern_t* bezel = cairo_pattern_create_linear(0, y - 4.6, 0, y + 4.6);
    addStop(bezel, 0, 0x5c5045);
    addStop(bezel, 1, 0xfbf6ea);
    cairo_set_source(cr, bezel);
    cairo_fill(cr);
    cairo_pattern_destroy(bezel);
    if (lit) {
        cairo_pattern_t* halo = cairo_pattern_create_radial(x, y, 2, x, y, 11);
        addStop(halo, 0, 0xff5a36, 0.55);
        addStop(halo, 1, 0xff5a36, 0);
        cairo_arc(cr, x, y, 11, 0, 2 * M_PI);
        cairo_set_source(cr, halo);
        cairo_fill(cr);
        cairo_pattern_destroy(halo);
    }
    cairo_pattern_t* glass = cairo_pattern_create_radial(x - 1, y - 1.2, 0.2, x, y, 3.6);
    if (lit) {
        addStop(glass, 0, 0xfff2d0);
        addStop(glass, 0.35, 0xff6a3c);
        addStop(glass, 1, 0xb3200e);
    } else {
        addStop(glass, 0, 0xb88276);
        addStop(glass, 0.4, 0x6a2219);
        addStop(glass, 1, 0x320c08);
    }
    cairo_arc(cr, x, y, 3.5, 0, 2 * M_PI);
    cairo_set_source(cr, glass);
    cairo_fill(cr);
    cairo_pattern_destroy(glass);
}

// A chrome bat-handle toggle seen from the front: the lever points up when on.
void drawToggle(cairo_t* cr, double cx, double cy, bool up)
{
    // washer and hex nut
    cairo_arc(cr, cx, cy + 0.8, 11.5, 0, 2 * M_PI);
    setColour(cr, 0x000000, 0.55);
    cairo_fill(cr);
    cairo_pattern_t* washer = cairo_pattern_create_linear(cx - 11, cy - 11, cx + 11, cy + 11);
    addStop(washer, 0, 0xe8e8e6);
    addStop(washer, 0.5, 0x8d8e90);
    addStop(washer, 1, 0x3c3d40);
    cairo_arc(cr, cx, cy, 11, 0, 2 * M_PI);
    cairo_set_source(cr, washer);
    cairo_fill(cr);
    cairo_pattern_destroy(washer);
    cairo_new_path(cr);
    for (int i = 0; i < 6; ++i) {
        const double a = M_PI / 6 + i * M_PI / 3;
        cairo_line_to(cr, cx + 8.2 * std::cos(a), cy + 8.2 * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_pattern_t* nut = cairo_pattern_create_linear(cx - 8, cy - 8, cx + 8, cy + 8);
    addStop(nut, 0, 0xf7f7f5);
    addStop(nut, 0.45, 0xa4a5a8);
    addStop(nut, 1, 0x505155);
    cairo_set_source(cr, nut);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(nut);
    setColour(cr, 0x2a2b2e, 0.8);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
    // bushing hole
    cairo_arc(cr, cx, cy, 4.4, 0, 2 * M_PI);
    setColour(cr, 0x141416);
    cairo_fill(cr);

    // lever: tapered chrome bar ending in a ball
    const double dir = up ? -1 : 1;
    const double tipY = cy + dir * 26;
    const Box shadowBox{cx - 3.5, std::min(cy, tipY), 7, std::abs(tipY - cy), 3.5};
    drawSoftShadow(cr, boxShape, &shadowBox, 1.6, up ? 2.4 : 3.2, 1.8, 0x000000, 0.55);
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 2.6, cy);
    cairo_line_to(cr, cx - 3.6, tipY);
    cairo_line_to(cr, cx + 3.6, tipY);
    cairo_line_to(cr, cx + 2.6, cy);
    cairo_close_path(cr);
    cairo_pattern_t* bar = cairo_pattern_create_linear(cx - 3.6, 0, cx + 3.6, 0);
    addStop(bar, 0, 0x56575b);
    addStop(bar, 0.3, 0xffffff);
    addStop(bar, 0.55, 0xb9babd);
    addStop(bar, 1, 0x3e3f43);
    cairo_set_source(cr, bar);
    cairo_fill(cr);
    cairo_pattern_destroy(bar);
    cairo_pattern_t* ball = cairo_pattern_create_radial(cx - 1.6, tipY - 1.8, 0.3, cx, tipY, 5.0);
    addStop(ball, 0, 0xffffff);
    addStop(ball, 0.5, 0xaeafb2);
    addStop(ball, 1, 0x3a3b3f);
    cairo_arc(cr, cx, tipY, 4.8, 0, 2 * M_PI);
    cairo_set_source(cr, ball);
    cairo_fill(cr);
    cairo_pattern_destroy(ball);
}

void drawState(cairo_t* cr, double top, bool on)
{
    cairo_save(cr);
    cairo_translate(cr, 0, top);
    // each state keeps to its own cell, shadows included
    cairo_rectangle(cr, 0, 0, kStateWidth, kStateHeight);
    cairo_clip(cr);
    const double cx = kStateWidth / 2;
    const TextStyle caption{Typeface::SansBold, 7.4, 1.5};
    drawEngravedText(cr, caption, "BYPASS", cx + 0.75, 8.5, Align::Centre, 0x3a332b, 0.6, 0);
    drawLed(cr, cx, 18.5, on);

    // housing
    const Box housing{cx - 22, 27, 44, 83, 7};
    drawSoftShadow(cr, boxShape, &housing, 0, 1.8, 2.6, 0x000000, 0.5);
    cairo_pattern_t* face = cairo_pattern_create_linear(0, housing.y, 0, housing.y + housing.h);
    addStop(face, 0, 0x34353a);
    addStop(face, 1, 0x1a1b1e);
    roundedRect(cr, housing.x, housing.y, housing.w, housing.h, housing.r);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    cairo_set_line_width(cr, 0.8);
    cairo_pattern_t* rim = cairo_pattern_create_linear(0, housing.y, 0, housing.y + housing.h);
    addStop(rim, 0, 0xffffff, 0.35);
    addStop(rim, 1, 0x000000, 0.5);
    roundedRect(cr, housing.x + 0.4, housing.y + 0.4, housing.w - 0.8, housing.h - 0.8, housing.r - 0.4);
    cairo_set_source(cr, rim);
    cairo_stroke(cr);
    cairo_pattern_destroy(rim);

    const TextStyle mark{Typeface::SansBold, 5.6, 0.8};
    drawText(cr, mark, "ON", cx, housing.y + 9.5, Align::Centre, on ? 0xf1e8d3 : 0x77736b);
    drawText(cr, mark, "OFF", cx, housing.y + housing.h - 4.5, Align::Centre, on ? 0x77736b : 0xf1e8d3);
    drawToggle(cr, cx, housing.y + housing.h / 2, on);
    cairo_restore(cr);
}

} // namespace

bool writeBypassSwitch(const std::string& path)
{
    ArtCanvas canvas(static_cast<int>(kStateWidth * kArtScale), static_cast<int>(2 * kStateHeight * kArtScale));
    drawState(canvas.cr(), 0, false);
    drawState(canvas.cr(), kStateHeight, true);
    const bool ok = canvas.writePng(path);
    if (!ok)
        std::fprintf(stderr, "panel-art: cannot write %s\n", path.c_str());
    return ok;
}

} // namespace panelart
