/*
 * Records each drawing call as a Call that holds the operation's name, its geometry and the fill,
 * frame and font colours, line width, font and clip in force at that moment. Nothing is drawn. The
 * setters only change the current state, and record copies that state into every later call.
 * lineTo draws from the pen that moveTo or the previous lineTo left behind. The of and texts
 * helpers filter the recorded calls, keeping their order, so a test can check what a self-drawn
 * control drew and with which colours.
 */
#pragma once

// A drawing surface that records every drawing call with the colours, line width and font in
// force, for tests of what a self-drawn control draws.

#include "ZUBDrawContext.h"

#include <string>
#include <vector>

namespace zubtest {

class RecordingDrawContext : public ZUBDrawContext
{
public:
    struct Call
    {
        // The name that of() matches exactly, so a test asks for "text" and not "textAt" to get
        // drawText calls only.
        std::string op; // "rect", "ellipse", "polygon", "line", "text", "textAt", "point", ...
        ZUBRect rect;
        std::vector<ZUBPoint> points;
        std::string text;
        // -1 when the call takes no style. For "text" calls it holds drawText's alignment argument
        // instead.
        int32_t style = -1;
        // font is the font colour in force, while the font object itself goes to fontObject.
        ZUBColour fill, frame, font;
        double lineWidth = 0.0;
        ZUBFont* fontObject = nullptr;
        ZUBRect clip;
    };

    void setLineWidth(double width) override { lineWidth = width; }
    void moveTo(const ZUBPoint& point) override { pen = point; }
    void lineTo(const ZUBPoint& point) override
    {
        // Records a segment from the current pen to the point and then moves the pen there, so a
        // moveTo followed by several lineTo calls gives one "line" call per segment.
        record("line").points = {pen, point};
        pen = point;
    }
    void drawRect(const ZUBRect& rect, int32_t style) override { record("rect", rect, style); }
    void drawArc(const ZUBRect& rect, float, float, int32_t style) override { record("arc", rect, style); }
    void drawEllipse(const ZUBRect& rect, int32_t style) override { record("ellipse", rect, style); }
    void drawPoint(const ZUBPoint& point, const ZUBColour&) override { record("point").points = {point}; }
    void drawPolygon(const ZUBPoint* points, int32_t count, int32_t style) override
    {
        Call& c = record("polygon", ZUBRect{}, style);
        // A zero or negative count still records the polygon, with no points, so polygon counts
        // include it.
        if (count > 0)
            c.points.assign(points, points + count);
    }
    void drawBitmap(ZUBBitmap*, const ZUBRect& dest, const ZUBPoint&, float) override
    {
        record("bitmap", dest);
    }
    void drawTextAt(const char* text, const ZUBPoint& point) override
    {
        Call& c = record("textAt");
        c.text = text ? text : "";
        c.points = {point};
    }
    void drawText(const char* text, const ZUBRect& rect, int32_t align) override
    {
        Call& c = record("text", rect, align);
        c.text = text ? text : "";
    }
    void setFont(ZUBFont* f) override { font = f; }
    void clearRect(const ZUBRect& rect) override { record("clear", rect); }
    void setFillColour(const ZUBColour& c) override { fill = c; }
    void setFrameColour(const ZUBColour& c) override { frame = c; }
    void setFontColour(const ZUBColour& c) override { fontColour = c; }
    void setClipRect(const ZUBRect& rect) override { clip = rect; }
    ZUBRect& getClipRect(ZUBRect& out) override
    {
        out = clip;
        return out;
    }
    // Restores the same ±1e9 clip that the member starts with, wide enough to contain any
    // coordinate a control uses.
    void resetClipRect() override { clip = ZUBRect{-1e9, -1e9, 1e9, 1e9}; }
    void beginDraw() override {}
    void endDraw() override {}
    void setDrawMode(int32_t) override {}
    void drawLine(const double& x1, const double& y1, const double& x2, const double& y2) override
    {
        record("line").points = {ZUBPoint{x1, y1}, ZUBPoint{x2, y2}};
    }
    // Every string measures zero wide, so a control that centres text by its width places it at
    // its unshifted position.
    double getStringWidth(const char*) override { return 0.0; }

    // The calls of one kind, in order.
    std::vector<Call> of(const std::string& op) const
    {
        std::vector<Call> found;
        for (const Call& c : calls) {
            if (c.op == op)
                found.push_back(c);
        }
        return found;
    }
    // The text calls' texts, in order.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> found;
        for (const Call& c : calls) {
            if (c.op == "text")
                found.push_back(c.text);
        }
        return found;
    }

    std::vector<Call> calls;
    ZUBColour fill, frame, fontColour;
    double lineWidth = 1.0;
    ZUBFont* font = nullptr;
    ZUBPoint pen;
    ZUBRect clip{-1e9, -1e9, 1e9, 1e9};

private:
    // Copies the current colours, line width, font and clip into the new call. It returns a
    // reference to the stored element so that callers can add points or text at once. The
    // reference is good only until the next push_back, which may reallocate calls.
    Call& record(const char* op, const ZUBRect& rect = ZUBRect{}, int32_t style = -1)
    {
        Call c;
        c.op = op;
        c.rect = rect;
        c.style = style;
        c.fill = fill;
        c.frame = frame;
        c.font = fontColour;
        c.lineWidth = lineWidth;
        c.fontObject = font;
        c.clip = clip;
        calls.push_back(c);
        return calls.back();
    }
};

} // namespace zubtest
