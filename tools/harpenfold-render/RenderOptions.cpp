#include "RenderOptions.h"

#include "ZUBHarpenfoldEffect.h"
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

constexpr NamedParameter kParameters[] = {
    {"Output", kParamOutput},       {"Mix", kParamMix},   {"Decay", kParamDecay},   {"Damp", kParamDamp},
    {"Transpose", kParamTranspose}, {"Tune", kParamTune}, {"Detune", kParamDetune}, {"Bypass", kParamBypass},
};

bool parseNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

bool parseSetting(const std::string& text, RenderOptions& options, std::string& error)
{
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
    options.settings.push_back({index, value});
    return true;
}

} // namespace

bool findParameterIndex(std::string_view name, int32_t& index)
{
    for (const NamedParameter& parameter : kParameters) {
        const std::string_view candidate = parameter.name;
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

const char* renderUsage()
{
    return "Usage: harpenfold-render [options] [INPUT] -o OUTPUT\n"
           "\n"
           "Renders INPUT (a WAV, AIFF or FLAC file) through the ZUB Harpenfold reverb, followed\n"
           "by the reverb's ten-second tail, into a stereo file. Without INPUT it renders a\n"
           "built-in excitation: an impulse and a few plucked tones.\n"
           "\n"
           "Options:\n"
           "  -o, --output FILE     stereo file to write: .wav or .aif/.aiff (32-bit float),\n"
           "                        .flac (24-bit); written to a temporary file and renamed\n"
           "  -r, --rate HZ         sample rate of the built-in excitation, 44100 to 192000\n"
           "                        (default 44100); an input file plays at its own rate\n"
           "  -b, --block FRAMES    frames per processing block, 1 to 65536 (default 512)\n"
           "      --float           process 32-bit samples (default)\n"
           "      --double          process 64-bit samples\n"
           "  -s, --set NAME=VALUE  set a parameter to a normalized value from 0 to 1; NAME is\n"
           "                        Output, Mix, Decay, Damp, Transpose, Tune, Detune or Bypass\n"
           "                        (any case); may be repeated\n"
           "      --bypass          the effect's own bypass (as --set Bypass=1): the strings get\n"
           "                        no input and ring out\n"
           "      --host-bypass     bypass as a host does it: the output is a copy of the input\n"
           "  -h, --help            show this text\n"
           "\n"
           "A mono input is processed as mono and comes out on both channels; of an input with\n"
           "more than two channels the first two are used.\n";
}

bool parseRenderOptions(int argc, const char* const* argv, RenderOptions& options, std::string& error)
{
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        std::string inlineValue;
        bool hasInlineValue = false;
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            const size_t equals = arg.find('=');
            if (equals != std::string::npos) {
                inlineValue = arg.substr(equals + 1);
                arg.resize(equals);
                hasInlineValue = true;
            }
        }
        // The value of an option: after '=' or the next argument.
        auto takeValue = [&](std::string& value) {
            if (hasInlineValue) {
                value = inlineValue;
                return true;
            }
            if (i + 1 >= argc) {
                error = "option " + arg + " needs a value";
                return false;
            }
            value = argv[++i];
            return true;
        };
        auto refuseValue = [&]() {
            if (hasInlineValue)
                error = "option " + arg + " takes no value";
            return !hasInlineValue;
        };

        std::string value;
        if (arg == "-h" || arg == "--help") {
            if (!refuseValue())
                return false;
            options.showHelp = true;
        } else if (arg == "-o" || arg == "--output") {
            if (!takeValue(value))
                return false;
            if (value.empty()) {
                error = "the output file name is empty";
                return false;
            }
            options.outputPath = value;
        } else if (arg == "-r" || arg == "--rate") {
            if (!takeValue(value))
                return false;
            double rate = 0.0;
            if (!parseNumber(value, rate) || rate != std::floor(rate) ||
                rate < ZUBHarpenfoldEffect::kMinSampleRate || rate > ZUBHarpenfoldEffect::kMaxSampleRate) {
                error = "sample rate must be a whole number from 44100 to 192000, got '" + value + "'";
                return false;
            }
            options.sampleRate = rate;
        } else if (arg == "-b" || arg == "--block") {
            if (!takeValue(value))
                return false;
            double frames = 0.0;
            if (!parseNumber(value, frames) || frames != std::floor(frames) || frames < kMinBlockSize ||
                frames > kMaxBlockSize) {
                error = "block size must be a whole number from 1 to 65536, got '" + value + "'";
                return false;
            }
            options.blockSize = int32_t(frames);
        } else if (arg == "--float" || arg == "--double") {
            if (!refuseValue())
                return false;
            options.doublePrecision = arg == "--double";
        } else if (arg == "-s" || arg == "--set") {
            if (!takeValue(value) || !parseSetting(value, options, error))
                return false;
        } else if (arg == "--bypass") {
            if (!refuseValue())
                return false;
            options.settings.push_back({kParamBypass, 1.0});
        } else if (arg == "--host-bypass") {
            if (!refuseValue())
                return false;
            options.hostBypass = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + arg + " (see --help)";
            return false;
        } else if (options.inputPath.empty()) {
            options.inputPath = arg;
        } else {
            error = "more than one input file given ('" + options.inputPath + "', '" + arg + "')";
            return false;
        }
    }
    if (!options.showHelp && options.outputPath.empty()) {
        error = "no output file given (-o FILE)";
        return false;
    }
    return true;
}
