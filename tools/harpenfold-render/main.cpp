// harpenfold-render: drives the reverb engine the way a host does (sample rate, parameter
// values, blocks of a fixed size through ZUBBaseAudioProcessor) and writes the stereo result.

#include "AudioFiles.h"
#include "Excitation.h"
#include "Interruption.h"
#include "RenderOptions.h"

#include "ZUBHarpenfoldEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kExitFailure = 1; // the render or a file failed
constexpr int kExitUsage = 2;   // a bad command line

int fail(int code, const std::string& message)
{
    std::fprintf(stderr, "harpenfold-render: error: %s\n", message.c_str());
    return code;
}

struct Rendered
{
    std::vector<double> left;
    std::vector<double> right;
};

// Feeds `input` and then `tailFrames` of silence through the engine in blocks of `blockSize`.
// A mono input goes in as mono: the second input pointer is null.
template <typename Sample>
void render(ZUBBaseAudioProcessor& engine, const AudioData& input, int64_t tailFrames, int32_t blockSize,
            bool hostBypass, Rendered& out)
{
    const int64_t total = input.frames() + tailFrames;
    out.left.resize(size_t(total));
    out.right.resize(size_t(total));
    const auto block = size_t(blockSize);
    std::vector<Sample> inLeft(block), inRight(block), outLeft(block), outRight(block);
    Sample* inputs[2] = {inLeft.data(), input.isMono() ? nullptr : inRight.data()};
    Sample* outputs[2] = {outLeft.data(), outRight.data()};

    for (int64_t at = 0; at < total; at += blockSize) {
        const int32_t frames = int32_t(std::min<int64_t>(blockSize, total - at));
        for (int32_t n = 0; n < frames; ++n) {
            const int64_t source = at + n;
            const bool inside = source < input.frames();
            inLeft[size_t(n)] = inside ? Sample(input.left[size_t(source)]) : Sample(0);
            if (!input.isMono())
                inRight[size_t(n)] = inside ? Sample(input.right[size_t(source)]) : Sample(0);
        }
        if constexpr (sizeof(Sample) == sizeof(float)) {
            if (hostBypass)
                engine.bypassFloat(inputs, outputs, frames);
            else
                engine.processFloat(inputs, outputs, frames);
        } else {
            if (hostBypass)
                engine.bypassDouble(inputs, outputs, frames);
            else
                engine.processDouble(inputs, outputs, frames);
        }
        for (int32_t n = 0; n < frames; ++n) {
            out.left[size_t(at + n)] = double(outLeft[size_t(n)]);
            out.right[size_t(at + n)] = double(outRight[size_t(n)]);
        }
    }
}

void printLevels(const char* name, const std::vector<double>& samples)
{
    double peak = 0.0;
    double energy = 0.0;
    for (double sample : samples) {
        peak = std::max(peak, std::fabs(sample));
        energy += sample * sample;
    }
    const double rms = samples.empty() ? 0.0 : std::sqrt(energy / double(samples.size()));
    auto decibels = [](double level) { return level > 0.0 ? 20.0 * std::log10(level) : -INFINITY; };
    std::printf("  %-6s peak %.6f (%.1f dBFS), rms %.6f (%.1f dBFS)\n", name, peak, decibels(peak), rms,
                decibels(rms));
}

int run(int argc, char** argv)
{
    RenderOptions options;
    std::string error;
    if (!parseRenderOptions(argc - 1, argv + 1, options, error))
        return fail(kExitUsage, error);
    if (options.showHelp) {
        std::fputs(renderUsage(), stdout);
        return 0;
    }
    if (!checkOutputType(options.outputPath, error, options.outputType))
        return fail(kExitUsage, error);
    endWhenInterrupted("harpenfold-render");

    AudioData input;
    if (options.inputPath.empty()) {
        input = makeDefaultExcitation(options.sampleRate > 0.0 ? options.sampleRate
                                                               : ZUBHarpenfoldEffect::kMinSampleRate);
    } else {
        if (!readAudioFile(options.inputPath, input, error))
            return fail(kExitFailure, error);
        if (options.sampleRate > 0.0 && options.sampleRate != input.sampleRate) {
            char text[160];
            std::snprintf(text, sizeof text, "the input plays at %.0f Hz; --rate %.0f would need resampling",
                          input.sampleRate, options.sampleRate);
            return fail(kExitUsage, text);
        }
    }

    std::unique_ptr<ZUBHarpenfoldEffect> effect(ZUBHarpenfoldEffect::create());
    if (!effect)
        return fail(kExitFailure, "out of memory for the reverb engine");
    ZUBBaseAudioProcessor& engine = *effect;
    if (!engine.setSampleRate(input.sampleRate))
        std::fprintf(stderr,
                     "harpenfold-render: note: the engine runs at %.0f Hz, the nearest rate it supports, "
                     "for this %.0f Hz input\n",
                     effect->getSampleRate(), input.sampleRate);
    // Values first, then the reset a host gives at activation: the render starts settled at
    // them instead of gliding there from the defaults.
    for (const RenderOptions::Setting& setting : options.settings)
        engine.setParameter(uint32_t(setting.index), setting.value);
    engine.reset();

    const int64_t tailFrames = engine.getTailSamples();
    Rendered out;
    if (options.doublePrecision)
        render<double>(engine, input, tailFrames, options.blockSize, options.hostBypass, out);
    else
        render<float>(engine, input, tailFrames, options.blockSize, options.hostBypass, out);

    // The lines below must not land in the audio a pipe carries.
    const bool toStandardOutput = namesStandardOutput(options.outputPath);
    if (!writeStereoFile(options.outputPath, input.sampleRate, out.left, out.right, error,
                         options.outputType))
        return fail(kExitFailure, error);
    if (toStandardOutput)
        dup2(STDERR_FILENO, STDOUT_FILENO);

    const std::string source = options.inputPath.empty() ? "built-in excitation" : options.inputPath;
    std::printf("rendered %s: %lld + %lld tail = %lld frames at %.0f Hz, %s%s, blocks of %d\n",
                source.c_str(), (long long)input.frames(), (long long)tailFrames, (long long)out.left.size(),
                input.sampleRate, options.doublePrecision ? "64-bit" : "32-bit",
                options.hostBypass ? ", host bypass" : "", options.blockSize);
    printLevels("left:", out.left);
    printLevels("right:", out.right);
    std::printf("wrote %s\n", options.outputPath.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Containers are the only thing that can throw here (when memory runs out).
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        return fail(kExitFailure, "out of memory");
    }
}
