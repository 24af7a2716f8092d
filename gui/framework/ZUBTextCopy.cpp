#include "ZUBTextCopy.h"

#include <cstring>

size_t copyTextCut(char* dst, size_t capacity, const char* src)
{
    if (!dst || capacity == 0)
        return 0;
    if (!src) {
        dst[0] = '\0';
        return 0;
    }
    size_t n = strnlen(src, capacity - 1);
    if (src[n] != '\0') {
        // Cut: step back over continuation bytes to the start of the last character, and drop
        // that character when its bytes do not all fit.
        size_t start = n;
        while (start > 0 && (static_cast<unsigned char>(src[start]) & 0xC0) == 0x80)
            --start;
        n = start;
    }
    std::memmove(dst, src, n);
    dst[n] = '\0';
    return n;
}

void copyNameField(char* dst, const char* field, size_t fieldBytes)
{
    if (!dst || fieldBytes == 0)
        return;
    size_t length = field ? strnlen(field, fieldBytes - 1) : 0;
    std::memmove(dst, field ? field : "", length);
    size_t start = length;
    while (start > 0 && (static_cast<unsigned char>(dst[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start > 0) {
        const auto lead = static_cast<unsigned char>(dst[start - 1]);
        const size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (lead >= 0x80 && length - (start - 1) < needed)
            length = start - 1; // the last character is not whole
    }
    dst[length] = '\0';
}
