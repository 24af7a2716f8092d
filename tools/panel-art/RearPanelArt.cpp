#include "ArtCanvas.h"
#include "ArtDraw.h"
#include "ArtPieces.h"
#include "PanelChrome.h"
#include "PanelLayout.h"

#include <cmath>
#include <cstdio>

namespace panelart {

namespace {

// Dark graphite with a faint horizontal brush.
void drawBody(cairo_t* cr)
{
    cairo_pattern_t* body = cairo_pattern_create_linear(0, kTopStrip.bottom, 0, kPanelHeight);
    addStop(body, 0, 0x2b2c30);
    addStop(body, 1, 0x1c1d20);
    cairo_rectangle(cr, 0, 0, kPanelWidth, kPanelHeight);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);

    ArtRandom brush(7);
    cairo_set_line_width(cr, 0.5);
    for (int i = 0; i < 140; ++i) {
        const double y = kTopStrip.bottom + brush.uniform() * (kPanelHeight - kTopStrip.bottom);
        const double x = brush.uniform() * kPanelWidth;
        const double len = 40 + brush.uniform() * 160;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + len, y);
        setColour(cr, brush.uniform() < 0.5 ? 0xffffff : 0x000000, 0.025 + 0.03 * brush.uniform());
        cairo_stroke(cr);
    }
    cairo_pattern_t* light = cairo_pattern_create_radial(150, 80, 10, 150, 80, 400);
    addStop(light, 0, 0xffffff, 0.06);
    addStop(light, 1, 0xffffff, 0);
    cairo_rectangle(cr, 0, 0, kPanelWidth, kPanelHeight);
    cairo_set_source(cr, light);
    cairo_fill(cr);
    cairo_pattern_destroy(light);

    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, 0.5, 0.5, kPanelWidth - 1, kPanelHeight - 1);
    setColour(cr, 0x000000, 0.8);
    cairo_stroke(cr);
    cairo_rectangle(cr, 1.5, kTopStrip.bottom + 1, kPanelWidth - 3, kPanelHeight - kTopStrip.bottom - 2.5);
    setColour(cr, 0xffffff, 0.07);
    cairo_stroke(cr);
}

struct Slot {
    double x, y, w, h;
};

void plateShape(cairo_t* cr, const void* data)
{
    const auto* s = static_cast<const Slot*>(data);
    roundedRect(cr, s->x, s->y, s->w, s->h, 4);
    cairo_fill(cr);
}

// Cooling slots, cut through the back plate.
void drawVents(cairo_t* cr, double left, double top, int count, double height)
{
    for (int i = 0; i < count; ++i) {
        const Slot slot{left + i * 7.0, top, 3.2, height};
        roundedRect(cr, slot.x - 0.4, slot.y - 0.4, slot.w + 0.8, slot.h + 1.3, slot.w / 2 + 0.4);
        setColour(cr, 0xffffff, 0.08);
        cairo_fill(cr);
        roundedRect(cr, slot.x, slot.y, slot.w, slot.h, slot.w / 2);
        setColour(cr, 0x060607);
        cairo_fill(cr);
        cairo_pattern_t* depth = cairo_pattern_create_linear(0, slot.y, 0, slot.y + 5);
        addStop(depth, 0, 0x000000, 0.9);
        addStop(depth, 1, 0x000000, 0);
        roundedRect(cr, slot.x, slot.y, slot.w, slot.h, slot.w / 2);
        cairo_set_source(cr, depth);
        cairo_fill(cr);
        cairo_pattern_destroy(depth);
    }
}

// The rating plate: product, maker and the version line (the editor writes the version
// number itself at kVersionLabel).
void drawRatingPlate(cairo_t* cr)
{
    const Slot plate{60, 56, 316, 80};
    drawSoftShadow(cr, plateShape, &plate, 0, 1.5, 2.5, 0x000000, 0.7);
    cairo_pattern_t* face = cairo_pattern_create_linear(0, plate.y, 0, plate.y + plate.h);
    addStop(face, 0, 0x232427);
    addStop(face, 1, 0x151618);
    roundedRect(cr, plate.x, plate.y, plate.w, plate.h, 4);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    cairo_pattern_t* edge = cairo_pattern_create_linear(0, plate.y, 0, plate.y + plate.h);
    addStop(edge, 0, 0xd9b774);
    addStop(edge, 1, 0x7c5e2f);
    cairo_set_line_width(cr, 0.8);
    roundedRect(cr, plate.x + 0.4, plate.y + 0.4, plate.w - 0.8, plate.h - 0.8, 3.6);
    cairo_set_source(cr, edge);
    cairo_stroke(cr);
    cairo_pattern_destroy(edge);

    drawProductName(cr, 84, 82, 0.95);
    const TextStyle line{Typeface::Sans, 7.2, 0.3};
    drawText(cr, line, "Sympathetic string reverberator", 84, 96, Align::Left, 0xb9b2a5);
    drawText(cr, line, "Twelve tuned strings, one octave from C to B", 84, 105.5, Align::Left, 0x8f897e);

    cairo_move_to(cr, 84, 111.5);
    cairo_line_to(cr, plate.x + plate.w - 16, 111.5);
    cairo_set_line_width(cr, 0.5);
    setColour(cr, 0xc9a866, 0.45);
    cairo_stroke(cr);

    const TextStyle caption{Typeface::SansBold, 6.2, 1.4};
    const double baseline = kVersionLabel.centreY() + 3.6;
    drawText(cr, caption, "DESIGNED AND BUILT BY QUENDRA", 84, baseline, Align::Left, 0x8f897e);
    drawText(cr, caption, "VERSION", kVersionLabel.left - 5, baseline, Align::Right, 0xc9a866);
}

// The back ends of the twelve strings, with their notes.
void drawStringChart(cairo_t* cr)
{
    static const char* const kNotes[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    const double pitch = 18, centre = kPanelWidth / 2 + 0.5, y = 158;
    const TextStyle note{Typeface::SansBold, 6.2, 0.2};
    for (int i = 0; i < 12; ++i) {
        const double x = centre + (i - 5.5) * pitch;
        // string end coming through from above
        cairo_set_line_width(cr, 1.4 - 0.06 * i);
        cairo_move_to(cr, x, y - 14);
        cairo_line_to(cr, x, y);
        cairo_pattern_t* wire = cairo_pattern_create_linear(x - 0.7, 0, x + 0.7, 0);
        if (i == 0) {
            addStop(wire, 0, 0xf4a48c);
            addStop(wire, 1, 0x7e1b0e);
        } else if (i < 6) {
            addStop(wire, 0, 0xfbe3ad);
            addStop(wire, 1, 0x6d4e25);
        } else {
            addStop(wire, 0, 0xffffff);
            addStop(wire, 1, 0x5d6164);
        }
        cairo_set_source(cr, wire);
        cairo_stroke(cr);
        cairo_pattern_destroy(wire);
        // brass eyelet
        cairo_arc(cr, x + 0.3, y + 0.6, 3.6, 0, 2 * M_PI);
        setColour(cr, 0x000000, 0.6);
        cairo_fill(cr);
        cairo_pattern_t* ring = cairo_pattern_create_linear(x - 3.4, y - 3.4, x + 3.4, y + 3.4);
        addStop(ring, 0, 0xf6dea4);
        addStop(ring, 0.5, 0xb98d48);
        addStop(ring, 1, 0x5e4420);
        cairo_arc(cr, x, y, 3.4, 0, 2 * M_PI);
        cairo_set_source(cr, ring);
        cairo_fill(cr);
        cairo_pattern_destroy(ring);
        cairo_arc(cr, x, y, 1.3, 0, 2 * M_PI);
        setColour(cr, 0x0b0b0c);
        cairo_fill(cr);
        drawText(cr, note, kNotes[i], x, y + 12.5, Align::Centre, i == 0 ? 0xd86a52 : 0xb9b2a5);
    }
}

void drawDivider(cairo_t* cr, double y, double left, double right)
{
    cairo_pattern_t* line = cairo_pattern_create_linear(left, 0, right, 0);
    addStop(line, 0, 0xc9a866, 0);
    addStop(line, 0.5, 0xc9a866, 0.55);
    addStop(line, 1, 0xc9a866, 0);
    cairo_rectangle(cr, left, y, right - left, 0.6);
    cairo_set_source(cr, line);
    cairo_fill(cr);
}

} // namespace

bool writeRearPanel(const std::string& path)
{
    ArtCanvas canvas(static_cast<int>(kPanelWidth * kArtScale), static_cast<int>(kPanelHeight * kArtScale));
    cairo_t* cr = canvas.cr();
    drawBody(cr);
    drawVents(cr, 20, 72, 5, 172);
    drawVents(cr, kPanelWidth - 20 - 4 * 7.0 - 3.2, 72, 5, 172);
    drawRatingPlate(cr);
    drawStringChart(cr);

    // The web button sits in a shallow recess.
    const Slot recess{kWebButton.left - 3, kWebButton.top - 3, kWebButton.width() + 6, kWebButton.height() + 6};
    roundedRect(cr, recess.x, recess.y, recess.w, recess.h + 0.8, 12);
    setColour(cr, 0xffffff, 0.07);
    cairo_fill(cr);
    roundedRect(cr, recess.x, recess.y, recess.w, recess.h, 12);
    setColour(cr, 0x000000, 0.45);
    cairo_fill(cr);

    const TextStyle hint{Typeface::Sans, 6.8, 0.6};
    drawTurnOverMark(cr, kPanelWidth / 2 - 78, 243, 4.2, 0xc9a866, 0.8);
    drawText(cr, hint, "Click anywhere on this side to turn back", kPanelWidth / 2 - 70, 245.4, Align::Left, 0x8f897e);

    drawDivider(cr, 282, 110, 325);
    drawHeaderBand(cr, "SYMPATHETIC STRING REVERB");
    drawCornerScrews(cr, 9, kTopStrip.bottom + 9, kPanelWidth - 9, kPanelHeight - 9, 3.2);
    const bool ok = canvas.writePng(path);
    if (!ok)
        std::fprintf(stderr, "panel-art: cannot write %s\n", path.c_str());
    return ok;
}

} // namespace panelart
