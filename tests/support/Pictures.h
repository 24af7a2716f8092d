#pragma once

// Pictures as window tests read them: pixels 0xRRGGBB row by row (as X11TestHost::image gives
// them), compared within rounding, and PNG files read into the same form. Header only; a test
// that includes it links cairo.

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace zubtest {

// The sum of a pixel's red, green and blue levels.
inline int brightness(uint32_t pixel)
{
    return int(((pixel >> 16) & 0xff) + ((pixel >> 8) & 0xff) + (pixel & 0xff));
}

// The same picture within rounding: windows drawn at a zoom that is not a whole number differ by a
// level here and there where a part was drawn again.
inline bool looksAlike(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(int((a[i] >> shift) & 0xff) - int((b[i] >> shift) & 0xff)) > 2)
                return false;
    return true;
}

// The pixels of a PNG file and its size; empty (and 0 x 0) when it cannot be read.
inline std::vector<uint32_t> readPng(const std::string& path, int* width = nullptr, int* height = nullptr)
{
    std::vector<uint32_t> out;
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    int w = 0, h = 0;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(image);
        w = cairo_image_surface_get_width(image);
        h = cairo_image_surface_get_height(image);
        const int stride = cairo_image_surface_get_stride(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xffffff);
    }
    cairo_surface_destroy(image);
    if (width)
        *width = w;
    if (height)
        *height = h;
    return out;
}

} // namespace zubtest
