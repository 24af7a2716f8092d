#pragma once

// What the fuzz targets check after every input: a reader leaves a terminated name and values
// 0..1 behind; a plug-in keeps its parameters within 0..1 and its output finite. A failed check
// is a finding (__builtin_trap), as a sanitizer report or a crash is.

#include "PresetRecord.h"

#include <cmath>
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

// A finding when any sample is not finite.
template <typename Sample> inline void checkFinite(const Sample* samples, int count)
{
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(samples[i]))
            __builtin_trap();
}

// A finding when a normalized value lies outside 0..1 (or is not a number).
inline void checkNormalized(double value)
{
    if (!(value >= 0.0 && value <= 1.0))
        __builtin_trap();
}

// A stereo block for the blocks after a restore: the input an impulse, then a loud tone that
// changes sign; check() is a finding when an output sample is not finite.
struct StereoTestBlock
{
    static constexpr int kFrames = 64;
    float in[2][kFrames] = {};
    float out[2][kFrames] = {};
    float* ins[2] = {in[0], in[1]};
    float* outs[2] = {out[0], out[1]};

    StereoTestBlock()
    {
        for (int i = 0; i < kFrames; ++i)
            in[0][i] = in[1][i] = i == 0 ? 1.0f : ((i / 7) % 2 ? 0.8f : -0.8f);
    }
    void check() const
    {
        checkFinite(out[0], kFrames);
        checkFinite(out[1], kFrames);
    }
};
