// The engine against a plain model of the reverb, written step by step from the algorithm as
// documented (one sample at a time, the tap formula on every sample, no shortcuts), driven through
// the same long run of parameter changes, sample-rate changes, resets and channel layouts. Every
// output bit and the state at the end must agree: this pins the formulas, the constants, the
// string table and the order of the operations, not just the engine's two forms against each
// other. The long randomised run drives the vector form and the scalar form side by side.

#include "EngineTestSupport.h"

#include "ZUBIndexSpace.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

using namespace enginetest;

namespace {

class ModelReverb
{
public:
    ModelReverb() : lines(12, std::vector<double>(16384, 0.0))
    {
        const double initial[8] = {0.5, 0.25, 0.25, 0.25, 0.5, 0.5, 0.0, 0.0};
        for (uint32_t index = 0; index <= 16; ++index)
            setParameter(index, index < 8 ? initial[index] : 0.0);
        reset();
    }

    // Finite values only, Decay not negative (the engine's own guards are tested elsewhere).
    void setParameter(uint32_t index, double x)
    {
        if (index > 7)
            return;
        raw[index] = x;
        switch (index) {
        case 0:
            gain = 4.0 * (x * x);
            break;
        case 1:
            mix = x;
            break;
        case 2:
            feedback = decayFeedback();
            break;
        case 3:
            damping = std::pow(1.84, 1.0 - x) / 1.845;
            break;
        case 4: {
            const int32_t n = int32_t(x * 48.0 + 0.5);
            const double newRatio = std::pow(16.0, double(n) / 48.0) * 0.25;
            if (newRatio == ratio)
                break;
            ratio = newRatio;
            feedback = decayFeedback();
            for (auto& line : lines)
                for (int32_t at = 0; at < 4096; ++at)
                    line[at] = 0.0;
            computeTaps();
            break;
        }
        case 5:
            tuneTarget = std::pow(1.12246, x) / 1.05946;
            break;
        case 6:
            detuneTarget = x;
            break;
        case 7:
            bypass = int32_t(x + 0.5);
            break;
        }
    }

    bool setSampleRate(double s)
    {
        if (s < 44100.0) {
            rate = 44100.0;
            return false;
        }
        if (s > 192000.0) {
            rate = 192000.0;
            return false;
        }
        rate = s;
        return true;
    }

    void reset()
    {
        for (auto& line : lines)
            std::fill(line.begin(), line.end(), 0.0);
        for (double& state : p)
            state = 0.0;
        w = 16383;
        for (int32_t i = 0; i < 12; ++i)
            taps[i] = int32_t(16383.0 - rate / (kStringFrequencies[i] / 2.0));
        detuneCurrent = detuneTarget;
        tuneCurrent = tuneTarget;
    }

    template <typename Sample> void process(Sample** inputs, Sample** outputs, int32_t frames)
    {
        if (frames <= 0)
            return;
        const Sample* in1 = inputs[1] ? inputs[1] : inputs[0];
        Sample* out1 = outputs[1] ? outputs[1] : outputs[0];
        double e = 1e-9;
        for (int32_t n = 0; n < frames; ++n) {
            // 1, 2, 3
            double a = double(inputs[0][n]);
            double b = double(in1[n]);
            double v;
            if (bypass != 0) {
                v = e;
            } else {
                a = a + e;
                b = b + e;
                v = (a + b) * 0.5;
            }
            e = -e;
            // 4, 5
            for (int32_t i = 0; i < 12; ++i)
                p[i] = (lines[i][taps[i]] - p[i]) * damping + p[i];
            for (int32_t i = 0; i < 12; ++i)
                lines[i][w] = p[i] * feedback + v;
            // 6
            const double left =
                ((p[0] + p[2] + p[4] + p[6] + p[8] + p[10] + lines[1][taps[10]] + lines[3][taps[8]] +
                  lines[5][taps[6]] + lines[7][taps[4]] + lines[9][taps[2]] + lines[11][taps[0]]) *
                     0.075 -
                 a) *
                    mix +
                a;
            const double right =
                ((p[1] + p[3] + p[5] + p[7] + p[9] + p[11] + lines[0][taps[11]] + lines[2][taps[9]] +
                  lines[4][taps[7]] + lines[6][taps[5]] + lines[8][taps[3]] + lines[10][taps[1]]) *
                     0.075 -
                 b) *
                    mix +
                b;
            // 7
            if (std::fabs(detuneTarget - detuneCurrent) > 0.002)
                detuneCurrent = detuneCurrent + 0.00075 * (detuneTarget - detuneCurrent);
            else
                detuneCurrent = detuneTarget;
            // 8
            const double gap = tuneTarget - tuneCurrent;
            if (std::fabs(gap) > 0.0015) {
                const double candidate = tuneCurrent + 0.00025 * gap;
                if (std::fabs(candidate - tuneCurrent) > 0.00002)
                    tuneCurrent = gap > 0 ? tuneCurrent + 0.00002 : tuneCurrent - 0.00002;
                else
                    tuneCurrent = candidate;
            } else {
                tuneCurrent = tuneTarget;
            }
            // 9
            computeTaps();
            // 10
            if (out1 == outputs[0]) {
                outputs[0][n] = Sample((left + right) * gain * 0.5);
            } else {
                outputs[0][n] = Sample(left * gain);
                out1[n] = Sample(right * gain);
            }
            // 11
            w = (w + 1) % 16384;
            for (int32_t& tap : taps)
                tap = (tap + 1) % 16384;
        }
        // The engine's guard: strings whose filter states are not all finite at the end of a
        // block are cleared.
        double sum = 0.0;
        for (double state : p)
            sum += state;
        if (!std::isfinite(sum)) {
            for (auto& line : lines)
                std::fill(line.begin(), line.end(), 0.0);
            for (double& state : p)
                state = 0.0;
        }
    }

    double rate = 44100.0;
    double ratio = 1.0;
    double tuneCurrent = 1.0;
    double detuneCurrent = 0.0;
    int32_t w = 16383;
    int32_t taps[12] = {};
    double p[12] = {};
    std::vector<std::vector<double>> lines;

private:
    double decayFeedback() const
    {
        return std::pow(std::pow(1.02, std::sqrt(raw[2])) / 1.0205, 1.0 / (ratio * 0.25));
    }

    void computeTaps()
    {
        const double r = tuneCurrent * ratio;
        for (int32_t i = 0; i < 12; ++i)
            taps[i] = int32_t(double(w) -
                              (rate + rate * 0.015 * kStringSpreads[i] * detuneCurrent) /
                                  (r * kStringFrequencies[i]) +
                              16384.0) &
                      16383;
    }

    double raw[8] = {};
    double gain = 0.0, mix = 0.0, feedback = 0.0, damping = 0.0;
    double tuneTarget = 1.0, detuneTarget = 0.0;
    int32_t bypass = 0;
};

// Where a block's channels lie: apart, or overlapping in the ways a host may hand them over.
enum class Buffers
{
    Apart,
    InPlace,            // each output is its input
    OutputAheadOfInput, // each output starts one sample after its input: they partly overlap
    OutputsOverlap,     // the second output starts one sample after the first
};

struct Layout
{
    bool secondIn;
    bool secondOut;
    bool sharedOut; // second output pointer equal to the first
    Buffers buffers;
};

// The buffers of the blocks, kept from block to block: allocating them afresh for every block
// makes the C library hand memory back and forth to the system, and the run spend its time in
// page faults.
struct BlockBuffers
{
    std::vector<float> floats;
    std::vector<double> doubles;
    std::vector<double> want;
    std::vector<double> got;
    std::vector<double> other;
};

// Processes one block in the given layout. All channels lie in one pool, which comes back whole
// in `result`, so that every sample written (also over an input) is compared.
template <typename Sample, typename Target>
void runBlock(Target& target, const std::vector<double>& left, const std::vector<double>& right,
              const Layout& layout, BlockBuffers& buffers, std::vector<double>& result)
{
    const size_t frames = left.size();
    std::vector<Sample>& pool = [&]() -> std::vector<Sample>& {
        if constexpr (sizeof(Sample) == sizeof(float))
            return buffers.floats;
        else
            return buffers.doubles;
    }();
    pool.assign(4 * frames + 8, Sample(7));
    Sample* inL = pool.data();
    Sample* inR = inL + frames + 2;
    Sample* outL = inR + frames + 2;
    Sample* outR = outL + frames + 2;
    switch (layout.buffers) {
    case Buffers::Apart:
        break;
    case Buffers::InPlace:
        outL = inL;
        outR = inR;
        break;
    case Buffers::OutputAheadOfInput:
        outL = inL + 1;
        outR = inR + 1;
        break;
    case Buffers::OutputsOverlap:
        outR = outL + 1;
        break;
    }
    std::copy(left.begin(), left.end(), inL);
    std::copy(right.begin(), right.end(), inR);
    Sample* inputs[2] = {inL, layout.secondIn ? inR : nullptr};
    Sample* outputs[2] = {outL, layout.sharedOut ? outL : layout.secondOut ? outR : nullptr};
    if constexpr (std::is_same_v<Target, ModelReverb>) {
        target.process(inputs, outputs, int32_t(frames));
    } else if constexpr (sizeof(Sample) == sizeof(float)) {
        target.processFloat(inputs, outputs, int32_t(frames));
    } else {
        target.processDouble(inputs, outputs, int32_t(frames));
    }
    result.assign(pool.begin(), pool.end());
}

template <typename Target>
void runBlock(bool floats, Target& target, const std::vector<double>& left, const std::vector<double>& right,
              const Layout& layout, BlockBuffers& buffers, std::vector<double>& result)
{
    if (floats)
        runBlock<float>(target, left, right, layout, buffers, result);
    else
        runBlock<double>(target, left, right, layout, buffers, result);
}

void expectSameState(const ZUBHarpenfoldEffect& engine, const ModelReverb& model)
{
    EXPECT_EQ(engine.getWriteIndex(), model.w);
    EXPECT_EQ(engine.getTuneCurrent(), model.tuneCurrent);
    EXPECT_EQ(engine.getDetuneCurrent(), model.detuneCurrent);
    for (int32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(engine.getTap(i), model.taps[i]) << i;
        EXPECT_EQ(engine.getFilterState(i), model.p[i]) << i;
        for (int32_t at = 0; at < 16384; at += 61)
            ASSERT_EQ(engine.getLineSample(i, at), model.lines[size_t(i)][size_t(at)]) << i << " " << at;
    }
}

TEST(EngineReference, EveryOutputBitFollowsTheDocumentedAlgorithm)
{
    const EnginePtr engine = makeEngine();
    ModelReverb model;
    uint32_t random = 2024u;
    auto next = [&](uint32_t range) {
        random = random * 1664525u + 1013904223u;
        return (random >> 8) % range;
    };
    const Layout layouts[] = {
        {true, true, false, Buffers::Apart},  {false, true, false, Buffers::Apart},
        {true, false, false, Buffers::Apart}, {false, false, false, Buffers::Apart},
        {true, true, true, Buffers::Apart},
    };

    BlockBuffers buffers;
    int64_t frame = 0;
    for (int32_t event = 0; event < 90; ++event) {
        const double value = double(next(1001)) / 1000.0;
        const uint32_t kind = next(12);
        auto both = [&](uint32_t index, double x) {
            engine->setParameter(index, x);
            model.setParameter(index, x);
        };
        if (kind <= 7) {
            both(kind, value);
        } else if (kind == 8) {
            const double rates[] = {44100.0, 48000.0, 96000.0, 192000.0, 61234.5, 30000.0, 250000.0};
            const double rate = rates[next(7)];
            ASSERT_EQ(engine->setSampleRate(rate), model.setSampleRate(rate));
            if (next(2) == 0) {
                engine->reset();
                model.reset();
            }
        } else if (kind == 9) {
            both(kParamTune, value);
            both(kParamDetune, 1.0 - value);
        } // else: a stretch without changes

        const bool floats = next(3) == 0;
        const Layout& layout = layouts[next(5)];
        const int32_t frames = 200 + int32_t(next(6000));
        for (int32_t done = 0; done < frames;) {
            const int32_t block = std::min(frames - done, 1 + int32_t(next(2048)));
            const std::vector<double> left = noise(size_t(block), next(100000) + 1, 0.4);
            const std::vector<double> right = noise(size_t(block), next(100000) + 1, 0.4);
            runBlock(floats, *engine, left, right, layout, buffers, buffers.got);
            runBlock(floats, model, left, right, layout, buffers, buffers.want);
            ASSERT_TRUE(sameBits(buffers.got, buffers.want))
                << "event " << event << ", block at frame " << frame;
            done += block;
            frame += block;
        }
    }

    expectSameState(*engine, model);
}

// Frames of the long randomised run: about a second in an optimised build, fewer under the
// sanitizers (which run the same tests many times slower). ZUB_ENGINE_REFERENCE_FRAMES asks for
// another count, e.g. 100000000 for a long check before a release.
int64_t longRunFrames()
{
    if (const char* asked = std::getenv("ZUB_ENGINE_REFERENCE_FRAMES"); asked != nullptr && *asked != 0)
        return std::max<int64_t>(1, std::atoll(asked));
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return 1000000;
#else
    return 16000000;
#endif
}

// Values each parameter takes in the run beyond its range 0..1: far enough that delays leave
// the lines or shrink below four samples, strings grow without bound and filters turn unstable,
// near enough that the model's conversions to integers stay defined. Decay stays positive (the
// engine's guard against a negative one is tested elsewhere).
struct ValueRange
{
    double low;
    double high;
};
constexpr ValueRange kWideValues[8] = {
    {-2.0, 3.0},   // Output
    {-1.0, 2.0},   // Mix
    {0.0, 1.6},    // Decay: above 1 the strings grow until they overflow and get cleared
    {-1.5, 2.5},   // Damp: below 0 the filters ring and overflow
    {-1.0, 2.0},   // Transpose: steps -47..96, delays from far beyond the lines to about 1 sample
    {-6.0, 8.0},   // Tune: ratios about 0.47 to 2.4
    {-60.0, 60.0}, // Detune: delays stretched to several times or shrunk below zero
    {-3.0, 3.0},   // Bypass
};

// The engine in its vector form and in its forced scalar form, each against the model, over a
// long run of random events and stretches: every parameter in and far out of its range, glides
// of Tune and Detune (often both at once), sample rates from 44.1 to 192 kHz and beyond (clamped),
// resets, NaN and infinite input samples; float and double blocks of 1 to 4096 frames in every
// channel layout, in place, and with buffers that partly overlap (which the vector form must
// leave to the scalar form). Every sample of every block's buffers, and the state at the end,
// must agree bit for bit.
TEST(EngineReference, VectorAndScalarFormsFollowTheModelThroughLongRandomisedRuns)
{
    const EnginePtr vectorForm = makeEngine();
    const EnginePtr scalarForm = makeEngine();
    scalarForm->forceScalarForm(true);
    ModelReverb model;
    uint32_t random = 7919u;
    auto next = [&](uint32_t range) {
        random = random * 1664525u + 1013904223u;
        return (random >> 8) % range;
    };
    auto fraction = [&]() { return double(next(100001)) / 100000.0; };
    auto all = [&](uint32_t index, double x) {
        vectorForm->setParameter(index, x);
        scalarForm->setParameter(index, x);
        model.setParameter(index, x);
    };
    auto resetAll = [&]() {
        vectorForm->reset();
        scalarForm->reset();
        model.reset();
    };
    const Layout layouts[] = {
        {true, true, false, Buffers::Apart},
        {false, true, false, Buffers::Apart},
        {true, false, false, Buffers::Apart},
        {false, false, false, Buffers::Apart},
        {true, true, true, Buffers::Apart},
        {true, true, false, Buffers::InPlace},
        {false, false, false, Buffers::InPlace},
        {false, true, false, Buffers::InPlace},
        {true, true, false, Buffers::OutputAheadOfInput},
        {false, false, false, Buffers::OutputAheadOfInput},
        {true, true, false, Buffers::OutputsOverlap},
    };
    constexpr uint32_t kLayouts = sizeof layouts / sizeof layouts[0];
    // x86's default NaN, what the arithmetic itself makes (as from infinity minus infinity):
    // with one NaN pattern in play, the bits of a NaN do not depend on operand order.
    const double defaultNaN = std::bit_cast<double>(0xFFF8000000000000ull);
    const double badSamples[] = {defaultNaN, std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity()};

    const int64_t total = longRunFrames();
    BlockBuffers buffers;
    int64_t frame = 0;
    int64_t badBlocks = 0;
    for (int32_t event = 0; frame < total; ++event) {
        const uint32_t kind = next(17);
        const uint32_t index = next(8);
        bool bad = false;
        if (kind <= 4) {
            all(index, fraction());
        } else if (kind <= 6) {
            if (index != 2 || next(2) == 0) // Decay mostly in range: strings that grow stop the sound
                all(index,
                    kWideValues[index].low + (kWideValues[index].high - kWideValues[index].low) * fraction());
        } else if (kind <= 8) {
            const bool wide = next(3) == 0;
            all(kParamTune, wide ? -1.0 + 3.0 * fraction() : fraction());
            all(kParamDetune, wide ? -4.0 + 8.0 * fraction() : fraction());
        } else if (kind == 9) {
            all(next(2) == 0 ? kParamTune : kParamDetune, fraction());
        } else if (kind == 10) {
            const double rates[] = {44100.0,  48000.0, 88200.0, 96000.0,  176400.0,
                                    192000.0, 61234.5, 30000.0, 250000.0, 44100.0 + 147900.0 * fraction()};
            const double rate = rates[next(10)];
            const bool honoured = model.setSampleRate(rate);
            ASSERT_EQ(vectorForm->setSampleRate(rate), honoured);
            ASSERT_EQ(scalarForm->setSampleRate(rate), honoured);
            if (next(3) != 0)
                resetAll();
        } else if (kind == 11) {
            resetAll();
        } else if (kind == 12) {
            bad = true;
        } else if (kind == 13) {
            // One string's delay right at an edge of what the lanes can do, reached at once (a
            // reset ends the glides): under four samples or about a whole line through Transpose
            // and Tune, with the other strings' delays in between, so the taps may advance; below
            // zero (the tap ahead of the write index) through Detune.
            const double edges[] = {-3.5, -0.5, 0.5,     2.5,     3.5,     4.5,
                                    6.5,  7.5,  16379.5, 16380.5, 16383.5, 16386.5};
            const double delay = edges[next(12)] + (fraction() - 0.5) * 0.5;
            resetAll(); // Tune reaches its target
            if (delay < 0.0) {
                const double r = model.tuneCurrent * model.ratio;
                all(kParamDetune,
                    (delay * r * kStringFrequencies[4] / model.rate - 1.0) / (0.015 * kStringSpreads[4]));
            } else {
                const int32_t i = delay < 100.0 ? 11 : 0; // the highest string or the lowest
                const double r = model.rate / (delay * kStringFrequencies[i]);
                const auto step = int32_t(std::lround(12.0 * std::log2(r / 0.25))); // 48 steps: 16 times
                all(kParamTranspose, double(step < 0 ? step - 1 : step) / 48.0);    // rounds to `step`
                all(kParamDetune, 0.0);
                all(kParamTune, std::log(r / model.ratio * 1.05946) / std::log(1.12246));
            }
            resetAll();
        } // else: a stretch without changes

        const bool floats = next(3) == 0;
        const Layout& layout = layouts[next(kLayouts)];
        const int32_t frames = 1 + int32_t(next(next(4) == 0 ? 40000 : 8000));
        for (int32_t done = 0; done < frames;) {
            const uint32_t size = next(10);
            const int32_t most = size < 2 ? 8 : size < 6 ? 700 : 4096;
            const int32_t block = std::min(frames - done, 1 + int32_t(next(uint32_t(most))));
            std::vector<double> left = noise(size_t(block), next(100000) + 1, 0.4);
            const std::vector<double> right = noise(size_t(block), next(100000) + 1, 0.4);
            if (bad) {
                left[next(uint32_t(block))] = badSamples[next(3)];
                bad = false;
                ++badBlocks;
            }
            runBlock(floats, model, left, right, layout, buffers, buffers.want);
            runBlock(floats, *vectorForm, left, right, layout, buffers, buffers.got);
            runBlock(floats, *scalarForm, left, right, layout, buffers, buffers.other);
            ASSERT_TRUE(sameBits(buffers.got, buffers.want))
                << "vector form: event " << event << ", block of " << block << " at frame " << frame;
            ASSERT_TRUE(sameBits(buffers.other, buffers.want))
                << "scalar form: event " << event << ", block of " << block << " at frame " << frame;
            done += block;
            frame += block;
        }
    }

    expectSameState(*vectorForm, model);
    expectSameState(*scalarForm, model);
    EXPECT_GT(badBlocks, 0);
    EXPECT_EQ(scalarForm->getVectorFrames(), 0);
    if (vectorForm->usesVectorForm()) {
        // Much of the run lies where the lanes step aside: blocks of a few frames, partly
        // overlapping buffers, delays within a few samples of zero or of a whole line.
        EXPECT_GT(vectorForm->getVectorFrames(), total / 3) << "the vector form hardly ran";
        EXPECT_LT(vectorForm->getVectorFrames(), frame) << "the scalar fallback never ran";
    } else {
        std::printf("This CPU has no AVX2: only the scalar form was checked.\n");
    }
    std::printf("Checked %lld frames in each form; %.1f %% of them in vector lanes.\n",
                static_cast<long long>(frame), 100.0 * double(vectorForm->getVectorFrames()) / double(frame));
}

// Glides that carry one string's delay slowly across the edges of what the lanes can do: three,
// four, seven and eight samples (where a step's reads would fall among its writes, or a second
// step's reads run ahead of the first step's writes) and within a few samples of a whole line,
// in both directions, through Tune (a capped step per sample) and through Detune (a share of the
// gap per sample, slowing to a crawl at the end; near a whole line Tune would jump at once). While the taps
// glide the vector form works out where they may simply advance instead of dividing for each sample; here
// every such decision lies near an edge. The strings' whole-sample delays change under way, so every string's
// taps jump now and then as well.
TEST(EngineReference, GlidesAcrossTheEdgesOfTheLanesFollowTheModel)
{
    struct Glide
    {
        double rate;
        int32_t string; // the string whose delay is set
        double from;    // its delay in samples at the start and at the end of the glide
        double to;
        bool viaDetune;
    };
    const Glide glides[] = {
        {48000.0, 11, 2.6, 4.4, false},        {192000.0, 11, 4.4, 2.6, false},
        {48000.0, 11, 6.6, 8.4, false},        {192000.0, 11, 8.4, 6.6, false},
        {48000.0, 4, 8.6, 2.7, true},          {96000.0, 4, 2.7, 8.6, true},
        {48000.0, 0, 16377.6, 16382.4, true},  {44100.0, 0, 16382.4, 16377.6, true},
        {192000.0, 0, 16376.6, 16381.8, true},
    };
    const Layout stereo{true, true, false, Buffers::Apart};
    for (const Glide& glide : glides) {
        SCOPED_TRACE(testing::Message()
                     << "string " << glide.string << " from " << glide.from << " to " << glide.to << " at "
                     << glide.rate << (glide.viaDetune ? " by Detune" : ""));
        const EnginePtr vectorForm = makeEngine();
        const EnginePtr scalarForm = makeEngine();
        scalarForm->forceScalarForm(true);
        ModelReverb model;
        auto all = [&](uint32_t index, double x) {
            vectorForm->setParameter(index, x);
            scalarForm->setParameter(index, x);
            model.setParameter(index, x);
        };
        ASSERT_EQ(vectorForm->setSampleRate(glide.rate), model.setSampleRate(glide.rate));
        scalarForm->setSampleRate(glide.rate);
        all(kParamDecay, 0.9);
        all(kParamMix, 0.7);

        // Transpose and Tune give the chosen string its starting delay (a Detune glide starts
        // from 0 and reaches the delay through that string's spread).
        const int32_t i = glide.string;
        const double base = glide.viaDetune ? (glide.from + glide.to) * 0.5 : glide.from;
        const double r = glide.rate / (base * kStringFrequencies[i]);
        const auto step = int32_t(std::lround(12.0 * std::log2(r / 0.25)));
        all(kParamTranspose, double(step < 0 ? step - 1 : step) / 48.0);
        auto tuneFor = [&](double delay) {
            return std::log(glide.rate / (delay * kStringFrequencies[i]) / model.ratio * 1.05946) /
                   std::log(1.12246);
        };
        auto detuneFor = [&](double delay) { return (delay / base - 1.0) / (0.015 * kStringSpreads[i]); };
        all(kParamTune, tuneFor(base));
        all(kParamDetune, glide.viaDetune ? detuneFor(glide.from) : 0.0);
        vectorForm->reset();
        scalarForm->reset();
        model.reset();
        if (glide.viaDetune)
            all(kParamDetune, detuneFor(glide.to));
        else
            all(kParamTune, tuneFor(glide.to));

        BlockBuffers buffers;
        int32_t frame = 0;
        for (int32_t block = 0; frame < 45000; ++block) {
            const int32_t frames = 1 + int32_t((uint32_t(block) * 2654435761u >> 16) % 1024u);
            const std::vector<double> left = noise(size_t(frames), uint32_t(block) + 1, 0.4);
            const std::vector<double> right = noise(size_t(frames), uint32_t(block) + 7, 0.4);
            const bool floats = block % 3 == 0;
            runBlock(floats, model, left, right, stereo, buffers, buffers.want);
            runBlock(floats, *vectorForm, left, right, stereo, buffers, buffers.got);
            runBlock(floats, *scalarForm, left, right, stereo, buffers, buffers.other);
            ASSERT_TRUE(sameBits(buffers.got, buffers.want)) << "vector form: block at frame " << frame;
            ASSERT_TRUE(sameBits(buffers.other, buffers.want)) << "scalar form: block at frame " << frame;
            frame += frames;
        }
        expectSameState(*vectorForm, model);
        expectSameState(*scalarForm, model);
    }
}

} // namespace
