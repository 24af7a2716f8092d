#pragma once

#include <cstdint>

// Ids of the seven embedded images. Every image is drawn at twice the resolution
// (kBitmapScaleFactor), so bitmaps report half the pixel size.
constexpr int32_t kBitmapFrontPanel = 12100;    // 870 x 654: front panel and window background
constexpr int32_t kBitmapRearPanel = 12200;     // 870 x 654: rear panel
constexpr int32_t kBitmapBypassSwitch = 12132;  // 128 x 464: off above on
constexpr int32_t kBitmapLargeKnob = 12171;     // 2380 x 2520: 17 x 18 frames of 140 x 140
constexpr int32_t kBitmapSmallKnob = 12177;     // 1870 x 1980: 17 x 18 frames of 110 x 110
constexpr int32_t kBitmapWebButton = 19003;     // 450 x 120: three states stacked
constexpr int32_t kBitmapDesignerPhoto = 90001; // 240 x 240

constexpr double kBitmapScaleFactor = 2.0;
