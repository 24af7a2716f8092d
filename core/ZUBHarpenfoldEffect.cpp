#include "ZUBHarpenfoldEffect.h"

#include "ParameterChangeMessage.h"
#include "ZUBHarpenfoldKernels.h"
#include "ZUBIndexSpace.h"
#include "ZUBParameters.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using harpenfold::BlockValues;
using harpenfold::Glides;
using harpenfold::IndexedAccess;
using harpenfold::kDenormalOffset;
using harpenfold::kFrequencies;
using harpenfold::kGlideChunk;
using harpenfold::kLength;
using harpenfold::kMask;
using harpenfold::kSpreads;
using harpenfold::kStride;
using harpenfold::kStrings;
using harpenfold::renderSample;
using harpenfold::TapRow;

constexpr size_t kLineBytes = sizeof(double) * size_t(kStrings) * size_t(kStride);
constexpr std::align_val_t kLineAlignment{64};

// Truncation toward zero as the processor's conversion does it: a NaN or a value outside the
// int32 range gives the lowest int32 instead of being undefined. Values inside the range
// truncate as a cast does.
inline int32_t truncateToInt32(double x)
{
    return x > -2147483649.0 && x < 2147483648.0 ? int32_t(x) : INT32_MIN;
}

// The delay of string i in samples, as the tap formula divides it out.
inline double stringDelay(int32_t i, double rate, double ratio, double detune)
{
    return (rate + rate * 0.015 * kSpreads[i] * detune) / (ratio * kFrequencies[i]);
}

// The tap formula for all twelve strings at write index w:
//   tap_i = trunc(w - (rate + rate * 0.015 * k_i * detune) / (ratio * F_i) + 16384) & mask
#if defined(__SSE2__)
inline void computeTapsInto(int32_t* taps, int32_t writeIndex, double rate, double ratio, double detune)
{
    // Two strings per step: the same operations, each correctly rounded, as the scalar form.
    const __m128d w = _mm_set1_pd(double(writeIndex));
    const __m128d s = _mm_set1_pd(rate);
    const __m128d s015 = _mm_set1_pd(rate * 0.015);
    const __m128d d = _mm_set1_pd(detune);
    const __m128d r = _mm_set1_pd(ratio);
    const __m128d wrap = _mm_set1_pd(16384.0);
    const __m128i mask = _mm_set1_epi32(kMask);
    for (int32_t i = 0; i < kStrings; i += 2) {
        const __m128d spread = _mm_loadu_pd(kSpreads + i);
        const __m128d frequency = _mm_loadu_pd(kFrequencies + i);
        const __m128d delay =
            _mm_div_pd(_mm_add_pd(s, _mm_mul_pd(_mm_mul_pd(s015, spread), d)), _mm_mul_pd(r, frequency));
        const __m128d position = _mm_add_pd(_mm_sub_pd(w, delay), wrap);
        // cvttpd2dq gives the lowest int32 for NaN and out-of-range values, as truncateToInt32.
        const __m128i tap = _mm_and_si128(_mm_cvttpd_epi32(position), mask);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(taps + i), tap);
    }
}
#else
inline void computeTapsInto(int32_t* taps, int32_t writeIndex, double rate, double ratio, double detune)
{
    const double w = double(writeIndex);
    for (int32_t i = 0; i < kStrings; ++i)
        taps[i] = truncateToInt32(w - stringDelay(i, rate, ratio, detune) + 16384.0) & kMask;
}
#endif

// True when advancing the taps by one per sample gives exactly what the tap formula gives for
// every write index: the formula's truncation is then a floor of w - delay + 16384, and its two
// roundings can only move it across an integer when the delay lies a hair above one.
bool tapsFollowWriteIndex(double rate, double ratio, double detune)
{
    for (int32_t i = 0; i < kStrings; ++i) {
        const double delay = stringDelay(i, rate, ratio, detune);
        if (!(delay >= 0.0 && delay <= double(kLength)))
            return false;
        const double fraction = delay - std::floor(delay);
        if (fraction != 0.0 && fraction < 0x1p-30)
            return false;
    }
    return true;
}

// Where one sample reads and writes the lines through pointers set up for a run of samples in
// which nothing wraps.
struct RunAccess
{
    const double* const* taps;
    const double* const* mirrors;
    double* write0;
    int32_t offset;

    double tap(int32_t i) const { return taps[i][offset]; }
    double mirror(int32_t j) const { return mirrors[j][offset]; }
    void write(int32_t i, double value) const { write0[i * kStride + offset] = value; }
};

template <typename Sample> struct BlockChannels
{
    const Sample* in0;
    const Sample* in1;
    Sample* out0;
    Sample* out1;
};

// The channels of a block, a null second pointer standing for the first. False when the block
// has nothing to do: no frames, or no channel arrays or first channels.
template <typename Sample>
bool resolveChannels(Sample** inputs, Sample** outputs, int32_t frames, BlockChannels<Sample>& c)
{
    if (frames <= 0 || inputs == nullptr || outputs == nullptr || inputs[0] == nullptr ||
        outputs[0] == nullptr)
        return false;
    c.in0 = inputs[0];
    c.in1 = inputs[1] != nullptr ? inputs[1] : inputs[0];
    c.out0 = outputs[0];
    c.out1 = outputs[1] != nullptr ? outputs[1] : outputs[0];
    return true;
}

// True when two channels of a block share samples without being the same buffer.
template <typename Sample> bool partlyOverlap(const Sample* x, const Sample* y, int32_t frames)
{
    const auto a = reinterpret_cast<uintptr_t>(x);
    const auto b = reinterpret_cast<uintptr_t>(y);
    const uintptr_t bytes = uintptr_t(frames) * sizeof(Sample);
    return a != b && a < b + bytes && b < a + bytes;
}

// The vector lanes read four samples of the inputs before they write four of the outputs, one
// output after the other: the same as sample by sample unless some buffers partly overlap.
template <typename Sample> bool lanesKeepTheOrder(const BlockChannels<Sample>& c, int32_t frames)
{
    return !partlyOverlap<Sample>(c.out0, c.in0, frames) && !partlyOverlap<Sample>(c.out0, c.in1, frames) &&
           !partlyOverlap<Sample>(c.out1, c.in0, frames) && !partlyOverlap<Sample>(c.out1, c.in1, frames) &&
           !partlyOverlap<Sample>(c.out0, c.out1, frames);
}

// While the taps advance with the write index, the lanes need every delay between 8 and
// kLength - 4 samples: no tap then reads among the four positions a step writes, nor among those
// of the step before (the kernel reads a step's taps before it writes the previous step).
bool delaysFitLanes(const int32_t* taps, int32_t writeIndex)
{
    for (int32_t i = 0; i < kStrings; ++i) {
        const int32_t delay = (writeIndex - taps[i]) & kMask;
        if (delay < 8 || delay > kLength - 4)
            return false;
    }
    return true;
}

// Runs a vector kernel on a copy of the filter states and returns what it returns: the states
// themselves never have their address taken, so the scalar loops keep them in registers.
template <typename Kernel> int32_t onStateCopy(double (&p)[kStrings], Kernel kernel)
{
    double states[kStrings];
    std::copy(std::begin(p), std::end(p), states);
    const int32_t done = kernel(states);
    std::copy(std::begin(states), std::end(states), p);
    return done;
}

} // namespace

ZUBHarpenfoldEffect* ZUBHarpenfoldEffect::create()
{
    auto* effect = new (std::nothrow) ZUBHarpenfoldEffect();
    if (effect != nullptr && !effect->hasLines()) {
        delete effect;
        return nullptr;
    }
    return effect;
}

ZUBHarpenfoldEffect* ZUBHarpenfoldEffect::createAt(void* storage, size_t bytes)
{
    if (storage == nullptr || bytes < storageSize() ||
        reinterpret_cast<uintptr_t>(storage) % storageAlignment() != 0)
        return nullptr;
    auto* effect = new (storage) ZUBHarpenfoldEffect();
    if (!effect->hasLines()) {
        effect->~ZUBHarpenfoldEffect();
        return nullptr;
    }
    return effect;
}

void ZUBHarpenfoldEffect::destroyAt(ZUBHarpenfoldEffect* effect)
{
    if (effect != nullptr)
        effect->~ZUBHarpenfoldEffect();
}

ZUBHarpenfoldEffect::ZUBHarpenfoldEffect() : cpuHasVectorForm(harpenfold::cpuRunsAvx2Kernels())
{
    lines = static_cast<double*>(::operator new[](kLineBytes, kLineAlignment, std::nothrow));
    if (lines == nullptr)
        return;
    for (uint32_t index = 0; index < uint32_t(kNumParameterSlots); ++index)
        setParameter(index, index < uint32_t(kNumParameters) ? kParameterDefaults[index] : 0.0);
    reset();
}

ZUBHarpenfoldEffect::~ZUBHarpenfoldEffect()
{
    if (lines != nullptr)
        ::operator delete[](lines, kLineAlignment);
}

int32_t ZUBHarpenfoldEffect::getLatencySamples()
{
    return 0;
}

int32_t ZUBHarpenfoldEffect::getTailSamples()
{
    return truncateToInt32(sampleRate * 10.0);
}

bool ZUBHarpenfoldEffect::setSampleRate(double rate)
{
    bool honoured = true;
    if (!(rate >= kMinSampleRate)) {
        rate = kMinSampleRate;
        honoured = false;
    } else if (rate > kMaxSampleRate) {
        rate = kMaxSampleRate;
        honoured = false;
    }
    sampleRate = rate;
    tapsSteady = false;
    tapsFormulaOnly = false;
    return honoured;
}

void ZUBHarpenfoldEffect::reset()
{
    resetMark = true;
    tuneGliding = true;
    detuneGliding = true;
    clearStrings();
    writeIndex = kLineMask;
    for (int32_t i = 0; i < kStrings; ++i)
        taps[i] = truncateToInt32(16383.0 - sampleRate / (kFrequencies[i] / 2.0));
    detuneCurrent = detuneTarget;
    tuneCurrent = tuneTarget;
    tapsSteady = false;
    tapsFormulaOnly = false;
}

void ZUBHarpenfoldEffect::clearStrings()
{
    std::memset(lines, 0, kLineBytes);
    std::fill(std::begin(filterStates), std::end(filterStates), 0.0);
}

bool ZUBHarpenfoldEffect::canProcessFloat()
{
    return true;
}

bool ZUBHarpenfoldEffect::canProcessDouble()
{
    return true;
}

void ZUBHarpenfoldEffect::setParameter(uint32_t index, double value)
{
    if (index >= uint32_t(kNumParameters) || !std::isfinite(value))
        return;
    rawValues[index] = value;
    switch (index) {
    case kParamOutput:
        gain = 4.0 * (value * value);
        break;
    case kParamMix:
        mix = value;
        break;
    case kParamDecay:
        computeFeedback();
        break;
    case kParamDamp:
        damping = std::pow(1.84, 1.0 - value) / 1.845;
        break;
    case kParamTranspose:
        setTranspose(value);
        break;
    case kParamTune:
        tuneTarget = std::pow(1.12246, value) / 1.05946;
        tuneGliding = true;
        tapsSteady = false;
        tapsFormulaOnly = false;
        break;
    case kParamDetune:
        detuneTarget = value;
        detuneGliding = true;
        tapsSteady = false;
        tapsFormulaOnly = false;
        break;
    case kParamBypass:
        productBypass = truncateToInt32(value + 0.5);
        break;
    }
}

void ZUBHarpenfoldEffect::computeFeedback()
{
    // A negative Decay has no root; it counts as 0, the shortest decay.
    const double decay = rawValues[kParamDecay] >= 0.0 ? rawValues[kParamDecay] : 0.0;
    feedback = std::pow(std::pow(1.02, std::sqrt(decay)) / 1.0205, 1.0 / (transposeRatio * 0.25));
}

void ZUBHarpenfoldEffect::setTranspose(double value)
{
    const int32_t step = truncateToInt32(value * 48.0 + 0.5);
    const double ratio = std::pow(16.0, double(step) / 48.0) * 0.25;
    if (ratio == transposeRatio)
        return;
    transposeRatio = ratio;
    computeFeedback();
    // A quarter of every line falls silent, the same positions wherever the write index stands,
    // so the old pitch does not ring on at full length under the new one.
    for (int32_t i = 0; i < kStrings; ++i)
        std::memset(lines + size_t(i) * kStride, 0, sizeof(double) * kTransposeClearLength);
    computeTaps();
    tapsSteady = false;
    tapsFormulaOnly = false;
}

void ZUBHarpenfoldEffect::computeTaps()
{
    computeTapsInto(taps, writeIndex, sampleRate, tuneCurrent * transposeRatio, detuneCurrent);
}

bool ZUBHarpenfoldEffect::getReadbackValue(uint32_t, double*)
{
    return false;
}

bool ZUBHarpenfoldEffect::onControllerMessage(const void* data, uint32_t size)
{
    ParameterChange records[kParameterChangeMaxRecords];
    const int32_t count = readParameterChangeMessage(data, size, records, kParameterChangeMaxRecords);
    for (int32_t i = 0; i < count; ++i)
        setParameter(records[i].index, records[i].value);
    return true;
}

void ZUBHarpenfoldEffect::processFloat(float** inputs, float** outputs, int32_t frames)
{
    process(inputs, outputs, frames);
}

void ZUBHarpenfoldEffect::processDouble(double** inputs, double** outputs, int32_t frames)
{
    process(inputs, outputs, frames);
}

void ZUBHarpenfoldEffect::bypassFloat(float** inputs, float** outputs, int32_t frames)
{
    bypass(inputs, outputs, frames);
}

void ZUBHarpenfoldEffect::bypassDouble(double** inputs, double** outputs, int32_t frames)
{
    bypass(inputs, outputs, frames);
}

template <typename Sample> void ZUBHarpenfoldEffect::bypass(Sample** inputs, Sample** outputs, int32_t frames)
{
    BlockChannels<Sample> c;
    if (!resolveChannels(inputs, outputs, frames, c))
        return;
    for (int32_t n = 0; n < frames; ++n) {
        const Sample x = c.in0[n];
        const Sample y = c.in1[n];
        c.out0[n] = x;
        c.out1[n] = y;
    }
}

template <typename Sample>
void ZUBHarpenfoldEffect::process(Sample** inputs, Sample** outputs, int32_t frames)
{
    BlockChannels<Sample> c;
    if (!resolveChannels(inputs, outputs, frames, c))
        return;
    if (c.out1 == c.out0)
        processSamples<Sample, true>(c.in0, c.in1, c.out0, c.out1, frames);
    else
        processSamples<Sample, false>(c.in0, c.in1, c.out0, c.out1, frames);

    // A NaN or infinity that reached the strings would ring in them for good: clear them.
    double sum = 0.0;
    for (double state : filterStates)
        sum += state;
    if (!std::isfinite(sum))
        clearStrings();
}

template <typename Sample, bool Mono>
void ZUBHarpenfoldEffect::processSamples(const Sample* in0, const Sample* in1, Sample* out0, Sample* out1,
                                         int32_t frames)
{
    const BlockValues k{feedback, damping, mix, gain, productBypass == 0};
    double* const lineData = lines;
    double p[kStrings];
    int32_t t[kStrings];
    std::copy(std::begin(filterStates), std::end(filterStates), p);
    std::copy(std::begin(taps), std::end(taps), t);
    int32_t w = writeIndex;
    double offset = kDenormalOffset;

    const BlockChannels<Sample> channels{in0, in1, out0, out1};
    const bool lanes = usesVectorForm() && lanesKeepTheOrder(channels, frames);
    const bool skipping = tapSkipping;
    bool steady = skipping && tapsSteady;
    const double rate = sampleRate;
    const double ratio = transposeRatio;
    Glides glides{tuneCurrent, detuneCurrent, tuneTarget, detuneTarget, tuneGliding, detuneGliding};

    int32_t n = 0;
    while (n < frames) {
        if (steady) {
            // The delays stay as they are from here to the end of the block.
            const bool steadyLanes = lanes && delaysFitLanes(t, w);
            // Runs in which neither the write index nor any tap wraps: plain pointer walks.
            while (n < frames) {
                int32_t run = std::min(frames - n, kLength - w);
                for (int32_t i = 0; i < kStrings; ++i)
                    run = std::min(run, kLength - t[i]);
                const double* tapAt[kStrings];
                const double* mirrorAt[kStrings];
                for (int32_t i = 0; i < kStrings; ++i) {
                    tapAt[i] = lineData + i * kStride + t[i];
                    mirrorAt[i] = lineData + i * kStride + t[kStrings - 1 - i];
                }
                double* const writeAt = lineData + w;
                const Sample* a = in0 + n;
                const Sample* b = in1 + n;
                Sample* o0 = out0 + n;
                Sample* o1 = out1 + n;
                int32_t j = 0;
                if (steadyLanes) {
                    // Single samples until the lanes' writes start at a multiple of four, so
                    // that no four-sample write straddles two cache lines.
                    for (const int32_t lead = std::min(run, (4 - (w & 3)) & 3); j < lead; ++j) {
                        const RunAccess at{tapAt, mirrorAt, writeAt, j};
                        renderSample<Sample, Mono>(at, p, k, offset, double(a[j]), double(b[j]), o0 + j,
                                                   o1 + j);
                    }
                    const int32_t steps = (run - j) / 4;
                    if (steps > 0) {
                        int32_t from[kStrings];
                        for (int32_t i = 0; i < kStrings; ++i)
                            from[i] = t[i] + j;
                        j += onStateCopy(p, [&](double* states) {
                            harpenfold::renderSteadyAvx2<Sample, Mono>(lineData, from, w + j, steps, a + j,
                                                                       b + j, o0 + j, o1 + j, states, k,
                                                                       offset);
                            return 4 * steps;
                        });
                        vectorFrames += 4 * steps;
                    }
                }
                for (; j < run; ++j) {
                    const RunAccess at{tapAt, mirrorAt, writeAt, j};
                    renderSample<Sample, Mono>(at, p, k, offset, double(a[j]), double(b[j]), o0 + j, o1 + j);
                }
                n += run;
                w = (w + run) & kMask;
                for (int32_t i = 0; i < kStrings; ++i)
                    t[i] = (t[i] + run) & kMask;
            }
            break;
        }

        // While the taps move: the glides and the tap formula run ahead of the sound, a chunk
        // at a time. The sound of a sample reads the taps its predecessor computed, so the order
        // of the results is the same as sample by sample, while the divisions no longer wait for
        // the strings nor the strings for the divisions. Once both glides have stopped,
        // advancing may take over from the next sample on.
        const bool mayAdvance = skipping && !tapsFormulaOnly;
        bool settled = false;
        if (lanes) {
            harpenfold::GlideState state{lineData, {}, {}, w, offset, glides, 0};
            std::copy(std::begin(p), std::end(p), state.filterStates);
            std::copy(std::begin(t), std::end(t), state.taps);
            n += harpenfold::renderGlidingAvx2<Sample, Mono>(
                state, rate, ratio, mayAdvance, settled, frames - n, in0 + n, in1 + n, out0 + n, out1 + n, k);
            std::copy(std::begin(state.filterStates), std::end(state.filterStates), p);
            std::copy(std::begin(state.taps), std::end(state.taps), t);
            w = state.writeIndex;
            offset = state.offset;
            glides = state.glides;
            vectorFrames += state.vectorFrames;
        } else {
            const int32_t chunk = std::min(frames - n, kGlideChunk);
            TapRow ahead[kGlideChunk + 1];
            std::copy(t, t + kStrings, ahead[0]);
            int32_t count = 0;
            while (count < chunk && !settled) {
                glides.step();
                int32_t* next = ahead[count + 1];
                computeTapsInto(next, (w + count) & kMask, rate, glides.tuneNow * ratio, glides.detuneNow);
                for (int32_t i = 0; i < kStrings; ++i)
                    next[i] = (next[i] + 1) & kMask;
                ++count;
                settled = mayAdvance && !glides.tuneMoving && !glides.detuneMoving;
            }
            for (int32_t j = 0; j < count; ++j) {
                const IndexedAccess at{lineData, ahead[j], (w + j) & kMask};
                renderSample<Sample, Mono>(at, p, k, offset, double(in0[n + j]), double(in1[n + j]),
                                           out0 + n + j, out1 + n + j);
            }
            std::copy(ahead[count], ahead[count] + kStrings, t);
            w = (w + count) & kMask;
            n += count;
        }
        if (settled) {
            steady = tapsFollowWriteIndex(rate, glides.tuneNow * ratio, glides.detuneNow);
            tapsFormulaOnly = !steady;
        }
    }

    std::copy(p, p + kStrings, filterStates);
    std::copy(t, t + kStrings, taps);
    writeIndex = w;
    tuneCurrent = glides.tuneNow;
    detuneCurrent = glides.detuneNow;
    tuneGliding = glides.tuneMoving;
    detuneGliding = glides.detuneMoving;
    tapsSteady = steady;
}
