#pragma once

// Test signals and a reference engine run the way the processor runs it, for comparisons
// sample by sample.

#include "Vst3TestHost.h"

#include "ZUBHarpenfoldEffect.h"

#include <memory>
#include <utility>
#include <vector>

namespace zubvst3test {

// Fills every channel with a deterministic mix of noise and a sine, different per channel and
// per block.
template <typename Sample> void fillSignal(AudioBuffers<Sample>& buffers, int32 block);

// The engine alone, fed like the processor feeds it.
class ReferenceEngine
{
public:
    explicit ReferenceEngine(double sampleRate);
    // setParameter for each (index, value), in order.
    void set(const std::vector<std::pair<uint32_t, double>>& values);
    // One block on the first `channels` channels (1 = mono) of the buffers.
    template <typename Sample>
    void process(AudioBuffers<Sample>& input, AudioBuffers<Sample>& output, int32 frames, int32 channels,
                 bool hostBypass = false);
    ZUBHarpenfoldEffect& engine() { return *effect; }

private:
    std::unique_ptr<ZUBHarpenfoldEffect> effect;
};

// Whether two channels hold the same bits for `frames` samples; on the first difference the
// frame is stored in *where.
template <typename Sample>
bool sameSamples(const Sample* a, const Sample* b, int32 frames, int32* where = nullptr);

} // namespace zubvst3test
