// The embedded panel art: the table matches the committed files byte for byte, every image
// decodes to the size and layout the editor draws it with, and the pictures keep the promises
// the editor relies on (knob frames in order with the pointer where the value says, see-through
// corners, readable value windows and labels).

#include "ZUBResourceData.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Expected
{
    int32_t id;
    const char* file;
    int width, height;
};

// In table order; pixel sizes are twice the logical sizes (scale factor 2.0).
constexpr Expected kExpected[] = {
    {12100, "FrontPanel.png", 870, 654},      {12200, "RearPanel.png", 870, 654},
    {12132, "BypassSwitch.png", 128, 464},    {12171, "LargeKnob.png", 2380, 2520},
    {12177, "SmallKnob.png", 1870, 1980},     {19003, "WebButton.png", 450, 120},
    {90001, "DesignerPicture.png", 240, 240},
};

const ZUBResourceData* find(int32_t id)
{
    for (const ZUBResourceData& row : kZUBResourceData)
        if (row.id == id)
            return &row;
    return nullptr;
}

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A decoded image; cairo keeps premultiplied native-endian ARGB words.
class Decoded
{
public:
    explicit Decoded(const ZUBResourceData& row)
    {
        struct Reader
        {
            const uint8_t* at;
            const uint8_t* end;
        } reader{row.data, row.data + row.size};
        surface_ = cairo_image_surface_create_from_png_stream(
            [](void* closure, unsigned char* out, unsigned int length) {
                auto* r = static_cast<Reader*>(closure);
                if (static_cast<size_t>(r->end - r->at) < length)
                    return CAIRO_STATUS_READ_ERROR;
                std::memcpy(out, r->at, length);
                r->at += length;
                return CAIRO_STATUS_SUCCESS;
            },
            &reader);
    }
    ~Decoded() { cairo_surface_destroy(surface_); }
    Decoded(const Decoded&) = delete;
    Decoded& operator=(const Decoded&) = delete;

    bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface_); }
    int height() const { return cairo_image_surface_get_height(surface_); }
    uint32_t pixel(int x, int y) const
    {
        const unsigned char* data = cairo_image_surface_get_data(surface_);
        return reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface_))[x];
    }
    int alpha(int x, int y) const { return static_cast<int>(pixel(x, y) >> 24); }
    // Luminance of the pixel as shown over black (premultiplied), 0 to 255.
    double luminance(int x, int y) const
    {
        const uint32_t p = pixel(x, y);
        return 0.2126 * ((p >> 16) & 0xff) + 0.7152 * ((p >> 8) & 0xff) + 0.0722 * (p & 0xff);
    }
    // True when every pixel of the two equally sized regions is the same.
    bool sameRegion(int x0, int y0, int x1, int y1, int w, int h) const
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (pixel(x0 + x, y0 + y) != pixel(x1 + x, y1 + y))
                    return false;
        return true;
    }

private:
    cairo_surface_t* surface_ = nullptr;
};

TEST(ResourceData, TableListsTheCommittedFilesExactly)
{
    ASSERT_EQ(kZUBResourceCount, static_cast<int>(std::size(kExpected)));
    for (int i = 0; i < kZUBResourceCount; ++i) {
        const ZUBResourceData& row = kZUBResourceData[i];
        SCOPED_TRACE(kExpected[i].file);
        EXPECT_EQ(row.id, kExpected[i].id);
        const std::vector<uint8_t> file = readFile(std::string(ZUB_RESOURCE_DIR) + "/" + kExpected[i].file);
        ASSERT_FALSE(file.empty());
        ASSERT_EQ(row.size, file.size());
        EXPECT_EQ(std::memcmp(row.data, file.data(), file.size()), 0);
    }
    EXPECT_EQ(find(1), nullptr);
}

TEST(ResourceData, EveryImageIsANonInterlacedRgbaPngOfItsPixelSize)
{
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(e.file);
        const ZUBResourceData* row = find(e.id);
        ASSERT_NE(row, nullptr);
        // Signature, then the IHDR chunk: width, height, bit depth 8, colour type 6 (RGBA),
        // compression 0, filter 0, interlace 0.
        ASSERT_GT(row->size, 33u);
        static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        EXPECT_EQ(std::memcmp(row->data, kSignature, 8), 0);
        EXPECT_EQ(std::memcmp(row->data + 12, "IHDR", 4), 0);
        EXPECT_EQ(row->data[24], 8);
        EXPECT_EQ(row->data[25], 6);
        EXPECT_EQ(row->data[28], 0);

        const Decoded image(*row);
        ASSERT_TRUE(image.ok());
        EXPECT_EQ(image.width(), e.width);
        EXPECT_EQ(image.height(), e.height);
    }
}

// Film strips: 17 columns x 18 rows, frames running down each column first, 301 used.
constexpr int kColumns = 17, kRows = 18, kFrames = 301;

struct Strip
{
    int32_t id;
    int cell; // pixels
};
constexpr Strip kStrips[] = {{12171, 140}, {12177, 110}};

// The pointer's direction in a frame, in degrees from straight up, clockwise: the centre of
// the bright pointer line where it crosses a ring through its middle.
double pointerAngle(const Decoded& strip, int cell, int frame)
{
    const double cx = (frame / kRows) * cell + cell / 2.0;
    const double cy = (frame % kRows) * cell + cell / 2.0;
    const double radius = cell * 0.145;
    constexpr double kBright = 170;
    double sumX = 0, sumY = 0;
    for (int step = 0; step < 720; ++step) {
        const double a = step * M_PI / 360;
        const int x = static_cast<int>(std::floor(cx + radius * std::sin(a)));
        const int y = static_cast<int>(std::floor(cy - radius * std::cos(a)));
        const double weight = std::max(0.0, strip.luminance(x, y) - kBright);
        sumX += weight * std::sin(a);
        sumY += weight * std::cos(a);
    }
    if (sumX == 0 && sumY == 0)
        return NAN;
    return std::atan2(sumX, sumY) * 180 / M_PI;
}

TEST(ResourceData, KnobFramesTurnThePointerOverTheSweepInFrameOrder)
{
    for (const Strip& s : kStrips) {
        SCOPED_TRACE(s.id);
        const Decoded strip(*find(s.id));
        ASSERT_TRUE(strip.ok());
        // Minimum at the lower left, centre straight up, maximum at the lower right.
        for (int frame : {0, 1, 37, 75, 149, 150, 151, 225, 263, 299, 300}) {
            SCOPED_TRACE(frame);
            const double expected = -135.0 + 270.0 * frame / (kFrames - 1);
            EXPECT_NEAR(pointerAngle(strip, s.cell, frame), expected, 3.0);
        }
    }
}

TEST(ResourceData, KnobFramesLetThePanelShowAroundTheKnob)
{
    for (const Strip& s : kStrips) {
        SCOPED_TRACE(s.id);
        const Decoded strip(*find(s.id));
        ASSERT_TRUE(strip.ok());
        for (int frame = 0; frame < kColumns * kRows; ++frame) {
            const int x0 = (frame / kRows) * s.cell, y0 = (frame % kRows) * s.cell;
            const int last = s.cell - 1;
            if (frame >= kFrames) {
                // the cells after the last frame stay empty
                for (int y = 0; y < s.cell; y += 3)
                    for (int x = 0; x < s.cell; x += 3)
                        ASSERT_EQ(strip.alpha(x0 + x, y0 + y), 0) << "unused cell " << frame;
                continue;
            }
            ASSERT_EQ(strip.alpha(x0, y0), 0) << "frame " << frame;
            ASSERT_EQ(strip.alpha(x0 + last, y0), 0) << "frame " << frame;
            ASSERT_EQ(strip.alpha(x0, y0 + last), 0) << "frame " << frame;
            ASSERT_EQ(strip.alpha(x0 + last, y0 + last), 0) << "frame " << frame;
            ASSERT_EQ(strip.alpha(x0 + s.cell / 2, y0 + s.cell / 2), 255) << "frame " << frame;
            if (frame > 0) {
                const int px = ((frame - 1) / kRows) * s.cell, py = ((frame - 1) % kRows) * s.cell;
                ASSERT_FALSE(strip.sameRegion(x0, y0, px, py, s.cell, s.cell))
                    << "frame " << frame << " repeats";
            }
        }
    }
}

TEST(ResourceData, PanelsAreOpaque)
{
    for (int32_t id : {12100, 12200}) {
        SCOPED_TRACE(id);
        const Decoded panel(*find(id));
        ASSERT_TRUE(panel.ok());
        for (int y = 0; y < panel.height(); ++y)
            for (int x = 0; x < panel.width(); ++x)
                ASSERT_EQ(panel.alpha(x, y), 255) << x << ", " << y;
    }
}

// Where the editor writes text on the panels (logical rectangles, inset to where the glyphs
// go): black value texts need a light ground, the rear panel's near-white labels a dark one.
struct TextArea
{
    int32_t panel;
    const char* what;
    double left, top, right, bottom;
    bool lightGround;
};
constexpr TextArea kTextAreas[] = {
    {12100, "Output value", 329, 287, 392, 301, true},
    {12100, "Mix value", 46, 287, 109, 301, true},
    {12100, "Decay value", 45, 139, 108, 153, true},
    {12100, "Damp value", 329, 139, 392, 153, true},
    {12100, "Transpose value", 186, 139, 249, 153, true},
    {12100, "Tune value", 115, 204, 178, 218, true},
    {12100, "Detune value", 258, 204, 321, 218, true},
    {12200, "version (its text starts at the left)", 321, 110, 371, 126, false},
    {12200, "credit line", 106, 292, 331, 308, false},
};

TEST(ResourceData, TextAreasOfThePanelsKeepTheirTextReadable)
{
    for (const TextArea& area : kTextAreas) {
        SCOPED_TRACE(area.what);
        const Decoded panel(*find(area.panel));
        ASSERT_TRUE(panel.ok());
        // value texts are at most about 40 pixels wide and 9 high, centred
        const double insetX = area.lightGround ? 12 : 1, insetY = 3;
        for (int y = static_cast<int>(2 * (area.top + insetY)); y < 2 * (area.bottom - insetY); ++y) {
            for (int x = static_cast<int>(2 * (area.left + insetX)); x < 2 * (area.right - insetX); ++x) {
                const double l = panel.luminance(x, y);
                if (area.lightGround)
                    ASSERT_GE(l, 200) << x / 2 << ", " << y / 2;
                else
                    ASSERT_LE(l, 80) << x / 2 << ", " << y / 2;
            }
        }
    }
}

TEST(ResourceData, ButtonStatesDifferFromEachOther)
{
    const Decoded bypass(*find(12132));
    ASSERT_TRUE(bypass.ok());
    EXPECT_FALSE(bypass.sameRegion(0, 0, 0, 232, 128, 232)) << "off and on look the same";

    const Decoded web(*find(19003));
    ASSERT_TRUE(web.ok());
    EXPECT_FALSE(web.sameRegion(0, 0, 0, 40, 450, 40)) << "normal and hover look the same";
    EXPECT_FALSE(web.sameRegion(0, 40, 0, 80, 450, 40)) << "hover and pressed look the same";
    EXPECT_FALSE(web.sameRegion(0, 0, 0, 80, 450, 40)) << "normal and pressed look the same";
}

} // namespace
