/*
 * Resolves family names to FreeType faces through a fontconfig configuration parsed from
 * kFontConfigText, and turns UTF-8 text into cairo path outlines or cached A8 glyph masks.
 * getState builds the shared State on first use. resolve caches each name-and-style answer, null
 * ones included, and owns faces by file and index, so two names that match one file share a Face.
 * Each Face keeps unscaled outlines per glyph index and rendered masks per index, size, phase and
 * antialias mode. forEachGlyph is the single walk of decoding, kerning and advance behind measure,
 * appendText and drawText, so their pen positions agree. shutdown frees everything, and the Holder
 * destructor runs it on unload and blocks any later rebuild.
 */
#include "FontSystem.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace VSTGUI::FontSystem {

extern const char* const kFontConfigText;

namespace {

// One outline segment in font units: move, line or cubic curve.
struct Segment
{
    // kMove and kLine use p[0], p[1] as the end point; kCubic uses p[0..3] as the two control
    // points and p[4], p[5] as the end point; kClose uses no points.
    enum Op : uint8_t
    {
        kMove,
        kLine,
        kCubic,
        kClose
    };
    Op op;
    double p[6];
};

struct Glyph
{
    double advance = 0; // font units
    std::vector<Segment> path;
};

// A glyph rendered at one device size and horizontal phase: an A8 mask and where its top-left
// corner lies relative to the pen (device pixels, y down).
struct GlyphImage
{
    cairo_surface_t* mask = nullptr; // null for glyphs without ink
    int left = 0;
    int top = 0;
};

// Horizontal positions are kept to a quarter of a device pixel; baselines to whole pixels.
constexpr int kPhases = 4;
// Above this device size glyph images cost more memory than they save time: outlines instead.
constexpr double kMaxImageSize = 160.0;
// The cache of a face is emptied when it grows beyond this many images.
constexpr size_t kMaxImagesPerFace = 3000;

} // namespace

struct Face
{
    FT_Face ftFace = nullptr;
    std::string file;
    std::string family;
    double unitsPerEm = 1000;
    VerticalMetrics metrics;
    bool kerning = false;
    // Keyed by glyph index. Entries are made even when loading fails, so a failed glyph is not
    // retried.
    std::unordered_map<uint32_t, Glyph> glyphs;
    // Keys are packed by renderGlyph from index, 26.6 size, phase and antialias flag.
    std::unordered_map<uint64_t, GlyphImage> images;
    FT_F26Dot6 currentSize = 0; // the size last set on ftFace for rendering

    // Only the cairo masks are released here. ftFace is released by shutdown, which calls
    // FT_Done_Face before the faces are destroyed.
    void clearImages()
    {
        for (auto& [key, image] : images)
            if (image.mask)
                cairo_surface_destroy(image.mask);
        images.clear();
    }
    ~Face() { clearImages(); }
};

namespace {

// faces owns every Face, keyed by file path and face index. resolved maps (family, style) to a
// non-owning Face pointer or null. failed latches: once setup fails, getState answers null until
// shutdown deletes the State.
struct State
{
    FcConfig* config = nullptr;
    FT_Library library = nullptr;
    bool failed = false;
    std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces;
    std::map<std::pair<std::string, int32_t>, Face*> resolved;
};

// Constant-initialised, so it is valid whatever the order of static construction; its
// destructor runs when the library unloads.
struct Holder
{
    State* state = nullptr;
    bool unloading = false;
    ~Holder()
    {
        unloading = true;
        shutdown();
    }
};
Holder gHolder;

// Returns null during unload, so nothing is rebuilt after the Holder's destructor has called
// shutdown. The configuration and the FreeType library are made only once, and any failure is
// remembered instead of retried.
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
        if (!s->config ||
            !FcConfigParseAndLoadFromMemory(s->config, reinterpret_cast<const FcChar8*>(kFontConfigText),
                                            FcTrue) ||
            !FcConfigBuildFonts(s->config)) {
            s->failed = true;
            return nullptr;
        }
    }
    // library is reset to null so that shutdown does not pass a failed handle to FT_Done_FreeType.
    if (!s->library && FT_Init_FreeType(&s->library) != 0) {
        s->library = nullptr;
        s->failed = true;
        return nullptr;
    }
    return s;
}

// The current point is tracked because conicTo needs the curve's start point. open tells moveTo
// and loadGlyph whether a contour still needs a kClose.
struct OutlineBuilder
{
    std::vector<Segment>* out;
    double x = 0, y = 0;
    bool open = false;
};

// A new contour first closes the previous one. Returning 0 lets FT_Outline_Decompose continue.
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
    // Control points lie two thirds of the way from each end point toward the quadratic control
    // point. Example: start (0,0), control (3,0), end (3,3) gives c1 = (2,0) and c2 = (3,1).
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
        {Segment::kCubic,
         {double(c1->x), double(c1->y), double(c2->x), double(c2->y), double(to->x), double(to->y)}});
    b->x = double(to->x);
    b->y = double(to->y);
    return 0;
}

// Loads unscaled and unhinted, so the path and advance are in font units and do not depend on the
// size set by renderGlyph. The map entry is made before loading, so a failed load is cached as an
// empty glyph with advance 0. A bitmap-only glyph keeps its advance but gets no path. The returned
// reference stays valid while more glyphs are added, because unordered_map does not move its
// elements on rehash.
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
            // Shift and delta of 0 leave the coordinates in font units.
            static const FT_Outline_Funcs funcs = {moveTo, lineTo, conicTo, cubicTo, 0, 0};
            OutlineBuilder builder{&g.path};
            // A failed decompose drops the partial path, so the glyph draws nothing instead of a
            // broken shape.
            if (FT_Outline_Decompose(&slot->outline, &funcs, &builder) != 0)
                g.path.clear();
            else if (builder.open)
                g.path.push_back({Segment::kClose, {}});
        }
    }
    return g;
}

// Walks the glyphs of the text: fn(glyph index, glyph, pen x in font units).
template <class Fn> double forEachGlyph(Face& face, const char* utf8, Fn&& fn)
{
    if (!utf8)
        return 0;
    // The copy stops at the first NUL byte; nextCodePoint takes a std::string.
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
        fn(index, g, pen);
        pen += g.advance;
        previous = index;
    }
    return pen;
}

} // namespace

// The lead byte fixes how many continuation bytes follow and how many payload bits it carries.
// minimum rejects overlong forms, and surrogates and values above 0x10FFFF are rejected too. A bad
// lead or continuation byte advances only one byte, so decoding resumes at the next byte. Example:
// C3 A9 gives (0x03 << 6) | 0x29 = 0xE9. Precondition: pos < s.size().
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
    // The sequence is truncated: its last continuation byte would lie at or past the end.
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
    // pos has already moved past the whole sequence, so an overlong C0 80 consumes both bytes and
    // yields U+FFFD.
    if (cp < minimum || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
        return 0xfffd;
    return cp;
}

// Only the bold and italic bits of style count. The answer, null included, is cached per (family,
// style), so an unknown name is not searched for again until shutdown. FC_SCALABLE asks fontconfig
// for outline fonts only.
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
                    // A face that is not scalable or has no units per em is rejected, because
                    // every size computation divides by unitsPerEm.
                    if (FT_IS_SCALABLE(ftFace) && ftFace->units_per_EM > 0) {
                        auto face = std::make_unique<Face>();
                        face->ftFace = ftFace;
                        face->file = faceKey.first;
                        face->family = ftFace->family_name ? ftFace->family_name : "";
                        face->unitsPerEm = ftFace->units_per_EM;
                        face->kerning = FT_HAS_KERNING(ftFace);
                        // Metrics are stored per unit of font size. FreeType's descender and
                        // underline_position are negative below the baseline, so they are negated
                        // to be positive.
                        face->metrics.ascent = ftFace->ascender / face->unitsPerEm;
                        face->metrics.descent = -ftFace->descender / face->unitsPerEm;
                        face->metrics.underlinePosition = -ftFace->underline_position / face->unitsPerEm;
                        face->metrics.underlineThickness = ftFace->underline_thickness / face->unitsPerEm;
                        // Selects the Unicode charmap so that FT_Get_Char_Index takes code points.
                        // The face is kept even if this call fails.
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
    // Scales font units to the size. Example: 1120 units, unitsPerEm 1000 and size 12 give 13.44.
    return forEachGlyph(*face, utf8, [](uint32_t, const Glyph&, double) {}) * size / face->unitsPerEm;
}

double appendText(cairo_t* cr, Face* face, double size, double x, double y, const char* utf8)
{
    if (!face || !cr)
        return 0;
    // Adds to the existing path without starting a new one. y is subtracted because font units
    // point up while cairo's y points down.
    const double scale = size / face->unitsPerEm;
    const double advance = forEachGlyph(*face, utf8, [&](uint32_t, const Glyph& g, double pen) {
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

namespace {

const GlyphImage& renderGlyph(Face& face, uint32_t index, FT_F26Dot6 size, int phase, bool antialias)
{
    // Bits 0 to 31 hold antialias (bit 0), phase (bits 1 and 2) and the 26.6 size from bit 3.
    // drawText keeps the size at or below 160 * 64 = 10240, so it stays clear of the index in the
    // high 32 bits.
    const uint64_t key =
        (uint64_t(index) << 32) | (uint64_t(size) << 3) | (uint64_t(phase) << 1) | (antialias ? 1 : 0);
    if (auto it = face.images.find(key); it != face.images.end())
        return it->second;
    // A full cache is emptied entirely before the new entry is added, so no reference from an
    // earlier call survives this point.
    if (face.images.size() >= kMaxImagesPerFace)
        face.clearImages();
    // Inserted before rendering, so a glyph that fails to render is cached without a mask and is
    // not retried.
    GlyphImage& image = face.images[key];
    FT_Face ft = face.ftFace;
    if (face.currentSize != size) {
        // At 72 dpi the 26.6 char size equals the pixel size. If setting it fails, currentSize
        // keeps its old value.
        if (FT_Set_Char_Size(ft, 0, size, 72, 72) != 0)
            return image;
        face.currentSize = size;
    }
    if (FT_Load_Glyph(ft, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return image;
    // Each phase shifts the outline by 64 / 4 = 16 units of 26.6, a quarter pixel. Phase 2 shifts
    // it half a pixel right.
    FT_Outline_Translate(&ft->glyph->outline, phase * (64 / kPhases), 0);
    if (FT_Render_Glyph(ft->glyph, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
        return image;
    const FT_Bitmap& bitmap = ft->glyph->bitmap;
    if (bitmap.width == 0 || bitmap.rows == 0)
        return image;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, int(bitmap.width), int(bitmap.rows));
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return image;
    }
    uint8_t* dst = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    // Copies row by row because FreeType's pitch and cairo's stride may differ. Mono bitmaps are
    // unpacked most significant bit first into 0 or 255.
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const uint8_t* src = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
        uint8_t* out = dst + size_t(row) * size_t(stride);
        for (unsigned col = 0; col < bitmap.width; ++col) {
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                out[col] = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
            else
                out[col] = src[col];
        }
    }
    // Tells cairo that its pixel data was written directly.
    cairo_surface_mark_dirty(mask);
    image.mask = mask;
    // bitmap_top counts upwards from the baseline, so drawText subtracts it.
    image.left = ft->glyph->bitmap_left;
    image.top = ft->glyph->bitmap_top;
    return image;
}

} // namespace

// Falls back to filling outlines under rotation or skew, under unequal x and y scales, or when the
// device size is not positive, is NaN, or exceeds kMaxImageSize. Otherwise each pen position from
// forEachGlyph is mapped to device pixels and split into a whole pixel and a quarter-pixel phase.
// The baseline is rounded to a whole pixel, and masks are placed under an identity matrix.
double drawText(cairo_t* cr, Face* face, double size, double x, double y, const char* utf8, bool antialias)
{
    if (!face || !cr)
        return 0;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Example: size 12 at a zoom of 2 gives a device size of 24.
    const double deviceSize = size * m.xx;
    if (m.xy != 0 || m.yx != 0 || m.xx != m.yy || !(deviceSize > 0) || deviceSize > kMaxImageSize) {
        // The path is cleared first so that cairo_fill covers only the text.
        cairo_new_path(cr);
        const double advance = appendText(cr, face, size, x, y, utf8);
        cairo_fill(cr);
        return advance;
    }
    const FT_F26Dot6 size26 = FT_F26Dot6(std::lround(deviceSize * 64));
    const double scale = size / face->unitsPerEm;
    const double baseline = std::round(m.yy * y + m.y0);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    const double advance = forEachGlyph(*face, utf8, [&](uint32_t index, const Glyph&, double pen) {
        const double deviceX = m.xx * (x + pen * scale) + m.x0;
        double pixel = std::floor(deviceX);
        int phase = int(std::lround((deviceX - pixel) * kPhases));
        // A fraction that rounds up to a full pixel moves to the next pixel at phase 0. Example:
        // deviceX 10.9 gives pixel 10 and lround(3.6) = 4, which becomes pixel 11 at phase 0.
        if (phase == kPhases) {
            phase = 0;
            pixel += 1;
        }
        const GlyphImage& image = renderGlyph(*face, index, size26, phase, antialias);
        if (image.mask)
            cairo_mask_surface(cr, image.mask, pixel + image.left, baseline - image.top);
    });
    cairo_restore(cr);
    return advance * scale;
}

// Each face is released before FT_Done_FreeType, since the faces belong to that library. Clearing
// faces destroys their glyph masks. The next getState call builds a fresh State unless the library
// is unloading.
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

int32_t getCachedGlyphImageCount()
{
    int32_t count = 0;
    if (gHolder.state)
        for (const auto& [key, face] : gHolder.state->faces)
            count += static_cast<int32_t>(face->images.size());
    return count;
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
