// The binding's classes linked directly: what the controller does to the preset manager, the
// roads of messages between controller and processor, and the transport mapping.

#include "ZUBVST3ControllerWrapper.h"
#include "ZUBVST3EffectWrapper.h"
#include "ZUBVST3MasterAudioEffect.h"

#include "ParameterChangeMessage.h"
#include "ZUBHarpenfoldEffect.h"
#include "ZUBIndexSpace.h"
#include "ZUBPresetManager.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using Quendra::ZUBVST3ControllerWrapper;
using Quendra::ZUBVST3EffectWrapper;

// One call on the component handler: kind 'b', 'p' or 'e' for begin, perform or end, with value 0
// for begin and end; the defaulted == lets whole vectors be compared.
struct RecordedEdit
{
    char kind;
    ParamID id;
    ParamValue value;
    bool operator==(const RecordedEdit&) const = default;
};

// Reference counting is a no-op (addRef and release return 1), so the fixture's member controls
// its lifetime.
class RecordingHandler : public IComponentHandler
{
public:
    tresult PLUGIN_API beginEdit(ParamID id) SMTG_OVERRIDE { return add('b', id, 0); }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue v) SMTG_OVERRIDE { return add('p', id, v); }
    tresult PLUGIN_API endEdit(ParamID id) SMTG_OVERRIDE { return add('e', id, 0); }
    tresult PLUGIN_API restartComponent(int32) SMTG_OVERRIDE { return kResultOk; }
    // Only FUnknown and IComponentHandler ids are answered; any other id clears obj and returns
    // kNoInterface.
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE
    {
        QUERY_INTERFACE(iid, obj, FUnknown::iid, IComponentHandler)
        QUERY_INTERFACE(iid, obj, IComponentHandler::iid, IComponentHandler)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

    std::vector<RecordedEdit> edits;

private:
    tresult add(char kind, ParamID id, ParamValue value)
    {
        edits.push_back({kind, id, value});
        return kResultOk;
    }
};

// A peer that keeps the messages it receives.
class RecordingPeer : public IConnectionPoint
{
public:
    tresult PLUGIN_API connect(IConnectionPoint*) SMTG_OVERRIDE { return kResultOk; }
    tresult PLUGIN_API disconnect(IConnectionPoint*) SMTG_OVERRIDE { return kResultOk; }
    // Both attribute names are tried; if both are present the later one, "MyCntData", overwrites
    // the first, and with neither, attribute stays empty and bytes stay empty.
    tresult PLUGIN_API notify(IMessage* message) SMTG_OVERRIDE
    {
        Received received;
        received.id = message->getMessageID();
        for (const char* attribute : {"MyProcData", "MyCntData"}) {
            const void* data = nullptr;
            uint32 size = 0;
            if (message->getAttributes()->getBinary(attribute, data, size) == kResultOk) {
                received.attribute = attribute;
                // The bytes are copied because the data belongs to the message.
                received.bytes.assign(static_cast<const unsigned char*>(data),
                                      static_cast<const unsigned char*>(data) + size);
            }
        }
        messages.push_back(received);
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE
    {
        QUERY_INTERFACE(iid, obj, FUnknown::iid, IConnectionPoint)
        QUERY_INTERFACE(iid, obj, IConnectionPoint::iid, IConnectionPoint)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

    // The id plus the one binary attribute found, by name and content.
    struct Received
    {
        std::string id;
        std::string attribute;
        std::vector<unsigned char> bytes;
    };
    std::vector<Received> messages;
};

class VST3Binding : public ::testing::Test
{
protected:
    // Both objects are initialised with the host before the handler is set and the two are
    // connected in both directions, so messages flow each way.
    void SetUp() override
    {
        host = new HostApplication();
        controller = new ZUBVST3ControllerWrapper();
        processor = new ZUBVST3EffectWrapper();
        ASSERT_EQ(controller->initialize(host), kResultOk);
        ASSERT_EQ(processor->initialize(host), kResultOk);
        controller->setComponentHandler(&handler);
        controller->connect(processor);
        processor->connect(controller);
    }

    // Teardown runs in reverse: disconnect both, terminate, then release the references created
    // with new.
    void TearDown() override
    {
        controller->disconnect(processor);
        processor->disconnect(controller);
        controller->terminate();
        processor->terminate();
        controller->release();
        processor->release();
        delete host; // the SDK's host application keeps no count
    }

    // One silent stereo block through the processor.
    void processBlock()
    {
        // A zero-filled 64-frame stereo block at 32 bits; no parameter changes, events or context
        // are set here.
        float left[64] = {}, right[64] = {}, outLeft[64] = {}, outRight[64] = {};
        float* ins[2] = {left, right};
        float* outs[2] = {outLeft, outRight};
        AudioBusBuffers input, output;
        input.numChannels = output.numChannels = 2;
        input.channelBuffers32 = ins;
        output.channelBuffers32 = outs;
        ProcessData data;
        data.symbolicSampleSize = kSample32;
        data.numSamples = 64;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &input;
        data.outputs = &output;
        // An ASSERT inside this void helper returns only from processBlock.
        ASSERT_EQ(processor->process(data), kResultOk);
    }

    // Gives direct access to the controller's preset manager, so tests can read its record and
    // undo cursors.
    ZUBPresetManager* manager() { return controller->getPresetManager(); }

    HostApplication* host = nullptr;
    ZUBVST3ControllerWrapper* controller = nullptr;
    ZUBVST3EffectWrapper* processor = nullptr;
    RecordingHandler handler;
};

TEST_F(VST3Binding, ProcessorStateEntersTheUndoHistory)
{
    ASSERT_NE(manager(), nullptr);
    // On a fresh controller the cursor equals the oldest entry, meaning the undo history is empty.
    ASSERT_EQ(manager()->undoCursor, manager()->undoOldest);
    // Nine doubles: eight parameter values and then host bypass, whose 1.0 must come out as
    // hostBypass 1; the array's raw bytes form the stream.
    double state[9] = {0.6, 0.7, 0.9, 0.1, 0.5, 0.5, 0.3, 0.0, 1.0};
    MemoryStream stream(state, sizeof state);
    ASSERT_EQ(controller->setComponentState(&stream), kResultOk);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(manager()->currentRecord->values[i], float(state[i])) << i;
    EXPECT_EQ(manager()->hostBypass, 1);
    // The moved cursor shows that the state load became an undo step, yet no edit reached the host
    // handler.
    EXPECT_NE(manager()->undoCursor, manager()->undoOldest);
    EXPECT_TRUE(handler.edits.empty());
}

TEST_F(VST3Binding, HeartbeatIsKeptAndGoesNoFurther)
{
    // The whole record is copied so it can be compared byte for byte afterwards.
    const PresetRecord before = *manager()->currentRecord;
    EXPECT_EQ(controller->setParamNormalized(kIndexProcessingHeartbeat, 0.5), kResultOk);
    EXPECT_EQ(controller->getHeartbeat(), 0.5);
    EXPECT_EQ(std::memcmp(&before, manager()->currentRecord, sizeof before), 0);
    EXPECT_EQ(manager()->undoCursor, manager()->undoOldest);
    EXPECT_TRUE(handler.edits.empty());
}

TEST_F(VST3Binding, ProductSideChangesBecomeHostEditsOnlyForHostParameters)
{
    // Goes through the base-class pointer; of the four changes, only Decay and host bypass must
    // reach the host, as begin, perform and end triples under IDs 2 and 17.
    ZUBMasterController* master = controller;
    master->setParameter(kParamDecay, 0.7);
    master->setParameter(kIndexHostBypass, 1.0);
    master->setParameter(kTagHintsFlag, 0.0);
    master->setParameter(kIndexZoom, 1.5);
    const std::vector<RecordedEdit> expected = {{'b', 2, 0},  {'p', 2, 0.7},  {'e', 2, 0},
                                                {'b', 17, 0}, {'p', 17, 1.0}, {'e', 17, 0}};
    EXPECT_EQ(handler.edits, expected);
    // The Decay change also reaches the controller's parameter and the record, stored there as a
    // float.
    EXPECT_EQ(controller->getParamNormalized(kParamDecay), 0.7);
    EXPECT_EQ(manager()->currentRecord->values[kParamDecay], 0.7f);
    EXPECT_EQ(manager()->hostBypass, 1);
}

TEST_F(VST3Binding, ValuesThatAreNotNumbersChangeNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN is refused by setParamNormalized; setParameter returns nothing, so the state checks
    // below show Mix kept at its 0.25 default.
    EXPECT_NE(controller->setParamNormalized(kParamMix, nan), kResultOk);
    controller->setParameter(kParamMix, nan);
    EXPECT_EQ(controller->getParamNormalized(kParamMix), 0.25);
    EXPECT_TRUE(handler.edits.empty());
    EXPECT_EQ(manager()->currentRecord->values[kParamMix], 0.25f);
}

TEST_F(VST3Binding, ControllerMessagesReachTheEngineWithTheNextBlock)
{
    ParameterChange change{uint32_t(kParamDecay), 0.9};
    unsigned char message[64];
    // The returned size is the message length to send; the buffer holds 64 bytes.
    const uint32_t size = buildParameterChangeMessage(&change, 1, message, sizeof message);
    ASSERT_TRUE(controller->sendMessageToProcessor(message, size));
    // Sending only queues the change; the engine takes it inside process.
    EXPECT_NE(processor->getEngine()->getRawValue(kParamDecay), 0.9); // not on this thread's call
    processBlock();
    EXPECT_EQ(processor->getEngine()->getRawValue(kParamDecay), 0.9);
}

TEST_F(VST3Binding, NoControllerMessageIsLostWhileTheHostDoesNotProcess)
{
    // An active host that is stopped calls no process: far more messages than the queue has slots
    // arrive, each moving three values. The engine ends at the newest value of each, in one block.
    constexpr int32_t kMessages = 40;
    // Odd i sets Tune, even i Detune, so Tune ends at 0.01 * 39 and Detune at 0.01 * 40; Mix ends
    // at 40 / 40 = 1.0 and Decay at 1 - 1 = 0.0.
    for (int32_t i = 1; i <= kMessages; ++i) {
        const ParameterChange changes[3] = {{uint32_t(kParamMix), i / double(kMessages)},
                                            {uint32_t(kParamDecay), 1.0 - i / double(kMessages)},
                                            {uint32_t(i % 2 ? kParamTune : kParamDetune), 0.01 * i}};
        unsigned char message[64];
        const uint32_t size = buildParameterChangeMessage(changes, 3, message, sizeof message);
        ASSERT_TRUE(controller->sendMessageToProcessor(message, size)) << i;
    }
    processBlock();
    const ZUBHarpenfoldEffect* engine = processor->getEngine();
    EXPECT_EQ(engine->getRawValue(kParamMix), 1.0);
    EXPECT_EQ(engine->getRawValue(kParamDecay), 0.0);
    EXPECT_EQ(engine->getRawValue(kParamTune), 0.01 * (kMessages - 1));
    EXPECT_EQ(engine->getRawValue(kParamDetune), 0.01 * kMessages);

    // Taken whole: a later message goes through the queue again and wins.
    const ParameterChange later{uint32_t(kParamMix), 0.3};
    unsigned char message[64];
    // A message sent after the queue was drained must still arrive and replace Mix's 1.0 with 0.3
    // on the next block.
    ASSERT_TRUE(
        controller->sendMessageToProcessor(message, buildParameterChangeMessage(&later, 1, message, 64)));
    processBlock();
    EXPECT_EQ(engine->getRawValue(kParamMix), 0.3);
}

TEST_F(VST3Binding, ControllerMessagesAreCutTo1024Bytes)
{
    RecordingPeer peer;
    // The processor is disconnected first so the controller's only peer is the recorder; 3000
    // bytes of 0x11 must arrive as one 1024-byte message while the send still returns true.
    controller->disconnect(processor);
    controller->connect(&peer);
    std::vector<unsigned char> big(3000, 0x11);
    ASSERT_TRUE(controller->sendMessageToProcessor(big.data(), uint32_t(big.size())));
    ASSERT_EQ(peer.messages.size(), 1u);
    EXPECT_EQ(peer.messages[0].id, "CntToProc");
    EXPECT_EQ(peer.messages[0].attribute, "MyCntData");
    EXPECT_EQ(peer.messages[0].bytes.size(), 1024u);
    // The peer is disconnected before it leaves scope; TearDown then disconnects the processor
    // once more.
    controller->disconnect(&peer);
}

TEST_F(VST3Binding, EngineMessagesGoToTheControllerOutsideBlocks)
{
    RecordingPeer peer;
    // The processor's side now points to the recorder, so the engine's master sends its three
    // bytes there.
    processor->disconnect(controller);
    processor->connect(&peer);
    const unsigned char bytes[3] = {7, 8, 9};
    ZUBMasterAudioProcessor* master = processor->getEngine()->getMaster();
    ASSERT_NE(master, nullptr);
    EXPECT_FALSE(master->sendMessageToController(bytes, sizeof bytes)); // false also after sending
    ASSERT_EQ(peer.messages.size(), 1u);
    EXPECT_EQ(peer.messages[0].id, "ProcToCntr");
    EXPECT_EQ(peer.messages[0].attribute, "MyProcData");
    EXPECT_EQ(peer.messages[0].bytes, std::vector<unsigned char>(bytes, bytes + 3));
    processor->disconnect(&peer);
}

TEST_F(VST3Binding, ChannelCountsFollowTheBusesFromTheStart)
{
    // Both counts start at stereo before any arrangement is set.
    EXPECT_EQ(processor->getInputChannelCount(), 2);
    EXPECT_EQ(processor->getOutputChannelCount(), 2);
    SpeakerArrangement mono = SpeakerArr::kMono;
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    ASSERT_EQ(processor->setBusArrangements(&mono, 1, &mono, 1), kResultOk);
    EXPECT_EQ(processor->getOutputChannelCount(), 1);
    // Stereo in with mono out is refused with kResultFalse, and the mono counts from the accepted
    // arrangement stay.
    ASSERT_EQ(processor->setBusArrangements(&stereo, 1, &mono, 1), kResultFalse);
    EXPECT_EQ(processor->getInputChannelCount(), 1);
    EXPECT_EQ(processor->getOutputChannelCount(), 1);
}

TEST_F(VST3Binding, TerminatedControllerAnswersWithoutItsProductObjects)
{
    // After terminate the getters return null, setParameter must reach no handler, ordinary
    // parameters fail, and the heartbeat is still accepted.
    ASSERT_EQ(controller->terminate(), kResultOk);
    EXPECT_EQ(controller->getPresetManager(), nullptr);
    EXPECT_EQ(controller->getParametersController(), nullptr);
    EXPECT_EQ(controller->getEditor(), nullptr);
    controller->setParameter(kParamMix, 0.5);
    controller->setParameter(kTagHintsFlag, 1.0);
    EXPECT_EQ(controller->setParamNormalized(kParamMix, 0.3), kResultFalse); // parameters are gone
    EXPECT_EQ(controller->setParamNormalized(kIndexProcessingHeartbeat, 0.3), kResultOk);
    EXPECT_TRUE(handler.edits.empty());
}

TEST(VST3MasterAudioEffect, TransportComesFromTheProcessContextOfTheBlock)
{
    // Built with a null argument; getTimeInfo gives null until a context is set.
    Quendra::ZUBVST3MasterAudioEffect master(nullptr);
    EXPECT_EQ(master.getTimeInfo(), nullptr);
    // Zero-initialised, so only the three state bits set here may appear, as three transport
    // flags.
    ProcessContext context = {};
    context.state =
        ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid;
    context.sampleRate = 48000.0;
    context.projectTimeSamples = 96000;
    context.systemTime = 123456789;
    context.projectTimeMusic = 4.0;
    context.barPositionMusic = 4.0;
    context.cycleStartMusic = 1.0;
    context.cycleEndMusic = 9.0;
    context.tempo = 120.0;
    context.timeSigNumerator = 3;
    context.timeSigDenominator = 4;
    context.smpteOffsetSubframes = 40;
    context.frameRate.framesPerSecond = 25;
    context.samplesToNextClock = -12;
    master.setProcessContext(&context);
    const TransportInfo* info = master.getTimeInfo();
    ASSERT_NE(info, nullptr);
    // Each field is carried over, with integer values such as projectTimeSamples turned into
    // doubles.
    EXPECT_EQ(info->samplePos, 96000.0);
    EXPECT_EQ(info->sampleRate, 48000.0);
    EXPECT_EQ(info->systemTime, 123456789.0);
    EXPECT_EQ(info->ppqPos, 4.0);
    EXPECT_EQ(info->tempo, 120.0);
    EXPECT_EQ(info->barStartPos, 4.0);
    EXPECT_EQ(info->cycleStartPos, 1.0);
    EXPECT_EQ(info->cycleEndPos, 9.0);
    EXPECT_EQ(info->timeSigNumerator, 3);
    EXPECT_EQ(info->timeSigDenominator, 4);
    EXPECT_EQ(info->smpteOffset, 40);
    EXPECT_EQ(info->frameRate, 25);
    EXPECT_EQ(info->samplesToNextClock, -12);
    EXPECT_EQ(info->flags, kTransportPlaying | kTransportTempoValid | kTransportPpqPosValid);
    // Passing null removes the context again, and getTimeInfo goes back to null.
    master.setProcessContext(nullptr);
    EXPECT_EQ(master.getTimeInfo(), nullptr);
}

} // namespace
