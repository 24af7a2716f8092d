/*
 * Fixed identity and size values the VST 2.4 plug-in reports to a host.
 */
#pragma once

#include "ZUBIndexSpace.h"

#include <cstdint>

// What the VST 2.4 plug-in tells a host about itself.
inline constexpr char kVST24EffectName[] = "ZUB Harpenfold";
inline constexpr char kVST24VendorName[] = "Quendra";
inline constexpr char kVST24ProductString[] = "ZUB Harpenfold - Sympathetic string reverb";
constexpr int32_t kVST24UniqueId = 0x5168467A;    // 'QhFz'
constexpr int32_t kVST24VendorVersion = 0x010A03; // 1.10.3
constexpr int32_t kVST24NumPrograms = 1;
// Follows kNumParameters from the shared index space, so the host's count changes with it.
constexpr int32_t kVST24NumParams = kNumParameters;
constexpr int32_t kVST24NumChannels = 2;
