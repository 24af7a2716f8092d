#pragma once

// Scaled copies of decoded pictures (internal to the toolkit), so that a picture shown at a zoom
// other than its own scale is filtered once per zoom and then copied pixel for pixel.
//
// A copy belongs to one image and one device scale (device pixels per image pixel, x and y). It
// is laid out in parts: a picture drawn whole is one part; a picture drawn a cell at a time (a
// film strip, the states of a button) is cut into its cells, and every cell is scaled on its own
// so that it starts on a whole device pixel. Cells of 55 pixels at 70 % are 38.5 device pixels
// apart: scaled as one picture, every other column would be shifted by half a pixel and a
// turning knob would wobble. The whole strip is scaled at once, so every frame of a knob turn
// is a copy.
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
// The product's art at 400 % (both faces, both knob strips, the buttons) takes about 185 MB.
inline constexpr size_t kDefaultBudgetBytes = size_t(192) << 20;
// A copy drawn within this many seconds is in use and is never dropped to make room.
inline constexpr double kInUseSeconds = 10.0;

struct Copy
{
    cairo_surface_t* surface; // ARGB32, or RGB24 for an opaque picture (copied without blending)
    int32_t pitchX;           // device pixels from one part to the next
    int32_t pitchY;
};

// The copy of image at (kx, ky) cut into parts of partWidth x partHeight image pixels (which
// tile the image), made when missing. Null when it cannot be made within the budget or at all:
// the caller then draws the image itself. The copy stays valid until the next call into this
// module or until the image goes.
const Copy* find(const CPlatformBitmap& image, double kx, double ky, int32_t partWidth, int32_t partHeight);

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
