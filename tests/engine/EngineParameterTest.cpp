// The engine's values: construction, parameter mappings, sample rate, Transpose, glides and
// controller messages.

#include "EngineTestSupport.h"

#include "ParameterChangeMessage.h"
#include "ZUBIndexSpace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace enginetest;

namespace {

using Getter = double (ZUBHarpenfoldEffect::*)() const;

// One expected engine value: a getter called through a member pointer, its expected result and
// tolerance, and a name for the failure message. A tolerance of 0 demands exact equality.
struct ValueCase
{
    const char* name;
    Getter get;
    double expected;
    double tolerance;
};

// A fresh engine is checked against fixed values. Feedback follows the formula tested further
// down, (1.02^sqrt(decay) / 1.0205)^(1/(ratio * 0.25)). At the default decay 0.25 and ratio 1 this
// is (1.02^0.5 / 1.0205)^4 ≈ 0.959286.
TEST(EngineConstruction, StartsWithTheDocumentedValues)
{
    const EnginePtr engine = makeEngine();
    ASSERT_TRUE(engine);
    const ValueCase cases[] = {
        {"sample rate", &ZUBHarpenfoldEffect::getSampleRate, 44100.0, 0.0},
        {"gain", &ZUBHarpenfoldEffect::getGain, 1.0, 0.0},
        {"mix", &ZUBHarpenfoldEffect::getMix, 0.25, 0.0},
        {"feedback", &ZUBHarpenfoldEffect::getFeedback, 0.959286, 5e-7},
        {"damping", &ZUBHarpenfoldEffect::getDamping, 0.856282, 5e-7},
        {"transpose ratio", &ZUBHarpenfoldEffect::getTransposeRatio, 1.0, 0.0},
        {"tune target", &ZUBHarpenfoldEffect::getTuneTarget, 1.000002, 5e-7},
        {"tune current", &ZUBHarpenfoldEffect::getTuneCurrent, 1.000002, 5e-7},
        {"detune target", &ZUBHarpenfoldEffect::getDetuneTarget, 0.0, 0.0},
        {"detune current", &ZUBHarpenfoldEffect::getDetuneCurrent, 0.0, 0.0},
    };
    for (const ValueCase& c : cases)
        EXPECT_NEAR(((*engine).*c.get)(), c.expected, c.tolerance) << c.name;
    EXPECT_NE(engine->getTuneCurrent(), 1.0) << "Tune 0.5 is not exactly unity";

    // These are the default raw values for parameter indexes 0 to 7, compared exactly.
    const double raw[8] = {0.5, 0.25, 0.25, 0.25, 0.5, 0.5, 0.0, 0.0};
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(engine->getRawValue(i), raw[i]) << "index " << i;
    EXPECT_EQ(engine->getProductBypass(), 0);

    // Construction ends with reset.
    EXPECT_TRUE(engine->isResetMarked());
    // After reset the write index is 16383, and each tap lies one string period at 44100 Hz behind
    // it, truncated by the int32_t conversion. For a 116.5406 Hz string the period is 44100 /
    // 58.2703 ≈ 756.83, giving tap 15626.
    EXPECT_EQ(engine->getWriteIndex(), 16383);
    for (int32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(engine->getTap(i), int32_t(16383.0 - 44100.0 / (kStringFrequencies[i] / 2.0))) << i;
        EXPECT_EQ(engine->getFilterState(i), 0.0);
        // Every 97th position of each line is spot-checked for zero; the ASSERT stops at the first
        // nonzero one.
        for (int32_t at = 0; at < ZUBHarpenfoldEffect::kLineLength; at += 97)
            ASSERT_EQ(engine->getLineSample(i, at), 0.0);
    }

    // The tail is ten times the sample rate, 441000 at 44100 Hz, as the sample-rate table below
    // also shows.
    EXPECT_EQ(engine->getLatencySamples(), 0);
    EXPECT_EQ(engine->getTailSamples(), 441000);
    EXPECT_TRUE(engine->canProcessFloat());
    EXPECT_TRUE(engine->canProcessDouble());
    // Indexes 0 to 16 must all report no readback, and the output value, preset to 7, must never
    // be written.
    double readback = 7.0;
    for (uint32_t i = 0; i <= 16; ++i)
        EXPECT_FALSE(engine->getReadbackValue(i, &readback));
    EXPECT_EQ(readback, 7.0);
}

// First checks that three table entries sit one unit in the last place from their short decimals.
// Then it searches for rates where that difference changes a tap.
TEST(EngineConstruction, StringTableHoldsTheExactDoubles)
{
    // Three notes are one unit in the last place off their short decimals; the taps after reset
    // show which doubles the engine divides by.
    EXPECT_EQ(std::nextafter(116.5406, 200.0), kStringFrequencies[1]);
    EXPECT_EQ(std::nextafter(146.832378, 0.0), kStringFrequencies[5]);
    EXPECT_EQ(std::nextafter(207.652346, 300.0), kStringFrequencies[11]);

    // Near whole multiples of half a note, the short decimal can put the tap after reset one
    // sample off: where it does, the engine must agree with the exact double.
    const double shortDecimals[12] = {0, 116.5406, 0, 0, 0, 146.832378, 0, 0, 0, 0, 0, 207.652346};
    int32_t telling = 0;
    for (int32_t i : {1, 5, 11}) {
        // A rate of m * f/2 puts the quotient in the tap formula near the whole number m, where
        // truncation depends on the last bit of the divisor; the neighbours one unit above and
        // below are tried too. The range of m covers 44100 to 192000 for all three strings: for
        // string 1, 44100 / 58.27 ≈ 757 and 192000 / 58.27 ≈ 3295; for string 11, 44100 / 103.83 ≈
        // 425.
        for (int32_t m = 400; m < 3700; ++m) {
            const double whole = double(m) * (kStringFrequencies[i] / 2.0);
            for (double rate : {whole, std::nextafter(whole, 0.0), std::nextafter(whole, 1e9)}) {
                const int32_t exact = int32_t(16383.0 - rate / (kStringFrequencies[i] / 2.0));
                // Rates outside 44100 to 192000 would be clamped by setSampleRate. Rates where the
                // short decimal gives the same tap cannot tell the two apart. Both kinds are
                // skipped.
                if (rate < 44100.0 || rate > 192000.0 ||
                    int32_t(16383.0 - rate / (shortDecimals[i] / 2.0)) == exact)
                    continue;
                const EnginePtr engine = makeEngine();
                // reset places the taps as at construction, so the tap shows which divisor the
                // engine used.
                engine->setSampleRate(rate);
                engine->reset();
                EXPECT_EQ(engine->getTap(i), exact) << "string " << i << " at " << rate;
                ++telling;
            }
        }
    }
    // At least one telling rate must exist, or the search checked nothing.
    EXPECT_GT(telling, 0);
}

// One mapping: a normalized value written to a parameter index, the getter that shows its effect,
// and the expected result with its tolerance.
struct MappingCase
{
    uint32_t index;
    double value;
    Getter get;
    double expected;
    double tolerance;
};

TEST(EngineParameters, MapNormalizedValuesToEngineValues)
{
    // The output cases fit gain = (2 * value)^2, with 2 giving 16. The decay cases are the
    // feedback formula at ratio 1 with exponent 4, where sqrt(0) = 0 and sqrt(1) = 1.
    const MappingCase cases[] = {
        {kParamOutput, 0.0, &ZUBHarpenfoldEffect::getGain, 0.0, 0.0},
        {kParamOutput, 0.5, &ZUBHarpenfoldEffect::getGain, 1.0, 0.0},
        {kParamOutput, 1.0, &ZUBHarpenfoldEffect::getGain, 4.0, 0.0},
        {kParamOutput, 2.0, &ZUBHarpenfoldEffect::getGain, 16.0, 0.0}, // out of range: used as is
        {kParamMix, 0.7, &ZUBHarpenfoldEffect::getMix, 0.7, 0.0},
        {kParamMix, 1.5, &ZUBHarpenfoldEffect::getMix, 1.5, 0.0},
        {kParamDecay, 0.0, &ZUBHarpenfoldEffect::getFeedback, std::pow(1.0 / 1.0205, 4.0), 1e-15},
        {kParamDecay, 1.0, &ZUBHarpenfoldEffect::getFeedback, std::pow(1.02 / 1.0205, 4.0), 1e-15},
        {kParamDamp, 0.0, &ZUBHarpenfoldEffect::getDamping, 0.99729, 5e-6},
        {kParamDamp, 1.0, &ZUBHarpenfoldEffect::getDamping, 0.54201, 5e-6},
        {kParamTune, 0.0, &ZUBHarpenfoldEffect::getTuneTarget, 0.943877, 5e-7},
        {kParamTune, 1.0, &ZUBHarpenfoldEffect::getTuneTarget, 1.059464, 5e-7},
        {kParamDetune, 0.3, &ZUBHarpenfoldEffect::getDetuneTarget, 0.3, 0.0},
    };
    // Each case uses a fresh engine so one mapping cannot affect the next. The raw value must come
    // back exactly as set, out-of-range values included.
    for (const MappingCase& c : cases) {
        const EnginePtr engine = makeEngine();
        engine->setParameter(c.index, c.value);
        EXPECT_NEAR(((*engine).*c.get)(), c.expected, c.tolerance) << "index " << c.index << " = " << c.value;
        EXPECT_EQ(engine->getRawValue(c.index), c.value);
    }
}

// Bypass turns on from 0.5, so 0.49 maps to 0. Then, with no glide running, setting Tune or Detune
// to its current value must still start that glide, and only that one.
TEST(EngineParameters, BypassRoundsAndGlidesStartOnEveryChange)
{
    const struct
    {
        double value;
        int32_t bypass;
    } bypassCases[] = {{0.0, 0}, {0.49, 0}, {0.5, 1}, {1.0, 1}};
    const EnginePtr engine = makeEngine();
    for (const auto& c : bypassCases) {
        engine->setParameter(kParamBypass, c.value);
        EXPECT_EQ(engine->getProductBypass(), c.bypass) << c.value;
    }

    engine->reset();
    const float silence[1] = {0.0f};
    float out[2][1];
    float* inputs[2] = {const_cast<float*>(silence), nullptr};
    float* outputs[2] = {out[0], out[1]};
    // A one-sample float block with only the first input channel advances the engine once after
    // reset. Neither glide may be running afterwards.
    engine->processFloat(inputs, outputs, 1);
    ASSERT_FALSE(engine->isTuneGliding());
    ASSERT_FALSE(engine->isDetuneGliding());
    engine->setParameter(kParamTune, 0.5); // the same value: still marks a glide
    EXPECT_TRUE(engine->isTuneGliding());
    EXPECT_FALSE(engine->isDetuneGliding());
    engine->setParameter(kParamDetune, 0.0);
    EXPECT_TRUE(engine->isDetuneGliding());
}

// Indexes 8 and up, including the top bit and the largest value, are each set twice, once in range
// and once out of range. Neither the snapshot nor the rendered output may change, and the output
// is compared bit for bit.
TEST(EngineParameters, IndexesWithoutMeaningChangeNothing)
{
    const EnginePtr plain = makeEngine();
    const EnginePtr poked = makeEngine();
    const uint32_t indexes[] = {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 30, 200, 0xFFFFFFFFu, 0x80000000u};
    for (uint32_t index : indexes) {
        poked->setParameter(index, 0.9);
        poked->setParameter(index, -3.0);
    }
    EXPECT_TRUE(snapshot(*plain) == snapshot(*poked));

    Stereo input{noise(3000, 1), noise(3000, 2)};
    const Stereo a = renderDouble(*plain, input, 256);
    for (uint32_t index : indexes)
        poked->setParameter(index, 1.0);
    const Stereo b = renderDouble(*poked, input, 256);
    EXPECT_TRUE(sameBits(a.left, b.left));
    EXPECT_TRUE(sameBits(a.right, b.right));
}

// A requested rate, the rate stored after clamping, whether setSampleRate reports the request as
// accepted, and the resulting tail length.
struct RateCase
{
    double requested;
    double stored;
    bool honoured;
    int32_t tail;
};

TEST(EngineSampleRate, ClampsIntoTheSupportedRange)
{
    // Rates below 44100, zero, negative values and NaN become 44100. Rates above 192000 and +inf
    // become 192000. Any clamped request returns false. In-range rates are kept as given,
    // fractions included, so 88200.5 gives a tail of 882005.
    const RateCase cases[] = {
        {22050.0, 44100.0, false, 441000},    {44099.5, 44100.0, false, 441000},
        {44100.0, 44100.0, true, 441000},     {48000.0, 48000.0, true, 480000},
        {88200.5, 88200.5, true, 882005},     {192000.0, 192000.0, true, 1920000},
        {192000.5, 192000.0, false, 1920000}, {1e12, 192000.0, false, 1920000},
        {-48000.0, 44100.0, false, 441000},   {0.0, 44100.0, false, 441000},
        {NAN, 44100.0, false, 441000},        {INFINITY, 192000.0, false, 1920000},
    };
    for (const RateCase& c : cases) {
        const EnginePtr engine = makeEngine();
        EXPECT_EQ(engine->setSampleRate(c.requested), c.honoured) << c.requested;
        EXPECT_EQ(engine->getSampleRate(), c.stored) << c.requested;
        EXPECT_EQ(engine->getTailSamples(), c.tail) << c.requested;
    }
}

TEST(EngineSampleRate, TapsFollowTheNewRateFromTheNextSample)
{
    const EnginePtr engine = makeEngine();
    std::vector<double> in(64, 0.0), left(64), right(64);
    double* inputs[2] = {in.data(), nullptr};
    double* outputs[2] = {left.data(), right.data()};
    engine->processDouble(inputs, outputs, 64); // settles; taps advance by one per sample
    // w is the write index before the next sample. Setting 96000 without reset must move the taps
    // on that very sample: each must equal the formula tap for w at the new rate, one step on and
    // wrapped into 0..16383 by the mask.
    const int32_t w = engine->getWriteIndex();
    engine->setSampleRate(96000.0); // no reset
    engine->processDouble(inputs, outputs, 1);
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(engine->getTap(i),
                  (formulaTap(i, w, 96000.0, engine->getTuneCurrent(), 1.0, 0.0) + 1) & 16383)
            << "string " << i;
}

// Rings the strings so every line position holds sound.
void ringStrings(ZUBHarpenfoldEffect& engine)
{
    // Decay 1 over 20000 samples, more than the 16384 positions of a line, lets the step test
    // below demand that every position be nonzero.
    engine.setParameter(kParamDecay, 1.0);
    Stereo input{noise(20000, 7), noise(20000, 8)};
    renderDouble(engine, input, 512);
}

// Counts nonzero samples over all 12 lines in positions [from, to).
int32_t countNonZero(const ZUBHarpenfoldEffect& engine, int32_t from, int32_t to)
{
    int32_t count = 0;
    for (int32_t i = 0; i < 12; ++i)
        for (int32_t at = from; at < to; ++at)
            count += engine.getLineSample(i, at) != 0.0;
    return count;
}

// Transpose 0.25 is step 12 of 48, giving ratio 0.25 * 16^(12/48) = 0.5. With decay 1 from
// ringStrings, feedback becomes (1.02 / 1.0205)^(1/(0.5 * 0.25)), which has exponent 8. The first
// 4096 positions of every line must be zeroed, while the other positions and the filter states
// keep their values and the taps move at once to the new ratio.
TEST(EngineTranspose, StepChangeClearsAQuarterOfEveryLineOnce)
{
    const EnginePtr engine = makeEngine();
    ringStrings(*engine);
    ASSERT_EQ(countNonZero(*engine, 0, 16384), 12 * 16384);
    const Snapshot before = snapshot(*engine, true);
    const double feedbackBefore = engine->getFeedback();
    double filters[12];
    for (int32_t i = 0; i < 12; ++i)
        filters[i] = engine->getFilterState(i);

    engine->setParameter(kParamTranspose, 0.25); // step 12
    EXPECT_EQ(engine->getTransposeRatio(), 0.5);
    EXPECT_EQ(engine->getFeedback(), std::pow(std::pow(1.02, 1.0) / 1.0205, 8.0));
    EXPECT_NE(engine->getFeedback(), feedbackBefore);
    EXPECT_EQ(countNonZero(*engine, 0, 4096), 0);
    // Line i is read from the snapshot on the assumption that the 12 lines form its last 12 *
    // 16384 values, with line i starting (12 - i) * 16384 from the end.
    for (int32_t i = 0; i < 12; ++i)
        for (int32_t at = 4096; at < 16384; at += 13)
            ASSERT_EQ(engine->getLineSample(i, at),
                      before.values[before.values.size() - size_t(12 - i) * 16384 + size_t(at)]);
    for (int32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(engine->getFilterState(i), filters[i]);
        EXPECT_EQ(engine->getTap(i),
                  formulaTap(i, engine->getWriteIndex(), 44100.0, engine->getTuneCurrent(), 0.5, 0.0));
    }

    // The same step again, also through a value that rounds to it, clears nothing.
    renderDouble(*engine, Stereo{noise(5000, 9), noise(5000, 10)}, 500);
    // The 5000 samples just rendered refill the cleared positions, so any second clearing would
    // show against this snapshot.
    const Snapshot rung = snapshot(*engine, true);
    ASSERT_GT(countNonZero(*engine, 0, 4096), 0);
    engine->setParameter(kParamTranspose, 0.25);
    EXPECT_TRUE(snapshot(*engine, true) == rung);
    // 0.26 lies within step 12, since 0.26 * 48 = 12.48.
    engine->setParameter(kParamTranspose, 0.25 + 0.01);
    EXPECT_EQ(engine->getRawValue(kParamTranspose), 0.25 + 0.01);
    engine->setParameter(kParamTranspose, 0.25); // only the raw value differed
    EXPECT_TRUE(snapshot(*engine, true) == rung);
}

// The step is value * 48 rounded to nearest, and the ratio is 0.25 * 16^(step/48), running from
// 0.25 at 0 to 4 at 1; 24.5/48 rounds up to step 25. Feedback uses the default decay 0.25, where
// sqrt(0.25) = 0.5.
TEST(EngineTranspose, StepsSpanTwoOctavesEachWay)
{
    const struct
    {
        double value;
        double ratio;
    } cases[] = {{0.0, 0.25},
                 {0.5, 1.0},
                 {1.0, 4.0},
                 {13.0 / 48.0, std::pow(16.0, 13.0 / 48.0) * 0.25},
                 {0.5 + 0.5 / 48.0, std::pow(16.0, 25.0 / 48.0) * 0.25}};
    for (const auto& c : cases) {
        const EnginePtr engine = makeEngine();
        engine->setParameter(kParamTranspose, c.value);
        EXPECT_EQ(engine->getTransposeRatio(), c.ratio) << c.value;
        EXPECT_EQ(engine->getFeedback(),
                  std::pow(std::pow(1.02, std::sqrt(0.25)) / 1.0205, 1.0 / (c.ratio * 0.25)))
            << c.value;
    }
}

// A glide on one parameter from one value to another, with the number of one-sample blocks it is
// expected to take.
struct GlideCase
{
    const char* name;
    uint32_t index;
    double from;
    double to;
    int32_t expectedSamples;
};

TEST(EngineGlide, TuneAndDetuneGlideAtTheirRatesAndTheTapsFollow)
{
    const GlideCase cases[] = {
        {"tune 0.5 to 1", kParamTune, 0.5, 1.0, 14700},
        {"tune 0 to 1", kParamTune, 0.0, 1.0, 17700},
        {"detune 0 to 1", kParamDetune, 0.0, 1.0, 8300},
    };
    for (const GlideCase& c : cases) {
        SCOPED_TRACE(c.name);
        const EnginePtr engine = makeEngine();
        engine->setParameter(c.index, c.from);
        // The test relies on this reset settling the current value at `from` before the target
        // moves to `to`.
        engine->reset();
        engine->setParameter(c.index, c.to);

        double in[1] = {0.25}, out[1];
        double* inputs[2] = {in, nullptr};
        double* outputs[2] = {out, nullptr};
        const bool tune = c.index == kParamTune;
        int32_t samples = 0;
        double previous = tune ? engine->getTuneCurrent() : engine->getDetuneCurrent();
        double largestStep = 0.0;
        // The loop runs one sample per call until the glide ends. The cap of 40000 keeps a glide
        // that never ends from looping forever.
        while ((tune ? engine->isTuneGliding() : engine->isDetuneGliding()) && samples < 40000) {
            const int32_t w = engine->getWriteIndex();
            engine->processDouble(inputs, outputs, 1);
            ++samples;
            const double now = tune ? engine->getTuneCurrent() : engine->getDetuneCurrent();
            if (tune ? engine->isTuneGliding() : engine->isDetuneGliding()) // the last step snaps
                largestStep = std::max(largestStep, std::fabs(now - previous));
            previous = now;
            // After each sample every tap must equal the formula tap for the write index before
            // that sample, one step on and wrapped by the mask, using the current tune and detune.
            for (int32_t i = 0; i < 12; ++i)
                ASSERT_EQ(engine->getTap(i), (formulaTap(i, w, 44100.0, engine->getTuneCurrent(), 1.0,
                                                         engine->getDetuneCurrent()) +
                                              1) &
                                                 16383)
                    << "string " << i << " after " << samples << " samples";
        }
        // The count must fall within 1% by integer division, for example 14700 ± 147.
        EXPECT_NEAR(samples, c.expectedSamples, c.expectedSamples / 100);
        EXPECT_EQ(tune ? engine->getTuneCurrent() : engine->getDetuneCurrent(),
                  tune ? engine->getTuneTarget() : engine->getDetuneTarget());
        if (tune) {
            // The per-sample tune step, excluding the final snap, may not exceed 0.00002, with
            // 1e-15 of slack for rounding.
            EXPECT_LE(largestStep, 0.00002 + 1e-15);
        }
    }
}

// A ParameterChangeMessage of `records` records in a buffer of `bytes` bytes.
std::vector<uint8_t> message(int32_t records, size_t bytes, uint32_t firstIndex = 0)
{
    // At least 10 bytes are allocated so head bytes 8 and 9 can be written even when `bytes` is
    // smaller. The resize then cuts the buffer to `bytes`, so a 9-byte message keeps the type byte
    // but loses the count.
    std::vector<uint8_t> data(std::max<size_t>(bytes, 10), 0);
    data[8] = 9;
    // The count goes through int8_t, so -1 is stored as 0xFF and -128 as 0x80.
    data[9] = uint8_t(int8_t(records));
    data.resize(bytes);
    // Records are 16 bytes each, starting at offset 10: the index fills the first 4 bytes and the
    // value the last 8, in native byte order, with bytes 4 to 7 left zero. Only whole records that
    // fit are written, at most 63; in 1024 bytes, (1024 - 10) / 16 gives 63.
    for (int32_t r = 0; r < 63 && size_t(10 + 16 * (r + 1)) <= bytes; ++r) {
        // Indexes cycle through 0 to 7 so every record names a real parameter, with values 0.01,
        // 0.02 and so on.
        const uint32_t index = (firstIndex + uint32_t(r)) % 8;
        const double value = 0.01 * double(r + 1);
        std::memcpy(data.data() + 10 + 16 * r, &index, 4);
        std::memcpy(data.data() + 10 + 16 * r + 8, &value, 8);
    }
    return data;
}

// One message, the size passed with it, and how many of its leading records must take effect.
struct MessageCase
{
    const char* name;
    std::vector<uint8_t> data;
    uint32_t size;
    int32_t applied; // records that take effect, in order
};

TEST(EngineMessages, ApplyTheRecordsThatLieInsideTheMessage)
{
    // Worked cases: 42 bytes hold exactly 10 + 2 * 16. 57 bytes fall one short of the third
    // record's end at 58. A size of 74 admits 4 of the 5 counted records. With count 127 in 2000
    // bytes only 63 records are written and the rest is zeros, so expecting 63 means those zero
    // slots must not be applied.
    std::vector<MessageCase> cases;
    cases.push_back({"63 records in 1024 bytes", message(63, 1024), 1024, 63});
    cases.push_back({"count 2", message(2, 42), 42, 2});
    cases.push_back({"count 0", message(0, 1024), 1024, 0});
    cases.push_back({"count -1", message(-1, 1024), 1024, 0});
    cases.push_back({"count -128", message(-128, 1024), 1024, 0});
    cases.push_back({"count above what fits", message(127, 2000), 2000, 63});
    cases.push_back({"last record cut short", message(3, 57), 57, 2});
    cases.push_back({"size smaller than the buffer", message(5, 1024), 10 + 16 * 4, 4});
    cases.push_back({"only the head", message(1, 10), 10, 0});
    cases.push_back({"shorter than the head", message(1, 9), 9, 0});
    MessageCase wrongType{"type byte 8", message(5, 1024), 1024, 0};
    wrongType.data[8] = 8;
    cases.push_back(wrongType);

    // Each message must be accepted, and the engine must then match one given the same leading
    // records by direct calls. When no record applies, it must also match a fresh engine.
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const EnginePtr viaMessage = makeEngine();
        const EnginePtr direct = makeEngine();
        EXPECT_TRUE(viaMessage->onControllerMessage(c.data.data(), c.size));
        for (int32_t r = 0; r < c.applied; ++r) {
            uint32_t index = 0;
            double value = 0.0;
            std::memcpy(&index, c.data.data() + 10 + 16 * r, 4);
            std::memcpy(&value, c.data.data() + 10 + 16 * r + 8, 8);
            direct->setParameter(index, value);
        }
        EXPECT_TRUE(snapshot(*viaMessage) == snapshot(*direct));
        if (c.applied == 0) {
            EXPECT_TRUE(snapshot(*viaMessage) == snapshot(*makeEngine()));
        }
    }

    // A null message with a nonzero size must be accepted and change nothing.
    const EnginePtr engine = makeEngine();
    EXPECT_TRUE(engine->onControllerMessage(nullptr, 100));
    EXPECT_TRUE(snapshot(*engine) == snapshot(*makeEngine()));
}

// Both engines are rung first so the line clearing from the Transpose step change shows in the
// full snapshot; 0.75 is step 36, ratio 2. The built message must match the two direct calls made
// in the same order.
TEST(EngineMessages, BuiltMessageSetsParametersAsDirectCallsDo)
{
    const ParameterChange changes[] = {{kParamMix, 0.8}, {kParamTranspose, 0.75}};
    uint8_t buffer[kParameterChangeMessageMaxBytes];
    const uint32_t size = buildParameterChangeMessage(changes, 2, buffer, sizeof buffer);
    ASSERT_GT(size, 0u);

    const EnginePtr viaMessage = makeEngine();
    const EnginePtr direct = makeEngine();
    ringStrings(*viaMessage);
    ringStrings(*direct);
    EXPECT_TRUE(viaMessage->onControllerMessage(buffer, size));
    direct->setParameter(kParamMix, 0.8);
    direct->setParameter(kParamTranspose, 0.75);
    EXPECT_TRUE(snapshot(*viaMessage, true) == snapshot(*direct, true));
    EXPECT_EQ(viaMessage->getMix(), 0.8);
}

} // namespace
