#include "ZUBParameters.h"

#include "ZUBIndexSpace.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

struct ParameterInfo
{
    const char* name;
    const char* unit;
    int32_t flags;
    int32_t steps;
};

constexpr int32_t kKeptInPreset = kParamFlagHostParameter | kParamFlagKeepOnBrowse | kParamFlagInPreset; // 13
constexpr int32_t kInPreset = kParamFlagHostParameter | kParamFlagInPreset;                              // 9

constexpr ParameterInfo kParameters[kNumParameters] = {
    {"Output", " dB", kKeptInPreset, 0}, {"Mix", " %", kKeptInPreset, 0},   {"Decay", " %", kInPreset, 0},
    {"Damp", " %", kInPreset, 0},        {"Transpose", "", kInPreset, 0},   {"Tune", " c", kInPreset, 0},
    {"Detune", " %", kInPreset, 0},      {"Bypass", " ", kKeptInPreset, 1},
};

const ParameterInfo* info(int32_t index)
{
    return (index >= 0 && index < kNumParameters) ? &kParameters[index] : nullptr;
}

constexpr int32_t kShortNameLength = 7;
constexpr int32_t kTransposeSteps = 48;      // steps 0..48, one semitone each
constexpr int32_t kTransposeCentreStep = 24; // no transposition
constexpr int32_t kMaxNumberLength = 8;

} // namespace

void getParameterName(int32_t index, char* out)
{
    const ParameterInfo* parameter = info(index);
    std::strcpy(out, parameter ? parameter->name : "-");
}

void getParameterShortName(int32_t index, char* out)
{
    const ParameterInfo* parameter = info(index);
    if (parameter == nullptr) {
        std::strcpy(out, "-");
        return;
    }
    const size_t length = strnlen(parameter->name, kShortNameLength);
    std::memcpy(out, parameter->name, length);
    out[length] = 0;
}

void getParameterUnit(int32_t index, char* out)
{
    const ParameterInfo* parameter = info(index);
    std::strcpy(out, parameter ? parameter->unit : "  ");
}

int32_t getParameterFlags(int32_t index)
{
    const ParameterInfo* parameter = info(index);
    return parameter ? parameter->flags : 0;
}

double getDefaultParameterValue(int32_t index)
{
    return info(index) ? kParameterDefaults[index] : 0.0;
}

int32_t getParameterStepCount(int32_t index)
{
    const ParameterInfo* parameter = info(index);
    return parameter ? parameter->steps : 0;
}

int32_t getTransposeStep(double value)
{
    // The engine's conversion: truncation toward zero, the lowest int32 where a cast is undefined.
    const double x = value * double(kTransposeSteps) + 0.5;
    return x > -2147483649.0 && x < 2147483648.0 ? int32_t(x) : INT32_MIN;
}

void formatNumber(float value, int32_t decimals, char* out)
{
    if (std::isnan(value))
        return; // like a value beyond the limits: out stays as it was
    // 1. The fraction of the scaled value, truncated towards zero.
    // (The scale is an int32 power of ten; the truncation is done in double so that no value can
    // overflow a conversion.)
    const double scale = decimals < 0   ? 0.0
                         : decimals > 9 ? std::pow(10.0, double(decimals))
                                        : double(int32_t(std::pow(10.0, double(decimals))));
    const double g = scale * double(value);
    const double f = g - std::trunc(g);
    // 2. Round half away from zero (with the truncations below).
    const double tenth = std::pow(0.1, double(decimals));
    double v = double(value);
    if (f >= 0.49999)
        v = tenth * (g + 1.0);
    else if (f <= -0.49999)
        v = tenth * (g - 1.0);
    // 3. Sign and limits.
    char text[kMaxNumberLength + 1] = {};
    int32_t length = 0;
    const bool negative = v < 0.0;
    if (negative)
        v = -v;
    if ((negative && v > 9999999.0) || (!negative && v > 99999999.0))
        return;
    // 4. Integer digits, the last one always; more while sign, digits and point stay under 8.
    const double h = std::floor(v);
    char digits[kMaxNumberLength + 1] = {};
    int32_t digitCount = 0;
    double quotient = h;
    digits[digitCount++] = char('0' + int32_t(std::fmod(quotient, 10.0)));
    quotient = std::floor(quotient / 10.0);
    while (quotient >= 1.0 && (negative ? 1 : 0) + digitCount + 1 < kMaxNumberLength) {
        digits[digitCount++] = char('0' + int32_t(std::fmod(quotient, 10.0)));
        quotient = std::floor(quotient / 10.0);
    }
    if (negative)
        text[length++] = '-';
    for (int32_t i = digitCount - 1; i >= 0; --i)
        text[length++] = digits[i];
    text[length++] = '.';
    // 5. Fraction digits up to 8 characters, written from the last one backwards.
    if (length < kMaxNumberLength) {
        const int32_t count = kMaxNumberLength - length;
        double m = std::fmod(v, 1.0) * std::pow(10.0, double(count));
        for (int32_t i = count - 1; i >= 0; --i) {
            if (m > 0.0) {
                text[length + i] = char('0' + int32_t(std::fmod(m, 10.0)));
                m = m / 10.0;
            } else {
                text[length + i] = '0';
            }
        }
        length += count;
    }
    text[length] = 0;
    // 6. Keep `decimals` digits after the point; with 0 decimals the point goes too.
    const int32_t point = int32_t(std::strchr(text, '.') - text);
    const int32_t keep = decimals <= 0 ? point : point + 1 + decimals;
    if (keep < length)
        text[keep] = 0;
    std::strcpy(out, text);
}

void formatDisplayNumber(float value, int32_t decimals, char* out)
{
    formatNumber(value, decimals, out);
    if (out[0] != '-' || std::strspn(out + 1, "0.") != std::strlen(out + 1))
        return;
    std::memmove(out, out + 1, std::strlen(out)); // the terminator comes along
}

void formatParameterValue(int32_t index, double value, char* out)
{
    out[0] = 0;
    if (index < 0) {
        std::strcpy(out, " ");
        return;
    }
    switch (index) {
    case kParamOutput:
        if (value > 0.00001)
            formatDisplayNumber(float(20.0 * std::log10(4.0 * value * value)), 1, out);
        else
            std::strcpy(out, "-oo");
        break;
    case kParamMix:
    case kParamDecay:
    case kParamDamp:
    case kParamDetune:
        formatDisplayNumber(float(value * 100.0), 1, out);
        break;
    case kParamTranspose: {
        // The semitone the engine plays for this value: rounded as the engine rounds, so a value
        // a float cannot hold exactly (0.5 + 1/48 as a float lies just below it) names the same
        // step the engine plays, not the one below. A NaN names no transposition.
        const int64_t n =
            std::isnan(value) ? 0 : int64_t(getTransposeStep(value)) - int64_t(kTransposeCentreStep);
        if (n > 0)
            std::snprintf(out, kParameterValueTextBytes, "%lld #", static_cast<long long>(n));
        else if (n < 0)
            std::snprintf(out, kParameterValueTextBytes, "%lld b", static_cast<long long>(-n));
        else
            std::snprintf(out, kParameterValueTextBytes, "%d", 0);
        break;
    }
    case kParamTune:
        formatDisplayNumber(float((value - 0.5) * 200.0), 1, out);
        break;
    case kParamBypass:
        std::strcpy(out, value == 0.0 ? "process" : "bypassed");
        break;
    default:
        break; // no text for any other index
    }
}
