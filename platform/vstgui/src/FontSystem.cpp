#include "FontSystem.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace VSTGUI::FontSystem {

extern const char* const kFontConfigText;

namespace {

// One outline segment in font units: move, line or cubic curve.
struct Segment {
    enum Op : uint8_t { kMove, kLine, kCubic, kClose };
    Op op;
    double p[6];
};

struct Glyph {
    double advance = 0; // font units
    std::vector<Segment> path;
};

} // namespace

struct Face {
    FT_Face ftFace = nullptr;
    std::string file;
    std::string family;
    double unitsPerEm = 1000;
    VerticalMetrics metrics;
    bool kerning = false;
    std::unordered_map<uint32_t, Glyph> glyphs;
};

namespace {

struct State {
    FcConfig* config = nullptr;
    FT_Library library = nullptr;
    bool failed = false;
    std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces;
    std::map<std::pair<std::string, int32_t>, Face*> resolved;
};

// Constant-initialised, so it is valid whatever the order of static construction; its
// destructor runs when the library unloads.
struct Holder {
    State* state = nullptr;
    bool unloading = false;
    ~Holder()
    {
        unloading = true;
        shutdown();
    }
};
Holder gHolder;

State* getState()
{
    if (gHolder.unloading)
        return nullptr;
    if (!gHolder.state)
        gHolder.state = new State;
    State* s = gHolder.state;
    if (s->failed)
        return nullptr;
    if (!s->config) {
        s->config = FcConfigCreate();
        if (!s->config || !FcConfigParseAndLoadFromMemory(s->config, reinterpret_cast<const FcChar8*>(kFontConfigText), FcTrue) ||
            !FcConfigBuildFonts(s->config)) {
            s->failed = true;
            return nullptr;
        }
    }
    if (!s->library && FT_Init_FreeType(&s->library) != 0) {
        s->library = nullptr;
        s->failed = true;
        return nullptr;
    }
    return s;
}

struct OutlineBuilder {
    std::vector<Segment>* out;
    double x = 0, y = 0;
    bool open = false;
};

int moveTo(const FT_Vector* to, void* user)
{
    auto* b = static_cast<OutlineBuilder*>(user);
    if (b->open)
        b->out->push_back({Segment::kClose, {}});
    b->out->push_back({Segment::kMove, {double(to->x), double(to->y), 0, 0, 0, 0}});
    b->x = double(to->x);
    b->y = double(to->y);
    b->open = true;
    return 0;
}

int lineTo(const FT_Vector* to, void* user)
{
    auto* b = static_cast<OutlineBuilder*>(user);
    b->out->push_back({Segment::kLine, {double(to->x), double(to->y), 0, 0, 0, 0}});
    b->x = double(to->x);
    b->y = double(to->y);
    return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto* b = static_cast<OutlineBuilder*>(user);
    // A quadratic curve as the equal cubic one.
    const double cx = double(control->x), cy = double(control->y);
    const double tx = double(to->x), ty = double(to->y);
    const double c1x = b->x + 2.0 / 3.0 * (cx - b->x), c1y = b->y + 2.0 / 3.0 * (cy - b->y);
    const double c2x = tx + 2.0 / 3.0 * (cx - tx), c2y = ty + 2.0 / 3.0 * (cy - ty);
    b->out->push_back({Segment::kCubic, {c1x, c1y, c2x, c2y, tx, ty}});
    b->x = tx;
    b->y = ty;
    return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* b = static_cast<OutlineBuilder*>(user);
    b->out->push_back(
        {Segment::kCubic, {double(c1->x), double(c1->y), double(c2->x), double(c2->y), double(to->x), double(to->y)}});
    b->x = double(to->x);
    b->y = double(to->y);
    return 0;
}

const Glyph& loadGlyph(Face& face, uint32_t index)
{
    auto it = face.glyphs.find(index);
    if (it != face.glyphs.end())
        return it->second;
    Glyph& g = face.glyphs[index];
    if (FT_Load_Glyph(face.ftFace, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
        FT_GlyphSlot slot = face.ftFace->glyph;
        g.advance = double(slot->metrics.horiAdvance);
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            static const FT_Outline_Funcs funcs = {moveTo, lineTo, conicTo, cubicTo, 0, 0};
            OutlineBuilder builder{&g.path};
            if (FT_Outline_Decompose(&slot->outline, &funcs, &builder) != 0)
                g.path.clear();
            else if (builder.open)
                g.path.push_back({Segment::kClose, {}});
        }
    }
    return g;
}

// Walks the glyphs of the text: fn(glyph, pen x in font units).
template <class Fn>
double forEachGlyph(Face& face, const char* utf8, Fn&& fn)
{
    if (!utf8)
        return 0;
    const std::string text(utf8);
    double pen = 0;
    uint32_t previous = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        const char32_t cp = nextCodePoint(text, pos);
        const uint32_t index = FT_Get_Char_Index(face.ftFace, cp);
        if (face.kerning && previous && index) {
            FT_Vector delta;
            if (FT_Get_Kerning(face.ftFace, previous, index, FT_KERNING_UNSCALED, &delta) == 0)
                pen += double(delta.x);
        }
        const Glyph& g = loadGlyph(face, index);
        fn(g, pen);
        pen += g.advance;
        previous = index;
    }
    return pen;
}

} // namespace

char32_t nextCodePoint(const std::string& s, size_t& pos)
{
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
    const uint8_t c = byte(pos);
    if (c < 0x80) {
        ++pos;
        return c;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((c & 0xe0) == 0xc0) {
        extra = 1;
        cp = c & 0x1f;
        minimum = 0x80;
    } else if ((c & 0xf0) == 0xe0) {
        extra = 2;
        cp = c & 0x0f;
        minimum = 0x800;
    } else if ((c & 0xf8) == 0xf0) {
        extra = 3;
        cp = c & 0x07;
        minimum = 0x10000;
    } else {
        ++pos;
        return 0xfffd;
    }
    if (pos + extra >= s.size()) {
        ++pos;
        return 0xfffd;
    }
    for (int i = 1; i <= extra; ++i) {
        const uint8_t b = byte(pos + i);
        if ((b & 0xc0) != 0x80) {
            ++pos;
            return 0xfffd;
        }
        cp = (cp << 6) | (b & 0x3f);
    }
    pos += extra + 1;
    if (cp < minimum || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
        return 0xfffd;
    return cp;
}

Face* resolve(const char* family, int32_t style)
{
    if (!family || !*family)
        return nullptr;
    State* s = getState();
    if (!s)
        return nullptr;
    const int32_t faceStyle = style & 3;
    const auto key = std::make_pair(std::string(family), faceStyle);
    if (auto it = s->resolved.find(key); it != s->resolved.end())
        return it->second;

    Face* result = nullptr;
    FcPattern* pattern = FcPatternCreate();
    if (pattern) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        FcPatternAddInteger(pattern, FC_WEIGHT, (faceStyle & 1) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, (faceStyle & 2) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(s->config, pattern, FcMatchPattern);
        FcResult matchResult = FcResultNoMatch;
        FcPattern* match = FcFontMatch(s->config, pattern, &matchResult);
        FcChar8* file = nullptr;
        int index = 0;
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            const auto faceKey = std::make_pair(std::string(reinterpret_cast<const char*>(file)), index);
            auto found = s->faces.find(faceKey);
            if (found != s->faces.end()) {
                result = found->second.get();
            } else {
                FT_Face ftFace = nullptr;
                if (FT_New_Face(s->library, faceKey.first.c_str(), index, &ftFace) == 0) {
                    if (FT_IS_SCALABLE(ftFace) && ftFace->units_per_EM > 0) {
                        auto face = std::make_unique<Face>();
                        face->ftFace = ftFace;
                        face->file = faceKey.first;
                        face->family = ftFace->family_name ? ftFace->family_name : "";
                        face->unitsPerEm = ftFace->units_per_EM;
                        face->kerning = FT_HAS_KERNING(ftFace);
                        face->metrics.ascent = ftFace->ascender / face->unitsPerEm;
                        face->metrics.descent = -ftFace->descender / face->unitsPerEm;
                        face->metrics.underlinePosition = -ftFace->underline_position / face->unitsPerEm;
                        face->metrics.underlineThickness = ftFace->underline_thickness / face->unitsPerEm;
                        FT_Select_Charmap(ftFace, FT_ENCODING_UNICODE);
                        result = face.get();
                        s->faces.emplace(faceKey, std::move(face));
                    } else {
                        FT_Done_Face(ftFace);
                    }
                }
            }
        }
        if (match)
            FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    s->resolved.emplace(key, result);
    return result;
}

VerticalMetrics getMetrics(const Face* face)
{
    return face ? face->metrics : VerticalMetrics{};
}

double measure(Face* face, double size, const char* utf8)
{
    if (!face)
        return 0;
    return forEachGlyph(*face, utf8, [](const Glyph&, double) {}) * size / face->unitsPerEm;
}

double appendText(cairo_t* cr, Face* face, double size, double x, double y, const char* utf8)
{
    if (!face || !cr)
        return 0;
    const double scale = size / face->unitsPerEm;
    const double advance = forEachGlyph(*face, utf8, [&](const Glyph& g, double pen) {
        const double ox = x + pen * scale;
        for (const Segment& seg : g.path) {
            switch (seg.op) {
            case Segment::kMove:
                cairo_move_to(cr, ox + seg.p[0] * scale, y - seg.p[1] * scale);
                break;
            case Segment::kLine:
                cairo_line_to(cr, ox + seg.p[0] * scale, y - seg.p[1] * scale);
                break;
            case Segment::kCubic:
                cairo_curve_to(cr, ox + seg.p[0] * scale, y - seg.p[1] * scale, ox + seg.p[2] * scale,
                               y - seg.p[3] * scale, ox + seg.p[4] * scale, y - seg.p[5] * scale);
                break;
            case Segment::kClose:
                cairo_close_path(cr);
                break;
            }
        }
    });
    return advance * scale;
}

void shutdown()
{
    State* s = gHolder.state;
    if (!s)
        return;
    for (auto& [key, face] : s->faces)
        FT_Done_Face(face->ftFace);
    s->faces.clear();
    s->resolved.clear();
    if (s->library)
        FT_Done_FreeType(s->library);
    if (s->config)
        FcConfigDestroy(s->config);
    delete s;
    gHolder.state = nullptr;
}

int32_t getLoadedFaceCount()
{
    return gHolder.state ? static_cast<int32_t>(gHolder.state->faces.size()) : 0;
}

std::string getFaceFile(const Face* face)
{
    return face ? face->file : std::string();
}

std::string getFaceFamily(const Face* face)
{
    return face ? face->family : std::string();
}

} // namespace VSTGUI::FontSystem
