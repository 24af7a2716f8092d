/*
 * Loads the seven rendered images from the art folder, puts them together as the editor's window
 * shows them, and writes the results as PNGs. Image owns one cairo surface, and blit paints a
 * region of one, mapping its pixels, drawn at kArtScale, back to logical units. drawKnobAt picks a
 * film-strip frame for a value, and drawLabel sets a text label. writePreviewsAt composes the
 * front twice, the rear once and a sheet of parts at one zoom. writePreviews checks the images
 * first and then calls writePreviewsAt for each zoom.
 */
#include "PreviewArt.h"

#include "ArtCanvas.h"
#include "ArtDraw.h"
#include "KnobArt.h"
#include "PanelLayout.h"

#include <cstdio>

namespace panelart {

namespace {

class Image
{
public:
    // cairo does not return null here: a missing or unreadable file gives an error surface, which
    // ok() detects.
    explicit Image(const std::string& path) : surface_(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Image() { cairo_surface_destroy(surface_); }
    // Copying is disabled so that two Images never destroy the same surface.
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
    cairo_surface_t* get() const { return surface_; }

private:
    cairo_surface_t* surface_;
};

// Draws the part of image starting at pixel (sx, sy) into the logical rectangle at (x, y).
void blit(cairo_t* cr, const Image& image, double sx, double sy, double x, double y, double w, double h)
{
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    // The clip keeps the neighbouring frames or states of a strip out of the target rectangle.
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    // Because the strips are rendered at kArtScale pixels per logical unit, this scale maps them
    // back. sx and sy therefore count image pixels, which is why callers multiply their offsets by
    // kArtScale.
    cairo_scale(cr, 1 / kArtScale, 1 / kArtScale);
    cairo_set_source_surface(cr, image.get(), -sx, -sy);
    cairo_paint(cr);
    cairo_restore(cr);
}

void drawKnobAt(cairo_t* cr, const Image& strip, bool large, double x, double y, double value)
{
    const double cell = knobGeometry(large).cell;
    // value must lie in 0 to 1. It is rounded to the nearest of the 301 frames: 0.62 gives 186.5,
    // which truncates to frame 186.
    const int frame = static_cast<int>((kKnobFrames - 1) * value + 0.5);
    // Frames run down each column first, so the column is frame / kStripRows and the row is frame
    // % kStripRows; frame 186 is column 10, row 6.
    blit(cr, strip, (frame / kStripRows) * cell * kArtScale, (frame % kStripRows) * cell * kArtScale, x, y,
         cell, cell);
}

// The editor's label: "Arial" (Liberation Sans) centred or left-aligned, vertically centred.
void drawLabel(cairo_t* cr, const Rect& r, const char* text, double size, uint32_t rgb, Align align)
{
    const TextStyle style{Typeface::Sans, size, 0};
    cairo_save(cr);
    // Clipped to the panel, so any text reaching past it is cut at the panel's edge.
    cairo_rectangle(cr, 0, 0, kPanelWidth, kPanelHeight);
    cairo_clip(cr);
    // A baseline 0.36 of the size below the rectangle's middle centres the capitals vertically;
    // the output label (287 to 301) at size 11 gets 297.96.
    const double baseline = r.centreY() + size * 0.36;
    const double x = align == Align::Centre ? r.centreX() : r.left;
    drawText(cr, style, text, x, baseline, align, rgb);
    cairo_restore(cr);
}

bool save(ArtCanvas& canvas, const std::string& path)
{
    const bool ok = canvas.writePng(path);
    // Prints one line per file, whether or not the write succeeded.
    std::printf("%s %s\n", ok ? "wrote" : "cannot write", path.c_str());
    return ok;
}

} // namespace

namespace {

struct Images
{
    // Each image loads on its own, and a failure shows only through ok().
    explicit Images(const std::string& folder)
        : front(folder + "/FrontPanel.png"), rear(folder + "/RearPanel.png"),
          large(folder + "/LargeKnob.png"), small(folder + "/SmallKnob.png"),
          bypass(folder + "/BypassSwitch.png"), web(folder + "/WebButton.png"),
          designer(folder + "/DesignerPicture.png")
    {
    }
    bool ok() const
    {
        return front.ok() && rear.ok() && large.ok() && small.ok() && bypass.ok() && web.ok() &&
               designer.ok();
    }
    Image front, rear, large, small, bypass, web, designer;
};

// The faces and the parts at one zoom, as the editor's window shows them: each image scaled on
// its own with the filter the editor's toolkit uses.
bool writePreviewsAt(const Images& art, double zoom, const std::string& folder)
{
    char suffix[16];
    // The zoom as a whole percentage: 1.0 gives "-100.png" and 4.0 gives "-400.png".
    std::snprintf(suffix, sizeof suffix, "-%d.png", static_cast<int>(zoom * 100 + 0.5));
    const auto path = [&](const char* name) { return folder + "/" + name + suffix; };
    // The canvas size is rounded: 435 x 327 at 100 % and 1740 x 1308 at 400 %.
    const int width = static_cast<int>(kPanelWidth * zoom + 0.5),
              height = static_cast<int>(kPanelHeight * zoom + 0.5);
    bool ok = true;

    struct Setting
    {
        double value;
        const char* text;
    };
    // In the order of kKnobs: Output, Mix, Decay, Damp, Transpose, Tune, Detune.
    const Setting settings[] = {{0.5, "0.0 dB"}, {0.25, "25 %"},  {0.62, "62 %"}, {0.9, "90 %"},
                                {0.5, "0"},      {0.0, "-100 c"}, {1.0, "100 %"}};
    // Pass 0 shows the switch's upper, off state. Pass 1 shows its lower, on state, chosen by
    // moving the source one state height down.
    for (int bypassed = 0; bypassed < 2; ++bypassed) {
        ArtCanvas canvas(width, height, zoom);
        cairo_t* cr = canvas.cr();
        blit(cr, art.front, 0, 0, 0, 0, kPanelWidth, kPanelHeight);
        blit(cr, art.bypass, 0, bypassed * kBypassSwitch.height() * kArtScale, kBypassSwitch.left,
             kBypassSwitch.top, kBypassSwitch.width(), kBypassSwitch.height());
        // The settings are read by position alongside kKnobs, so the two must keep the same order
        // and count.
        int i = 0;
        for (const KnobPlace& knob : kKnobs) {
            drawKnobAt(cr, knob.large ? art.large : art.small, knob.large, knob.x, knob.y, settings[i].value);
            drawLabel(cr, knob.valueLabel, settings[i].text, 11, 0x000000, Align::Centre);
            ++i;
        }
        // Written as save(...) && ok so that every save still runs after an earlier one fails.
        ok = save(canvas, path(bypassed ? "preview-front-bypassed" : "preview-front")) && ok;
    }
    {
        ArtCanvas canvas(width, height, zoom);
        cairo_t* cr = canvas.cr();
        blit(cr, art.rear, 0, 0, 0, 0, kPanelWidth, kPanelHeight);
        blit(cr, art.web, 0, 0, kWebButton.left, kWebButton.top, kWebButton.width(), kWebButton.height());
        drawLabel(cr, kVersionLabel, "v.1.10.3", 10, 0xf0f0f0, Align::Left);
        drawLabel(cr, kCreditLabel, "VST PlugIn Technology by Steinberg", 13, 0xf0f0f0, Align::Centre);
        ok = save(canvas, path("preview-rear")) && ok;
    }
    {
        // Knob frames at five values, both strips, then the button states and the designer
        // picture on the browser's dark overlay.
        const double w = 5 * kLargeKnobCell + 3 * kWebButton.width() / 2 + 40;
        // The sheet is five large cells plus one and a half web buttons plus 40 wide, which is
        // 727.5 units, and 260 high.
        ArtCanvas canvas(static_cast<int>(w * zoom + 0.5), static_cast<int>(260 * zoom + 0.5), zoom);
        cairo_t* cr = canvas.cr();
        cairo_rectangle(cr, 0, 0, w, 260);
        setColour(cr, 0xe2dac8);
        cairo_fill(cr);
        for (int k = 0; k < 5; ++k) {
            drawKnobAt(cr, art.large, true, k * kLargeKnobCell, 0, k / 4.0);
            // The small knobs sit 7.5 right of each large cell, half the 15-unit difference
            // between the two cell sizes, and show values 0, 0.25, 0.5, 0.75 and 1.
            drawKnobAt(cr, art.small, false, k * kLargeKnobCell + 7.5, 75, k / 4.0);
        }
        blit(cr, art.bypass, 0, 0, 0, 135, 64, 116);
        // The switch's on state, taken one 116-unit state height down in the strip.
        blit(cr, art.bypass, 0, 116 * kArtScale, 70, 135, 64, 116);
        cairo_rectangle(cr, 150, 135, 240, 120);
        setColour(cr, 0x1e1e1e);
        cairo_fill(cr);
        for (int s = 0; s < 3; ++s)
            blit(cr, art.web, 0, s * 20 * kArtScale, 158, 140 + s * 26, 225, 20);
        cairo_rectangle(cr, 5 * kLargeKnobCell + 20, 0, 140, 140);
        setColour(cr, 0x1e1e1e);
        cairo_fill(cr);
        // The picture sits 10 inside a 140-unit dark square to the right of the knobs.
        blit(cr, art.designer, 0, 0, 5 * kLargeKnobCell + 30, 10, 120, 120);
        ok = save(canvas, path("preview-parts")) && ok;
    }
    return ok;
}

} // namespace

bool writePreviews(const std::string& artFolder, const std::string& previewFolder)
{
    const Images art(artFolder);
    // Nothing is written unless all seven images loaded.
    if (!art.ok()) {
        std::fprintf(stderr, "panel-art: the images are not all in %s\n", artFolder.c_str());
        return false;
    }
    // 100 %, where small print must still read, and 400 %, where every flaw of the art shows.
    bool ok = true;
    for (double zoom : {1.0, 4.0})
        ok = writePreviewsAt(art, zoom, previewFolder) && ok;
    return ok;
}

} // namespace panelart
