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
