/*
 * Turns the command line into a RenderOptions and supplies the --help text. Arguments are walked
 * one by one through CommandLine; each recognised option either takes a value or refuses one, a
 * word not shaped as an option becomes the single input path, and the first bad argument stops
 * parsing with a one-line reason in error. Repeated options overwrite earlier ones, except --set
 * and --bypass, which append to the settings list in order. The output path is required unless
 * help was asked for, and that is checked only after every argument is read.
 */
#include "RenderOptions.h"

#include "CommandLine.h"
#include "ZUBHarpenfoldEffect.h"
#include "ZUBIndexSpace.h"

const char* renderUsage()
{
    // One literal built from adjacent strings, so the returned pointer stays valid for the whole
    // run.
    return "Usage: harpenfold-render [options] [INPUT] -o OUTPUT\n"
           "\n"
           "Renders INPUT (a WAV, AIFF or FLAC file) through the ZUB Harpenfold reverb, followed\n"
           "by the reverb's ten-second tail, into a stereo file. Without INPUT it renders a\n"
           "built-in excitation: an impulse and a few plucked tones.\n"
           "\n"
           "Options:\n"
           "  -o, --output FILE     stereo file to write: .wav or .aif/.aiff (32-bit float),\n"
           "                        .flac (24-bit); written to a temporary file and renamed\n"
           "                        (a device or a pipe is written into: FLAC only for a pipe)\n"
           "  -t, --type TYPE       the output's type when its name does not end in it: wav,\n"
           "                        aif, aiff or flac (-o /dev/stdout -t flac)\n"
           "  -r, --rate HZ         sample rate of the built-in excitation, 44100 to 192000\n"
           "                        (default 44100); an input file plays at its own rate,\n"
           "                        never resampled: with one, only that rate is accepted\n"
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
    CommandLine args(argc, argv);
    while (args.next()) {
        const std::string& arg = args.current();
        // A fresh value for each argument, so nothing carries over from the previous option.
        std::string value;
        if (args.is("-h", "--help")) {
            if (!args.refuseValue(error))
                return false;
            // Help only sets a flag: parsing goes on, so a later bad argument still fails.
            options.showHelp = true;
        } else if (args.is("-o", "--output")) {
            if (!args.takeValue(value, error))
                return false;
            // An empty name is rejected here, so -o '' reports itself instead of falling through
            // to the missing-output error at the end.
            if (value.empty()) {
                error = "the output file name is empty";
                return false;
            }
            options.outputPath = value;
        } else if (args.is("-t", "--type")) {
            if (!args.takeValue(value, error))
                return false;
            // Left unchecked here; run checks it together with the output path before anything is
            // read.
            options.outputType = value;
        } else if (args.is("-r", "--rate")) {
            if (!args.takeValue(value, error))
                return false;
            // The rate goes straight into options.sampleRate; if -r is never given it stays 0,
            // meaning the input's own rate.
            if (!parseWholeNumber(value, ZUBHarpenfoldEffect::kMinSampleRate,
                                  ZUBHarpenfoldEffect::kMaxSampleRate, options.sampleRate)) {
                error = "sample rate must be a whole number from 44100 to 192000, got '" + value + "'";
                return false;
            }
        } else if (args.is("-b", "--block")) {
            if (!args.takeValue(value, error))
                return false;
            // Parsed as a double and narrowed only after the range check, so any accepted value up
            // to 65536 fits int32_t.
            double frames = 0.0;
            if (!parseWholeNumber(value, kMinBlockSize, kMaxBlockSize, frames)) {
                error = "block size must be a whole number from 1 to 65536, got '" + value + "'";
                return false;
            }
            options.blockSize = int32_t(frames);
        } else if (args.is("--float", "--double")) {
            if (!args.refuseValue(error))
                return false;
            // Both spellings share one branch; whichever comes last wins.
            options.doublePrecision = arg == "--double";
        } else if (args.is("-s", "--set")) {
            ParameterSetting setting{};
            // The short circuit skips parsing when no value was taken; either failure leaves its
            // own reason in error.
            if (!args.takeValue(value, error) || !parseParameterSetting(value, setting, error))
                return false;
            options.settings.push_back(setting);
        } else if (args.is(nullptr, "--bypass")) {
            if (!args.refuseValue(error))
                return false;
            // The same setting as --set Bypass=1, appended in order, so a later --set Bypass=0
            // overrides it.
            options.settings.push_back({kParamBypass, 1.0});
        } else if (args.is(nullptr, "--host-bypass")) {
            if (!args.refuseValue(error))
                return false;
            options.hostBypass = true;
        } else if (args.isOption()) {
            error = "unknown option " + arg + " (see --help)";
            return false;
        } else if (options.inputPath.empty()) {
            options.inputPath = arg;
        } else {
            error = "more than one input file given ('" + options.inputPath + "', '" + arg + "')";
            return false;
        }
    }
    // Checked last so that -h alone succeeds without -o.
    if (!options.showHelp && options.outputPath.empty()) {
        error = "no output file given (-o FILE)";
        return false;
    }
    return true;
}
