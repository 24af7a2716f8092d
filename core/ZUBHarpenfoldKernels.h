#pragma once

#include "ZUBHarpenfoldEffect.h"

#include <cmath>
#include <cstdint>

// The reverb engine's internals shared by its scalar form and its AVX2 kernels (the string table,
// the glide rule, one sample's arithmetic), and the kernels themselves. Internal to the engine.
//
// Every kernel performs, for every sample, the very operations of the scalar form in the same
// order (lanes across strings for the filters, lanes across samples for the writes and the sums),
// so every output bit is the same. The one shortcut: while gliding, a string's taps advance by
// one per sample without the tap formula where bounds on the formula prove it gives just that.
// They are compiled for the AVX2 level with contraction of multiply and add into FMA turned off
// for the engine; call them only when cpuRunsAvx2Kernels(), on the audio thread (they allocate
// nothing and take no lock).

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

constexpr double kDenormalOffset = 1e-9; // added with alternating sign, restarting every block
constexpr double kWetScale = 0.075;
constexpr int32_t kGlideChunk = 32; // samples whose taps are computed ahead while gliding

// The values one block runs with.
struct BlockValues
{
    double feedback;
    double damping;
    double mix;
    double gain;
    bool excite; // product bypass off: the input reaches the strings
};

// What every string reads while the taps glide: row j holds the twelve taps of the j-th sample
// of a stretch.
using TapRow = int32_t[kStrings];

// Tune and Detune on their way to their targets.
struct Glides
{
    double tuneNow;
    double detuneNow;
    double tuneGoal;
    double detuneGoal;
    bool tuneMoving;
    bool detuneMoving;

    // One sample on: Detune moves 0.00075 of its gap, Tune 0.00025 of its gap but at most
    // 0.00002; each takes its target once the gap is small, and stops.
    void step()
    {
        const double detuneGap = detuneGoal - detuneNow;
        if (std::fabs(detuneGap) > 0.002) {
            detuneNow = detuneNow + detuneGap * 0.00075;
        } else {
            detuneNow = detuneGoal;
            detuneMoving = false;
        }
        const double tuneGap = tuneGoal - tuneNow;
        if (std::fabs(tuneGap) > 0.0015) {
            double change = tuneGap * 0.00025;
            if (change > 0.00002)
                change = 0.00002;
            else if (change < -0.00002)
                change = -0.00002;
            tuneNow = tuneNow + change;
        } else {
            tuneNow = tuneGoal;
            tuneMoving = false;
        }
    }
};

// Where one sample reads and writes the lines, the taps given by index.
struct IndexedAccess
{
    double* lines;
    const int32_t* taps;
    int32_t writeIndex;

    double tap(int32_t i) const { return lines[i * kStride + taps[i]]; }
    double mirror(int32_t j) const { return lines[j * kStride + taps[kStrings - 1 - j]]; }
    void write(int32_t i, double value) const { lines[i * kStride + writeIndex] = value; }
};

// One sample of the strings and the output, whatever form the access takes; the scalar form
// and the kernels' single samples run this same arithmetic. The sample's inputs are read before
// any output is written.
template <typename Sample, bool Mono, typename Access>
[[gnu::always_inline]] inline void renderSample(const Access& at, double* p, const BlockValues& k,
                                                double& offset, double a, double b, Sample* out0,
                                                Sample* out1)
{
    double v;
    if (k.excite) {
        a = a + offset;
        b = b + offset;
        v = (a + b) * 0.5;
    } else {
        v = offset;
    }
    offset = -offset;

    for (int32_t i = 0; i < kStrings; ++i)
        p[i] = (at.tap(i) - p[i]) * k.damping + p[i];
    for (int32_t i = 0; i < kStrings; ++i)
        at.write(i, p[i] * k.feedback + v);

    const double left = ((p[0] + p[2] + p[4] + p[6] + p[8] + p[10] + at.mirror(1) + at.mirror(3) +
                          at.mirror(5) + at.mirror(7) + at.mirror(9) + at.mirror(11)) *
                             kWetScale -
                         a) *
                            k.mix +
                        a;
    const double right = ((p[1] + p[3] + p[5] + p[7] + p[9] + p[11] + at.mirror(0) + at.mirror(2) +
                           at.mirror(4) + at.mirror(6) + at.mirror(8) + at.mirror(10)) *
                              kWetScale -
                          b) *
                             k.mix +
                         b;
    if constexpr (Mono) {
        *out0 = Sample((left + right) * k.gain * 0.5);
    } else {
        *out0 = Sample(left * k.gain);
        *out1 = Sample(right * k.gain);
    }
}

// True when this CPU and its operating system run AVX2 and FMA code.
bool cpuRunsAvx2Kernels();

// The strings and the output for `steps` times four samples while the taps advance by one per
// sample. taps are the read positions of the first sample; nothing may wrap within the stretch
// (writeIndex + 4 * steps and every tap + 4 * steps at most kLength), every delay lies between 8
// and kLength - 4 samples, and no output partly overlaps an input or the other output.
// `offset` is the denormal offset of the first sample; after an even count it is unchanged.
template <typename Sample, bool Mono>
[[gnu::target("avx2,fma")]] void renderSteadyAvx2(double* lines, const int32_t* taps, int32_t writeIndex,
                                                  int32_t steps, const Sample* in0, const Sample* in1,
                                                  Sample* out0, Sample* out1, double* filterStates,
                                                  const BlockValues& values, double offset);

// What the gliding path carries from sample to sample.
struct GlideState
{
    double* lines;
    double filterStates[kStrings];
    int32_t taps[kStrings]; // of the next sample
    int32_t writeIndex;     // of the next sample
    double offset;          // the denormal offset of the next sample
    Glides glides;
    int64_t vectorFrames; // frames rendered in lanes, counted up
};

// Renders while the taps glide: every sample moves the glides on and gets the taps the tap
// formula gives for the sample after it, as the scalar form does, but ahead of the sound, so the
// divisions and the glides' chain overlap the strings' arithmetic. Over eight samples at a time,
// the formula's bounds at the glides' ends show which strings' taps simply advance by one; the
// formula runs only for the others (four samples per division). Four samples at a time where
// that gives the per-sample order (the step's writes do not wrap, no read falls among them),
// single samples elsewhere; outputs must not partly overlap inputs or each other. Stops after
// `frames` samples, or after the sample at which both glides have stopped when `stopWhenSettled`
// (then `settled` is set); returns the samples rendered.
template <typename Sample, bool Mono>
[[gnu::target("avx2,fma")]] int32_t renderGlidingAvx2(GlideState& state, double rate, double ratio,
                                                      bool stopWhenSettled, bool& settled, int32_t frames,
                                                      const Sample* in0, const Sample* in1, Sample* out0,
                                                      Sample* out1, const BlockValues& values);

} // namespace harpenfold
