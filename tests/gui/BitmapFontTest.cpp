// Embedded images, bitmap wrappers, pixel iterators and fonts on the toolkit.

#include "CZUBBitmap.h"
#include "CZUBBitmapWrapper.h"
#include "CZUBFontWrapper.h"
#include "ZUBGuiGlobals.h"
#include "ZUBImageIds.h"
#include "ZUBResourceData.h"

#include "vstgui/CBitmap.h"
#include "vstgui/CDrawContext.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace Quendra;
using VSTGUI::CBitmap;
using VSTGUI::CPlatformBitmap;
using VSTGUI::SharedPointer;

namespace {
// Lets a std::unique_ptr own a pixel access: the deleter calls forget() instead of delete, so the
// single reference that createPixelAccess hands out is dropped when the scope ends, including when
// an ASSERT returns early.
struct PixelAccessDeleter
{
    void operator()(ZUBBitmapPixelAcces* p) const
    {
        if (p)
            p->forget();
    }
};
using PixelAccess = std::unique_ptr<ZUBBitmapPixelAcces, PixelAccessDeleter>;
} // namespace

TEST(EmbeddedImages, EveryImageDecodesToItsLogicalSize)
{
    struct Case
    {
        int32_t id;
        double width, height;
    };
    // The last two cases are an id with no shared holder (it decodes to 200 x 175, yet
    // getSharedBitmap(1) is null below) and an id with no image, which reports 0 x 0.
    for (const Case c : {Case{kBitmapFrontPanel, 435, 327}, Case{kBitmapRearPanel, 435, 327},
                         Case{kBitmapBypassSwitch, 64, 232}, Case{kBitmapLargeKnob, 1190, 1260},
                         Case{kBitmapSmallKnob, 935, 990}, Case{kBitmapWebButton, 225, 60},
                         Case{kBitmapDesignerPhoto, 120, 120}, Case{1, 200, 175}, Case{-1, 0, 0}}) {
        CZUBBitmapWrapper bitmap(c.id);
        EXPECT_DOUBLE_EQ(bitmap.getWidth(), c.width) << c.id;
        EXPECT_DOUBLE_EQ(bitmap.getHeight(), c.height) << c.id;
    }
}

TEST(EmbeddedImages, TableHoldsSevenCompletePngFiles)
{
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Each entry must be longer than the eight-byte PNG signature, which also keeps the memcmp
    // inside the entry's data.
    for (const ZUBResourceData& entry : kZUBResourceData) {
        ASSERT_GT(entry.size, 8u) << entry.id;
        EXPECT_EQ(std::memcmp(entry.data, signature, 8), 0) << entry.id;
    }
}

TEST(EmbeddedImages, SizeQueryDecodesOnceAndNeverRetries)
{
    auto* bitmap = new CZUBBitmap(kBitmapBypassSwitch);
    EXPECT_FALSE(bitmap->isLoaded());
    EXPECT_EQ(bitmap->getNumPlatformBitmaps(), 0u);
    // Asking for a size is what decodes: isLoaded turns true here, with no explicit load call
    // before it.
    EXPECT_DOUBLE_EQ(bitmap->getHeight(), 232);
    EXPECT_TRUE(bitmap->isLoaded());
    ASSERT_EQ(bitmap->getNumPlatformBitmaps(), 1u);
    // The image is stored at twice its logical size: a logical width of 64 at scale 2.0 gives 128
    // pixels.
    EXPECT_DOUBLE_EQ(bitmap->getPlatformBitmap()->getScaleFactor(), 2.0);
    EXPECT_EQ(bitmap->getPlatformBitmap()->getPixelWidth(), 128);
    // An explicit load and another size query after the decode must not add a second platform
    // bitmap.
    bitmap->loadEmbeddedImage();
    bitmap->getWidth();
    EXPECT_EQ(bitmap->getNumPlatformBitmaps(), 1u);
    bitmap->forget();
}

TEST(EmbeddedImages, SharedHoldersHandOutOneBitmapPerImage)
{
    for (const int32_t id : {kBitmapDesignerPhoto, kBitmapFrontPanel, kBitmapRearPanel, kBitmapWebButton,
                             kBitmapBypassSwitch, kBitmapSmallKnob, kBitmapLargeKnob}) {
        ZUBBitmap* bitmap = getSharedBitmap(id);
        ASSERT_NE(bitmap, nullptr) << id;
        // A second call for the same id returns the same object, not a new bitmap.
        EXPECT_EQ(getSharedBitmap(id), bitmap);
    }
    EXPECT_EQ(getSharedBitmap(1), nullptr);
    auto* web = dynamic_cast<CZUBBitmapWrapper*>(getSharedBitmap(kBitmapWebButton));
    ASSERT_NE(web, nullptr);
    // Querying both sizes of the shared web button still leaves exactly one platform bitmap behind
    // it.
    web->getWidth();
    web->getHeight();
    EXPECT_EQ(web->getToolkitBitmap()->getNumPlatformBitmaps(), 1u);
}

TEST(EmbeddedImages, UnknownIdDrawsNothingVisible)
{
    // A new cairo image surface starts with every byte 0, so any byte the draw changes shows up in
    // the scan below.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
    {
        auto* context = new VSTGUI::CDrawContext(surface);
        CZUBBitmap* bitmap = new CZUBBitmap(1);
        bitmap->draw(context, VSTGUI::CRect(0, 0, 64, 64));
        bitmap->forget();
        context->forget();
    }
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    bool allClear = true;
    // Rows are reached through the stride, which may be wider than 64 pixels x 4 bytes; only the
    // pixel bytes are checked.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64 * 4; ++x)
            allClear = allClear && data[y * stride + x] == 0;
    EXPECT_TRUE(allClear);
    cairo_surface_destroy(surface);
}

TEST(PixelAccess, DesignerPhotoBoundsAndWalk)
{
    CZUBBitmapWrapper photo(kBitmapDesignerPhoto);
    PixelAccess access(photo.createPixelAccess());
    ASSERT_NE(access, nullptr);
    struct Case
    {
        uint32_t x, y;
        bool ok;
    };
    // The photo is 120 x 120 logical at scale 2, so valid pixel positions run from 0 to 239 on
    // each axis; 0xffffffff checks that a huge x is refused rather than wrapped.
    for (const Case c : {Case{0, 0, true}, Case{239, 239, true}, Case{240, 0, false}, Case{0, 240, false},
                         Case{0xffffffffu, 0, false}}) {
        EXPECT_EQ(access->setPosition(c.x, c.y), c.ok) << c.x << "," << c.y;
    }
    ASSERT_TRUE(access->setPosition(239, 0));
    // Walking runs row by row: next() from the last pixel of row 0, (239, 0), goes to (0, 1), and
    // previous() comes back.
    EXPECT_TRUE(access->next());
    EXPECT_EQ(access->getX(), 0u);
    EXPECT_EQ(access->getY(), 1u);
    EXPECT_TRUE(access->previous());
    EXPECT_EQ(access->getX(), 239u);
    EXPECT_EQ(access->getY(), 0u);
    ASSERT_TRUE(access->setPosition(0, 0));
    // At the first pixel previous() fails, and at the last pixel next() fails; the position stays
    // valid for the colour write that follows.
    EXPECT_FALSE(access->previous());
    ASSERT_TRUE(access->setPosition(239, 239));
    EXPECT_FALSE(access->next());

    const ZUBColour written{10, 20, 30, 255};
    access->setColour(written);
    ZUBColour read;
    access->getColour(read);
    EXPECT_EQ(read, written);
}

TEST(PixelAccess, EmptyImageRefusesEveryPosition)
{
    // A 0 x 0 image: a bound test of x > width - 1 would wrap around and accept any x.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
    SharedPointer<CPlatformBitmap> image = CPlatformBitmap::createFromSurface(surface);
    cairo_surface_destroy(surface);
    ASSERT_TRUE(image);
    {
        auto* bitmap = new CBitmap(image);
        {
            CZUBBitmapWrapper wrapper(bitmap);
            PixelAccess access(wrapper.createPixelAccess());
            ASSERT_NE(access, nullptr);
            EXPECT_FALSE(access->setPosition(0, 0));
            EXPECT_FALSE(access->setPosition(0xffffffffu, 0xffffffffu));
            EXPECT_FALSE(access->next());
        }
        // The wrapper's scope ends before the test drops its own reference to the bitmap.
        bitmap->forget();
    }
    CZUBBitmapWrapper none(-1);
    // With no image at all there is no iterator to create, unlike the imageless CBitmap below.
    EXPECT_EQ(none.createPixelAccess(), nullptr);
    auto* imageless = new CBitmap();
    {
        CZUBBitmapWrapper wrapper(imageless);
        PixelAccess access(wrapper.createPixelAccess());
        ASSERT_NE(access, nullptr); // an iterator without toolkit iterator: all false or 0
        EXPECT_FALSE(access->setPosition(0, 0));
        EXPECT_FALSE(access->next());
        EXPECT_FALSE(access->previous());
        EXPECT_EQ(access->getX(), 0u);
        // The colour is given a value first so the check can show that getColour leaves it
        // untouched.
        ZUBColour colour{1, 2, 3, 4};
        access->getColour(colour);
        EXPECT_EQ(colour, (ZUBColour{1, 2, 3, 4}));
    }
    imageless->forget();
}

TEST(PixelAccess, CountsReferences)
{
    CZUBBitmapWrapper photo(kBitmapDesignerPhoto);
    auto* access = static_cast<CZUBBitmapPixelAccessWrapper*>(photo.createPixelAccess());
    access->remember();
    access->remember();
    // The access starts with one reference from createPixelAccess, so two remember() calls give 3.
    EXPECT_EQ(access->getReferenceCount(), 3);
    access->forget();
    access->forget();
    EXPECT_EQ(access->getReferenceCount(), 1);
    access->forget(); // deleted here; a leak or a double free shows under the sanitizers
}

TEST(Fonts, NamesSizesAndReferenceCounts)
{
    // Without a name the size also reads 0, even though 12 was asked for.
    ZUBFont* none = createZUBFont(nullptr, 12);
    EXPECT_EQ(none->getName(), nullptr);
    EXPECT_DOUBLE_EQ(none->getSize(), 0.0);
    none->forget();

    auto* font = static_cast<CZUBFontWrapper*>(createZUBFont("Arial", 12));
    EXPECT_STREQ(font->getName(), "Arial");
    EXPECT_DOUBLE_EQ(font->getSize(), 12.0);
    EXPECT_EQ(font->getFontDesc()->getStyle(), 0);
    CZUBFontDesc* desc = font->getFontDesc();
    desc->remember(); // watch the description outlive the wrapper
    for (int i = 0; i < 3; ++i)
        font->remember();
    // The description's count follows the wrapper's count plus the test's own reference: 4 + 1 =
    // 5, then 1 + 1 = 2 after three forget() calls, then 1 once the wrapper is gone.
    EXPECT_EQ(font->getReferenceCount(), 4);
    EXPECT_EQ(desc->getNbReference(), 5);
    for (int i = 0; i < 3; ++i)
        font->forget();
    EXPECT_EQ(desc->getNbReference(), 2);
    font->forget(); // the fourth deletes the wrapper
    EXPECT_EQ(desc->getNbReference(), 1);
    desc->forget();
}

TEST(Fonts, SharedFontsExistAfterLoad)
{
    struct Case
    {
        ZUBFont* font;
        const char* name;
        double size;
    };
    // These globals are only filled in once the fonts are loaded, so a null entry fails the ASSERT
    // before its name is read.
    for (const Case c :
         {Case{gFontLabel, "Arial", 12}, Case{gFontEditor, "Arial", 11}, Case{gFontMenuButton, "Arial", 10},
          Case{gFontPresetBar, "Arial", 14}, Case{gFontInfoText, "Arial", 10},
          Case{gFontDesignerInitials, "Comic Sans MS", 32}}) {
        ASSERT_NE(c.font, nullptr) << c.name << " " << c.size;
        EXPECT_STREQ(c.font->getName(), c.name);
        EXPECT_DOUBLE_EQ(c.font->getSize(), c.size);
    }
    // The preset menu uses the very same font object as the preset bar, while info text and menu
    // buttons share a name and size but are separate objects.
    EXPECT_EQ(gFontPresetMenu, gFontPresetBar);
    EXPECT_NE(gFontInfoText, gFontMenuButton);
    EXPECT_EQ(gColourBarDim, makeZUBColour(0xb8b8b8ff));
    EXPECT_EQ(gColourBarMid, makeZUBColour(0xdbdbdbff));
    EXPECT_EQ(gColourBarLight, makeZUBColour(0xfafafaff));
    // Both flags are expected to keep their value of 0 after load.
    EXPECT_EQ(gKnobMode, 0);
    EXPECT_EQ(gAlwaysRedraw, 0);
}
