// Host bytes handed to the AAX parameters object's SetChunk: the first byte chooses the library's
// controls chunk 'elck' or the product's 'All ', the rest is the chunk's data. Every host
// parameter must read back within 0..1, blocks after the restore must stay finite, and both
// chunks must still be saved.
//
// One instance serves every input (building an engine clears 1.5 MB of delay lines); each input
// starts it from the same state: both chunks as it saved them when it was new.

#include "FuzzChecks.h"

#include "AAXTestHost.h"

#include <vector>

namespace {

constexpr AAX_CTypeID kControlsChunk = AAX_FourCC("elck");
constexpr AAX_CTypeID kProductChunk = AAX_FourCC("All ");

// The plug-in code linked into this program, reached through its entry points.
const aaxhost::Bundle& plugin()
{
    static std::unique_ptr<aaxhost::Bundle> bundle = [] {
        std::string error;
        auto attached = aaxhost::Bundle::attach(aaxhost::linkedEntryPoints(), &error);
        if (!attached)
            __builtin_trap();
        return attached;
    }();
    return *bundle;
}

struct Fixture
{
    aaxhost::Instance instance{plugin(), aaxhost::Component::Stereo, noGUI()};
    std::vector<uint8_t> freshControls, freshProduct;

    static aaxhost::InstanceOptions noGUI()
    {
        aaxhost::InstanceOptions options;
        options.createGUI = false;
        return options;
    }
    Fixture()
    {
        if (!instance.ok())
            __builtin_trap();
        AAX_Result result = AAX_SUCCESS;
        freshControls = aaxhost::Instance::chunkData(instance.getChunk(kControlsChunk, &result));
        freshProduct = aaxhost::Instance::chunkData(instance.getChunk(kProductChunk, &result));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture fixture;
    aaxhost::Instance& instance = fixture.instance;
    if (size < 1)
        return 0;
    instance.setChunk(kProductChunk, fixture.freshProduct);
    instance.setChunk(kControlsChunk, fixture.freshControls);
    const AAX_CTypeID id = (data[0] & 1) ? kControlsChunk : kProductChunk;
    instance.setChunk(id, std::vector<uint8_t>(data + 1, data + size));

    AAX_IEffectParameters* parameters = instance.params();
    int32_t count = 0;
    parameters->GetNumberOfParameters(&count);
    for (int32_t i = 0; i < count; ++i) {
        AAX_CString parameterID;
        double value = -1.0;
        parameters->GetParameterIDFromIndex(i, &parameterID);
        parameters->GetParameterNormalizedValue(parameterID.Get(), &value);
        checkNormalized(value);
    }

    StereoTestBlock block;
    for (int round = 0; round < 3; ++round) {
        instance.render(block.ins, block.outs, block.kFrames);
        instance.timerTick();
        block.check();
    }
    for (AAX_CTypeID saved : {kControlsChunk, kProductChunk}) {
        AAX_Result result = AAX_SUCCESS;
        instance.getChunk(saved, &result);
        if (result != AAX_SUCCESS)
            __builtin_trap();
    }
    return 0;
}
