/*
 * Converts text between UTF-8 and UTF-16 for the Win32 calls. Bytes that are not valid UTF-8
 * become the lone surrogates U+DC80..U+DCFF and turn back into the same bytes, so any byte string
 * survives a round trip. Both converters count every unit they would write, even past the buffer,
 * so a call with a null output measures and a second call fills. The wrapper functions build on
 * this measure-then-fill pattern, and copyText and appendText are plain bounded copies.
 */
#include "Win32Internal.h"

#include <cstring>

namespace zubwin32::detail {

namespace {

// Length of the valid UTF-8 sequence at in[0] (1..4) and its code point, or 0 when invalid.
size_t decodeUtf8(const unsigned char* in, size_t available, char32_t* codePoint)
{
    const unsigned char lead = in[0];
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // The lead byte's high bits give the sequence length and its payload bits; `minimum` is the
    // smallest code point that length may carry.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input is invalid, so its lead byte is escaped on its
    // own.
    if (length > available)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((in[i] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (in[i] & 0x3F);
    }
    // Rejects overlong forms (C0 80 gives 0, below 0x80), values above U+10FFFF and encoded
    // surrogates (ED A0 80 gives 0xD800), so an escaped byte is never confused with a decoded
    // surrogate.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *codePoint = value;
    return length;
}

} // namespace

size_t utf8ToUtf16(const char* in, size_t length, char16_t* out, size_t capacity)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(in);
    size_t units = 0;
    // Counts each unit even when out is null or full, so the return value is always the full
    // needed size; writes stop at capacity.
    auto put = [&](char16_t unit) {
        if (out && units < capacity)
            out[units] = unit;
        ++units;
    };
    size_t i = 0;
    while (i < length) {
        char32_t codePoint = 0;
        const size_t used = decodeUtf8(bytes + i, length - i, &codePoint);
        if (used == 0) {
            // Only bytes of 0x80 and above can fail (ASCII always decodes), so the escape lands in
            // 0xDC80..0xDCFF: 0xFF becomes 0xDCFF.
            put(char16_t(0xDC00 + bytes[i])); // keeps the raw byte
            ++i;
            continue;
        }
        i += used;
        // For example, U+1F600 less 0x10000 is 0xF600, giving 0xD83D (0xD800 + 0x3D) and 0xDE00
        // (0xDC00 + 0x200).
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            put(char16_t(0xD800 + (codePoint >> 10)));
            put(char16_t(0xDC00 + (codePoint & 0x3FF)));
        } else {
            put(char16_t(codePoint));
        }
    }
    return units;
}

size_t utf16ToUtf8(const char16_t* in, size_t length, char* out, size_t capacity)
{
    size_t bytes = 0;
    auto put = [&](unsigned value) {
        if (out && bytes < capacity)
            out[bytes] = char(value);
        ++bytes;
    };
    for (size_t i = 0; i < length; ++i) {
        char32_t codePoint = in[i];
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF && i + 1 < length && in[i + 1] >= 0xDC00 &&
            in[i + 1] <= 0xDFFF) {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (codePoint >= 0xDC80 && codePoint <= 0xDCFF) {
            put(unsigned(codePoint - 0xDC00)); // a raw byte that was not UTF-8
            continue;
        } else if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
            codePoint = 0xFFFD;
        }
        if (codePoint < 0x80) {
            put(unsigned(codePoint));
        } else if (codePoint < 0x800) {
            put(0xC0 | unsigned(codePoint >> 6));
            put(0x80 | unsigned(codePoint & 0x3F));
        } else if (codePoint < 0x10000) {
            put(0xE0 | unsigned(codePoint >> 12));
            put(0x80 | unsigned((codePoint >> 6) & 0x3F));
            put(0x80 | unsigned(codePoint & 0x3F));
        } else {
            put(0xF0 | unsigned(codePoint >> 18));
            put(0x80 | unsigned((codePoint >> 12) & 0x3F));
            put(0x80 | unsigned((codePoint >> 6) & 0x3F));
            put(0x80 | unsigned(codePoint & 0x3F));
        }
    }
    return bytes;
}

bool wideToNarrow(LPCWSTR in, char* out, size_t capacity)
{
    if (capacity == 0)
        return false;
    out[0] = 0;
    if (in == nullptr)
        return true;
    const size_t length = lstrlenW(in);
    // Measures first; on failure out is left as the empty string set above, and the +1 leaves room
    // for the terminator added after the fill.
    const size_t needed = utf16ToUtf8(in, length, nullptr, 0);
    if (needed + 1 > capacity)
        return false;
    utf16ToUtf8(in, length, out, capacity);
    out[needed] = 0;
    return true;
}

bool narrowToWide(const char* in, WCHAR* out, size_t capacity)
{
    if (capacity == 0)
        return false;
    out[0] = 0;
    if (in == nullptr)
        return true;
    const size_t length = std::strlen(in);
    const size_t needed = utf8ToUtf16(in, length, nullptr, 0);
    if (needed + 1 > capacity)
        return false;
    utf8ToUtf16(in, length, out, capacity);
    out[needed] = 0;
    return true;
}

bool copyText(char* out, size_t capacity, const char* in)
{
    if (capacity == 0)
        return false;
    out[0] = 0;
    // Emptying out first lets appendText's strlen start at zero.
    return appendText(out, capacity, in);
}

bool appendText(char* out, size_t capacity, const char* in)
{
    if (capacity == 0)
        return false;
    // out must already be NUL-terminated. With capacity 4, out "ab" and in "cde", only 'c' fits:
    // out becomes "abc" and the result is false.
    size_t used = std::strlen(out);
    if (in == nullptr)
        return true;
    for (; *in; ++in) {
        if (used + 1 >= capacity) {
            out[used] = 0;
            return false;
        }
        out[used++] = *in;
    }
    out[used] = 0;
    return true;
}

} // namespace zubwin32::detail

using namespace zubwin32::detail;

size_t lstrlenW(LPCWSTR text)
{
    if (text == nullptr)
        return 0;
    size_t length = 0;
    while (text[length])
        ++length;
    return length;
}

int MultiByteToWideChar(UINT codePage, DWORD, const char* in, int inBytes, LPWSTR out, int outUnits)
{
    if ((codePage != CP_ACP && codePage != CP_UTF8) || in == nullptr || inBytes == 0 || outUnits < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A negative count takes the terminator too, so the result includes the NUL unit.
    const size_t length = inBytes < 0 ? std::strlen(in) + 1 : size_t(inBytes);
    const size_t needed = utf8ToUtf16(in, length, nullptr, 0);
    if (needed > size_t(INT32_MAX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A size of 0 only reports the needed size; out is not touched.
    if (outUnits == 0)
        return int(needed);
    if (out == nullptr || needed > size_t(outUnits)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    utf8ToUtf16(in, length, out, size_t(outUnits));
    return int(needed);
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR in, int inUnits, char* out, int outBytes, const char*,
                        BOOL* usedDefault)
{
    // Cleared at once: no default character is ever substituted.
    if (usedDefault)
        *usedDefault = 0;
    if ((codePage != CP_ACP && codePage != CP_UTF8) || in == nullptr || inUnits == 0 || outBytes < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // As above, a negative count converts the terminator too; no terminator is added otherwise.
    const size_t length = inUnits < 0 ? lstrlenW(in) + 1 : size_t(inUnits);
    const size_t needed = utf16ToUtf8(in, length, nullptr, 0);
    if (needed > size_t(INT32_MAX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (outBytes == 0)
        return int(needed);
    if (out == nullptr || needed > size_t(outBytes)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    utf16ToUtf8(in, length, out, size_t(outBytes));
    return int(needed);
}
