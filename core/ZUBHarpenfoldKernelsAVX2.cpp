#include "ZUBHarpenfoldKernels.h"

#include <algorithm>
#include <cstring>

#include <immintrin.h>

// Each function carries the AVX2 target itself instead of the file being compiled with -mavx2:
// inline functions of the standard library instantiated here would otherwise become AVX2 code
// that the linker may keep for callers on any CPU. FMA is part of the target, as on every AVX2
// CPU; the engine's build turns contraction off, so no multiply and add is ever fused.
#define ZUB_AVX2 __attribute__((target("avx2,fma")))
#define ZUB_AVX2_INLINE __attribute__((target("avx2,fma"), always_inline)) inline

namespace harpenfold {

bool cpuRunsAvx2Kernels()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

namespace {

template <typename Sample> ZUB_AVX2_INLINE __m256d load4(const Sample* at)
{
    if constexpr (sizeof(Sample) == sizeof(float))
        return _mm256_cvtps_pd(_mm_loadu_ps(at));
    else
        return _mm256_loadu_pd(at);
}

// Rounds to float as the scalar conversion does (both follow the current rounding mode).
template <typename Sample> ZUB_AVX2_INLINE void store4(Sample* at, __m256d x)
{
    if constexpr (sizeof(Sample) == sizeof(float))
        _mm_storeu_ps(at, _mm256_cvtpd_ps(x));
    else
        _mm256_storeu_pd(at, x);
}

// The block's values in every lane; `offset` alternates its sign across the four samples.
struct Lanes
{
    __m256d feedback;
    __m256d damping;
    __m256d mix;
    __m256d gain;
    __m256d wet;
    __m256d half;
    __m256d offset;
    bool excite;
};

ZUB_AVX2_INLINE Lanes makeLanes(const BlockValues& values, double offset)
{
    return Lanes{_mm256_set1_pd(values.feedback),
                 _mm256_set1_pd(values.damping),
                 _mm256_set1_pd(values.mix),
                 _mm256_set1_pd(values.gain),
                 _mm256_set1_pd(0.075),
                 _mm256_set1_pd(0.5),
                 _mm256_setr_pd(offset, -offset, offset, -offset),
                 values.excite};
}

// Four strings' samples at four consecutive positions each (at[q] points at string q's first),
// as one vector per sample with the strings in lanes.
ZUB_AVX2_INLINE void loadAcrossStrings(const double* const* at, __m256d* x)
{
    const __m256d first02 =
        _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(at[0])), _mm_loadu_pd(at[2]), 1);
    const __m256d first13 =
        _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(at[1])), _mm_loadu_pd(at[3]), 1);
    const __m256d second02 =
        _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(at[0] + 2)), _mm_loadu_pd(at[2] + 2), 1);
    const __m256d second13 =
        _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(at[1] + 2)), _mm_loadu_pd(at[3] + 2), 1);
    x[0] = _mm256_unpacklo_pd(first02, first13);
    x[1] = _mm256_unpackhi_pd(first02, first13);
    x[2] = _mm256_unpacklo_pd(second02, second13);
    x[3] = _mm256_unpackhi_pd(second02, second13);
}

// Four vectors with four strings in lanes (one per sample) as one vector per string with the
// samples in lanes.
ZUB_AVX2_INLINE void acrossSamples(const __m256d* x, __m256d* out)
{
    const __m256d low01 = _mm256_unpacklo_pd(x[0], x[1]);
    const __m256d low23 = _mm256_unpacklo_pd(x[2], x[3]);
    const __m256d high01 = _mm256_unpackhi_pd(x[0], x[1]);
    const __m256d high23 = _mm256_unpackhi_pd(x[2], x[3]);
    out[0] = _mm256_permute2f128_pd(low01, low23, 0x20);
    out[1] = _mm256_permute2f128_pd(high01, high23, 0x20);
    out[2] = _mm256_permute2f128_pd(low01, low23, 0x31);
    out[3] = _mm256_permute2f128_pd(high01, high23, 0x31);
}

// The excitation of four samples; a and b get the denormal offset when the input reaches the
// strings.
ZUB_AVX2_INLINE __m256d excitation(__m256d& a, __m256d& b, const Lanes& c)
{
    if (!c.excite)
        return c.offset;
    a = _mm256_add_pd(a, c.offset);
    b = _mm256_add_pd(b, c.offset);
    return _mm256_mul_pd(_mm256_add_pd(a, b), c.half);
}

// The filters of one step of four samples: states gets each string's four filter states, the
// samples in lanes. Taps supplies, per group g of four strings, one vector per sample with the
// strings in lanes (load(g, x)) and each line's mirrored read of the four samples (mirror(j)).
template <typename Taps>
ZUB_AVX2_INLINE void runFilters(const Taps& taps, __m256d (&p)[3], const Lanes& c,
                                __m256d (&states)[kStrings])
{
    for (int32_t g = 0; g < 3; ++g) {
        __m256d x[4];
        taps.load(g, x);
        __m256d bySample[4];
        for (int32_t k = 0; k < 4; ++k) {
            p[g] = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(x[k], p[g]), c.damping), p[g]);
            bySample[k] = p[g];
        }
        acrossSamples(bySample, states + 4 * g);
    }
}

// The rest of a step: the lines' writes at `write`, and the two sides' output, with the sums in
// the fixed order p0 + p2 + ... + p10, then the mirrors.
template <typename Sample, bool Mono, typename Taps>
ZUB_AVX2_INLINE void finishStep(const Taps& taps, const __m256d (&states)[kStrings], const Lanes& c,
                                double* write, const Sample* in0, const Sample* in1, Sample* out0,
                                Sample* out1)
{
    __m256d a = load4(in0);
    __m256d b = load4(in1);
    const __m256d v = excitation(a, b, c);
    for (int32_t i = 0; i < kStrings; ++i)
        _mm256_storeu_pd(write + i * kStride, _mm256_add_pd(_mm256_mul_pd(states[i], c.feedback), v));
    __m256d left = _mm256_add_pd(states[0], states[2]);
    __m256d right = _mm256_add_pd(states[1], states[3]);
    for (int32_t i = 4; i < kStrings; i += 2) {
        left = _mm256_add_pd(left, states[i]);
        right = _mm256_add_pd(right, states[i + 1]);
    }
    // After the writes: a mirrored tap reads the lines as this sample left them.
    for (int32_t j = 1; j < kStrings; j += 2)
        left = _mm256_add_pd(left, taps.mirror(j));
    for (int32_t j = 0; j < kStrings; j += 2)
        right = _mm256_add_pd(right, taps.mirror(j));
    left = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(left, c.wet), a), c.mix), a);
    right = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(right, c.wet), b), c.mix), b);
    if constexpr (Mono) {
        store4(out0, _mm256_mul_pd(_mm256_mul_pd(_mm256_add_pd(left, right), c.gain), c.half));
    } else {
        store4(out0, _mm256_mul_pd(left, c.gain));
        store4(out1, _mm256_mul_pd(right, c.gain));
    }
}

template <typename Sample, bool Mono, typename Taps>
ZUB_AVX2_INLINE void renderStep(const Taps& taps, __m256d (&p)[3], const Lanes& c, double* write,
                                const Sample* in0, const Sample* in1, Sample* out0, Sample* out1)
{
    __m256d states[kStrings];
    runFilters(taps, p, c, states);
    finishStep<Sample, Mono>(taps, states, c, write, in0, in1, out0, out1);
}

// The taps of a step while they advance by one per sample: four consecutive positions each.
// Line j's mirrored read lies at string 11 - j's tap, a fixed distance from that string's own
// read, so the twelve tap pointers serve both.
struct SteadyTaps
{
    const double* const* tapAt;
    int32_t at;

    ZUB_AVX2_INLINE void load(int32_t g, __m256d* x) const
    {
        const double* const from[4] = {tapAt[4 * g] + at, tapAt[4 * g + 1] + at, tapAt[4 * g + 2] + at,
                                       tapAt[4 * g + 3] + at};
        loadAcrossStrings(from, x);
    }
    ZUB_AVX2_INLINE __m256d mirror(int32_t j) const
    {
        return _mm256_loadu_pd(tapAt[kStrings - 1 - j] + (2 * j - (kStrings - 1)) * kStride + at);
    }
};

} // namespace

template <typename Sample, bool Mono>
ZUB_AVX2 void renderSteadyAvx2(double* lines, const int32_t* taps, int32_t writeIndex, int32_t steps,
                               const Sample* in0, const Sample* in1, Sample* out0, Sample* out1,
                               double* filterStates, const BlockValues& values, double offset)
{
    const Lanes c = makeLanes(values, offset);
    const double* tapAt[kStrings];
    for (int32_t i = 0; i < kStrings; ++i)
        tapAt[i] = lines + i * kStride + taps[i];
    double* const write = lines + writeIndex;
    __m256d p[3] = {_mm256_loadu_pd(filterStates), _mm256_loadu_pd(filterStates + 4),
                    _mm256_loadu_pd(filterStates + 8)};
    // Software-pipelined: the filters of the next step run ahead of this step's writes and sums,
    // so that the filters' chain of dependent operations never waits for them. Its reads come
    // before this step's writes, which needs delays of eight samples or more.
    __m256d states[2][kStrings];
    runFilters(SteadyTaps{tapAt, 0}, p, c, states[0]);
    for (int32_t step = 0; step < steps; ++step) {
        const int32_t at = 4 * step;
        if (step + 1 < steps)
            runFilters(SteadyTaps{tapAt, at + 4}, p, c, states[(step + 1) & 1]);
        finishStep<Sample, Mono>(SteadyTaps{tapAt, at}, states[step & 1], c, write + at, in0 + at, in1 + at,
                                 out0 + at, out1 + at);
    }
    _mm256_storeu_pd(filterStates, p[0]);
    _mm256_storeu_pd(filterStates + 4, p[1]);
    _mm256_storeu_pd(filterStates + 8, p[2]);
}

namespace {

// The taps of a step while they glide: row k holds the taps of sample k; bit i of `consecutive`
// says that string i's four taps follow one another (one load), otherwise each is read alone.
struct GlideTaps
{
    const double* lines;
    const TapRow* rows;
    uint32_t consecutive;

    ZUB_AVX2_INLINE void load(int32_t g, __m256d* x) const
    {
        const int32_t s = 4 * g;
        if (((consecutive >> s) & 15u) == 15u) {
            const double* const from[4] = {
                lines + s * kStride + rows[0][s], lines + (s + 1) * kStride + rows[0][s + 1],
                lines + (s + 2) * kStride + rows[0][s + 2], lines + (s + 3) * kStride + rows[0][s + 3]};
            loadAcrossStrings(from, x);
            return;
        }
        for (int32_t k = 0; k < 4; ++k)
            x[k] = _mm256_setr_pd(lines[s * kStride + rows[k][s]], lines[(s + 1) * kStride + rows[k][s + 1]],
                                  lines[(s + 2) * kStride + rows[k][s + 2]],
                                  lines[(s + 3) * kStride + rows[k][s + 3]]);
    }
    ZUB_AVX2_INLINE __m256d mirror(int32_t j) const
    {
        const int32_t i = kStrings - 1 - j;
        const double* line = lines + j * kStride;
        if (((consecutive >> i) & 1u) != 0)
            return _mm256_loadu_pd(line + rows[0][i]);
        return _mm256_setr_pd(line[rows[0][i]], line[rows[1][i]], line[rows[2][i]], line[rows[3][i]]);
    }
};

// Whether the four samples from rows[0] on can be one step in lanes when the first writes at w:
// the writes must not wrap, and no read may fall among them (the lanes read every tap before
// any write and every mirror after all four, which equals the per-sample order only then).
// Returns the strings whose taps follow one another, or -1 when the step cannot be done.
ZUB_AVX2_INLINE int32_t stepInLanes(const TapRow* rows, int32_t w)
{
    if (w > kLength - 4)
        return -1;
    // Strings 0 to 7 in one vector, 8 to 11 in a half-width one.
    const __m256i mask = _mm256_set1_epi32(kMask);
    const __m256i first = _mm256_set1_epi32(w);
    __m256i low[4];
    __m128i high[4];
    for (int32_t k = 0; k < 4; ++k) {
        low[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k]));
        high[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + 8));
    }
    __m256i nearest = _mm256_and_si256(_mm256_sub_epi32(low[0], first), mask);
    __m128i nearestHigh =
        _mm_and_si128(_mm_sub_epi32(high[0], _mm256_castsi256_si128(first)), _mm256_castsi256_si128(mask));
    __m256i same = _mm256_set1_epi32(-1);
    __m128i sameHigh = _mm_set1_epi32(-1);
    for (int32_t k = 1; k < 4; ++k) {
        nearest = _mm256_min_epi32(nearest, _mm256_and_si256(_mm256_sub_epi32(low[k], first), mask));
        nearestHigh =
            _mm_min_epi32(nearestHigh, _mm_and_si128(_mm_sub_epi32(high[k], _mm256_castsi256_si128(first)),
                                                     _mm256_castsi256_si128(mask)));
        same = _mm256_and_si256(same,
                                _mm256_cmpeq_epi32(low[k], _mm256_add_epi32(low[0], _mm256_set1_epi32(k))));
        sameHigh =
            _mm_and_si128(sameHigh, _mm_cmpeq_epi32(high[k], _mm_add_epi32(high[0], _mm_set1_epi32(k))));
    }
    nearestHigh = _mm_min_epi32(nearestHigh, _mm256_extracti128_si256(nearest, 1));
    nearestHigh = _mm_min_epi32(nearestHigh, _mm256_castsi256_si128(nearest));
    if (!_mm_testz_si128(_mm_cmplt_epi32(nearestHigh, _mm_set1_epi32(4)), _mm_set1_epi32(-1)))
        return -1;
    return _mm256_movemask_ps(_mm256_castsi256_ps(same)) | (_mm_movemask_ps(_mm_castsi128_ps(sameHigh)) << 8);
}

// tap_i = trunc(w - (rate + rate * 0.015 * k_i * detune) / (ratio * F_i) + 16384) & mask, four
// strings per vector, each operation correctly rounded as in the scalar form.
struct TapFormula
{
    __m256d rate;
    __m256d spread[3]; // rate * 0.015 * k_i
    __m256d frequency[3];

    ZUB_AVX2_INLINE explicit TapFormula(double sampleRate)
    {
        rate = _mm256_set1_pd(sampleRate);
        const __m256d s015 = _mm256_set1_pd(sampleRate * 0.015);
        for (int32_t g = 0; g < 3; ++g) {
            spread[g] = _mm256_mul_pd(s015, _mm256_loadu_pd(kSpreads + 4 * g));
            frequency[g] = _mm256_loadu_pd(kFrequencies + 4 * g);
        }
    }

    // The taps at write index w, each advanced by one: what the next sample reads; also left in
    // `taps` (strings 4g to 4g + 3 in taps[g]).
    ZUB_AVX2_INLINE void nextTaps(int32_t* out, __m128i* taps, int32_t w, double ratio, double detune) const
    {
        const __m256d position = _mm256_set1_pd(double(w));
        const __m256d d = _mm256_set1_pd(detune);
        const __m256d r = _mm256_set1_pd(ratio);
        const __m128i mask = _mm_set1_epi32(kMask);
        for (int32_t g = 0; g < 3; ++g) {
            const __m256d delay = _mm256_div_pd(_mm256_add_pd(rate, _mm256_mul_pd(spread[g], d)),
                                                _mm256_mul_pd(r, frequency[g]));
            const __m256d at = _mm256_add_pd(_mm256_sub_pd(position, delay), _mm256_set1_pd(16384.0));
            // cvttpd2dq gives the lowest int32 for NaN and out-of-range values, as the scalar form;
            // masking after the one added gives what masking before and after gives.
            taps[g] = _mm_and_si128(_mm_add_epi32(_mm256_cvttpd_epi32(at), _mm_set1_epi32(1)), mask);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * g), taps[g]);
        }
    }
};

// A chunk of samples while the taps glide: rows[k] holds the taps sample k reads; breaks[k] is
// 0 when each of them is one past the taps of sample k - 1, so that sample k can go on with the
// pointers of the sample before.
struct Chunk
{
    TapRow rows[kGlideChunk + 1];
    uint8_t breaks[kGlideChunk + 1];
};

// The glides and the taps of a chunk's samples ahead of the sound: row k + 1 gets what sample
// k + 1 reads, after sample k's glide step at write index start + k. Continues from row `from`
// up to row `to` unless the glides have settled; returns the rows done. Holds its own copy of
// the glides, so that they stay in registers (no store to the lines or outputs can change them).
struct Lookahead
{
    TapFormula formula;
    Glides glides;
    double ratio;
    bool stopWhenSettled;
    bool settled;

    ZUB_AVX2_INLINE int32_t run(Chunk& chunk, int32_t from, int32_t to, int32_t start)
    {
        if (from >= to || settled)
            return from;
        __m128i before[3];
        for (int32_t g = 0; g < 3; ++g)
            before[g] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk.rows[from] + 4 * g));
        const __m128i one = _mm_set1_epi32(1);
        for (; from < to && !settled; ++from) {
            glides.step();
            __m128i taps[3];
            formula.nextTaps(chunk.rows[from + 1], taps, (start + from) & kMask, glides.tuneNow * ratio,
                             glides.detuneNow);
            const __m128i same =
                _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(taps[0], _mm_add_epi32(before[0], one)),
                                            _mm_cmpeq_epi32(taps[1], _mm_add_epi32(before[1], one))),
                              _mm_cmpeq_epi32(taps[2], _mm_add_epi32(before[2], one)));
            chunk.breaks[from + 1] = uint8_t(_mm_movemask_ps(_mm_castsi128_ps(same)) != 15);
            for (int32_t g = 0; g < 3; ++g)
                before[g] = taps[g];
            settled = stopWhenSettled && !glides.tuneMoving && !glides.detuneMoving;
        }
        return from;
    }
};

} // namespace

template <typename Sample, bool Mono>
ZUB_AVX2 int32_t renderGlidingAvx2(GlideState& state, double rate, double ratio, bool stopWhenSettled,
                                   bool& settled, int32_t frames, const Sample* in0, const Sample* in1,
                                   Sample* out0, Sample* out1, const BlockValues& values)
{
    double* const lines = state.lines;
    Lookahead ahead{TapFormula(rate), state.glides, ratio, stopWhenSettled, false};
    int64_t inLanes = 0;
    __m256d p[3] = {_mm256_loadu_pd(state.filterStates), _mm256_loadu_pd(state.filterStates + 4),
                    _mm256_loadu_pd(state.filterStates + 8)};
    double offset = state.offset;
    int32_t w = state.writeIndex; // of the chunk's first sample

    Chunk chunks[2];
    Chunk* now = &chunks[0];
    Chunk* next = &chunks[1];
    std::copy(state.taps, state.taps + kStrings, now->rows[0]);
    now->breaks[0] = 1;
    int32_t count = ahead.run(*now, 0, std::min(frames, kGlideChunk), w);
    int32_t done = 0;
    Lanes c = makeLanes(values, offset);

    // While the taps of step after step advance by one, they are read through pointers as on the
    // steady path: tapAt[i] + since reads string i's tap of the step.
    const double* tapAt[kStrings] = {};
    int32_t since = -1; // -1: the pointers are not set up
    for (;;) {
        // This chunk's sound, and beside each step four samples of the next chunk's glides and
        // taps: the next chunk starts from the taps this one ends with.
        std::copy(now->rows[count], now->rows[count] + kStrings, next->rows[0]);
        next->breaks[0] = now->breaks[count];
        const int32_t nextCount = std::min(kGlideChunk, frames - done - count);
        const int32_t nextStart = (w + count) & kMask;
        int32_t computed = 0;
        for (int32_t j = 0; j < count;) {
            computed = ahead.run(*next, computed, std::min(computed + 4, nextCount), nextStart);
            const int32_t at = done + j;
            const int32_t wj = (w + j) & kMask;
            // The writes reach cache lines last touched a whole line length ago, and a store that
            // waits for its cache line holds up every store after it: ask for the lines' next
            // cache lines well ahead, once per cache line.
            if ((wj & 7) < 4)
                for (int32_t i = 0; i < kStrings; ++i)
                    _mm_prefetch(reinterpret_cast<const char*>(lines + i * kStride + ((wj + 64) & kMask)),
                                 _MM_HINT_T0);
            if (j + 4 <= count) {
                uint32_t breaks;
                std::memcpy(&breaks, now->breaks + j, sizeof breaks);
                int32_t consecutive = 0xFFF;
                if (since < 0 || breaks != 0 || wj > kLength - 4) {
                    // Not simply the step after the last one: check it, and set up the pointers
                    // when every tap follows on.
                    consecutive = stepInLanes(now->rows + j, wj);
                    since = -1;
                    if (consecutive == 0xFFF) {
                        for (int32_t i = 0; i < kStrings; ++i)
                            tapAt[i] = lines + i * kStride + now->rows[j][i];
                        since = 0;
                    }
                }
                if (since >= 0) {
                    renderStep<Sample, Mono>(SteadyTaps{tapAt, since}, p, c, lines + wj, in0 + at, in1 + at,
                                             out0 + at, out1 + at);
                    since += 4;
                    inLanes += 4;
                    j += 4;
                    continue;
                }
                if (consecutive >= 0) {
                    renderStep<Sample, Mono>(GlideTaps{lines, now->rows + j, uint32_t(consecutive)}, p, c,
                                             lines + wj, in0 + at, in1 + at, out0 + at, out1 + at);
                    inLanes += 4;
                    j += 4;
                    continue;
                }
            }
            // A single sample, as the scalar form renders it.
            double single[kStrings];
            for (int32_t g = 0; g < 3; ++g)
                _mm256_storeu_pd(single + 4 * g, p[g]);
            renderSample<Sample, Mono>(IndexedAccess{lines, now->rows[j], wj}, single, values, offset,
                                       double(in0[at]), double(in1[at]), out0 + at, out1 + at);
            for (int32_t g = 0; g < 3; ++g)
                p[g] = _mm256_loadu_pd(single + 4 * g);
            c.offset = _mm256_setr_pd(offset, -offset, offset, -offset);
            since = -1;
            ++j;
        }
        computed = ahead.run(*next, computed, nextCount, nextStart);
        done += count;
        w = nextStart;
        if (computed == 0)
            break;
        std::swap(now, next);
        count = computed;
    }
    std::copy(now->rows[count], now->rows[count] + kStrings, state.taps);
    state.writeIndex = w;
    state.offset = offset;
    state.glides = ahead.glides;
    state.vectorFrames += inLanes;
    settled = ahead.settled;
    for (int32_t g = 0; g < 3; ++g)
        _mm256_storeu_pd(state.filterStates + 4 * g, p[g]);
    return done;
}

#define ZUB_INSTANTIATE_KERNELS(Sample, Mono)                                                                \
    template void renderSteadyAvx2<Sample, Mono>(double*, const int32_t*, int32_t, int32_t, const Sample*,   \
                                                 const Sample*, Sample*, Sample*, double*,                   \
                                                 const BlockValues&, double);                                \
    template int32_t renderGlidingAvx2<Sample, Mono>(GlideState&, double, double, bool, bool&, int32_t,      \
                                                     const Sample*, const Sample*, Sample*, Sample*,         \
                                                     const BlockValues&);
ZUB_INSTANTIATE_KERNELS(float, false)
ZUB_INSTANTIATE_KERNELS(float, true)
ZUB_INSTANTIATE_KERNELS(double, false)
ZUB_INSTANTIATE_KERNELS(double, true)
#undef ZUB_INSTANTIATE_KERNELS

} // namespace harpenfold
