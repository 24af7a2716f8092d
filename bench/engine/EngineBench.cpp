// Frames per second of the reverb engine, stereo, per block size and sample rate, while the
// strings ring steadily and while Tune and Detune glide for the whole measurement. The counter
// "realtime" is frames per second divided by the sample rate.

#include "ZUBHarpenfoldEffect.h"
#include "ZUBIndexSpace.h"

#include <benchmark/benchmark.h>

#include <memory>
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

// Arguments: block size, sample rate, gliding (0 or 1).
template <typename Sample> void BM_Process(benchmark::State& state)
{
    const auto frames = int32_t(state.range(0));
    const auto rate = double(state.range(1));
    const bool gliding = state.range(2) != 0;

    std::unique_ptr<ZUBHarpenfoldEffect> engine(ZUBHarpenfoldEffect::create());
    if (!engine) {
        state.SkipWithError("engine could not be created");
        return;
    }
    engine->setSampleRate(rate);
    engine->setParameter(kParamMix, 0.5);
    engine->setParameter(kParamDecay, 0.8);
    engine->reset();

    const auto size = size_t(frames);
    std::vector<Sample> inLeft(size), inRight(size), outLeft(size), outRight(size);
    uint32_t noise = 12345u;
    for (int32_t n = 0; n < frames; ++n) {
        noise = noise * 1664525u + 1013904223u;
        inLeft[size_t(n)] = Sample(double(noise >> 8) / double(1u << 24) - 0.5);
        inRight[size_t(n)] = Sample(0.5) * inLeft[size_t(n)];
    }
    Sample* inputs[2] = {inLeft.data(), inRight.data()};
    Sample* outputs[2] = {outLeft.data(), outRight.data()};

    // Let the strings fill and the glides that follow reset() settle before measuring.
    for (int32_t done = 0; done < 32768; done += frames)
        processBlock(*engine, inputs, outputs, frames);

    int64_t block = 0;
    for (auto _ : state) {
        if (gliding) {
            // Re-target every block: Tune and Detune never reach their targets.
            const double target = (block & 1) != 0 ? 0.0 : 1.0;
            engine->setParameter(kParamTune, target);
            engine->setParameter(kParamDetune, target);
        }
        ++block;
        processBlock(*engine, inputs, outputs, frames);
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::DoNotOptimize(outRight.data());
        benchmark::ClobberMemory();
    }
    const double processed = double(state.iterations()) * double(frames);
    state.SetItemsProcessed(int64_t(processed));
    state.counters["frames_per_second"] = benchmark::Counter(processed, benchmark::Counter::kIsRate);
    state.counters["realtime"] = benchmark::Counter(processed / rate, benchmark::Counter::kIsRate);
}

void engineArguments(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"block", "rate", "gliding"});
    for (int64_t gliding : {0, 1})
        for (int64_t rate : {48000, 192000})
            for (int64_t frames : {32, 128, 512, 4096})
                bench->Args({frames, rate, gliding});
}

BENCHMARK_TEMPLATE(BM_Process, float)->Name("processFloat")->Apply(engineArguments);
BENCHMARK_TEMPLATE(BM_Process, double)->Name("processDouble")->Apply(engineArguments);

} // namespace

BENCHMARK_MAIN();
