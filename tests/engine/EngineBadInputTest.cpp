// Bad input: non-finite samples, empty and negative blocks, missing channel arrays, non-finite
// and negative parameter values, and creation in storage that does not fit.

#include "EngineTestSupport.h"

#include "ZUBIndexSpace.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>

using namespace enginetest;

namespace {

// Checks the samples from index `from` to the end; a `from` at or past the end checks nothing and
// returns true.
bool allFinite(const std::vector<double>& samples, size_t from = 0)
{
    for (size_t n = from; n < samples.size(); ++n)
        if (!std::isfinite(samples[n]))
            return false;
    return true;
}

// Each of NaN, +inf and -inf is tried on both the float and double paths. One bad sample sits in
// the left channel of 40000 samples of noise, with mix at full. Recovery is measured two ways: as
// a bounded burst of bad output, and as working output afterwards.
TEST(EngineBadInput, NonFiniteSamplesLeaveTheStringsWithinAStringDelayAndABlock)
{
    constexpr int32_t kBlock = 256;
    constexpr size_t kBad = 5000;
    for (double bad : {double(NAN), double(INFINITY), -double(INFINITY)}) {
        for (bool floats : {false, true}) {
            SCOPED_TRACE(testing::Message() << bad << (floats ? " float" : " double"));
            const EnginePtr engine = makeEngine();
            engine->setParameter(kParamMix, 1.0);
            Stereo input{noise(40000, 41), noise(40000, 42)};
            input.left[kBad] = bad;
            const Stereo out =
                floats ? renderFloat(*engine, input, kBlock) : renderDouble(*engine, input, kBlock);

            // Staying at 0 when every output is finite makes the first check below fail, since 0
            // is less than kBad.
            size_t lastBad = 0;
            for (size_t n = 0; n < out.left.size(); ++n)
                if (!std::isfinite(out.left[n]) || !std::isfinite(out.right[n]))
                    lastBad = n;
            // The two bounds work together. The first bad output may not come before the bad
            // input. For blocks of 256, the last bad output must come before 5000 + 401 + 512 =
            // 5913.
            EXPECT_GE(lastBad, kBad) << "the bad sample itself comes out on the dry path";
            // The longest string at 44100 Hz is about 400 samples; the strings are cleared at the
            // end of the block in which the bad value reaches a filter.
            EXPECT_LT(lastBad, kBad + 401 + 2 * kBlock);
            // All 12 filter states must be finite again, so the clearing reaches the filters as
            // well as the output.
            for (int32_t i = 0; i < 12; ++i)
                EXPECT_TRUE(std::isfinite(engine->getFilterState(i)));
            // Samples from 30000 on lie well after the burst. Energy above 1e-3 there shows the
            // strings were cleared rather than left silent.
            double lateEnergy = 0.0;
            for (size_t n = 30000; n < out.left.size(); ++n)
                lateEnergy += out.left[n] * out.left[n];
            EXPECT_GT(lateEnergy, 1e-3) << "the reverb works again";
        }
    }
}

// The NaN is the last sample of a 100-sample block, so reset runs before any later block can carry
// it on. All 2000 following samples must then be finite on both channels.
TEST(EngineBadInput, ResetClearsABadValueAtOnce)
{
    const EnginePtr engine = makeEngine();
    Stereo bad{noise(100, 43), noise(100, 44)};
    bad.right[99] = NAN; // enters the lines but no filter yet
    renderDouble(*engine, bad, 100);
    engine->reset();
    const Stereo out = renderDouble(*engine, Stereo{noise(2000, 45), noise(2000, 46)}, 100);
    EXPECT_TRUE(allFinite(out.left));
    EXPECT_TRUE(allFinite(out.right));
}

// Rendering 1000 samples first gives the engine nonzero state, so a stray write by any call below
// would show in the snapshot.
TEST(EngineBadInput, EmptyNegativeAndArraylessBlocksDoNothing)
{
    const EnginePtr engine = makeEngine();
    renderDouble(*engine, Stereo{noise(1000, 47), noise(1000, 48)}, 100);
    const Snapshot before = snapshot(*engine, true);

    double din[2][4] = {{0.5, 0.5, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}};
    // Outputs start at 7, a value none of these calls should produce, so any write shows in the
    // final check.
    double dout[2][4] = {{7, 7, 7, 7}, {7, 7, 7, 7}};
    float fin[2][4] = {{0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}};
    float fout[2][4] = {{7, 7, 7, 7}, {7, 7, 7, 7}};
    double* dIn[2] = {din[0], din[1]};
    double* dOut[2] = {dout[0], dout[1]};
    float* fIn[2] = {fin[0], fin[1]};
    float* fOut[2] = {fout[0], fout[1]};
    // These arrays have a null first channel while the second channel is valid.
    double* dNull[2] = {nullptr, din[1]};
    float* fNull[2] = {nullptr, fin[1]};

    // Zero and three negative counts go through all four entry points. INT32_MIN is among them
    // because its negation does not fit in int32_t.
    for (int32_t frames : {0, -1, -4096, INT32_MIN}) {
        engine->processDouble(dIn, dOut, frames);
        engine->processFloat(fIn, fOut, frames);
        engine->bypassDouble(dIn, dOut, frames);
        engine->bypassFloat(fIn, fOut, frames);
    }
    // Missing arrays or first channels: nothing is read or written.
    engine->processDouble(nullptr, dOut, 4);
    engine->processDouble(dIn, nullptr, 4);
    engine->processDouble(dNull, dOut, 4);
    engine->processDouble(dIn, dNull, 4);
    engine->processFloat(nullptr, fOut, 4);
    engine->processFloat(fIn, nullptr, 4);
    engine->processFloat(fNull, fOut, 4);
    engine->processFloat(fIn, fNull, 4);
    engine->bypassDouble(nullptr, dOut, 4);
    engine->bypassDouble(dNull, dOut, 4);
    engine->bypassFloat(fIn, nullptr, 4);
    engine->bypassFloat(fIn, fNull, 4);

    // Every output slot of both types must still hold 7, and the engine state must match the
    // earlier snapshot.
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 4; ++n) {
            EXPECT_EQ(dout[c][n], 7.0);
            EXPECT_EQ(fout[c][n], 7.0f);
        }
    EXPECT_TRUE(snapshot(*engine, true) == before);
}

// Three non-finite values go to each of the eight parameter indexes, and the full snapshot must
// come out unchanged.
TEST(EngineBadInput, NonFiniteParameterValuesAreIgnored)
{
    const EnginePtr engine = makeEngine();
    renderDouble(*engine, Stereo{noise(500, 49), noise(500, 50)}, 100);
    const Snapshot before = snapshot(*engine, true);
    for (uint32_t index = 0; index < 8; ++index)
        for (double value : {double(NAN), double(INFINITY), -double(INFINITY)})
            engine->setParameter(index, value);
    EXPECT_TRUE(snapshot(*engine, true) == before);
}

// A decay of -0.5 gives the same feedback as 0, while the raw value keeps -0.5. Setting Transpose
// to 0 (ratio 0.25) recomputes feedback from that raw value and must still use decay 0. Since
// 1.02^0 is 1 and the exponent 1/(0.25 * 0.25) is 16, the feedback is (1/1.0205)^16.
TEST(EngineBadInput, NegativeDecayCountsAsZero)
{
    const EnginePtr engine = makeEngine();
    engine->setParameter(kParamDecay, 0.0);
    const double atZero = engine->getFeedback();
    engine->setParameter(kParamDecay, -0.5);
    EXPECT_EQ(engine->getFeedback(), atZero);
    EXPECT_EQ(engine->getRawValue(kParamDecay), -0.5);
    engine->setParameter(kParamTranspose, 0.0); // recomputed from the raw value
    EXPECT_EQ(engine->getFeedback(), std::pow(1.0 / 1.0205, 1.0 / (0.25 * 0.25)));

    // Rendering 20000 samples at full mix with the negative raw decay must stay finite on both
    // channels.
    engine->setParameter(kParamMix, 1.0);
    const Stereo out = renderDouble(*engine, Stereo{noise(20000, 51), noise(20000, 52)}, 512);
    EXPECT_TRUE(allFinite(out.left));
    EXPECT_TRUE(allFinite(out.right));
}

// The buffer has 2 * kAlign spare bytes. Aligning uses at most kAlign - 1 of them, which leaves
// room for the misaligned probe at aligned + 1 spanning kSize + kAlign bytes.
TEST(EngineCreation, InCallerStorageOnlyWhenItFits)
{
    constexpr size_t kSize = ZUBHarpenfoldEffect::storageSize();
    constexpr size_t kAlign = ZUBHarpenfoldEffect::storageAlignment();
    static_assert(kSize >= sizeof(ZUBBaseAudioProcessor));
    auto storage = std::make_unique<unsigned char[]>(kSize + 2 * kAlign);
    auto address = reinterpret_cast<uintptr_t>(storage.get());
    // Rounds up to the next multiple of kAlign. For kAlign 8 and an address 3 past a multiple, the
    // offset is 5; for an address already aligned, (8 - 0) % 8 gives 0.
    unsigned char* aligned = storage.get() + (kAlign - address % kAlign) % kAlign;

    // A null address, one byte too few and zero bytes must each be refused with nullptr.
    EXPECT_EQ(ZUBHarpenfoldEffect::createAt(nullptr, kSize), nullptr);
    EXPECT_EQ(ZUBHarpenfoldEffect::createAt(aligned, kSize - 1), nullptr);
    EXPECT_EQ(ZUBHarpenfoldEffect::createAt(aligned, 0), nullptr);
    // A misaligned address must be refused even with kAlign spare bytes. With kAlign 1 every
    // address is aligned, so this probe is skipped.
    if (kAlign > 1) {
        EXPECT_EQ(ZUBHarpenfoldEffect::createAt(aligned + 1, kSize + kAlign), nullptr);
    }

    // Success must place the engine at exactly the given address. The ASSERT stops the test before
    // destroyAt could be handed any other pointer.
    ZUBHarpenfoldEffect* placed = ZUBHarpenfoldEffect::createAt(aligned, kSize);
    ASSERT_EQ(static_cast<void*>(placed), static_cast<void*>(aligned));
    const EnginePtr heap = makeEngine();
    // The placed engine must start in the heap engine's state and render bit-identical left output
    // from the same input.
    EXPECT_TRUE(snapshot(*placed, true) == snapshot(*heap, true));
    const Stereo input{noise(3000, 53), noise(3000, 54)};
    const Stereo a = renderDouble(*placed, input, 512);
    const Stereo b = renderDouble(*heap, input, 512);
    EXPECT_TRUE(sameBits(a.left, b.left));
    ZUBHarpenfoldEffect::destroyAt(placed);
    // destroyAt is also called with nullptr; the test requires only that it returns.
    ZUBHarpenfoldEffect::destroyAt(nullptr);

    // Heap engines go away through the interface.
    ZUBBaseAudioProcessor* base = ZUBHarpenfoldEffect::create();
    ASSERT_NE(base, nullptr);
    delete base;
}

} // namespace
