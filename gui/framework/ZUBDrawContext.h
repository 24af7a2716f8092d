#pragma once

#include "ZUBGuiTypes.h"

#include <cstdint>

class ZUBBitmap;
class ZUBFont;

// The drawing surface handed to ZUBBaseControl::draw. It keeps a current pen point for moveTo and
// lineTo. Every operation does nothing while no toolkit surface is attached. Valid only during
// the draw call it was handed to. GUI thread only.
class ZUBDrawContext
{
public:
    virtual ~ZUBDrawContext() = default;

    virtual void setLineWidth(double width) = 0;
    virtual void moveTo(const ZUBPoint& point) = 0;
    // Line from the pen point; the pen moves there also when nothing is drawn.
    virtual void lineTo(const ZUBPoint& point) = 0;
    // Shapes by ZUBDrawStyle; any other style draws nothing.
    virtual void drawRect(const ZUBRect& rect, int32_t style) = 0;
    // Angles in degrees, passed to the toolkit unchanged.
    virtual void drawArc(const ZUBRect& rect, float startAngle, float endAngle, int32_t style) = 0;
    virtual void drawEllipse(const ZUBRect& rect, int32_t style) = 0;
    virtual void drawPoint(const ZUBPoint& point, const ZUBColour& colour) = 0;
    // Closed polygon through count points; count <= 0 is an empty polygon.
    virtual void drawPolygon(const ZUBPoint* points, int32_t count, int32_t style) = 0;
    // The part of the bitmap starting at sourceOffset (logical pixels) into dest, clipped to dest.
    virtual void drawBitmap(ZUBBitmap* bitmap, const ZUBRect& dest, const ZUBPoint& sourceOffset,
                            float alpha) = 0;
    // Text whose baseline starts at the point, in the current font and font colour.
    virtual void drawTextAt(const char* text, const ZUBPoint& point) = 0;
    // Text vertically centred in the rectangle, aligned by ZUBTextAlign.
    virtual void drawText(const char* text, const ZUBRect& rect, int32_t align) = 0;
    virtual void setFont(ZUBFont* font) = 0;
    // Makes the rectangle fully transparent.
    virtual void clearRect(const ZUBRect& rect) = 0;
    virtual void setFillColour(const ZUBColour& colour) = 0;
    virtual void setFrameColour(const ZUBColour& colour) = 0;
    virtual void setFontColour(const ZUBColour& colour) = 0;
    virtual void setClipRect(const ZUBRect& rect) = 0;
    // The current clip, normalised, into out; returns out.
    virtual ZUBRect& getClipRect(ZUBRect& out) = 0;
    virtual void resetClipRect() = 0;
    virtual void beginDraw() = 0;
    virtual void endDraw() = 0;
    virtual void setDrawMode(int32_t mode) = 0;
    // Line between the two points; the pen is not moved.
    virtual void drawLine(const double& x1, const double& y1, const double& x2, const double& y2) = 0;
    // Width of the text in the current font; -1 without a usable font, 0 without a surface.
    virtual double getStringWidth(const char* text) = 0;

    // A rounded rectangle drawn as a 41-point polygon (corner arcs of 8 segments each).
    void drawRoundRect(const ZUBRect& rect, int32_t style, double radius);
};

// A drawing surface of its own, made by ZUBEngineView::createOffscreenContext. Reference-counted
// (count 1 at creation). Later drawing coordinates are shifted by the origin.
class ZUBOffscreenContext : public ZUBDrawContext
{
public:
    virtual void remember() = 0;
    virtual void forget() = 0;
    virtual void setOrigin(const ZUBPoint& origin) = 0;
    // Draws the whole surface into the target at dest, opacity 1.
    virtual void copyTo(ZUBDrawContext* target, const ZUBRect& dest) = 0;
    // A new bitmap around the surface's image, owned by the caller; null without a surface.
    virtual ZUBBitmap* getBitmap() = 0;
};
