/*
 * Maps the eight product parameter names to their indices both ways through one table, and parses
 * the command lines' numbers and NAME=VALUE settings on top of that lookup.
 */
#include "ParameterSettings.h"

#include "ZUBIndexSpace.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <strings.h>

namespace {

struct NamedParameter
{
    const char* name;
    int32_t index;
};

// These spellings are printed back in messages; parseParameterSetting's error text lists the same
// names, so the table and that text must change together.
constexpr NamedParameter kParameters[] = {
    {"Output", kParamOutput},       {"Mix", kParamMix},   {"Decay", kParamDecay},   {"Damp", kParamDamp},
    {"Transpose", kParamTranspose}, {"Tune", kParamTune}, {"Detune", kParamDetune}, {"Bypass", kParamBypass},
};

} // namespace

bool findParameterIndex(std::string_view name, int32_t& index)
{
    for (const NamedParameter& parameter : kParameters) {
        const std::string_view candidate = parameter.name;
        // The size test comes first because name need not end in a null byte; strncasecmp then
        // compares just that many bytes, ignoring case, so "mix" finds Mix.
        if (candidate.size() == name.size() && strncasecmp(candidate.data(), name.data(), name.size()) == 0) {
            index = parameter.index;
            return true;
        }
    }
    return false;
}

const char* parameterNameOf(int32_t index)
{
    for (const NamedParameter& parameter : kParameters)
        if (parameter.index == index)
            return parameter.name;
    return "?";
}

bool parseNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // strtod skips leading white space but must consume the rest, so "0.5 " fails, as do "inf",
    // "nan" and values out of range that set errno.
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

bool parseParameterSetting(const std::string& text, ParameterSetting& setting, std::string& error)
{
    // Splits at the first '=', so "Mix=0.5=1" leaves "0.5=1" as the value, which then fails the
    // number test.
    const size_t equals = text.find('=');
    if (equals == std::string::npos) {
        error = "--set expects NAME=VALUE, got '" + text + "'";
        return false;
    }
    const std::string name = text.substr(0, equals);
    const std::string valueText = text.substr(equals + 1);
    int32_t index = 0;
    if (!findParameterIndex(name, index)) {
        error = "unknown parameter '" + name +
                "' (use Output, Mix, Decay, Damp, Transpose, Tune, Detune or Bypass)";
        return false;
    }
    double value = 0.0;
    if (!parseNumber(valueText, value) || value < 0.0 || value > 1.0) {
        error = std::string("value of ") + parameterNameOf(index) + " must be a number from 0 to 1, got '" +
                valueText + "'";
        return false;
    }
    setting = ParameterSetting{index, value};
    return true;
}
