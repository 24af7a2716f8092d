// The preset bar's shared drawing functions: fixed character widths, text fitting on character
// boundaries, and the rounded rectangle.

#include "RecordingDrawContext.h"
#include "ZUBPresetBarDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

using namespace zubtest;

namespace {

std::string fitted(std::string text, double width)
{
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    fitTextToWidth(buffer.data(), width);
    return std::string(buffer.data());
}

std::string repeat(const std::string& unit, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += unit;
    return s;
}

// True when every multi-byte sequence is complete (no character was split).
bool isWholeUtf8(const std::string& s)
{
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t length = c < 0x80           ? 1
                              : (c >> 5) == 0x6  ? 2
                              : (c >> 4) == 0xE  ? 3
                              : (c >> 3) == 0x1E ? 4
                                                 : 0;
        if (length == 0 || i + length > s.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

} // namespace

TEST(PresetBarDrawing, FitsTextToHeadDotsAndTail)
{
    struct Case
    {
        std::string text;
        double width;
        std::string result;
    };
    const Case cases[] = {
        // The name field's text width: five M, the dots and the last nine M.
        {repeat("M", 23), 208, "MMMMM...MMMMMMMMM"},
        // 14 pixels a character fit: left alone whatever the real widths.
        {"WWW", 42, "WWW"},
        {repeat("i", 25), 208, repeat("i", 25)},
        {"Almost reverb", 208, "Almost reverb"},
        {"Reverb of the long hall", 100, "Reve...long hall"},
        {"My very long preset name", 120, "My ver...eset name"},
        // Nine characters or fewer keep their last n / 2; a cut at or before index 3 has no dots.
        {"abcdefgh", 40, "aefgh"},
        {"MMMMMMMM", 50, "MMMM"},
        // Only the first 63 characters are looked at.
        {repeat("x", 70), 100, "xx...xxxxxxxxx"},
        {"", 10, ""},
        // No width at all leaves the tail.
        {"abc", 0, "c"},
        {"abc", -5, "c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitted(c.text, c.width), c.result) << c.text << " in " << c.width;

    // Sixty of one character: where the cut falls follows that character's fixed width (the
    // tail is its last nine; a cut at index 3 or before leaves out the dots). Bytes outside the
    // table, also above 127, measure 7.
    struct Width
    {
        char c;
        double width;
        int head; // characters kept before the dots
        bool dots;
    };
    const Width widths[] = {
        {'i', 100, 22, true},   // 3
        {'f', 100, 13, true},   // 4
        {'r', 100, 8, true},    // 5
        {'*', 100, 5, true},    // 6
        {'x', 100, 2, true},    // 7
        {'{', 100, 2, true},    // 7: above 'z'
        {'\x1f', 100, 2, true}, // 7: a control character
        {'\xff', 100, 2, true}, // 7: a byte above 127, not a negative index
        {'0', 100, 3, false},   // 8
        {'a', 100, 2, false},   // 9
        {'A', 100, 1, false},   // 10
        {'m', 140, 1, true},    // 11
        {'M', 140, 2, false},   // 12
        {'W', 140, 1, false},   // 14
        {'@', 140, 0, false},   // 15
    };
    for (const Width& w : widths) {
        const std::string one(1, w.c);
        EXPECT_EQ(fitted(repeat(one, 60), w.width),
                  repeat(one, w.head) + (w.dots ? "..." : "") + repeat(one, 9))
            << "0x" << std::hex << int(static_cast<unsigned char>(w.c)) << " in " << std::dec << w.width;
    }
}

TEST(PresetBarDrawing, FittingCutsWholeUtf8Characters)
{
    // 30 two-byte characters measure 7 pixels each, like 30 "x".
    const std::string e = "\xC3\xA9";
    EXPECT_EQ(fitted(repeat(e, 30), 100), repeat(e, 2) + "..." + repeat(e, 9));
    // Mixed widths of sequence lengths: whatever the cut, no character is split.
    for (double width = 20; width <= 200; width += 7) {
        const std::string result =
            fitted("Gro\xC3\x9F\xE2\x82\xAC Hall \xF0\x9F\x8E\xB8 \xC3\xA9t\xC3\xA9 long name", width);
        EXPECT_TRUE(isWholeUtf8(result)) << width << ": " << result;
    }
}

TEST(PresetBarDrawing, RoundRectIsOnePolygonOnceAroundTheRoundedOutline)
{
    drawRoundRect(ZUBRect{0, 0, 20, 20}, 1, nullptr, 4.0); // no context: nothing, no crash

    struct Case
    {
        ZUBRect rect;
        double radius;
        int32_t style;
    };
    for (const Case c : {Case{ZUBRect{0, 0, 20, 20}, 4.0, kZUBDrawFilledAndStroked},
                         Case{ZUBRect{128, 3, 366, 23}, 3.0, kZUBDrawFilled},
                         Case{ZUBRect{10, 20, 70, 48}, 0.0, kZUBDrawStroked}}) {
        SCOPED_TRACE(testing::Message() << c.rect.left << "," << c.rect.top << " radius " << c.radius);
        const double L = c.rect.left, T = c.rect.top, R = c.rect.right, B = c.rect.bottom, r = c.radius;
        RecordingDrawContext context;
        drawRoundRect(c.rect, c.style, &context, r);
        ASSERT_EQ(context.of("polygon").size(), 1u);
        const RecordingDrawContext::Call polygon = context.of("polygon")[0];
        EXPECT_EQ(polygon.style, c.style);
        const std::vector<ZUBPoint>& points = polygon.points;
        ASSERT_EQ(points.size(), 41u);
        EXPECT_EQ(points.front(), (ZUBPoint{L + r, T})) << "closed where it starts";
        EXPECT_EQ(points.back(), points.front());

        // Every point lies on the outline: on a straight side, or on its corner's circle.
        for (const ZUBPoint p : points) {
            const double cx = p.x < L + r ? L + r : (p.x > R - r ? R - r : p.x);
            const double cy = p.y < T + r ? T + r : (p.y > B - r ? B - r : p.y);
            const bool inCorner = cx != p.x && cy != p.y;
            if (inCorner) {
                EXPECT_NEAR(std::hypot(p.x - cx, p.y - cy), r, 1e-9) << p.x << "," << p.y;
            } else {
                EXPECT_TRUE(std::abs(p.x - L) < 1e-9 || std::abs(p.x - R) < 1e-9 ||
                            std::abs(p.y - T) < 1e-9 || std::abs(p.y - B) < 1e-9)
                    << p.x << "," << p.y;
            }
            EXPECT_TRUE(p.x >= L - 1e-9 && p.x <= R + 1e-9 && p.y >= T - 1e-9 && p.y <= B + 1e-9);
            if (r == 0.0) {
                EXPECT_TRUE((p.x == L || p.x == R) && (p.y == T || p.y == B)) << "sharp corners only";
            }
        }
        // Once around, left side down first, never turning back: the angle about the centre only
        // grows (y down), by one full turn in all.
        const double mx = (L + R) / 2, my = (T + B) / 2;
        double turned = 0;
        for (size_t i = 1; i < points.size(); ++i) {
            double step = std::atan2(-(points[i].y - my), points[i].x - mx) -
                          std::atan2(-(points[i - 1].y - my), points[i - 1].x - mx);
            step = std::remainder(step, 2 * std::numbers::pi);
            EXPECT_GE(step, -1e-9) << "point " << i;
            turned += step;
        }
        EXPECT_NEAR(turned, 2 * std::numbers::pi, 1e-9);
        // It passes through both ends of every straight side.
        for (const ZUBPoint end :
             {ZUBPoint{L, T + r}, ZUBPoint{L, B - r}, ZUBPoint{L + r, B}, ZUBPoint{R - r, B},
              ZUBPoint{R, B - r}, ZUBPoint{R, T + r}, ZUBPoint{R - r, T}}) {
            bool found = false;
            for (const ZUBPoint q : points)
                found = found || (std::abs(q.x - end.x) < 1e-9 && std::abs(q.y - end.y) < 1e-9);
            EXPECT_TRUE(found) << end.x << "," << end.y;
        }
    }
}
