#include "ArtCanvas.h"
#include "ArtDraw.h"
#include "ArtPieces.h"
#include "KnobArt.h"
#include "PanelChrome.h"
#include "PanelLayout.h"

#include <cmath>
#include <string_view>
#include <tuple>

namespace panelart {

namespace {

// Ivory lacquer: warm, matt, slightly darker towards the bottom.
constexpr PanelFinish kIvory{0xebe4d4, 0xd9cfba, 110, 60, 0.22, 0x6d6252, 0.6, 0.35};

const KnobPlace& knobNamed(std::string_view name)
{
    for (const KnobPlace& knob : kKnobs)
        if (name == knob.name)
            return knob;
    return kKnobs[0];
}

// The string bed: twelve strings, a semitone apart over one octave, strung between the
// Decay and Damp knobs under the Transpose knob's plate, from A up to G sharp. It ends above the
// scale legends of the three knobs. As on a harp,
// the C string (the fourth) is red; the lower six are wound bronze, the upper six plain steel,
// thinner as the pitch rises.
constexpr RoundBox kBed{112, 74, 207, 44, 5};
constexpr int kStrings = 12;
constexpr int kRedString = 3; // C

double stringY(int i)
{
    return kBed.y + 5.5 + i * (kBed.h - 11) / (kStrings - 1);
}

cairo_pattern_t* stringMetal(int i, double y, double w)
{
    if (i == kRedString)
        return vertical(y - w / 2, y + w / 2, {{0, 0xf4a48c}, {0.45, 0xc23a26}, {1, 0x5e130a}});
    if (i < 6)
        return vertical(y - w / 2, y + w / 2, {{0, 0xfbe3ad}, {0.45, 0xc0904a}, {1, 0x5d4220}});
    return vertical(y - w / 2, y + w / 2, {{0, 0xffffff}, {0.45, 0xbfc3c6}, {1, 0x55595c}});
}

void drawRosewood(cairo_t* cr)
{
    roundedRect(cr, kBed.x, kBed.y, kBed.w, kBed.h, kBed.r);
    fillWith(cr, vertical(kBed.y, kBed.y + kBed.h, {{0, 0x2a1c16}, {0.5, 0x3a2820}, {1, 0x2c1e17}}));
    // a few long, soft grain streaks
    ArtRandom grain(12);
    for (int i = 0; i < 26; ++i) {
        const double y = kBed.y + grain.uniform() * kBed.h;
        const double amp = 0.6 + grain.uniform() * 1.4;
        const double phase = grain.uniform() * 6.28;
        cairo_move_to(cr, kBed.x, y);
        for (double x = kBed.x; x <= kBed.x + kBed.w; x += 4)
            cairo_line_to(cr, x, y + amp * std::sin(phase + x * 0.025));
        cairo_set_line_width(cr, 0.4 + grain.uniform() * 1.2);
        setColour(cr, grain.uniform() < 0.5 ? 0x140c09 : 0x5a3e2e, 0.25 + 0.2 * grain.uniform());
        cairo_stroke(cr);
    }
    cairo_rectangle(cr, kBed.x, kBed.y, kBed.w, 6);
    fillWith(cr, vertical(kBed.y, kBed.y + 6, {{0, 0x000000, 0.55}, {1, 0x000000, 0}}));
}

void drawStringBed(cairo_t* cr)
{
    cairo_save(cr);
    // Recess: a lighter lip below, a darker one above.
    roundedRect(cr, kBed.x - 1, kBed.y - 1, kBed.w + 2, kBed.h + 2.2, kBed.r + 1);
    setColour(cr, 0xffffff, 0.55);
    cairo_fill(cr);
    roundedRect(cr, kBed.x - 1, kBed.y - 1.2, kBed.w + 2, kBed.h + 1.6, kBed.r + 1);
    setColour(cr, 0x5c4d3c, 0.55);
    cairo_fill(cr);
    roundedRect(cr, kBed.x, kBed.y, kBed.w, kBed.h, kBed.r);
    cairo_clip(cr);
    drawRosewood(cr);

    // Bone saddles the strings rest on, and the brass pins that hold them.
    for (double sx : {kBed.x + 9, kBed.x + kBed.w - 9}) {
        const RoundBox saddle{sx - 2, kBed.y + 2.5, 4, kBed.h - 5, 1.5};
        drawSoftShadow(cr, roundBoxShape, &saddle, 0.8, 0.8, 1.2, 0x000000, 0.6);
        roundedRect(cr, saddle.x, saddle.y, saddle.w, saddle.h, saddle.r);
        fillWith(cr, linear(sx - 2, 0, sx + 2, 0, {{0, 0xf4eddc}, {0.6, 0xd8ccb2}, {1, 0xa99c80}}));
    }
    const double x0 = kBed.x + 4, x1 = kBed.x + kBed.w - 4;
    for (int i = 0; i < kStrings; ++i) {
        const double y = stringY(i);
        for (double x : {x0, x1}) {
            circle(cr, x + 0.4, y + 0.5, 1.5);
            setColour(cr, 0x000000, 0.6);
            cairo_fill(cr);
            circle(cr, x, y, 1.35);
            fillWith(cr,
                     radial(x - 0.4, y - 0.5, 0, x, y, 1.4, {{0, 0xfff4d8}, {0.5, 0xc99f56}, {1, 0x6e4f22}}));
        }
    }

    // The strings, each with a thin shadow on the wood.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    for (int i = 0; i < kStrings; ++i) {
        const double y = stringY(i);
        const double w = 1.55 - 0.07 * i;
        cairo_set_line_width(cr, w);
        cairo_move_to(cr, x0, y + 1.4);
        cairo_line_to(cr, x1, y + 1.4);
        setColour(cr, 0x000000, 0.5);
        cairo_stroke(cr);
        cairo_move_to(cr, x0, y);
        cairo_line_to(cr, x1, y);
        strokeWith(cr, stringMetal(i, y, w), w);
        if (i < 6) {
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
void drawKnobPlate(cairo_t* cr, const KnobPlace& knob, double r)
{
    const double cx = knob.x + kLargeKnobCell / 2, cy = knob.y + kLargeKnobCell / 2;
    const Disc disc{cx, cy, r};
    drawSoftShadow(cr, discShape, &disc, 0, 1.6, 2.4, 0x000000, 0.55);
    circle(cr, cx, cy, r);
    fillWith(cr, vertical(cy - r, cy + r, {{0, 0xf1ebde}, {1, 0xdcd2bd}}));
    circle(cr, cx, cy, r - 0.45);
    strokeWith(cr, vertical(cy - r, cy + r, {{0, 0xffffff, 0.9}, {1, 0x8c7f68, 0.9}}), 0.9);
}

// The window behind a value text: a recessed cream field. The editor writes the text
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
    roundedRect(cr, x, y, w, h, 2.8);
    fillWith(cr, vertical(y, y + h, {{0, 0xe9e3d3}, {0.25, 0xf8f5ec}, {1, 0xfbf9f3}}));
}

// Tune and Detune act on the string system: an engraved rule joins them, captioned.
void drawStringsRule(cairo_t* cr)
{
    const KnobPlace& tune = knobNamed("TUNE");
    const KnobPlace& detune = knobNamed("DETUNE");
    const double reach = knobGeometry(false).skirtRadius + 9.5;
    const double left = tune.x + kSmallKnobCell / 2 + reach, right = detune.x + kSmallKnobCell / 2 - reach;
    const double y = tune.y + kSmallKnobCell / 2;
    const double mid = (left + right) / 2;
    const TextStyle caption{Typeface::SansBold, kTextSize, 1.2};
    const double gap = textWidth(cr, caption, "STRINGS") / 2 + 4;
    cairo_save(cr);
    cairo_set_line_width(cr, 0.8);
    // light pass half a pixel down, then the dark line: engraved
    for (const auto& [dy, rgb, alpha] : {std::tuple{0.6, 0xffffffu, 0.7}, std::tuple{0.0, 0x5a5046u, 0.85}}) {
        cairo_move_to(cr, left, y - 4 + dy);
        cairo_line_to(cr, left, y + dy);
        cairo_line_to(cr, mid - gap, y + dy);
        cairo_move_to(cr, mid + gap, y + dy);
        cairo_line_to(cr, right, y + dy);
        cairo_line_to(cr, right, y - 4 + dy);
        setColour(cr, rgb, alpha);
        cairo_stroke(cr);
    }
    // capitals centred on the rule
    drawEngravedText(cr, caption, "STRINGS", mid, y + 4, Align::Centre, 0x4a4139, 0.6, 0);
    cairo_restore(cr);
}

void drawKnobName(cairo_t* cr, const KnobPlace& knob)
{
    const double cell = knobGeometry(knob.large).cell;
    const TextStyle name{Typeface::SansBold, kTextSize, 1.0};
    drawEngravedText(cr, name, knob.name, knob.x + cell / 2, knob.y - 3, Align::Centre, 0x3a332b, 0.6, 0);
}

} // namespace

bool writeFrontPanel(const std::string& path)
{
    ArtCanvas canvas(static_cast<int>(kPanelWidth * kArtScale), static_cast<int>(kPanelHeight * kArtScale));
    cairo_t* cr = canvas.cr();
    drawPanelBody(cr, kIvory);
    addGrain(canvas.surface(), 2.2, 5);
    drawStringBed(cr);
    drawStringsRule(cr);
    drawKnobPlate(cr, knobNamed("TRANSPOSE"), 34.5);
    for (const KnobPlace& knob : kKnobs) {
        drawKnobScale(cr, knob);
        drawKnobName(cr, knob);
        drawValueWindow(cr, knob.valueLabel);
    }
    drawHeaderBand(cr, "SYMPATHETIC STRING REVERB");
    drawCornerScrews(cr, 9, kTopStrip.bottom + 9, kPanelWidth - 9, kPanelHeight - 9, 3.2);
    return canvas.writePng(path);
}

} // namespace panelart
