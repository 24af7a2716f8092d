#include "ZUBHarpenfoldKernels.h"

#include <algorithm>
#include <cstring>
#include <limits>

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

// What the strings read in one step of four samples while the taps glide. A string in
// `consecutive` reads four positions in a row from first[i]. In a `blended` step every other
// string moves its reads once within the step: it reads first[i][k] up to that sample and
// second[i][k] from it on (lanes k set in jump[i]). Otherwise every other string of its group of
// four (and every string, when the step is not rendered in lanes) has its four taps in taps[i].
// `lanes`: the step can be one step in lanes (its writes do not wrap and no read falls among them).
struct StepTaps
{
    int32_t taps[kStrings][4];
    const double* first[kStrings];
    const double* second[kStrings];
    int32_t jump[kStrings][4];
    uint32_t consecutive;
    bool lanes;
    bool blended;
    // Set on the first step of a pair when both steps read on from first[] (the second from
    // first[i] + 4), every delay at least eight samples: the pair is rendered as the steady path
    // renders, the second step's filters ahead of the first step's writes.
    bool steadyPair;
};

// The reads of a step in lanes from its StepTaps.
struct StepReads
{
    const double* lines;
    const StepTaps& step;

    ZUB_AVX2_INLINE void load(int32_t g, __m256d* x) const
    {
        const int32_t s = 4 * g;
        if (((step.consecutive >> s) & 15u) == 15u) {
            loadAcrossStrings(step.first + s, x);
            return;
        }
        const int32_t(&t)[kStrings][4] = step.taps;
        for (int32_t k = 0; k < 4; ++k)
            x[k] = _mm256_setr_pd(lines[s * kStride + t[s][k]], lines[(s + 1) * kStride + t[s + 1][k]],
                                  lines[(s + 2) * kStride + t[s + 2][k]],
                                  lines[(s + 3) * kStride + t[s + 3][k]]);
    }
    ZUB_AVX2_INLINE __m256d mirror(int32_t j) const
    {
        const int32_t i = kStrings - 1 - j;
        if (((step.consecutive >> i) & 1u) != 0)
            return _mm256_loadu_pd(step.first[i] + (j - i) * kStride);
        const double* line = lines + j * kStride;
        const int32_t(&t)[4] = step.taps[i];
        return _mm256_setr_pd(line[t[0]], line[t[1]], line[t[2]], line[t[3]]);
    }
};

// The reads of a blended step in lanes: a string's four samples are one load from first[i], or two
// loads blended where its reads move.
struct BlendedReads
{
    const StepTaps& step;

    ZUB_AVX2_INLINE __m256d read(int32_t i, int32_t offset) const
    {
        const __m256d jump = _mm256_castsi256_pd(
            _mm256_cvtepi32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(step.jump[i]))));
        return _mm256_blendv_pd(_mm256_loadu_pd(step.first[i] + offset),
                                _mm256_loadu_pd(step.second[i] + offset), jump);
    }
    ZUB_AVX2_INLINE void load(int32_t g, __m256d* x) const
    {
        const int32_t s = 4 * g;
        if (((step.consecutive >> s) & 15u) == 15u) {
            loadAcrossStrings(step.first + s, x);
            return;
        }
        const __m256d bySample[4] = {read(s, 0), read(s + 1, 0), read(s + 2, 0), read(s + 3, 0)};
        acrossSamples(bySample, x);
    }
    ZUB_AVX2_INLINE __m256d mirror(int32_t j) const
    {
        const int32_t i = kStrings - 1 - j;
        return read(i, (j - i) * kStride);
    }
};

// One sample k of a step, read through the step's taps, for the single-sample form.
struct StepSampleAccess
{
    double* lines;
    const StepTaps& step;
    int32_t k;
    int32_t writeIndex;

    double tap(int32_t i) const { return lines[i * kStride + step.taps[i][k]]; }
    double mirror(int32_t j) const { return lines[j * kStride + step.taps[kStrings - 1 - j][k]]; }
    void write(int32_t i, double value) const { lines[i * kStride + writeIndex] = value; }
};

// Tune (low lane) and Detune (high lane) on their way to their targets: Glides::step() with the
// same operations in each lane and no branch, so that the chain from one sample's glides to the
// next is short and nothing waits on a guess.
struct GlideLanes
{
    __m128d now;
    __m128d goal;
    __m128d moving; // all bits set in a lane that still moves

    ZUB_AVX2_INLINE explicit GlideLanes(const Glides& g)
        : now(_mm_setr_pd(g.tuneNow, g.detuneNow)), goal(_mm_setr_pd(g.tuneGoal, g.detuneGoal)),
          moving(_mm_castsi128_pd(_mm_set_epi64x(g.detuneMoving ? -1 : 0, g.tuneMoving ? -1 : 0)))
    {
    }

    ZUB_AVX2_INLINE void step()
    {
        constexpr double kNoBound = std::numeric_limits<double>::infinity();
        const __m128d gap = _mm_sub_pd(goal, now);
        __m128d change = _mm_mul_pd(gap, _mm_setr_pd(0.00025, 0.00075));
        // Tune moves by at most 0.00002 either way, Detune without bound. (A change is NaN only
        // when the gap is, and then the lane takes its target whatever the change.)
        change = _mm_min_pd(_mm_setr_pd(0.00002, kNoBound), change);
        change = _mm_max_pd(_mm_setr_pd(-0.00002, -kNoBound), change);
        const __m128d far =
            _mm_cmp_pd(_mm_andnot_pd(_mm_set1_pd(-0.0), gap), _mm_setr_pd(0.0015, 0.002), _CMP_GT_OQ);
        now = _mm_blendv_pd(goal, _mm_add_pd(now, change), far);
        moving = _mm_and_pd(moving, far);
    }

    ZUB_AVX2_INLINE bool stopped() const { return _mm_movemask_pd(moving) == 0; }

    ZUB_AVX2_INLINE Glides glides() const
    {
        const int32_t still = _mm_movemask_pd(moving);
        return Glides{_mm_cvtsd_f64(now),  _mm_cvtsd_f64(_mm_unpackhi_pd(now, now)),
                      _mm_cvtsd_f64(goal), _mm_cvtsd_f64(_mm_unpackhi_pd(goal, goal)),
                      (still & 1) != 0,    (still & 2) != 0};
    }
};

// tap_i = trunc(w - (rate + rate * 0.015 * k_i * detune) / (ratio * F_i) + 16384) & mask, each
// operation correctly rounded as in the scalar form: four strings of one sample per vector, or
// four samples of one string.
struct TapFormula
{
    __m256d rate;
    __m256d spread[3];         // rate * 0.015 * k_i, four strings per vector
    __m256d frequency[3];      // F_i, four strings per vector
    double spreadOf[kStrings]; // the same, one string at a time

    ZUB_AVX2_INLINE explicit TapFormula(double sampleRate)
    {
        rate = _mm256_set1_pd(sampleRate);
        const __m256d s015 = _mm256_set1_pd(sampleRate * 0.015);
        for (int32_t g = 0; g < 3; ++g) {
            spread[g] = _mm256_mul_pd(s015, _mm256_loadu_pd(kSpreads + 4 * g));
            frequency[g] = _mm256_loadu_pd(kFrequencies + 4 * g);
            _mm256_storeu_pd(spreadOf + 4 * g, spread[g]);
        }
    }

    // The numerator and the denominator of strings 4g to 4g + 3 (r is tune * transpose ratio).
    ZUB_AVX2_INLINE __m256d numerator(int32_t g, __m256d detune) const
    {
        return _mm256_add_pd(rate, _mm256_mul_pd(spread[g], detune));
    }
    ZUB_AVX2_INLINE __m256d denominator(int32_t g, __m256d r) const { return _mm256_mul_pd(r, frequency[g]); }

    // The taps that follow the formula's positions (w - delay + 16384), each advanced by one:
    // what the next sample reads.
    static ZUB_AVX2_INLINE __m128i nextTaps(__m256d position, __m256d delay)
    {
        const __m256d at = _mm256_add_pd(_mm256_sub_pd(position, delay), _mm256_set1_pd(16384.0));
        // cvttpd2dq gives the lowest int32 for NaN and out-of-range values, as the scalar form;
        // masking after the one added gives what masking before and after gives.
        return _mm_and_si128(_mm_add_epi32(_mm256_cvttpd_epi32(at), _mm_set1_epi32(1)),
                             _mm_set1_epi32(kMask));
    }

    // Strings 4g to 4g + 3 at one sample.
    ZUB_AVX2_INLINE __m128i group(int32_t g, __m256d position, __m256d r, __m256d detune) const
    {
        return nextTaps(position, _mm256_div_pd(numerator(g, detune), denominator(g, r)));
    }

    // String i at four samples (lanes: positions, tune * ratio and detune of each sample).
    ZUB_AVX2_INLINE __m128i string(int32_t i, __m256d positions, __m256d r, __m256d detune) const
    {
        const __m256d n = _mm256_add_pd(rate, _mm256_mul_pd(_mm256_set1_pd(spreadOf[i]), detune));
        return nextTaps(positions, _mm256_div_pd(n, _mm256_mul_pd(r, _mm256_set1_pd(kFrequencies[i]))));
    }
};

constexpr int32_t kRing = 32; // samples whose glide values are kept, a power of two
constexpr int32_t kPair = 8;  // samples one proof covers: two steps

// The glides and the taps ahead of the sound: the glides run two pairs of steps ahead, each
// sample's values kept in a ring; a pair's taps are worked out a pair ahead from them.
//
// Skipping the divisions. The taps of a pair of steps come from the formula at eight samples in a
// row. While the glides move towards their targets they move monotonically (each moves by a
// fraction of its gap, never past the target, or takes the target), so over those samples tune
// lies between its first and last value, and so does detune. Every operation of the formula is
// correctly rounded and so monotonic in each operand: the numerator rate + S_i * detune in detune
// (either way), the denominator (tune * ratio) * F_i in tune, and the quotient, for a positive
// numerator, upwards in the numerator and downwards in the denominator. Each delay of those
// samples thus lies between Dlo = Nlo / Qhi and Dhi = Nhi / Qlo, the numerators and denominators
// taken at the ends of the glides' ranges. When floor(Dlo - 2^-24) and floor(Dhi + 2^-24) are the
// same m, with 3 <= m <= 16379, every delay lies strictly inside (m + 2^-25, m + 1 - 2^-25) (the
// sums round by at most 2^-40 below 2^14). Then for any write index w the formula's w - delay
// rounds into (w - m - 1, w - m) and adding 16384 rounds into (K, K + 1) with K = w - m - 1 +
// 16384 >= 4 (both round by at most 2^-38, far less than 2^-25), so the conversion truncates to
// K: the next sample reads (w - m) & mask, one on from the read before, and no division is
// needed. Those reads are also at least four samples behind the writes of their step, as the
// lanes need. Monotony and the bounds ask for finite, moderate values: tune, ratio and their
// targets within 2^-20 .. 2^20, detune and its target within -2^20 .. 2^20. Otherwise, and for
// every string whose two floors differ, the formula runs for each sample (one division for a
// string's four samples of a step, in lanes).
struct Lookahead
{
    TapFormula formula;
    GlideLanes glides;
    double ratio;
    double* lines;
    int32_t firstWrite;  // the write index of sample 0
    int32_t limit;       // samples to render: the frames, or up to the one after which both glides stop
    int32_t chained = 0; // samples whose glide step has run
    bool stopWhenSettled;
    bool settled = false;
    bool provable;        // values within the bounds under which the proof holds
    const int32_t* taps0; // what sample 0 reads
    // The glides after the step of sample n, at (n + 1) % kRing: a step's four formula samples
    // (the one before the step and its first three) lie in one aligned quarter. Entries not yet
    // reached hold harmless values (the formula of a step's lanes past the end reads them).
    double ring[kRing][2];

    ZUB_AVX2_INLINE Lookahead(const GlideState& state, double rate, double transposeRatio, bool stop,
                              int32_t frames)
        : formula(rate), glides(state.glides), ratio(transposeRatio), lines(state.lines),
          firstWrite(state.writeIndex), limit(frames), stopWhenSettled(stop), taps0(state.taps)
    {
        const auto within = [](double x, double low, double high) { return x >= low && x <= high; };
        const Glides& g = state.glides;
        provable = within(g.tuneNow, 0x1p-20, 0x1p20) && within(g.tuneGoal, 0x1p-20, 0x1p20) &&
                   within(g.detuneNow, -0x1p20, 0x1p20) && within(g.detuneGoal, -0x1p20, 0x1p20) &&
                   within(ratio, 0x1p-20, 0x1p20);
        for (double(&entry)[2] : ring) {
            entry[0] = g.tuneNow;
            entry[1] = g.detuneNow;
        }
    }

    // Runs the glides up to sample `end` (not included), stopping after the sample at which both
    // have stopped when asked to.
    ZUB_AVX2_INLINE void chainTo(int32_t end)
    {
        // On copies, so that the chain stays in registers (the ring's stores cannot change it).
        GlideLanes g = glides;
        int32_t n = chained;
        end = std::min(end, limit);
        // Four samples at a time, asking once whether both glides have stopped: a glide that has
        // stopped stays stopped, so when they have, the four run again one by one to find where.
        while (n + 4 <= end) {
            const GlideLanes before = g;
            for (int32_t k = 1; k <= 4; ++k) {
                g.step();
                _mm_storeu_pd(ring[(n + k) & (kRing - 1)], g.now);
            }
            if (stopWhenSettled && g.stopped()) {
                g = before;
                break;
            }
            n += 4;
        }
        while (n < end) {
            g.step();
            ++n;
            _mm_storeu_pd(ring[n & (kRing - 1)], g.now);
            if (stopWhenSettled && g.stopped()) {
                limit = n;
                settled = true;
                break;
            }
        }
        glides = g;
        chained = n;
    }

    // The addresses of position start[q] of each line 4g + q.
    ZUB_AVX2_INLINE void storeAddresses(const double** at, int32_t g, __m128i start) const
    {
        const __m256i line = _mm256_setr_epi64x(int64_t(4 * g) * kStride, int64_t(4 * g + 1) * kStride,
                                                int64_t(4 * g + 2) * kStride, int64_t(4 * g + 3) * kStride);
        const __m256i offsets = _mm256_add_epi64(line, _mm256_cvtepi32_epi64(start));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at),
                            _mm256_add_epi64(_mm256_set1_epi64x(reinterpret_cast<int64_t>(lines)),
                                             _mm256_slli_epi64(offsets, 3)));
    }

    // The formula at sample n for all twelve strings: what sample n + 1 reads.
    ZUB_AVX2_INLINE void formulaRow(int32_t* row, int32_t n) const
    {
        const double* values = ring[(n + 1) & (kRing - 1)];
        const __m256d position = _mm256_set1_pd(double((firstWrite + n) & kMask));
        const __m256d r = _mm256_set1_pd(values[0] * ratio);
        const __m256d detune = _mm256_set1_pd(values[1]);
        for (int32_t g = 0; g < 3; ++g)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 4 * g), formula.group(g, position, r, detune));
    }

    // The strings whose delays provably keep one whole part m through formula samples a to b
    // (see above), and w - 1 - m (masked) for every string in starts: what those strings read at
    // write index w, in the sample after a.
    ZUB_AVX2_INLINE uint32_t prove(int32_t a, int32_t b, int32_t w, int32_t* starts, uint32_t& bounded,
                                   uint32_t& deep) const
    {
        const __m128d x = _mm_loadu_pd(ring[(a + 1) & (kRing - 1)]);
        const __m128d y = _mm_loadu_pd(ring[(b + 1) & (kRing - 1)]);
        const __m128d low = _mm_min_pd(x, y);
        const __m128d high = _mm_max_pd(x, y);
        const __m256d rLow = _mm256_set1_pd(_mm_cvtsd_f64(low) * ratio);
        const __m256d rHigh = _mm256_set1_pd(_mm_cvtsd_f64(high) * ratio);
        const __m256d dLow = _mm256_broadcastsd_pd(_mm_unpackhi_pd(low, low));
        const __m256d dHigh = _mm256_broadcastsd_pd(_mm_unpackhi_pd(high, high));
        const __m256d margin = _mm256_set1_pd(0x1p-24);
        const __m128i before = _mm_set1_epi32(w - 1);
        uint32_t proven = 0;
        bounded = 0;
        deep = 0;
        for (int32_t g = 0; g < 3; ++g) {
            const __m256d n0 = formula.numerator(g, dLow);
            const __m256d n1 = formula.numerator(g, dHigh);
            const __m256d dMin = _mm256_div_pd(_mm256_min_pd(n0, n1), formula.denominator(g, rHigh));
            const __m256d dMax = _mm256_div_pd(_mm256_max_pd(n0, n1), formula.denominator(g, rLow));
            const __m256d m = _mm256_floor_pd(_mm256_sub_pd(dMin, margin));
            const __m256d mHigh = _mm256_floor_pd(_mm256_add_pd(dMax, margin));
            const __m256d within =
                _mm256_and_pd(_mm256_cmp_pd(m, _mm256_set1_pd(3.0), _CMP_GE_OQ),
                              _mm256_cmp_pd(mHigh, _mm256_set1_pd(double(kLength - 5)), _CMP_LE_OQ));
            const __m256d ok = _mm256_and_pd(_mm256_cmp_pd(m, mHigh, _CMP_EQ_OQ), within);
            proven |= uint32_t(_mm256_movemask_pd(ok)) << (4 * g);
            bounded |= uint32_t(_mm256_movemask_pd(within)) << (4 * g);
            deep |= uint32_t(_mm256_movemask_pd(_mm256_cmp_pd(m, _mm256_set1_pd(7.0), _CMP_GE_OQ)))
                    << (4 * g);
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(starts + 4 * g),
                _mm_and_si128(_mm_sub_epi32(before, _mm256_cvttpd_epi32(m)), _mm_set1_epi32(kMask)));
        }
        return proven;
    }

    // Where string i reads in a step that is to be rendered in lanes, from its four taps: on
    // from the first (into `consecutive`), or moving once within the step (blended). False when
    // neither.
    ZUB_AVX2_INLINE bool describeReads(StepTaps& step, int32_t i, __m128i taps, uint32_t& consecutive) const
    {
        const __m128i iota = _mm_setr_epi32(0, 1, 2, 3);
        const int32_t t0 = _mm_cvtsi128_si32(taps);
        step.first[i] = lines + i * kStride + t0;
        // How far each read lies from where reading on from the first would be.
        const __m128i moved = _mm_sub_epi32(taps, _mm_add_epi32(_mm_shuffle_epi32(taps, 0), iota));
        if (_mm_testz_si128(moved, moved)) {
            consecutive |= 1u << i;
            step.second[i] = step.first[i];
            return true;
        }
        // The lanes past the move lie one same distance off, as when reading on from the last.
        const __m128i jump = _mm_cmpeq_epi32(moved, _mm_shuffle_epi32(moved, 0xFF));
        const __m128i stays = _mm_or_si128(jump, _mm_cmpeq_epi32(moved, _mm_setzero_si128()));
        const int32_t lanesMoved = _mm_movemask_ps(_mm_castsi128_ps(jump));
        const int32_t t3 = _mm_extract_epi32(taps, 3);
        step.second[i] = lines + i * kStride + (t3 - 3);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(step.jump[i]), jump);
        return _mm_movemask_ps(_mm_castsi128_ps(stays)) == 15 &&
               (lanesMoved == 0b1110 || lanesMoved == 0b1100 || lanesMoved == 0b1000) && t0 <= kLength - 4 &&
               t3 >= 3;
    }

    // Step `first` (the four samples from `first` on, `count` of them rendered): the strings in
    // `proven` read from starts[i] + shift on (masked); the delays of the strings in `bounded` lie
    // between 4 and kLength - 4 samples.
    ZUB_AVX2_INLINE void describe(StepTaps& step, int32_t first, int32_t count, uint32_t proven,
                                  uint32_t bounded, const int32_t* starts, int32_t shift) const
    {
        const int32_t w = (firstWrite + first) & kMask;
        const __m128i iota = _mm_setr_epi32(0, 1, 2, 3);
        const __m128i mask = _mm_set1_epi32(kMask);
        alignas(16) int32_t from[kStrings];

        // A proven string reads on from its start, unless it wraps within the step.
        uint32_t consecutive = 0;
        if (proven != 0) {
            for (int32_t g = 0; g < 3; ++g) {
                const __m128i start = _mm_and_si128(
                    _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(starts + 4 * g)),
                                  _mm_set1_epi32(shift)),
                    mask);
                _mm_store_si128(reinterpret_cast<__m128i*>(from + 4 * g), start);
                const __m128i fits = _mm_cmplt_epi32(start, _mm_set1_epi32(kLength - 3));
                consecutive |= uint32_t(_mm_movemask_ps(_mm_castsi128_ps(fits))) << (4 * g);
                storeAddresses(step.first + 4 * g, g, start);
            }
            consecutive &= proven;
        }
        bool lanes = count == 4 && w <= kLength - 4;
        step.blended = false;
        step.lanes = lanes;
        if (consecutive == 0xFFFu && lanes) {
            step.consecutive = consecutive;
            return;
        }

        // Every other string: its taps, and in lanes where its reads lie (a string that does not
        // move reads from `first` in the blended loads too).
        bool blendable = lanes;
        if (lanes) {
            for (int32_t g = 0; g < 3; ++g)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(step.second + 4 * g),
                                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(step.first + 4 * g)));
            const __m256i none = _mm256_setzero_si256();
            for (int32_t i = 0; i < kStrings; i += 2)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(step.jump[i]), none);
        }
        if (proven != 0xFFFu) {
            // The formula, four samples in lanes.
            const __m256d pairs01 = _mm256_loadu_pd(ring[first & (kRing - 1)]);
            const __m256d pairs23 = _mm256_loadu_pd(ring[(first + 2) & (kRing - 1)]);
            const __m256d r = _mm256_mul_pd(_mm256_permute4x64_pd(_mm256_unpacklo_pd(pairs01, pairs23), 0xD8),
                                            _mm256_set1_pd(ratio));
            const __m256d detune = _mm256_permute4x64_pd(_mm256_unpackhi_pd(pairs01, pairs23), 0xD8);
            const __m256d positions =
                _mm256_cvtepi32_pd(_mm_and_si128(_mm_add_epi32(_mm_set1_epi32(w - 1), iota), mask));
            for (uint32_t left = ~proven & 0xFFFu; left != 0; left &= left - 1) {
                const int32_t i = __builtin_ctz(left);
                __m128i taps = formula.string(i, positions, r, detune);
                if (first == 0)
                    taps = _mm_insert_epi32(taps, taps0[i], 0);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(step.taps[i]), taps);
                if (!lanes)
                    continue;
                if (((bounded >> i) & 1u) == 0) {
                    // No read among the step's four writes (which the lanes would put before it).
                    const __m128i near = _mm_cmplt_epi32(
                        _mm_and_si128(_mm_sub_epi32(taps, _mm_set1_epi32(w)), mask), _mm_set1_epi32(4));
                    lanes = _mm_testz_si128(near, near);
                    blendable = blendable && lanes;
                }
                blendable = describeReads(step, i, taps, consecutive) && blendable;
            }
        }
        // Proven strings that wrap within the step.
        for (uint32_t left = proven & ~consecutive & 0xFFFu; left != 0; left &= left - 1) {
            const int32_t i = __builtin_ctz(left);
            const __m128i taps = _mm_and_si128(_mm_add_epi32(_mm_set1_epi32(from[i]), iota), mask);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(step.taps[i]), taps);
            if (lanes)
                blendable = describeReads(step, i, taps, consecutive) && blendable;
        }
        step.consecutive = consecutive;
        step.lanes = lanes;
        if (lanes && (consecutive == 0xFFFu || blendable)) {
            step.blended = consecutive != 0xFFFu;
            return;
        }
        // The proven strings' taps, where the loads or the single samples read them one by one.
        uint32_t spelled = lanes ? 0u : 0xFFFu;
        for (int32_t g = 0; g < 3; ++g)
            if (((consecutive >> (4 * g)) & 15u) != 15u)
                spelled |= 15u << (4 * g);
        for (uint32_t left = spelled & proven & consecutive; left != 0; left &= left - 1) {
            const int32_t i = __builtin_ctz(left);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(step.taps[i]),
                             _mm_and_si128(_mm_add_epi32(_mm_set1_epi32(from[i]), iota), mask));
        }
    }

    // The two steps of pair `pair` (samples 8 * pair on), as far as they are rendered.
    ZUB_AVX2_INLINE void describePair(StepTaps* two, int32_t pair) const
    {
        const int32_t base = kPair * pair;
        const int32_t rows = std::min(kPair, limit - base);
        // The formula samples that give these rows: the one before each row (sample 0's taps are
        // given).
        const int32_t a = std::max(base - 1, 0);
        const int32_t b = base + rows - 2;
        alignas(16) int32_t starts[kStrings];
        const int32_t w = (firstWrite + base) & kMask;
        uint32_t proven = 0;
        uint32_t bounded = 0;
        uint32_t deep = 0;
        if (provable && b >= a)
            proven = prove(a, b, w, starts, bounded, deep);
        uint32_t provenFirst = proven;
        if (base == 0 && proven != 0) {
            // Sample 0 reads the taps it was given: a string reads on from them only where they are
            // the proven ones.
            uint32_t same = 0;
            for (int32_t g = 0; g < 3; ++g) {
                const __m128i given = _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps0 + 4 * g));
                const __m128i proved = _mm_loadu_si128(reinterpret_cast<const __m128i*>(starts + 4 * g));
                same |= uint32_t(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(given, proved))))
                        << (4 * g);
            }
            provenFirst &= same;
        }
        if ((provenFirst & deep) == 0xFFFu && rows == kPair && w <= kLength - kPair) {
            // Both steps read on from the same starts when none wraps within the pair.
            const __m128i last = _mm_set1_epi32(kLength - kPair);
            __m128i wraps = _mm_setzero_si128();
            for (int32_t g = 0; g < 3; ++g)
                wraps = _mm_or_si128(
                    wraps,
                    _mm_cmpgt_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(starts + 4 * g)), last));
            if (_mm_testz_si128(wraps, wraps)) {
                for (int32_t g = 0; g < 3; ++g)
                    storeAddresses(two[0].first + 4 * g, g,
                                   _mm_load_si128(reinterpret_cast<const __m128i*>(starts + 4 * g)));
                two[0].steadyPair = true;
                return;
            }
        }
        two[0].steadyPair = false;
        // (Sample 0's given taps lie outside the proof's samples.)
        describe(two[0], base, std::min(4, rows), provenFirst, base == 0 ? 0u : bounded, starts, 0);
        if (rows > 4)
            describe(two[1], base + 4, rows - 4, proven, bounded, starts, 4);
    }
};

} // namespace

template <typename Sample, bool Mono>
ZUB_AVX2 int32_t renderGlidingAvx2(GlideState& state, double rate, double ratio, bool stopWhenSettled,
                                   bool& settled, int32_t frames, const Sample* in0, const Sample* in1,
                                   Sample* out0, Sample* out1, const BlockValues& values)
{
    double* const lines = state.lines;
    Lookahead ahead(state, rate, ratio, stopWhenSettled, frames);
    int64_t inLanes = 0;
    __m256d p[3] = {_mm256_loadu_pd(state.filterStates), _mm256_loadu_pd(state.filterStates + 4),
                    _mm256_loadu_pd(state.filterStates + 8)};
    double offset = state.offset;
    Lanes c = makeLanes(values, offset);

    // Three stages a pair of steps apart: the glides two pairs ahead of the sound, the taps one
    // pair ahead, so that no stage waits for the one before.
    StepTaps steps[4];
    ahead.chainTo(2 * kPair);
    ahead.describePair(steps, 0);
    for (int32_t pair = 0; kPair * pair < ahead.limit; ++pair) {
        // The glides' chain of dependent operations a step at a time between the sound's steps,
        // so that it overlaps their arithmetic.
        ahead.chainTo(kPair * (pair + 3) - 4);
        if (kPair * (pair + 1) < ahead.limit)
            ahead.describePair(steps + 2 * ((pair + 1) & 1), pair + 1);
        const StepTaps* two = steps + 2 * (pair & 1);
        if (two[0].steadyPair) {
            const int32_t at = kPair * pair;
            const int32_t w = (state.writeIndex + at) & kMask;
            const int32_t ahead64 = (w + ((w & 7) < 4 ? 64 : 68)) & kMask & ~3;
            for (int32_t i = 0; i < kStrings; ++i)
                _mm_prefetch(reinterpret_cast<const char*>(lines + i * kStride + ahead64), _MM_HINT_T0);
            __m256d states[2][kStrings];
            runFilters(SteadyTaps{two[0].first, 0}, p, c, states[0]);
            runFilters(SteadyTaps{two[0].first, 4}, p, c, states[1]);
            finishStep<Sample, Mono>(SteadyTaps{two[0].first, 0}, states[0], c, lines + w, in0 + at, in1 + at,
                                     out0 + at, out1 + at);
            ahead.chainTo(kPair * (pair + 3));
            finishStep<Sample, Mono>(SteadyTaps{two[0].first, 4}, states[1], c, lines + w + 4, in0 + at + 4,
                                     in1 + at + 4, out0 + at + 4, out1 + at + 4);
            inLanes += kPair;
            continue;
        }
        for (int32_t j = 0; j < 2; ++j) {
            const int32_t at = kPair * pair + 4 * j;
            if (at >= ahead.limit)
                break;
            if (j == 1)
                ahead.chainTo(kPair * (pair + 3));
            const StepTaps& step = two[j];
            const int32_t w = (state.writeIndex + at) & kMask;
            // The writes reach cache lines last touched a whole line length ago, and a store that
            // waits for its cache line holds up every store after it: ask for the lines' next
            // cache lines well ahead, once per cache line.
            if ((w & 7) < 4)
                for (int32_t i = 0; i < kStrings; ++i)
                    _mm_prefetch(reinterpret_cast<const char*>(lines + i * kStride + ((w + 64) & kMask)),
                                 _MM_HINT_T0);
            if (step.lanes) {
                if (step.consecutive == 0xFFFu)
                    renderStep<Sample, Mono>(SteadyTaps{step.first, 0}, p, c, lines + w, in0 + at, in1 + at,
                                             out0 + at, out1 + at);
                else if (step.blended)
                    renderStep<Sample, Mono>(BlendedReads{step}, p, c, lines + w, in0 + at, in1 + at,
                                             out0 + at, out1 + at);
                else
                    renderStep<Sample, Mono>(StepReads{lines, step}, p, c, lines + w, in0 + at, in1 + at,
                                             out0 + at, out1 + at);
                inLanes += 4;
                continue;
            }
            // Single samples, as the scalar form renders them.
            double single[kStrings];
            for (int32_t g = 0; g < 3; ++g)
                _mm256_storeu_pd(single + 4 * g, p[g]);
            for (int32_t k = 0; k < std::min(4, ahead.limit - at); ++k)
                renderSample<Sample, Mono>(StepSampleAccess{lines, step, k, (w + k) & kMask}, single, values,
                                           offset, double(in0[at + k]), double(in1[at + k]), out0 + at + k,
                                           out1 + at + k);
            for (int32_t g = 0; g < 3; ++g)
                p[g] = _mm256_loadu_pd(single + 4 * g);
            c.offset = _mm256_setr_pd(offset, -offset, offset, -offset);
        }
    }
    const int32_t done = ahead.limit;
    ahead.formulaRow(state.taps, done - 1);
    state.writeIndex = (state.writeIndex + done) & kMask;
    state.offset = offset;
    state.glides = ahead.glides.glides();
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
