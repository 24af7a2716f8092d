#pragma once

#include "ParameterSettings.h"

#include <cstdint>
#include <string>
#include <vector>

// What one run of harpenfold-render does, as the command line says it.
struct RenderOptions
{
    std::string inputPath;   // empty: the built-in excitation
    std::string outputPath;  // required
    std::string outputType;  // empty: the output's extension says it
    double sampleRate = 0.0; // 0: the input's rate, or 44100 for the built-in excitation
    int32_t blockSize = 512;
    bool doublePrecision = false; // processDouble instead of processFloat
    bool hostBypass = false;      // bypass copies instead of processing
    bool showHelp = false;

    using Setting = ParameterSetting;
    std::vector<Setting> settings; // in command-line order; later ones win
};

constexpr int32_t kMinBlockSize = 1;
constexpr int32_t kMaxBlockSize = 65536;

// Parses the arguments after the program name. On a bad command line returns false with a
// one-line reason in `error`.
bool parseRenderOptions(int argc, const char* const* argv, RenderOptions& options, std::string& error);

// The text printed by --help.
const char* renderUsage();
