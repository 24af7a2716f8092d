#include "ZUBIndexSpace.h"
#include "ZUBParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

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
    // Just inside: negative values up to 9999999, positive ones up to 99999999.
    EXPECT_NE(number(-9999999.0f, 0, "keep"), "keep");
    EXPECT_NE(number(99999992.0f, 0, "keep"), "keep"); // the float nearest below 1e8
    EXPECT_EQ(number(99999999.0f, 0, "keep"), "keep") << "as a float this is 1e8";
    for (float v : {99999992.0f, -9999999.0f, 1e7f, 123.456f})
        EXPECT_LE(number(v, 3).size(), 8u) << v;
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
        {kParamTranspose, 0.5 - 1.0 / 48, "0"}, // -0.9999999999999989 steps, truncated
        {kParamTranspose, 0.5 - 1.5 / 48, "1 b"},
        {kParamTranspose, 0.0, "24 b"},
        {kParamTranspose, 1.0, "24 #"},
        {kParamTranspose, 29.0 / 48, "4 #"}, // truncated: 4.999999999999998 steps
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

TEST(FormatParameterValue, OddHostValuesGiveDefinedTexts)
{
    EXPECT_EQ(valueText(kParamTranspose, NAN), "0");
    EXPECT_EQ(valueText(kParamTranspose, 1e300), "1000000000 #");
    EXPECT_EQ(valueText(kParamMix, NAN), "");
    EXPECT_EQ(valueText(kParamOutput, NAN), "-oo");
    EXPECT_EQ(valueText(kParamOutput, INFINITY), "");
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
