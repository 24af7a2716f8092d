// Frames per second of the reverb engine, stereo, per block size and sample rate, while the
// strings ring steadily and while Tune and Detune glide for the whole measurement; each case in
// the scalar form and in the vector form side by side. A second family processes 1 or 16
// instances in turn on one core, each with its own buffers, as a host with many tracks does.
// The counter "realtime" is frames per second (of every instance together) divided by the
// sample rate; "lanes" is the share of frames the vector kernels rendered.
//
// After the table, the ratios of the run: vector form against scalar form, and the cost of a
// frame of one of 16 instances against a frame of one instance alone. Both twins of a ratio run
// in the same process one after the other; use --benchmark_repetitions on a busy machine (the
// ratios then take each case's fastest repetition, or its median when only aggregates are
// reported).

#include "ZUBHarpenfoldEffect.h"
#include "ZUBIndexSpace.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

template <typename Sample>
void processBlock(ZUBHarpenfoldEffect& engine, Sample** inputs, Sample** outputs, int32_t frames)
{
    if constexpr (sizeof(Sample) == sizeof(float))
        engine.processFloat(inputs, outputs, frames);
    else
        engine.processDouble(inputs, outputs, frames);
}

// One engine with its own stereo buffers of noise, the strings filled and the glides that
// follow reset() settled.
template <typename Sample> struct Instance
{
    std::unique_ptr<ZUBHarpenfoldEffect> engine;
    std::vector<Sample> inLeft, inRight, outLeft, outRight;
    Sample* inputs[2] = {};
    Sample* outputs[2] = {};

    bool open(int32_t frames, double rate, bool vectorForm, uint32_t seed)
    {
        engine.reset(ZUBHarpenfoldEffect::create());
        if (!engine)
            return false;
        engine->forceScalarForm(!vectorForm);
        engine->setSampleRate(rate);
        engine->setParameter(kParamMix, 0.5);
        engine->setParameter(kParamDecay, 0.8);
        engine->reset();
        const auto size = size_t(frames);
        inLeft.resize(size);
        inRight.resize(size);
        outLeft.resize(size);
        outRight.resize(size);
        uint32_t noise = 12345u + seed;
        for (size_t n = 0; n < size; ++n) {
            noise = noise * 1664525u + 1013904223u;
            inLeft[n] = Sample(double(noise >> 8) / double(1u << 24) - 0.5);
            inRight[n] = Sample(0.5) * inLeft[n];
        }
        inputs[0] = inLeft.data();
        inputs[1] = inRight.data();
        outputs[0] = outLeft.data();
        outputs[1] = outRight.data();
        for (int32_t done = 0; done < 32768; done += frames)
            process(frames);
        return true;
    }

    void process(int32_t frames) { processBlock(*engine, inputs, outputs, frames); }
};

// Re-targets Tune and Detune every block, so that they never reach their targets.
void keepGliding(ZUBHarpenfoldEffect& engine, int64_t block)
{
    const double target = (block & 1) != 0 ? 0.0 : 1.0;
    engine.setParameter(kParamTune, target);
    engine.setParameter(kParamDetune, target);
}

// Arguments: instances, block size, sample rate, gliding (0 or 1), form (0 scalar, 1 vector).
template <typename Sample> void runInstances(benchmark::State& state, int64_t count, int64_t frameArg)
{
    const auto frames = int32_t(frameArg);
    const auto rate = double(state.range(1));
    const bool gliding = state.range(2) != 0;
    const bool vectorForm = state.range(3) != 0;

    std::vector<Instance<Sample>> instances{size_t(count)};
    for (size_t i = 0; i < instances.size(); ++i) {
        if (!instances[i].open(frames, rate, vectorForm, uint32_t(i))) {
            state.SkipWithError("engine could not be created");
            return;
        }
    }
    if (vectorForm && !instances[0].engine->usesVectorForm()) {
        state.SkipWithError("this CPU has no AVX2: the vector form is not available");
        return;
    }
    int64_t lanesBefore = 0;
    for (const auto& instance : instances)
        lanesBefore += instance.engine->getVectorFrames();

    int64_t block = 0;
    for (auto _ : state) {
        for (auto& instance : instances) {
            if (gliding)
                keepGliding(*instance.engine, block);
            instance.process(frames);
            benchmark::DoNotOptimize(instance.outLeft.data());
            benchmark::DoNotOptimize(instance.outRight.data());
        }
        benchmark::ClobberMemory();
        ++block;
    }
    int64_t lanes = -lanesBefore;
    for (const auto& instance : instances)
        lanes += instance.engine->getVectorFrames();
    const double processed = double(state.iterations()) * double(frames) * double(count);
    state.SetItemsProcessed(int64_t(processed));
    state.counters["frames_per_second"] = benchmark::Counter(processed, benchmark::Counter::kIsRate);
    state.counters["realtime"] = benchmark::Counter(processed / rate, benchmark::Counter::kIsRate);
    state.counters["lanes"] = processed > 0.0 ? double(lanes) / processed : 0.0;
    state.counters["frames"] = benchmark::Counter(processed, benchmark::Counter::kAvgIterations);
}

// Arguments: block size, sample rate, gliding, form.
template <typename Sample> void BM_Process(benchmark::State& state)
{
    runInstances<Sample>(state, 1, state.range(0));
}

// Arguments: instances, sample rate, gliding, form; blocks of 512 frames.
template <typename Sample> void BM_Instances(benchmark::State& state)
{
    runInstances<Sample>(state, state.range(0), 512);
}

void engineArguments(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"block", "rate", "gliding", "form"});
    for (int64_t gliding : {0, 1})
        for (int64_t rate : {48000, 192000})
            for (int64_t frames : {32, 128, 512, 4096})
                for (int64_t form : {0, 1})
                    bench->Args({frames, rate, gliding, form});
}

void instanceArguments(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"instances", "rate", "gliding", "form"});
    for (int64_t gliding : {0, 1})
        for (int64_t rate : {48000, 192000})
            for (int64_t form : {0, 1})
                for (int64_t count : {1, 16})
                    bench->Args({count, rate, gliding, form});
}

BENCHMARK_TEMPLATE(BM_Process, float)->Name("processFloat")->Apply(engineArguments);
BENCHMARK_TEMPLATE(BM_Process, double)->Name("processDouble")->Apply(engineArguments);
BENCHMARK_TEMPLATE(BM_Instances, float)->Name("instancesFloat")->Apply(instanceArguments);
BENCHMARK_TEMPLATE(BM_Instances, double)->Name("instancesDouble")->Apply(instanceArguments);

// The console table, then the ratios between twin cases of the run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Each repetition, or only the median when the repetitions are not reported.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((run.run_type != Run::RT_Iteration && !median) || run.error_occurred || run.iterations == 0)
                continue;
            // CPU time per frame, so that time the process waited for a core does not count.
            const auto frames = run.counters.find("frames");
            if (frames == run.counters.end() || double(frames->second) <= 0.0)
                continue;
            const double perFrame = run.GetAdjustedCPUTime() / double(frames->second);
            auto [at, fresh] = fastest.try_emplace(run.run_name.str(), perFrame);
            if (!fresh)
                at->second = std::min(at->second, perFrame);
            if (fresh)
                order.push_back(run.run_name.str());
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nVector form against scalar form (speed ratio):\n");
        for (const std::string& name : order)
            if (endsWith(name, "/form:1"))
                printRatio(name, twin(name, "/form:1", "/form:0"), false);
        std::printf("\n16 instances in turn against one (cost of a frame of each instance):\n");
        for (const std::string& name : order)
            if (name.rfind("instances", 0) == 0 && name.find("/instances:16/") != std::string::npos)
                printRatio(name, twin(name, "/instances:16/", "/instances:1/"), true);
        std::fflush(stdout);
    }

private:
    static bool endsWith(const std::string& s, const std::string& tail)
    {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    }

    static std::string twin(std::string name, const std::string& from, const std::string& to)
    {
        const size_t at = name.find(from);
        return name.replace(at, from.size(), to);
    }

    void printRatio(const std::string& name, const std::string& other, bool costRatio)
    {
        const auto a = fastest.find(name);
        const auto b = fastest.find(other);
        if (a == fastest.end() || b == fastest.end())
            return;
        const double ratio = costRatio ? a->second / b->second : b->second / a->second;
        std::printf("  %-60s %5.2fx\n", name.c_str(), ratio);
    }

    std::map<std::string, double> fastest; // CPU time per frame
    std::vector<std::string> order;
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
    return 0;
}
