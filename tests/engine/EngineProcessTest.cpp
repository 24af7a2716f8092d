// The engine's audio: dry path, impulse response, channel layouts, in-place buffers, the 32-bit
// path, both bypasses, and the fast tap form against the formula on every sample.

#include "EngineTestSupport.h"

#include "ZUBIndexSpace.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace enginetest;

namespace {

TEST(EngineProcessing, MixZeroGivesTheInputPlusTheAlternatingOffset)
{
    const EnginePtr engine = makeEngine();
    engine->setParameter(kParamMix, 0.0);
    const Stereo input{noise(1000, 1), noise(1000, 2)};
    constexpr int32_t kBlock = 37; // odd, so the offset restarts at +1e-9 on both parities
    const Stereo out = renderDouble(*engine, input, kBlock);
    for (size_t n = 0; n < input.left.size(); ++n) {
        const double offset = (n % kBlock) % 2 == 0 ? 1e-9 : -1e-9;
        ASSERT_EQ(out.left[n], input.left[n] + offset) << n;
        ASSERT_EQ(out.right[n], input.right[n] + offset) << n;
    }
}

TEST(EngineProcessing, ImpulseReachesRightAfter213AndLeftAfter226Samples)
{
    for (bool floats : {false, true}) {
        SCOPED_TRACE(floats ? "processFloat" : "processDouble");
        const EnginePtr engine = makeEngine();
        engine->setParameter(kParamMix, 1.0);
        Stereo input{std::vector<double>(44100, 0.0), std::vector<double>(44100, 0.0)};
        input.left[0] = input.right[0] = 1.0;
        const Stereo out = floats ? renderFloat(*engine, input, 512) : renderDouble(*engine, input, 512);

        auto firstAbove = [](const std::vector<double>& samples) {
            for (size_t n = 0; n < samples.size(); ++n)
                if (std::fabs(samples[n]) > 1e-6)
                    return int32_t(n);
            return -1;
        };
        ASSERT_EQ(firstAbove(out.right), 213);
        ASSERT_EQ(firstAbove(out.left), 226);
        EXPECT_NEAR(out.right[213], 0.13922, 5e-6);
        EXPECT_NEAR(out.left[226], 0.13922, 5e-6);

        // The strings ring on for seconds.
        double lateEnergy = 0.0;
        for (size_t n = 30000; n < 44100; ++n)
            lateEnergy += out.left[n] * out.left[n] + out.right[n] * out.right[n];
        EXPECT_GT(lateEnergy, 1e-6);
    }
}

TEST(EngineProcessing, MonoLayoutsMatchStereo)
{
    const Stereo input{noise(6000, 3), noise(6000, 4)};
    const Stereo duplicated{input.left, input.left};

    // Reference: stereo renders at gain 1, where each side's output is the side itself.
    const EnginePtr reference = makeEngine();
    const Stereo stereo = renderDouble(*reference, input, 300);
    const EnginePtr referenceDuplicated = makeEngine();
    const Stereo stereoDuplicated = renderDouble(*referenceDuplicated, duplicated, 300);

    auto mean = [](const Stereo& s) {
        std::vector<double> out(s.left.size());
        for (size_t n = 0; n < out.size(); ++n)
            out[n] = (s.left[n] + s.right[n]) * 1.0 * 0.5;
        return out;
    };

    const struct
    {
        const char* name;
        Channels channels;
        const Stereo* expectedFrom;
        bool meanOut;
    } cases[] = {
        {"null second input", Channels::MonoIn, &stereoDuplicated, false},
        {"null second input and output", Channels::Mono, &stereoDuplicated, true},
        {"null second output", Channels::MonoOut, &stereo, true},
        {"second output equal to the first", Channels::SharedOut, &stereo, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EnginePtr engine = makeEngine();
        const Stereo out = renderDouble(*engine, input, 300, c.channels);
        if (c.meanOut) {
            EXPECT_TRUE(sameBits(out.left, mean(*c.expectedFrom)));
        } else {
            EXPECT_TRUE(sameBits(out.left, c.expectedFrom->left));
            EXPECT_TRUE(sameBits(out.right, c.expectedFrom->right));
        }
    }
}

// Renders with the outputs written over the inputs.
template <typename Sample>
Stereo renderInPlace(ZUBHarpenfoldEffect& engine, const Stereo& input, int32_t blockSize, Channels channels)
{
    const bool monoIn = channels == Channels::MonoIn || channels == Channels::Mono;
    const bool monoOut = channels == Channels::Mono;
    std::vector<Sample> left(input.left.begin(), input.left.end());
    std::vector<Sample> right(input.right.begin(), input.right.end());
    for (size_t at = 0; at < left.size(); at += size_t(blockSize)) {
        const auto count = int32_t(std::min(size_t(blockSize), left.size() - at));
        Sample* inputs[2] = {left.data() + at, monoIn ? nullptr : right.data() + at};
        Sample* outputs[2] = {left.data() + at, monoOut ? nullptr : right.data() + at};
        if constexpr (sizeof(Sample) == sizeof(float))
            engine.processFloat(inputs, outputs, count);
        else
            engine.processDouble(inputs, outputs, count);
    }
    Stereo out{std::vector<double>(left.begin(), left.end()), {}};
    if (!monoOut)
        out.right.assign(right.begin(), right.end());
    return out;
}

TEST(EngineProcessing, InPlaceEqualsOutOfPlace)
{
    const Stereo input{noise(5000, 5), noise(5000, 6)};
    for (Channels channels : {Channels::Stereo, Channels::MonoIn, Channels::Mono}) {
        for (bool floats : {false, true}) {
            SCOPED_TRACE(testing::Message() << "layout " << int(channels) << (floats ? " float" : " double"));
            const EnginePtr apart = makeEngine();
            const EnginePtr inPlace = makeEngine();
            apart->setParameter(kParamMix, 0.6);
            inPlace->setParameter(kParamMix, 0.6);
            const Stereo a = floats ? renderFloat(*apart, input, 128, channels)
                                    : renderDouble(*apart, input, 128, channels);
            const Stereo b = floats ? renderInPlace<float>(*inPlace, input, 128, channels)
                                    : renderInPlace<double>(*inPlace, input, 128, channels);
            EXPECT_TRUE(sameBits(a.left, b.left));
            EXPECT_TRUE(sameBits(a.right, b.right));
        }
    }
}

TEST(EngineProcessing, FloatPathIsTheDoublePathRoundedToFloat)
{
    Stereo input{noise(8000, 11), noise(8000, 12)};
    for (double& x : input.left)
        x = double(float(x));
    for (double& x : input.right)
        x = double(float(x));
    for (Channels channels : {Channels::Stereo, Channels::Mono}) {
        const EnginePtr doubles = makeEngine();
        const EnginePtr floats = makeEngine();
        doubles->setParameter(kParamOutput, 0.7);
        floats->setParameter(kParamOutput, 0.7);
        const Stereo d = renderDouble(*doubles, input, 256, channels);
        const Stereo f = renderFloat(*floats, input, 256, channels);
        for (size_t n = 0; n < d.left.size(); ++n) {
            ASSERT_EQ(f.left[n], double(float(d.left[n]))) << n;
            if (channels == Channels::Stereo) {
                ASSERT_EQ(f.right[n], double(float(d.right[n]))) << n;
            }
        }
    }
}

TEST(EngineBypass, ProductBypassLetsTheStringsRingOutUnderMixAndGain)
{
    const Stereo excitation{noise(3000, 21), noise(3000, 22)};
    const Stereo loud{noise(6000, 23), noise(6000, 24)};
    const Stereo silence{std::vector<double>(6000, 0.0), std::vector<double>(6000, 0.0)};

    const EnginePtr fed = makeEngine();
    const EnginePtr quiet = makeEngine();
    const EnginePtr louder = makeEngine();
    for (ZUBHarpenfoldEffect* engine : {fed.get(), quiet.get(), louder.get()}) {
        engine->setParameter(kParamMix, 1.0);
        renderDouble(*engine, excitation, 500);
        engine->setParameter(kParamBypass, 1.0);
    }
    louder->setParameter(kParamOutput, 1.0);

    const Stereo fedOut = renderDouble(*fed, loud, 500);
    const Stereo quietOut = renderDouble(*quiet, silence, 500);
    const Stereo louderOut = renderDouble(*louder, silence, 500);

    // What the strings hold does not depend on the input while bypassed.
    Snapshot fedState = snapshot(*fed, true);
    Snapshot quietState = snapshot(*quiet, true);
    EXPECT_TRUE(fedState == quietState);
    // They still ring and the gain applies (x4 is exact).
    double energy = 0.0;
    for (size_t n = 0; n < quietOut.left.size(); ++n) {
        energy += quietOut.left[n] * quietOut.left[n];
        ASSERT_EQ(louderOut.left[n], quietOut.left[n] * 4.0);
        ASSERT_EQ(louderOut.right[n], quietOut.right[n] * 4.0);
    }
    EXPECT_GT(energy, 1e-3);
    EXPECT_FALSE(sameBits(fedOut.left, quietOut.left)) << "the dry signal still mixes in";

    // Off again: the input reaches the strings.
    fed->setParameter(kParamBypass, 0.0);
    quiet->setParameter(kParamBypass, 0.0);
    renderDouble(*fed, loud, 500);
    renderDouble(*quiet, silence, 500);
    EXPECT_FALSE(snapshot(*fed, true) == snapshot(*quiet, true));
}

TEST(EngineBypass, HostBypassCopiesAndLeavesTheStringsAlone)
{
    const std::vector<double> a = noise(300, 31), b = noise(300, 32);
    const struct
    {
        const char* name;
        bool secondIn;
        bool secondOut;
        bool inPlace;
    } cases[] = {
        {"stereo", true, true, false},
        {"mono input", false, true, false},
        {"mono output gets the second input", true, false, false},
        {"in place", true, true, true},
    };
    for (const auto& c : cases) {
        for (bool floats : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (floats ? " float" : " double"));
            const EnginePtr engine = makeEngine();
            renderDouble(*engine, Stereo{noise(2000, 33), noise(2000, 34)}, 256);
            const Snapshot before = snapshot(*engine, true);

            std::vector<double> inL = a, inR = b, outL(300, 9.0), outR(300, 9.0);
            std::vector<float> fInL(a.begin(), a.end()), fInR(b.begin(), b.end()), fOutL(300, 9.0f),
                fOutR(300, 9.0f);
            if (floats) {
                float* inputs[2] = {fInL.data(), c.secondIn ? fInR.data() : nullptr};
                float* outputs[2] = {c.inPlace ? fInL.data() : fOutL.data(),
                                     c.secondOut ? (c.inPlace ? fInR.data() : fOutR.data()) : nullptr};
                engine->bypassFloat(inputs, outputs, 300);
                if (c.inPlace) {
                    fOutL = fInL;
                    fOutR = fInR;
                }
                outL.assign(fOutL.begin(), fOutL.end());
                outR.assign(fOutR.begin(), fOutR.end());
            } else {
                double* inputs[2] = {inL.data(), c.secondIn ? inR.data() : nullptr};
                double* outputs[2] = {c.inPlace ? inL.data() : outL.data(),
                                      c.secondOut ? (c.inPlace ? inR.data() : outR.data()) : nullptr};
                engine->bypassDouble(inputs, outputs, 300);
                if (c.inPlace) {
                    outL = inL;
                    outR = inR;
                }
            }
            std::vector<double> wantA(a), wantB(b);
            if (floats) {
                for (double& x : wantA)
                    x = double(float(x));
                for (double& x : wantB)
                    x = double(float(x));
            }
            const std::vector<double>& secondSource = c.secondIn ? wantB : wantA;
            if (c.secondOut) {
                EXPECT_TRUE(sameBits(outL, wantA));
                EXPECT_TRUE(sameBits(outR, secondSource));
            } else {
                EXPECT_TRUE(sameBits(outL, secondSource));
                EXPECT_EQ(outR, std::vector<double>(300, 9.0));
            }
            EXPECT_TRUE(snapshot(*engine, true) == before);
        }
    }
}

// Drives two engines through the same long, eventful run: one advances the taps while nothing
// glides, the other evaluates the tap formula on every sample. Every output bit must agree.
struct TwinRun
{
    EnginePtr fast = makeEngine();
    EnginePtr reference = makeEngine();
    uint32_t random = 99u;
    int64_t advancingBlocks = 0;
    int64_t blocks = 0;

    TwinRun() { reference->setTapSkipping(false); }

    uint32_t next(uint32_t range)
    {
        random = random * 1664525u + 1013904223u;
        return (random >> 8) % range;
    }

    template <typename Call> void both(Call call)
    {
        call(*fast);
        call(*reference);
    }

    void run(int64_t frames, bool floats)
    {
        std::vector<double> left = noise(size_t(frames), next(1000) + 1, 0.3);
        std::vector<double> right = noise(size_t(frames), next(1000) + 1, 0.3);
        const Stereo input{left, right};
        int64_t at = 0;
        while (at < frames) {
            const int32_t block =
                int32_t(std::min<int64_t>(frames - at, next(8) == 0 ? 4096 : 1 + next(700)));
            Stereo piece{std::vector<double>(left.begin() + at, left.begin() + at + block),
                         std::vector<double>(right.begin() + at, right.begin() + at + block)};
            advancingBlocks += fast->areTapsAdvancing();
            ++blocks;
            const Stereo a = floats ? renderFloat(*fast, piece, block) : renderDouble(*fast, piece, block);
            const Stereo b =
                floats ? renderFloat(*reference, piece, block) : renderDouble(*reference, piece, block);
            ASSERT_TRUE(sameBits(a.left, b.left)) << "block at " << at;
            ASSERT_TRUE(sameBits(a.right, b.right)) << "block at " << at;
            at += block;
        }
        ASSERT_TRUE(snapshot(*fast) == snapshot(*reference));
    }
};

TEST(EngineTapSkipping, GivesTheSameBitsAsTheFormulaThroughGlidesStartingAndStopping)
{
    TwinRun twin;
    for (int32_t event = 0; event < 36; ++event) {
        const double value = double(twin.next(1001)) / 1000.0;
        switch (twin.next(9)) {
        case 0:
        case 1:
            twin.both([&](ZUBHarpenfoldEffect& e) { e.setParameter(kParamTune, value); });
            break;
        case 2:
            twin.both([&](ZUBHarpenfoldEffect& e) { e.setParameter(kParamDetune, value); });
            break;
        case 3:
            twin.both([&](ZUBHarpenfoldEffect& e) {
                e.setParameter(kParamTune, value);
                e.setParameter(kParamDetune, 1.0 - value);
            });
            break;
        case 4:
            twin.both([&](ZUBHarpenfoldEffect& e) { e.setParameter(kParamTranspose, value); });
            break;
        case 5: {
            const double rates[] = {44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 50000.123};
            const double rate = rates[twin.next(6)];
            twin.both([&](ZUBHarpenfoldEffect& e) {
                e.setSampleRate(rate);
                if (value < 0.7)
                    e.reset();
            });
            break;
        }
        case 6:
            twin.both([&](ZUBHarpenfoldEffect& e) {
                e.setParameter(kParamDecay, value);
                e.setParameter(kParamDamp, 1.0 - value);
                e.setParameter(kParamMix, value);
            });
            break;
        case 7:
            twin.both([&](ZUBHarpenfoldEffect& e) { e.setParameter(kParamBypass, value); });
            break;
        default:
            break; // a stretch without changes
        }
        twin.run(2000 + twin.next(24000), event % 3 == 0);
        if (testing::Test::HasFatalFailure())
            return;
    }
    EXPECT_GT(twin.advancingBlocks, twin.blocks / 4) << "the fast form hardly ran";
    EXPECT_LT(twin.advancingBlocks, twin.blocks) << "the formula never ran";
}

TEST(EngineTapSkipping, FallsBackToTheFormulaWhenRoundingCouldTellThemApart)
{
    // A rate at which string 0's delay lies a hair above a whole number, so that the formula's
    // roundings land on that whole number for some write indexes and not for others: advancing
    // the taps by one would then drift from the formula.
    const EnginePtr probe = makeEngine();
    const double tune = probe->getTuneCurrent();
    auto formulaDrifts = [&](double rate) {
        const int32_t first = formulaTap(0, 0, rate, tune, 1.0, 0.0);
        for (int32_t w = 1; w < 16384; ++w)
            if (formulaTap(0, w, rate, tune, 1.0, 0.0) != ((first + w) & 16383))
                return true;
        return false;
    };
    double rate = 0.0;
    for (int32_t whole = 401; whole < 1700 && rate == 0.0; ++whole) {
        double candidate = double(whole) * (tune * 110.0);
        for (int32_t step = 0; step < 64; ++step, candidate = std::nextafter(candidate, 1e9)) {
            const double delay = candidate / (tune * 1.0 * 110.0);
            const double above = delay - std::floor(delay);
            if (above > 0.0 && above < 0x1p-30 && formulaDrifts(candidate)) {
                rate = candidate;
                break;
            }
        }
    }
    ASSERT_GT(rate, 44100.0);

    TwinRun twin;
    twin.both([&](ZUBHarpenfoldEffect& e) {
        e.setSampleRate(rate);
        e.reset();
    });
    twin.run(40000, false);
    EXPECT_FALSE(twin.fast->areTapsAdvancing());
}

TEST(EngineTapSkipping, ExtremeValuesStayDefinedAndAgree)
{
    TwinRun twin;
    const struct
    {
        uint32_t index;
        double value;
    } cases[] = {
        {kParamTune, 1e6},      {kParamTune, -1e6},      {kParamDetune, 1e12},  {kParamDetune, -1e12},
        {kParamTranspose, 1e9}, {kParamTranspose, -1e9}, {kParamBypass, 1e300}, {kParamBypass, -1e300},
        {kParamDamp, 40.0},     {kParamDecay, 7.0},      {kParamTune, 0.5},     {kParamDetune, 0.2},
        {kParamTranspose, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " = " << c.value);
        twin.both([&](ZUBHarpenfoldEffect& e) { e.setParameter(c.index, c.value); });
        twin.run(3000, false);
        if (testing::Test::HasFatalFailure())
            return;
        for (int32_t i = 0; i < 12; ++i) {
            EXPECT_GE(twin.fast->getTap(i), 0);
            EXPECT_LE(twin.fast->getTap(i), 16383);
        }
    }
}

} // namespace
