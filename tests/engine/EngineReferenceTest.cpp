// The engine against a plain model of the reverb, written step by step from the algorithm as
// documented (one sample at a time, the tap formula on every sample, no shortcuts), driven through
// the same long run of parameter changes, sample-rate changes, resets and channel layouts. Every
// output bit and the state at the end must agree: this pins the formulas, the constants, the
// string table and the order of the operations, not just the engine's two forms against each
// other.

#include "EngineTestSupport.h"

#include "ZUBIndexSpace.h"

#include <gtest/gtest.h>

#include <cmath>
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
    }

    double rate = 44100.0;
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
    double ratio = 1.0;
    double tuneTarget = 1.0, detuneTarget = 0.0;
    int32_t bypass = 0;
};

struct Layout
{
    bool secondIn;
    bool secondOut;
    bool sharedOut; // second output pointer equal to the first
};

template <typename Sample, typename Target>
std::vector<double> runBlock(Target& target, const std::vector<double>& left,
                             const std::vector<double>& right, const Layout& layout)
{
    const size_t frames = left.size();
    std::vector<Sample> inL(left.begin(), left.end()), inR(right.begin(), right.end());
    std::vector<Sample> outL(frames, Sample(7)), outR(frames, Sample(7));
    Sample* inputs[2] = {inL.data(), layout.secondIn ? inR.data() : nullptr};
    Sample* outputs[2] = {outL.data(), layout.sharedOut   ? outL.data()
                                       : layout.secondOut ? outR.data()
                                                          : nullptr};
    if constexpr (std::is_same_v<Target, ModelReverb>) {
        target.process(inputs, outputs, int32_t(frames));
    } else if constexpr (sizeof(Sample) == sizeof(float)) {
        target.processFloat(inputs, outputs, int32_t(frames));
    } else {
        target.processDouble(inputs, outputs, int32_t(frames));
    }
    std::vector<double> out(outL.begin(), outL.end());
    out.insert(out.end(), outR.begin(), outR.end());
    return out;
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
        {true, true, false},   {false, true, false}, {true, false, false},
        {false, false, false}, {true, true, true},
    };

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
            const std::vector<double> got = floats ? runBlock<float>(*engine, left, right, layout)
                                                   : runBlock<double>(*engine, left, right, layout);
            const std::vector<double> want = floats ? runBlock<float>(model, left, right, layout)
                                                    : runBlock<double>(model, left, right, layout);
            ASSERT_TRUE(sameBits(got, want)) << "event " << event << ", block at frame " << frame;
            done += block;
            frame += block;
        }
    }

    EXPECT_EQ(engine->getWriteIndex(), model.w);
    EXPECT_EQ(engine->getTuneCurrent(), model.tuneCurrent);
    EXPECT_EQ(engine->getDetuneCurrent(), model.detuneCurrent);
    for (int32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(engine->getTap(i), model.taps[i]) << i;
        EXPECT_EQ(engine->getFilterState(i), model.p[i]) << i;
        for (int32_t at = 0; at < 16384; at += 61)
            ASSERT_EQ(engine->getLineSample(i, at), model.lines[size_t(i)][size_t(at)]) << i << " " << at;
    }
}

} // namespace
