#pragma once

#include "ZUBDrawContext.h"

namespace VSTGUI {
class CDrawContext;
} // namespace VSTGUI

namespace Quendra {

// What a drawing face lends to another: the toolkit context it draws on now (null while none)
// and the origin its coordinates are shifted by.
class CZUBToolkitDrawTarget
{
public:
    virtual ~CZUBToolkitDrawTarget() = default;
    virtual VSTGUI::CDrawContext* getToolkitContext() const = 0;
    virtual ZUBPoint getDrawOrigin() const = 0;
};

// The ZUBDrawContext operations on a toolkit draw context. Every coordinate is shifted by the
// origin (0, 0 for a control view), and getClipRect answers in the caller's coordinates. Without
// a toolkit context every operation does nothing (the pen still moves). GUI thread only.
template <class Base> class CZUBDrawContextFace : public Base, public CZUBToolkitDrawTarget
{
public:
    void setLineWidth(double width) override;
    void moveTo(const ZUBPoint& point) override;
    void lineTo(const ZUBPoint& point) override;
    void drawRect(const ZUBRect& rect, int32_t style) override;
    void drawArc(const ZUBRect& rect, float startAngle, float endAngle, int32_t style) override;
    void drawEllipse(const ZUBRect& rect, int32_t style) override;
    void drawPoint(const ZUBPoint& point, const ZUBColour& colour) override;
    void drawPolygon(const ZUBPoint* points, int32_t count, int32_t style) override;
    void drawBitmap(ZUBBitmap* bitmap, const ZUBRect& dest, const ZUBPoint& sourceOffset,
                    float alpha) override;
    void drawTextAt(const char* text, const ZUBPoint& point) override;
    void drawText(const char* text, const ZUBRect& rect, int32_t align) override;
    void setFont(ZUBFont* font) override;
    void clearRect(const ZUBRect& rect) override;
    void setFillColour(const ZUBColour& colour) override;
    void setFrameColour(const ZUBColour& colour) override;
    void setFontColour(const ZUBColour& colour) override;
    void setClipRect(const ZUBRect& rect) override;
    ZUBRect& getClipRect(ZUBRect& out) override;
    void resetClipRect() override;
    void beginDraw() override;
    void endDraw() override;
    void setDrawMode(int32_t mode) override;
    void drawLine(const double& x1, const double& y1, const double& x2, const double& y2) override;
    double getStringWidth(const char* text) override;

    ZUBPoint getDrawOrigin() const override { return origin; }
    const ZUBPoint& getPenPoint() const { return pen; }
    void setPenPoint(const ZUBPoint& point) { pen = point; }

protected:
    ZUBPoint pen;
    ZUBPoint origin;
};

} // namespace Quendra
