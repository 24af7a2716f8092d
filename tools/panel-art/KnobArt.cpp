#include "KnobArt.h"

#include "ArtCanvas.h"
#include "ArtDraw.h"

#include <cmath>
#include <cstdio>

namespace panelart {

namespace {

constexpr KnobGeometry kLarge{kLargeKnobCell, 23.5, 16.8, 5.5, 14.8, 2.1, 48};
constexpr KnobGeometry kSmall{kSmallKnobCell, 18.5, 13.2, 4.2, 11.4, 1.8, 40};

// The light falls from above and slightly to the left; every frame shares it, only the body
// of the knob turns.
constexpr double kLightAngle = -0.45; // radians from straight up, clockwise

// (x, y) of the point at radius r and angle a (from up, clockwise) around (cx, cy).
void polar(double cx, double cy, double r, double a, double& x, double& y)
{
    x = cx + r * std::sin(a);
    y = cy - r * std::cos(a);
}

struct Disc {
    double x, y, r;
};

void discShape(cairo_t* cr, const void* data)
{
    const auto* d = static_cast<const Disc*>(data);
    cairo_arc(cr, d->x, d->y, d->r, 0, 2 * M_PI);
    cairo_fill(cr);
}

// The shadow the knob throws on the panel: the same for every frame, so it is drawn once.
cairo_surface_t* makeShadow(const KnobGeometry& g)
{
    const int px = static_cast<int>(g.cell * kArtScale);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px, px);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kArtScale, kArtScale);
    const double c = g.cell / 2;
    const Disc wide{c + 0.6, c + 2.6, g.skirtRadius + 0.4};
    drawSoftShadow(cr, discShape, &wide, 0, 0, g.skirtRadius * 0.16, 0x000000, 0.55);
    const Disc contact{c, c + 0.9, g.skirtRadius};
    drawSoftShadow(cr, discShape, &contact, 0, 0, 1.0, 0x000000, 0.55);
    cairo_destroy(cr);
    return surface;
}

// A conic sheen over a disc: the bright streaks of a spun metal top, strongest along the
// light's axis.
void drawSpunSheen(cairo_t* cr, double cx, double cy, double r)
{
    constexpr int kWedges = 96;
    auto sheen = [](double a) {
        const double s = std::pow(std::abs(std::cos(a - kLightAngle)), 6.0);
        const double t = std::pow(std::abs(std::cos(a - kLightAngle - 1.2)), 14.0);
        return 0.13 * s + 0.05 * t;
    };
    cairo_pattern_t* mesh = cairo_pattern_create_mesh();
    for (int i = 0; i < kWedges; ++i) {
        const double a0 = 2 * M_PI * i / kWedges, a1 = 2 * M_PI * (i + 1) / kWedges;
        double x0, y0, x1, y1;
        polar(cx, cy, r + 0.5, a0, x0, y0);
        polar(cx, cy, r + 0.5, a1, x1, y1);
        cairo_mesh_pattern_begin_patch(mesh);
        cairo_mesh_pattern_move_to(mesh, cx, cy);
        cairo_mesh_pattern_line_to(mesh, x0, y0);
        cairo_mesh_pattern_line_to(mesh, x1, y1);
        cairo_mesh_pattern_set_corner_color_rgba(mesh, 0, 1, 1, 1, sheen(a0));
        cairo_mesh_pattern_set_corner_color_rgba(mesh, 1, 1, 1, 1, sheen(a0));
        cairo_mesh_pattern_set_corner_color_rgba(mesh, 2, 1, 1, 1, sheen(a1));
        cairo_mesh_pattern_set_corner_color_rgba(mesh, 3, 1, 1, 1, sheen(a1));
        cairo_mesh_pattern_end_patch(mesh);
    }
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source(cr, mesh);
    cairo_fill(cr);
    cairo_pattern_destroy(mesh);
}

void strokeRadial(cairo_t* cr, double cx, double cy, double r0, double r1, double a)
{
    double x0, y0, x1, y1;
    polar(cx, cy, r0, a, x0, y0);
    polar(cx, cy, r1, a, x1, y1);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

void drawKnob(cairo_t* cr, const KnobGeometry& g, double cx, double cy, double angle)
{
    const double rs = g.skirtRadius, rc = g.capRadius;
    cairo_save(cr);

    // Skirt: dark body lit from above.
    cairo_pattern_t* body = cairo_pattern_create_linear(0, cy - rs, 0, cy + rs);
    addStop(body, 0, 0x4b4c51);
    addStop(body, 0.45, 0x2a2b2f);
    addStop(body, 1, 0x141518);
    cairo_arc(cr, cx, cy, rs, 0, 2 * M_PI);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);

    // Grip ridges turn with the knob; the light catches those facing it.
    cairo_save(cr);
    cairo_arc(cr, cx, cy, rs - 0.3, 0, 2 * M_PI);
    cairo_clip(cr);
    cairo_set_line_width(cr, rs * 0.03);
    for (int i = 0; i < g.ridges; ++i) {
        const double a = angle + 2 * M_PI * i / g.ridges;
        const double lit = 0.5 + 0.5 * std::cos(a - kLightAngle);
        setColour(cr, 0xffffff, 0.05 + 0.20 * lit * lit);
        strokeRadial(cr, cx, cy, rc + 1.0, rs, a);
        setColour(cr, 0x000000, 0.35);
        strokeRadial(cr, cx, cy, rc + 1.0, rs, a + M_PI / g.ridges);
    }
    cairo_restore(cr);

    // Skirt rims: a lit upper edge and a dark outline.
    cairo_pattern_t* rim = cairo_pattern_create_linear(0, cy - rs, 0, cy + rs);
    addStop(rim, 0, 0xffffff, 0.45);
    addStop(rim, 0.5, 0xffffff, 0.05);
    addStop(rim, 1, 0xffffff, 0.12);
    cairo_set_line_width(cr, 0.8);
    cairo_arc(cr, cx, cy, rs - 0.5, 0, 2 * M_PI);
    cairo_set_source(cr, rim);
    cairo_stroke(cr);
    cairo_pattern_destroy(rim);
    cairo_set_line_width(cr, 0.6);
    cairo_arc(cr, cx, cy, rs, 0, 2 * M_PI);
    setColour(cr, 0x08080a, 0.8);
    cairo_stroke(cr);

    // Index line on the skirt, in line with the pointer.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, g.pointerWidth * 0.55);
    setColour(cr, 0xf3ead3, 0.85);
    strokeRadial(cr, cx, cy, rc + 2.4, rs - 1.6, angle);

    // The cap sits proud of the skirt and shades it.
    cairo_pattern_t* lip = cairo_pattern_create_radial(cx, cy + 0.9, rc - 0.5, cx, cy + 0.9, rc + 2.6);
    addStop(lip, 0, 0x000000, 0.6);
    addStop(lip, 1, 0x000000, 0);
    cairo_arc(cr, cx, cy + 0.9, rc + 2.6, 0, 2 * M_PI);
    cairo_set_source(cr, lip);
    cairo_fill(cr);
    cairo_pattern_destroy(lip);

    // Cap: dark spun metal with a soft dome light.
    cairo_pattern_t* cap = cairo_pattern_create_linear(0, cy - rc, 0, cy + rc);
    addStop(cap, 0, 0x4a4b50);
    addStop(cap, 1, 0x1d1e21);
    cairo_arc(cr, cx, cy, rc, 0, 2 * M_PI);
    cairo_set_source(cr, cap);
    cairo_fill(cr);
    cairo_pattern_destroy(cap);
    drawSpunSheen(cr, cx, cy, rc);
    cairo_pattern_t* dome = cairo_pattern_create_radial(cx - rc * 0.25, cy - rc * 0.55, 0, cx, cy, rc);
    addStop(dome, 0, 0xffffff, 0.10);
    addStop(dome, 1, 0xffffff, 0);
    cairo_arc(cr, cx, cy, rc, 0, 2 * M_PI);
    cairo_set_source(cr, dome);
    cairo_fill(cr);
    cairo_pattern_destroy(dome);

    // Cap bevel: bright above, dark below.
    cairo_pattern_t* bevel = cairo_pattern_create_linear(0, cy - rc, 0, cy + rc);
    addStop(bevel, 0, 0xffffff, 0.55);
    addStop(bevel, 0.5, 0xffffff, 0.06);
    addStop(bevel, 1, 0x000000, 0.45);
    cairo_set_line_width(cr, 0.9);
    cairo_arc(cr, cx, cy, rc - 0.45, 0, 2 * M_PI);
    cairo_set_source(cr, bevel);
    cairo_stroke(cr);
    cairo_pattern_destroy(bevel);

    // Pointer: an inlaid cream line with a hairline shadow below it.
    cairo_set_line_width(cr, g.pointerWidth + 0.7);
    setColour(cr, 0x000000, 0.45);
    cairo_save(cr);
    cairo_translate(cr, 0, 0.5);
    strokeRadial(cr, cx, cy, g.pointerInner, g.pointerOuter, angle);
    cairo_restore(cr);
    cairo_set_line_width(cr, g.pointerWidth);
    setColour(cr, 0xf6efdc);
    strokeRadial(cr, cx, cy, g.pointerInner, g.pointerOuter, angle);

    cairo_restore(cr);
}

} // namespace

const KnobGeometry& knobGeometry(bool large)
{
    return large ? kLarge : kSmall;
}

double knobFrameAngle(int frame)
{
    const double sweep = kKnobSweepDegrees * M_PI / 180.0;
    return -sweep / 2 + sweep * frame / (kKnobFrames - 1);
}

bool writeKnobStrip(bool large, const std::string& path)
{
    const KnobGeometry& g = knobGeometry(large);
    const int cellPx = static_cast<int>(g.cell * kArtScale);
    ArtCanvas canvas(cellPx * kStripColumns, cellPx * kStripRows);
    cairo_t* cr = canvas.cr();
    cairo_surface_t* shadow = makeShadow(g);
    for (int frame = 0; frame < kKnobFrames; ++frame) {
        const int column = frame / kStripRows;
        const int row = frame % kStripRows;
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_set_source_surface(cr, shadow, column * cellPx, row * cellPx);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, column * g.cell, row * g.cell);
        cairo_rectangle(cr, 0, 0, g.cell, g.cell);
        cairo_clip(cr);
        drawKnob(cr, g, g.cell / 2, g.cell / 2, knobFrameAngle(frame));
        cairo_restore(cr);
    }
    cairo_surface_destroy(shadow);
    const bool ok = canvas.writePng(path);
    if (!ok)
        std::fprintf(stderr, "panel-art: cannot write %s\n", path.c_str());
    return ok;
}

void drawKnobScale(cairo_t* cr, const KnobPlace& knob)
{
    const KnobGeometry& g = knobGeometry(knob.large);
    const double cx = knob.x + g.cell / 2, cy = knob.y + g.cell / 2;
    const double r0 = g.skirtRadius + 3.2;
    const double r1 = g.skirtRadius + (knob.large ? 6.6 : 5.6);
    const double rMajor = g.skirtRadius + (knob.large ? 8.4 : 7.2);
    constexpr int kTicks = 11;
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < kTicks; ++i) {
        const double a = knobFrameAngle((kKnobFrames - 1) * i / (kTicks - 1));
        const bool major = i == 0 || i == kTicks - 1 || (knob.scale == Scale::Bipolar && i == kTicks / 2);
        cairo_set_line_width(cr, major ? 1.2 : 0.8);
        // A hairline of light under each tick reads as print on a matt surface.
        setColour(cr, 0xffffff, 0.5);
        cairo_save(cr);
        cairo_translate(cr, 0, 0.45);
        strokeRadial(cr, cx, cy, r0, major ? rMajor : r1, a);
        cairo_restore(cr);
        setColour(cr, 0x3a332b, major ? 0.95 : 0.75);
        strokeRadial(cr, cx, cy, r0, major ? rMajor : r1, a);
    }
    // End legends, set just below the ends of the sweep.
    const TextStyle legend{Typeface::SansBold, knob.large ? 5.6 : 5.0, 0.3};
    double lx, ly, rx, ry;
    polar(cx, cy, rMajor + 1.0, knobFrameAngle(0), lx, ly);
    polar(cx, cy, rMajor + 1.0, knobFrameAngle(kKnobFrames - 1), rx, ry);
    drawText(cr, legend, knob.minLegend, lx + 1.5, ly + 6.0, Align::Centre, 0x5a5046);
    drawText(cr, legend, knob.maxLegend, rx - 1.5, ry + 6.0, Align::Centre, 0x5a5046);
    cairo_restore(cr);
}

} // namespace panelart
