#include "ZUBHarpenfoldKernels.h"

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

ZUB_AVX2 void computeTapRowsAvx2(TapRow* rows, int32_t count, int32_t writeIndex, double rate,
                                 const double* ratios, const double* detunes)
{
    // tap_i = trunc(w - (rate + rate * 0.015 * k_i * detune) / (ratio * F_i) + 16384) & mask,
    // four strings per vector, each operation correctly rounded as in the scalar form.
    const __m256d s = _mm256_set1_pd(rate);
    const __m256d s015 = _mm256_set1_pd(rate * 0.015);
    const __m256d wrap = _mm256_set1_pd(16384.0);
    const __m128i mask = _mm_set1_epi32(kMask);
    const __m128i one = _mm_set1_epi32(1);
    __m256d spread[3];
    __m256d frequency[3];
    for (int32_t g = 0; g < 3; ++g) {
        spread[g] = _mm256_mul_pd(s015, _mm256_loadu_pd(kSpreads + 4 * g));
        frequency[g] = _mm256_loadu_pd(kFrequencies + 4 * g);
    }
    for (int32_t j = 0; j < count; ++j) {
        const __m256d w = _mm256_set1_pd(double((writeIndex + j) & kMask));
        const __m256d d = _mm256_set1_pd(detunes[j]);
        const __m256d r = _mm256_set1_pd(ratios[j]);
        for (int32_t g = 0; g < 3; ++g) {
            const __m256d delay =
                _mm256_div_pd(_mm256_add_pd(s, _mm256_mul_pd(spread[g], d)), _mm256_mul_pd(r, frequency[g]));
            const __m256d position = _mm256_add_pd(_mm256_sub_pd(w, delay), wrap);
            // cvttpd2dq gives the lowest int32 for NaN and out-of-range values, as the scalar form.
            const __m128i tap = _mm_and_si128(_mm256_cvttpd_epi32(position), mask);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(rows[j] + 4 * g),
                             _mm_and_si128(_mm_add_epi32(tap, one), mask));
        }
    }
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

// The filters of four samples (x[g][k]: strings 4g..4g+3 of sample k) and the lines' writes at
// `write`; states gets each string's four filter states, samples in lanes.
ZUB_AVX2_INLINE void runStrings(const __m256d (&x)[3][4], __m256d (&p)[3], const Lanes& c, __m256d v,
                                double* write, __m256d (&states)[kStrings])
{
    __m256d bySample[3][4];
    for (int32_t k = 0; k < 4; ++k) {
        for (int32_t g = 0; g < 3; ++g) {
            p[g] = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(x[g][k], p[g]), c.damping), p[g]);
            bySample[g][k] = p[g];
        }
    }
    for (int32_t g = 0; g < 3; ++g)
        acrossSamples(bySample[g], states + 4 * g);
    for (int32_t i = 0; i < kStrings; ++i)
        _mm256_storeu_pd(write + i * kStride, _mm256_add_pd(_mm256_mul_pd(states[i], c.feedback), v));
}

// One side of four samples: its own strings' states (first, first + 2, ...), then the other
// strings at the mirrored taps, in the fixed order; then wet scale, mix and dry.
ZUB_AVX2_INLINE __m256d side(const __m256d (&states)[kStrings], const __m256d (&mirrors)[kStrings],
                             int32_t first, __m256d dry, const Lanes& c)
{
    __m256d sum = _mm256_add_pd(states[first], states[first + 2]);
    for (int32_t i = first + 4; i < kStrings; i += 2)
        sum = _mm256_add_pd(sum, states[i]);
    for (int32_t j = 1 - first; j < kStrings; j += 2)
        sum = _mm256_add_pd(sum, mirrors[j]);
    return _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(sum, c.wet), dry), c.mix), dry);
}

template <typename Sample, bool Mono>
ZUB_AVX2_INLINE void writeOutput(const __m256d (&states)[kStrings], const __m256d (&mirrors)[kStrings],
                                 __m256d a, __m256d b, const Lanes& c, Sample* out0, Sample* out1)
{
    const __m256d left = side(states, mirrors, 0, a, c);
    const __m256d right = side(states, mirrors, 1, b, c);
    if constexpr (Mono) {
        store4(out0, _mm256_mul_pd(_mm256_mul_pd(_mm256_add_pd(left, right), c.gain), c.half));
    } else {
        store4(out0, _mm256_mul_pd(left, c.gain));
        store4(out1, _mm256_mul_pd(right, c.gain));
    }
}

} // namespace

template <typename Sample, bool Mono>
ZUB_AVX2 void renderSteadyAvx2(double* lines, const int32_t* taps, int32_t writeIndex, int32_t steps,
                               const Sample* in0, const Sample* in1, Sample* out0, Sample* out1,
                               double* filterStates, const BlockValues& values, double offset)
{
    const Lanes c = makeLanes(values, offset);
    const double* tapAt[kStrings];
    const double* mirrorAt[kStrings];
    for (int32_t i = 0; i < kStrings; ++i) {
        tapAt[i] = lines + i * kStride + taps[i];
        mirrorAt[i] = lines + i * kStride + taps[kStrings - 1 - i];
    }
    double* const write = lines + writeIndex;
    __m256d p[3] = {_mm256_loadu_pd(filterStates), _mm256_loadu_pd(filterStates + 4),
                    _mm256_loadu_pd(filterStates + 8)};

    for (int32_t step = 0; step < steps; ++step) {
        const int32_t at = 4 * step;
        __m256d a = load4(in0 + at);
        __m256d b = load4(in1 + at);
        const __m256d v = excitation(a, b, c);

        __m256d x[3][4];
        for (int32_t g = 0; g < 3; ++g) {
            const double* const from[4] = {tapAt[4 * g] + at, tapAt[4 * g + 1] + at, tapAt[4 * g + 2] + at,
                                           tapAt[4 * g + 3] + at};
            loadAcrossStrings(from, x[g]);
        }
        __m256d states[kStrings];
        runStrings(x, p, c, v, write + at, states);

        // After the writes: a mirrored tap may read what this very sample wrote.
        __m256d mirrors[kStrings];
        for (int32_t j = 0; j < kStrings; ++j)
            mirrors[j] = _mm256_loadu_pd(mirrorAt[j] + at);
        writeOutput<Sample, Mono>(states, mirrors, a, b, c, out0 + at, out1 + at);
    }

    _mm256_storeu_pd(filterStates, p[0]);
    _mm256_storeu_pd(filterStates + 4, p[1]);
    _mm256_storeu_pd(filterStates + 8, p[2]);
}

namespace {

// The samples of `line` that four consecutive samples read at their taps of string i.
ZUB_AVX2_INLINE __m256d loadAlongRows(const double* line, const TapRow* rows, int32_t i, bool consecutive)
{
    if (consecutive)
        return _mm256_loadu_pd(line + rows[0][i]);
    return _mm256_setr_pd(line[rows[0][i]], line[rows[1][i]], line[rows[2][i]], line[rows[3][i]]);
}

} // namespace

template <typename Sample, bool Mono>
ZUB_AVX2 int32_t renderGlideAvx2(double* lines, const TapRow* rows, int32_t writeIndex, int32_t count,
                                 const Sample* in0, const Sample* in1, Sample* out0, Sample* out1,
                                 double* filterStates, const BlockValues& values, double offset)
{
    const Lanes c = makeLanes(values, offset);
    const __m128i mask = _mm_set1_epi32(kMask);
    __m256d p[3] = {_mm256_loadu_pd(filterStates), _mm256_loadu_pd(filterStates + 4),
                    _mm256_loadu_pd(filterStates + 8)};

    int32_t at = 0;
    for (; at + 4 <= count; at += 4) {
        const int32_t w = (writeIndex + at) & kMask;
        if (w > kLength - 4)
            break; // the writes would wrap
        const TapRow* r = rows + at;

        // Which strings read four consecutive positions (one load each), and whether any read
        // falls among this step's four writes: the lanes read every tap before any write and
        // every mirror after all four, which only equals the per-sample order when none does.
        const __m128i first = _mm_set1_epi32(w);
        __m128i nearest = _mm_set1_epi32(kLength);
        uint32_t consecutive = 0;
        for (int32_t g = 0; g < 3; ++g) {
            __m128i t[4];
            for (int32_t k = 0; k < 4; ++k) {
                t[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r[k] + 4 * g));
                nearest = _mm_min_epi32(nearest, _mm_and_si128(_mm_sub_epi32(t[k], first), mask));
            }
            const __m128i same =
                _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(t[1], _mm_add_epi32(t[0], _mm_set1_epi32(1))),
                                            _mm_cmpeq_epi32(t[2], _mm_add_epi32(t[0], _mm_set1_epi32(2)))),
                              _mm_cmpeq_epi32(t[3], _mm_add_epi32(t[0], _mm_set1_epi32(3))));
            consecutive |= uint32_t(_mm_movemask_ps(_mm_castsi128_ps(same))) << (4 * g);
        }
        if (!_mm_testz_si128(_mm_cmplt_epi32(nearest, _mm_set1_epi32(4)), _mm_set1_epi32(-1)))
            break;

        __m256d a = load4(in0 + at);
        __m256d b = load4(in1 + at);
        const __m256d v = excitation(a, b, c);

        __m256d x[3][4];
        for (int32_t g = 0; g < 3; ++g) {
            const int32_t s = 4 * g;
            if (((consecutive >> s) & 15u) == 15u) {
                const double* const from[4] = {
                    lines + s * kStride + r[0][s], lines + (s + 1) * kStride + r[0][s + 1],
                    lines + (s + 2) * kStride + r[0][s + 2], lines + (s + 3) * kStride + r[0][s + 3]};
                loadAcrossStrings(from, x[g]);
            } else {
                for (int32_t k = 0; k < 4; ++k)
                    x[g][k] = _mm256_setr_pd(
                        lines[s * kStride + r[k][s]], lines[(s + 1) * kStride + r[k][s + 1]],
                        lines[(s + 2) * kStride + r[k][s + 2]], lines[(s + 3) * kStride + r[k][s + 3]]);
            }
        }
        __m256d states[kStrings];
        runStrings(x, p, c, v, lines + w, states);

        __m256d mirrors[kStrings];
        for (int32_t j = 0; j < kStrings; ++j) {
            const int32_t i = kStrings - 1 - j;
            mirrors[j] = loadAlongRows(lines + j * kStride, r, i, ((consecutive >> i) & 1u) != 0);
        }
        writeOutput<Sample, Mono>(states, mirrors, a, b, c, out0 + at, out1 + at);
    }

    _mm256_storeu_pd(filterStates, p[0]);
    _mm256_storeu_pd(filterStates + 4, p[1]);
    _mm256_storeu_pd(filterStates + 8, p[2]);
    return at;
}

#define ZUB_INSTANTIATE_KERNELS(Sample, Mono)                                                                \
    template void renderSteadyAvx2<Sample, Mono>(double*, const int32_t*, int32_t, int32_t, const Sample*,   \
                                                 const Sample*, Sample*, Sample*, double*,                   \
                                                 const BlockValues&, double);                                \
    template int32_t renderGlideAvx2<Sample, Mono>(double*, const TapRow*, int32_t, int32_t, const Sample*,  \
                                                   const Sample*, Sample*, Sample*, double*,                 \
                                                   const BlockValues&, double);
ZUB_INSTANTIATE_KERNELS(float, false)
ZUB_INSTANTIATE_KERNELS(float, true)
ZUB_INSTANTIATE_KERNELS(double, false)
ZUB_INSTANTIATE_KERNELS(double, true)
#undef ZUB_INSTANTIATE_KERNELS

} // namespace harpenfold
