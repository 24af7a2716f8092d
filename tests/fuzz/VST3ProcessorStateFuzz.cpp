// Host bytes handed to the VST3 processor's setState, then blocks processed with them: the
// restored values and the output must stay sane.
//
// One processor serves every input (building an engine clears 1.5 MB of delay lines, which would
// dominate the run); each input starts it from the same state: the defaults restored, silent
// strings.

#include "FuzzChecks.h"

#include "ZUBVST3EffectWrapper.h"

#include "ZUBIndexSpace.h"
#include "ZUBParameters.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr int32 kFrames = StereoTestBlock::kFrames;

// One block of the test signal on one input and one output bus.
struct Block : StereoTestBlock
{
    AudioBusBuffers input, output;
    ProcessData data;

    Block()
    {
        input.numChannels = output.numChannels = 2;
        input.channelBuffers32 = ins;
        output.channelBuffers32 = outs;
        data.symbolicSampleSize = kSample32;
        data.numSamples = kFrames;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &input;
        data.outputs = &output;
    }
};

Quendra::ZUBVST3EffectWrapper* processor()
{
    static Quendra::ZUBVST3EffectWrapper* made = [] {
        auto* p = new Quendra::ZUBVST3EffectWrapper();
        if (p->initialize(new HostApplication()) != kResultOk)
            __builtin_trap();
        ProcessSetup setup{kRealtime, kSample32, kFrames, 48000.0};
        p->setupProcessing(setup);
        return p;
    }();
    return made;
}

void startFresh(Quendra::ZUBVST3EffectWrapper* p)
{
    p->setProcessing(false);
    p->setActive(false);
    double defaults[9] = {};
    for (int32 index = 0; index < kNumParameters; ++index)
        defaults[index] = kParameterDefaults[index];
    MemoryStream defaultState(defaults, sizeof defaults);
    p->setState(&defaultState);
    p->setActive(true); // the restored values reach the engine, then it is reset
    p->setProcessing(true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Quendra::ZUBVST3EffectWrapper* p = processor();
    startFresh(p);
    MemoryStream state(const_cast<uint8_t*>(data), TSize(size));
    p->setState(&state);

    Block block;
    for (int round = 0; round < 3; ++round) {
        p->process(block.data);
        block.check();
    }

    // What it would save: values never received (-1) or within 0..1, and a bypass of 0 or 1.
    MemoryStream saved;
    if (p->getState(&saved) != kResultOk || saved.getSize() != 72)
        __builtin_trap();
    double values[9];
    std::memcpy(values, saved.getData(), sizeof values);
    for (int i = 0; i < 8; ++i)
        if (values[i] != -1.0)
            checkNormalized(values[i]);
    if (values[8] != 0.0 && values[8] != 1.0)
        __builtin_trap();
    return 0;
}
