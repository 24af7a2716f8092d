/*
 * Provides shared helpers for the engine tests. It builds engines, makes repeatable noise, renders
 * a `Stereo` signal through the engine block by block in float or double with a chosen channel
 * layout, and compares results bit for bit. `formulaTap` recomputes a string's read tap from the
 * tuning tables. `snapshot` gathers every exposed engine value in a fixed order, so two snapshots
 * can be compared with `==`.
 */
#include "EngineTestSupport.h"

#include <cstring>

namespace enginetest {

const double kStringFrequencies[12] = {
    110.0,    116.54060000000001, 123.4706,  130.81277, 138.5912,  146.83237799999998,
    155.5631, 164.81377,          174.61411, 184.99723, 195.99767, 207.65234600000002,
};
const double kStringSpreads[12] = {
    1.11, 0.599, -1.402, -0.797, 1.65, 0.35, -1.26, -0.498, 1.48, 0.866, -1.59, -0.43,
};

EnginePtr makeEngine()
{
    return EnginePtr(ZUBHarpenfoldEffect::create());
}

// Each call with the same seed gives the same sequence, because the generator's only state is the
// local `state`.
std::vector<double> noise(size_t frames, uint32_t seed, double amplitude)
{
    std::vector<double> out(frames);
    uint32_t state = seed * 2654435761u + 1u;
    for (double& sample : out) {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits of the state, divided by 2^23, give 0..2, and the shift down by one
        // gives -1..1. For example, `state >> 8 == 2^23` yields 0.0.
        sample = amplitude * (double(state >> 8) / double(1u << 23) - 1.0);
    }
    return out;
}

namespace {

template <typename Sample>
Stereo render(ZUBHarpenfoldEffect& engine, const Stereo& input, int32_t blockSize, Channels channels)
{
    // `MonoOut` and `SharedOut` both keep two inputs, but only `SharedOut` hands the engine an
    // output pointer for the second channel.
    const bool monoIn = channels == Channels::MonoIn || channels == Channels::Mono;
    const bool monoOut =
        channels == Channels::MonoOut || channels == Channels::Mono || channels == Channels::SharedOut;
    const size_t frames = input.left.size();
    std::vector<Sample> inLeft(frames), inRight(frames), outLeft(frames), outRight(frames);
    for (size_t n = 0; n < frames; ++n) {
        inLeft[n] = Sample(input.left[n]);
        // With a mono input, the right copy stays zero and is never handed to the engine.
        inRight[n] = monoIn ? Sample(0) : Sample(input.right[n]);
    }
    for (size_t at = 0; at < frames; at += size_t(blockSize)) {
        // The last block takes whatever frames remain. For example, 100 frames in blocks of 64
        // give blocks of 64 and 36.
        const auto count = int32_t(std::min(size_t(blockSize), frames - at));
        Sample* inputs[2] = {inLeft.data() + at, monoIn ? nullptr : inRight.data() + at};
        Sample* outputs[2] = {outLeft.data() + at, nullptr};
        // `SharedOut` points both outputs at the left buffer, so `outRight` stays zero and is not
        // returned.
        if (channels == Channels::SharedOut)
            outputs[1] = outputs[0];
        else if (!monoOut)
            outputs[1] = outRight.data() + at;
        if constexpr (sizeof(Sample) == sizeof(float))
            engine.processFloat(inputs, outputs, count);
        else
            engine.processDouble(inputs, outputs, count);
    }
    Stereo out;
    out.left.assign(outLeft.begin(), outLeft.end());
    if (!monoOut)
        out.right.assign(outRight.begin(), outRight.end());
    return out;
}

} // namespace

Stereo renderDouble(ZUBHarpenfoldEffect& engine, const Stereo& input, int32_t blockSize, Channels channels)
{
    return render<double>(engine, input, blockSize, channels);
}

Stereo renderFloat(ZUBHarpenfoldEffect& engine, const Stereo& input, int32_t blockSize, Channels channels)
{
    return render<float>(engine, input, blockSize, channels);
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    // The empty case skips `memcmp`, since an empty vector's `data()` may be null. Because the
    // comparison is on bits, -0.0 and 0.0 differ, and identical NaNs match.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

int32_t formulaTap(int32_t string, int32_t w, double rate, double tune, double transposeRatio, double detune)
{
    const double r = tune * transposeRatio;
    const double numerator = rate + rate * 0.015 * kStringSpreads[string] * detune;
    // Adding 16384 keeps the value positive, so the cast floors it, and the mask wraps it into
    // 0..16383. For example, at rate 44100 with tune 1, ratio 1, detune 0, string 0 and w 100, the
    // result is 100 - 400.909 + 16384 = 16083.09, which gives 16083.
    return int32_t(double(w) - numerator / (r * kStringFrequencies[string]) + 16384.0) & 16383;
}

bool Snapshot::operator==(const Snapshot& other) const
{
    // Integers are compared by value and doubles by bits, so a NaN in the same place in both
    // snapshots still compares equal.
    return integers == other.integers && sameBits(values, other.values);
}

Snapshot snapshot(const ZUBHarpenfoldEffect& engine, bool withLines)
{
    Snapshot s;
    s.values = {engine.getSampleRate(),   engine.getGain(),        engine.getMix(),
                engine.getFeedback(),     engine.getDamping(),     engine.getTransposeRatio(),
                engine.getTuneTarget(),   engine.getTuneCurrent(), engine.getDetuneTarget(),
                engine.getDetuneCurrent()};
    // The push order fixes each value's position, and two snapshots only compare meaningfully when
    // built in this same order.
    for (uint32_t i = 0; i < 8; ++i)
        s.values.push_back(engine.getRawValue(i));
    s.integers = {engine.getProductBypass(), engine.isResetMarked(), engine.isTuneGliding(),
                  engine.isDetuneGliding(), engine.getWriteIndex()};
    for (int32_t i = 0; i < 12; ++i) {
        s.integers.push_back(engine.getTap(i));
        s.values.push_back(engine.getFilterState(i));
    }
    // The lines add 12 × `kLineLength` samples, so they are only included when asked for.
    if (withLines)
        for (int32_t i = 0; i < 12; ++i)
            for (int32_t at = 0; at < ZUBHarpenfoldEffect::kLineLength; ++at)
                s.values.push_back(engine.getLineSample(i, at));
    return s;
}

} // namespace enginetest
