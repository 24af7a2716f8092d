#pragma once

// Fonts of the toolkit (internal): families are resolved through the toolkit's own fontconfig
// configuration (fonts/fonts.conf, compiled in) and loaded with a FreeType library of the
// toolkit's own. Text is drawn as glyph outlines filled by cairo, so neither cairo nor fontconfig
// keeps any font object of ours in its process-wide caches: shutdown() releases everything, and
// a library that is loaded and unloaded again and again does not grow.

#include <cstdint>
#include <string>

typedef struct _cairo cairo_t;

namespace VSTGUI::FontSystem {

struct Face;

// The face for a family name and style bits (bold 1, italic 2); null when the name is empty or no
// font can be found or loaded. Faces live until shutdown().
Face* resolve(const char* family, int32_t style);

struct VerticalMetrics
{
    double ascent = 0;            // above the baseline, per unit of font size
    double descent = 0;           // below the baseline, positive, per unit of font size
    double underlinePosition = 0; // below the baseline, positive
    double underlineThickness = 0;
};
VerticalMetrics getMetrics(const Face* face);

// Advance width of the UTF-8 text at the size (layout pixels).
double measure(Face* face, double size, const char* utf8);

// Adds the outlines of the text to cr's current path (in cr's user space), the baseline starting
// at (x, y); returns the advance width.
double appendText(cairo_t* cr, Face* face, double size, double x, double y, const char* utf8);

// Paints the text with cr's current source, the baseline starting at (x, y) in cr's user space;
// returns the advance width. Under a plain scale-and-move transform the glyphs are rendered by
// FreeType at the device size and kept in a cache of the face (glyph positions are those of
// appendText, so layout does not depend on the zoom); otherwise the outlines are filled.
double drawText(cairo_t* cr, Face* face, double size, double x, double y, const char* utf8, bool antialias);

// Releases the faces, the FreeType library and the fontconfig configuration. Later calls of
// resolve() load them again, except after the library's unload has begun.
void shutdown();

// Number of faces currently loaded, and of glyph images cached over all faces (for tests).
int32_t getLoadedFaceCount();
int32_t getCachedGlyphImageCount();
// The file a face was loaded from (for tests and diagnostics).
std::string getFaceFile(const Face* face);
std::string getFaceFamily(const Face* face);

// Decodes the next code point of utf8 at pos (advancing pos); malformed bytes give U+FFFD.
char32_t nextCodePoint(const std::string& utf8, size_t& pos);

} // namespace VSTGUI::FontSystem
