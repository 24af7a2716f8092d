#pragma once

#include "ZUBIndexSpace.h"

#include <cstddef>
#include <cstdint>

// The unit of every preset operation and file: a NUL-terminated name of at most 23 characters
// in a 24-byte field, and the values 0..1 of the product parameters.
constexpr int32_t kPresetNameBytes = 24;
constexpr int32_t kPresetValueCount = kNumParameters; // every product parameter is stored

struct PresetRecord
{
    char name[kPresetNameBytes];
    float values[kPresetValueCount];
};

static_assert(sizeof(PresetRecord) == 56);
static_assert(offsetof(PresetRecord, values) == 24);
