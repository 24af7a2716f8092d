#pragma once

// What every reader must leave behind, whatever it was given: a terminated name and values 0..1.

#include "PresetRecord.h"

#include <cstring>

inline void checkRecord(const PresetRecord& record)
{
    if (std::memchr(record.name, 0, sizeof record.name) == nullptr)
        __builtin_trap();
    for (float value : record.values) {
        if (!(value >= 0.0f && value <= 1.0f))
            __builtin_trap();
    }
}

inline PresetRecord startRecord()
{
    PresetRecord record{};
    std::strcpy(record.name, "start");
    for (int i = 0; i < kPresetValueCount; ++i)
        record.values[i] = 0.125f * float(i);
    return record;
}
