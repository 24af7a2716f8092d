#include "ArtCanvas.h"
#include "ArtDraw.h"
#include "ArtPieces.h"
#include "KnobArt.h"
#include "PanelChrome.h"
#include "PanelLayout.h"

#include <cmath>
#include <cstdio>

namespace panelart {

namespace {

// Ivory lacquer: warm, matt, slightly darker towards the bottom.
void drawBody(cairo_t* cr)
{
    cairo_pattern_t* body = cairo_pattern_create_linear(0, kTopStrip.bottom, 0, kPanelHeight);
    addStop(body, 0, 0xebe4d4);
    addStop(body, 1, 0xd9cfba);
    cairo_rectangle(cr, 0, 0, kPanelWidth, kPanelHeight);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);

    // A soft light from the upper left.
    cairo_pattern_t* light = cairo_pattern_create_radial(110, 60, 10, 110, 60, 420);
    addStop(light, 0, 0xffffff, 0.22);
    addStop(light, 1, 0xffffff, 0);
    cairo_rectangle(cr, 0, 0, kPanelWidth, kPanelHeight);
    cairo_set_source(cr, light);
    cairo_fill(cr);
    cairo_pattern_destroy(light);

    // Bevelled outer edge.
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, 0.5, 0.5, kPanelWidth - 1, kPanelHeight - 1);
    setColour(cr, 0x6d6252, 0.6);
    cairo_stroke(cr);
    cairo_rectangle(cr, 1.5, kTopStrip.bottom + 1, kPanelWidth - 3, kPanelHeight - kTopStrip.bottom - 2.5);
    setColour(cr, 0xffffff, 0.35);
    cairo_stroke(cr);
}

// The string bed: twelve strings, a semitone apart over one octave, strung between the
// Decay and Damp knobs under the Transpose knob's plate. As on a harp, the C string is red.
constexpr double kBedLeft = 112, kBedRight = 319, kBedTop = 80, kBedBottom = 128;
constexpr int kStrings = 12;

double stringY(int i)
{
    return kBedTop + 5.5 + i * (kBedBottom - kBedTop - 11) / (kStrings - 1);
}

struct BedShape {
    double x, y, w, h, r;
};

void bedShape(cairo_t* cr, const void* data)
{
    const auto* b = static_cast<const BedShape*>(data);
    roundedRect(cr, b->x, b->y, b->w, b->h, b->r);
    cairo_fill(cr);
}

void drawStringBed(cairo_t* cr)
{
    const BedShape bed{kBedLeft, kBedTop, kBedRight - kBedLeft, kBedBottom - kBedTop, 5};
    cairo_save(cr);
    // Recess: a lighter lip below, a darker one above.
    roundedRect(cr, bed.x - 1, bed.y - 1, bed.w + 2, bed.h + 2.2, bed.r + 1);
    setColour(cr, 0xffffff, 0.55);
    cairo_fill(cr);
    roundedRect(cr, bed.x - 1, bed.y - 1.2, bed.w + 2, bed.h + 1.6, bed.r + 1);
    setColour(cr, 0x5c4d3c, 0.55);
    cairo_fill(cr);

    // Rosewood: dark, with a few long soft grain streaks.
    cairo_pattern_t* wood = cairo_pattern_create_linear(0, bed.y, 0, bed.y + bed.h);
    addStop(wood, 0, 0x2a1c16);
    addStop(wood, 0.5, 0x3a2820);
    addStop(wood, 1, 0x2c1e17);
    roundedRect(cr, bed.x, bed.y, bed.w, bed.h, bed.r);
    cairo_set_source(cr, wood);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(wood);
    cairo_clip(cr);
    ArtRandom grain(12);
    for (int i = 0; i < 26; ++i) {
        const double y = bed.y + grain.uniform() * bed.h;
        const double amp = 0.6 + grain.uniform() * 1.4;
        const double phase = grain.uniform() * 6.28;
        cairo_move_to(cr, bed.x, y);
        for (double x = bed.x; x <= bed.x + bed.w; x += 4)
            cairo_line_to(cr, x, y + amp * std::sin(phase + x * 0.025));
        cairo_set_line_width(cr, 0.4 + grain.uniform() * 1.2);
        setColour(cr, grain.uniform() < 0.5 ? 0x140c09 : 0x5a3e2e, 0.25 + 0.2 * grain.uniform());
        cairo_stroke(cr);
    }
    // inner shadow along the top edge
    cairo_pattern_t* inner = cairo_pattern_create_linear(0, bed.y, 0, bed.y + 6);
    addStop(inner, 0, 0x000000, 0.55);
    addStop(inner, 1, 0x000000, 0);
    cairo_rectangle(cr, bed.x, bed.y, bed.w, 6);
    cairo_set_source(cr, inner);
    cairo_fill(cr);
    cairo_pattern_destroy(inner);

    // Bone saddles the strings rest on, and the pins that hold them.
    const double saddles[2] = {kBedLeft + 9, kBedRight - 9};
    for (double sx : saddles) {
        const BedShape saddle{sx - 2, bed.y + 2.5, 4, bed.h - 5, 1.5};
        drawSoftShadow(cr, bedShape, &saddle, 0.8, 0.8, 1.2, 0x000000, 0.6);
        cairo_pattern_t* bone = cairo_pattern_create_linear(sx - 2, 0, sx + 2, 0);
        addStop(bone, 0, 0xf4eddc);
        addStop(bone, 0.6, 0xd8ccb2);
        addStop(bone, 1, 0xa99c80);
        roundedRect(cr, saddle.x, saddle.y, saddle.w, saddle.h, saddle.r);
        cairo_set_source(cr, bone);
        cairo_fill(cr);
        cairo_pattern_destroy(bone);
    }
    for (int i = 0; i < kStrings; ++i) {
        const double y = stringY(i);
        for (double px : {kBedLeft + 4.0, kBedRight - 4.0}) {
            const double pinX = px + ((i % 2) ? 0.0 : (px < 200 ? 0.0 : 0.0));
            cairo_arc(cr, pinX + 0.4, y + 0.5, 1.5, 0, 2 * M_PI);
            setColour(cr, 0x000000, 0.6);
            cairo_fill(cr);
            cairo_pattern_t* pin = cairo_pattern_create_radial(pinX - 0.4, y - 0.5, 0, pinX, y, 1.4);
            addStop(pin, 0, 0xfff4d8);
            addStop(pin, 0.5, 0xc99f56);
            addStop(pin, 1, 0x6e4f22);
            cairo_arc(cr, pinX, y, 1.35, 0, 2 * M_PI);
            cairo_set_source(cr, pin);
            cairo_fill(cr);
            cairo_pattern_destroy(pin);
        }
    }

    // The strings: wound bronze for the lower six, plain steel above; thickness falls with
    // pitch. Each throws a thin shadow on the wood.
    for (int i = 0; i < kStrings; ++i) {
        const double y = stringY(i);
        const double w = 1.55 - 0.07 * i;
        const double x0 = kBedLeft + 4, x1 = kBedRight - 4;
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_width(cr, w);
        cairo_move_to(cr, x0, y + 1.4);
        cairo_line_to(cr, x1, y + 1.4);
        setColour(cr, 0x000000, 0.5);
        cairo_stroke(cr);

        const bool red = (i == 0);
        const bool wound = i < 6;
        cairo_pattern_t* metal = cairo_pattern_create_linear(0, y - w / 2, 0, y + w / 2);
        if (red) {
            addStop(metal, 0, 0xf4a48c);
            addStop(metal, 0.45, 0xc23a26);
            addStop(metal, 1, 0x5e130a);
        } else if (wound) {
            addStop(metal, 0, 0xfbe3ad);
            addStop(metal, 0.45, 0xc0904a);
            addStop(metal, 1, 0x5d4220);
        } else {
            addStop(metal, 0, 0xffffff);
            addStop(metal, 0.45, 0xbfc3c6);
            addStop(metal, 1, 0x55595c);
        }
        cairo_move_to(cr, x0, y);
        cairo_line_to(cr, x1, y);
        cairo_set_source(cr, metal);
        cairo_stroke(cr);
        cairo_pattern_destroy(metal);
        if (wound || red) {
            // winding: fine slanted ridges
            cairo_set_line_width(cr, 0.25);
            setColour(cr, 0x000000, 0.28);
            for (double x = x0; x < x1; x += 0.9) {
                cairo_move_to(cr, x, y - w / 2);
                cairo_line_to(cr, x + 0.5, y + w / 2);
            }
            cairo_stroke(cr);
        }
    }
    cairo_restore(cr);
}

// A round plate under the Transpose knob; the strings run beneath it.
void drawKnobPlate(cairo_t* cr, double cx, double cy, double r)
{
    const BedShape disc{cx - r, cy - r, 2 * r, 2 * r, r};
    drawSoftShadow(cr, bedShape, &disc, 0, 1.6, 2.4, 0x000000, 0.55);
    cairo_pattern_t* face = cairo_pattern_create_linear(0, cy - r, 0, cy + r);
    addStop(face, 0, 0xf1ebde);
    addStop(face, 1, 0xdcd2bd);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    cairo_pattern_t* rim = cairo_pattern_create_linear(0, cy - r, 0, cy + r);
    addStop(rim, 0, 0xffffff, 0.9);
    addStop(rim, 1, 0x8c7f68, 0.9);
    cairo_set_line_width(cr, 0.9);
    cairo_arc(cr, cx, cy, r - 0.45, 0, 2 * M_PI);
    cairo_set_source(cr, rim);
    cairo_stroke(cr);
    cairo_pattern_destroy(rim);
}

// The window behind a value text: a recessed cream field. The text is drawn by the editor,
// centred in rect.
void drawValueWindow(cairo_t* cr, const Rect& rect)
{
    const double w = 50, h = 12.5;
    const double x = rect.centreX() - w / 2, y = rect.centreY() - h / 2;
    roundedRect(cr, x - 0.5, y - 0.5, w + 1, h + 1.6, 3.2);
    setColour(cr, 0xffffff, 0.7);
    cairo_fill(cr);
    roundedRect(cr, x - 0.5, y - 0.6, w + 1, h + 1.1, 3.2);
    setColour(cr, 0x6e6250, 0.75);
    cairo_fill(cr);
    cairo_pattern_t* field = cairo_pattern_create_linear(0, y, 0, y + h);
    addStop(field, 0, 0xe9e3d3);
    addStop(field, 0.25, 0xf8f5ec);
    addStop(field, 1, 0xfbf9f3);
    roundedRect(cr, x, y, w, h, 2.8);
    cairo_set_source(cr, field);
    cairo_fill(cr);
    cairo_pattern_destroy(field);
}

// Tune and Detune act on the string system: an engraved rule joins them, captioned.
void drawStringsRule(cairo_t* cr)
{
    const KnobPlace* tune = nullptr;
    const KnobPlace* detune = nullptr;
    for (const KnobPlace& knob : kKnobs) {
        if (std::string(knob.name) == "TUNE")
            tune = &knob;
        else if (std::string(knob.name) == "DETUNE")
            detune = &knob;
    }
    const double reach = knobGeometry(false).skirtRadius + 9.5;
    const double left = tune->x + kSmallKnobCell / 2 + reach, right = detune->x + kSmallKnobCell / 2 - reach;
    const double y = tune->y + kSmallKnobCell / 2;
    const double mid = (left + right) / 2;
    const TextStyle caption{Typeface::SansBold, 6.0, 1.6};
    const double gap = textWidth(cr, caption, "STRINGS") / 2 + 5;
    cairo_save(cr);
    cairo_set_line_width(cr, 0.7);
    for (int pass = 0; pass < 2; ++pass) {
        const double dy = pass == 0 ? 0.6 : 0;
        setColour(cr, pass == 0 ? 0xffffff : 0x5a5046, pass == 0 ? 0.7 : 0.8);
        cairo_move_to(cr, left, y - 4 + dy);
        cairo_line_to(cr, left, y + dy);
        cairo_line_to(cr, mid - gap, y + dy);
        cairo_move_to(cr, mid + gap, y + dy);
        cairo_line_to(cr, right, y + dy);
        cairo_line_to(cr, right, y - 4 + dy);
        cairo_stroke(cr);
    }
    drawEngravedText(cr, caption, "STRINGS", mid + 0.8, y + 2.2, Align::Centre, 0x5a5046, 0.6, 0);
    cairo_restore(cr);
}

void drawKnobName(cairo_t* cr, const KnobPlace& knob)
{
    const double cell = knobGeometry(knob.large).cell;
    const TextStyle name{Typeface::SansBold, knob.large ? 7.6 : 6.8, 1.5};
    drawEngravedText(cr, name, knob.name, knob.x + cell / 2 + 0.75, knob.y - 2.5, Align::Centre, 0x3a332b, 0.6, 0);
}

} // namespace

bool writeFrontPanel(const std::string& path)
{
    ArtCanvas canvas(static_cast<int>(kPanelWidth * kArtScale), static_cast<int>(kPanelHeight * kArtScale));
    cairo_t* cr = canvas.cr();
    drawBody(cr);
    addGrain(canvas.surface(), 2.2, 5);
    drawStringBed(cr);
    drawStringsRule(cr);
    for (const KnobPlace& knob : kKnobs) {
        if (std::string(knob.name) == "TRANSPOSE")
            drawKnobPlate(cr, knob.x + kLargeKnobCell / 2, knob.y + kLargeKnobCell / 2, 34.5);
    }
    for (const KnobPlace& knob : kKnobs) {
        drawKnobScale(cr, knob);
        drawKnobName(cr, knob);
        drawValueWindow(cr, knob.valueLabel);
    }
    drawHeaderBand(cr, "SYMPATHETIC STRING REVERB");
    drawCornerScrews(cr, 9, kTopStrip.bottom + 9, kPanelWidth - 9, kPanelHeight - 9, 3.2);
    const bool ok = canvas.writePng(path);
    if (!ok)
        std::fprintf(stderr, "panel-art: cannot write %s\n", path.c_str());
    return ok;
}

} // namespace panelart
