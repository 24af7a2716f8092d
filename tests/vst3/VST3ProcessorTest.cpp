// The processor component through the built bundle: buses, 32- and 64-bit processing against the
// engine alone, parameter queues, host bypass, heartbeat, processor state and messages.

#include "VST3PluginFixture.h"
#include "VST3TestSignals.h"

#include "ParameterChangeMessage.h"
#include "ZUBIndexSpace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace zubvst3test {
namespace {

using namespace Steinberg::Vst;

// Sample rate used by every test here except the tail test, which sets its own rates.
constexpr double kRate = 48000.0;
constexpr int32 kFrames = 512;

// Adds a bit-exact comparison between the plug-in and a ReferenceEngine that is given the same
// input, block by block.
class VST3Processor : public VST3PluginFixture
{
protected:
    // Processes `blocks` blocks of signal through the plug-in and the reference engine and
    // expects the same bits on every channel the engine writes.
    template <typename Sample>
    void expectSameAsEngine(Vst3Plugin& p, ReferenceEngine& reference, int32 channels, int32 blocks,
                            int32 firstBlock = 0)
    {
        AudioBuffers<Sample> in(channels, kFrames), out(channels, kFrames), expected(channels, kFrames);
        // fillSignal is keyed by block index, so firstBlock lets a caller continue the same signal
        // sequence; both sides keep state across blocks, so they must see the blocks in the same
        // order.
        for (int32 b = firstBlock; b < firstBlock + blocks; ++b) {
            fillSignal(in, b);
            ASSERT_EQ(p.process(in, out, kFrames), kResultOk);
            reference.process(in, expected, kFrames, channels);
            for (int32 c = 0; c < channels; ++c) {
                int32 at = -1;
                // at receives the first frame that differs, for the failure message.
                ASSERT_TRUE(sameSamples(out.channel(c), expected.channel(c), kFrames, &at))
                    << "block " << b << " channel " << c << " frame " << at;
            }
        }
    }
};

// Builds a processor state stream by laying each double down as 8 raw bytes in the given order, so
// stateOf({-1, 0}) gives 16 bytes.
std::vector<unsigned char> stateOf(std::initializer_list<double> values)
{
    std::vector<unsigned char> bytes;
    for (double v : values) {
        unsigned char raw[8];
        std::memcpy(raw, &v, 8); // the test machine is little-endian, like the format
        bytes.insert(bytes.end(), raw, raw + 8);
    }
    return bytes;
}

std::vector<double> doublesOf(const std::vector<unsigned char>& bytes)
{
    // Integer division drops a trailing partial value: 12 bytes give one double.
    std::vector<double> values(bytes.size() / 8);
    std::memcpy(values.data(), bytes.data(), values.size() * 8);
    return values;
}

// ---------------------------------------------------------------------------------------------

TEST_F(VST3Processor, AcceptsOneBusOfEqualLayoutUpToTwentyFourChannels)
{
    // Low 25 bits set, one past the 24-channel limit; channels24 sets the low 24 bits.
    const SpeakerArrangement channels25 = (SpeakerArrangement(1) << 25) - 1;
    const SpeakerArrangement channels24 = (SpeakerArrangement(1) << 24) - 1;
    struct Case
    {
        const char* name;
        std::vector<SpeakerArrangement> ins, outs;
        tresult expected;
    };
    const Case cases[] = {
        {"mono", {SpeakerArr::kMono}, {SpeakerArr::kMono}, kResultOk},
        {"stereo", {SpeakerArr::kStereo}, {SpeakerArr::kStereo}, kResultOk},
        {"5.1", {SpeakerArr::k51}, {SpeakerArr::k51}, kResultOk},
        {"24 channels", {channels24}, {channels24}, kResultOk},
        {"25 channels", {channels25}, {channels25}, kResultFalse},
        {"stereo to mono", {SpeakerArr::kStereo}, {SpeakerArr::kMono}, kResultFalse},
        {"two inputs", {SpeakerArr::kStereo, SpeakerArr::kStereo}, {SpeakerArr::kStereo}, kResultFalse},
        {"no input", {}, {SpeakerArr::kStereo}, kResultFalse},
    };
    // All cases run one after another on the same processor; each accepted case must also report
    // the requested output arrangement back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copied because setBusArrangements takes non-const pointers.
        auto ins = c.ins;
        auto outs = c.outs;
        EXPECT_EQ(plugin->processor()->setBusArrangements(ins.data(), int32(ins.size()), outs.data(),
                                                          int32(outs.size())),
                  c.expected);
        if (c.expected == kResultOk) {
            SpeakerArrangement arrangement = 0;
            EXPECT_EQ(plugin->processor()->getBusArrangement(kOutput, 0, arrangement), kResultTrue);
            EXPECT_EQ(arrangement, c.outs[0]);
        }
    }
}

TEST_F(VST3Processor, RefusedLayoutKeepsTheLastOneAndItsChannels)
{
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    SpeakerArrangement mono = SpeakerArr::kMono;
    // Stereo is accepted first, then stereo in and mono out is refused; the refusal must leave
    // stereo in place and processing two channels must still match the engine.
    ASSERT_EQ(plugin->processor()->setBusArrangements(&stereo, 1, &stereo, 1), kResultOk);
    ASSERT_EQ(plugin->processor()->setBusArrangements(&stereo, 1, &mono, 1), kResultFalse);
    SpeakerArrangement arrangement = 0;
    ASSERT_EQ(plugin->processor()->getBusArrangement(kOutput, 0, arrangement), kResultTrue);
    EXPECT_EQ(arrangement, SpeakerArr::kStereo);

    ASSERT_TRUE(plugin->start(kRate, kFrames, kSample32, 0));
    ReferenceEngine reference(kRate);
    expectSameAsEngine<float>(*plugin, reference, 2, 2);
}

// setBusArrangements is never called here, so this checks the processor's own default layout.
TEST_F(VST3Processor, WritesBothOutputsWhenTheHostNeverNegotiates)
{
    ASSERT_TRUE(plugin->start(kRate, kFrames, kSample32, 0));
    ReferenceEngine reference(kRate);
    AudioBuffers<float> in(2, kFrames), out(2, kFrames), expected(2, kFrames);
    fillSignal(in, 0);
    // Prefilled with 7 so that an output channel the processor never writes is detected; channel 1
    // is the one a mono-only default would leave alone.
    out.fill(7.0f);
    ASSERT_EQ(plugin->process(in, out, kFrames), kResultOk);
    reference.process(in, expected, kFrames, 2);
    EXPECT_TRUE(sameSamples(out.channel(1), expected.channel(1), kFrames));
    EXPECT_NE(out.channel(1)[0], 7.0f);
}

struct Layout
{
    int32 sampleSize;
    SpeakerArrangement arrangement;
    int32 channels;
};

class VST3ProcessorLayouts : public VST3Processor, public ::testing::WithParamInterface<Layout>
{
};

// Parameter changes of a block: only the last point of each queue counts, from the first sample.
TEST_P(VST3ProcessorLayouts, ProcessesLikeTheEngineWithTheLastPointOfEachQueue)
{
    // Each layout pairs a sample size with a speaker arrangement and its channel count.
    const Layout layout = GetParam();
    ASSERT_TRUE(plugin->start(kRate, kFrames, layout.sampleSize, layout.arrangement));
    ReferenceEngine reference(kRate);

    // Generic lambda: the type of the argument decides whether float or double buffers are used.
    auto run = [&](auto sample) {
        using Sample = decltype(sample);
        AudioBuffers<Sample> in(layout.channels, kFrames), out(layout.channels, kFrames),
            expected(layout.channels, kFrames);
        ParameterChanges changes;
        for (int32 b = 0; b < 6; ++b) {
            // Cleared every block, so blocks without changes pass an empty queue and the reference
            // gets an empty list.
            changes.clear();
            std::vector<std::pair<uint32_t, double>> applied;
            if (b == 1) {
                // Two points on decay: only the last one, value 0.9 at frame 300, counts; mix
                // takes 0.8 even though its point sits at frame 100.
                changes.add(kParamDecay, 0, 0.3);
                changes.add(kParamDecay, 300, 0.9); // the one that counts
                changes.add(kParamMix, 100, 0.8);
                applied = {{kParamDecay, 0.9}, {kParamMix, 0.8}};
            } else if (b == 3) {
                // A point at frame 511, the last frame of the block, still acts from frame 0, just
                // as the reference applies it before the whole block.
                changes.add(kParamTune, 511, 0.75);
                changes.add(kParamTranspose, 0, 0.625);
                changes.add(kParamOutput, 7, 0.4);
                applied = {{kParamTune, 0.75}, {kParamTranspose, 0.625}, {kParamOutput, 0.4}};
            }
            fillSignal(in, b);
            ASSERT_EQ(plugin->process(in, out, kFrames, &changes), kResultOk);
            // The reference takes the values before processing the whole block, which models the
            // rule that they act from the first sample.
            reference.set(applied);
            reference.process(in, expected, kFrames, layout.channels);
            for (int32 c = 0; c < layout.channels; ++c) {
                int32 at = -1;
                ASSERT_TRUE(sameSamples(out.channel(c), expected.channel(c), kFrames, &at))
                    << "block " << b << " channel " << c << " frame " << at;
            }
        }
    };
    if (layout.sampleSize == kSample64)
        run(double());
    else
        run(float());
}

// Every combination of 32 or 64 bits with mono or stereo.
INSTANTIATE_TEST_SUITE_P(Layouts, VST3ProcessorLayouts,
                         ::testing::Values(Layout{kSample32, SpeakerArr::kStereo, 2},
                                           Layout{kSample64, SpeakerArr::kStereo, 2},
                                           Layout{kSample32, SpeakerArr::kMono, 1},
                                           Layout{kSample64, SpeakerArr::kMono, 1}));

TEST_F(VST3Processor, HostBypassCopiesTheInputAndTheStringsRingOnAfterIt)
{
    ASSERT_TRUE(plugin->start(kRate, kFrames, kSample64, SpeakerArr::kStereo));
    ReferenceEngine reference(kRate);
    AudioBuffers<double> in(2, kFrames), out(2, kFrames), expected(2, kFrames);
    ParameterChanges changes;
    // Per-block bypass state: the value set in block 1 carries through block 2 without a new
    // point, and the change in block 3 ends it.
    const bool bypassed[] = {false, true, true, false, false};
    for (int32 b = 0; b < 5; ++b) {
        changes.clear();
        if (b == 1)
            changes.add(kIndexHostBypass, 0, 1.0);
        if (b == 3)
            changes.add(kIndexHostBypass, 0, 0.0);
        fillSignal(in, b);
        ASSERT_EQ(plugin->process(in, out, kFrames, &changes), kResultOk);
        // The reference is told the bypass state as well, so its strings keep their state through
        // the bypassed blocks and block 3 onward must still match it.
        reference.process(in, expected, kFrames, 2, bypassed[b]);
        for (int32 c = 0; c < 2; ++c) {
            EXPECT_TRUE(sameSamples(out.channel(c), expected.channel(c), kFrames)) << "block " << b;
            if (bypassed[b]) {
                EXPECT_TRUE(sameSamples(out.channel(c), in.channel(c), kFrames)) << "block " << b;
            }
        }
    }
}

TEST_F(VST3Processor, ChannelsBeyondTheFirstTwoAreSilentOrPassedThroughInBypass)
{
    ASSERT_TRUE(plugin->start(kRate, kFrames, kSample32, SpeakerArr::k51));
    ReferenceEngine reference(kRate);
    // The 5.1 block is compared against a two-channel reference run, which relies on fillSignal
    // producing the same first two channels for a six-channel and a two-channel buffer.
    AudioBuffers<float> in(6, kFrames), out(6, kFrames), expected(2, kFrames), stereoIn(2, kFrames);
    fillSignal(in, 0);
    fillSignal(stereoIn, 0);
    // Prefilled with 0.5 so that channels 2 to 5 must actually be written with zeros.
    out.fill(0.5f);
    ASSERT_EQ(plugin->process(in, out, kFrames), kResultOk);
    reference.process(stereoIn, expected, kFrames, 2);
    for (int32 c = 0; c < 2; ++c)
        EXPECT_TRUE(sameSamples(out.channel(c), expected.channel(c), kFrames));
    const std::vector<float> zeros(kFrames, 0.0f);
    for (int32 c = 2; c < 6; ++c)
        EXPECT_TRUE(sameSamples(out.channel(c), zeros.data(), kFrames)) << c;

    ParameterChanges bypass;
    // In bypass all six channels, the silent ones included, must be copies of the input.
    bypass.add(kIndexHostBypass, 0, 1.0);
    fillSignal(in, 1);
    ASSERT_EQ(plugin->process(in, out, kFrames, &bypass), kResultOk);
    for (int32 c = 0; c < 6; ++c)
        EXPECT_TRUE(sameSamples(out.channel(c), in.channel(c), kFrames)) << c;
}

TEST_F(VST3Processor, MarksTheSilentChannelsOfAWideLayout)
{
    ASSERT_TRUE(plugin->start(kRate, kFrames, kSample32, SpeakerArr::k51));
    AudioBuffers<float> in(6, kFrames), out(6, kFrames);
    fillSignal(in, 0);
    // A raw ProcessData is built so the test can read the silenceFlags the processor writes back.
    ProcessData data;
    data.symbolicSampleSize = kSample32;
    data.numSamples = kFrames;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &in.bus();
    data.outputs = &out.bus();
    // Every bit is preset, so the processed channels 0 and 1 must have their bits cleared, not
    // merely the others set.
    data.outputs->silenceFlags = ~uint64(0);
    ASSERT_EQ(plugin->processor()->process(data), kResultOk);
    EXPECT_EQ(data.outputs->silenceFlags, uint64(0x3C)); // channels 2..5
}

TEST_F(VST3Processor, NeverUsesMoreChannelPointersThanTheBlockHas)
{
    // The host announced 5.1 but hands a block with two channels: only those two are touched.
    ASSERT_TRUE(plugin->start(kRate, kFrames, kSample32, SpeakerArr::k51));
    ReferenceEngine reference(kRate);
    // Buffers with only two channels, although 5.1 was announced.
    expectSameAsEngine<float>(*plugin, reference, 2, 2);
}

TEST_F(VST3Processor, ValuesThatAreNotNumbersAreDroppedAndOthersKeptWithinRange)
{
    ASSERT_TRUE(plugin->start(kRate, kFrames, kSample32, SpeakerArr::kStereo));
    ReferenceEngine reference(kRate);
    AudioBuffers<float> in(2, kFrames), out(2, kFrames), expected(2, kFrames);
    ParameterChanges changes;
    // The NaN for decay and for bypass must be dropped, damp at -0.5 is clamped to 0, and output
    // at 3.0 is clamped to 1.
    changes.add(kParamMix, 0, 1.0);
    changes.add(kParamDecay, 0, std::numeric_limits<double>::quiet_NaN());
    changes.add(kParamDamp, 0, -0.5);
    changes.add(kParamOutput, 0, 3.0);
    changes.add(kIndexHostBypass, 0, std::numeric_limits<double>::quiet_NaN());
    for (int32 b = 0; b < 3; ++b) {
        fillSignal(in, b);
        // The changes go only into block 0; the later blocks get no queue, so the clamped values
        // must persist.
        ASSERT_EQ(plugin->process(in, out, kFrames, b == 0 ? &changes : nullptr), kResultOk);
        if (b == 0)
            reference.set({{kParamMix, 1.0}, {kParamDamp, 0.0}, {kParamOutput, 1.0}});
        reference.process(in, expected, kFrames, 2);
        for (int32 c = 0; c < 2; ++c) {
            ASSERT_TRUE(sameSamples(out.channel(c), expected.channel(c), kFrames)) << b;
            for (int32 i = 0; i < kFrames; ++i)
                ASSERT_TRUE(std::isfinite(out.channel(c)[i]));
        }
    }
    MemoryStream state;
    ASSERT_EQ(plugin->component()->getState(&state), kResultOk);
    const auto values = doublesOf(bytesOf(state));
    // Nine values: the eight parameters, then bypass at index 8.
    ASSERT_EQ(values.size(), 9u);
    EXPECT_EQ(values[kParamOutput], 1.0);
    EXPECT_EQ(values[kParamMix], 1.0);
    // -1 marks a parameter that never received a value, so the dropped NaN left decay unreceived.
    EXPECT_EQ(values[kParamDecay], -1.0);
    EXPECT_EQ(values[kParamDamp], 0.0);
    EXPECT_EQ(values[8], 0.0);
}

TEST_F(VST3Processor, HeartbeatAdvancesPerBlockAndWrapsAfterAThousand)
{
    // 64-frame blocks: each counted block adds 0.001 to the heartbeat sent on the output queue, so
    // block 1 gives 0.001, block 999 gives 0.999, block 1000 wraps to 0 and block 1001 gives
    // 0.001.
    ASSERT_TRUE(plugin->start(kRate, 64, kSample32, SpeakerArr::kStereo));
    AudioBuffers<float> in(2, 64), out(2, 64);
    ParameterChanges outChanges;
    ParamValue beat = -1.0;
    // Because the loop's first block reports 0.001, this call without an output queue does not
    // advance the count.
    ASSERT_EQ(plugin->process(in, out, 64, nullptr, nullptr), kResultOk); // no output queue: no beat
    for (int32 block = 1; block <= 1001; ++block) {
        outChanges.clear();
        ASSERT_EQ(plugin->process(in, out, 64, nullptr, &outChanges), kResultOk);
        ASSERT_TRUE(outChanges.lastValue(kIndexProcessingHeartbeat, &beat)) << block;
        // Only the heartbeat queue may appear on the output.
        EXPECT_EQ(outChanges.getParameterCount(), 1) << "read-back values are none";
        if (block == 1) {
            EXPECT_DOUBLE_EQ(beat, 0.001);
        }
        if (block == 999) {
            // A tolerance, so rounding in 0.999 does not fail the test.
            EXPECT_NEAR(beat, 0.999, 1e-9);
        }
    }
    // The thousand-and-first step passed 1 and started again.
    EXPECT_DOUBLE_EQ(beat, 0.001);
}

TEST_F(VST3Processor, HeartbeatOfTheThousandthBlockIsZero)
{
    // Exactly 1000 blocks, so the last heartbeat must be exactly 0.0, not a value close to 1.
    ASSERT_TRUE(plugin->start(kRate, 16, kSample32, SpeakerArr::kStereo));
    AudioBuffers<float> in(2, 16), out(2, 16);
    ParameterChanges outChanges;
    ParamValue beat = -1.0;
    for (int32 block = 1; block <= 1000; ++block) {
        outChanges.clear();
        ASSERT_EQ(plugin->process(in, out, 16, nullptr, &outChanges), kResultOk);
    }
    ASSERT_TRUE(outChanges.lastValue(kIndexProcessingHeartbeat, &beat));
    EXPECT_EQ(beat, 0.0);
}

TEST_F(VST3Processor, BlocksWithoutAudioTakeParametersButAreNotCounted)
{
    ASSERT_TRUE(plugin->start(kRate, kFrames, kSample32, SpeakerArr::kStereo));
    ParameterChanges changes;
    changes.add(kParamMix, 0, 0.75);
    ParameterChanges outChanges;
    // A ProcessData with zero samples and no buses at all: its parameter change must still be
    // taken, as the state below shows, but no heartbeat may be reported.
    ProcessData data;
    data.symbolicSampleSize = kSample32;
    data.numSamples = 0;
    data.inputParameterChanges = &changes;
    data.outputParameterChanges = &outChanges;
    ASSERT_EQ(plugin->processor()->process(data), kResultOk); // no buses at all
    EXPECT_EQ(outChanges.getParameterCount(), 0);

    AudioBuffers<float> in(2, kFrames), out(2, kFrames);
    // The helper with a frame count of 0 must be treated the same way.
    ASSERT_EQ(plugin->process(in, out, 0, nullptr, &outChanges), kResultOk); // flush: no frames
    EXPECT_EQ(outChanges.getParameterCount(), 0);

    MemoryStream state;
    ASSERT_EQ(plugin->component()->getState(&state), kResultOk);
    EXPECT_EQ(doublesOf(bytesOf(state))[kParamMix], 0.75);
}

// A block the host hands over without usable input: the outputs hold silence and say so, instead
// of whatever the host's buffers held before.
template <typename Sample> void expectSilenceWithoutInput(Vst3Plugin& plugin)
{
    // The four ways a host can hand over input that cannot be used.
    enum class Input
    {
        NoBus,
        NoChannels,
        NoBuffers,
        NoFirstChannel,
    };
    for (Input kind : {Input::NoBus, Input::NoChannels, Input::NoBuffers, Input::NoFirstChannel}) {
        SCOPED_TRACE(int(kind));
        AudioBuffers<Sample> in(2, kFrames), out(2, kFrames);
        fillSignal(in, 0);
        // Prefilled with 7 so that stale host data left in the outputs is caught.
        out.fill(Sample(7));
        AudioBusBuffers& input = in.bus();
        // First channel pointer null, second one valid.
        Sample* onlySecond[2] = {nullptr, in.channel(1)};
        ProcessData data;
        data.symbolicSampleSize = std::is_same_v<Sample, double> ? kSample64 : kSample32;
        data.numSamples = kFrames;
        data.numInputs = 1;
        data.inputs = &input;
        data.numOutputs = 1;
        data.outputs = &out.bus();
        // Cleared so that the value of 3 checked below, the bits of channels 0 and 1, must come
        // from the processor.
        data.outputs->silenceFlags = 0;
        switch (kind) {
        case Input::NoBus:
            data.numInputs = 0;
            data.inputs = nullptr;
            break;
        case Input::NoChannels:
            input.numChannels = 0;
            break;
        case Input::NoBuffers:
            input.channelBuffers32 = nullptr;
            input.channelBuffers64 = nullptr;
            break;
        case Input::NoFirstChannel:
            if constexpr (std::is_same_v<Sample, double>)
                input.channelBuffers64 = onlySecond;
            else
                input.channelBuffers32 = onlySecond;
            break;
        }
        ASSERT_EQ(plugin.processor()->process(data), kResultOk);
        for (int32 c = 0; c < 2; ++c)
            for (int32 i = 0; i < kFrames; ++i)
                ASSERT_EQ(out.channel(c)[i], Sample(0)) << "channel " << c << " frame " << i;
        EXPECT_EQ(data.outputs->silenceFlags, 3u);
    }
}

TEST_F(VST3Processor, BlocksWithoutUsableInputGiveSilentOutputs)
{
    ASSERT_TRUE(plugin->start(kRate, kFrames, kSample32, SpeakerArr::kStereo));
    expectSilenceWithoutInput<float>(*plugin);
    // Stopped before restarting with 64-bit samples, so the second start sets up a new activation.
    plugin->stop();
    ASSERT_TRUE(plugin->start(kRate, kFrames, kSample64, SpeakerArr::kStereo));
    expectSilenceWithoutInput<double>(*plugin);
}

TEST_F(VST3Processor, ActivationSetsTheSampleRateForTheTail)
{
    struct Case
    {
        double rate;
        uint32 tail;
    };
    // The tail is 960000 samples at 96 kHz and 441000 at 44.1 kHz, but 22.05 kHz also gives
    // 441000, so the tail does not scale with the rate at every rate; the latency is always 0.
    for (const Case c : {Case{96000.0, 960000u}, Case{22050.0, 441000u}, Case{44100.0, 441000u}}) {
        ASSERT_TRUE(plugin->start(c.rate, kFrames, kSample32, SpeakerArr::kStereo));
        EXPECT_EQ(plugin->processor()->getTailSamples(), c.tail) << c.rate;
        EXPECT_EQ(plugin->processor()->getLatencySamples(), 0u);
        plugin->stop();
    }
}

TEST_F(VST3Processor, SampleSizes)
{
    EXPECT_EQ(plugin->processor()->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(plugin->processor()->canProcessSampleSize(kSample64), kResultTrue);
    EXPECT_EQ(plugin->processor()->canProcessSampleSize(7), kResultFalse);
    // A setup naming the unsupported sample size 7 must be refused, just as canProcessSampleSize
    // refuses it.
    ProcessSetup setup{kRealtime, 7, kFrames, kRate};
    EXPECT_EQ(plugin->processor()->setupProcessing(setup), kResultFalse);
}

TEST_F(VST3Processor, SecondInitializeIsRefused)
{
    Vst::IComponent* component = plugin->component();
    // The refused second initialize must leave the bus layout unchanged: one input and one output
    // bus, with a two-channel input that is active by default.
    EXPECT_EQ(component->initialize(nullptr), kResultFalse);
    EXPECT_EQ(component->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(component->getBusCount(kAudio, kOutput), 1);
    BusInfo info;
    ASSERT_EQ(component->getBusInfo(kAudio, kInput, 0, info), kResultTrue);
    EXPECT_EQ(info.channelCount, 2);
    EXPECT_EQ(info.flags & BusInfo::kDefaultActive, uint32(BusInfo::kDefaultActive));
    std::string name;
    // Narrows the UTF-16 bus name code unit by code unit.
    for (int i = 0; info.name[i]; ++i)
        name += char(info.name[i]);
    EXPECT_EQ(name, "AudioInput");
}

// ---------------------------------------------------------------------------------------------
// Processor state

TEST_F(VST3Processor, FreshStateIsEightUnreceivedValuesAndBypassOff)
{
    MemoryStream state;
    ASSERT_EQ(plugin->component()->getState(&state), kResultOk);
    // A fresh state is 72 bytes, eight unreceived parameters followed by bypass off; asking for
    // the state with no stream fails.
    EXPECT_EQ(bytesOf(state), stateOf({-1, -1, -1, -1, -1, -1, -1, -1, 0}));
    EXPECT_EQ(plugin->component()->getState(nullptr), kResultFalse);
}

// Parameters are set through a block, then both states are saved and restored into a second
// instance; the re-saved component state must be byte-identical.
TEST_F(VST3Processor, RestoredStateGivesASecondInstanceTheSameSound)
{
    ASSERT_TRUE(plugin->start(kRate, kFrames, kSample32, SpeakerArr::kStereo));
    AudioBuffers<float> in(2, kFrames), out(2, kFrames), out2(2, kFrames);
    ParameterChanges changes;
    changes.add(kParamMix, 0, 0.9);
    changes.add(kParamDecay, 0, 0.95);
    changes.add(kParamDetune, 0, 0.4);
    changes.add(kParamTranspose, 0, 0.25);
    fillSignal(in, 0);
    ASSERT_EQ(plugin->process(in, out, kFrames, &changes), kResultOk);

    MemoryStream componentState, controllerState;
    // The component and the controller state are saved together and restored together.
    ASSERT_TRUE(plugin->saveState(componentState, controllerState));
    auto second = newPlugin();
    ASSERT_TRUE(second);
    ASSERT_TRUE(second->restoreState(componentState, controllerState));

    plugin->stop(); // both start from silent strings
    ASSERT_TRUE(plugin->start(kRate, kFrames, kSample32, SpeakerArr::kStereo));
    ASSERT_TRUE(second->start(kRate, kFrames, kSample32, SpeakerArr::kStereo));
    for (int32 b = 1; b < 5; ++b) {
        fillSignal(in, b);
        ASSERT_EQ(plugin->process(in, out, kFrames), kResultOk);
        ASSERT_EQ(second->process(in, out2, kFrames), kResultOk);
        for (int32 c = 0; c < 2; ++c)
            ASSERT_TRUE(sameSamples(out.channel(c), out2.channel(c), kFrames)) << b;
    }
    MemoryStream again;
    ASSERT_EQ(second->component()->getState(&again), kResultOk);
    EXPECT_EQ(bytesOf(again), bytesOf(componentState));
}

TEST_F(VST3Processor, RestoredValuesReachTheEngineBeforeTheBlocksOwnChanges)
{
    ASSERT_TRUE(plugin->start(kRate, kFrames, kSample32, SpeakerArr::kStereo));
    // Nine values: eight parameters and the bypass flag last.
    auto bytes = stateOf({0.5, 0.9, 0.8, 0.25, 0.5, 0.5, 0.0, 0.0, 0.0});
    MemoryStream state(bytes.data(), TSize(bytes.size()));
    ASSERT_EQ(plugin->component()->setState(&state), kResultOk);
    ParameterChanges changes;
    changes.add(kParamMix, 0, 0.3); // automation of the same block wins
    ReferenceEngine reference(kRate);
    // Order matters: the restored values come first, and the final pair stands for the block's mix
    // change, which wins.
    reference.set(
        {{0, 0.5}, {1, 0.9}, {2, 0.8}, {3, 0.25}, {4, 0.5}, {5, 0.5}, {6, 0.0}, {7, 0.0}, {1, 0.3}});
    AudioBuffers<float> in(2, kFrames), out(2, kFrames), expected(2, kFrames);
    fillSignal(in, 0);
    ASSERT_EQ(plugin->process(in, out, kFrames, &changes), kResultOk);
    reference.process(in, expected, kFrames, 2);
    for (int32 c = 0; c < 2; ++c)
        EXPECT_TRUE(sameSamples(out.channel(c), expected.channel(c), kFrames));
}

TEST_F(VST3Processor, DamagedStatesHaveADefinedOutcome)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
        tresult result;
        std::vector<double> stored; // what getState gives afterwards
        bool applied;               // whether the engine got the values
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto full = stateOf({0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.0, 1.0});
    auto eight = stateOf({0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.0});
    // Five whole values followed by 4 bytes, so the sixth read gets half a double and fails; the
    // five values read before it stay stored, the rest stay unreceived, and nothing reaches the
    // engine.
    auto fiveAndAHalf = stateOf({0.1, 0.2, 0.3, 0.4, 0.5});
    fiveAndAHalf.insert(fiveAndAHalf.end(), 4, 0);
    // The cases show that a missing ninth value defaults bypass to 0 and is accepted, while values
    // out of range or NaN in a state become unreceived (-1) rather than clamped.
    const Case cases[] = {
        {"complete", full, kResultOk, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.0, 1.0}, true},
        {"no ninth value", eight, kResultOk, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.0, 0.0}, true},
        {"sixth read fails", fiveAndAHalf, kResultFalse, {0.1, 0.2, 0.3, 0.4, 0.5, -1, -1, -1, 0.0}, false},
        {"empty", {}, kResultFalse, {-1, -1, -1, -1, -1, -1, -1, -1, 0.0}, false},
        {"out of range and NaN",
         stateOf({5.0, nan, -0.5, 0.4, 0.5, 0.6, 0.7, 0.0, nan}),
         kResultOk,
         {-1, -1, -1, 0.4, 0.5, 0.6, 0.7, 0.0, 0.0},
         true},
        {"fresh",
         stateOf({-1, -1, -1, -1, -1, -1, -1, -1, 0}),
         kResultOk,
         {-1, -1, -1, -1, -1, -1, -1, -1, 0.0},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new instance per case, so no case inherits state from the one before.
        auto p = newPlugin();
        ASSERT_TRUE(p);
        ASSERT_TRUE(p->start(kRate, kFrames, kSample32, SpeakerArr::kStereo));
        auto bytes = c.bytes;
        MemoryStream state(bytes.data(), TSize(bytes.size()));
        EXPECT_EQ(p->component()->setState(&state), c.result);
        MemoryStream saved;
        ASSERT_EQ(p->component()->getState(&saved), kResultOk);
        const auto stored = doublesOf(bytesOf(saved));
        EXPECT_EQ(stored, c.stored);

        ReferenceEngine reference(kRate);
        // Only the non-negative stored values are given to the reference, and bypass counts as on
        // from 0.5 up.
        if (c.applied)
            for (uint32_t i = 0; i < 8; ++i)
                if (c.stored[i] >= 0.0)
                    reference.engine().setParameter(i, c.stored[i]);
        AudioBuffers<float> in(2, kFrames), out(2, kFrames), expected(2, kFrames);
        fillSignal(in, 0);
        ASSERT_EQ(p->process(in, out, kFrames), kResultOk);
        reference.process(in, expected, kFrames, 2, c.stored[8] >= 0.5);
        for (int32 ch = 0; ch < 2; ++ch)
            EXPECT_TRUE(sameSamples(out.channel(ch), expected.channel(ch), kFrames));
    }
    // Unlike getState, setState accepts a null stream and still reports success.
    EXPECT_EQ(plugin->component()->setState(nullptr), kResultOk);
}

// ---------------------------------------------------------------------------------------------
// Messages from the controller side

TEST_F(VST3Processor, ControllerMessagesReachTheEngineAtTheNextBlock)
{
    ASSERT_TRUE(plugin->start(kRate, kFrames, kSample32, SpeakerArr::kStereo));
    unsigned char message[2000] = {};
    ParameterChange records[63];
    // 63 records alternate between mix (every third index) and decay; the last two are overwritten
    // so the final values are mix 0.95 and decay 0.85.
    for (int32 i = 0; i < 63; ++i)
        records[i] = {uint32_t(i % 3 == 0 ? kParamMix : kParamDecay), 0.01 * i};
    records[61] = {uint32_t(kParamMix), 0.95};
    records[62] = {uint32_t(kParamDecay), 0.85};
    // The encoded message takes 1018 bytes of the zeroed 2000-byte buffer.
    ASSERT_EQ(buildParameterChangeMessage(records, 63, message, sizeof message), 1018u);
    // 2000 bytes announced: the message is cut to its first 1024 bytes on the way.
    ASSERT_EQ(plugin->sendToComponent("CntToProc", "MyCntData", message, sizeof message), kResultOk);

    ReferenceEngine reference(kRate);
    // The reference is fed the same first 1024 bytes that reach the processor.
    reference.engine().onControllerMessage(message, 1024);
    AudioBuffers<float> in(2, kFrames), out(2, kFrames), expected(2, kFrames);
    fillSignal(in, 0);
    // The message takes effect in the first block processed after it arrives.
    ASSERT_EQ(plugin->process(in, out, kFrames), kResultOk);
    reference.process(in, expected, kFrames, 2);
    for (int32 c = 0; c < 2; ++c)
        EXPECT_TRUE(sameSamples(out.channel(c), expected.channel(c), kFrames));
}

TEST_F(VST3Processor, OtherMessagesAreNotTakenForTheEngine)
{
    const unsigned char bytes[16] = {};
    // A wrong attribute ID and a wrong message ID must each be refused.
    EXPECT_NE(plugin->sendToComponent("CntToProc", "Other", bytes, sizeof bytes), kResultOk);
    EXPECT_NE(plugin->sendToComponent("Other", "MyCntData", bytes, sizeof bytes), kResultOk);
    EXPECT_EQ(plugin->component()->getState(nullptr), kResultFalse);
}

} // namespace
} // namespace zubvst3test
