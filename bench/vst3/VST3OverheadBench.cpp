// The wrapper's processing overhead: one 512-frame stereo block through the VST3 processor
// (loaded from the built bundle by the test host, with input and output parameter queues as a
// host passes them) against the same block through the engine alone. At the end the run prints
// the ratio of the two mean times per block.

#include "Vst3TestHost.h"

#include "ZUBHarpenfoldEffect.h"
#include "ZUBIndexSpace.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace zubvst3test;
using namespace Steinberg::Vst;

constexpr int32 kFrames = 512;
constexpr double kRate = 48000.0;

template <typename Sample>
void fillSine(AudioBuffers<Sample>& buffers)
{
    for (int32 c = 0; c < buffers.channels(); ++c)
        for (int32 i = 0; i < buffers.frames(); ++i)
            buffers.channel(c)[i] = Sample(0.25 * std::sin(0.05 * i + c));
}

void EngineAlone(benchmark::State& state)
{
    std::unique_ptr<ZUBHarpenfoldEffect> engine(ZUBHarpenfoldEffect::create());
    engine->setSampleRate(kRate);
    engine->reset();
    engine->setParameter(kParamMix, 0.5);
    engine->setParameter(kParamDecay, 0.8);
    AudioBuffers<float> in(2, kFrames), out(2, kFrames);
    fillSine(in);
    float* ins[2] = {in.channel(0), in.channel(1)};
    float* outs[2] = {out.channel(0), out.channel(1)};
    for (auto _ : state) {
        engine->processFloat(ins, outs, kFrames);
        benchmark::DoNotOptimize(outs[0][0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void ThroughVST3Processor(benchmark::State& state)
{
    std::string error;
    auto module = Vst3Module::load(builtBundle(), &error);
    auto plugin = module ? Vst3Plugin::create(*module, &error) : nullptr;
    if (!plugin || !plugin->start(kRate, kFrames, kSample32, SpeakerArr::kStereo)) {
        state.SkipWithError(("the VST3 bundle could not be loaded: " + error).c_str());
        return;
    }
    ParameterChanges changes, outChanges;
    changes.add(kParamMix, 0, 0.5);
    changes.add(kParamDecay, 0, 0.8);
    AudioBuffers<float> in(2, kFrames), out(2, kFrames);
    fillSine(in);
    plugin->process(in, out, kFrames, &changes, &outChanges);
    changes.clear();
    for (auto _ : state) {
        outChanges.clear();
        plugin->process(in, out, kFrames, &changes, &outChanges);
        benchmark::DoNotOptimize(out.channel(0)[0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

BENCHMARK(EngineAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(ThroughVST3Processor)->Unit(benchmark::kMicrosecond);

// Keeps the mean time per iteration of each benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }

    double mean(const std::string& name) const
    {
        auto it = seconds.find(name);
        if (it == seconds.end() || it->second.empty())
            return 0.0;
        double sum = 0.0;
        for (double s : it->second)
            sum += s;
        return sum / double(it->second.size());
    }

private:
    std::map<std::string, std::vector<double>> seconds;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double engine = reporter.mean("EngineAlone");
    const double wrapped = reporter.mean("ThroughVST3Processor");
    if (engine > 0.0 && wrapped > 0.0)
        std::printf("VST3 wrapper / engine alone at %d frames: %.4f (%+.2f %%)\n", kFrames, wrapped / engine,
                    (wrapped / engine - 1.0) * 100.0);
    return 0;
}
