// The wrapper's processing overhead: one 512-frame stereo block through the VST3 processor
// (loaded from the built bundle by the test host, with input and output parameter queues as a
// host passes them) against the same block through the engine alone. At the end the run prints
// the ratio of the two times per block (medians and minimums over the repetitions; run with
// --benchmark_repetitions and --benchmark_enable_random_interleaving to spread machine noise
// evenly over both).
//
// The plug-in keeps per-user files: the run points HOME and the XDG folders at a temporary
// folder first, as the tests do.

#include "TempHome.h"
#include "Vst3TestHost.h"

#include "ZUBHarpenfoldEffect.h"
#include "ZUBIndexSpace.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace zubvst3test;
using namespace Steinberg::Vst;

constexpr int32 kFrames = 512;
constexpr double kRate = 48000.0;

template <typename Sample> void fillSine(AudioBuffers<Sample>& buffers)
{
    for (int32 c = 0; c < buffers.channels(); ++c)
        for (int32 i = 0; i < buffers.frames(); ++i)
            buffers.channel(c)[i] = Sample(0.25 * std::sin(0.05 * i + c));
}

// The engine as the processor runs it, with Mix 0.5 and Decay 0.8.
std::unique_ptr<ZUBHarpenfoldEffect> makeEngine()
{
    std::unique_ptr<ZUBHarpenfoldEffect> engine(ZUBHarpenfoldEffect::create());
    engine->setSampleRate(kRate);
    engine->reset();
    engine->setParameter(kParamMix, 0.5);
    engine->setParameter(kParamDecay, 0.8);
    return engine;
}

// The plug-in from the built bundle, processing stereo 32-bit blocks, given the same values as
// the engine through its first block's queues.
struct WrappedPlugin
{
    std::unique_ptr<Vst3Module> module;
    std::unique_ptr<Vst3Plugin> plugin;
    ParameterChanges changes;    // empty after the first block, as in a steady host
    ParameterChanges outChanges; // where the heartbeat goes

    bool open(benchmark::State& state, AudioBuffers<float>& in, AudioBuffers<float>& out)
    {
        std::string error;
        module = Vst3Module::load(builtBundle(), &error);
        plugin = module ? Vst3Plugin::create(*module, &error) : nullptr;
        if (!plugin || !plugin->start(kRate, kFrames, kSample32, SpeakerArr::kStereo)) {
            state.SkipWithError(("the VST3 bundle could not be loaded: " + error).c_str());
            return false;
        }
        changes.add(kParamMix, 0, 0.5);
        changes.add(kParamDecay, 0, 0.8);
        plugin->process(in, out, kFrames, &changes, &outChanges);
        changes.clear();
        return true;
    }

    // One block as a host passes it.
    void process(AudioBuffers<float>& in, AudioBuffers<float>& out)
    {
        outChanges.clear();
        plugin->process(in, out, kFrames, &changes, &outChanges);
    }
};

void EngineAlone(benchmark::State& state)
{
    auto engine = makeEngine();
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
    AudioBuffers<float> in(2, kFrames), out(2, kFrames);
    fillSine(in);
    WrappedPlugin wrapped;
    if (!wrapped.open(state, in, out))
        return;
    for (auto _ : state) {
        wrapped.process(in, out);
        benchmark::DoNotOptimize(out.channel(0)[0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

// Both in turns, block by block, each block timed on its own: load on a busy machine then falls on
// both alike. Counters: mean nanoseconds per block of each and their ratio.
void Paired(benchmark::State& state)
{
    AudioBuffers<float> in(2, kFrames), out(2, kFrames), engineOut(2, kFrames);
    fillSine(in);
    WrappedPlugin wrapped;
    if (!wrapped.open(state, in, out))
        return;
    auto engine = makeEngine();
    float* ins[2] = {in.channel(0), in.channel(1)};
    float* outs[2] = {engineOut.channel(0), engineOut.channel(1)};

    using Clock = std::chrono::steady_clock;
    double engineSeconds = 0.0;
    double wrapperSeconds = 0.0;
    bool engineFirst = true;
    for (auto _ : state) {
        auto runEngine = [&] {
            const auto start = Clock::now();
            engine->processFloat(ins, outs, kFrames);
            benchmark::ClobberMemory();
            engineSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        };
        auto runWrapper = [&] {
            const auto start = Clock::now();
            wrapped.process(in, out);
            benchmark::ClobberMemory();
            wrapperSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        };
        if (engineFirst) {
            runEngine();
            runWrapper();
        } else {
            runWrapper();
            runEngine();
        }
        engineFirst = !engineFirst;
    }
    const double blocks = double(state.iterations());
    state.counters["engine_ns"] = engineSeconds / blocks * 1e9;
    state.counters["wrapper_ns"] = wrapperSeconds / blocks * 1e9;
    state.counters["ratio"] = engineSeconds > 0.0 ? wrapperSeconds / engineSeconds : 0.0;
}

BENCHMARK(EngineAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(ThroughVST3Processor)->Unit(benchmark::kMicrosecond);
BENCHMARK(Paired)->Unit(benchmark::kMicrosecond);

// Keeps the time per iteration of every repetition of each benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations <= 0)
                continue;
            seconds[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
            auto ratio = run.counters.find("ratio");
            if (ratio != run.counters.end())
                seconds["paired ratio"].push_back(ratio->second.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double median(const std::string& name) const
    {
        std::vector<double> times = timesOf(name);
        if (times.empty())
            return 0.0;
        std::sort(times.begin(), times.end());
        const size_t mid = times.size() / 2;
        return times.size() % 2 ? times[mid] : 0.5 * (times[mid - 1] + times[mid]);
    }

    double minimum(const std::string& name) const
    {
        const std::vector<double> times = timesOf(name);
        return times.empty() ? 0.0 : *std::min_element(times.begin(), times.end());
    }

private:
    std::vector<double> timesOf(const std::string& name) const
    {
        auto it = seconds.find(name);
        return it == seconds.end() ? std::vector<double>() : it->second;
    }

    std::map<std::string, std::vector<double>> seconds;
};

} // namespace

int main(int argc, char** argv)
{
    const std::string home = zubtest::useTemporaryHome();
    // Unless told otherwise: repetitions in random order, so that load on the machine falls on
    // both benchmarks alike.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=15";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    bool hasRepetitions = false;
    for (int i = 1; i < argc; ++i)
        hasRepetitions = hasRepetitions || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    if (!hasRepetitions) {
        args.push_back(repetitions.data());
        args.push_back(interleaving.data());
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const struct
    {
        const char* name;
        double engine, wrapped;
    } ratios[] = {
        {"medians", reporter.median("EngineAlone"), reporter.median("ThroughVST3Processor")},
        {"minimums", reporter.minimum("EngineAlone"), reporter.minimum("ThroughVST3Processor")},
    };
    for (const auto& r : ratios)
        if (r.engine > 0.0 && r.wrapped > 0.0)
            std::printf("VST3 wrapper / engine alone at %d frames, separate runs (%s): %.4f (%+.2f %%)\n",
                        kFrames, r.name, r.wrapped / r.engine, (r.wrapped / r.engine - 1.0) * 100.0);
    const double paired = reporter.median("paired ratio");
    if (paired > 0.0)
        std::printf("VST3 wrapper / engine alone at %d frames, paired blocks (median): %.4f (%+.2f %%)\n",
                    kFrames, paired, (paired - 1.0) * 100.0);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return 0;
}
