#pragma once

#include <cairo.h>

#include <string>

namespace panelart {

// The typefaces of the art. They are loaded from fixed files of the Liberation 2 family
// (Liberation Sans is the project's "Arial"), never matched through the user's fontconfig,
// so the same files always give the same pixels.
enum class Typeface
{
    Sans,
    SansBold,
    SansItalic,
    Serif,
    SerifItalic,
    SerifBold,
    SerifBoldItalic
};

// Loads every face from folder; false (with a message on stderr) when one is missing.
bool loadTypefaces(const std::string& folder);
void releaseTypefaces();

// The loaded face; only valid after loadTypefaces succeeded.
cairo_font_face_t* typeface(Typeface face);

// The folder of the Debian package fonts-liberation2.
inline constexpr const char* kDefaultFontFolder = "/usr/share/fonts/truetype/liberation2";

} // namespace panelart
