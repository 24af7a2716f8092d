// harpenfold-render: drives the reverb engine the way a host does (sample rate, parameter
// values, blocks of a fixed size through ZUBBaseAudioProcessor) and writes the stereo result, a
// block at a time: memory stays the same whatever the input's length.

#include "AudioFiles.h"
#include "Excitation.h"
#include "Interruption.h"
#include "RenderOptions.h"
#include "StandardOutput.h"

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

// Peak and RMS of one output channel, gathered sample by sample as the render goes.
struct Levels
{
    double peak = 0.0;
    double energy = 0.0;
    int64_t samples = 0;

    void add(const double* values, int32_t count)
    {
        for (int32_t n = 0; n < count; ++n) {
            peak = std::max(peak, std::fabs(values[n]));
            energy += values[n] * values[n];
        }
        samples += count;
    }
};

struct RenderCount
{
    int64_t inputFrames = 0;
    int64_t totalFrames = 0;
};

// Feeds the input and then `tailFrames` of silence through the engine in blocks of `blockSize`,
// writing each block as it comes. A mono input goes in as mono: the second input pointer is null.
template <typename Sample>
bool render(ZUBBaseAudioProcessor& engine, AudioSource& input, int64_t tailFrames, int32_t blockSize,
            bool hostBypass, StereoFileWriter& output, Levels& left, Levels& right, RenderCount& count,
            std::string& error)
{
    const auto block = size_t(blockSize);
    std::vector<double> readLeft(block), readRight(block), writeLeft(block), writeRight(block);
    std::vector<Sample> inLeft(block), inRight(block), outLeft(block), outRight(block);
    Sample* inputs[2] = {inLeft.data(), input.isMono() ? nullptr : inRight.data()};
    Sample* outputs[2] = {outLeft.data(), outRight.data()};

    bool inputEnded = false;
    int64_t total = 0; // known once the input has ended
    for (int64_t at = 0;;) {
        int64_t got = 0;
        if (!inputEnded) {
            got = input.read(readLeft.data(), readRight.data(), blockSize, error);
            if (got < 0)
                return false;
            if (got < blockSize) {
                inputEnded = true;
                count.inputFrames = at + got;
                total = count.inputFrames + tailFrames;
            }
        }
        if (inputEnded && at >= total)
            break;
        const int32_t frames = inputEnded ? int32_t(std::min<int64_t>(blockSize, total - at)) : blockSize;
        for (int32_t n = 0; n < frames; ++n) {
            const bool inside = n < got;
            inLeft[size_t(n)] = inside ? Sample(readLeft[size_t(n)]) : Sample(0);
            if (!input.isMono())
                inRight[size_t(n)] = inside ? Sample(readRight[size_t(n)]) : Sample(0);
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
            writeLeft[size_t(n)] = double(outLeft[size_t(n)]);
            writeRight[size_t(n)] = double(outRight[size_t(n)]);
        }
        left.add(writeLeft.data(), frames);
        right.add(writeRight.data(), frames);
        if (!output.write(writeLeft.data(), writeRight.data(), frames, error))
            return false;
        at += frames;
    }
    count.totalFrames = total;
    return true;
}

double decibels(double level)
{
    return level > 0.0 ? 20.0 * std::log10(level) : -INFINITY;
}

void printLevels(const char* name, const Levels& levels)
{
    const double rms = levels.samples == 0 ? 0.0 : std::sqrt(levels.energy / double(levels.samples));
    std::printf("  %-6s peak %.6f (%.1f dBFS), rms %.6f (%.1f dBFS)\n", name, levels.peak,
                decibels(levels.peak), rms, decibels(rms));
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

    std::unique_ptr<AudioSource> input;
    AudioFileReader* file = nullptr;
    if (options.inputPath.empty()) {
        input = std::make_unique<MemorySource>(makeDefaultExcitation(
            options.sampleRate > 0.0 ? options.sampleRate : ZUBHarpenfoldEffect::kMinSampleRate));
    } else {
        auto reader = std::make_unique<AudioFileReader>();
        if (!reader->open(options.inputPath, error))
            return fail(kExitFailure, error);
        if (options.sampleRate > 0.0 && options.sampleRate != reader->sampleRate()) {
            char text[160];
            std::snprintf(text, sizeof text, "the input plays at %.0f Hz; --rate %.0f would need resampling",
                          reader->sampleRate(), options.sampleRate);
            return fail(kExitUsage, text);
        }
        file = reader.get();
        input = std::move(reader);
    }
    const double sampleRate = input->sampleRate();

    std::unique_ptr<ZUBHarpenfoldEffect> effect(ZUBHarpenfoldEffect::create());
    if (!effect)
        return fail(kExitFailure, "out of memory for the reverb engine");
    ZUBBaseAudioProcessor& engine = *effect;
    if (!engine.setSampleRate(sampleRate))
        std::fprintf(stderr,
                     "harpenfold-render: note: the engine runs at %.0f Hz, the nearest rate it supports, "
                     "for this %.0f Hz input\n",
                     effect->getSampleRate(), sampleRate);
    // Values first, then the reset a host gives at activation: the render starts settled at
    // them instead of gliding there from the defaults.
    for (const RenderOptions::Setting& setting : options.settings)
        engine.setParameter(uint32_t(setting.index), setting.value);
    engine.reset();

    // The engine's tail is counted at the rate it runs at; the file plays at its own, so the
    // tail keeps its length in seconds, not in frames.
    const int64_t tailFrames =
        std::llround(double(engine.getTailSamples()) * sampleRate / effect->getSampleRate());

    // The lines below must not land in the audio a pipe carries.
    const bool toStandardOutput = namesStandardOutput(options.outputPath);
    StereoFileWriter output;
    if (!output.begin(options.outputPath, sampleRate, error, options.outputType))
        return fail(kExitFailure, error);
    Levels left, right;
    RenderCount count;
    const bool rendered = options.doublePrecision
                              ? render<double>(engine, *input, tailFrames, options.blockSize,
                                               options.hostBypass, output, left, right, count, error)
                              : render<float>(engine, *input, tailFrames, options.blockSize,
                                              options.hostBypass, output, left, right, count, error);
    // A failure here, however late, leaves no output and an existing file as it was.
    if (!rendered || !output.finish(error))
        return fail(kExitFailure, error);
    if (toStandardOutput)
        dup2(STDERR_FILENO, STDOUT_FILENO);

    if (file != nullptr) {
        const std::string shortfall = file->shortfall();
        if (!shortfall.empty())
            std::fprintf(stderr, "harpenfold-render: warning: %s\n", shortfall.c_str());
    }
    const double peak = std::max(left.peak, right.peak);
    if (peak > 1.0 && outputClips(options.outputPath, options.outputType))
        std::fprintf(stderr,
                     "harpenfold-render: warning: '%s' is clipped: peak %+.1f dBFS, above full scale\n",
                     options.outputPath.c_str(), decibels(peak));

    const std::string source = options.inputPath.empty() ? "built-in excitation" : options.inputPath;
    std::printf("rendered %s: %lld + %lld tail = %lld frames at %.0f Hz, %s%s, blocks of %d\n",
                source.c_str(), (long long)count.inputFrames, (long long)tailFrames,
                (long long)count.totalFrames, sampleRate, options.doublePrecision ? "64-bit" : "32-bit",
                options.hostBypass ? ", host bypass" : "", options.blockSize);
    printLevels("left:", left);
    printLevels("right:", right);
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
