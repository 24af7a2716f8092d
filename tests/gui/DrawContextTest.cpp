// The control view's draw and mouse handling, its drawing face and the offscreen context.

#include "CZUBBaseControlWrapper.h"
#include "CZUBBitmapWrapper.h"
#include "CZUBOffscreenContextWrapper.h"
#include "ScriptedControl.h"
#include "TestWindow.h"
#include "ZUBGuiGlobals.h"

#include "vstgui/CBitmap.h"
#include "vstgui/CDrawContext.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>

using namespace zubtest;
using namespace VSTGUI;
using Quendra::CZUBBaseControlWrapper;
using Quendra::CZUBOffscreenContextWrapper;

namespace {

const ZUBColour kRed{255, 0, 0, 255};
const ZUBColour kBlue{0, 0, 255, 255};

// A cairo image the control view draws into, with pixel readers.
class Canvas
{
public:
    // An ARGB32 image surface with a toolkit draw context over it.
    Canvas(int w, int h) : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h))
    {
        context = new CDrawContext(surface);
    }
    ~Canvas()
    {
        // The context is released before the surface it draws into.
        context->forget();
        cairo_surface_destroy(surface);
    }
    // Straight colour of a pixel.
    ZUBColour pixel(int x, int y)
    {
        // Flushing makes pending drawing visible in the surface memory before it is read.
        cairo_surface_flush(surface);
        // Rows are stride bytes apart, which can be more than width x 4.
        const uint8_t* row =
            cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        const uint32_t argb = reinterpret_cast<const uint32_t*>(row)[x];
        const uint8_t a = argb >> 24;
        // Cairo stores colour premultiplied by alpha; un divides it back out with rounding. With
        // alpha 128, a stored 64 gives (64 x 255 + 64) / 128 = 128. A pixel with zero alpha
        // answers black.
        auto un = [a](uint32_t c) { return a ? static_cast<uint8_t>((c * 255 + a / 2) / a) : uint8_t(0); };
        return ZUBColour{un((argb >> 16) & 0xff), un((argb >> 8) & 0xff), un(argb & 0xff), a};
    }
    // Columns holding any visible pixel: first and last, -1 when none.
    std::pair<int, int> inkColumns()
    {
        // Scans column by column. Alpha above 64 counts as ink, so faint antialiased edges are
        // left out.
        int first = -1, last = -1;
        for (int x = 0; x < cairo_image_surface_get_width(surface); ++x)
            for (int y = 0; y < cairo_image_surface_get_height(surface); ++y)
                if (pixel(x, y).alpha > 64) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
        return {first, last};
    }

    cairo_surface_t* surface;
    CDrawContext* context;
};

// A control view over a scripted control, deleted with the test.
struct View
{
    // A 200 x 40 view with tag 7 by default. The control is handed to the view, and its peer is
    // set to the view's engine side, so the control's calls reach the view.
    explicit View(ZUBRect rect = ZUBRect{0, 0, 200, 40}, int32_t tag = 7, TestWindow* window = nullptr)
        : control(new ScriptedControl(rect, tag)),
          view(new CZUBBaseControlWrapper(CRect(rect.left, rect.top, rect.right, rect.bottom), window, tag,
                                          window, control))
    {
        control->setPeer(view->getEngineView());
    }
    ~View()
    {
        // Releasing the view also takes the control with it, as the live count test below
        // confirms.
        if (view)
            view->forget();
    }
    ScriptedControl* control;
    CZUBBaseControlWrapper* view;
};

} // namespace

TEST(ControlView, DrawStylesFillAndStroke)
{
    struct Case
    {
        int32_t style;
        bool inside;
        bool edge;
    };
    // Style 0 strokes only, so the edge is inked and the inside is empty. Style 1 fills, and the
    // fill covers the edge pixel too. Style 2 fills and then strokes. Styles 3 and -1 draw
    // nothing.
    for (const Case c : {Case{0, false, true}, Case{1, true, true}, Case{2, true, true},
                         Case{3, false, false}, Case{-1, false, false}}) {
        Canvas canvas(40, 40);
        View v;
        v.control->onDraw = [&](ZUBDrawContext* ctx) {
            ctx->setLineWidth(1);
            ctx->setFrameColour(kRed);
            ctx->setFillColour(kBlue);
            ctx->drawRect(ZUBRect{10, 10, 30, 30}, c.style);
        };
        v.view->draw(canvas.context);
        EXPECT_EQ(canvas.pixel(20, 20).alpha != 0, c.inside) << c.style;
        EXPECT_EQ(canvas.pixel(10, 20).alpha != 0, c.edge) << c.style;
        if (c.style == 2) {
            EXPECT_EQ(canvas.pixel(10, 20), kRed); // the outline over the fill
        }
        if (c.style == 1) {
            EXPECT_EQ(canvas.pixel(20, 20), kBlue);
        }
        // Nothing falls outside the 10..30 square whatever the style.
        EXPECT_EQ(canvas.pixel(35, 35).alpha, 0);
    }
}

TEST(ControlView, TextAlignmentsWithUnknownValuesCentred)
{
    struct Case
    {
        int32_t align;
        int expectLeftBelow;  // first inked column below this
        int expectRightAbove; // last inked column above this
    };
    // Left-aligned text must start before column 12, and right-aligned text must end after column
    // 188. Centred text and the unknown value 5 must be centred within 3 pixels of column 100. A
    // -1 bound skips that check.
    for (const Case c : {Case{kZUBAlignLeft, 12, -1}, Case{kZUBAlignRight, -1, 188},
                         Case{kZUBAlignCentre, -1, -1}, Case{5, -1, -1}}) {
        Canvas canvas(200, 20);
        View v(ZUBRect{0, 0, 200, 20});
        v.control->onDraw = [&](ZUBDrawContext* ctx) {
            ctx->setFont(gFontLabel);
            ctx->setFontColour(ZUBColour{0, 0, 0, 255});
            ctx->drawText("MMM", ZUBRect{0, 0, 200, 20}, c.align);
        };
        v.view->draw(canvas.context);
        const auto [first, last] = canvas.inkColumns();
        ASSERT_GE(first, 0) << c.align;
        if (c.expectLeftBelow >= 0) {
            EXPECT_LT(first, c.expectLeftBelow);
        }
        if (c.expectRightAbove >= 0) {
            EXPECT_GT(last, c.expectRightAbove);
        }
        if (c.align != kZUBAlignLeft && c.align != kZUBAlignRight) {
            EXPECT_NEAR((first + last) / 2.0, 100.0, 3.0) << c.align;
        }
    }
}

TEST(ControlView, DrawFaceWorksOnlyDuringTheDrawCall)
{
    Canvas canvas(60, 30);
    View v(ZUBRect{0, 0, 60, 30});
    ZUBDrawContext* face = v.view;
    // Outside a draw call there is no surface: string widths are 0, getClipRect answers its
    // argument unchanged and drawing only moves the pen.
    EXPECT_DOUBLE_EQ(face->getStringWidth("abc"), 0.0);
    ZUBRect clip{1, 2, 3, 4};
    EXPECT_EQ(face->getClipRect(clip), (ZUBRect{1, 2, 3, 4}));
    EXPECT_EQ(v.view->getPenPoint(), (ZUBPoint{0, 0}));
    face->setFrameColour(kRed);
    face->lineTo(ZUBPoint{50, 5}); // no surface: only the pen moves
    EXPECT_EQ(v.view->getPenPoint(), (ZUBPoint{50, 5}));

    int32_t modeSeen = -1;
    double width = 0;
    v.control->onDraw = [&](ZUBDrawContext* ctx) {
        modeSeen = canvas.context->getDrawMode();
        width = ctx->getStringWidth("abc");
        // The clip 2..40 is read back and then reset. Without the reset, the line at x 50 would
        // fall outside it.
        ctx->setClipRect(ZUBRect{2, 3, 40, 25});
        ctx->getClipRect(clip);
        ctx->resetClipRect();
        ctx->setLineWidth(1);
        ctx->setFrameColour(kRed);
        // The pen is still at (50, 5) from outside the call, so this draws a vertical line at x
        // 50. That line is checked at (50, 15), while (20, 15) stays empty.
        ctx->lineTo(ZUBPoint{50, 25}); // from the pen left outside the draw call
    };
    v.view->draw(canvas.context);
    EXPECT_EQ(modeSeen, kZUBDrawAntiAliased);
    EXPECT_GT(width, 5.0);
    EXPECT_EQ(clip, (ZUBRect{2, 3, 40, 25}));
    EXPECT_GT(canvas.pixel(50, 15).alpha, 0);
    EXPECT_EQ(canvas.pixel(20, 15).alpha, 0);
    // Drawing leaves the view clean.
    EXPECT_FALSE(v.view->isDirty());
}

TEST(ControlView, ButtonWordIsMaskedAndAnswersMapped)
{
    TestWindow window;
    View v(ZUBRect{0, 0, 20, 20}, 7, &window);
    struct Case
    {
        uint32_t toolkit;
        uint32_t engine;
        int32_t engineAnswer;
        CMouseEventResult answer;
    };
    // The toolkit word is masked before it reaches the control. The wheel-inverted bit and the
    // lowest bit are dropped, and all bits set arrive as 0x7fe. An engine answer of 1 maps to
    // handled; 2 and 3 map to not handled.
    for (const Case c : {Case{kLButton | kDoubleClick | kMouseWheelInverted, kZUBLeftButton | kZUBDoubleClick,
                              1, kMouseEventHandled},
                         Case{1u | kRButton, kZUBRightButton, 2, kMouseEventNotHandled},
                         Case{0xffffffffu, 0x7fe, 3, kMouseEventNotHandled}}) {
        v.control->onDown = [answer = c.engineAnswer](ZUBPoint, uint32_t) { return answer; };
        window.hostClicks.clear();
        EXPECT_EQ(v.view->onMouseDown(CPoint(5, 6), CButtonState(c.toolkit)), c.answer);
        EXPECT_EQ(v.control->downs.back(), c.engine);
        EXPECT_EQ(v.control->points.back(), (ZUBPoint{5, 6}));
        // Every press is reported to the window while the control asks for host clicks.
        ASSERT_EQ(window.hostClicks.size(), 1u);
        // The window gets the tag and the masked engine button word.
        EXPECT_EQ(window.hostClicks[0], (std::pair<int32_t, uint32_t>{7, c.engine}));
    }
    // Once the control stops asking for host clicks, presses are no longer reported to the window.
    v.control->setHostClicks(false);
    window.hostClicks.clear();
    v.view->onMouseDown(CPoint(5, 6), CButtonState(kLButton));
    EXPECT_TRUE(window.hostClicks.empty());

    // Moves are masked the same way; only the left button arrives.
    EXPECT_EQ(v.view->onMouseMoved(CPoint(1, 1), CButtonState(kLButton | kMouseWheelInverted)),
              kMouseEventHandled);
    EXPECT_EQ(v.control->moves.back(), kZUBLeftButton);
    // The wheel passes on the distance, and its masked button word is what the scripted control
    // records in downs.
    EXPECT_TRUE(
        v.view->onWheel(CPoint(1, 1), kMouseWheelAxisX, 0.5f, CButtonState(kShift | kMouseWheelInverted)));
    EXPECT_FLOAT_EQ(v.control->wheels.back(), 0.5f);
    EXPECT_EQ(v.control->downs.back(), kZUBShift);
}

TEST(ControlView, PressThatDestroysTheViewStillReportsItsTag)
{
    TestWindow window;
    auto* container = new CViewContainer(CRect(0, 0, 100, 100));
    const int before = ScriptedControl::live;
    auto* control = new ScriptedControl(ZUBRect{0, 0, 20, 20}, 9);
    auto* view = new CZUBBaseControlWrapper(CRect(0, 0, 20, 20), &window, 9, &window, control);
    control->setPeer(view->getEngineView());
    container->addView(view);
    // Removing the view with release drops its last reference while the press is still being
    // handled.
    control->onDown = [&](ZUBPoint, uint32_t) {
        container->removeView(view, true); // the view's last reference goes
        return kZUBMouseHandled;
    };
    EXPECT_EQ(view->onMouseDown(CPoint(1, 1), CButtonState(kLButton)), kMouseEventHandled);
    // The tag still reaches the window after the view is gone.
    ASSERT_EQ(window.hostClicks.size(), 1u);
    EXPECT_EQ(window.hostClicks[0].first, 9);
    // The live count is back where it was, so both the view and its control were deleted.
    EXPECT_EQ(ScriptedControl::live, before); // view and control are gone
    container->forget();
}

TEST(ControlView, PeerOperations)
{
    TestWindow window;
    View v(ZUBRect{0, 0, 20, 20}, 4, &window);
    ZUBEngineView* peer = v.view->getEngineView();
    // The peer clamps the value to 1.0 and refuses the negative tag, keeping 4.
    peer->setValue(1.7);
    EXPECT_FLOAT_EQ(v.view->getValue(), 1.0f);
    peer->setTag(-1);
    EXPECT_EQ(peer->getTag(), 4);
    peer->setTag(11);
    EXPECT_EQ(v.view->getTag(), 11);
    peer->setTooltip(nullptr);
    EXPECT_EQ(v.view->getTooltipText(), "");
    // A multi-line tooltip is kept verbatim.
    peer->setTooltip("Tune:\nTunes a string system.\n");
    EXPECT_EQ(v.view->getTooltipText(), "Tune:\nTunes a string system.\n");
    peer->setViewSize(ZUBRect{5, 6, 30, 40});
    EXPECT_EQ(v.view->getViewSize(), CRect(5, 6, 30, 40));
    EXPECT_EQ(v.view->getMouseableArea(), CRect(5, 6, 30, 40));
    // The window was never opened, so the view is not attached.
    EXPECT_FALSE(peer->isAttached());

    v.control->setValue(0.25);
    // The window hears the tag set through the peer (11) and the control's value.
    v.control->valueChanged();
    ASSERT_EQ(window.valueChanges.size(), 1u);
    EXPECT_EQ(window.valueChanges[0], (std::pair<int32_t, double>{11, 0.25}));
}

TEST(ControlView, ViewWithoutEngineControlDoesNothing)
{
    // No window, listener or control. Mouse events go unhandled, the wheel answers false, and
    // drawing with or without a context does nothing.
    auto* view = new CZUBBaseControlWrapper(CRect(0, 0, 10, 10), nullptr, 1, nullptr, nullptr);
    EXPECT_EQ(view->onMouseDown(CPoint(1, 1), CButtonState(kLButton)), kMouseEventNotHandled);
    EXPECT_EQ(view->onMouseUp(CPoint(1, 1), CButtonState(kLButton)), kMouseEventNotHandled);
    EXPECT_FALSE(view->onWheel(CPoint(1, 1), kMouseWheelAxisY, 1.f, CButtonState()));
    Canvas canvas(10, 10);
    view->draw(canvas.context);
    view->draw(nullptr);
    view->forget();
}

namespace {
struct OffscreenDeleter
{
    // Releases one reference and tolerates null.
    void operator()(ZUBOffscreenContext* c) const
    {
        if (c)
            c->forget();
    }
};
using Offscreen = std::unique_ptr<ZUBOffscreenContext, OffscreenDeleter>;

// Reads a pixel of an offscreen context's image.
ZUBColour offscreenPixel(ZUBOffscreenContext* offscreen, uint32_t x, uint32_t y)
{
    // getBitmap gives the caller a bitmap it owns, deleted here on return. A null result leaves
    // the default colour.
    std::unique_ptr<ZUBBitmap> bitmap(offscreen->getBitmap());
    ZUBColour colour;
    if (!bitmap)
        return colour;
    ZUBBitmapPixelAcces* access = bitmap->createPixelAccess();
    // setPosition fails outside the image, which also leaves the default colour.
    if (access && access->setPosition(x, y))
        access->getColour(colour);
    if (access)
        access->forget();
    return colour;
}
} // namespace

TEST(Offscreen, WithoutWindowOrWithTooSmallASideThereIsNoSurface)
{
    View v;
    // Without an attached window, a context is still returned, but it has no surface. Drawing
    // through it is harmless, and string widths are 0.
    for (const ZUBPoint size : {ZUBPoint{40, 30}, ZUBPoint{0.5, 20}}) {
        Offscreen offscreen(v.view->getEngineView()->createOffscreenContext(size.x, size.y));
        ASSERT_NE(offscreen, nullptr);
        EXPECT_EQ(offscreen->getBitmap(), nullptr);
        offscreen->beginDraw();
        offscreen->drawRect(ZUBRect{0, 0, 5, 5}, 1);
        offscreen->endDraw();
        EXPECT_DOUBLE_EQ(offscreen->getStringWidth("x"), 0.0);
    }
    TestWindow window(ZUBRect{0, 0, 100, 100});
    ASSERT_TRUE(window.open());
    View attached(ZUBRect{0, 0, 20, 20}, 1, &window);
    // Even with an open window, a side of 0.5 gets no surface.
    Offscreen tooSmall(attached.view->getEngineView()->createOffscreenContext(0.5, 20));
    EXPECT_EQ(tooSmall->getBitmap(), nullptr);
}

TEST(Offscreen, OriginShiftsDrawingAndClip)
{
    TestWindow window(ZUBRect{0, 0, 100, 100});
    ASSERT_TRUE(window.open());
    View v(ZUBRect{0, 0, 20, 20}, 1, &window);
    Offscreen offscreen(v.view->getEngineView()->createOffscreenContext(40, 40));
    ASSERT_NE(offscreen, nullptr);
    ASSERT_TRUE(static_cast<CZUBOffscreenContextWrapper*>(offscreen.get())->hasSurface());

    // The origin shifts drawing by (10, 20). The 5 x 5 rectangle lands on 10..15 by 20..25, and
    // the line from (0, 10) lands at y 30.
    offscreen->setOrigin(ZUBPoint{10, 20});
    offscreen->beginDraw();
    offscreen->setFillColour(kBlue);
    offscreen->drawRect(ZUBRect{0, 0, 5, 5}, kZUBDrawFilled);
    offscreen->setLineWidth(1);
    offscreen->setFrameColour(kRed);
    offscreen->moveTo(ZUBPoint{0, 10});
    offscreen->lineTo(ZUBPoint{5, 10});
    offscreen->setClipRect(ZUBRect{0, 0, 5, 5});
    ZUBRect clip;
    offscreen->getClipRect(clip);
    offscreen->endDraw();
    // The clip is read back in the context's own coordinates, without the origin added.
    EXPECT_EQ(clip, (ZUBRect{0, 0, 5, 5}));

    EXPECT_EQ(offscreenPixel(offscreen.get(), 10, 20), kBlue);
    EXPECT_EQ(offscreenPixel(offscreen.get(), 14, 24), kBlue);
    // The right and bottom edges are exclusive, so (15, 25) stays empty, as does (9, 20) just left
    // of the rectangle.
    EXPECT_EQ(offscreenPixel(offscreen.get(), 9, 20).alpha, 0);
    EXPECT_EQ(offscreenPixel(offscreen.get(), 15, 25).alpha, 0);
    EXPECT_EQ(offscreenPixel(offscreen.get(), 12, 30), kRed); // the line from (10, 30) to (15, 30)
    // Nothing is drawn at the unshifted place.
    EXPECT_EQ(offscreenPixel(offscreen.get(), 2, 10).alpha, 0);
}

TEST(Offscreen, ReferencesAndBitmapLifetimes)
{
    TestWindow window(ZUBRect{0, 0, 100, 100});
    ASSERT_TRUE(window.open());
    View v(ZUBRect{0, 0, 20, 20}, 1, &window);

    // One forget releases a new context; after remember two are needed.
    v.view->getEngineView()->createOffscreenContext(10, 10)->forget();
    auto* counted =
        static_cast<CZUBOffscreenContextWrapper*>(v.view->getEngineView()->createOffscreenContext(10, 10));
    counted->remember();
    counted->forget();
    EXPECT_EQ(counted->getReferenceCount(), 1);
    counted->forget();

    // The bitmap outlives its context, and the context its bitmap.
    ZUBOffscreenContext* first = v.view->getEngineView()->createOffscreenContext(16, 8);
    ZUBBitmap* kept = first->getBitmap();
    first->forget();
    EXPECT_DOUBLE_EQ(kept->getWidth(), 16);
    EXPECT_DOUBLE_EQ(kept->getHeight(), 8);
    delete kept;
    ZUBOffscreenContext* second = v.view->getEngineView()->createOffscreenContext(16, 8);
    // The context keeps drawing after its bitmap has been deleted.
    delete second->getBitmap();
    second->beginDraw();
    second->drawRect(ZUBRect{0, 0, 4, 4}, kZUBDrawFilled);
    second->endDraw();
    second->forget();
}

TEST(Offscreen, CopyToAControlViewDuringItsDraw)
{
    TestWindow window(ZUBRect{0, 0, 100, 100});
    ASSERT_TRUE(window.open());
    View v(ZUBRect{0, 0, 40, 40}, 1, &window);
    Offscreen offscreen(v.view->getEngineView()->createOffscreenContext(10, 10));
    offscreen->beginDraw();
    offscreen->setFillColour(kBlue);
    offscreen->drawRect(ZUBRect{0, 0, 10, 10}, kZUBDrawFilled);
    offscreen->endDraw();

    Canvas canvas(40, 40);
    // Outside the view's draw call there is no surface, so this copies nothing.
    offscreen->copyTo(v.view, ZUBRect{20, 20, 30, 30}); // outside a draw: nothing
    v.control->onDraw = [&](ZUBDrawContext* ctx) { offscreen->copyTo(ctx, ZUBRect{20, 20, 30, 30}); };
    v.view->draw(canvas.context);
    // The 10 x 10 blue square lands on 20..30. Column 19 and the exclusive corner (30, 30) stay
    // empty.
    EXPECT_EQ(canvas.pixel(25, 25), kBlue);
    EXPECT_EQ(canvas.pixel(19, 25).alpha, 0);
    EXPECT_EQ(canvas.pixel(30, 30).alpha, 0);
}
