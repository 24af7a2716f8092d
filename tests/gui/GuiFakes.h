/*
 * Fakes of the engine's bitmap, font, peer view and draw context let controls run and be inspected
 * with no window behind them. A test builds a control and wraps it in a FakeView, directly or
 * through Peered. It then drives the control and reads the public fields the fakes filled. On the
 * view these are invalidations, values, text, tag, areas and listener reports; on a
 * FakeDrawContext they are blits and the last polygon. FakeFont, unlike FakeBitmap, keeps a
 * reference count that deletes it, and can also count live fonts.
 */
#pragma once

// Small fakes of the engine interfaces, for testing the toolkit-neutral controls without a window.

#include "ZUBBaseControl.h"
#include "ZUBDrawContext.h"
#include "ZUBEngineView.h"
#include "ZUBResource.h"

#include <string>
#include <utility>
#include <vector>

namespace zubtest {

// Reports the size it was given and offers no pixel access (null); remember and forget do nothing,
// so the test that creates it owns it.
class FakeBitmap : public ZUBBitmap
{
public:
    FakeBitmap(double w, double h) : width(w), height(h) {}
    void remember() override {}
    void forget() override {}
    double getWidth() override { return width; }
    double getHeight() override { return height; }
    ZUBBitmapPixelAcces* createPixelAccess() override { return nullptr; }

    double width;
    double height;
};

class FakeFont : public ZUBFont
{
public:
    // When liveCount is given, construction adds one to it and destruction takes one off, so a
    // test can check that every font it handed out was freed; null skips the counting.
    FakeFont(const char* name, double size, int* liveCount = nullptr)
        : name(name), size(size), live(liveCount)
    {
        if (live)
            ++*live;
    }
    ~FakeFont() override
    {
        if (live)
            --*live;
    }
    void remember() override { ++count; }
    void forget() override
    {
        // The count starts at 1 for the creator, so one forget with no remember deletes it; new
        // font, remember, forget, forget ends at zero and deletes, which means the font must come
        // from new.
        if (--count == 0)
            delete this;
    }
    const char* getName() override { return name.c_str(); }
    double getSize() override { return size; }

    std::string name;
    double size;
    int count = 1;
    int* live;
};

// Records what a control asks of its peer. notifyValueChanged plays the window's listener and
// records (tag, value) as the listener would read them.
class FakeView : public ZUBEngineTextEdit
{
public:
    // Registers itself as the control's peer at once, so every call the control makes from here on
    // lands in the fields below.
    explicit FakeView(ZUBBaseControl* control) : ZUBEngineTextEdit(control) { control->setPeer(this); }

    void invalidate() override { ++invalidates; }
    void notifyValueChanged() override
    {
        // Tag and value come from the control, not from this view's own tag field, so each report
        // shows what the control held when it notified.
        reports.emplace_back(engineControl->getTag(), engineControl->getValue());
    }
    void setTooltip(const char* text) override { tooltip = text; }
    void setBackColour(const ZUBColour&) override {}
    void setValue(double v) override { values.push_back(v); }
    void setViewSize(const ZUBRect& rect) override { size = rect; }
    bool isAttached() override { return false; }
    ZUBOffscreenContext* createOffscreenContext(double, double) override { return nullptr; }
    void setTag(int32_t t) override { tag = t; }
    int32_t getTag() override { return tag; }
    void setMouseableArea(const ZUBRect& rect) override { area = rect; }
    // A null text is kept as an empty string.
    void setText(const char* t) override { text = t ? t : ""; }
    void setFont(ZUBFont* f) override { font = f; }
    void setFontColour(const ZUBColour& c) override { fontColour = c; }
    void takeFocus() override {}
    void reservedStyle16() override {}
    bool reservedStyle17() override { return false; }
    void setExtraColour1(const ZUBColour&) override {}
    void setExtraColour2(const ZUBColour&) override {}
    void setExtraColour3(const ZUBColour&) override {}
    void setExtraColour4(const ZUBColour&) override {}
    void setExtraWidth(double) override {}
    void setExtraOffset(const ZUBPoint&) override {}
    void reservedStyle24() override {}
    void setStyle(int32_t) override {}

    int invalidates = 0;
    std::vector<std::pair<int32_t, double>> reports;
    std::vector<double> values;
    std::string tooltip;
    std::string text;
    ZUBRect size;
    ZUBRect area;
    // Stays -100 until the control calls setTag.
    int32_t tag = -100;
    ZUBFont* font = nullptr;
    ZUBColour fontColour;
};

// Records bitmap blits and polygons.
class FakeDrawContext : public ZUBDrawContext
{
public:
    struct Blit
    {
        ZUBBitmap* bitmap;
        ZUBRect dest;
        ZUBPoint offset;
        float alpha;
    };

    void setLineWidth(double) override {}
    void moveTo(const ZUBPoint&) override {}
    void lineTo(const ZUBPoint&) override {}
    void drawRect(const ZUBRect&, int32_t) override {}
    void drawArc(const ZUBRect&, float, float, int32_t) override {}
    void drawEllipse(const ZUBRect&, int32_t) override {}
    void drawPoint(const ZUBPoint&, const ZUBColour&) override {}
    void drawPolygon(const ZUBPoint* points, int32_t count, int32_t style) override
    {
        // Only the last polygon is kept, replacing any earlier one.
        polygon.assign(points, points + count);
        polygonStyle = style;
    }
    void drawBitmap(ZUBBitmap* bitmap, const ZUBRect& dest, const ZUBPoint& offset, float alpha) override
    {
        blits.push_back(Blit{bitmap, dest, offset, alpha});
    }
    void drawTextAt(const char*, const ZUBPoint&) override {}
    void drawText(const char*, const ZUBRect&, int32_t) override {}
    void setFont(ZUBFont*) override {}
    void clearRect(const ZUBRect&) override {}
    void setFillColour(const ZUBColour&) override {}
    void setFrameColour(const ZUBColour&) override {}
    void setFontColour(const ZUBColour&) override {}
    void setClipRect(const ZUBRect&) override {}
    // Leaves out as the caller passed it.
    ZUBRect& getClipRect(ZUBRect& out) override { return out; }
    void resetClipRect() override {}
    void beginDraw() override {}
    void endDraw() override {}
    void setDrawMode(int32_t) override {}
    void drawLine(const double&, const double&, const double&, const double&) override {}
    double getStringWidth(const char*) override { return 0.0; }

    std::vector<Blit> blits;
    std::vector<ZUBPoint> polygon;
    int32_t polygonStyle = -1;
};

// A control owned by its fake peer, as once added to a container.
template <typename Control> struct Peered
{
    // control is declared before view, so it is built first and view's constructor receives a live
    // pointer; swapping the two members would hand it an unset one.
    template <typename... Args>
    explicit Peered(Args&&... args) : control(new Control(std::forward<Args>(args)...)), view(control)
    {
    }
    Control* control;
    FakeView view; // deletes the control
    Control* operator->() { return control; }
};

} // namespace zubtest
