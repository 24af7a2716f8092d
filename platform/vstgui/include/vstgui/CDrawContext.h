#pragma once

// The drawing surface handed to views: shapes, lines, points, bitmaps and text on a cairo
// surface, through a transform (the frame's zoom and the containers' offsets) and a clip.
//
// Conventions:
// - Coordinates are those of the view being drawn (its container's coordinate system).
// - A pixel (x, y) covers the square from (x, y) to (x + 1, y + 1). Filled rectangles cover the
//   pixels inside their edges; lines and outlines of an odd whole line width are drawn through
//   the pixel centres, so a 1-pixel line from (10, 5) to (20, 5) covers pixel row 5.
// - Draw styles: 0 stroked (frame colour, line width), 1 filled (fill colour), 2 both; any other
//   style draws nothing.
// - Draw modes: 0 aliased (hard pixel edges), 1 anti-aliased.
// - Arcs take degrees, measured clockwise on screen from the 3 o'clock direction, drawn from the
//   start angle clockwise to the end angle; a filled arc is the pie slice.
// - Text is UTF-8; its size is the font size in layout pixels (the em height).
// Threads: GUI thread only, like the whole toolkit.

#include "vstgui/CColor.h"
#include "vstgui/CFontDesc.h"
#include "vstgui/CGeometry.h"

#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI {

class CBitmap;
class CPlatformBitmap;

enum CDrawStyle : int32_t
{
    kDrawStroked = 0,
    kDrawFilled = 1,
    kDrawFilledAndStroked = 2,
};

enum CDrawModeValue : int32_t
{
    kAliasing = 0,
    kAntiAliasing = 1,
};

enum CHoriTxtAlign : int32_t
{
    kLeftText = 0,
    kCenterText = 1,
    kRightText = 2,
};

using CPolygon = std::vector<CPoint>;

class CDrawContext : public CBaseObject
{
public:
    // A context drawing into surface (cairo image or window surface). scaleFactor is the number
    // of device pixels per layout pixel of the surface itself (an offscreen image at 2.0 has
    // twice the pixels of its layout size); the frame's zoom comes on top as a transform.
    CDrawContext(cairo_surface_t* surface, double scaleFactor = 1.0);
    ~CDrawContext() override;

    // --- state ---
    void setLineWidth(CCoord width);
    CCoord getLineWidth() const { return state.lineWidth; }
    // 0 aliased, 1 anti-aliased; other values count as anti-aliased.
    void setDrawMode(int32_t mode);
    int32_t getDrawMode() const { return state.drawMode; }
    void setFillColor(const CColor& colour) { state.fillColor = colour; }
    CColor getFillColor() const { return state.fillColor; }
    void setFrameColor(const CColor& colour) { state.frameColor = colour; }
    CColor getFrameColor() const { return state.frameColor; }
    void setFontColor(const CColor& colour) { state.fontColor = colour; }
    CColor getFontColor() const { return state.fontColor; }
    // Current font; size 0 keeps the font's own size and style -1 its own style. A null font
    // leaves the context without a usable font.
    void setFont(const CFontDesc* font, CCoord size = 0, int32_t style = -1);
    const CFontDesc* getFont() const { return state.font.get(); }
    CCoord getFontSize() const { return state.fontSize; }
    int32_t getFontStyle() const { return state.fontStyle; }
    // Opacity multiplied into everything drawn (0 to 1).
    void setGlobalAlpha(float alpha);
    float getGlobalAlpha() const { return state.globalAlpha; }

    // --- clipping ---
    // Limits drawing to rect (in current coordinates), within the area the toolkit lets the
    // current view draw into.
    void setClipRect(const CRect& rect);
    // The current clip in current coordinates, normalised; returns out.
    CRect& getClipRect(CRect& out) const;
    // Removes the limit set by setClipRect: back to the whole area of the current view.
    void resetClipRect();

    // --- drawing ---
    void drawLine(const CPoint& from, const CPoint& to);
    void drawRect(const CRect& rect, int32_t style = kDrawStroked);
    void drawArc(const CRect& rect, float startAngle, float endAngle, int32_t style = kDrawStroked);
    void drawEllipse(const CRect& rect, int32_t style = kDrawStroked);
    // Sets the one pixel that contains p to the colour (blended by its alpha).
    void drawPoint(const CPoint& p, const CColor& colour);
    // Closed polygon through the points; fewer than two points draw nothing.
    void drawPolygon(const CPolygon& points, int32_t style = kDrawStroked);
    // Draws the bitmap's picture so that its point `offset` lands at dest's top-left, clipped to
    // dest, at the given opacity. Nothing for a null bitmap or one without image.
    // Under a transform that only scales and moves, the image is drawn pixel-aligned: the part
    // shown starts on the nearest device pixel and dest snaps to whole device pixels, like clip
    // rectangles. At its own scale the image's pixels are copied; at another scale a picture
    // decoded from PNG is filtered once per scale into a kept copy, which is then copied (a film
    // strip or a button's states drawn a cell at a time are scaled cell by cell, each cell on
    // whole device pixels; reduced all at once, enlarged as the cells are shown). Anything else
    // is filtered as it is drawn.
    void drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset = CPoint(), float alpha = 1.f);
    // Makes the rectangle fully transparent.
    void clearRect(const CRect& rect);
    // Text in the rectangle: vertically centred, aligned 0 left, 1 centre, 2 right (anything else
    // centres), clipped to the rectangle.
    void drawString(const char* text, const CRect& rect, int32_t align = kCenterText, bool antialias = true);
    // Text whose baseline starts at p.
    void drawString(const char* text, const CPoint& p, bool antialias = true);
    // Width of the text in the current font, in current coordinates; -1 without a usable font.
    CCoord getStringWidth(const char* text) const;

    // Opens and closes the surface for a series of drawing calls (needed by offscreen contexts,
    // harmless elsewhere); endDraw makes what was drawn visible to readers of the surface.
    virtual void beginDraw();
    virtual void endDraw();

    // --- transform and saved state ---
    // Device pixels = transform(current coordinates).
    const CGraphicsTransform& getCurrentTransform() const { return state.transform; }
    // Applies t before the current transform (t maps the new coordinates to the old ones);
    // popTransform undoes the last push.
    void pushTransform(const CGraphicsTransform& t);
    void popTransform();
    // Saves and restores the whole state (colours, font, line width, mode, clip, alpha, transform).
    void saveGlobalState();
    void restoreGlobalState();
    // Device pixels per layout pixel of the surface (without the frame's zoom).
    double getScaleFactor() const { return scaleFactor; }
    // Size of the surface in layout pixels.
    CRect getSurfaceRect() const { return surfaceRect; }

    // Everything drawn between these two calls is composed first and then laid over the surface
    // at the given opacity (used for views with an alpha value below 1). Calls must pair up.
    void beginTransparencyLayer(float alpha);
    void endTransparencyLayer();

    // For the toolkit's containers: the area (in current coordinates) that the next view may draw
    // into; it becomes both the clip and the limit of setClipRect and resetClipRect.
    void setDrawArea(const CRect& rect);

    cairo_t* getCairo() const { return cr; }
    cairo_surface_t* getSurface() const { return surface; }

protected:
    struct State
    {
        CGraphicsTransform transform;
        CRect clip;      // device pixels
        CRect clipLimit; // device pixels
        SharedPointer<CFontDesc> font;
        CCoord fontSize = 0;
        int32_t fontStyle = 0;
        CColor fillColor = kWhiteCColor;
        CColor frameColor = kBlackCColor;
        CColor fontColor = kWhiteCColor;
        CCoord lineWidth = 1;
        int32_t drawMode = kAliasing;
        float globalAlpha = 1.f;
    };

private:
    friend struct DrawContextAccess;

    // Sets up cr for one drawing call (clip, transform, antialias); false when nothing can be drawn.
    bool beginDrawing() const;
    void endDrawing() const;
    // drawBitmap's pixel-aligned copy, inside beginDrawing; false when it does not apply.
    bool drawBitmapPixelAligned(CPlatformBitmap* image, const CRect& dest, const CPoint& offset,
                                double opacity) const;
    void setSourceColor(const CColor& colour) const;

    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    double scaleFactor = 1.0;
    CRect surfaceRect;
    State state;
    std::vector<State> savedStates;
    std::vector<CGraphicsTransform> transformStack;
    std::vector<float> layerAlphas;
};

} // namespace VSTGUI
