#pragma once

// Scaled copies of decoded pictures (internal to the toolkit), so that a picture shown at a zoom
// other than its own scale is filtered once per zoom and then copied pixel for pixel.
//
// A copy belongs to one image and one device scale (device pixels per image pixel, x and y). The
// image is seen as parts: a picture drawn whole is one part; a picture drawn a cell at a time (a
// film strip, the states of a button) is cut into its cells, and every cell is scaled on its own
// so that it starts on a whole device pixel. Cells of 55 pixels at 70 % are 38.5 device pixels
// apart: scaled as one picture, every other column would be shifted by half a pixel and a
// turning knob would wobble.
// - A reduction (the copy no larger than the picture) is made for all parts at once: a film strip
//   is scaled once per zoom and every frame of a knob turn is a copy.
// - An enlargement is made part by part as the parts are shown: a knob strip at 400 % would take
//   96 MB, of which a window shows seven frames at a time. A frame is scaled the first time it
//   is shown and copied from then on.
//
// Memory is bounded: all copies together stay within a budget. A copy not drawn for a while
// (kInUseSeconds) is dropped when its image is drawn at another scale (the zoom changed), and the
// least recently drawn such copies make room for new ones; copies drawn more recently (another
// window at another zoom) are never dropped to make room: the new scale is then drawn without a
// copy. Copies go with their image.
// Threads: GUI thread only, like the whole toolkit.

#include <cstddef>
#include <cstdint>

typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI {

class CPlatformBitmap;

namespace ScaledImageCache {

// All copies together stay within this many bytes; a single copy may take at most half of it.
// The product's art reduced for any zoom up to 200 % takes at most 44 MB; enlarged to 400 %, both
// faces, the buttons and every frame of both knob strips once shown take about 175 MB.
inline constexpr size_t kDefaultBudgetBytes = size_t(192) << 20;
// A copy drawn within this many seconds is in use and is never dropped to make room.
inline constexpr double kInUseSeconds = 10.0;

// One part of an image: the cell (column, row) of a grid of width x height pixels that tiles the
// image; a picture drawn whole is the one cell of its own size.
struct Part
{
    int32_t width;
    int32_t height;
    int32_t column;
    int32_t row;
};

struct Copy
{
    cairo_surface_t* surface; // ARGB32, or RGB24 for an opaque picture (copied without blending)
    int32_t x;                // where the part asked for starts in surface
    int32_t y;
    int32_t width; // its size in device pixels (a part's last, partly covered pixels included)
    int32_t height;
};

// The copy of part of image at (kx, ky), made when missing. False when it cannot be made within
// the budget or at all: the caller then draws the image itself. The copy stays valid until the
// next call into this module or until the image goes.
bool find(const CPlatformBitmap& image, double kx, double ky, const Part& part, Copy& copy);

// Drops the copies of image made for another scale that are no longer in use (the image is being
// drawn at (kx, ky) now).
void dropOtherScales(const CPlatformBitmap& image, double kx, double ky);

// Drops every copy of image (it goes, or its pixels changed).
void dropAll(const CPlatformBitmap& image);

// Bytes held by all copies, and their number.
size_t bytesInUse();
size_t copyCount();

// For tests: the budget (0 restores the default) and a clock in seconds (null restores the
// steady clock).
void setBudgetForTesting(size_t bytes);
void setClockForTesting(double (*seconds)());

} // namespace ScaledImageCache

} // namespace VSTGUI
