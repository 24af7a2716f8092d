#pragma once

#include <cairo.h>

#include <string>

namespace panelart {

// One image being drawn: an ARGB32 cairo surface of the final pixel size, cleared to
// transparent, with a context whose user space is the editor's logical pixels (scale 2.0 for the
// art; a preview passes the zoom it shows), so every layout number reads as it does in the panel
// code while the art is drawn at full resolution.
class ArtCanvas
{
public:
    ArtCanvas(int pixelWidth, int pixelHeight, double scale = 2.0);
    ~ArtCanvas();
    ArtCanvas(const ArtCanvas&) = delete;
    ArtCanvas& operator=(const ArtCanvas&) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }

    // Writes the image as a non-interlaced 8-bit RGBA PNG (straight alpha, best compression,
    // no time stamp, so the same drawing always gives the same bytes). False, with a message
    // on stderr, on any failure.
    bool writePng(const std::string& path) const;

private:
    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// Logical pixels per image pixel: every image is drawn for scale factor 2.0.
inline constexpr double kArtScale = 2.0;

} // namespace panelart
