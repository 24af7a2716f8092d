#pragma once

// Parameter names and NAME=VALUE settings on the command lines of the driver programs
// (harpenfold-render, harpenfold-editor), so both take the same names and values.

#include <cstdint>
#include <string>
#include <string_view>

struct ParameterSetting
{
    int32_t index;
    double value; // normalized, 0..1
};

// The index of a product parameter by its name ("Output", "Mix", "Decay", "Damp", "Transpose",
// "Tune", "Detune", "Bypass"; any case); false for another name.
bool findParameterIndex(std::string_view name, int32_t& index);
const char* parameterNameOf(int32_t index);

// A finite number that makes up the whole text.
bool parseNumber(const std::string& text, double& value);

// "NAME=VALUE" with a known NAME and a VALUE from 0 to 1. On a bad setting returns false with a
// one-line reason in `error`.
bool parseParameterSetting(const std::string& text, ParameterSetting& setting, std::string& error);
