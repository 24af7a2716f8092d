#pragma once

#include <cstdint>

struct ZUBResourceData;

namespace Quendra {

// The table of the embedded PNG images: the entry of an image id, or null for an unknown id.
const ZUBResourceData* findEmbeddedImage(int32_t id);

} // namespace Quendra
