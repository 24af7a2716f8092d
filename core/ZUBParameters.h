#pragma once

#include "ZUBIndexSpace.h"

#include <cstdint>

// What the product knows about its eight parameters apart from the sound: names, value texts,
// units, flags, defaults and step counts. Pure functions without state: any thread.

// The default normalized value of each parameter 0..kNumParameters-1: the values an engine starts
// with, those of the factory presets "Default" and "Init", and what a preset file's unusable
// value is replaced by. Every place that needs a default reads it here.
inline constexpr double kParameterDefaults[kNumParameters] = {
    0.5,  // Output: 0 dB
    0.25, // Mix
    0.25, // Decay
    0.25, // Damp
    0.5,  // Transpose: no transposition
    0.5,  // Tune: (almost) no detuning in cents
    0.0,  // Detune
    0.0,  // Bypass: off
};

constexpr int32_t kParameterNameBytes = 10;      // room for getParameterName / ShortName
constexpr int32_t kParameterValueTextBytes = 32; // room for formatParameterValue
constexpr int32_t kParameterUnitBytes = 8;       // room for getParameterUnit
constexpr int32_t kNumberTextBytes = 9;          // formatNumber writes at most 8 characters

// The name ("Output" .. "Bypass"); "-" for any other index. out: kParameterNameBytes.
void getParameterName(int32_t index, char* out);
// The name cut after 7 characters ("Transpo"); "-" for any other index.
void getParameterShortName(int32_t index, char* out);
// The value text without its unit into a cleared buffer of kParameterValueTextBytes: empty for
// an index of 8 or more, " " for a negative index.
void formatParameterValue(int32_t index, double value, char* out);
// The unit text (" dB", " %", "", " c", " "); "  " for any other index.
void getParameterUnit(int32_t index, char* out);
// ZUBParamFlags: 13 for 0, 1 and 7; 9 for 2..6; 0 otherwise.
int32_t getParameterFlags(int32_t index);
// The default normalized value (kParameterDefaults); 0.0 for any other index.
double getDefaultParameterValue(int32_t index);
// 1 for Bypass, 0 (continuous) for every other index.
int32_t getParameterStepCount(int32_t index);

// The Transpose step 0..48 the engine plays for a normalized value: value * 48 rounded to the
// nearest step (halves up), by the engine's conversion (a NaN or a product outside the int32
// range gives the lowest int32). Step 24 is no transposition; every step is a semitone.
int32_t getTransposeStep(double value);

// The decimal text of value rounded half away from zero to `decimals` places, at most 8
// characters. `out` must already hold a text (an empty one at least): a value beyond the limits
// (below -9999999 or above 99999999) leaves it unchanged.
void formatNumber(float value, int32_t decimals, char* out);
// formatNumber for a value shown to the user (the parameters' value texts, the panel's labels):
// a value that rounds to zero reads without a sign, "0.0" rather than "-0.0".
void formatDisplayNumber(float value, int32_t decimals, char* out);
