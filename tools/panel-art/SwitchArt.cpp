#include "ArtCanvas.h"
#include "ArtDraw.h"
#include "ArtPieces.h"
#include "PanelLayout.h"

#include <algorithm>
#include <cmath>

namespace panelart {

namespace {

constexpr double kStateWidth = 64, kStateHeight = 116;
// From the toggle's pivot to the middle of its ball.
constexpr double kLeverLength = 22;

void drawLed(cairo_t* cr, double x, double y, bool lit)
{
    circle(cr, x, y, 4.6); // bezel
    fillWith(cr, vertical(y - 4.6, y + 4.6, {{0, 0x5c5045}, {1, 0xfbf6ea}}));
    if (lit) {
        circle(cr, x, y, 9);
        fillWith(cr, radial(x, y, 2, x, y, 9, {{0, 0xff5a36, 0.55}, {1, 0xff5a36, 0}}));
    }
    circle(cr, x, y, 3.5);
    if (lit)
        fillWith(cr,
                 radial(x - 1, y - 1.2, 0.2, x, y, 3.6, {{0, 0xfff2d0}, {0.35, 0xff6a3c}, {1, 0xb3200e}}));
    else
        fillWith(cr, radial(x - 1, y - 1.2, 0.2, x, y, 3.6, {{0, 0xb88276}, {0.4, 0x6a2219}, {1, 0x320c08}}));
}

// A chrome bat-handle toggle seen from the front: the lever points up when on.
void drawToggle(cairo_t* cr, double cx, double cy, bool up)
{
    // washer and hex nut
    circle(cr, cx, cy + 0.8, 11.5);
    setColour(cr, 0x000000, 0.55);
    cairo_fill(cr);
    circle(cr, cx, cy, 11);
    fillWith(cr, linear(cx - 11, cy - 11, cx + 11, cy + 11, {{0, 0xe8e8e6}, {0.5, 0x8d8e90}, {1, 0x3c3d40}}));
    auto nut = [&] {
        cairo_new_path(cr);
        for (int i = 0; i < 6; ++i) {
            const double a = M_PI / 6 + i * M_PI / 3;
            cairo_line_to(cr, cx + 8.2 * std::cos(a), cy + 8.2 * std::sin(a));
        }
        cairo_close_path(cr);
    };
    nut();
    fillWith(cr, linear(cx - 8, cy - 8, cx + 8, cy + 8, {{0, 0xf7f7f5}, {0.45, 0xa4a5a8}, {1, 0x505155}}));
    nut();
    setColour(cr, 0x2a2b2e, 0.8);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
    circle(cr, cx, cy, 4.4); // bushing hole
    setColour(cr, 0x141416);
    cairo_fill(cr);

    // lever: a tapered chrome bar ending in a ball
    const double tipY = cy + (up ? -kLeverLength : kLeverLength);
    const RoundBox shade{cx - 3.5, std::min(cy, tipY), 7, std::abs(tipY - cy), 3.5};
    drawSoftShadow(cr, roundBoxShape, &shade, 1.6, up ? 2.4 : 3.2, 1.8, 0x000000, 0.55);
    cairo_move_to(cr, cx - 2.6, cy);
    cairo_line_to(cr, cx - 3.6, tipY);
    cairo_line_to(cr, cx + 3.6, tipY);
    cairo_line_to(cr, cx + 2.6, cy);
    cairo_close_path(cr);
    fillWith(cr, linear(cx - 3.6, 0, cx + 3.6, 0,
                        {{0, 0x56575b}, {0.3, 0xffffff}, {0.55, 0xb9babd}, {1, 0x3e3f43}}));
    circle(cr, cx, tipY, 4.8);
    fillWith(cr, radial(cx - 1.6, tipY - 1.8, 0.3, cx, tipY, 5.0,
                        {{0, 0xffffff}, {0.5, 0xaeafb2}, {1, 0x3a3b3f}}));
}

// The lamp on top, the toggle in its housing with ON above and OFF below, the caption under
// it: the top edge of the switch stays clear for the Tune knob's scale legend beside it.
void drawState(cairo_t* cr, double top, bool on)
{
    cairo_save(cr);
    cairo_translate(cr, 0, top);
    // each state keeps to its own cell, shadows included
    cairo_rectangle(cr, 0, 0, kStateWidth, kStateHeight);
    cairo_clip(cr);
    const double cx = kStateWidth / 2;
    drawLed(cr, cx, 9, on);

    const RoundBox housing{cx - 22, 18, 44, 84, 7};
    drawSoftShadow(cr, roundBoxShape, &housing, 0, 1.8, 2.6, 0x000000, 0.5);
    roundedRect(cr, housing.x, housing.y, housing.w, housing.h, housing.r);
    fillWith(cr, vertical(housing.y, housing.y + housing.h, {{0, 0x34353a}, {1, 0x1a1b1e}}));
    roundedRect(cr, housing.x + 0.4, housing.y + 0.4, housing.w - 0.8, housing.h - 0.8, housing.r - 0.4);
    strokeWith(cr, vertical(housing.y, housing.y + housing.h, {{0, 0xffffff, 0.35}, {1, 0x000000, 0.5}}),
               0.8);

    const TextStyle mark{Typeface::SansBold, kTextSize, 0.6};
    drawText(cr, mark, "ON", cx, housing.y + 11.5, Align::Centre, on ? 0xf1e8d3 : 0x77736b);
    drawText(cr, mark, "OFF", cx, housing.y + housing.h - 3.5, Align::Centre, on ? 0x77736b : 0xf1e8d3);
    drawToggle(cr, cx, housing.y + housing.h / 2, on);

    const TextStyle caption{Typeface::SansBold, kTextSize, 1.0};
    drawEngravedText(cr, caption, "BYPASS", cx, kStateHeight - 2.5, Align::Centre, 0x3a332b, 0.6, 0);
    cairo_restore(cr);
}

} // namespace

bool writeBypassSwitch(const std::string& path)
{
    ArtCanvas canvas(static_cast<int>(kStateWidth * kArtScale),
                     static_cast<int>(2 * kStateHeight * kArtScale));
    drawState(canvas.cr(), 0, false);
    drawState(canvas.cr(), kStateHeight, true);
    return canvas.writePng(path);
}

} // namespace panelart
