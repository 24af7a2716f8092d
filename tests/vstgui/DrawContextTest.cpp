/*
 * Draws into small offscreen surfaces and reads the pixels back to check the draw context:
 * rectangle styles, lines, points, ellipses, arcs, polygons, draw mode, clipping, transforms, and
 * text laid out through the font system. Canvas gives most tests a known starting state. inkOf
 * reduces an image to the bounding box of its clearly inked pixels, which the text tests compare
 * with expected edges, baselines and centres. The font tests rely on project font files replacing
 * named families, so expected string widths are worked out from those fonts' advance widths.
 */
#include "ToolkitTestSupport.h"

#include "FontSystem.h"

#include <cmath>

using namespace VSTGUI;
using zubtest::describe;
using zubtest::pixelOf;

namespace {

// A 40 x 40 offscreen context at scale 1, aliased, with known colours and a 1-pixel line.
struct Canvas
{
    // Created before the constructor body runs, so the body can set the context up.
    SharedPointer<COffscreenContext> context = COffscreenContext::create(40, 40, 1.0);

    Canvas()
    {
        // With aliasing, shape edges are either fully painted or empty, so the exact-colour checks
        // never meet partly covered pixels.
        context->setDrawMode(kAliasing);
        context->setFillColor(kRedCColor);
        context->setFrameColor(kBlueCColor);
        context->setLineWidth(1);
    }
    CColor at(int x, int y) const { return pixelOf(context->getBitmap()->getPlatformBitmap(), x, y); }
    // Empty means fully transparent, whatever the colour channels hold.
    bool empty(int x, int y) const { return at(x, y).alpha == 0; }
};

// Columns and rows of the pixels that have ink (alpha above 64) in an image.
struct InkBox
{
    // The box starts inverted, so the first inked pixel sets all four edges. right stays -1 when
    // nothing is inked, and any() tests for that.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool any() const { return right >= 0; }
};

// Scans every device pixel of the image, so the box is in device pixels.
InkBox inkOf(const CPlatformBitmap* image)
{
    InkBox box;
    for (int y = 0; y < image->getPixelHeight(); ++y)
        for (int x = 0; x < image->getPixelWidth(); ++x)
            if (pixelOf(image, x, y).alpha > 64) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

} // namespace

TEST(DrawContextTest, RectangleStyles)
{
    struct Case
    {
        int32_t style;
        CColor edge;
        CColor inside;
    };
    // Stroked gives a blue outline around a transparent inside, filled paints all of it red, and
    // both give a blue outline around red. 3 and -1 are not known styles and must draw nothing.
    const Case cases[] = {
        {kDrawStroked, kBlueCColor, kTransparentCColor},  {kDrawFilled, kRedCColor, kRedCColor},
        {kDrawFilledAndStroked, kBlueCColor, kRedCColor}, {3, kTransparentCColor, kTransparentCColor},
        {-1, kTransparentCColor, kTransparentCColor},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        canvas.context->drawRect(CRect(10, 10, 20, 20), c.style);
        // Maps any fully transparent pixel to kTransparentCColor, so a cleared pixel compares
        // equal whatever its channels hold.
        const auto at = [&](int x, int y) {
            return canvas.at(x, y).alpha == 0 ? kTransparentCColor : canvas.at(x, y);
        };
        // For the rectangle 10..20 with a 1-pixel line, the outline falls on columns 10 and 19 and
        // row 10, inside the exclusive right and bottom edges.
        EXPECT_EQ(at(10, 15), c.edge) << "style " << c.style << " left edge " << describe(canvas.at(10, 15));
        EXPECT_EQ(at(19, 15), c.edge) << "style " << c.style << " right edge";
        EXPECT_EQ(at(15, 10), c.edge) << "style " << c.style << " top edge";
        EXPECT_EQ(at(15, 15), c.inside) << "style " << c.style << " inside";
        // Nothing outside the rectangle: the outline lies inside it.
        EXPECT_TRUE(canvas.empty(9, 15) && canvas.empty(20, 15) && canvas.empty(15, 20))
            << "style " << c.style;
    }
}

TEST(DrawContextTest, ShapesLinesAndPoints)
{
    Canvas canvas;
    canvas.context->drawLine(CPoint(5, 30), CPoint(35, 30));
    // The 1-pixel horizontal line at y = 30 fills row 30 only, not the rows on either side.
    EXPECT_EQ(canvas.at(20, 30), kBlueCColor);
    EXPECT_TRUE(canvas.empty(20, 29) && canvas.empty(20, 31));

    canvas.context->drawPoint(CPoint(3.7, 2.2), kGreenCColor);
    // A point lands only in the pixel that contains it: (3.7, 2.2) lands in (3, 2).
    EXPECT_EQ(canvas.at(3, 2), kGreenCColor);
    EXPECT_TRUE(canvas.empty(4, 2) && canvas.empty(3, 3));

    Canvas ellipse;
    ellipse.context->drawEllipse(CRect(0, 0, 40, 20), kDrawFilled);
    EXPECT_EQ(ellipse.at(20, 10), kRedCColor);
    // The corners of the bounding rectangle lie outside the ellipse, and y = 25 is below it.
    EXPECT_TRUE(ellipse.empty(1, 1) && ellipse.empty(38, 18));
    EXPECT_TRUE(ellipse.empty(20, 25));

    // A quarter pie from 0 to 90 degrees: clockwise from 3 o'clock, the lower right quarter.
    Canvas arc;
    arc.context->drawArc(CRect(0, 0, 40, 40), 0.f, 90.f, kDrawFilled);
    // (28, 28) is below and right of the centre (20, 20), while the other three quadrants stay
    // empty.
    EXPECT_EQ(arc.at(28, 28), kRedCColor);
    EXPECT_TRUE(arc.empty(12, 12) && arc.empty(28, 12) && arc.empty(12, 28));

    Canvas polygon;
    polygon.context->drawPolygon({CPoint(0, 0), CPoint(40, 0), CPoint(0, 40)}, kDrawFilled);
    EXPECT_EQ(polygon.at(5, 5), kRedCColor);
    // (35, 35) lies beyond the diagonal from (40, 0) to (0, 40).
    EXPECT_TRUE(polygon.empty(35, 35));
    polygon.context->drawPolygon({CPoint(0, 0)}, kDrawFilled); // a single point draws nothing
    polygon.context->drawPolygon({}, kDrawFilled);
    EXPECT_TRUE(polygon.empty(35, 35));
}

TEST(DrawContextTest, DrawModeDecidesWhetherEdgesAreSmoothed)
{
    // Counts pixels whose alpha is neither 0 nor 255, which are the partly covered edge pixels.
    const auto partialPixels = [](int32_t mode) {
        Canvas canvas;
        canvas.context->setDrawMode(mode);
        canvas.context->drawEllipse(CRect(2, 2, 38, 38), kDrawFilled);
        int partial = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                partial += canvas.at(x, y).alpha != 0 && canvas.at(x, y).alpha != 255;
        return partial;
    };
    EXPECT_EQ(partialPixels(kAliasing), 0);
    // With smoothing on, an ellipse this size must give more than 20 partly covered pixels;
    // aliasing gives none.
    EXPECT_GT(partialPixels(kAntiAliasing), 20);
}

TEST(DrawContextTest, ClipRectLimitsDrawingUntilReset)
{
    Canvas canvas;
    canvas.context->setClipRect(CRect(0, 0, 10, 10));
    CRect clip;
    EXPECT_EQ(canvas.context->getClipRect(clip), CRect(0, 0, 10, 10));
    canvas.context->drawRect(CRect(0, 0, 40, 40), kDrawFilled);
    EXPECT_EQ(canvas.at(5, 5), kRedCColor);
    EXPECT_TRUE(canvas.empty(15, 15));

    // A clip is never larger than the surface.
    canvas.context->setClipRect(CRect(-100, -100, 100, 100));
    EXPECT_EQ(canvas.context->getClipRect(clip), CRect(0, 0, 40, 40));
    canvas.context->setClipRect(CRect(30, 30, 10, 10)); // inverted: normalised
    EXPECT_EQ(canvas.context->getClipRect(clip), CRect(10, 10, 30, 30));
    // After the reset, the whole surface can be drawn again.
    canvas.context->resetClipRect();
    canvas.context->drawRect(CRect(0, 0, 40, 40), kDrawFilled);
    EXPECT_EQ(canvas.at(35, 35), kRedCColor);

    // clearRect sets the left half back to transparent rather than painting over it.
    canvas.context->clearRect(CRect(0, 0, 20, 40));
    EXPECT_TRUE(canvas.empty(5, 5));
    EXPECT_EQ(canvas.at(25, 5), kRedCColor);
}

TEST(DrawContextTest, TransformsMoveAndScaleDrawingAndClipping)
{
    Canvas canvas;
    canvas.context->pushTransform(CGraphicsTransform::translation(10, 5));
    canvas.context->pushTransform(CGraphicsTransform::scaling(2, 2));
    canvas.context->drawRect(CRect(0, 0, 5, 5), kDrawFilled); // device (10, 5)-(20, 15)
    CRect clip;
    // The clip is given in the current user space. Device columns 0..40 map back through translate
    // (10, 5) and scale 2 to (0 - 10) / 2 = -5 .. (40 - 10) / 2 = 15. Rows map to (0 - 5) / 2 =
    // -2.5 .. (40 - 5) / 2 = 17.5.
    EXPECT_EQ(canvas.context->getClipRect(clip), CRect(-5, -2.5, 15, 17.5));
    canvas.context->popTransform();
    canvas.context->popTransform();
    // Once both transforms are popped, reads are in device pixels again, and the square covers
    // 10..19 by 5..14.
    EXPECT_EQ(canvas.at(10, 5), kRedCColor);
    EXPECT_EQ(canvas.at(19, 14), kRedCColor);
    EXPECT_TRUE(canvas.empty(20, 14) && canvas.empty(9, 5));
}

TEST(FontTest, ProjectFontsReplaceTheNamedFamilies)
{
    struct Case
    {
        const char* family;
        int32_t style;
        const char* file;
    };
    // Bold italic and an unknown family are included; an unknown name falls back to the regular
    // sans file.
    const Case cases[] = {
        {"Arial", kNormalFace, "LiberationSans-Regular.ttf"},
        {"Arial", kBoldFace, "LiberationSans-Bold.ttf"},
        {"Arial", kBoldFace | kItalicFace, "LiberationSans-BoldItalic.ttf"},
        {"Comic Sans MS", kNormalFace, "ComicNeue-Regular.otf"},
        {"No Such Family", kNormalFace, "LiberationSans-Regular.ttf"},
    };
    for (const Case& c : cases) {
        FontSystem::Face* face = FontSystem::resolve(c.family, c.style);
        ASSERT_NE(face, nullptr) << c.family;
        const std::string file = FontSystem::getFaceFile(face);
        // Only the file name after the last '/' is compared, so the check does not depend on where
        // the fonts are installed.
        EXPECT_EQ(file.substr(file.rfind('/') + 1), c.file) << c.family << " style " << c.style;
    }
    // An empty or null family resolves to no face.
    EXPECT_EQ(FontSystem::resolve("", 0), nullptr);
    EXPECT_EQ(FontSystem::resolve(nullptr, 0), nullptr);
}

TEST(FontTest, StringWidthFollowsTheFontAndIsMinusOneWithoutOne)
{
    // Fonts first: the context holds references to them until it goes.
    CFontDesc arial12("Arial", 12);
    CFontDesc unnamed("", 12);
    CFontDesc sizeless("Arial", 0);
    Canvas canvas;
    // Liberation Sans has the advance widths of Arial: "Hello" is 4667 / 2048 em.
    canvas.context->setFont(&arial12);
    // 4667 / 2048 * 12 is about 27.35 layout pixels.
    EXPECT_NEAR(canvas.context->getStringWidth("Hello"), 4667.0 / 2048.0 * 12.0, 0.01);
    EXPECT_EQ(canvas.context->getStringWidth(""), 0);

    // Size 0 and style -1 keep the font's own; a size given overrides it.
    canvas.context->setFont(&arial12, 0, -1);
    EXPECT_EQ(canvas.context->getFontSize(), 12);
    canvas.context->setFont(&arial12, 24);
    // Doubling the size to 24 doubles the width to about 54.69.
    EXPECT_NEAR(canvas.context->getStringWidth("Hello"), 4667.0 / 2048.0 * 24.0, 0.01);

    // Zoom does not change widths in layout pixels.
    canvas.context->pushTransform(CGraphicsTransform::scaling(1.7, 1.7));
    EXPECT_NEAR(canvas.context->getStringWidth("Hello"), 4667.0 / 2048.0 * 24.0, 0.01);
    canvas.context->popTransform();

    // A null font, an empty name and size 0 each leave the context without a usable font, so width
    // reports -1.
    const CFontDesc* unusable[] = {nullptr, &unnamed, &sizeless};
    for (const CFontDesc* font : unusable) {
        canvas.context->setFont(font);
        EXPECT_EQ(canvas.context->getStringWidth("Hello"), -1);
    }
}

TEST(FontTest, NewContextStartsWithTheDefaultFont)
{
    Canvas canvas;
    ASSERT_NE(canvas.context->getFont(), nullptr);
    EXPECT_STREQ(canvas.context->getFont()->getName(), "Arial");
    // Without setFont the context already measures text, so the default font is usable as well as
    // named.
    EXPECT_GT(canvas.context->getStringWidth("x"), 0);
}

TEST(FontTest, TextInARectangleIsCentredVerticallyAndAligned)
{
    CFontDesc font("Arial", 16);
    struct Case
    {
        int32_t align;
        int expectedLeft;  // -1: not checked
        int expectedRight; // -1: not checked
    };
    // In a 100-wide rectangle, left alignment must put ink within 2 pixels of column 0, and right
    // alignment within 2 of column 99. 7 is no known alignment and must place text exactly as
    // centring does, so the centre case runs first and records its box.
    const Case cases[] = {{kLeftText, 0, -1}, {kRightText, -1, 99}, {kCenterText, -1, -1}, {7, -1, -1}};
    int centreLeft = 0, centreRight = 0;
    for (const Case& c : cases) {
        auto ctx = COffscreenContext::create(100, 40, 1.0);
        ctx->setFont(&font);
        ctx->setFontColor(kWhiteCColor);
        ctx->drawString("HH", CRect(0, 0, 100, 40), c.align);
        const InkBox ink = inkOf(ctx->getBitmap()->getPlatformBitmap());
        ASSERT_TRUE(ink.any()) << c.align;
        if (c.expectedLeft >= 0) {
            EXPECT_LE(std::abs(ink.left - c.expectedLeft), 2) << "align " << c.align;
        }
        if (c.expectedRight >= 0) {
            EXPECT_LE(std::abs(ink.right - c.expectedRight), 2) << "align " << c.align;
        }
        if (c.align == kCenterText) {
            centreLeft = ink.left;
            centreRight = ink.right;
            // Centred ink has left + right near 99, the sum for a box symmetric about the middle
            // of columns 0..99.
            EXPECT_LE(std::abs((ink.left + ink.right) - 99), 3);
        }
        if (c.align == 7) { // any other alignment centres
            EXPECT_EQ(ink.left, centreLeft);
            EXPECT_EQ(ink.right, centreRight);
        }
        // The ascent/descent box is centred: capitals sit a little below the middle.
        EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 20.0, 2.5) << c.align;
    }
}

TEST(FontTest, TextAtAPointSitsOnItsBaseline)
{
    CFontDesc font("Arial", 20);
    auto ctx = COffscreenContext::create(100, 40, 1.0);
    ctx->setFont(&font);
    ctx->drawString("H", CPoint(10, 30));
    const InkBox ink = inkOf(ctx->getBitmap()->getPlatformBitmap());
    ASSERT_TRUE(ink.any());
    // With the baseline at y = 30, the bottom of "H" is row 29, the last row above it.
    EXPECT_EQ(ink.bottom, 29);
    EXPECT_NEAR(ink.left, 11, 1.5);
    // Cap height of Arial is 0.716 em.
    EXPECT_NEAR(30 - ink.top, 0.716 * 20, 1.5);
}

TEST(FontTest, TextIsClippedToItsRectangle)
{
    CFontDesc font("Arial", 20);
    auto ctx = COffscreenContext::create(100, 40, 1.0);
    ctx->setFont(&font);
    // Eight W's at size 20 are far wider than the 40-pixel rectangle, yet with left alignment the
    // ink must stay within columns 20 to 59.
    ctx->drawString("WWWWWWWW", CRect(20, 0, 60, 40), kLeftText);
    const InkBox ink = inkOf(ctx->getBitmap()->getPlatformBitmap());
    EXPECT_GE(ink.left, 20);
    EXPECT_LE(ink.right, 59);
}

TEST(DrawContextTest, UnusableGeometryDrawsNothingAndLeavesTheContextWorking)
{
    Canvas canvas;
    // An infinite font size cannot be measured, so width is -1 and drawing the string paints
    // nothing.
    CFontDesc infinite("Arial", INFINITY);
    const double inf = INFINITY;
    // Each call gets a NaN or infinite coordinate, angle, line width or font size, and none of
    // them may paint a pixel.
    canvas.context->drawRect(CRect(NAN, 0, 10, 10), kDrawFilled);
    canvas.context->drawRect(CRect(0, 0, inf, 10), kDrawFilled);
    canvas.context->drawLine(CPoint(0, NAN), CPoint(10, 10));
    canvas.context->drawPolygon({CPoint(0, 0), CPoint(inf, 5), CPoint(3, 9)}, kDrawFilled);
    canvas.context->drawArc(CRect(0, 0, 10, 10), NAN, 90.f, kDrawFilled);
    canvas.context->drawPoint(CPoint(-inf, 3), kRedCColor);
    canvas.context->setLineWidth(NAN);
    canvas.context->setFont(&infinite);
    EXPECT_EQ(canvas.context->getStringWidth("x"), -1);
    canvas.context->drawString("x", CRect(0, 0, 40, 40));
    // A zero scale collapses everything to a point, so a rectangle drawn through it must leave no
    // ink.
    canvas.context->pushTransform(CGraphicsTransform::scaling(0, 0));
    canvas.context->drawRect(CRect(0, 0, 10, 10), kDrawFilled);
    canvas.context->popTransform();
    // Every pixel of the 40 x 40 canvas is checked, with ASSERT so the first inked pixel ends the
    // test.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_TRUE(canvas.empty(x, y)) << x << "," << y;
    // The context still draws.
    canvas.context->drawRect(CRect(0, 0, 10, 10), kDrawStroked);
    EXPECT_EQ(canvas.at(0, 5), kBlueCColor) << "line width 1 kept";
    canvas.context->setFont(nullptr);
}
