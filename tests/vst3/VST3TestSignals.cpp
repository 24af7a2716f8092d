/*
 * Produces repeatable test input and a reference path for checking the processor's output sample
 * by sample. fillSignal writes a sine plus pseudo-random noise seeded from block and channel.
 * ReferenceEngine drives the effect directly through its float or double process or bypass call.
 * sameSamples compares channels bit for bit.
 */
#include "VST3TestSignals.h"

#include <cmath>
#include <cstring>

namespace zubvst3test {

template <typename Sample> void fillSignal(AudioBuffers<Sample>& buffers, int32 block)
{
    for (int32 c = 0; c < buffers.channels(); ++c) {
        // The seed depends only on block and channel, so the same block always gets the same
        // noise, and each channel gets its own.
        uint32_t state = 0x9E3779B9u ^ uint32_t(block * 131 + c * 7919 + 1);
        Sample* out = buffers.channel(c);
        for (int32 i = 0; i < buffers.frames(); ++i) {
            // xorshift32 step. state / 2^32 lies in [0, 1), so the noise stays within ±0.1 and a
            // sample within ±0.4 with the 0.3 sine.
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const double noise = (double(state) / 4294967296.0 - 0.5) * 0.2;
            // The phase counts samples from block 0, so with equal block sizes the sine runs on
            // across blocks: block 2 of 128 frames starts at sample 256.
            const double phase = double(block * buffers.frames() + i) * (0.031 + 0.007 * c);
            out[i] = Sample(0.3 * std::sin(phase) + noise);
        }
    }
}

template void fillSignal<float>(AudioBuffers<float>&, int32);
template void fillSignal<double>(AudioBuffers<double>&, int32);

ReferenceEngine::ReferenceEngine(double sampleRate) : effect(ZUBHarpenfoldEffect::create())
{
    effect->setSampleRate(sampleRate);
    effect->reset();
}

void ReferenceEngine::set(const std::vector<std::pair<uint32_t, double>>& values)
{
    for (const auto& [index, value] : values)
        effect->setParameter(index, value);
}

template <typename Sample>
void ReferenceEngine::process(AudioBuffers<Sample>& input, AudioBuffers<Sample>& output, int32 frames,
                              int32 channels, bool hostBypass)
{
    // With one channel the second pointers are null.
    Sample* ins[2] = {input.channel(0), channels > 1 ? input.channel(1) : nullptr};
    Sample* outs[2] = {output.channel(0), channels > 1 ? output.channel(1) : nullptr};
    if constexpr (std::is_same_v<Sample, double>) {
        if (hostBypass)
            effect->bypassDouble(ins, outs, frames);
        else
            effect->processDouble(ins, outs, frames);
    } else {
        if (hostBypass)
            effect->bypassFloat(ins, outs, frames);
        else
            effect->processFloat(ins, outs, frames);
    }
}

template void ReferenceEngine::process<float>(AudioBuffers<float>&, AudioBuffers<float>&, int32, int32, bool);
template void ReferenceEngine::process<double>(AudioBuffers<double>&, AudioBuffers<double>&, int32, int32,
                                               bool);

template <typename Sample> bool sameSamples(const Sample* a, const Sample* b, int32 frames, int32* where)
{
    for (int32 i = 0; i < frames; ++i) {
        // Compares bits, so equal NaNs match while 0.0 and -0.0 differ.
        if (std::memcmp(&a[i], &b[i], sizeof(Sample)) != 0) {
            if (where)
                *where = i;
            return false;
        }
    }
    return true;
}

template bool sameSamples<float>(const float*, const float*, int32, int32*);
template bool sameSamples<double>(const double*, const double*, int32, int32*);

} // namespace zubvst3test
