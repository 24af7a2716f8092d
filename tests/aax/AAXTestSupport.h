#pragma once

// Shared pieces of the AAX tests: the bundle (loaded once per binary), impulse rendering, small
// helpers over the private data, and the host's automation log as text.

#include "AAXTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace aaxtest {

using aaxhost::Bundle;
using aaxhost::Component;
using aaxhost::Instance;

#ifdef ZUB_AAX_LINKED
using aaxhost::linkedEntryPoints;
#endif

// The plug-in: the built bundle loaded with dlopen, or, in the binding's own tests, the plug-in
// code linked into the test program (reached through the same entry points). Fails the test when
// it cannot be loaded.
inline const Bundle& bundle()
{
    static std::unique_ptr<Bundle> loaded = [] {
        std::string error;
#ifdef ZUB_AAX_IN_PROCESS
        auto b = Bundle::attach(linkedEntryPoints(), &error);
#else
        auto b = Bundle::load(ZUB_AAX_BUNDLE, &error);
#endif
        if (!b)
            ADD_FAILURE() << error;
        return b;
    }();
    return *loaded;
}

struct Rendered
{
    std::vector<std::vector<float>> out;
};

// Renders `frames` samples in blocks of `block` with `first` as the first input sample of each
// input channel (zeros after), ticking the direct-data timer after every block.
inline Rendered renderImpulse(Instance& instance, int32_t frames, int32_t block = 256, float first = 1.0f)
{
    Rendered result;
    result.out.assign(size_t(instance.outputChannels()), std::vector<float>(size_t(frames), 0.0f));
    std::vector<std::vector<float>> in(size_t(instance.inputChannels()),
                                       std::vector<float>(size_t(frames), 0.0f));
    for (auto& channel : in)
        channel[0] = first;
    for (int32_t done = 0; done < frames; done += block) {
        const int32_t n = std::min(block, frames - done);
        std::vector<float*> inPtr, outPtr;
        for (auto& channel : in)
            inPtr.push_back(channel.data() + done);
        for (auto& channel : result.out)
            outPtr.push_back(channel.data() + done);
        instance.render(inPtr.data(), outPtr.data(), n);
        instance.timerTick();
    }
    return result;
}

// The first sample after position 0 whose magnitude exceeds `threshold`, or -1.
inline int32_t firstArrival(const std::vector<float>& samples, float threshold = 1e-3f)
{
    for (size_t i = 1; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > threshold)
            return int32_t(i);
    return -1;
}

inline std::vector<uint8_t> bytesOf(const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(p, p + size);
}

// The host's automation log as one line: "touch ID; set ID=VALUE; release ID; ".
inline std::string describe(const std::vector<aaxhost::AutomationEvent>& log)
{
    using aaxhost::AutomationEvent;
    std::string text;
    for (const auto& e : log) {
        text.append(e.kind == AutomationEvent::Touch ? "touch "
                    : e.kind == AutomationEvent::Set ? "set "
                                                     : "release ");
        text.append(e.id);
        if (e.kind == AutomationEvent::Set)
            text.append("=").append(std::to_string(e.value));
        text.append("; ");
    }
    return text;
}

constexpr AAX_CTypeID kAll = AAX_FourCC("All ");
constexpr AAX_CTypeID kElck = AAX_FourCC("elck");

} // namespace aaxtest
