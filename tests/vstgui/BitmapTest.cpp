/*
 * Checks the toolkit's bitmap layer against images built in memory by makePNG. It covers decoding
 * from a buffer or from a reader that hands out small pieces, refusing bad input, and encoding
 * through a caller's writer and decoding the result again. A CBitmap holds one or more
 * CPlatformBitmap images, and an image's scale factor divides its pixel size into layout size. The
 * tests follow that rule through drawing, picking an image for a device scale, and pixel access.
 * Offscreen contexts give surfaces to draw into and read back with pixelOf, and no state is shared
 * between tests.
 */
#include "ToolkitTestSupport.h"

#include <algorithm>
#include <cstring>

using namespace VSTGUI;
using zubtest::makePNG;
using zubtest::pixelOf;

namespace {

// Left half red, right half blue.
std::vector<uint8_t> halvesPNG(int w, int h)
{
    // For w = 40, columns 0 to 19 are red and 20 to 39 blue; with an odd width the extra middle
    // column is blue.
    return makePNG(w, h, [w](int x, int) { return x < w / 2 ? kRedCColor : kBlueCColor; });
}

} // namespace

TEST(BitmapTest, DecodesPNGFromMemoryKeepingEveryPixel)
{
    // One pixel each at alpha 255, 128, 0 and 255 again, so the decoder must keep alpha per pixel,
    // not per image.
    const CColor colours[] = {CColor(255, 0, 0, 255), CColor(0, 255, 0, 128), CColor(10, 20, 30, 0),
                              CColor(200, 100, 50, 255)};
    const auto png = makePNG(4, 1, [&](int x, int) { return colours[x]; });
    auto image = CPlatformBitmap::createFromPNG(png.data(), png.size());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getPixelWidth(), 4);
    EXPECT_EQ(image->getPixelHeight(), 1);
    EXPECT_EQ(pixelOf(image.get(), 0, 0), colours[0]);
    EXPECT_EQ(pixelOf(image.get(), 1, 0).alpha, 128);
    // The green of the half-transparent pixel may differ by up to 2 after decoding and reading
    // back, unlike the opaque pixels, which must match exactly.
    EXPECT_NEAR(pixelOf(image.get(), 1, 0).green, 255, 2);
    // At alpha 0 only alpha is compared, because the colour channels of a fully transparent pixel
    // are not expected to survive.
    EXPECT_EQ(pixelOf(image.get(), 2, 0).alpha, 0);
    EXPECT_EQ(pixelOf(image.get(), 3, 0), colours[3]);
}

TEST(BitmapTest, BadInputGivesNoImage)
{
    const auto png = halvesPNG(8, 8);
    const std::vector<uint8_t> garbage(200, 0x5a);
    // The image data no longer matches its checksum.
    std::vector<uint8_t> corrupt = png;
    // Subtracting one from std::end drops the literal's terminating NUL, so only the four
    // chunk-type letters are searched for and idat points at the 'I'.
    const auto idat = std::search(corrupt.begin(), corrupt.end(), std::begin("IDAT"), std::end("IDAT") - 1);
    ASSERT_NE(idat, corrupt.end());
    // Index 6 is two bytes past the four type letters, inside the chunk's data and not its length
    // or type fields.
    idat[6] ^= 0xff;
    struct Case
    {
        const char* name;
        const void* data;
        size_t size;
    };
    // The name goes into the failure message. The null case has a non-zero size, so the pointer
    // itself must be refused. The signature-only case is the first 8 bytes, which hold the PNG
    // signature and no chunk.
    const Case cases[] = {
        {"null", nullptr, 10},
        {"empty", png.data(), 0},
        {"garbage", garbage.data(), garbage.size()},
        {"signature only", png.data(), 8},
        {"truncated", png.data(), png.size() / 2},
        {"corrupt", corrupt.data(), corrupt.size()},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(CPlatformBitmap::createFromPNG(c.data, c.size)) << c.name;
    // A stream with neither a reader nor a closure must also give no image.
    EXPECT_FALSE(CPlatformBitmap::createFromPNGStream(nullptr, nullptr));
}

TEST(BitmapTest, DecodesFromAStreamReadInSmallPieces)
{
    const auto png = halvesPNG(6, 6);
    struct Reader
    {
        const std::vector<uint8_t>* bytes;
        size_t pos = 0;
        size_t limit;
    };
    // Returns at most 3 bytes per call and stops at limit, so the decoder has to go on across many
    // short reads. Once pos reaches limit it returns 0, which marks the end of the stream.
    const auto read = [](void* closure, uint8_t* out, size_t length) -> size_t {
        auto* r = static_cast<Reader*>(closure);
        const size_t n = std::min({length, size_t(3), r->limit - r->pos});
        std::memcpy(out, r->bytes->data() + r->pos, n);
        r->pos += n;
        return n;
    };
    Reader whole{&png, 0, png.size()};
    auto image = CPlatformBitmap::createFromPNGStream(read, &whole);
    ASSERT_TRUE(image);
    // Pixel (5, 5) lies in the right half of a 6-wide image, so it is blue.
    EXPECT_EQ(pixelOf(image.get(), 5, 5), kBlueCColor);
    // Cutting 20 bytes removes the final chunk and the tail of the one before it, so a read
    // returns 0 before the image is complete.
    Reader cut{&png, 0, png.size() - 20}; // the stream ends early
    EXPECT_FALSE(CPlatformBitmap::createFromPNGStream(read, &cut));
}

// The encoder hands its bytes to a writer of the caller's (a file the caller writes durably):
// they decode to the same pixels, and a writer that fails ends the encoding with a failure.
TEST(BitmapTest, EncodesPNGIntoAWriterAndStopsWhenItFails)
{
    const auto png = halvesPNG(6, 4);
    auto image = CPlatformBitmap::createFromPNG(png.data(), png.size());
    ASSERT_TRUE(image);
    struct Writer
    {
        std::vector<uint8_t> bytes;
        size_t room;
        int calls = 0;
    };
    // Appends each piece while the total stays within room. It returns false for the first piece
    // that would not fit and leaves bytes as they were.
    const auto write = [](void* closure, const uint8_t* data, size_t length) {
        auto* w = static_cast<Writer*>(closure);
        ++w->calls;
        if (length > w->room - w->bytes.size())
            return false;
        w->bytes.insert(w->bytes.end(), data, data + length);
        return true;
    };
    // One MiB of room, far more than a 6 x 4 image needs, so no write is refused.
    Writer whole{{}, size_t(1) << 20};
    ASSERT_TRUE(image->writePNG(write, &whole));
    auto decoded = CPlatformBitmap::createFromPNG(whole.bytes.data(), whole.bytes.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->getPixelWidth(), 6);
    EXPECT_EQ(decoded->getPixelHeight(), 4);
    // Each pixel of the round trip is compared with the source image, so any colour or alpha the
    // encoder changed shows at its own coordinates.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(pixelOf(decoded.get(), x, y), pixelOf(image.get(), x, y)) << x << "," << y;

    Writer full{{}, 20}; // room for the signature, not for the image
    // Early writes fit in the 20 bytes but a later one does not, and writePNG must report that as
    // false.
    EXPECT_FALSE(image->writePNG(write, &full));
    // A null writer is refused outright.
    EXPECT_FALSE(image->writePNG(nullptr, nullptr));
}

TEST(BitmapTest, ScaleFactorHalvesTheReportedSize)
{
    const auto png = halvesPNG(40, 20);
    // A bitmap made from an integer resource description alone has no image yet, so its width is 0
    // until one is added.
    auto bitmap = makeOwned<CBitmap>(CResourceDescription(12100));
    EXPECT_EQ(bitmap->getWidth(), 0);
    EXPECT_EQ(bitmap->getResourceDescription().type, CResourceDescription::kIntegerType);
    EXPECT_EQ(bitmap->getResourceDescription().id, 12100);
    auto image = CPlatformBitmap::createFromPNG(png.data(), png.size());
    // Only the positive factor is taken: 0 and -2 leave it at 2, so the 40 x 20 image reports 40 /
    // 2 = 20 by 20 / 2 = 10.
    image->setScaleFactor(2.0);
    image->setScaleFactor(0.0); // ignored
    image->setScaleFactor(-2.0);
    ASSERT_TRUE(bitmap->addBitmap(image));
    EXPECT_FALSE(bitmap->addBitmap(nullptr));
    EXPECT_EQ(bitmap->getWidth(), 20);
    EXPECT_EQ(bitmap->getHeight(), 10);

    // An empty image: transparent, of the size asked for.
    auto empty = makeOwned<CBitmap>(CPlatformBitmap::create(400, 350));
    // 400 x 350 device pixels at scale 2 give 200 x 175 layout pixels. The far corner (399, 349)
    // is still inside the image and transparent.
    empty->getPlatformBitmap()->setScaleFactor(2.0);
    EXPECT_EQ(empty->getWidth(), 200);
    EXPECT_EQ(empty->getHeight(), 175);
    EXPECT_EQ(pixelOf(empty->getPlatformBitmap(), 399, 349).alpha, 0);
    // A zero dimension is refused, and so is a width of 40000.
    EXPECT_FALSE(CPlatformBitmap::create(0, 10));
    EXPECT_FALSE(CPlatformBitmap::create(40000, 10));
}

TEST(BitmapTest, DrawsFromAnOffsetClippedAtAnOpacityAndScale)
{
    const auto png = halvesPNG(40, 40); // 20 x 20 layout pixels at scale 2
    auto image = CPlatformBitmap::createFromPNG(png.data(), png.size());
    image->setScaleFactor(2.0);
    auto bitmap = makeOwned<CBitmap>(image);

    // At one device pixel per layout pixel the picture is reduced.
    auto ctx = COffscreenContext::create(30, 30, 1.0);
    // The 20 x 20 layout rectangle covers 20 x 20 device pixels at scale 1, so the 40-pixel image
    // is halved: red in columns 0 to 9, blue in 10 to 19, and nothing from 20 on.
    bitmap->draw(ctx.get(), CRect(0, 0, 20, 20));
    const CPlatformBitmap* out = ctx->getBitmap()->getPlatformBitmap();
    EXPECT_EQ(pixelOf(out, 5, 10), kRedCColor);
    EXPECT_EQ(pixelOf(out, 15, 10), kBlueCColor);
    EXPECT_EQ(pixelOf(out, 25, 10).alpha, 0);

    // At two device pixels per layout pixel it is copied pixel for pixel.
    auto sharp = COffscreenContext::create(20, 20, 2.0);
    // At scale 2 the rectangle is 40 device pixels wide, the same as the image, so the red/blue
    // boundary stays exactly between columns 19 and 20.
    bitmap->draw(sharp.get(), CRect(0, 0, 20, 20));
    const CPlatformBitmap* outSharp = sharp->getBitmap()->getPlatformBitmap();
    EXPECT_EQ(pixelOf(outSharp, 19, 7), kRedCColor);
    EXPECT_EQ(pixelOf(outSharp, 20, 7), kBlueCColor);

    // From the offset (10, 0), only into the destination rectangle, at half opacity.
    auto part = COffscreenContext::create(30, 30, 1.0);
    // The source offset (10, 0) in layout pixels starts the drawing in the image's blue half, and
    // the rectangle 5..15 by 5..25 limits it. Opacity 0.5 takes alpha from 255 to about 128.
    bitmap->draw(part.get(), CRect(5, 5, 15, 25), CPoint(10, 0), 0.5f);
    const CPlatformBitmap* outPart = part->getBitmap()->getPlatformBitmap();
    EXPECT_EQ(pixelOf(outPart, 10, 10).blue, 255);
    EXPECT_NEAR(pixelOf(outPart, 10, 10).alpha, 128, 1);
    // Column 4, column 15 and row 25 lie just outside the destination rectangle, whose right and
    // bottom edges are exclusive.
    EXPECT_EQ(pixelOf(outPart, 4, 10).alpha, 0);
    EXPECT_EQ(pixelOf(outPart, 15, 10).alpha, 0);
    EXPECT_EQ(pixelOf(outPart, 10, 25).alpha, 0);

    // Drawing leaves the context's clip as it was.
    CRect clip;
    // getClipRect fills its argument and returns it, so the full 30 x 30 surface shows that draw
    // did not leave its destination rectangle as the clip.
    EXPECT_EQ(part->getClipRect(clip), CRect(0, 0, 30, 30));

    // A bitmap without image draws nothing.
    auto none = makeOwned<CBitmap>();
    // (25, 25) was outside the earlier draw, so it stays transparent only if the bitmap without an
    // image painted nothing.
    none->draw(part.get(), CRect(0, 0, 30, 30));
    EXPECT_EQ(pixelOf(outPart, 25, 25).alpha, 0);
}

TEST(BitmapTest, PicksTheImageThatSuitsTheDeviceScale)
{
    auto bitmap = makeOwned<CBitmap>();
    auto low = CPlatformBitmap::create(10, 10);
    auto high = CPlatformBitmap::create(20, 20);
    high->setScaleFactor(2.0);
    bitmap->addBitmap(low);
    bitmap->addBitmap(high);
    // Scale 1.0 picks the scale-1 image, while 1.5 and 4.0 pick the scale-2 one. getPlatformBitmap
    // returns low, the image added first.
    EXPECT_EQ(bitmap->getBestPlatformBitmapForScaleFactor(1.0), low.get());
    EXPECT_EQ(bitmap->getBestPlatformBitmapForScaleFactor(1.5), high.get());
    EXPECT_EQ(bitmap->getBestPlatformBitmapForScaleFactor(4.0), high.get());
    EXPECT_EQ(bitmap->getPlatformBitmap(), low.get());
}

TEST(PixelAccessTest, WalksDevicePixelsWithinBounds)
{
    auto bitmap = makeOwned<CBitmap>(CPlatformBitmap::create(240, 240));
    bitmap->getPlatformBitmap()->setScaleFactor(2.0);
    // Pixel access works in device pixels: the image reports width 240 although its layout width
    // at scale 2 is 120.
    CBitmapPixelAccess* access = CBitmapPixelAccess::create(bitmap.get());
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->getBitmapWidth(), 240u);

    EXPECT_TRUE(access->setPosition(239, 239));
    // next fails at the last pixel of the last row rather than moving past it.
    EXPECT_FALSE(access->next()) << "last pixel";
    EXPECT_FALSE(access->setPosition(240, 0));
    EXPECT_FALSE(access->setPosition(0, 240));
    // Positions past either edge are refused, including the largest uint32_t values.
    EXPECT_FALSE(access->setPosition(UINT32_MAX, UINT32_MAX));
    EXPECT_EQ(access->getX(), 239u) << "a failed move keeps the position";
    EXPECT_EQ(access->getY(), 239u);

    ASSERT_TRUE(access->setPosition(239, 0));
    // Moving past the end of a row goes to column 0 of the next row, and previous goes back to the
    // end of the row above; at (0, 0) previous fails.
    EXPECT_TRUE(access->next());
    EXPECT_EQ(access->getX(), 0u);
    EXPECT_EQ(access->getY(), 1u);
    EXPECT_TRUE(access->previous());
    EXPECT_EQ(access->getX(), 239u);
    EXPECT_EQ(access->getY(), 0u);
    ASSERT_TRUE(access->setPosition(0, 0));
    EXPECT_FALSE(access->previous());
    access->forget();
}

TEST(PixelAccessTest, ReadsAndWritesPremultipliedOrStraightColours)
{
    // Both pixels are straight red at alpha 128.
    const auto png = makePNG(2, 1, [](int, int) { return CColor(255, 0, 0, 128); });
    auto bitmap = makeOwned<CBitmap>(CPlatformBitmap::createFromPNG(png.data(), png.size()));
    CBitmapPixelAccess* pre = CBitmapPixelAccess::create(bitmap.get());
    CColor c;
    pre->getColor(c);
    // Colours are premultiplied by default: red 255 at alpha 128 reads as 128.
    EXPECT_EQ(c, CColor(128, 0, 0, 128));
    pre->setColor(CColor(255, 255, 0, 64)); // components above alpha are limited to it
    pre->getColor(c);
    EXPECT_EQ(c, CColor(64, 64, 0, 64));
    pre->forget();

    // Passing false asks for straight colours, so the stored value reads as red 255 again and
    // opaque blue is written unchanged.
    CBitmapPixelAccess* straight = CBitmapPixelAccess::create(bitmap.get(), false);
    straight->setPosition(1, 0);
    straight->getColor(c);
    EXPECT_EQ(c, CColor(255, 0, 0, 128));
    straight->setColor(CColor(0, 0, 255, 255));
    straight->forget();
    // Checked after forget, so the written pixel stays in the image once the access object is
    // gone.
    EXPECT_EQ(pixelOf(bitmap->getPlatformBitmap(), 1, 0), kBlueCColor);
}

TEST(PixelAccessTest, NeedsAnImageAndKeepsItAlive)
{
    auto none = makeOwned<CBitmap>(CResourceDescription(1));
    // A bitmap with only a resource description has no image and null has no bitmap, so neither
    // gives an access object.
    EXPECT_EQ(CBitmapPixelAccess::create(none.get()), nullptr);
    EXPECT_EQ(CBitmapPixelAccess::create(nullptr), nullptr);

    auto* bitmap = new CBitmap(CPlatformBitmap::create(3, 3));
    CBitmapPixelAccess* access = CBitmapPixelAccess::create(bitmap);
    // The caller's only reference is dropped before use, so the reads and writes below reach a
    // live image only if the access object holds its own reference.
    bitmap->forget();
    ASSERT_TRUE(access->setPosition(2, 2));
    access->setColor(kWhiteCColor);
    CColor c;
    access->getColor(c);
    EXPECT_EQ(c, kWhiteCColor);
    access->forget();
}

TEST(OffscreenContextTest, RefusesSurfacesThatCannotBeMade)
{
    struct Case
    {
        CCoord w, h;
        double scale;
    };
    // Refused: a size under one pixel, zero, negative or non-finite sizes, a scale of zero or
    // below, and surfaces too large. 20000 wide at scale 2 is refused like 40000 at scale 1,
    // because both are 40000 device pixels.
    const Case bad[] = {{0.5, 20, 1}, {20, 0, 1},   {-1, 5, 1},     {NAN, 5, 1},   {5, INFINITY, 1},
                        {10, 10, 0},  {10, 10, -1}, {40000, 10, 1}, {20000, 10, 2}};
    for (const Case& c : bad)
        EXPECT_FALSE(COffscreenContext::create(c.w, c.h, c.scale)) << c.w << " x " << c.h << " @ " << c.scale;
    auto one = COffscreenContext::create(1, 1);
    ASSERT_TRUE(one);
    // A new context is anti-aliased until a draw mode is set.
    EXPECT_EQ(one->getDrawMode(), kAntiAliasing);
}

TEST(OffscreenContextTest, ImageKeepsTheDrawingAndOutlivesTheContext)
{
    auto ctx = COffscreenContext::create(10.5, 10, 2.0);
    ASSERT_TRUE(ctx);
    CBitmap* bitmap = ctx->getBitmap();
    // 10.5 layout pixels at scale 2 give 21 device pixels, while the bitmap reports the layout
    // width back.
    EXPECT_EQ(bitmap->getPlatformBitmap()->getPixelWidth(), 21);
    EXPECT_EQ(bitmap->getWidth(), 10.5);
    ctx->beginDraw();
    ctx->setFillColor(kGreenCColor);
    ctx->drawRect(CRect(0, 0, 5, 5), kDrawFilled);
    ctx->endDraw();
    // The reference taken before the context is released keeps the image alive, and the forget at
    // the end gives it back.
    bitmap->remember();
    ctx = nullptr;
    // The 5 x 5 layout square covers device pixels 0 to 9 at scale 2, so (9, 9) is green and (10,
    // 10) is empty.
    EXPECT_EQ(pixelOf(bitmap->getPlatformBitmap(), 9, 9), kGreenCColor);
    EXPECT_EQ(pixelOf(bitmap->getPlatformBitmap(), 10, 10).alpha, 0);

    // Copied into another surface at a destination, from an offset.
    auto target = COffscreenContext::create(20, 20, 1.0);
    auto source = COffscreenContext::create(10, 10, 1.0);
    source->setFillColor(kRedCColor);
    source->drawRect(CRect(0, 0, 10, 10), kDrawFilled);
    // copyFrom copies the surface it is called on into its argument at the destination rectangle,
    // so the 10 x 10 red square lands at 5..14 in target.
    source->copyFrom(target.get(), CRect(5, 5, 15, 15));
    source->copyFrom(source.get(), CRect(0, 0, 10, 10)); // into itself: nothing
    EXPECT_EQ(pixelOf(target->getBitmap()->getPlatformBitmap(), 5, 5), kRedCColor);
    EXPECT_EQ(pixelOf(target->getBitmap()->getPlatformBitmap(), 14, 14), kRedCColor);
    EXPECT_EQ(pixelOf(target->getBitmap()->getPlatformBitmap(), 15, 15).alpha, 0);
    bitmap->forget();
}
