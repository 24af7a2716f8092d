#pragma once

#include "ZUBHarpenfoldEffect.h"

#include <cstdint>

// The reverb engine's inner loops in AVX2 lanes, and what they share with the engine's scalar
// form: the string table, the block's values and the tap formula. Internal to the engine.
//
// Every kernel performs, for every sample, the very operations of the scalar form in the same
// order (lanes across strings for the filters, lanes across samples for the writes and the sums),
// so every output bit is the same. They are compiled for the AVX2 level with contraction of
// multiply and add into FMA turned off for the engine; call them only when cpuRunsAvx2Kernels().

namespace harpenfold {

constexpr int32_t kStrings = ZUBHarpenfoldEffect::kNumStrings;
constexpr int32_t kLength = ZUBHarpenfoldEffect::kLineLength;
constexpr int32_t kMask = ZUBHarpenfoldEffect::kLineMask;
constexpr int32_t kStride = ZUBHarpenfoldEffect::kLineStride;

// The notes A2 to G#3 in Hz. Three of them are one unit in the last place away from their
// short decimals (116.5406, 146.832378, 207.652346); these exact doubles are the tuning.
inline constexpr double kFrequencies[kStrings] = {
    110.0,    116.54060000000001, 123.4706,  130.81277, 138.5912,  146.83237799999998,
    155.5631, 164.81377,          174.61411, 184.99723, 195.99767, 207.65234600000002,
};
// How far Detune stretches (+) or shrinks (-) each string, in units of 1.5 % at full Detune.
inline constexpr double kSpreads[kStrings] = {
    1.11, 0.599, -1.402, -0.797, 1.65, 0.35, -1.26, -0.498, 1.48, 0.866, -1.59, -0.43,
};

// The values one block runs with.
struct BlockValues
{
    double feedback;
    double damping;
    double mix;
    double gain;
    bool excite; // product bypass off: the input reaches the strings
};

// What every string reads and writes while the taps glide: row j holds the twelve taps of the
// j-th sample of a stretch.
using TapRow = int32_t[kStrings];

// True when this CPU and its operating system run AVX2 and FMA code.
bool cpuRunsAvx2Kernels();

// The tap formula for `count` samples at write indexes w, w + 1, ...: rows[j] gets the taps of
// sample j at ratios[j] (tune times transpose) and detunes[j], each advanced by one (what the
// sample after it reads).
[[gnu::target("avx2,fma")]] void computeTapRowsAvx2(TapRow* rows, int32_t count, int32_t writeIndex,
                                                    double rate, const double* ratios, const double* detunes);

// The strings and the output for `steps` times four samples while the taps advance by one per
// sample. taps are the read positions of the first sample; nothing may wrap within the stretch
// (writeIndex + 4 * steps and every tap + 4 * steps at most kLength), every delay lies between 4
// and kLength - 4 samples, and no output partly overlaps an input or the other output.
// `offset` is the denormal offset of the first sample; after an even count it is unchanged.
template <typename Sample, bool Mono>
[[gnu::target("avx2,fma")]] void renderSteadyAvx2(double* lines, const int32_t* taps, int32_t writeIndex,
                                                  int32_t steps, const Sample* in0, const Sample* in1,
                                                  Sample* out0, Sample* out1, double* filterStates,
                                                  const BlockValues& values, double offset);

// The same while the taps glide: sample j reads rows[j] and writes at writeIndex + j (masked).
// Renders steps of four samples from the first on while each step can be done in lanes (its
// writes do not wrap, every delay lies between 4 and kLength - 4); returns how many samples it
// rendered, a multiple of four, at most count.
template <typename Sample, bool Mono>
[[gnu::target("avx2,fma")]] int32_t renderGlideAvx2(double* lines, const TapRow* rows, int32_t writeIndex,
                                                    int32_t count, const Sample* in0, const Sample* in1,
                                                    Sample* out0, Sample* out1, double* filterStates,
                                                    const BlockValues& values, double offset);

} // namespace harpenfold
