#pragma once

// Small helpers shared by the toolkit's tests: an open headless frame, a view that records what
// happens to it, and pixel reading of images.

#include "vstgui/Headless.h"
#include "vstgui/vstgui.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace zubtest {

using namespace VSTGUI;

// A frame opened on the headless backend; closed (and released) by the destructor.
struct OpenFrame
{
    CFrame* frame;
    HeadlessWindow* window;

    explicit OpenFrame(CCoord width = 200, CCoord height = 100, VSTGUIEditorInterface* editor = nullptr)
    {
        Headless::reset();
        frame = new CFrame(CRect(0, 0, width, height), editor);
        frame->open(nullptr, kPlatformHeadless);
        window = Headless::windowOf(frame);
    }
    ~OpenFrame()
    {
        if (frame)
            frame->close();
    }
    OpenFrame(const OpenFrame&) = delete;
    OpenFrame& operator=(const OpenFrame&) = delete;
};

// Straight colour of an image pixel.
inline CColor pixelOf(const CPlatformBitmap* image, int x, int y)
{
    return image->getPixel(x, y);
}

inline std::string describe(const CColor& c)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%02x%02x%02x%02x", c.red, c.green, c.blue, c.alpha);
    return text;
}

// A PNG file in memory: w x h pixels, every pixel produced by colourAt(x, y).
template <class F> std::vector<uint8_t> makePNG(int w, int h, F&& colourAt)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    uint8_t* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const CColor c = colourAt(x, y);
            const uint32_t a = c.alpha;
            const uint32_t p = (a << 24) | (((c.red * a + 127) / 255) << 16) |
                               (((c.green * a + 127) / 255) << 8) | ((c.blue * a + 127) / 255);
            std::memcpy(data + size_t(y) * size_t(stride) + size_t(x) * 4, &p, 4);
        }
    cairo_surface_mark_dirty(s);
    std::vector<uint8_t> png;
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* bytes, unsigned int length) {
            auto* out = static_cast<std::vector<uint8_t>*>(closure);
            out->insert(out->end(), bytes, bytes + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(s);
    return png;
}

// A view that fills its rectangle with one colour and records what reaches it.
class ProbeView : public CView
{
public:
    explicit ProbeView(const CRect& r, CColor c = kRedCColor, CMouseEventResult answer = kMouseEventHandled)
        : CView(r), colour(c), downAnswer(answer)
    {
    }

    void draw(CDrawContext* context) override
    {
        ++drawCount;
        context->setFillColor(colour);
        context->drawRect(getViewSize(), kDrawFilled);
        if (redirtyWhileDrawing)
            setDirty(true);
    }
    CMouseEventResult onMouseDown(const CPoint& where, const CButtonState& buttons) override
    {
        events.push_back("down");
        points.push_back(where);
        lastButtons = buttons;
        return downAnswer;
    }
    CMouseEventResult onMouseMoved(const CPoint& where, const CButtonState& buttons) override
    {
        events.push_back("moved");
        points.push_back(where);
        lastButtons = buttons;
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(const CPoint& where, const CButtonState&) override
    {
        events.push_back("up");
        points.push_back(where);
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseEntered(const CPoint& where, const CButtonState&) override
    {
        events.push_back("entered");
        points.push_back(where);
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseExited(const CPoint& where, const CButtonState&) override
    {
        events.push_back("exited");
        points.push_back(where);
        return kMouseEventHandled;
    }
    bool onWheel(const CPoint& where, const CMouseWheelAxis&, const float& distance,
                 const CButtonState&) override
    {
        events.push_back("wheel");
        points.push_back(where);
        lastDistance = distance;
        return wheelAnswer;
    }

    CColor colour;
    CMouseEventResult downAnswer;
    bool wheelAnswer = true;
    bool redirtyWhileDrawing = false;
    int drawCount = 0;
    float lastDistance = 0;
    CButtonState lastButtons; // of the last press or move
    std::vector<std::string> events;
    std::vector<CPoint> points;
};

// A view that logs, with its name, the press it takes, the drag (moves with the left button)
// and how the press ends: released or cancelled.
class GestureView : public CView
{
public:
    GestureView(const CRect& r, std::string name, std::vector<std::string>& log)
        : CView(r), name(std::move(name)), log(log)
    {
    }
    CMouseEventResult onMouseDown(const CPoint&, const CButtonState&) override
    {
        log.push_back(name + " down");
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseMoved(const CPoint&, const CButtonState& buttons) override
    {
        if (buttons.getButtonState() & kLButton)
            log.push_back(name + " drag");
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(const CPoint&, const CButtonState&) override
    {
        log.push_back(name + " up");
        return kMouseEventHandled;
    }
    void onMouseCancel() override { log.push_back(name + " cancel"); }

private:
    std::string name;
    std::vector<std::string>& log;
};

} // namespace zubtest
