// Pictures drawn at zooms other than their own scale: filtered once per zoom into a kept copy,
// then copied on whole device pixels; film strips cell by cell; the copies' memory bound; and
// containers that leave out what an opaque child hides.

#include "ScaledImageCache.h"
#include "ToolkitTestSupport.h"

#include <cairo.h>

#include <cmath>

using namespace VSTGUI;
using zubtest::makePNG;
using zubtest::OpenFrame;
using zubtest::ProbeView;

namespace {

double gNow = 1000.0;

// The copies are process-wide: each test starts and ends without any, on a clock of its own.
class ScaledBitmapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(ScaledImageCache::copyCount(), 0u);
        gNow = 1000.0;
        ScaledImageCache::setClockForTesting([] { return gNow; });
    }
    void TearDown() override
    {
        ScaledImageCache::setClockForTesting(nullptr);
        ScaledImageCache::setBudgetForTesting(0);
        EXPECT_EQ(ScaledImageCache::copyCount(), 0u) << "a copy outlived its picture";
        EXPECT_EQ(ScaledImageCache::bytesInUse(), 0u);
    }
};

// A picture at scale 2 with detail in every pixel (so a shift or a wrong filter shows), alpha
// given by alphaAt.
template <class Alpha> SharedPointer<CBitmap> makePicture(int w, int h, Alpha&& alphaAt)
{
    const auto png = makePNG(w, h, [&](int x, int y) {
        return CColor(uint8_t(x * 7 + y), uint8_t(128 + 100 * std::sin(x * 0.4 + y * 0.3)), uint8_t(y * 5),
                      alphaAt(x, y));
    });
    auto image = CPlatformBitmap::createFromPNG(png.data(), png.size());
    image->setScaleFactor(2.0);
    return makeOwned<CBitmap>(image);
}

SharedPointer<CBitmap> makeOpaquePicture(int w, int h)
{
    return makePicture(w, h, [](int, int) { return uint8_t(255); });
}

// The bitmap's picture filtered by cairo straight into a surface of the context's size, with the
// picture's origin at device pixel (x, y): what drawing it used to cost at every draw.
SharedPointer<CPlatformBitmap> filteredDirectly(CBitmap* bitmap, double zoom, int width, int height, double x,
                                                double y)
{
    auto out = CPlatformBitmap::create(width, height);
    cairo_t* cr = cairo_create(out->getSurface());
    cairo_translate(cr, x, y);
    cairo_scale(cr, zoom / 2, zoom / 2);
    cairo_set_source_surface(cr, bitmap->getPlatformBitmap()->getSurface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(out->getSurface());
    return out;
}

int worstDifference(const CPlatformBitmap* a, const CPlatformBitmap* b, const CRect& area)
{
    int worst = 0;
    for (int y = int(area.top); y < int(area.bottom); ++y)
        for (int x = int(area.left); x < int(area.right); ++x) {
            const CColor p = a->getPixel(x, y), q = b->getPixel(x, y);
            worst = std::max({worst, std::abs(p.red - q.red), std::abs(p.green - q.green),
                              std::abs(p.blue - q.blue), std::abs(p.alpha - q.alpha)});
        }
    return worst;
}

const CPlatformBitmap* pixelsOf(const SharedPointer<COffscreenContext>& context)
{
    context->endDraw();
    return context->getBitmap()->getPlatformBitmap();
}

} // namespace

TEST_F(ScaledBitmapTest, EachZoomFiltersOnceAndLooksAsFilteringAtEveryDraw)
{
    // 40 x 30 layout pixels; zoom 2 is the picture's own scale.
    auto picture = makePicture(80, 60, [](int x, int) { return uint8_t(x < 70 ? 255 : 90); });
    struct Case
    {
        double zoom;
        size_t copies; // kept after drawing (an image with transparent pixels needs none at 2.0)
    };
    for (const Case c : {Case{0.7, 1}, Case{1.0, 1}, Case{1.25, 1}, Case{1.5, 1}, Case{2.0, 0}, Case{3.0, 1},
                         Case{4.0, 1}}) {
        SCOPED_TRACE(c.zoom);
        gNow += 60; // the copy of the previous zoom is no longer in use
        auto context = COffscreenContext::create(60, 40, c.zoom);
        picture->draw(context.get(), CRect(0, 0, 40, 30));
        const size_t bytes = ScaledImageCache::bytesInUse();
        EXPECT_EQ(ScaledImageCache::copyCount(), c.copies);
        context = COffscreenContext::create(60, 40, c.zoom);
        picture->draw(context.get(), CRect(0, 0, 40, 30)); // from the copy
        EXPECT_EQ(ScaledImageCache::copyCount(), c.copies);
        EXPECT_EQ(ScaledImageCache::bytesInUse(), bytes);

        const int w = int(std::ceil(60 * c.zoom)), h = int(std::ceil(40 * c.zoom));
        auto expected = filteredDirectly(picture.get(), c.zoom, w, h, 0, 0);
        // Inside the picture's edges: the copy pads the picture where filtering at every draw let
        // its edges fade into the transparent outside, so an opaque picture keeps opaque edges.
        // (Straight colours of the translucent pixels differ by the rounding of their alpha.)
        const CRect inside(1, 1, std::floor(40 * c.zoom) - 1, std::floor(30 * c.zoom) - 1);
        EXPECT_LE(worstDifference(pixelsOf(context), expected.get(), inside), 3);
        EXPECT_EQ(pixelsOf(context)->getPixel(0, 0).alpha, 255);
        EXPECT_EQ(pixelsOf(context)->getPixel(int(inside.right) + 1, 5).alpha, 0)
            << "drawn beyond the picture";
    }
}

TEST_F(ScaledBitmapTest, DrawsOnWholeDevicePixelsWhereverThePictureLies)
{
    auto picture = makeOpaquePicture(40, 40);
    // Layout (10.3, 4.5) at zoom 1.5 is device (15.45, 6.75): the picture starts at (15, 7), as
    // the edges of the clip do, and is copied, not spread over neighbouring pixels.
    auto context = COffscreenContext::create(50, 40, 1.5);
    picture->draw(context.get(), CRect(10.3, 4.5, 30.3, 24.5));
    auto expected = filteredDirectly(picture.get(), 1.5, 75, 60, 15, 7);
    EXPECT_LE(worstDifference(pixelsOf(context), expected.get(), CRect(15, 7, 45, 37)), 1);
    EXPECT_EQ(pixelsOf(context)->getPixel(14, 20).alpha, 0);
    EXPECT_EQ(pixelsOf(context)->getPixel(15, 20).alpha, 255);
    EXPECT_EQ(pixelsOf(context)->getPixel(20, 6).alpha, 0);
    EXPECT_EQ(pixelsOf(context)->getPixel(20, 7).alpha, 255);
}

TEST_F(ScaledBitmapTest, FilmStripCellsStartOnWholePixelsAndAreScaledOncePerZoom)
{
    // 3 x 4 cells of 55 x 55 layout pixels: 38.5 device pixels apart at 70 %, 137.5 at 250 %.
    // Every cell holds the same disc in its own colour; a knob turn must not move the disc.
    constexpr int kCell = 110, kColumns = 3, kRows = 4;
    const auto png = makePNG(kCell * kColumns, kCell * kRows, [](int x, int y) {
        const int cell = (x / kCell) * kRows + y / kCell;
        const double dx = x % kCell - 54.5, dy = y % kCell - 54.5;
        const double inside = std::clamp(40.0 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
        return CColor(uint8_t(20 * cell), 200, 90, uint8_t(255 * inside));
    });
    auto image = CPlatformBitmap::createFromPNG(png.data(), png.size());
    image->setScaleFactor(2.0);
    auto strip = makeOwned<CBitmap>(image);
    struct Case
    {
        double zoom;
        bool wholeStrip; // reduced: scaled at once; enlarged: each frame when first shown
    };
    for (const Case c : {Case{0.7, true}, Case{2.5, false}}) {
        SCOPED_TRACE(c.zoom);
        gNow += 60; // the copies of the previous zoom are no longer in use
        const auto drawCell = [&](int cell) {
            auto context = COffscreenContext::create(80, 80, c.zoom);
            // A knob at layout (13, 9): device (9.1, 6.3) at 70 %, (32.5, 22.5) at 250 %.
            strip->draw(context.get(), CRect(13, 9, 68, 64),
                        CPoint((cell / kRows) * 55, (cell % kRows) * 55));
            return context;
        };
        const SharedPointer<COffscreenContext> first = drawCell(0);
        const int reach = int(std::ceil(64 * c.zoom));
        for (int cell = 1; cell < kColumns * kRows; ++cell) {
            SCOPED_TRACE(cell);
            const SharedPointer<COffscreenContext> context = drawCell(cell);
            EXPECT_EQ(ScaledImageCache::copyCount(), c.wholeStrip ? 1u : size_t(cell) + 1);
            const CPlatformBitmap* out = pixelsOf(context);
            EXPECT_NEAR(out->getPixel(int(40 * c.zoom), int(36 * c.zoom)).red, 20 * cell, 1)
                << "the cell asked for";
            int worstAlpha = 0;
            for (int y = 0; y < reach; ++y)
                for (int x = 0; x < reach; ++x)
                    worstAlpha = std::max(worstAlpha, std::abs(out->getPixel(x, y).alpha -
                                                               pixelsOf(first)->getPixel(x, y).alpha));
            // (the filter's rounding differs by a level or two; half a pixel of movement would
            // change the disc's edge by a hundred)
            EXPECT_LE(worstAlpha, 3) << "the disc moved";
        }
        const size_t copies = ScaledImageCache::copyCount();
        drawCell(5); // shown before: copied
        EXPECT_EQ(ScaledImageCache::copyCount(), copies);
    }
}

TEST_F(ScaledBitmapTest, CopiesFollowTheZoomAndStayWithinTheBudget)
{
    auto a = makeOpaquePicture(200, 100);
    auto b = makeOpaquePicture(200, 100);
    auto drawAt = [](CBitmap* picture, double zoom) {
        auto context = COffscreenContext::create(100, 50, zoom);
        picture->draw(context.get(), CRect(0, 0, 100, 50));
        return context;
    };
    drawAt(a.get(), 1.5);
    EXPECT_EQ(ScaledImageCache::copyCount(), 1u);
    // Another window shows it at 125 % meanwhile: both copies are in use.
    gNow += 3;
    drawAt(a.get(), 1.25);
    EXPECT_EQ(ScaledImageCache::copyCount(), 2u);
    // The zoom changed for good: the old copy goes once it has not been drawn for a while.
    gNow += ScaledImageCache::kInUseSeconds + 1;
    drawAt(a.get(), 1.25);
    EXPECT_EQ(ScaledImageCache::copyCount(), 1u);
    const size_t oneCopy = ScaledImageCache::bytesInUse();
    EXPECT_EQ(oneCopy, size_t(125) * 63 * 4);

    // Room for one copy. B cannot push out A's copy while it is in use: it is drawn without one,
    // as well as with one.
    ScaledImageCache::setBudgetForTesting(oneCopy * 2 - 1);
    auto withoutCopy = drawAt(b.get(), 1.25);
    EXPECT_EQ(ScaledImageCache::copyCount(), 1u);
    gNow += ScaledImageCache::kInUseSeconds + 1;
    auto withCopy = drawAt(b.get(), 1.25);
    EXPECT_EQ(ScaledImageCache::copyCount(), 1u);
    EXPECT_EQ(ScaledImageCache::bytesInUse(), oneCopy);
    EXPECT_LE(worstDifference(pixelsOf(withoutCopy), pixelsOf(withCopy), CRect(0, 0, 124, 62)), 1);

    // A copy larger than half the budget is never made.
    ScaledImageCache::setBudgetForTesting(oneCopy * 2 - 8);
    gNow += ScaledImageCache::kInUseSeconds + 1;
    drawAt(a.get(), 1.25);
    EXPECT_EQ(ScaledImageCache::copyCount(), 1u);
    drawAt(a.get(), 1.26);
    EXPECT_EQ(ScaledImageCache::copyCount(), 1u);
}

TEST_F(ScaledBitmapTest, CopiesGoWithTheirPictureAndWhenItsPixelsChange)
{
    auto picture = makeOpaquePicture(40, 40);
    auto context = COffscreenContext::create(20, 20, 1.5);
    picture->draw(context.get(), CRect(0, 0, 20, 20));
    EXPECT_EQ(ScaledImageCache::copyCount(), 1u);
    EXPECT_TRUE(picture->isOpaque());

    // A transparent pixel written into the picture: the copy goes and so does its opacity.
    CBitmapPixelAccess* access = CBitmapPixelAccess::create(picture.get(), false);
    ASSERT_NE(access, nullptr);
    for (uint32_t y = 0; y < 40; ++y)
        for (uint32_t x = 0; x < 20; ++x) {
            access->setPosition(x, y);
            access->setColor(kTransparentCColor);
        }
    access->forget();
    EXPECT_EQ(ScaledImageCache::copyCount(), 0u);
    EXPECT_FALSE(picture->isOpaque());
    auto after = COffscreenContext::create(20, 20, 1.5);
    picture->draw(after.get(), CRect(0, 0, 20, 20));
    EXPECT_EQ(pixelsOf(after)->getPixel(3, 10).alpha, 0);
    EXPECT_EQ(pixelsOf(after)->getPixel(25, 10).alpha, 255);

    picture = nullptr; // the last reference: the picture goes, and its copy with it
    EXPECT_EQ(ScaledImageCache::copyCount(), 0u);
}

TEST_F(ScaledBitmapTest, ImagesThatAreDrawnIntoAreDrawnFromTheirOwnPixels)
{
    auto art = COffscreenContext::create(20, 20, 2.0);
    art->setFillColor(kRedCColor);
    art->drawRect(CRect(0, 0, 20, 20), kDrawFilled);
    art->endDraw();
    auto context = COffscreenContext::create(20, 20, 1.5);
    art->copyFrom(context.get(), CRect(0, 0, 20, 20));
    EXPECT_EQ(pixelsOf(context)->getPixel(10, 10), kRedCColor);
    EXPECT_FALSE(art->getBitmap()->isOpaque());

    art->setFillColor(kBlueCColor);
    art->drawRect(CRect(0, 0, 20, 20), kDrawFilled);
    art->copyFrom(context.get(), CRect(0, 0, 20, 20));
    EXPECT_EQ(pixelsOf(context)->getPixel(10, 10), kBlueCColor);
    EXPECT_EQ(ScaledImageCache::copyCount(), 0u);
}

TEST_F(ScaledBitmapTest, OpaqueCopiesStillBlendAtAnOpacity)
{
    auto picture = makeOpaquePicture(40, 40);
    auto context = COffscreenContext::create(20, 20, 1.5);
    context->setFillColor(kRedCColor);
    context->drawRect(CRect(0, 0, 20, 20), kDrawFilled);
    picture->draw(context.get(), CRect(0, 0, 20, 20), CPoint(), 0.5f);
    const CColor mixed = pixelsOf(context)->getPixel(2, 12);
    const CColor own = picture->getPlatformBitmap()->getPixel(2, 16);
    EXPECT_EQ(mixed.alpha, 255);
    EXPECT_NEAR(mixed.red, (255 + own.red) / 2, 3);
    EXPECT_NEAR(mixed.blue, own.blue / 2, 3);
}

namespace {

// A background whose draws are counted.
class CountingBitmap : public CBitmap
{
public:
    explicit CountingBitmap(const SharedPointer<CPlatformBitmap>& image) : CBitmap(image) {}
    void draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha) override
    {
        ++draws;
        CBitmap::draw(context, rect, offset, alpha);
    }
    int draws = 0;
};

} // namespace

TEST_F(ScaledBitmapTest, ContainersLeaveOutWhatAnOpaqueChildHides)
{
    // A face container over another child, both in a container with a background of its own,
    // the way the panel's faces lie in the window's root container.
    const auto picturePNG = [](int w, int h, uint8_t cornerAlpha) {
        return makePNG(w, h, [&](int x, int y) {
            return CColor(uint8_t(x), 90, uint8_t(y), x == 0 && y == 0 ? cornerAlpha : uint8_t(255));
        });
    };
    struct Case
    {
        const char* what;
        int pictureWidth;    // image pixels at scale 2 (the face is 100 x 60 layout pixels)
        uint8_t cornerAlpha; // of the face's picture
        CColor faceColour;   // the face's background colour
        float faceAlpha;     // the face's opacity
        bool faceVisible;
        CRect update; // what is redrawn (layout pixels of the root)
        bool hidden;  // the root's background and the child below are left out
    };
    const CColor none = kTransparentCColor;
    const CRect whole(0, 0, 100, 60);
    const Case cases[] = {
        {"opaque picture", 200, 255, none, 1.f, true, whole, true},
        {"opaque picture, part redrawn", 200, 255, none, 1.f, true, CRect(10, 10, 30, 25), true},
        {"opaque colour, no picture", 0, 255, kBlackCColor, 1.f, true, whole, true},
        {"one transparent pixel", 200, 0, none, 1.f, true, whole, false},
        {"picture narrower than the face", 180, 255, none, 1.f, true, whole, false},
        {"face half transparent", 200, 255, none, 0.5f, true, whole, false},
        {"face hidden", 200, 255, none, 1.f, false, whole, false},
        {"update beyond the face", 200, 255, none, 1.f, true, CRect(0, 0, 120, 60), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto rootPNG = picturePNG(240, 120, 255);
        auto rootImage = CPlatformBitmap::createFromPNG(rootPNG.data(), rootPNG.size());
        rootImage->setScaleFactor(2.0);
        auto rootBackground = makeOwned<CountingBitmap>(rootImage);
        {
            OpenFrame f(180, 90);
            f.frame->setZoom(1.5);
            auto* root = new CViewContainer(CRect(0, 0, 120, 60));
            root->setBackground(rootBackground.get());
            auto* below = new ProbeView(CRect(0, 0, 100, 60), kRedCColor);
            auto* face = new CViewContainer(whole);
            if (c.pictureWidth > 0) {
                const auto facePNG = picturePNG(c.pictureWidth, 120, c.cornerAlpha);
                auto faceImage = CPlatformBitmap::createFromPNG(facePNG.data(), facePNG.size());
                faceImage->setScaleFactor(2.0);
                face->setBackground(makeOwned<CBitmap>(faceImage).get());
            }
            face->setBackgroundColor(c.faceColour);
            face->setAlphaValue(c.faceAlpha);
            face->setVisible(c.faceVisible);
            auto* onTop = new ProbeView(CRect(40, 20, 60, 40), kBlueCColor);
            face->addView(onTop);
            root->addView(below);
            root->addView(face);
            f.frame->addView(root);
            f.window->redraw();
            rootBackground->draws = 0;
            below->drawCount = 0;
            onTop->drawCount = 0;

            root->invalidRect(c.update);
            ASSERT_EQ(f.window->redraw(), 1);
            EXPECT_EQ(rootBackground->draws == 0, c.hidden);
            EXPECT_EQ(below->drawCount == 0, c.hidden);
            if (c.faceVisible) {
                EXPECT_EQ(onTop->drawCount, c.update.rectOverlap(onTop->getViewSize()) ? 1 : 0);
            }
            if (c.hidden) {
                EXPECT_EQ(f.window->getPixel(20, 20).alpha, 255) << "nothing shows through";
            }
        }
    }
}
