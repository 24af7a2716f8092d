#include "ZUBHarpenfoldEffect.h"
#include "ZUBIndexSpace.h"
#include "ZUBParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string number(float value, int32_t decimals, const char* start = "")
{
    char out[32] = {};
    std::snprintf(out, sizeof out, "%s", start);
    formatNumber(value, decimals, out);
    return out;
}

std::string valueText(int32_t index, double value)
{
    char out[kParameterValueTextBytes] = {};
    formatParameterValue(index, value, out);
    return out;
}

struct NumberCase
{
    float value;
    int32_t decimals;
    const char* text;
};

TEST(FormatNumber, RoundsHalfAwayFromZeroWithinEightCharacters)
{
    const NumberCase cases[] = {
        {1.25f, 1, "1.3"},
        {0.05f, 1, "0.1"},
        {2.5f, 0, "3"},
        {99.99f, 1, "100.0"},
        {-100.0f, 1, "-100.0"},
        {-0.04f, 1, "-0.0"},
        {1234567.0f, 1, "1234567."},
        {-1.25f, 1, "-1.3"},
        {0.0f, 1, "0.0"},
        {12.0f, 1, "12.0"},
        {-12.0f, 1, "-12.0"},
        {3.14159f, 2, "3.14"},
        {0.5f, 0, "1"},
        {-2.5f, 0, "-3"},
        {7.0f, 0, "7"},
        {0.123456f, 5, "0.12346"},
        {99999.0f, 3, "99999.00"},
        {9999999.0f, 0, "9999999"},
        {-999999.0f, 1, "-999999."},
        // The rounding threshold is 0.49999, not 0.5: a fraction of 0.499995 rounds up.
        {0.2499995f, 1, "0.3"},
        {-0.2499995f, 1, "-0.3"},
        {0.249989f, 1, "0.2"},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(number(c.value, c.decimals), c.text) << c.value << " with " << c.decimals << " decimals";
}

TEST(FormatNumber, ValuesBeyondTheLimitsLeaveTheTextAlone)
{
    EXPECT_EQ(number(100000000.0f, 1, "keep"), "keep");
    EXPECT_EQ(number(-10000000.0f, 1, "keep"), "keep");
    EXPECT_EQ(number(INFINITY, 1, "keep"), "keep");
    EXPECT_EQ(number(-INFINITY, 1, "keep"), "keep");
    EXPECT_EQ(number(NAN, 1, "keep"), "keep");
    // Just inside: negative values up to 9999999, positive ones up to 99999999. Eight characters
    // hold the sign, the point and the digits, so the leading digits of such values fall away.
    EXPECT_EQ(number(-9999999.0f, 0, "keep"), "-999999");
    EXPECT_EQ(number(99999992.0f, 0, "keep"), "9999992"); // the float nearest below 1e8
    EXPECT_EQ(number(99999999.0f, 0, "keep"), "keep") << "as a float this is 1e8";
    EXPECT_EQ(number(1e7f, 3), "0000000.");
    EXPECT_EQ(number(123.456f, 3), "123.456");
}

struct ValueCase
{
    int32_t index;
    double value;
    const char* text;
};

TEST(FormatParameterValue, TextsOfEveryParameter)
{
    const ValueCase cases[] = {
        {kParamOutput, 0.00001, "-oo"},
        {kParamOutput, 0.0, "-oo"},
        {kParamOutput, 0.5, "0.0"},
        {kParamOutput, 1.0, "12.0"},
        {kParamOutput, 0.25, "-12.0"},
        {kParamMix, 0.25, "25.0"},
        {kParamDecay, 1.0, "100.0"},
        {kParamDamp, 0.0, "0.0"},
        {kParamDetune, 0.3333, "33.3"},
        {kParamTranspose, 0.5, "0"},
        {kParamTranspose, 0.5 + 1.0 / 48, "1 #"},
        {kParamTranspose, 0.5 - 1.0 / 48, "1 b"},
        {kParamTranspose, 0.5 - 1.5 / 48, "1 b"}, // halfway: rounded up, as the engine does
        {kParamTranspose, 0.5 - 1.6 / 48, "2 b"},
        {kParamTranspose, 0.0, "24 b"},
        {kParamTranspose, 1.0, "24 #"},
        {kParamTranspose, 29.0 / 48, "5 #"},                     // 28.999999999999996 x 48: still step 29
        {kParamTranspose, double(float(0.5 + 1.0 / 48)), "1 #"}, // as a float, just below 25/48
        {kParamTune, 0.0, "-100.0"},
        {kParamTune, 1.0, "100.0"},
        {kParamTune, 0.5, "0.0"},
        {kParamBypass, 0.0, "process"},
        {kParamBypass, 0.3, "bypassed"},
        {kParamBypass, NAN, "bypassed"},
        {8, 0.7, ""},
        {9, 0.7, ""},
        {200, 0.7, ""},
        {-1, 0.7, " "},
    };
    for (const ValueCase& c : cases)
        EXPECT_EQ(valueText(c.index, c.value), c.text) << "index " << c.index << " value " << c.value;
}

TEST(FormatParameterValue, AValueThatRoundsToZeroReadsWithoutASign)
{
    const ValueCase cases[] = {
        // Just below no change in dB: 20 log10(4 x^2) of -0.0035, -0.0174, -0.0348 and -0.0522 dB.
        {kParamOutput, 0.4999, "0.0"},
        {kParamOutput, 0.4995, "0.0"},
        {kParamOutput, 0.499, "0.0"},
        {kParamOutput, 0.4985, "-0.1"},
        // Tune: -0.02, -0.04 cents; -0.06 rounds away from zero.
        {kParamTune, 0.4999, "0.0"},
        {kParamTune, 0.4998, "0.0"},
        {kParamTune, 0.4997, "-0.1"},
        {kParamTune, 0.5001, "0.0"},
        // Percentages of a value a hint below zero.
        {kParamMix, -0.0001, "0.0"},
        {kParamDecay, -0.0004, "0.0"},
        {kParamDamp, -0.0, "0.0"},
        {kParamDetune, -0.0001, "0.0"},
        {kParamDetune, -0.001, "-0.1"},
        {kParamTranspose, 0.4999, "0"},
        {kParamTranspose, 0.5 - 0.49 / 48, "0"},
    };
    for (const ValueCase& c : cases)
        EXPECT_EQ(valueText(c.index, c.value), c.text) << "index " << c.index << " value " << c.value;

    // The display's number drops the sign of a zero only; formatNumber itself keeps it.
    const NumberCase numbers[] = {
        {-0.04f, 1, "0.0"},  {-0.4f, 0, "0"},  {-0.0f, 1, "0.0"},
        {-0.05f, 1, "-0.1"}, {-0.5f, 0, "-1"}, {-12.0f, 0, "-12"},
    };
    for (const NumberCase& c : numbers) {
        char out[32] = {};
        formatDisplayNumber(c.value, c.decimals, out);
        EXPECT_EQ(std::string(out), c.text) << c.value << " with " << c.decimals << " decimals";
    }
    EXPECT_EQ(number(-0.04f, 1), "-0.0");
}

TEST(FormatParameterValue, OddHostValuesGiveDefinedTexts)
{
    EXPECT_EQ(valueText(kParamTranspose, NAN), "0");
    // The engine's conversion gives the lowest int32 step for a value beyond the int32 range:
    // the text names that step too (hosts get the texts of values limited to 0..1 only).
    EXPECT_EQ(valueText(kParamTranspose, 1e300), "2147483672 b");
    EXPECT_EQ(valueText(kParamTranspose, 2.0), "72 #");
    EXPECT_EQ(valueText(kParamMix, NAN), "");
    EXPECT_EQ(valueText(kParamOutput, NAN), "-oo");
    EXPECT_EQ(valueText(kParamOutput, INFINITY), "");
}

// The semitone the engine plays for a Transpose value: its ratio is 16^(step / 48) x 0.25.
int32_t playedSemitones(double value)
{
    std::unique_ptr<ZUBHarpenfoldEffect> engine(ZUBHarpenfoldEffect::create());
    engine->setParameter(kParamTranspose, value);
    const double step = 48.0 * std::log(engine->getTransposeRatio() * 4.0) / std::log(16.0);
    return int32_t(std::lround(step)) - 24;
}

std::string semitoneText(int32_t n)
{
    return n > 0 ? std::to_string(n) + " #" : n < 0 ? std::to_string(-n) + " b" : "0";
}

TEST(FormatParameterValue, TransposeNamesTheSemitoneTheEnginePlays)
{
    // Every step, the values just around it and the halfway points between steps, as doubles and
    // as the floats in which VST 2.4 hosts and preset records carry them.
    std::vector<double> values;
    for (int32_t k = 0; k <= 48; ++k) {
        for (double x : {k / 48.0, (k + 0.5) / 48.0, (k - 0.5) / 48.0}) {
            if (x < 0.0 || x > 1.0)
                continue;
            values.push_back(x);
            values.push_back(std::nextafter(x, 0.0));
            values.push_back(std::nextafter(x, 1.0));
            for (float f : {float(x), std::nextafter(float(x), 0.0f), std::nextafter(float(x), 1.0f)})
                values.push_back(double(f));
        }
    }
    for (double x : values)
        ASSERT_EQ(valueText(kParamTranspose, x), semitoneText(playedSemitones(x))) << std::hexfloat << x;
}

TEST(ParameterMetadata, TableOfNamesUnitsFlagsDefaultsAndSteps)
{
    struct Row
    {
        const char* name;
        const char* shortName;
        const char* unit;
        int32_t flags;
        double defaultValue;
        int32_t steps;
    };
    const Row rows[] = {
        {"Output", "Output", " dB", 13, 0.5, 0}, {"Mix", "Mix", " %", 13, 0.25, 0},
        {"Decay", "Decay", " %", 9, 0.25, 0},    {"Damp", "Damp", " %", 9, 0.25, 0},
        {"Transpose", "Transpo", "", 9, 0.5, 0}, {"Tune", "Tune", " c", 9, 0.5, 0},
        {"Detune", "Detune", " %", 9, 0.0, 0},   {"Bypass", "Bypass", " ", 13, 0.0, 1},
    };
    for (int32_t i = 0; i < 8; ++i) {
        char name[kParameterNameBytes] = {};
        char shortName[kParameterNameBytes] = {};
        char unit[kParameterUnitBytes] = {};
        getParameterName(i, name);
        getParameterShortName(i, shortName);
        getParameterUnit(i, unit);
        EXPECT_STREQ(name, rows[i].name);
        EXPECT_STREQ(shortName, rows[i].shortName);
        EXPECT_STREQ(unit, rows[i].unit);
        EXPECT_EQ(getParameterFlags(i), rows[i].flags);
        EXPECT_EQ(getDefaultParameterValue(i), rows[i].defaultValue);
        EXPECT_EQ(getParameterStepCount(i), rows[i].steps);
    }
    for (int32_t other : {-5, -1, 8, 9, 17, 47, 1000}) {
        char name[kParameterNameBytes] = {};
        char unit[kParameterUnitBytes] = {};
        getParameterName(other, name);
        getParameterUnit(other, unit);
        EXPECT_STREQ(name, "-");
        EXPECT_STREQ(unit, "  ");
        EXPECT_EQ(getParameterFlags(other), 0);
        EXPECT_EQ(getDefaultParameterValue(other), 0.0);
        EXPECT_EQ(getParameterStepCount(other), 0);
    }
}

TEST(ParameterMetadata, OutputTextWithUnitReadsAsDecibels)
{
    char unit[kParameterUnitBytes] = {};
    getParameterUnit(kParamOutput, unit);
    EXPECT_EQ(valueText(kParamOutput, 0.5) + unit, "0.0 dB");
}

} // namespace
