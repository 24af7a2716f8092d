/*
 * Renders the rear face of the panel at kArtScale pixels per logical unit and writes it as a PNG.
 * writeRearPanel draws in layers, each over the last: the graphite body with its brush texture,
 * two banks of vents, the rating plate and the string chart. Next come the web button's recess,
 * the turn-back hint and a rule, and then the shared header band and the corner screws. The plate,
 * recess and rule are placed from PanelLayout's rectangles so that the editor's version text, web
 * button and credit line land on them.
 */
#include "ArtCanvas.h"
#include "ArtDraw.h"
#include "ArtPieces.h"
#include "PanelChrome.h"
#include "PanelLayout.h"

#include <cmath>

namespace panelart {

namespace {

// Dark graphite with a faint horizontal brush.
constexpr PanelFinish kGraphite{0x2b2c30, 0x1c1d20, 150, 80, 0.06, 0x000000, 0.8, 0.07};

// The fixed seed of 7 makes every run draw the same strokes. The order of the uniform() calls
// fixes the pattern, so reordering them changes the art.
void brushTexture(cairo_t* cr)
{
    ArtRandom brush(7);
    cairo_set_line_width(cr, 0.5);
    for (int i = 0; i < 140; ++i) {
        const double y = kTopStrip.bottom + brush.uniform() * (kPanelHeight - kTopStrip.bottom);
        const double x = brush.uniform() * kPanelWidth;
        // Each stroke starts anywhere below the top strip and runs right for 40 to 200 units,
        // possibly past the panel edge. It is light or dark at random, at 0.025 to 0.055 alpha.
        const double len = 40 + brush.uniform() * 160;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + len, y);
        setColour(cr, brush.uniform() < 0.5 ? 0xffffff : 0x000000, 0.025 + 0.03 * brush.uniform());
        cairo_stroke(cr);
    }
}

// Cooling slots, cut through the back plate.
void drawVents(cairo_t* cr, double left, double top, int count, double height)
{
    // These must agree with ventsWidth, which repeats 7.0 and 3.2.
    constexpr double kWidth = 3.2, kPitch = 7.0;
    for (int i = 0; i < count; ++i) {
        const double x = left + i * kPitch;
        // A light lip, 0.4 larger at the sides and top and 0.9 deeper below, shows around the dark
        // slot drawn over it.
        roundedRect(cr, x - 0.4, top - 0.4, kWidth + 0.8, height + 1.3, kWidth / 2 + 0.4);
        setColour(cr, 0xffffff, 0.08);
        cairo_fill(cr);
        roundedRect(cr, x, top, kWidth, height, kWidth / 2);
        setColour(cr, 0x060607);
        // The path is kept so that the same slot shape can take a shade that darkens its top 5
        // units.
        cairo_fill_preserve(cr);
        fillWith(cr, vertical(top, top + 5, {{0, 0x000000, 0.9}, {1, 0x000000, 0}}));
    }
}

double ventsWidth(int count)
{
    // The span from the first slot's left to the last slot's right. Five slots give 4 x 7 + 3.2 =
    // 31.2, so the right bank at 435 - 20 - 31.2 = 383.8 mirrors the left one.
    return (count - 1) * 7.0 + 3.2;
}

// The rating plate: product, maker and the version line (the editor writes the version
// number itself at kVersionLabel).
void drawRatingPlate(cairo_t* cr)
{
    // The plate spans x 60 to 376 and y 56 to 136.
    const RoundBox plate{60, 56, 316, 80, 4};
    drawSoftShadow(cr, roundBoxShape, &plate, 0, 1.5, 2.5, 0x000000, 0.7);
    roundedRect(cr, plate.x, plate.y, plate.w, plate.h, plate.r);
    fillWith(cr, vertical(plate.y, plate.y + plate.h, {{0, 0x232427}, {1, 0x151618}}));
    roundedRect(cr, plate.x + 0.4, plate.y + 0.4, plate.w - 0.8, plate.h - 0.8, plate.r - 0.4);
    // The rim is stroked 0.4 inside the plate so that the 0.8 line stays within its outline.
    strokeWith(cr, vertical(plate.y, plate.y + plate.h, {{0, 0xd9b774}, {1, 0x7c5e2f}}), 0.8);

    const double text = 84;
    drawProductName(cr, text, 82, 0.95);
    const TextStyle line{Typeface::Sans, kTextSize, 0.5};
    drawText(cr, line, "SYMPATHETIC STRING REVERBERATOR", text, 99, Align::Left, 0xc4bdb0);

    // A hairline from the text column at 84 to 16 short of the plate's right edge, 276 long.
    cairo_rectangle(cr, text, 106.25, plate.x + plate.w - 16 - text, 0.5);
    setColour(cr, 0xc9a866, 0.45);
    cairo_fill(cr);

    // On the baseline of the version number that the editor writes at kVersionLabel ("Arial" 10,
    // centred vertically in its rectangle).
    const TextStyle caption{Typeface::SansBold, kTextSize, 0.8};
    // kVersionLabel's centre is at 118, so the captions sit on 121.5. PreviewArt's drawLabel gives
    // a size-10 label there a baseline of 121.6.
    const double baseline = kVersionLabel.centreY() + 3.5;
    drawText(cr, caption, "DESIGNED BY QUENDRA", text, baseline, Align::Left, 0xa39c8f);
    // Right-aligned 5 left of kVersionLabel, so it ends just before the version number.
    drawText(cr, caption, "VERSION", kVersionLabel.left - 5, baseline, Align::Right, 0xc9a866);
}

// The back ends of the twelve strings (A to G sharp), with their notes; C in red as on the front.
void drawStringChart(cairo_t* cr)
{
    constexpr int kRedString = 3; // C
    static const char* const kNotes[12] = {"A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"};
    // centre is the panel's middle plus 0.5, which is 218. The twelve strings, 20 apart, run from
    // x 108 (i 0) to x 328 (i 11).
    const double pitch = 20, centre = kPanelWidth / 2 + 0.5, y = 158;
    const TextStyle note{Typeface::SansBold, kTextSize, 0.2};
    for (int i = 0; i < 12; ++i) {
        const double x = centre + (i - 5.5) * pitch;
        // the string's end, coming through from above
        cairo_move_to(cr, x, y - 14);
        cairo_line_to(cr, x, y);
        // C gets its own colour pair, the first six strings (A to D) share one pair and the rest
        // share another.
        const uint32_t light = i == kRedString ? 0xf4a48c : i < 6 ? 0xfbe3ad : 0xffffff;
        const uint32_t dark = i == kRedString ? 0x7e1b0e : i < 6 ? 0x6d4e25 : 0x5d6164;
        // The stroke width tapers by 0.06 per string, from 1.4 for A to 0.74 for G sharp.
        strokeWith(cr, linear(x - 0.7, 0, x + 0.7, 0, {{0, light}, {1, dark}}), 1.4 - 0.06 * i);
        // brass eyelet
        circle(cr, x + 0.3, y + 0.6, 3.6);
        setColour(cr, 0x000000, 0.6);
        cairo_fill(cr);
        circle(cr, x, y, 3.4);
        fillWith(cr, brass(x - 3.4, y - 3.4, x + 3.4, y + 3.4));
        circle(cr, x, y, 1.3);
        setColour(cr, 0x0b0b0c);
        cairo_fill(cr);
        drawText(cr, note, kNotes[i], x, y + 14.5, Align::Centre, i == kRedString ? 0xe0735b : 0xc4bdb0);
    }
}

} // namespace

bool writeRearPanel(const std::string& path)
{
    ArtCanvas canvas(static_cast<int>(kPanelWidth * kArtScale), static_cast<int>(kPanelHeight * kArtScale));
    cairo_t* cr = canvas.cr();
    drawPanelBody(cr, kGraphite, brushTexture);
    drawVents(cr, 20, 72, 5, 172);
    drawVents(cr, kPanelWidth - 20 - ventsWidth(5), 72, 5, 172);
    drawRatingPlate(cr);
    drawStringChart(cr);

    // The web button sits in a shallow recess.
    const Rect& web = kWebButton;
    // The lighter shape, 0.8 deeper than the dark recess drawn over it, leaves a thin light lip
    // along the recess's bottom.
    roundedRect(cr, web.left - 3, web.top - 3, web.width() + 6, web.height() + 6.8, 12);
    setColour(cr, 0xffffff, 0.07);
    cairo_fill(cr);
    roundedRect(cr, web.left - 3, web.top - 3, web.width() + 6, web.height() + 6, 12);
    setColour(cr, 0x000000, 0.45);
    cairo_fill(cr);

    const TextStyle hint{Typeface::Sans, kTextSize, 0.5};
    const char* const turnBack = "CLICK ANYWHERE TO TURN BACK";
    const double markR = 4.6,
                 hintLeft = kPanelWidth / 2 - (2 * markR + 7 + textWidth(cr, hint, turnBack)) / 2;
    drawTurnOverMark(cr, hintLeft + markR, 243, markR, 0xc9a866, 0.85);
    drawText(cr, hint, turnBack, hintLeft + 2 * markR + 7, 247, Align::Left, 0xa39c8f);

    // a fading brass rule over the credit line
    cairo_rectangle(cr, 110, 282, 215, 0.6);
    fillWith(cr, linear(110, 0, 325, 0, {{0, 0xc9a866, 0}, {0.5, 0xc9a866, 0.55}, {1, 0xc9a866, 0}}));

    // Drawn after the body so that the band and its shadow lie on top of the texture.
    drawHeaderBand(cr, "SYMPATHETIC STRING REVERB");
    // The screws sit 9 in from each edge, and the top pair 9 below the header band.
    drawCornerScrews(cr, 9, kTopStrip.bottom + 9, kPanelWidth - 9, kPanelHeight - 9, 3.2);
    return canvas.writePng(path);
}

} // namespace panelart
