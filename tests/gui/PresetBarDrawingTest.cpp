// The preset bar's shared drawing functions: fixed character widths, text fitting on character
// boundaries, and the rounded rectangle.

#include "RecordingDrawContext.h"
#include "ZUBPresetBarDrawing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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

TEST(PresetBarDrawing, CharacterWidthsComeFromTheTableByUnsignedByte)
{
    struct Case
    {
        char c;
        unsigned width;
    };
    for (const Case c : {Case{'\0', 0},
                         Case{'i', 3},
                         Case{'l', 3},
                         Case{' ', 4},
                         Case{'.', 4},
                         Case{'r', 5},
                         Case{'*', 6},
                         Case{'0', 8},
                         Case{'_', 8},
                         Case{'a', 9},
                         Case{'Z', 9},
                         Case{'A', 10},
                         Case{'m', 11},
                         Case{'M', 12},
                         Case{'W', 14},
                         Case{'@', 15},
                         Case{'x', 7},
                         Case{'{', 7},
                         Case{'\x1f', 7},
                         Case{static_cast<char>(0xC3), 7},
                         Case{static_cast<char>(0xFF), 7}}) {
        EXPECT_EQ(charWidth(c.c), c.width) << static_cast<int>(static_cast<unsigned char>(c.c));
    }
}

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

TEST(PresetBarDrawing, RoundRectIsOneClosedPolygonOf41Points)
{
    drawRoundRect(ZUBRect{0, 0, 20, 20}, 1, nullptr, 4.0); // no context: nothing, no crash

    RecordingDrawContext square;
    drawRoundRect(ZUBRect{0, 0, 20, 20}, 2, &square, 4.0);
    ASSERT_EQ(square.of("polygon").size(), 1u);
    const auto points = square.of("polygon")[0].points;
    ASSERT_EQ(points.size(), 41u);
    EXPECT_EQ(square.of("polygon")[0].style, 2);
    EXPECT_EQ(points.front(), (ZUBPoint{4, 0}));
    EXPECT_EQ(points.back(), (ZUBPoint{4, 0}));
    for (const ZUBPoint p : {ZUBPoint{0, 4}, ZUBPoint{0, 16}, ZUBPoint{4, 20}, ZUBPoint{16, 20},
                             ZUBPoint{20, 16}, ZUBPoint{20, 4}, ZUBPoint{16, 0}}) {
        bool found = false;
        for (const ZUBPoint q : points)
            found = found || (std::abs(q.x - p.x) < 1e-9 && std::abs(q.y - p.y) < 1e-9);
        EXPECT_TRUE(found) << p.x << "," << p.y;
    }

    // Radius 0: every point lies on one of the four corners.
    RecordingDrawContext sharp;
    drawRoundRect(ZUBRect{10, 20, 70, 48}, 0, &sharp, 0.0);
    const auto corners = sharp.of("polygon")[0].points;
    ASSERT_EQ(corners.size(), 41u);
    for (const ZUBPoint p : corners) {
        EXPECT_TRUE((p.x == 10 || p.x == 70) && (p.y == 20 || p.y == 48)) << p.x << "," << p.y;
    }
}
