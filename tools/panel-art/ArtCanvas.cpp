/*
 * Owns one cairo image surface and its drawing context, and saves the picture as a PNG. The
 * constructor creates an ARGB32 surface of the pixel size and a context scaled from logical to
 * image pixels; the destructor frees them in reverse order. writePng converts cairo's
 * premultiplied words row by row into straight RGBA bytes, encodes them with libpng into a
 * FileReplacement stream, and commits only when every step worked, reporting the first error
 * number on stderr.
 */
#include "ArtCanvas.h"

#include "ZUBWin32.h"

#include <png.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace panelart {

ArtCanvas::ArtCanvas(int pixelWidth, int pixelHeight, double scale)
    : width_(pixelWidth), height_(pixelHeight),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight)),
      cr_(cairo_create(surface_))
{
    // Every later drawing coordinate is multiplied by scale: at 2.0 a 10-unit line covers 20 image
    // pixels.
    cairo_scale(cr_, scale, scale);
}

ArtCanvas::~ArtCanvas()
{
    // The context is destroyed before the surface it draws on.
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

namespace {

// cairo keeps premultiplied native-endian ARGB words; PNG wants straight R, G, B, A bytes.
void unpremultiplyRow(const uint32_t* src, uint8_t* dst, int width)
{
    for (int x = 0; x < width; ++x) {
        const uint32_t p = src[x];
        const uint32_t a = p >> 24;
        uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        if (a == 0) {
            r = g = b = 0;
        } else if (a < 255) {
            // Undoes premultiplication with rounding to nearest: r = 64 at a = 128 gives (16320 +
            // 64) / 128 = 128.
            r = (r * 255 + a / 2) / a;
            g = (g * 255 + a / 2) / a;
            b = (b * 255 + a / 2) / a;
        }
        // Clamped because a channel above its alpha in the source would come out above 255.
        dst[4 * x + 0] = static_cast<uint8_t>(r > 255 ? 255 : r);
        dst[4 * x + 1] = static_cast<uint8_t>(g > 255 ? 255 : g);
        dst[4 * x + 2] = static_cast<uint8_t>(b > 255 ? 255 : b);
        dst[4 * x + 3] = static_cast<uint8_t>(a);
    }
}

// libpng reports errors by longjmp back here; nothing in this frame changes after setjmp.
bool encodePng(png_structp png, png_infop info, FILE* file, int width, int height, png_bytep* rows)
{
    // A libpng error jumps back here with a nonzero value, so the function returns false.
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_init_io(png, file);
    png_set_compression_level(png, 9);
    png_set_compression_mem_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

} // namespace

bool ArtCanvas::writePng(const std::string& path) const
{
    // Flushed so the bytes read below include all pending drawing.
    cairo_surface_flush(surface_);
    const unsigned char* pixels = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    // The one durable writer: the art in place is replaced only by a whole new picture.
    zubwin32::FileReplacement output;
    // failed holds an errno value throughout: zero means every step so far worked, and a null
    // pixel buffer counts as EINVAL.
    int failed =
        pixels != nullptr ? output.begin(path.c_str(), 0666, zubwin32::SpecialFiles::writeInto) : EINVAL;
    FILE* file = failed == 0 ? output.stream() : nullptr;
    if (failed == 0 && file == nullptr)
        failed = errno != 0 ? errno : ENOMEM;
    if (file != nullptr) {
        std::vector<uint8_t> rgba(static_cast<size_t>(width_) * height_ * 4);
        std::vector<png_bytep> rows(static_cast<size_t>(height_));
        for (int y = 0; y < height_; ++y) {
            uint8_t* row = rgba.data() + static_cast<size_t>(y) * width_ * 4;
            // Source rows are read at the surface stride, which may exceed width * 4, and written
            // packed.
            unpremultiplyRow(reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * stride), row,
                             width_);
            rows[static_cast<size_t>(y)] = row;
        }
        // libpng's own error handler prints what went wrong; the one line below says it instead.
        png_structp png = png_create_write_struct(
            PNG_LIBPNG_VER_STRING, nullptr,
            [](png_structp failing, png_const_charp) { png_longjmp(failing, 1); }, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        // Cleared so that an errno set during encoding can be told apart; if none is set, EIO is
        // reported.
        errno = 0;
        const bool encoded =
            png != nullptr && info != nullptr && encodePng(png, info, file, width_, height_, rows.data());
        if (!encoded)
            failed = errno != 0 ? errno : EIO;
        // Frees whichever structs were created, passing null for any that were not.
        png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
        // Commit runs only after a clean encode, and its result becomes the final error value.
        if (failed == 0)
            failed = output.commit();
    }
    if (failed != 0)
        std::fprintf(stderr, "panel-art: cannot write %s (%s)\n", path.c_str(), std::strerror(failed));
    return failed == 0;
}

} // namespace panelart
