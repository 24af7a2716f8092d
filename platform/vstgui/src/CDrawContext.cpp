/*
 * Draws shapes, images and text onto a cairo surface in layout coordinates, which a transform maps
 * to device pixels; the transform starts as a scaling by the scale factor. Drawing state
 * (transform, colours, line width, font, global alpha, clip and clip limit) lives in state and can
 * be saved and restored as a whole, with clip rectangles kept in device pixels snapped to whole
 * pixels. Each draw call wraps its cairo work in beginDrawing and endDrawing. beginDrawing applies
 * the clip and transform after a cairo_save and refuses to draw on an empty clip, zero alpha or a
 * singular transform; endDrawing restores cairo's state. Images are drawn pixel-aligned from
 * cached copies when the transform allows, otherwise filtered.
 */
#include "vstgui/CDrawContext.h"

#include "FontSystem.h"
#include "ScaledImageCache.h"
#include "vstgui/CBitmap.h"

#include <cairo.h>

#include <cmath>
#include <string>

namespace VSTGUI {

namespace {

// m21 becomes cairo's yx and m12 its xy, matching cairo_matrix_init's argument order.
cairo_matrix_t toCairo(const CGraphicsTransform& t)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.m11, t.m21, t.m12, t.m22, t.dx, t.dy);
    return m;
}

// Device clip rectangles snap to whole pixels (nearest edge), so areas that share an edge in
// layout pixels share it on screen too.
CRect snap(CRect r)
{
    // Example: an edge span of 10.4 to 20.6 becomes 10 to 21.
    r.normalize();
    r.left = std::round(r.left);
    r.top = std::round(r.top);
    r.right = std::round(r.right);
    r.bottom = std::round(r.bottom);
    return r;
}

bool validStyle(int32_t style)
{
    return style == kDrawStroked || style == kDrawFilled || style == kDrawFilledAndStroked;
}

bool finiteRect(const CRect& r)
{
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) && std::isfinite(r.bottom);
}

// Offset that puts lines of an odd whole width through pixel centres.
double centreOffset(CCoord lineWidth)
{
    // Width 1 or 3 gives 0.5; width 2 or 1.5 gives 0.
    const double w = std::round(lineWidth);
    return (w == lineWidth && std::fmod(w, 2.0) == 1.0) ? 0.5 : 0.0;
}

} // namespace

// Non-positive or non-finite scales fall back to 1. An image surface's extent comes from its size,
// any other surface's from cairo's clip extents. surfaceRect is that extent in layout units, so an
// 800 by 600 surface at scale 2 gives 400 by 300, while clip and clipLimit start as the whole
// device extent.
CDrawContext::CDrawContext(cairo_surface_t* s, double scale) : surface(cairo_surface_reference(s))
{
    scaleFactor = (scale > 0 && std::isfinite(scale)) ? scale : 1.0;
    cr = cairo_create(surface);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
        x2 = cairo_image_surface_get_width(surface);
        y2 = cairo_image_surface_get_height(surface);
    } else {
        cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    }
    const CRect device(x1, y1, x2, y2);
    surfaceRect = CRect(x1 / scaleFactor, y1 / scaleFactor, x2 / scaleFactor, y2 / scaleFactor);
    state.transform = CGraphicsTransform::scaling(scaleFactor, scaleFactor);
    state.clip = state.clipLimit = device;
    setFont(getDefaultFont());
}

CDrawContext::~CDrawContext()
{
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// Negative or non-finite widths are ignored; zero is kept and makes stroking draw nothing.
void CDrawContext::setLineWidth(CCoord width)
{
    if (std::isfinite(width) && width >= 0)
        state.lineWidth = width;
}

void CDrawContext::setDrawMode(int32_t mode)
{
    state.drawMode = mode == kAliasing ? kAliasing : kAntiAliasing;
}

// A size above 0 overrides the font's own size, and a style of 0 or above overrides its style. A
// bad resulting size becomes 0, which makes the text calls draw nothing.
void CDrawContext::setFont(const CFontDesc* font, CCoord size, int32_t style)
{
    state.font = SharedPointer<CFontDesc>(const_cast<CFontDesc*>(font));
    state.fontSize = size > 0 ? size : (font ? font->getSize() : 0);
    if (!std::isfinite(state.fontSize) || state.fontSize < 0)
        state.fontSize = 0;
    state.fontStyle = style >= 0 ? style : (font ? font->getStyle() : 0);
}

void CDrawContext::setGlobalAlpha(float alpha)
{
    state.globalAlpha = std::isfinite(alpha) ? std::clamp(alpha, 0.f, 1.f) : 1.f;
}

// The rectangle is mapped to device pixels, snapped and bounded by clipLimit, so a clip can shrink
// but never grow past the draw area; non-finite input is ignored.
void CDrawContext::setClipRect(const CRect& rect)
{
    if (!finiteRect(rect))
        return;
    CRect device = snap(state.transform.transform(rect));
    device.bound(state.clipLimit);
    state.clip = device;
}

// Maps the device clip back through the inverse transform, so at scale 2 a device clip of 0 to 100
// reads as 0 to 50.
CRect& CDrawContext::getClipRect(CRect& out) const
{
    out = state.transform.inverse().transform(state.clip);
    out.normalize();
    return out;
}

void CDrawContext::resetClipRect()
{
    state.clip = state.clipLimit;
}

// Narrows clipLimit to the rectangle within the old limit and resets the clip to it; resetClipRect
// later returns to this limit.
void CDrawContext::setDrawArea(const CRect& rect)
{
    CRect device = snap(state.transform.transform(rect));
    device.bound(state.clipLimit);
    state.clipLimit = device;
    state.clip = device;
}

// Saves the current transform on transformStack, which saveGlobalState does not copy, and composes
// t into state.transform; popTransform on an empty stack does nothing.
void CDrawContext::pushTransform(const CGraphicsTransform& t)
{
    transformStack.push_back(state.transform);
    state.transform = state.transform.after(t);
}

void CDrawContext::popTransform()
{
    if (transformStack.empty())
        return;
    state.transform = transformStack.back();
    transformStack.pop_back();
}

// Copies the whole state, clip and transform included; restoring with an empty stack does nothing.
void CDrawContext::saveGlobalState()
{
    savedStates.push_back(state);
}

void CDrawContext::restoreGlobalState()
{
    if (savedStates.empty())
        return;
    state = savedStates.back();
    savedStates.pop_back();
}

// Returns false without touching cairo when nothing could appear. Otherwise it saves cairo's
// state, clips in device pixels under an identity matrix, and only then sets the transform, so the
// clip is not transformed twice. Each true return must be paired with endDrawing.
bool CDrawContext::beginDrawing() const
{
    // A transform that cannot be inverted would put cairo's context into a lasting error state.
    const CGraphicsTransform& t = state.transform;
    const double det = t.m11 * t.m22 - t.m12 * t.m21;
    if (state.clip.isEmpty() || state.globalAlpha <= 0.f || det == 0 || !std::isfinite(det) ||
        !std::isfinite(t.dx) || !std::isfinite(t.dy) || cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, state.clip.left, state.clip.top, state.clip.getWidth(), state.clip.getHeight());
    cairo_clip(cr);
    const cairo_matrix_t m = toCairo(state.transform);
    cairo_set_matrix(cr, &m);
    cairo_set_antialias(cr, state.drawMode == kAliasing ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
    return true;
}

void CDrawContext::endDrawing() const
{
    cairo_new_path(cr);
    cairo_restore(cr);
}

// globalAlpha scales the colour's own alpha, so alpha 128 at a global alpha of 0.5 draws at about
// 0.25.
void CDrawContext::setSourceColor(const CColor& c) const
{
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0,
                          c.alpha / 255.0 * state.globalAlpha);
}

// Fills and/or strokes the path that build(outline) makes: once with outline false for the fill,
// once with outline true for the stroke.
struct DrawContextAccess
{
    // Invalid styles draw nothing. The fill is laid down before the stroke so the outline ends up
    // on top, and a zero line width skips the stroke.
    template <class Build> static void shape(const CDrawContext& ctx, int32_t style, Build&& build)
    {
        if (!validStyle(style) || !ctx.beginDrawing())
            return;
        cairo_t* cr = ctx.cr;
        if (style == kDrawFilled || style == kDrawFilledAndStroked) {
            cairo_new_path(cr);
            build(false);
            ctx.setSourceColor(ctx.state.fillColor);
            cairo_fill(cr);
        }
        if ((style == kDrawStroked || style == kDrawFilledAndStroked) && ctx.state.lineWidth > 0) {
            cairo_new_path(cr);
            build(true);
            ctx.setSourceColor(ctx.state.frameColor);
            cairo_set_line_width(cr, ctx.state.lineWidth);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
            cairo_stroke(cr);
        }
        ctx.endDrawing();
    }
};

void CDrawContext::drawLine(const CPoint& from, const CPoint& to)
{
    if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) || !std::isfinite(to.y))
        return;
    const double o = centreOffset(state.lineWidth);
    // Odd whole widths are shifted half a unit, so a 1-wide line covers one row of pixels instead
    // of two half-covered rows.
    DrawContextAccess::shape(*this, kDrawStroked, [&](bool) {
        cairo_move_to(cr, from.x + o, from.y + o);
        cairo_line_to(cr, to.x + o, to.y + o);
    });
}

void CDrawContext::drawRect(const CRect& rect, int32_t style)
{
    if (!finiteRect(rect))
        return;
    CRect r = rect;
    r.normalize();
    DrawContextAccess::shape(*this, style, [&](bool outline) {
        // The outline lies inside the rectangle, on the pixels the fill covers at its edges.
        CRect o = r;
        // The inset is capped at half of each side, so a very wide line shrinks the outline
        // rectangle to zero size rather than turning it inside out.
        if (outline)
            o.inset(std::min(state.lineWidth / 2, r.getWidth() / 2),
                    std::min(state.lineWidth / 2, r.getHeight() / 2));
        cairo_rectangle(cr, o.left, o.top, o.getWidth(), o.getHeight());
    });
}

void CDrawContext::drawEllipse(const CRect& rect, int32_t style)
{
    drawArc(rect, 0.f, 360.f, style);
}

void CDrawContext::drawArc(const CRect& rect, float startAngle, float endAngle, int32_t style)
{
    if (!finiteRect(rect) || !std::isfinite(startAngle) || !std::isfinite(endAngle))
        return;
    CRect r = rect;
    r.normalize();
    if (r.isEmpty())
        return;
    // A span of 360 degrees or more is a full ellipse. Otherwise the end is moved into the range
    // a0 to a0 + 2π, so start 350 and end 10 sweep 20 degrees forward rather than 340 back.
    const bool full = std::fabs(double(endAngle) - double(startAngle)) >= 360.0;
    const double a0 = startAngle * M_PI / 180.0;
    double a1 = endAngle * M_PI / 180.0;
    if (full)
        a1 = a0 + 2 * M_PI;
    else
        a1 = a0 + std::fmod(std::fmod(a1 - a0, 2 * M_PI) + 2 * M_PI, 2 * M_PI);
    DrawContextAccess::shape(*this, style, [&](bool outline) {
        // Outlines lie inside the rectangle; a filled arc is the pie slice.
        const double inset = outline ? state.lineWidth / 2 : 0.0;
        const double rx = r.getWidth() / 2 - inset;
        const double ry = r.getHeight() / 2 - inset;
        if (rx <= 0 || ry <= 0)
            return;
        const CPoint c = r.getCenter();
        cairo_save(cr);
        cairo_translate(cr, c.x, c.y);
        // The unit circle is scaled to the radii inside a cairo_save, so the line width applied at
        // stroke time is not stretched with it.
        cairo_scale(cr, rx, ry);
        // A partial fill starts at the centre and closes back to it, giving the pie slice; a
        // partial outline stays an open arc.
        if (!full && !outline)
            cairo_move_to(cr, 0, 0);
        cairo_arc(cr, 0, 0, 1, a0, a1);
        if (full || !outline)
            cairo_close_path(cr);
        cairo_restore(cr);
    });
}

// Fills one 1 by 1 square in layout units at the floored position, so at scale 2 it covers 2 by 2
// device pixels.
void CDrawContext::drawPoint(const CPoint& p, const CColor& colour)
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !beginDrawing())
        return;
    cairo_rectangle(cr, std::floor(p.x), std::floor(p.y), 1, 1);
    setSourceColor(colour);
    cairo_fill(cr);
    endDrawing();
}

void CDrawContext::drawPolygon(const CPolygon& points, int32_t style)
{
    // Fewer than two points, or any non-finite point, draws nothing; the path is always closed.
    if (points.size() < 2)
        return;
    for (const CPoint& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return;
    DrawContextAccess::shape(*this, style, [&](bool outline) {
        const double o = outline ? centreOffset(state.lineWidth) : 0.0;
        cairo_move_to(cr, points[0].x + o, points[0].y + o);
        for (size_t i = 1; i < points.size(); ++i)
            cairo_line_to(cr, points[i].x + o, points[i].y + o);
        cairo_close_path(cr);
    });
}

namespace {

// The part of an image that one draw shows, in image pixels: a cell of a film strip or a state of
// a button when the drawn rectangle is one tile of an even grid over the image, otherwise the
// whole image.
bool wholeNumber(double v)
{
    return std::fabs(v - std::round(v)) < 1e-6;
}

// Converts offset and size to image pixels and picks a tile only when all of them are whole
// numbers and the tile divides the image evenly. Example: a 100 by 400 image at factor 1, drawn
// 100 by 100 with offset 0,200, gives width 100, height 100, column 0, row 2; any other case gives
// the whole image.
ScaledImageCache::Part partShown(const CPlatformBitmap& image, const CRect& dest, const CPoint& offset)
{
    const double f = image.getScaleFactor();
    const double x = offset.x * f, y = offset.y * f, w = dest.getWidth() * f, h = dest.getHeight() * f;
    const int32_t width = image.getPixelWidth(), height = image.getPixelHeight();
    if (wholeNumber(x) && wholeNumber(y) && wholeNumber(w) && wholeNumber(h)) {
        const auto px = int32_t(std::lround(x)), py = int32_t(std::lround(y));
        const auto pw = int32_t(std::lround(w)), ph = int32_t(std::lround(h));
        if (pw >= 1 && ph >= 1 && pw <= width && ph <= height && width % pw == 0 && height % ph == 0 &&
            px >= 0 && py >= 0 && px % pw == 0 && py % ph == 0 && px < width && py < height)
            return {pw, ph, px / pw, py / ph};
    }
    return {width, height, 0, 0};
}

} // namespace

// Returns false when the caller must fall back to filtered drawing. kx and ky are device pixels
// per image pixel, and 1 means the image's own pixels can be copied unchanged.
bool CDrawContext::drawBitmapPixelAligned(CPlatformBitmap* image, const CRect& dest, const CPoint& offset,
                                          double opacity) const
{
    // Only a transform that scales and moves keeps image pixels on rows and columns of device
    // pixels.
    const CGraphicsTransform& t = state.transform;
    if (t.m12 != 0 || t.m21 != 0 || !(t.m11 > 0) || !(t.m22 > 0))
        return false;
    const double kx = t.m11 / image->getScaleFactor(), ky = t.m22 / image->getScaleFactor();
    const bool native = std::fabs(kx - 1) < 1e-9 && std::fabs(ky - 1) < 1e-9;
    const ScaledImageCache::Part part = partShown(*image, dest, offset);
    // At its own scale a picture with transparent pixels is copied from its pixels; an opaque
    // one from a copy without alpha, which replaces what is below instead of blending with it
    // (about twice as fast).
    ScaledImageCache::Copy copy{image->getSurface(), part.column * part.width, part.row * part.height,
                                part.width, part.height};
    // A native image with transparency draws straight from its own surface and frees copies at
    // other scales. Anything else asks the cache; without a copy, only a native image may go on,
    // from its own pixels.
    if (native && !image->isOpaque())
        ScaledImageCache::dropOtherScales(*image, kx, ky);
    else if (!(image->isPicture() && ScaledImageCache::find(*image, kx, ky, part, copy)) && !native)
        return false;
    // The part starts on the device pixel nearest to where the transform puts it, as the edges of
    // clip rectangles do, so it fills the snapped destination exactly.
    const CPoint imageOrigin = t.transform(CPoint(dest.left - offset.x, dest.top - offset.y));
    // partX, partY is the device pixel where the shown part starts, rounded as snap rounds. area
    // is the snapped destination limited to the copy's extent there.
    const double partX = std::round(imageOrigin.x + double(part.column) * part.width * kx);
    const double partY = std::round(imageOrigin.y + double(part.row) * part.height * ky);
    CRect area = snap(t.transform(dest));
    area.bound(CRect(partX, partY, partX + copy.width, partY + copy.height));
    if (area.isEmpty())
        return true;
    // The identity matrix is needed because area and copy are in device pixels; endDrawing's
    // restore brings the transform back. Nearest filtering suffices because each source pixel
    // lands on one device pixel.
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, area.left, area.top, area.getWidth(), area.getHeight());
    cairo_clip(cr);
    cairo_set_source_surface(cr, copy.surface, partX - copy.x, partY - copy.y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint_with_alpha(cr, opacity);
    return true;
}

void CDrawContext::drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset, float alpha)
{
    if (!bitmap || !finiteRect(dest) || !std::isfinite(offset.x) || !std::isfinite(offset.y) ||
        !std::isfinite(alpha))
        return;
    // The image is chosen by the transform's overall scale, the square root of its determinant; a
    // uniform scale of 2 gives 2.
    const double deviceScale = std::sqrt(
        std::fabs(state.transform.m11 * state.transform.m22 - state.transform.m12 * state.transform.m21));
    CPlatformBitmap* image = bitmap->getBestPlatformBitmapForScaleFactor(deviceScale);
    if (!image)
        return;
    CRect d = dest;
    d.normalize();
    if (d.isEmpty() || !beginDrawing())
        return;
    const double opacity = std::clamp(double(alpha), 0.0, 1.0) * state.globalAlpha;
    if (!drawBitmapPixelAligned(image, d, offset, opacity)) {
        // Rotated or skewed, or no scaled copy to be had: filter the image as it is drawn.
        cairo_rectangle(cr, d.left, d.top, d.getWidth(), d.getHeight());
        cairo_clip(cr);
        // Translating to dest.left - offset.x makes offset the image point shown at the
        // destination's top-left. Scaling by 1 / s turns image pixels into layout units, and
        // EXTEND_NONE leaves the area past the image unpainted.
        const double s = image->getScaleFactor();
        cairo_translate(cr, d.left - offset.x, d.top - offset.y);
        cairo_scale(cr, 1.0 / s, 1.0 / s);
        cairo_set_source_surface(cr, image->getSurface(), 0, 0);
        cairo_pattern_t* pattern = cairo_get_source(cr);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_NONE);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        cairo_paint_with_alpha(cr, opacity);
    }
    endDrawing();
}

void CDrawContext::clearRect(const CRect& rect)
{
    if (!finiteRect(rect) || !beginDrawing())
        return;
    CRect r = rect;
    r.normalize();
    // Antialiasing off and the CLEAR operator make every covered pixel fully transparent; both
    // settings end with endDrawing's restore.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cr, r.left, r.top, r.getWidth(), r.getHeight());
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    endDrawing();
}

namespace {

// Only appends rectangles to the current path; the caller fills them with the text colour.
// Thickness is at least 0.5, and the strikethrough sits 0.35 of the ascent above the baseline.
void drawTextDecorations(cairo_t* cr, FontSystem::Face* face, double size, int32_t style, double x, double y,
                         double width)
{
    const FontSystem::VerticalMetrics m = FontSystem::getMetrics(face);
    const double thickness = std::max(m.underlineThickness * size, 0.5);
    if (style & kUnderlineFace)
        cairo_rectangle(cr, x, y + m.underlinePosition * size - thickness / 2, width, thickness);
    if (style & kStrikethroughFace)
        cairo_rectangle(cr, x, y - m.ascent * size * 0.35 - thickness / 2, width, thickness);
}

} // namespace

void CDrawContext::drawString(const char* text, const CRect& rect, int32_t align, bool antialias)
{
    if (!text || !*text || !finiteRect(rect) || !state.font || state.fontSize <= 0)
        return;
    FontSystem::Face* face = FontSystem::resolve(state.font->getName(), state.fontStyle);
    if (!face)
        return;
    CRect r = rect;
    r.normalize();
    const double size = state.fontSize;
    const double width = FontSystem::measure(face, size, text);
    const FontSystem::VerticalMetrics m = FontSystem::getMetrics(face);
    // Text is centred unless align is left or right. The baseline y sits (ascent - descent) * size
    // / 2 below the rectangle's vertical centre.
    double x = r.left + (r.getWidth() - width) / 2;
    if (align == kLeftText)
        x = r.left;
    else if (align == kRightText)
        x = r.right - width;
    const double y = r.top + r.getHeight() / 2 + (m.ascent - m.descent) * size / 2;
    if (!beginDrawing())
        return;
    // Text is clipped to rect as well as to the current clip.
    cairo_rectangle(cr, r.left, r.top, r.getWidth(), r.getHeight());
    cairo_clip(cr);
    cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    setSourceColor(state.fontColor);
    FontSystem::drawText(cr, face, size, x, y, text, antialias);
    // Clears any path the text drawing left behind, so only the decoration rectangles are filled.
    cairo_new_path(cr);
    drawTextDecorations(cr, face, size, state.fontStyle, x, y, width);
    cairo_fill(cr);
    endDrawing();
}

// p is the start of the baseline, and the width drawText returns sizes the decorations.
void CDrawContext::drawString(const char* text, const CPoint& p, bool antialias)
{
    if (!text || !*text || !std::isfinite(p.x) || !std::isfinite(p.y) || !state.font || state.fontSize <= 0)
        return;
    FontSystem::Face* face = FontSystem::resolve(state.font->getName(), state.fontStyle);
    if (!face || !beginDrawing())
        return;
    cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    setSourceColor(state.fontColor);
    const double width = FontSystem::drawText(cr, face, state.fontSize, p.x, p.y, text, antialias);
    cairo_new_path(cr);
    drawTextDecorations(cr, face, state.fontSize, state.fontStyle, p.x, p.y, width);
    cairo_fill(cr);
    endDrawing();
}

// Returns -1, not 0, when no font or size is set or no face can be resolved.
CCoord CDrawContext::getStringWidth(const char* text) const
{
    if (!state.font || state.fontSize <= 0)
        return -1;
    FontSystem::Face* face = FontSystem::resolve(state.font->getName(), state.fontStyle);
    if (!face)
        return -1;
    return FontSystem::measure(face, state.fontSize, text);
}

// Everything drawn until endTransparencyLayer goes into a cairo group clipped to the current
// device clip. The alphas form a stack, so layers can nest.
void CDrawContext::beginTransparencyLayer(float alpha)
{
    layerAlphas.push_back(std::isfinite(alpha) ? std::clamp(alpha, 0.f, 1.f) : 1.f);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, state.clip.left, state.clip.top, state.clip.getWidth(), state.clip.getHeight());
    cairo_clip(cr);
    cairo_push_group(cr);
}

// Without a matching begin it does nothing; otherwise the group is composited at its alpha and
// cairo's state from the begin is restored.
void CDrawContext::endTransparencyLayer()
{
    if (layerAlphas.empty())
        return;
    const float alpha = layerAlphas.back();
    layerAlphas.pop_back();
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

void CDrawContext::beginDraw()
{
}

// Flushes so the drawing is in the surface's memory for whatever reads it next.
void CDrawContext::endDraw()
{
    cairo_surface_flush(surface);
}

} // namespace VSTGUI
