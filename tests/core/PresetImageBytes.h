#pragma once

// Test helper: rewrites a preset image as a writer of the other byte order would have written
// it: the magic, the nine header fields and every 32-bit chunk field reversed.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// The image starts at `start` (0 for a single-preset image, 8 inside a bank image, whose prefix
// magic at 4 is reversed too).
inline std::vector<uint8_t> reverseImageFields(std::vector<uint8_t> bytes, size_t start)
{
    auto flip = [&](size_t at) { std::reverse(bytes.begin() + long(at), bytes.begin() + long(at) + 4); };
    if (start >= 8)
        flip(start - 4);
    flip(start);
    for (size_t at = start + 5; at < start + 41; at += 4)
        flip(at);
    for (size_t chunk = start + 41; chunk + 12 <= bytes.size();) {
        int32_t size = 0;
        std::memcpy(&size, bytes.data() + chunk + 4, 4);
        if (size < 0 || chunk + 12 + size_t(size) > bytes.size())
            break;
        flip(chunk);
        flip(chunk + 4);
        flip(chunk + 8);
        if (size == 20) {
            flip(chunk + 12);
            flip(chunk + 24);
        }
        chunk += 12 + size_t(size);
    }
    return bytes;
}
