#pragma once

#include "ZUBHarpenfoldEffect.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace enginetest {

using EnginePtr = std::unique_ptr<ZUBHarpenfoldEffect>;

// A new engine at 44100 Hz with the construction values.
EnginePtr makeEngine();

// Deterministic noise in -amplitude..amplitude.
std::vector<double> noise(size_t frames, uint32_t seed, double amplitude = 0.5);

struct Stereo
{
    std::vector<double> left;
    std::vector<double> right;
};

// How a render hands its channels to the engine.
enum class Channels
{
    Stereo,    // two inputs, two outputs
    MonoIn,    // null second input, two outputs
    MonoOut,   // two inputs, null second output
    Mono,      // null second input and output
    SharedOut, // two inputs, the second output pointer equal to the first
};

// Processes `input` in blocks of `blockSize` frames through processDouble (or processFloat with
// the input rounded to float), out of place. With a mono output, `right` of the result is empty.
Stereo renderDouble(ZUBHarpenfoldEffect& engine, const Stereo& input, int32_t blockSize,
                    Channels channels = Channels::Stereo);
Stereo renderFloat(ZUBHarpenfoldEffect& engine, const Stereo& input, int32_t blockSize,
                   Channels channels = Channels::Stereo);

// Bitwise equality of sample sequences (NaN equals NaN of the same bits).
bool sameBits(const std::vector<double>& a, const std::vector<double>& b);

// The notes the strings are tuned to, and how far Detune spreads each one.
extern const double kStringFrequencies[12];
extern const double kStringSpreads[12];

// The tap a string reads from when the formula runs at write index w.
int32_t formulaTap(int32_t string, int32_t w, double rate, double tune, double transposeRatio, double detune);

// Every value the engine exposes, for comparing two engines or one engine before and after.
struct Snapshot
{
    std::vector<double> values;
    std::vector<int32_t> integers;
    bool operator==(const Snapshot& other) const;
};
Snapshot snapshot(const ZUBHarpenfoldEffect& engine, bool withLines = false);

} // namespace enginetest
