#pragma once

// Rendered windows compared with committed reference images: a reference is read from a PNG
// file, and two images count as equal when few enough pixels differ by more than a tolerance in
// a channel. ZUB_UPDATE_GUI_REFERENCES=1 in the environment writes the references instead.

#include "TempHome.h"

#include "vstgui/CBitmap.h"
#include "vstgui/Headless.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zubtest {

using VSTGUI::CPlatformBitmap;
using VSTGUI::SharedPointer;

inline SharedPointer<CPlatformBitmap> readPNG(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return nullptr;
    return CPlatformBitmap::createFromPNG(bytes.data(), bytes.size());
}

// Share of the pixels whose colour differs by more than tolerance in a channel (1 when the sizes
// differ). With diffPath, also writes an image of the differing pixels (red) over a dimmed copy.
inline double differingShare(CPlatformBitmap* a, CPlatformBitmap* b, int tolerance,
                             const std::string& diffPath = {})
{
    if (a->getPixelWidth() != b->getPixelWidth() || a->getPixelHeight() != b->getPixelHeight())
        return 1.0;
    const int w = a->getPixelWidth(), h = a->getPixelHeight();
    cairo_surface_flush(a->getSurface());
    cairo_surface_flush(b->getSurface());
    const uint8_t* pa = cairo_image_surface_get_data(a->getSurface());
    const uint8_t* pb = cairo_image_surface_get_data(b->getSurface());
    const int sa = cairo_image_surface_get_stride(a->getSurface());
    const int sb = cairo_image_surface_get_stride(b->getSurface());
    SharedPointer<CPlatformBitmap> diff = diffPath.empty() ? nullptr : CPlatformBitmap::create(w, h);
    uint8_t* pd = diff ? cairo_image_surface_get_data(diff->getSurface()) : nullptr;
    const int sd = diff ? cairo_image_surface_get_stride(diff->getSurface()) : 0;
    long differing = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool differs = false;
            for (int k = 0; k < 4; ++k)
                differs = differs || std::abs(pa[y * sa + 4 * x + k] - pb[y * sb + 4 * x + k]) > tolerance;
            differing += differs ? 1 : 0;
            if (pd) {
                uint32_t& out = reinterpret_cast<uint32_t*>(pd + y * sd)[x];
                const uint32_t grey = (pa[y * sa + 4 * x + 1] / 4) & 0xff;
                out = differs ? 0xffff0000u : (0xff000000u | grey << 16 | grey << 8 | grey);
            }
        }
    }
    if (diff) {
        cairo_surface_mark_dirty(diff->getSurface());
        diff->writePNG(diffPath.c_str());
    }
    return static_cast<double>(differing) / (static_cast<double>(w) * h);
}

// True when the references are to be written rather than compared.
inline bool updatingReferences()
{
    const char* update = std::getenv("ZUB_UPDATE_GUI_REFERENCES");
    return update && *update && std::string(update) != "0";
}

// Compares the window's image with the reference file; at most maxShare of the pixels may differ
// by more than tolerance. A failure leaves actual.png and diff.png in a temporary folder.
inline void expectMatchesReference(VSTGUI::HeadlessWindow* window, const std::string& reference,
                                   const std::string& what, int tolerance = 8, double maxShare = 0.002)
{
    SharedPointer<CPlatformBitmap> expected = readPNG(reference);
    ASSERT_TRUE(expected) << "missing reference " << reference << " (set ZUB_UPDATE_GUI_REFERENCES=1)";
    const double share = differingShare(window->getImage(), expected.get(), tolerance);
    if (share > maxShare) {
        const std::string folder = makeTempDir("render");
        window->writePNG((folder + "/actual.png").c_str());
        differingShare(window->getImage(), expected.get(), tolerance, folder + "/diff.png");
        ADD_FAILURE() << what << ": " << share * 100 << " % of the pixels differ; actual.png and diff.png in "
                      << folder;
    }
}

} // namespace zubtest
