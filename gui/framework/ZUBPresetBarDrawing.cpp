#include "ZUBPresetBarDrawing.h"

#include "ZUBDrawContext.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kMaxFittedCharacters = 63;
constexpr unsigned int kWidestCharacter = 14; // "W"
constexpr size_t kTailCharacters = 9;

constexpr std::array<uint8_t, 256> makeWidthTable()
{
    std::array<uint8_t, 256> table{};
    for (auto& w : table)
        w = 7;
    table[0] = 0;
    auto set = [&table](const char* characters, uint8_t width) {
        for (const char* c = characters; *c; ++c)
            table[static_cast<unsigned char>(*c)] = width;
    };
    set("il", 3);
    set(" .Ifj", 4);
    set("!()-[]rt", 5);
    set("*", 6);
    set("0123456789<>?_bghopuz", 8);
    set("BCEFNSTXZa", 9);
    set("ADHKOPQRUVY", 10);
    set("Gmw", 11);
    set("M", 12);
    set("W", 14);
    set("@", 15);
    return table;
}

constexpr std::array<uint8_t, 256> kWidths = makeWidthTable();

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

void drawRoundRect(const ZUBRect& rect, int32_t style, ZUBDrawContext* context, double radius)
{
    if (!context)
        return;
    context->drawRoundRect(rect, style, radius);
}

unsigned int charWidth(char c)
{
    return kWidths[static_cast<unsigned char>(c)];
}

void fitTextToWidth(char* text, double width)
{
    if (!text)
        return;
    // Byte offsets where each of the first (at most 63) characters starts, plus where the last
    // of them ends.
    size_t starts[kMaxFittedCharacters + 1];
    size_t n = 0;
    size_t at = 0;
    while (text[at] != '\0' && n < kMaxFittedCharacters) {
        starts[n++] = at;
        ++at;
        while (text[at] != '\0' && isContinuationByte(text[at]))
            ++at;
    }
    starts[n] = at;
    const auto widthOf = [&](size_t character) { return charWidth(text[starts[character]]); };

    // The width rounded to whole pixels; a negative or undefined width is 0.
    const double rounded = width + 0.5;
    int64_t W = 0;
    if (rounded >= 1.0)
        W = rounded < 4294967295.0 ? static_cast<int64_t>(rounded) : int64_t{4294967295};
    if (static_cast<int64_t>(kWidestCharacter * n) <= W)
        return;
    const size_t k = n > kTailCharacters ? kTailCharacters : n / 2;
    int64_t tailWidth = 0;
    for (size_t c = n - k; c < n; ++c)
        tailWidth += widthOf(c);
    // A tail wider than the whole width leaves a budget below zero: the cut comes at once.
    const int64_t budget = W - tailWidth + charWidth('.');

    size_t cut = n; // no cut
    int64_t sum = 0;
    for (size_t c = 0; c < n - k; ++c) {
        sum += widthOf(c);
        if (sum >= budget) {
            cut = c;
            break;
        }
    }
    if (cut == n)
        return;

    // The kept tail moves left over the cut part; the result is never longer than the text.
    const size_t tailStart = starts[n - k];
    const size_t tailBytes = starts[n] - tailStart;
    size_t end;
    if (cut > 3) {
        end = starts[cut - 3];
        std::memcpy(text + end, "...", 3);
        end += 3;
    } else {
        end = starts[cut];
    }
    std::memmove(text + end, text + tailStart, tailBytes);
    text[end + tailBytes] = '\0';
}
