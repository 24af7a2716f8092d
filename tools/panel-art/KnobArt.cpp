#include "KnobArt.h"

#include "ArtCanvas.h"
#include "ArtDraw.h"

#include <cmath>
#include <string>
#include <string_view>

namespace panelart {

namespace {

constexpr KnobGeometry kLarge{kLargeKnobCell, 23.5, 16.8, 5.5, 14.8, 2.1, 48};
constexpr KnobGeometry kSmall{kSmallKnobCell, 18.5, 13.2, 4.2, 11.4, 1.8, 40};

// The light falls from above and slightly to the left; every frame shares it, only the body
// of the knob turns.
constexpr double kLightAngle = -0.45; // radians from straight up, clockwise

// The ink of the scales and their legends on the ivory panel.
constexpr uint32_t kPrintColour = 0x4a4139;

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
    circle(cr, cx, cy, r);
    fillWith(cr, mesh);
}

void drawKnob(cairo_t* cr, const KnobGeometry& g, double cx, double cy, double angle)
{
    const double rs = g.skirtRadius, rc = g.capRadius;
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);

    // Skirt: dark body lit from above.
    circle(cr, cx, cy, rs);
    fillWith(cr, vertical(cy - rs, cy + rs, {{0, 0x4b4c51}, {0.45, 0x2a2b2f}, {1, 0x141518}}));

    // Grip ridges turn with the knob; the light catches those facing it.
    cairo_save(cr);
    circle(cr, cx, cy, rs - 0.3);
    cairo_clip(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(cr, rs * 0.03);
    for (int i = 0; i < g.ridges; ++i) {
        const double a = angle + 2 * M_PI * i / g.ridges;
        const double lit = 0.5 + 0.5 * std::cos(a - kLightAngle);
        radialLine(cr, cx, cy, rc + 1.0, rs, a);
        setColour(cr, 0xffffff, 0.05 + 0.20 * lit * lit);
        cairo_stroke(cr);
        radialLine(cr, cx, cy, rc + 1.0, rs, a + M_PI / g.ridges);
        setColour(cr, 0x000000, 0.35);
        cairo_stroke(cr);
    }
    cairo_restore(cr);

    // Skirt rims: a lit upper edge and a dark outline.
    circle(cr, cx, cy, rs - 0.5);
    strokeWith(cr,
               vertical(cy - rs, cy + rs, {{0, 0xffffff, 0.45}, {0.5, 0xffffff, 0.05}, {1, 0xffffff, 0.12}}),
               0.8);
    circle(cr, cx, cy, rs);
    cairo_set_line_width(cr, 0.6);
    setColour(cr, 0x08080a, 0.8);
    cairo_stroke(cr);

    // Index line on the skirt, in line with the pointer.
    radialLine(cr, cx, cy, rc + 2.4, rs - 1.6, angle);
    cairo_set_line_width(cr, g.pointerWidth * 0.55);
    setColour(cr, 0xf3ead3, 0.85);
    cairo_stroke(cr);

    // The cap sits proud of the skirt and shades it.
    circle(cr, cx, cy + 0.9, rc + 2.6);
    fillWith(cr,
             radial(cx, cy + 0.9, rc - 0.5, cx, cy + 0.9, rc + 2.6, {{0, 0x000000, 0.6}, {1, 0x000000, 0}}));

    // Cap: dark spun metal with a soft dome light and a bevel, bright above and dark below.
    circle(cr, cx, cy, rc);
    fillWith(cr, vertical(cy - rc, cy + rc, {{0, 0x4a4b50}, {1, 0x1d1e21}}));
    drawSpunSheen(cr, cx, cy, rc);
    circle(cr, cx, cy, rc);
    fillWith(cr,
             radial(cx - rc * 0.25, cy - rc * 0.55, 0, cx, cy, rc, {{0, 0xffffff, 0.10}, {1, 0xffffff, 0}}));
    circle(cr, cx, cy, rc - 0.45);
    strokeWith(cr,
               vertical(cy - rc, cy + rc, {{0, 0xffffff, 0.55}, {0.5, 0xffffff, 0.06}, {1, 0x000000, 0.45}}),
               0.9);

    // Pointer: an inlaid cream line with a hairline shadow below it.
    radialLine(cr, cx, cy + 0.5, g.pointerInner, g.pointerOuter, angle);
    cairo_set_line_width(cr, g.pointerWidth + 0.7);
    setColour(cr, 0x000000, 0.45);
    cairo_stroke(cr);
    radialLine(cr, cx, cy, g.pointerInner, g.pointerOuter, angle);
    cairo_set_line_width(cr, g.pointerWidth);
    setColour(cr, 0xf6efdc);
    cairo_stroke(cr);

    cairo_restore(cr);
}

// A scale legend in the panel's print colour. The infinity sign of Liberation Sans is only as
// high as a lower-case letter: it is set larger, so that "-oo" reads as the figures beside it.
void drawLegend(cairo_t* cr, const char* text, double x, double y, Align align)
{
    constexpr const char* kInfinity = "\u221e";
    const TextStyle legend{Typeface::SansBold, kTextSize, 0.3};
    const TextStyle infinity{Typeface::SansBold, kTextSize * 1.5, 0};
    const std::string_view all(text);
    const size_t at = all.find(kInfinity);
    if (at == std::string_view::npos) {
        drawText(cr, legend, text, x, y, align, kPrintColour);
        return;
    }
    const std::string head(all.substr(0, at));
    const double width =
        textWidth(cr, legend, head.c_str()) + legend.tracking + textWidth(cr, infinity, kInfinity);
    const double left = align == Align::Right ? x - width : align == Align::Centre ? x - width / 2 : x;
    drawText(cr, legend, head.c_str(), left, y, Align::Left, kPrintColour);
    // the sign's middle at the height of the minus sign
    drawText(cr, infinity, kInfinity, left + width - textWidth(cr, infinity, kInfinity), y + 1.1, Align::Left,
             kPrintColour);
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
    return canvas.writePng(path);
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
        const bool major =
            i == 0 || i == kTicks - 1 || (knob.scale == Scale::CentreMarked && i == kTicks / 2);
        cairo_set_line_width(cr, major ? 1.2 : 0.8);
        // A hairline of light under each tick reads as print on a matt surface.
        radialLine(cr, cx, cy + 0.45, r0, major ? rMajor : r1, a);
        setColour(cr, 0xffffff, 0.5);
        cairo_stroke(cr);
        radialLine(cr, cx, cy, r0, major ? rMajor : r1, a);
        setColour(cr, 0x3a332b, major ? 0.95 : 0.75);
        cairo_stroke(cr);
    }
    // End legends beside the ends of the sweep, outside it: the minimum to the left of the
    // lower-left tick, the maximum to the right of the lower-right one, centred on the tick's
    // end. Under the knob there is no room: the value window sits there.
    double lx, ly, rx, ry;
    polar(cx, cy, rMajor, knobFrameAngle(0), lx, ly);
    polar(cx, cy, rMajor, knobFrameAngle(kKnobFrames - 1), rx, ry);
    const double baseline = ly + knob.legendDrop + kTextSize * 0.344; // cap height / 2
    drawLegend(cr, knob.minLegend, lx - knob.legendGap, baseline, Align::Right);
    drawLegend(cr, knob.maxLegend, rx + knob.legendGap, baseline, Align::Left);
    cairo_restore(cr);
}

} // namespace panelart
