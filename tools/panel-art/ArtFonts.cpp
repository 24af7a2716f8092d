/*
 * Loads seven fixed font files through one FreeType library and wraps each as a cairo font face,
 * kept in file-scope arrays. typeface() indexes those arrays by the Typeface value, so the order
 * of kFiles must match the enum's order. Teardown runs in reverse: cairo faces, then cairo's
 * caches, then FreeType faces, then the library.
 */
#include "ArtFonts.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdio>

namespace panelart {

namespace {

constexpr std::array<const char*, 7> kFiles = {
    "LiberationSans-Regular.ttf",     "LiberationSans-Bold.ttf",    "LiberationSans-Italic.ttf",
    "LiberationSerif-Regular.ttf",    "LiberationSerif-Italic.ttf", "LiberationSerif-Bold.ttf",
    "LiberationSerif-BoldItalic.ttf",
};

FT_Library gLibrary = nullptr;
std::array<FT_Face, kFiles.size()> gFaces{};
std::array<cairo_font_face_t*, kFiles.size()> gCairoFaces{};

} // namespace

bool loadTypefaces(const std::string& folder)
{
    if (gLibrary == nullptr && FT_Init_FreeType(&gLibrary) != 0) {
        std::fprintf(stderr, "panel-art: FreeType could not start\n");
        return false;
    }
    for (size_t i = 0; i < kFiles.size(); ++i) {
        // Faces already wrapped are skipped, so a repeat call after a failure retries only the
        // files not yet loaded.
        if (gCairoFaces[i] != nullptr)
            continue;
        const std::string path = folder + "/" + kFiles[i];
        if (FT_New_Face(gLibrary, path.c_str(), 0, &gFaces[i]) != 0) {
            std::fprintf(stderr, "panel-art: cannot load font %s\n", path.c_str());
            // Stops at the first missing file; faces loaded before it stay loaded.
            return false;
        }
        gCairoFaces[i] = cairo_ft_font_face_create_for_ft_face(gFaces[i], 0);
    }
    return true;
}

void releaseTypefaces()
{
    for (size_t i = 0; i < kFiles.size(); ++i) {
        if (gCairoFaces[i] != nullptr)
            cairo_font_face_destroy(gCairoFaces[i]);
        gCairoFaces[i] = nullptr;
    }
    // cairo may keep a face's scaled fonts cached until it resets its caches; only then is it
    // safe to let FreeType go.
    cairo_debug_reset_static_data();
    for (FT_Face& face : gFaces) {
        if (face != nullptr)
            FT_Done_Face(face);
        face = nullptr;
    }
    // The library goes last because every face was created from it.
    if (gLibrary != nullptr)
        FT_Done_FreeType(gLibrary);
    gLibrary = nullptr;
}

cairo_font_face_t* typeface(Typeface face)
{
    // Returns nullptr for a face not yet loaded, since the array starts zeroed.
    return gCairoFaces[static_cast<size_t>(face)];
}

} // namespace panelart
