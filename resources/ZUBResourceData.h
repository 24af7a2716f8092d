#pragma once

#include <cstdint>

// The editor's panel art: seven complete PNG files (8-bit RGBA, scale 2.0) compiled into the
// library as constant data and found by their numeric id. The bytes live in read-only memory for
// the whole life of the library; nothing here is ever freed or written.
struct ZUBResourceData
{
    int32_t id;          // 12100, 12200, 12132, 12171, 12177, 19003 or 90001
    const uint8_t* data; // first byte of the PNG file
    uint32_t size;       // exact length of the PNG file in bytes
};

inline constexpr int kZUBResourceCount = 7;

// In the order front panel, rear panel, bypass switch, large knob strip, small knob strip,
// web button, designer picture. Constant-initialised, so it may be read during static
// initialisation of any other translation unit.
extern const ZUBResourceData kZUBResourceData[kZUBResourceCount];
