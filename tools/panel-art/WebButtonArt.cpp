/*
 * Draws the web button's three looks, normal, hover and pressed, stacked top to bottom in one 225
 * x 20 cell each, and writes them as one PNG. drawState translates to a cell's top and draws the
 * pill, its shading, the rim and a centred globe-and-text label. The look chooses the fill, the
 * rim alpha and the ink, and for pressed it also moves the label 0.6 down.
 */
#include "ArtCanvas.h"
#include "ArtDraw.h"
#include "ArtPieces.h"
#include "PanelLayout.h"

namespace panelart {

namespace {

// One state's cell. kWebButton and PreviewArt's 20-unit state offsets use the same size.
constexpr double kStateWidth = 225, kStateHeight = 20;

enum class Look
{
    Normal,
    Hover,
    Pressed
};

void drawGlobe(cairo_t* cr, double x, double y, double r)
{
    cairo_save(cr);
    cairo_set_line_width(cr, 0.8);
    circle(cr, x, y, r);
    cairo_stroke(cr);
    // The ellipse is built under an x-scale of 0.45 but stroked after the restore, so its line
    // keeps an even width.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 0.45, 1);
    circle(cr, 0, 0, r);
    cairo_restore(cr);
    cairo_stroke(cr);
    // Three parallels: the middle one spans the full width, and the other two reach 0.85 of the
    // radius to each side.
    for (double dy : {-0.5, 0.0, 0.5}) {
        const double half = dy == 0 ? r : r * 0.85;
        cairo_move_to(cr, x - half, y + dy * r);
        cairo_line_to(cr, x + half, y + dy * r);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

void drawState(cairo_t* cr, double top, Look look)
{
    cairo_save(cr);
    cairo_translate(cr, 0, top);
    // The pill sits 1 inside its cell at 223 x 18, with a radius of 9 for fully round ends.
    const double x = 1, y = 1, w = kStateWidth - 2, h = kStateHeight - 2, r = h / 2;
    const bool pressed = look == Look::Pressed;
    const bool hover = look == Look::Hover;

    roundedRect(cr, x, y, w, h, r);
    if (pressed)
        fillWith(cr, vertical(y, y + h, {{0, 0x121315}, {1, 0x222327}}));
    else if (hover)
        fillWith(cr, vertical(y, y + h, {{0, 0x45464c}, {1, 0x26272b}}));
    else
        fillWith(cr, vertical(y, y + h, {{0, 0x3a3b40}, {1, 0x1f2023}}));
    if (pressed) {
        // pushed in: the upper edge shades the face
        roundedRect(cr, x, y, w, h, r);
        fillWith(cr, vertical(y, y + 5, {{0, 0x000000, 0.6}, {1, 0x000000, 0}}));
    }
    if (hover) {
        // a warm glow along the lower edge
        roundedRect(cr, x, y, w, h, r);
        fillWith(cr, vertical(y + h - 6, y + h, {{0, 0xe8c88a, 0}, {1, 0xe8c88a, 0.18}}));
    }
    const double edge = pressed ? 0.75 : hover ? 1.0 : 0.6;
    roundedRect(cr, x + 0.45, y + 0.45, w - 0.9, h - 0.9, r - 0.45);
    strokeWith(cr, vertical(y, y + h, {{0, 0xe8c88a, edge}, {1, 0x7c5e2f, edge}}), 0.9);

    const uint32_t ink = pressed ? 0xe8c88a : hover ? 0xfff4dc : 0xd8cfbd;
    const TextStyle label{Typeface::SansBold, kTextSize, 0.4};
    const char* text = "VISIT QUENDRA ON THE WEB";
    // The pressed look moves the globe and text 0.6 down.
    const double dy = pressed ? 0.6 : 0;
    const double globeR = 4.4, gap = 6;
    // The globe, a 6-unit gap and the text are centred as one group on x 112.5.
    const double start = kStateWidth / 2 - (textWidth(cr, label, text) + 2 * globeR + gap) / 2;
    setColour(cr, ink);
    drawGlobe(cr, start + globeR, kStateHeight / 2 + dy, globeR);
    // The baseline is 4 below the cell's middle, at 14.
    drawText(cr, label, text, start + 2 * globeR + gap, kStateHeight / 2 + 4 + dy, Align::Left, ink);
    cairo_restore(cr);
}

} // namespace

bool writeWebButton(const std::string& path)
{
    ArtCanvas canvas(static_cast<int>(kStateWidth * kArtScale),
                     static_cast<int>(3 * kStateHeight * kArtScale));
    // The call order fixes each state's place in the strip: normal at 0, hover at 20 and pressed
    // at 40.
    drawState(canvas.cr(), 0, Look::Normal);
    drawState(canvas.cr(), kStateHeight, Look::Hover);
    drawState(canvas.cr(), 2 * kStateHeight, Look::Pressed);
    return canvas.writePng(path);
}

} // namespace panelart
