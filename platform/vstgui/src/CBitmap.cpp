/*
 * Loads, creates and inspects cairo ARGB32 image surfaces, and groups them into bitmaps that hold
 * one image per scale factor. PNG data from memory or from a caller's read callback goes through a
 * reader adapter into cairo, then through toARGB32 and createFromSurface, so every CPlatformBitmap
 * holds a successfully created ARGB32 image surface. Images loaded from PNG are marked as
 * pictures, and only pictures can report themselves opaque; that result is cached until
 * pixelsChanged. CBitmapPixelAccess reads and writes single pixels in place, converting between
 * cairo's premultiplied storage and straight colours. Each write resets the opacity cache and
 * drops the image's scaled copies.
 */
#include "vstgui/CBitmap.h"

#include "ScaledImageCache.h"
#include "vstgui/CDrawContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VSTGUI {

namespace {

// cairo refuses images with a side above this.
constexpr int32_t kMaxImageSide = 32767;

// Cursor over a PNG held in memory; position never passes size because readMemory advances it only
// after a full copy.
struct MemoryReader
{
    const uint8_t* data;
    size_t size;
    size_t position;
};

// Reports a read error instead of a short read when fewer than length bytes remain: with size 100,
// position 96 and length 8 it fails without copying.
cairo_status_t readMemory(void* closure, unsigned char* out, unsigned int length)
{
    auto* r = static_cast<MemoryReader*>(closure);
    if (length > r->size - r->position)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, r->data + r->position, length);
    r->position += length;
    return CAIRO_STATUS_SUCCESS;
}

struct StreamReader
{
    CPlatformBitmap::ReadFunction read;
    void* closure;
};

// Calls the caller's read function until length bytes are filled; a call that returns 0 or claims
// more bytes than were asked for aborts the decode with a read error.
cairo_status_t readStream(void* closure, unsigned char* out, unsigned int length)
{
    auto* r = static_cast<StreamReader*>(closure);
    size_t done = 0;
    while (done < length) {
        const size_t n = r->read(r->closure, out + done, length - done);
        if (n == 0 || n > length - done)
            return CAIRO_STATUS_READ_ERROR;
        done += n;
    }
    return CAIRO_STATUS_SUCCESS;
}

// Turns a decoded surface into an ARGB32 image; takes over `surface` in every case.
cairo_surface_t* toARGB32(cairo_surface_t* surface)
{
    if (!surface)
        return nullptr;
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32)
        return surface;
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    cairo_surface_t* converted = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(converted) == CAIRO_STATUS_SUCCESS) {
        cairo_t* cr = cairo_create(converted);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(converted);
    } else {
        cairo_surface_destroy(converted);
        converted = nullptr;
    }
    cairo_surface_destroy(surface);
    return converted;
}

// Converts the surface, hands it to createFromSurface, then releases its own reference, since the
// CPlatformBitmap constructor takes a reference of its own; any failure gives null.
SharedPointer<CPlatformBitmap> wrap(cairo_surface_t* surface)
{
    surface = toARGB32(surface);
    if (!surface)
        return nullptr;
    auto result = CPlatformBitmap::createFromSurface(surface);
    cairo_surface_destroy(surface);
    return result;
}

// Undoes premultiplication with rounding, capped at 255, and zero alpha gives 0. Example: v 64 and
// a 128 give (16320 + 64) / 128 = 128.
uint8_t unpremultiply(uint8_t v, uint8_t a)
{
    return a ? uint8_t(std::min(255u, (v * 255u + a / 2u) / a)) : uint8_t(0);
}

} // namespace

// --- CPlatformBitmap ---

CPlatformBitmap::CPlatformBitmap(cairo_surface_t* s)
    : surface(cairo_surface_reference(s)), width(cairo_image_surface_get_width(s)),
      height(cairo_image_surface_get_height(s))
{
}

// Cached scaled copies of this image are dropped before the surface reference is released.
CPlatformBitmap::~CPlatformBitmap()
{
    ScaledImageCache::dropAll(*this);
    cairo_surface_destroy(surface);
}

// Marks a loaded image as a picture, which makes it eligible for the opacity test and for the
// scaled-copy cache used when drawing.
SharedPointer<CPlatformBitmap> CPlatformBitmap::asPicture(SharedPointer<CPlatformBitmap> image)
{
    if (image)
        image->picture = true;
    return image;
}

SharedPointer<CPlatformBitmap> CPlatformBitmap::createFromPNG(const void* data, size_t size)
{
    if (!data || size == 0)
        return nullptr;
    MemoryReader reader{static_cast<const uint8_t*>(data), size, 0};
    return asPicture(wrap(cairo_image_surface_create_from_png_stream(readMemory, &reader)));
}

SharedPointer<CPlatformBitmap> CPlatformBitmap::createFromPNGStream(ReadFunction read, void* closure)
{
    if (!read)
        return nullptr;
    StreamReader reader{read, closure};
    return asPicture(wrap(cairo_image_surface_create_from_png_stream(readStream, &reader)));
}

// Sides outside 1 to kMaxImageSide give null rather than a failed cairo surface.
SharedPointer<CPlatformBitmap> CPlatformBitmap::create(int32_t w, int32_t h)
{
    if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide)
        return nullptr;
    return wrap(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
}

// Accepts only a working ARGB32 image surface, so the pixel code here can assume 4 bytes per pixel
// with alpha in the top byte.
SharedPointer<CPlatformBitmap> CPlatformBitmap::createFromSurface(cairo_surface_t* s)
{
    if (!s || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32)
        return nullptr;
    return owned(new CPlatformBitmap(s));
}

// Zero, negative, NaN or infinite factors are ignored and the previous factor is kept.
void CPlatformBitmap::setScaleFactor(double factor)
{
    if (factor > 0 && std::isfinite(factor))
        scaleFactor = factor;
}

// Out-of-range coordinates give transparent. The flush puts pending cairo drawing into memory
// first; the native-endian word holds alpha in bits 24 to 31, then red, green and blue, which are
// unpremultiplied for the result.
CColor CPlatformBitmap::getPixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return kTransparentCColor;
    cairo_surface_flush(surface);
    const uint8_t* row =
        cairo_image_surface_get_data(surface) + size_t(y) * size_t(cairo_image_surface_get_stride(surface));
    uint32_t p;
    std::memcpy(&p, row + size_t(x) * 4, 4);
    const uint8_t a = uint8_t(p >> 24);
    return CColor(unpremultiply(uint8_t(p >> 16), a), unpremultiply(uint8_t(p >> 8), a),
                  unpremultiply(uint8_t(p), a), a);
}

// Non-picture images always report false. For a picture, the answer is computed once by scanning
// every pixel for alpha 255 and cached in opaque (-1 unknown, 0 or 1) until pixelsChanged.
bool CPlatformBitmap::isOpaque() const
{
    if (!picture)
        return false;
    if (opaque < 0) {
        cairo_surface_flush(surface);
        const uint8_t* data = cairo_image_surface_get_data(surface);
        const size_t stride = size_t(cairo_image_surface_get_stride(surface));
        bool all = data != nullptr;
        for (int32_t y = 0; all && y < height; ++y) {
            const uint8_t* row = data + size_t(y) * stride;
            for (int32_t x = 0; all && x < width; ++x) {
                uint32_t p;
                std::memcpy(&p, row + size_t(x) * 4, 4);
                all = (p >> 24) == 0xff;
            }
        }
        opaque = all ? 1 : 0;
    }
    return opaque == 1;
}

// Must follow any change to the pixels, so the opacity is recomputed and stale scaled copies are
// not drawn.
void CPlatformBitmap::pixelsChanged()
{
    opaque = -1;
    ScaledImageCache::dropAll(*this);
}

bool CPlatformBitmap::writePNG(const char* path) const
{
    if (!path)
        return false;
    cairo_surface_flush(surface);
    return cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
}

// Sink adapts the caller's bool-returning write function to cairo's status callback, and a false
// return ends encoding with a write error. The lambda captures nothing, so it converts to the
// plain function pointer cairo expects.
bool CPlatformBitmap::writePNG(WriteFunction write, void* closure) const
{
    if (!write)
        return false;
    struct Sink
    {
        WriteFunction write;
        void* closure;
    } sink{write, closure};
    cairo_surface_flush(surface);
    const auto put = [](void* to, const unsigned char* data, unsigned int length) {
        const auto* s = static_cast<Sink*>(to);
        return s->write(s->closure, data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
    };
    return cairo_surface_write_to_png_stream(surface, put, &sink) == CAIRO_STATUS_SUCCESS;
}

// --- CBitmap ---

CBitmap::CBitmap(const CResourceDescription& description) : resourceDescription(description)
{
}

// Sizes are rounded up, so 10.2 by 3 makes an 11 by 3 image; non-finite sizes leave the bitmap
// with no image and zero size.
CBitmap::CBitmap(CCoord w, CCoord h)
{
    if (std::isfinite(w) && std::isfinite(h))
        addBitmap(CPlatformBitmap::create(int32_t(std::ceil(w)), int32_t(std::ceil(h))));
}

CBitmap::CBitmap(const SharedPointer<CPlatformBitmap>& image)
{
    addBitmap(image);
}

CCoord CBitmap::getWidth() const
{
    const CPlatformBitmap* image = getPlatformBitmap();
    return image ? image->getSize().x : 0;
}

CCoord CBitmap::getHeight() const
{
    const CPlatformBitmap* image = getPlatformBitmap();
    return image ? image->getSize().y : 0;
}

// Draws only inside the intersection of rect and the current clip, returns early when that is
// empty, and puts the previous clip back afterwards.
void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha)
{
    if (!context)
        return;
    CRect oldClip;
    context->getClipRect(oldClip);
    CRect clip = rect;
    clip.normalize();
    clip.bound(oldClip);
    if (clip.isEmpty())
        return;
    context->setClipRect(clip);
    context->drawBitmap(this, rect, offset, alpha);
    context->setClipRect(oldClip);
}

// Null images are refused, so images never holds null. The first image added is the one
// getPlatformBitmap and the size getters use.
bool CBitmap::addBitmap(const SharedPointer<CPlatformBitmap>& image)
{
    if (!image)
        return false;
    images.push_back(image);
    return true;
}

CPlatformBitmap* CBitmap::getPlatformBitmap() const
{
    return images.empty() ? nullptr : images.front().get();
}

// True only when there is at least one image and every image is opaque.
bool CBitmap::isOpaque() const
{
    for (const auto& image : images)
        if (!image->isOpaque())
            return false;
    return !images.empty();
}

// Picks the image with the smallest scale factor at or above scale, otherwise the one with the
// largest. With images at 1 and 2, a scale of 1.5 gives the 2 image, and a scale of 3 also gives
// the 2 image.
CPlatformBitmap* CBitmap::getBestPlatformBitmapForScaleFactor(double scale) const
{
    CPlatformBitmap* best = nullptr;
    CPlatformBitmap* largest = nullptr;
    for (const auto& image : images) {
        const double s = image->getScaleFactor();
        if (!largest || s > largest->getScaleFactor())
            largest = image.get();
        if (s >= scale && (!best || s < best->getScaleFactor()))
            best = image.get();
    }
    return best ? best : largest;
}

// --- CBitmapPixelAccess ---

CBitmapPixelAccess* CBitmapPixelAccess::create(CBitmap* bitmap, bool premultiplied)
{
    if (!bitmap || !bitmap->getPlatformBitmap())
        return nullptr;
    return new CBitmapPixelAccess(SharedPointer<CPlatformBitmap>(bitmap->getPlatformBitmap()), premultiplied);
}

// Flushes once at construction so data reflects cairo's drawing so far. A null data pointer sets
// width and height to 0, which makes every accessor below fail or do nothing.
CBitmapPixelAccess::CBitmapPixelAccess(const SharedPointer<CPlatformBitmap>& img, bool pre)
    : image(img), premultiplied(pre)
{
    cairo_surface_t* s = image->getSurface();
    cairo_surface_flush(s);
    data = cairo_image_surface_get_data(s);
    stride = static_cast<uint32_t>(cairo_image_surface_get_stride(s));
    width = static_cast<uint32_t>(image->getPixelWidth());
    height = static_cast<uint32_t>(image->getPixelHeight());
    if (!data)
        width = height = 0;
}

// Marks the whole surface dirty when any pixel was written, so cairo drops anything it cached from
// the old contents.
CBitmapPixelAccess::~CBitmapPixelAccess()
{
    if (written)
        cairo_surface_mark_dirty(image->getSurface());
}

bool CBitmapPixelAccess::setPosition(uint32_t px, uint32_t py)
{
    if (px >= width || py >= height)
        return false;
    x = px;
    y = py;
    return true;
}

// Steps in row-major order: to the next column, or to the start of the next row. At the last pixel
// it returns false and stays put.
bool CBitmapPixelAccess::next()
{
    if (width == 0 || height == 0)
        return false;
    if (x + 1 < width) {
        ++x;
        return true;
    }
    if (y + 1 < height) {
        x = 0;
        ++y;
        return true;
    }
    return false;
}

// Mirror of next: back one column, or to the end of the previous row. At the first pixel it
// returns false.
bool CBitmapPixelAccess::previous()
{
    if (width == 0 || height == 0)
        return false;
    if (x > 0) {
        --x;
        return true;
    }
    if (y > 0) {
        x = width - 1;
        --y;
        return true;
    }
    return false;
}

// Leaves out untouched when the position is out of range. Without premultiplied, the stored
// channels are divided back by alpha.
void CBitmapPixelAccess::getColor(CColor& out) const
{
    if (x >= width || y >= height)
        return;
    uint32_t pixel;
    std::memcpy(&pixel, data + size_t(y) * stride + size_t(x) * 4, 4);
    const uint8_t a = uint8_t(pixel >> 24);
    uint8_t r = uint8_t(pixel >> 16), g = uint8_t(pixel >> 8), b = uint8_t(pixel);
    if (!premultiplied) {
        r = unpremultiply(r, a);
        g = unpremultiply(g, a);
        b = unpremultiply(b, a);
    }
    out = CColor(r, g, b, a);
}

// Straight colours are premultiplied with rounding: red 255 at alpha 128 stores (32640 + 127) /
// 255 = 128. Each write marks its pixel dirty and calls pixelsChanged.
void CBitmapPixelAccess::setColor(const CColor& c)
{
    if (x >= width || y >= height)
        return;
    const uint32_t a = c.alpha;
    uint32_t r = c.red, g = c.green, b = c.blue;
    if (premultiplied) {
        // A premultiplied component cannot exceed alpha; the image stays valid for drawing.
        r = std::min(r, a);
        g = std::min(g, a);
        b = std::min(b, a);
    } else {
        r = (r * a + 127) / 255;
        g = (g * a + 127) / 255;
        b = (b * a + 127) / 255;
    }
    const uint32_t pixel = (a << 24) | (r << 16) | (g << 8) | b;
    std::memcpy(data + size_t(y) * stride + size_t(x) * 4, &pixel, 4);
    cairo_surface_mark_dirty_rectangle(image->getSurface(), int(x), int(y), 1, 1);
    image->pixelsChanged();
    written = true;
}

} // namespace VSTGUI
