// Host bytes handed to the VST 2.4 effect's effSetChunk: the first byte chooses a bank or a
// program chunk, the rest is the chunk. The parameters must read back within 0..1, the blocks
// after the restore must stay finite, and the effect must still save its chunk.
//
// One effect serves every input (building an engine clears 1.5 MB of delay lines); each input
// starts it from the same state: the chunk it saved when it was new, silent strings.

#include "FuzzChecks.h"

#include "ZUBVST24EffectWrapper.h"

#include <vector>

namespace {

intptr_t hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

intptr_t call(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, 0.0f);
}

struct Fixture
{
    AEffect* effect = nullptr;
    std::vector<uint8_t> freshChunk;

    Fixture()
    {
        ZUBVST24EffectWrapper* wrapper = ZUBVST24EffectWrapper::create(&hostCallback, nullptr);
        if (wrapper == nullptr)
            __builtin_trap();
        effect = wrapper->getAeffect();
        effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
        void* chunk = nullptr;
        const intptr_t size = call(effect, effGetChunk, 0, 0, &chunk);
        const auto* bytes = static_cast<const uint8_t*>(chunk);
        freshChunk.assign(bytes, bytes + size);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture fixture;
    AEffect* effect = fixture.effect;
    if (size < 1 || size - 1 > size_t(INT32_MAX))
        return 0;
    call(effect, effMainsChanged, 0, 0, nullptr);
    call(effect, effSetChunk, 0, intptr_t(fixture.freshChunk.size()), fixture.freshChunk.data());
    call(effect, effMainsChanged, 0, 1, nullptr); // the strings fall silent
    call(effect, effSetChunk, data[0] & 1, intptr_t(size - 1), const_cast<uint8_t*>(data + 1));

    for (int32_t i = 0; i < effect->numParams; ++i)
        checkNormalized(effect->getParameter(effect, i));
    StereoTestBlock block;
    for (int round = 0; round < 3; ++round) {
        effect->processReplacing(effect, block.ins, block.outs, block.kFrames);
        block.check();
    }
    void* chunk = nullptr;
    if (call(effect, effGetChunk, 0, 0, &chunk) != 1321 || chunk == nullptr)
        __builtin_trap();
    return 0;
}
