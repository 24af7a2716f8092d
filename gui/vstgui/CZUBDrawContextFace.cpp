/*
 * Implements the engine's drawing interface over whatever toolkit context getToolkitContext
 * returns, for both on-screen and offscreen drawing. Every call does nothing while that context is
 * null. Points and rectangles arrive relative to origin and are shifted by it before reaching the
 * toolkit; getClipRect shifts back. The pen shared by moveTo and lineTo is stored already shifted.
 */
#include "CZUBDrawContextFace.h"

#include "CZUBBitmapWrapper.h"
#include "CZUBFontWrapper.h"
#include "ZUBToolkitTypes.h"

#include "vstgui/CBitmap.h"
#include "vstgui/CDrawContext.h"

using namespace VSTGUI;

namespace Quendra {

namespace {

bool isDrawStyle(int32_t style)
{
    // A style outside kZUBDrawStroked..kZUBDrawFilledAndStroked makes the shape calls draw
    // nothing.
    return style >= kZUBDrawStroked && style <= kZUBDrawFilledAndStroked;
}

CRect shifted(const ZUBRect& r, const ZUBPoint& o)
{
    // For example, rect (0,0,50,20) with origin (10,5) becomes (10,5,60,25).
    return CRect(r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y);
}

CPoint shifted(const ZUBPoint& p, const ZUBPoint& o)
{
    return CPoint(p.x + o.x, p.y + o.y);
}

} // namespace

template <class Base> void CZUBDrawContextFace<Base>::setLineWidth(double width)
{
    if (CDrawContext* ctx = getToolkitContext())
        ctx->setLineWidth(width);
}

template <class Base> void CZUBDrawContextFace<Base>::moveTo(const ZUBPoint& point)
{
    // With origin (10,20), moveTo(5,5) puts the pen at (15,25), and a following lineTo(8,5) draws
    // from (15,25) to (18,25).
    pen = ZUBPoint{point.x + origin.x, point.y + origin.y};
}

template <class Base> void CZUBDrawContextFace<Base>::lineTo(const ZUBPoint& point)
{
    const ZUBPoint to{point.x + origin.x, point.y + origin.y};
    if (CDrawContext* ctx = getToolkitContext())
        ctx->drawLine(CPoint(pen.x, pen.y), CPoint(to.x, to.y));
    // The pen moves even when there is no context, so a later lineTo starts from this point.
    pen = to;
}

template <class Base> void CZUBDrawContextFace<Base>::drawRect(const ZUBRect& rect, int32_t style)
{
    CDrawContext* ctx = getToolkitContext();
    if (ctx && isDrawStyle(style))
        ctx->drawRect(shifted(rect, origin), style);
}

template <class Base>
void CZUBDrawContextFace<Base>::drawArc(const ZUBRect& rect, float startAngle, float endAngle, int32_t style)
{
    CDrawContext* ctx = getToolkitContext();
    if (ctx && isDrawStyle(style))
        ctx->drawArc(shifted(rect, origin), startAngle, endAngle, style);
}

template <class Base> void CZUBDrawContextFace<Base>::drawEllipse(const ZUBRect& rect, int32_t style)
{
    CDrawContext* ctx = getToolkitContext();
    if (ctx && isDrawStyle(style))
        ctx->drawEllipse(shifted(rect, origin), style);
}

template <class Base>
void CZUBDrawContextFace<Base>::drawPoint(const ZUBPoint& point, const ZUBColour& colour)
{
    if (CDrawContext* ctx = getToolkitContext())
        ctx->drawPoint(shifted(point, origin), toCColor(colour));
}

template <class Base>
void CZUBDrawContextFace<Base>::drawPolygon(const ZUBPoint* points, int32_t count, int32_t style)
{
    CDrawContext* ctx = getToolkitContext();
    if (!ctx)
        return;
    CPolygon polygon;
    // Null points, or a count of 0 or less, leave the polygon empty; it is still passed on when
    // the style is valid.
    if (points && count > 0) {
        polygon.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            polygon.push_back(shifted(points[i], origin));
    }
    if (isDrawStyle(style))
        ctx->drawPolygon(polygon, style);
}

template <class Base>
void CZUBDrawContextFace<Base>::drawBitmap(ZUBBitmap* bitmap, const ZUBRect& dest,
                                           const ZUBPoint& sourceOffset, float alpha)
{
    CDrawContext* ctx = getToolkitContext();
    auto* wrapper = dynamic_cast<CZUBBitmapWrapper*>(bitmap);
    // Only bitmaps made by CZUBBitmapWrapper can be drawn; any other ZUBBitmap, or a wrapper
    // without a toolkit bitmap, draws nothing.
    if (!ctx || !wrapper || !wrapper->getToolkitBitmap())
        return;
    // The toolkit bitmap draws itself: an embedded image decodes here on its first draw.
    wrapper->getToolkitBitmap()->draw(ctx, shifted(dest, origin), CPoint(sourceOffset.x, sourceOffset.y),
                                      alpha);
}

template <class Base> void CZUBDrawContextFace<Base>::drawTextAt(const char* text, const ZUBPoint& point)
{
    CDrawContext* ctx = getToolkitContext();
    // Drawn anti-aliased; a null text draws nothing.
    if (ctx && text)
        ctx->drawString(text, shifted(point, origin), true);
}

template <class Base>
void CZUBDrawContextFace<Base>::drawText(const char* text, const ZUBRect& rect, int32_t align)
{
    CDrawContext* ctx = getToolkitContext();
    if (!ctx || !text)
        return;
    // Any alignment other than left or right is drawn centred.
    if (align != kZUBAlignLeft && align != kZUBAlignRight)
        align = kZUBAlignCentre;
    ctx->drawString(text, shifted(rect, origin), align, true);
}

template <class Base> void CZUBDrawContextFace<Base>::setFont(ZUBFont* font)
{
    CDrawContext* ctx = getToolkitContext();
    auto* wrapper = dynamic_cast<CZUBFontWrapper*>(font);
    // A font not made by CZUBFontWrapper, or one without a description, leaves the current font in
    // place.
    if (ctx && wrapper && wrapper->getFontDesc())
        ctx->setFont(wrapper->getFontDesc(), 0, -1); // the description's own size and style
}

template <class Base> void CZUBDrawContextFace<Base>::clearRect(const ZUBRect& rect)
{
    if (CDrawContext* ctx = getToolkitContext())
        ctx->clearRect(shifted(rect, origin));
}

template <class Base> void CZUBDrawContextFace<Base>::setFillColour(const ZUBColour& colour)
{
    if (CDrawContext* ctx = getToolkitContext())
        ctx->setFillColor(toCColor(colour));
}

template <class Base> void CZUBDrawContextFace<Base>::setFrameColour(const ZUBColour& colour)
{
    if (CDrawContext* ctx = getToolkitContext())
        ctx->setFrameColor(toCColor(colour));
}

template <class Base> void CZUBDrawContextFace<Base>::setFontColour(const ZUBColour& colour)
{
    if (CDrawContext* ctx = getToolkitContext())
        ctx->setFontColor(toCColor(colour));
}

template <class Base> void CZUBDrawContextFace<Base>::setClipRect(const ZUBRect& rect)
{
    if (CDrawContext* ctx = getToolkitContext())
        ctx->setClipRect(shifted(rect, origin));
}

template <class Base> ZUBRect& CZUBDrawContextFace<Base>::getClipRect(ZUBRect& out)
{
    if (CDrawContext* ctx = getToolkitContext()) {
        CRect clip;
        ctx->getClipRect(clip);
        // Normalised first, so left and top are the smaller edges. For example, a toolkit clip of
        // (10,5,110,55) with origin (10,5) reads as (0,0,100,50).
        clip.normalize();
        out =
            ZUBRect{clip.left - origin.x, clip.top - origin.y, clip.right - origin.x, clip.bottom - origin.y};
    }
    // Without a context, out is returned as the caller passed it.
    return out;
}

template <class Base> void CZUBDrawContextFace<Base>::resetClipRect()
{
    if (CDrawContext* ctx = getToolkitContext())
        ctx->resetClipRect();
}

template <class Base> void CZUBDrawContextFace<Base>::beginDraw()
{
    if (CDrawContext* ctx = getToolkitContext())
        ctx->beginDraw();
}

template <class Base> void CZUBDrawContextFace<Base>::endDraw()
{
    if (CDrawContext* ctx = getToolkitContext())
        ctx->endDraw();
}

template <class Base> void CZUBDrawContextFace<Base>::setDrawMode(int32_t mode)
{
    if (CDrawContext* ctx = getToolkitContext())
        ctx->setDrawMode(mode);
}

template <class Base>
void CZUBDrawContextFace<Base>::drawLine(const double& x1, const double& y1, const double& x2,
                                         const double& y2)
{
    // Draws between the two points without moving the pen that lineTo uses.
    if (CDrawContext* ctx = getToolkitContext())
        ctx->drawLine(CPoint(x1 + origin.x, y1 + origin.y), CPoint(x2 + origin.x, y2 + origin.y));
}

template <class Base> double CZUBDrawContextFace<Base>::getStringWidth(const char* text)
{
    CDrawContext* ctx = getToolkitContext();
    if (!ctx)
        return 0.0;
    // A null text is measured as an empty string.
    return ctx->getStringWidth(text ? text : "");
}

// Only these two bases are built. The definitions live in this file, so a face over any other base
// would not link.
template class CZUBDrawContextFace<ZUBDrawContext>;
template class CZUBDrawContextFace<ZUBOffscreenContext>;

} // namespace Quendra
