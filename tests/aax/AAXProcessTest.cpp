// The real-time side: private data contents, the process procedure's hand-over to the engine,
// transport, messages and the direct-data timer.

#include "AAXTestSupport.h"

#include "ParameterChangeMessage.h"
#include "ZUB_AAX_DirectData.h"
#include "ZUB_AAX_Layout.h"
#include "ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper.h"

#include <cstdlib>
#include <functional>
#include <utility>

using namespace aaxtest;

namespace {
ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper& parametersOf(Instance& instance)
{
    // The instance's parameters must be this wrapper type, because the dynamic_cast result is
    // dereferenced without a null check.
    return *dynamic_cast<ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper*>(instance.params());
}

SharedStateBlock& shared(Instance& instance)
{
    // Views the host's shared-state field as its block layout, so a test can read and write the
    // same bytes the process procedure and the timer use.
    return *static_cast<SharedStateBlock*>(instance.privateData(kFieldSharedState));
}

MessageBlock& messages(Instance& instance)
{
    return *static_cast<MessageBlock*>(instance.privateData(kFieldMessages));
}

ZUBHarpenfoldEffect* engineOf(Instance& instance)
{
    // The engine block hands out the engine it holds; the tests compare the result with null
    // before they rely on it.
    return static_cast<ZUB_AAX_EngineBlock*>(instance.privateData(kFieldEngine))->engine();
}

// Runs one block of zeros through two input and two output channels, 32 frames by default, only so
// the process procedure takes up ports, messages and transport; the audio itself is thrown away.
void renderSilence(Instance& instance, int32_t frames = 32)
{
    std::vector<std::vector<float>> in(2, std::vector<float>(size_t(frames), 0.0f));
    std::vector<std::vector<float>> out(2, std::vector<float>(size_t(frames), 0.0f));
    float* inPtr[] = {in[0].data(), in[1].data()};
    float* outPtr[] = {out[0].data(), out[1].data()};
    instance.render(inPtr, outPtr, frames);
}

// Private-data access that lets the process procedure run once just before the timer's first
// write to a field, as a host's audio thread may between the timer's calls.
struct InterleavingAccess final : AAX_IPrivateDataAccess
{
    Instance& host;
    // Runs on the first write only; std::exchange clears it before the call, so the block it
    // starts cannot set it off again.
    std::function<void()> beforeWrite;
    explicit InterleavingAccess(Instance& instance) : host(instance) {}
    AAX_Result ReadPortDirect(AAX_CFieldIndex field, uint32_t offset, uint32_t size, void* buffer) override
    {
        // Reads pass straight through, so the timer sees the fields as they were before the
        // interleaved block.
        return host.ReadPortDirect(field, offset, size, buffer);
    }
    AAX_Result WritePortDirect(AAX_CFieldIndex field, uint32_t offset, uint32_t size,
                               const void* buffer) override
    {
        // The cleared hook is what the test checks afterwards to prove the block ran between the
        // timer's read and its write.
        if (auto hook = std::exchange(beforeWrite, nullptr))
            hook();
        return host.WritePortDirect(field, offset, size, buffer);
    }
};
} // namespace

TEST(AAXProcess, ResetFieldDataResults)
{
    Instance instance(bundle(), Component::Stereo);
    ASSERT_TRUE(instance.ok());
    const auto& p = parametersOf(instance);
    // Static and 64-byte aligned, so every case gets a suitably aligned buffer larger than the
    // biggest size tried; byte 2064 serves as a marker past the end.
    alignas(64) static unsigned char block[4096];
    const struct
    {
        int32_t field;
        uint32_t size;
        bool null;
        AAX_Result result;
    } cases[] = {
        {17, 1199, false, AAX_ERROR_PORT_ID_OUT_OF_RANGE}, {17, 1200, true, AAX_ERROR_PORT_ID_OUT_OF_RANGE},
        {18, 8, false, AAX_ERROR_PORT_ID_OUT_OF_RANGE},    {19, 3, false, AAX_ERROR_PORT_ID_OUT_OF_RANGE},
        {20, 100, false, AAX_ERROR_PORT_ID_OUT_OF_RANGE},  {21, 2063, false, AAX_ERROR_PORT_ID_OUT_OF_RANGE},
        {21, 2064, true, AAX_ERROR_PORT_ID_OUT_OF_RANGE},  {22, 2064, true, AAX_SUCCESS},
    };
    for (const auto& c : cases) {
        // Refilled before each case, so the untouched check at the next step reflects only the
        // current call.
        std::memset(block, 0x77, sizeof block);
        EXPECT_EQ(p.ResetFieldData(c.field, c.null ? nullptr : block, c.size), c.result) << c.field;
        if (c.result != AAX_SUCCESS) {
            EXPECT_EQ(block[0], 0x77) << "block untouched, field " << c.field;
        }
    }
    std::memset(block, 0x77, sizeof block);
    // A successful reset zeroes exactly the size given: the first 2064 bytes turn to 0 and byte
    // 2064 keeps its 0x77 fill.
    EXPECT_EQ(p.ResetFieldData(22, block, 2064), AAX_SUCCESS);
    EXPECT_EQ(bytesOf(block, 2064), std::vector<uint8_t>(2064, 0));
    EXPECT_EQ(block[2064], 0x77);

    // What the host's blocks hold after creation.
    EXPECT_EQ(*static_cast<int32_t*>(instance.privateData(18)), -1);
    // Field 19 and every shared value start at the same -1.666f, the value a NaN pending value
    // leaves untouched later.
    EXPECT_FLOAT_EQ(*static_cast<float*>(instance.privateData(19)), -1.666f);
    for (float v : shared(instance).values)
        EXPECT_FLOAT_EQ(v, -1.666f);
    // After creation no engine-to-controller message is waiting and no transport flags are set.
    EXPECT_EQ(shared(instance).master.messageSize, 0u);
    EXPECT_EQ(shared(instance).master.timeInfo.flags, 0);
    EXPECT_EQ(bytesOf(instance.privateData(21), 2064), std::vector<uint8_t>(2064, 0));
    EXPECT_EQ(bytesOf(instance.privateData(22), 2064), std::vector<uint8_t>(2064, 0));
    ASSERT_NE(engineOf(instance), nullptr);
}

TEST(AAXProcess, EngineBlockLifecycle)
{
    Instance instance(bundle(), Component::Stereo);
    auto& p = parametersOf(instance);
    EXPECT_EQ(p.liveEngineCount(), 1);
    // A second reset of the live block ends the old engine first.
    void* block = instance.privateData(kFieldEngine);
    // Resetting the block that already holds an engine replaces it, so the live count stays at 1
    // instead of rising to 2.
    EXPECT_EQ(p.ResetFieldData(kFieldEngine, block, instance.privateDataSize(kFieldEngine)), AAX_SUCCESS);
    EXPECT_EQ(p.liveEngineCount(), 1);
    ASSERT_NE(engineOf(instance), nullptr);

    // A block the engine cannot live in is refused and left alone.
    const uint32_t size = instance.privateDataSize(kFieldEngine);
    // aligned_alloc needs a size that is a multiple of the alignment: size is padded by 64 bytes
    // and rounded up, for example 1000 gives 1127 / 64 = 17 blocks of 64, that is 1088 bytes,
    // leaving room for the shifted block at raw + 4.
    auto* raw = static_cast<unsigned char*>(std::aligned_alloc(64, (size + 64 + 63) / 64 * 64));
    std::memset(raw, 0x5A, size + 64);
    // Four bytes past a 64-byte boundary the block is misaligned, so it is refused, left unwritten
    // and no engine is counted.
    EXPECT_EQ(p.ResetFieldData(kFieldEngine, raw + 4, size), AAX_ERROR_PORT_ID_OUT_OF_RANGE);
    EXPECT_EQ(raw[4], 0x5A);
    EXPECT_EQ(p.liveEngineCount(), 1);

    // Engines built in blocks other than the instance's own are tracked and ended as well.
    {
        // A second wrapper tracks the engine it builds in raw; leaving the scope destroys the
        // wrapper and ends that engine, so engine() reads null afterwards and raw can be freed.
        ZUB_HfZb_0x010A03_AAX_Parameters_Wrapper other;
        EXPECT_EQ(other.ResetFieldData(kFieldEngine, raw, size), AAX_SUCCESS);
        EXPECT_EQ(other.liveEngineCount(), 1);
        EXPECT_NE(reinterpret_cast<ZUB_AAX_EngineBlock*>(raw)->engine(), nullptr);
    }
    EXPECT_EQ(reinterpret_cast<ZUB_AAX_EngineBlock*>(raw)->engine(), nullptr);
    std::free(raw);
}

TEST(AAXProcess, ProcessingWithoutAnEnginePassesInputThrough)
{
    Instance instance(bundle(), Component::Stereo);
    auto* block = static_cast<ZUB_AAX_EngineBlock*>(instance.privateData(kFieldEngine));
    ZUBHarpenfoldEffect* engine = block->engine();
    ASSERT_NE(engine, nullptr);
    // Clearing the built marker makes the process procedure copy input to output unchanged, sample
    // for sample.
    block->built = 0; // as if construction had failed
    std::vector<float> left{0.5f, -0.25f, 0.125f}, right{0.1f, 0.2f, 0.3f}, outL(3), outR(3);
    float* in[] = {left.data(), right.data()};
    float* out[] = {outL.data(), outR.data()};
    instance.render(in, out, 3);
    EXPECT_EQ(outL, left);
    EXPECT_EQ(outR, right);
    // The marker is restored before the instance is destroyed.
    block->built = ZUB_AAX_EngineBlock::kEngineBuilt;
}

TEST(AAXProcess, PortValuesReachTheEngineOnlyWhenTheyChange)
{
    // With these creation options the first block gives the engine 48000 Hz and writes that rate
    // into field 19.
    Instance instance(bundle(), Component::Stereo, {true, true, 48000.0f});
    ZUBHarpenfoldEffect* engine = engineOf(instance);
    ASSERT_NE(engine, nullptr);
    renderSilence(instance);
    EXPECT_DOUBLE_EQ(engine->getSampleRate(), 48000.0);
    EXPECT_FLOAT_EQ(*static_cast<float*>(instance.privateData(19)), 48000.0f);
    const float defaults[] = {0.5f, 0.25f, 0.25f, 0.25f, 0.5f, 0.5f, 0.0f, 0.0f};
    for (int32_t k = 0; k < 8; ++k)
        EXPECT_FLOAT_EQ(shared(instance).values[k], defaults[k]) << k;

    // Same port values: the engine is not called again.
    engine->setParameter(1, 0.9);
    renderSilence(instance);
    EXPECT_DOUBLE_EQ(engine->getMix(), 0.9);

    // A host edit changes the port, so the next block forwards 0.6; near rather than equal because
    // the port holds a float.
    instance.userEdit("1: Mix", 0.6);
    renderSilence(instance);
    EXPECT_NEAR(engine->getMix(), 0.6, 1e-7);
    // Field 18 goes from -1 to 0 once a block has run.
    EXPECT_EQ(*static_cast<int32_t*>(instance.privateData(18)), 0);
}

TEST(AAXProcess, PortValuesAreClampedAndNaNIsIgnored)
{
    Instance instance(bundle(), Component::Mono);
    ZUBHarpenfoldEffect* engine = engineOf(instance);
    renderSilence(instance);
    const float negative = -0.5f, large = 3.0f, nan = std::nanf("");
    // Parameter k's port is kFieldFirstParameterPort + k; raw writes bypass the host's own range
    // handling.
    instance.pokePort(kFieldFirstParameterPort + 2, &negative, 4);
    instance.pokePort(kFieldFirstParameterPort + 1, &large, 4);
    // Out-of-range values are clamped, -0.5 to 0 and 3.0 to 1; a NaN is dropped, so the previous
    // 1.0 stays.
    renderSilence(instance);
    EXPECT_DOUBLE_EQ(engine->getRawValue(2), 0.0);
    EXPECT_TRUE(std::isfinite(engine->getFeedback()));
    EXPECT_DOUBLE_EQ(engine->getRawValue(1), 1.0);
    instance.pokePort(kFieldFirstParameterPort + 1, &nan, 4);
    renderSilence(instance);
    EXPECT_DOUBLE_EQ(engine->getRawValue(1), 1.0);
}

TEST(AAXProcess, PendingValuesTravelThroughTheTimer)
{
    Instance instance(bundle(), Component::Stereo);
    ZUB_AAX_ControllerWrapper& wrapper = parametersOf(instance).getControllerWrapper();
    renderSilence(instance);
    wrapper.setParameter(12, 0.3);
    wrapper.setParameter(8, 0.0);
    wrapper.setParameter(9, 2.5);
    wrapper.setParameter(10, std::nan(""));
    // The timer copies pending values into the shared block with the same clamping: 2.5 becomes 1,
    // and NaN is not written, leaving -1.666f.
    EXPECT_EQ(instance.timerTick(), AAX_SUCCESS);
    EXPECT_FLOAT_EQ(shared(instance).values[12], 0.3f);
    EXPECT_FLOAT_EQ(shared(instance).values[8], 0.0f);
    EXPECT_FLOAT_EQ(shared(instance).values[9], 1.0f);
    EXPECT_FLOAT_EQ(shared(instance).values[10], -1.666f);
    // The block takes every pending value and marks each one it consumed with -1.
    renderSilence(instance);
    for (int32_t index : {8, 9, 12})
        EXPECT_FLOAT_EQ(shared(instance).values[index], -1.0f) << index;
    // Nothing new: the timer writes nothing.
    shared(instance).values[12] = 0.75f;
    instance.timerTick();
    EXPECT_FLOAT_EQ(shared(instance).values[12], 0.75f);
}

TEST(AAXProcess, TimerNeverOverwritesWhatTheProcessChanged)
{
    Instance instance(bundle(), Component::Stereo);
    ZUB_AAX_ControllerWrapper& wrapper = parametersOf(instance).getControllerWrapper();
    // A second direct-data object on the same instance lets the test call TimerWakeup with the
    // interleaving access.
    ZUB_AAX_DirectData direct;
    direct.Initialize(&instance, instance.params());
    InterleavingAccess access(instance);
    // Arguments are presence, tempo, sample position, ticks and playing; 960000 ticks make one
    // quarter note.
    instance.setTransport(true, 100.0, 0, 960000, true);
    renderSilence(instance);

    // A block runs while the timer is at work: its transport and port values stay as it left
    // them, and the new pending value arrives.
    wrapper.setParameter(13, 0.4);
    access.beforeWrite = [&] {
        // 1920000 ticks give ppqPos 2.0, and playing stops; both must survive the timer's write
        // that follows.
        instance.setTransport(true, 100.0, 64, 1920000, false);
        instance.userEdit("1: Mix", 0.7);
        renderSilence(instance);
    };
    EXPECT_EQ(direct.TimerWakeup(&access), AAX_SUCCESS);
    EXPECT_FALSE(access.beforeWrite); // the block did run in between
    const TransportInfo& t = shared(instance).master.timeInfo;
    // The checks that follow show the timer kept the interleaved block's transport and Mix value
    // and still delivered pending value 13.
    EXPECT_DOUBLE_EQ(t.ppqPos, 2.0);
    EXPECT_EQ(t.flags & kTransportPlaying, 0);
    EXPECT_FLOAT_EQ(shared(instance).values[1], 0.7f);
    EXPECT_FLOAT_EQ(shared(instance).values[13], 0.4f);
    direct.Uninitialize();
}

TEST(AAXProcess, TransportFlagsAndPosition)
{
    Instance instance(bundle(), Component::Stereo);
    const TransportInfo& t = shared(instance).master.timeInfo;
    const struct
    {
        bool present;
        int64_t ticks;
        bool playing;
        double ppq;
        int32_t flags;
    } steps[] = {
        {false, 0, false, 0.0, 0},
        {true, 0, false, 0.0, kTransportTempoValid},
        {true, 960000, false, 1.0, kTransportTempoValid | kTransportPpqPosValid},
        {true, 1440000, true, 1.5,
         kTransportTempoValid | kTransportPpqPosValid | kTransportChanged | kTransportPlaying},
        {true, 0, false, 0.0, kTransportTempoValid | kTransportChanged},
        {true, 480000, false, 0.5, kTransportTempoValid | kTransportPpqPosValid | kTransportChanged},
    };
    for (const auto& s : steps) {
        // Each step reaches the shared block through one block; sampleRate stays 0 in every step.
        instance.setTransport(s.present, 133.0, 4410, s.ticks, s.playing);
        renderSilence(instance);
        EXPECT_DOUBLE_EQ(t.ppqPos, s.ppq) << s.ticks;
        EXPECT_EQ(t.flags, s.flags) << s.ticks;
        if (s.present) {
            EXPECT_DOUBLE_EQ(t.tempo, 133.0);
            EXPECT_DOUBLE_EQ(t.samplePos, 4410.0);
        }
        EXPECT_EQ(t.sampleRate, 0.0);
    }
    // getTimeInfo hands out the block's own transport record rather than a copy.
    EXPECT_EQ(shared(instance).master.getTimeInfo(), &t);
}

TEST(AAXProcess, ControllerMessagesReachTheEngine)
{
    Instance instance(bundle(), Component::Stereo);
    ZUB_AAX_ControllerWrapper& wrapper = parametersOf(instance).getControllerWrapper();
    ZUBHarpenfoldEffect* engine = engineOf(instance);
    renderSilence(instance);

    // Sized to the largest message that builder can produce.
    unsigned char message[kParameterChangeMessageMaxBytes];
    const ParameterChange first{1, 0.7};
    const uint32_t size = buildParameterChangeMessage(&first, 1, message, sizeof message);
    ASSERT_TRUE(wrapper.sendMessageToProcessor(message, size));
    // The tick moves the message into the controller-to-engine slot and empties the wrapper.
    instance.timerTick();
    EXPECT_EQ(messages(instance).controllerToEngineSize, size);
    EXPECT_FALSE(wrapper.hasOutgoingMessage());

    // The slot is full until a block takes it: the next message waits in the wrapper.
    const ParameterChange second{1, 0.2};
    buildParameterChangeMessage(&second, 1, message, sizeof message);
    // Reuses the first size, since both messages carry one change.
    ASSERT_TRUE(wrapper.sendMessageToProcessor(message, size));
    instance.timerTick();
    EXPECT_TRUE(wrapper.hasOutgoingMessage());
    // The block takes the first message, applying Mix 0.7, and marks the slot free with size 0.
    renderSilence(instance);
    EXPECT_DOUBLE_EQ(engine->getMix(), 0.7);
    EXPECT_EQ(messages(instance).controllerToEngineSize, 0u);
    instance.timerTick();
    renderSilence(instance);
    EXPECT_DOUBLE_EQ(engine->getMix(), 0.2);

    // A taken message's bytes stay until the next tick, which finds nothing waiting and writes
    // the free slot anew: zeros, size 0.
    const std::vector<uint8_t> zeros(kAAXMessageBytes, 0);
    // Size 0 alone marks the slot free; the taken bytes remain until a tick with nothing waiting
    // zeroes them.
    EXPECT_NE(bytesOf(messages(instance).controllerToEngine, kAAXMessageBytes), zeros);
    EXPECT_EQ(instance.timerTick(), AAX_SUCCESS);
    EXPECT_EQ(bytesOf(messages(instance).controllerToEngine, kAAXMessageBytes), zeros);
    EXPECT_EQ(messages(instance).controllerToEngineSize, 0u);
    renderSilence(instance);
    EXPECT_DOUBLE_EQ(engine->getMix(), 0.2);
}

TEST(AAXProcess, EngineMessagesReachTheController)
{
    Instance instance(bundle(), Component::Stereo);
    ZUB_AAX_MasterAudioEffectWrapper& master = shared(instance).master;
    std::vector<uint8_t> message(1025, 0x42);
    // Size 0, more than 1024 bytes and a null buffer are each refused; 1024 bytes is accepted.
    EXPECT_FALSE(master.sendMessageToController(message.data(), 0));
    EXPECT_FALSE(master.sendMessageToController(message.data(), 1025));
    EXPECT_FALSE(master.sendMessageToController(nullptr, 4));
    ASSERT_TRUE(master.sendMessageToController(message.data(), 1024));
    // The block copies the waiting message into the messages field and clears the master's pending
    // size.
    renderSilence(instance);
    EXPECT_EQ(messages(instance).engineToControllerSize, 1024u);
    EXPECT_EQ(messages(instance).engineToController[1023], 0x42);
    EXPECT_EQ(master.messageSize, 0u);

    // A second message while the first waits for the timer is kept, not overwritten.
    message[0] = 7;
    // The slot still holds the first message, so the second waits in the master until the timer
    // has taken the first.
    ASSERT_TRUE(master.sendMessageToController(message.data(), 16));
    renderSilence(instance);
    EXPECT_EQ(master.messageSize, 16u);
    EXPECT_EQ(messages(instance).engineToControllerSize, 1024u);
    // The timer takes the first message and zeroes the slot; the next block then delivers the
    // waiting one.
    instance.timerTick();
    EXPECT_EQ(messages(instance).engineToControllerSize, 0u);
    EXPECT_EQ(bytesOf(messages(instance).engineToController, kAAXMessageBytes),
              std::vector<uint8_t>(kAAXMessageBytes, 0)); // the taken message is cleared
    renderSilence(instance);
    EXPECT_EQ(messages(instance).engineToControllerSize, 16u);
    EXPECT_EQ(messages(instance).engineToController[0], 7);
}

TEST(AAXProcess, TimerLatencyAndFailures)
{
    Instance instance(bundle(), Component::Mono);
    instance.SetSignalLatency(5);
    // With field 18 still at -1 the tick reports no latency, so the value set earlier remains.
    EXPECT_EQ(instance.timerTick(), AAX_SUCCESS); // field 18 is still -1: nothing reported
    EXPECT_EQ(instance.latency(), 5);
    renderSilence(instance);
    // After a block field 18 is 0, and this tick reports that 0 as the latency.
    instance.timerTick();
    EXPECT_EQ(instance.latency(), 0);

    ZUB_AAX_ControllerWrapper& wrapper = parametersOf(instance).getControllerWrapper();
    // Twelve bytes, the first ten listed and the rest zero-filled.
    const unsigned char message[12] = {0, 0, 0, 0, 0, 0, 0, 0, 9, 0};
    ASSERT_TRUE(wrapper.sendMessageToProcessor(message, sizeof message));
    // The timer's read of the messages field fails, so the tick returns an error without taking
    // the message; the next tick delivers it.
    instance.failNextRead(kFieldMessages);
    EXPECT_NE(instance.timerTick(), AAX_SUCCESS);
    EXPECT_TRUE(wrapper.hasOutgoingMessage()); // the message stays where it was
    EXPECT_EQ(instance.timerTick(), AAX_SUCCESS);
    EXPECT_FALSE(wrapper.hasOutgoingMessage());
    // A null private-data access is refused with AAX_ERROR_NULL_OBJECT.
    EXPECT_EQ(instance.direct()->TimerWakeup(nullptr), AAX_ERROR_NULL_OBJECT);
}
