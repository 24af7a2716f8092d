/*
 * Gathers the drawing helpers the panel art is made from: colour and gradient sources, path
 * shapes, tracked text, blurred soft shadows, grain and screws, all on cairo. Gradients come back
 * with their stops already added and owned by the caller, while fillWith and strokeWith use and
 * then release them. Text is laid out one UTF-8 character at a time so tracking can be added
 * between characters, with hinting off so glyph positions follow the scaled user space exactly.
 * Shadows and grain work on image-surface pixels directly, and grain draws from a seeded ArtRandom
 * so one seed gives one picture.
 */
#include "ArtDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace panelart {

void setColour(cairo_t* cr, uint32_t rgb, double alpha)
{
    // Unpacks 0xRRGGBB into fractions: 0x336699 gives 0.2, 0.4, 0.6.
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0,
                          alpha);
}

namespace {

// Adds the stops in list order and returns the same pattern, so creating it and adding stops fit
// in one expression; the caller still owns it.
cairo_pattern_t* withStops(cairo_pattern_t* pattern, std::initializer_list<Stop> stops)
{
    for (const Stop& stop : stops)
        cairo_pattern_add_color_stop_rgba(pattern, stop.offset, ((stop.rgb >> 16) & 0xff) / 255.0,
                                          ((stop.rgb >> 8) & 0xff) / 255.0, (stop.rgb & 0xff) / 255.0,
                                          stop.alpha);
    return pattern;
}

} // namespace

cairo_pattern_t* linear(double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops)
{
    return withStops(cairo_pattern_create_linear(x0, y0, x1, y1), stops);
}

cairo_pattern_t* vertical(double top, double bottom, std::initializer_list<Stop> stops)
{
    // A gradient along y only: x does not change the colour, so 0 serves for both ends.
    return linear(0, top, 0, bottom, stops);
}

cairo_pattern_t* radial(double x0, double y0, double r0, double x1, double y1, double r1,
                        std::initializer_list<Stop> stops)
{
    return withStops(cairo_pattern_create_radial(x0, y0, r0, x1, y1, r1), stops);
}

void fillWith(cairo_t* cr, cairo_pattern_t* pattern)
{
    // cairo_set_source takes its own reference, so the pattern lives on as cr's source after the
    // caller's reference is dropped below.
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

void strokeWith(cairo_t* cr, cairo_pattern_t* pattern, double lineWidth)
{
    cairo_set_line_width(cr, lineWidth);
    cairo_set_source(cr, pattern);
    cairo_stroke(cr);
    cairo_pattern_destroy(pattern);
}

void circle(cairo_t* cr, double x, double y, double r)
{
    // A new sub-path keeps cairo_arc from joining the current point to the circle's start with a
    // line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
}

void polar(double cx, double cy, double r, double a, double& x, double& y)
{
    // Angle 0 points up and grows clockwise in y-down space: a = pi/2 gives (cx + r, cy).
    x = cx + r * std::sin(a);
    y = cy - r * std::cos(a);
}

void radialLine(cairo_t* cr, double cx, double cy, double r0, double r1, double a)
{
    double x0, y0, x1, y1;
    polar(cx, cy, r0, a, x0, y0);
    polar(cx, cy, r1, a, x1, y1);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
}

// Shape callbacks for drawSoftShadow: the pointer must point at a RoundBox here and at a Disc in
// discShape.
void roundBoxShape(cairo_t* cr, const void* roundBox)
{
    const auto* b = static_cast<const RoundBox*>(roundBox);
    roundedRect(cr, b->x, b->y, b->w, b->h, b->r);
    cairo_fill(cr);
}

void discShape(cairo_t* cr, const void* disc)
{
    const auto* d = static_cast<const Disc*>(disc);
    circle(cr, d->x, d->y, d->r);
    cairo_fill(cr);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // The radius is capped at half the smaller side: w = 10, h = 4, r = 5 gives r = 2, a pill.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    // Corners run clockwise from the top right; cairo joins each arc to the previous one with a
    // straight edge.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

namespace {

void selectFont(cairo_t* cr, const TextStyle& style)
{
    cairo_set_font_face(cr, typeface(style.face));
    cairo_set_font_size(cr, style.size);
    cairo_font_options_t* options = cairo_font_options_create();
    // Grey antialiasing with no hinting or metric rounding, so advances scale exactly with the
    // user-space matrix.
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

// Walks the UTF-8 text one character at a time, calling fn(character text, advance).
template <typename Fn> void forEachCharacter(cairo_t* cr, const char* text, Fn fn)
{
    // Room for the longest sequence of four bytes plus the terminator.
    char one[8];
    for (const char* p = text; *p != '\0';) {
        size_t n = 1;
        const auto lead = static_cast<unsigned char>(*p);
        // The sequence length comes from the lead byte; ASCII and stray continuation bytes count
        // as one.
        if (lead >= 0xf0)
            n = 4;
        else if (lead >= 0xe0)
            n = 3;
        else if (lead >= 0xc0)
            n = 2;
        // A sequence cut short by the string's end shrinks to what remains, so the copy never
        // reads past the terminator.
        n = std::min(n, std::strlen(p));
        std::memcpy(one, p, n);
        one[n] = '\0';
        cairo_text_extents_t extents;
        // Each character is measured alone, so the advances include no kerning between neighbours.
        cairo_text_extents(cr, one, &extents);
        fn(one, extents.x_advance);
        p += n;
    }
}

} // namespace

double textWidth(cairo_t* cr, const TextStyle& style, const char* text)
{
    // Save and restore leave the caller's font settings as they were.
    cairo_save(cr);
    selectFont(cr, style);
    double width = 0;
    int count = 0;
    forEachCharacter(cr, text, [&](const char*, double advance) {
        width += advance;
        ++count;
    });
    cairo_restore(cr);
    // Tracking falls only between characters: 5 characters with tracking 0.5 add 2.0, and empty
    // text gives 0.
    return width + style.tracking * std::max(0, count - 1);
}

void textPath(cairo_t* cr, const TextStyle& style, const char* text, double x, double y, Align align)
{
    // Measured first with the same per-character walk, so the alignment includes tracking.
    const double width = textWidth(cr, style, text);
    double left = x;
    if (align == Align::Centre)
        left = x - width / 2;
    else if (align == Align::Right)
        left = x - width;
    cairo_save(cr);
    selectFont(cr, style);
    double pen = left;
    forEachCharacter(cr, text, [&](const char* one, double advance) {
        // Each character starts at its own pen position on the baseline y, so tracking is a gap
        // after every advance.
        cairo_move_to(cr, pen, y);
        cairo_text_path(cr, one);
        pen += advance + style.tracking;
    });
    cairo_restore(cr);
}

void drawText(cairo_t* cr, const TextStyle& style, const char* text, double x, double y, Align align,
              uint32_t rgb, double alpha)
{
    // Clears any pending path so only the text is filled.
    cairo_new_path(cr);
    textPath(cr, style, text, x, y, align);
    setColour(cr, rgb, alpha);
    cairo_fill(cr);
}

void drawEngravedText(cairo_t* cr, const TextStyle& style, const char* text, double x, double y, Align align,
                      uint32_t rgb, double lightAlpha, double darkAlpha)
{
    // The dark copy goes half a unit up and the light copy half a unit down; the text itself is
    // drawn last, on top of both.
    if (darkAlpha > 0)
        drawText(cr, style, text, x, y - 0.5, align, 0x000000, darkAlpha);
    if (lightAlpha > 0)
        drawText(cr, style, text, x, y + 0.5, align, 0xffffff, lightAlpha);
    drawText(cr, style, text, x, y, align, rgb);
}

namespace {

// Blurs one channel with three rounds of horizontal then vertical box passes, which approaches a
// Gaussian; samples beyond an edge repeat the border value.
void boxBlurChannel(std::vector<float>& data, int width, int height, int radius)
{
    // One scratch line, long enough for a row or a column, holds the results so the running sum
    // reads only unblurred values.
    std::vector<float> line(static_cast<size_t>(std::max(width, height)));
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    auto pass = [&](int count, int length, auto at) {
        for (int i = 0; i < count; ++i) {
            float sum = 0;
            // Primes the window sum for index 0, clamping indices that fall outside the line to
            // its ends.
            for (int k = -radius; k <= radius; ++k)
                sum += at(i, std::clamp(k, 0, length - 1));
            for (int j = 0; j < length; ++j) {
                line[static_cast<size_t>(j)] = sum * scale;
                // Slides the window one step: adds the sample entering at j + radius + 1 and drops
                // the one leaving at j - radius, both clamped to the line.
                sum += at(i, std::min(j + radius + 1, length - 1)) - at(i, std::max(j - radius, 0));
            }
            for (int j = 0; j < length; ++j)
                at(i, j) = line[static_cast<size_t>(j)];
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(height, width,
             [&](int row, int col) -> float& { return data[static_cast<size_t>(row) * width + col]; });
        pass(width, height,
             [&](int col, int row) -> float& { return data[static_cast<size_t>(row) * width + col]; });
    }
}

} // namespace

void blurSurface(cairo_surface_t* surface, int radius)
{
    // A radius of zero or less leaves the surface unchanged.
    if (radius <= 0)
        return;
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    // An A8 surface has one byte per pixel, other formats are treated as four; each channel is
    // blurred separately in a float copy.
    const bool a8 = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_A8;
    const int channels = a8 ? 1 : 4;
    std::vector<float> channel(static_cast<size_t>(width) * height);
    for (int c = 0; c < channels; ++c) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                channel[static_cast<size_t>(y) * width + x] = pixels[y * stride + x * channels + c];
        boxBlurChannel(channel, width, height, radius);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[y * stride + x * channels + c] = static_cast<unsigned char>(
                    std::clamp(std::lround(channel[static_cast<size_t>(y) * width + x]), 0L, 255L));
    }
    cairo_surface_mark_dirty(surface);
}

void drawSoftShadow(cairo_t* cr, ShapeFn shape, const void* data, double dx, double dy, double radius,
                    uint32_t rgb, double alpha)
{
    // Render the shape into a device-space mask the size of the target, blur, then paint.
    cairo_surface_t* target = cairo_get_target(cr);
    // The mask has the target's pixel size, so the shadow and the target share device space.
    const int width = cairo_image_surface_get_width(target);
    const int height = cairo_image_surface_get_height(target);
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t* m = cairo_create(mask);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    // Copying cr's matrix makes the shape land where it would on cr; the translate that follows
    // puts dx, dy in user units.
    cairo_set_matrix(m, &matrix);
    cairo_translate(m, dx, dy);
    cairo_set_source_rgba(m, 0, 0, 0, 1);
    shape(m, data);
    cairo_destroy(m);
    // The user-space radius is converted to device pixels, using its x scale only, before it sets
    // the box radius.
    double sx = radius, sy = 0;
    cairo_user_to_device_distance(cr, &sx, &sy);
    blurSurface(mask, static_cast<int>(std::lround(std::abs(sx) / 1.7)));
    cairo_save(cr);
    // An identity matrix lines the device-space mask up pixel for pixel at 0, 0.
    cairo_identity_matrix(cr);
    setColour(cr, rgb, alpha);
    cairo_mask_surface(cr, mask, 0, 0);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
}

void addGrain(cairo_surface_t* surface, double amount, uint64_t seed)
{
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    ArtRandom random(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            // A number is drawn for every pixel, skipped or not, so each position's grain depends
            // only on the seed and the image size.
            const int delta = static_cast<int>(std::lround((random.uniform() * 2 - 1) * amount));
            // Only fully opaque pixels change; at alpha 255, premultiplied and straight colour
            // agree, so adding delta keeps the pixel valid.
            if (a != 255 || delta == 0)
                continue;
            uint32_t out = p & 0xff000000u;
            // Shifts 0, 8 and 16 cover blue, green and red; the alpha byte is kept from p.
            for (int shift = 0; shift <= 16; shift += 8) {
                const int c = std::clamp(static_cast<int>((p >> shift) & 0xff) + delta, 0, 255);
                out |= static_cast<uint32_t>(c) << shift;
            }
            row[x] = out;
        }
    }
    cairo_surface_mark_dirty(surface);
}

uint64_t ArtRandom::next()
{
    // splitmix64
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

double ArtRandom::uniform()
{
    // The top 53 bits are scaled into [0, 1).
    return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
}

void drawScrew(cairo_t* cr, double x, double y, double r, double angle)
{
    // The save matters because the slot is drawn after translate and rotate; the restore at the
    // end undoes both.
    cairo_save(cr);
    circle(cr, x, y + 0.3, r + 0.8); // recess
    setColour(cr, 0x000000, 0.35);
    cairo_fill(cr);
    circle(cr, x, y, r);
    // The head's gradient runs diagonally from light at the top left to dark at the bottom right.
    fillWith(cr, linear(x - r, y - r, x + r, y + r, {{0, 0xd9d9d6}, {0.5, 0x8e8e8b}, {1, 0x4d4d4b}}));
    // cross slot, with a lit lower lip
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, r * 0.3);
    // The second pass is turned a quarter turn; in each pass the light stroke 0.25 lower goes
    // first and the dark slot is stroked over it.
    for (int i = 0; i < 2; ++i) {
        cairo_move_to(cr, -r * 0.6, 0.25);
        cairo_line_to(cr, r * 0.6, 0.25);
        setColour(cr, 0xffffff, 0.35);
        cairo_stroke(cr);
        cairo_move_to(cr, -r * 0.6, 0);
        cairo_line_to(cr, r * 0.6, 0);
        setColour(cr, 0x222222, 0.9);
        cairo_stroke(cr);
        cairo_rotate(cr, M_PI / 2);
    }
    cairo_restore(cr);
}

} // namespace panelart
