/*
 * Adapts the Harpenfold engine to the VST3 processor interface. The lifecycle calls (initialize,
 * setupProcessing, setBusArrangements, setActive) fix the bus layout and sample size, publish
 * channel counts in atomics and reset the engine. process then hands over waiting state and
 * controller messages, applies the host's parameter points, runs runBlock on bus 0 in float or
 * double, and reports read-backs and a heartbeat. setState and notify never touch the engine
 * themselves: they post into pendingState and messagesToEngine, which applyPendingChanges empties
 * at the next block or activation. master carries the host's process context only while process
 * runs, and inProcess marks that span.
 */
#include "ZUBVST3EffectWrapper.h"

#include "ZUBVST3MasterAudioEffect.h"
#include "ZUBVST3Messages.h"
#include "ZUBVST3StreamIO.h"

#include "ZUBHarpenfoldEffect.h"
#include "ZUBIndexSpace.h"
#include "ZUBValueRules.h"

#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>

namespace Quendra {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Marks a slot of values as never received; getState writes it as it is, and setState turns any
// value isNormalized rejects back into it.
constexpr double kValueNotReceived = -1.0;
// Heartbeat rise per processed block: from 0 it passes 1.0 after about a thousand blocks and falls
// back to 0, so the reported value changes with every block.
constexpr double kHeartbeatStep = 0.001;

// One speaker per set bit: a stereo arrangement (left and right bits) gives 2.
int32 channelCount(SpeakerArrangement arrangement)
{
    return static_cast<int32>(std::popcount(static_cast<uint64>(arrangement)));
}

// Picks the 32- or 64-bit channel array of a bus, so runBlock is written once for both sample
// sizes.
template <typename Sample> Sample** channelsOf(AudioBusBuffers& bus);
template <> float** channelsOf<float>(AudioBusBuffers& bus)
{
    return bus.channelBuffers32;
}
template <> double** channelsOf<double>(AudioBusBuffers& bus)
{
    return bus.channelBuffers64;
}

} // namespace

// Returns null instead of throwing when allocation fails; the cast picks the IAudioProcessor base,
// so the result converts to a single unambiguous FUnknown.
FUnknown* ZUBVST3EffectWrapper::createProcessorInstance(void* /*context*/)
{
    auto* processor = new (std::nothrow) ZUBVST3EffectWrapper();
    return processor ? static_cast<IAudioProcessor*>(processor) : nullptr;
}

ZUBVST3EffectWrapper::ZUBVST3EffectWrapper()
{
    // Defaults in force until the host calls setupProcessing.
    processSetup.maxSamplesPerBlock = 1024;
    processSetup.sampleRate = 44100.0;
    setControllerClass(kVST3ControllerClassId);
    // A null engine is kept rather than thrown on: initialize then returns kOutOfMemory, and
    // canProcessSampleSize refuses every size.
    engine = ZUBHarpenfoldEffect::create();
    if (engine)
        engine->setMaster(&master);
    resetProcessingState();
    // Every slot starts as not received, so a state saved before any value arrives stores -1 for
    // it.
    for (auto& value : values)
        value.store(kValueNotReceived, std::memory_order_relaxed);
}

ZUBVST3EffectWrapper::~ZUBVST3EffectWrapper()
{
    delete engine;
}

tresult PLUGIN_API ZUBVST3EffectWrapper::initialize(FUnknown* context)
{
    // The host's context pointer is only good inside process; clearing it here keeps getTimeInfo
    // from answering with a past block's transport.
    master.setProcessContext(nullptr);
    // The host context is only set by an earlier successful initialize.
    if (getHostContext())
        return kResultFalse;
    // Checked before the base class initializes, so nothing is set up for a processor without an
    // engine.
    if (!engine)
        return kOutOfMemory;
    const tresult result = AudioEffect::initialize(context);
    if (result != kResultOk)
        return result;
    // Both buses start stereo, which matches the count of 2 that the channel atomics hold from
    // construction.
    addAudioInput(STR16("AudioInput"), SpeakerArr::kStereo);
    addAudioOutput(STR16("AudioOutput"), SpeakerArr::kStereo);
    resetProcessingState();
    updateChannelCounts();
    return kResultOk;
}

tresult PLUGIN_API ZUBVST3EffectWrapper::setActive(TBool state)
{
    master.setProcessContext(nullptr);
    if (engine) {
        // Nothing processes now: a state restored before activation reaches the engine before
        // the reset, so its glides start settled, as they were when the state was saved.
        applyPendingChanges();
        // Uses the rate setupProcessing stored, or 44100 if it was never called; the reset after
        // it clears the engine at that rate.
        engine->setSampleRate(processSetup.sampleRate);
        engine->reset();
    }
    resetProcessingState();
    AudioEffect::setActive(state);
    return kResultOk;
}

tresult PLUGIN_API ZUBVST3EffectWrapper::setupProcessing(ProcessSetup& setup)
{
    master.setProcessContext(nullptr);
    if (engine)
        engine->reset();
    resetProcessingState();
    // Mode, block size and rate are stored even when the sample size below is refused; only
    // symbolicSampleSize then keeps its previous value.
    processSetup.processMode = setup.processMode;
    processSetup.maxSamplesPerBlock = setup.maxSamplesPerBlock;
    processSetup.sampleRate = setup.sampleRate;
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    processSetup.symbolicSampleSize = setup.symbolicSampleSize;
    return kResultOk;
}

tresult PLUGIN_API ZUBVST3EffectWrapper::canProcessSampleSize(int32 symbolicSampleSize)
{
    if (!engine)
        return kResultFalse;
    // Only 32- and 64-bit sizes are accepted, each only if the engine reports it can process it.
    if (symbolicSampleSize == kSample32)
        return engine->canProcessFloat() ? kResultTrue : kResultFalse;
    if (symbolicSampleSize == kSample64)
        return engine->canProcessDouble() ? kResultTrue : kResultFalse;
    return kResultFalse;
}

tresult PLUGIN_API ZUBVST3EffectWrapper::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                            SpeakerArrangement* outputs, int32 numOuts)
{
    if (numIns < 1 || numOuts < 1 || !inputs || !outputs)
        return kResultFalse;
    // Runs before the checks, so even a refused request forgets the last block's channel pointers.
    resetProcessingState();
    const int32 ins = channelCount(inputs[0]);
    const int32 outs = channelCount(outputs[0]);
    // Exactly one bus each way, with identical arrangements and at most kMaxBusChannels speakers:
    // stereo in with 5.1 out, or two input buses, is refused and the previous layout stays.
    if (ins > kMaxBusChannels || outs > kMaxBusChannels || numIns != 1 || numOuts != 1 ||
        inputs[0] != outputs[0])
        return kResultFalse;
    AudioBus* input = getAudioInput(0);
    AudioBus* output = getAudioOutput(0);
    if (!input || !output)
        return kResultFalse;
    input->setArrangement(inputs[0]);
    output->setArrangement(outputs[0]);
    // Publishes the new counts with release, so the acquire loads in runBlock on the audio thread
    // see them.
    updateChannelCounts();
    return kResultOk;
}

uint32 PLUGIN_API ZUBVST3EffectWrapper::getLatencySamples()
{
    if (!engine)
        return 0;
    const int32 latency = engine->getLatencySamples();
    // A negative latency from the engine is reported as none.
    return latency > 0 ? static_cast<uint32>(latency) : 0;
}

uint32 PLUGIN_API ZUBVST3EffectWrapper::getTailSamples()
{
    if (!engine)
        return 0;
    const int32 tail = engine->getTailSamples();
    // A negative tail means the effect rings on without end, which VST3 expresses as
    // kInfiniteTail; 0 and positive values pass through.
    return tail < 0 ? kInfiniteTail : static_cast<uint32>(tail);
}

void ZUBVST3EffectWrapper::resetProcessingState()
{
    // Clears the tables of both sample sizes, so neither keeps pointers into buffers of an earlier
    // block.
    for (int32 i = 0; i < kMaxBusChannels; ++i) {
        inputs32[i] = nullptr;
        outputs32[i] = nullptr;
        inputs64[i] = nullptr;
        outputs64[i] = nullptr;
    }
}

void ZUBVST3EffectWrapper::updateChannelCounts()
{
    const AudioBus* input = getAudioInput(0);
    const AudioBus* output = getAudioOutput(0);
    // A missing bus counts as 0 channels, which makes runBlock refuse every block.
    inputChannels.store(input ? channelCount(input->getArrangement()) : 0, std::memory_order_release);
    outputChannels.store(output ? channelCount(output->getArrangement()) : 0, std::memory_order_release);
}

void ZUBVST3EffectWrapper::applyPendingChanges()
{
    // Requires a non-null engine, which both callers check. Restored state values go first, then
    // what messagesToEngine holds: byte messages to onControllerMessage and index/value pairs to
    // setParameter.
    pendingState.take([this](int index, double value) { engine->setParameter(uint32(index), value); });
    messagesToEngine.drain([this](const void* data, uint32 size) { engine->onControllerMessage(data, size); },
                           [this](uint32 index, double value) { engine->setParameter(index, value); });
}

void ZUBVST3EffectWrapper::applyInputParameterChanges(IParameterChanges* changes)
{
    if (!changes)
        return;
    const int32 queues = changes->getParameterCount();
    for (int32 q = 0; q < queues; ++q) {
        IParamValueQueue* queue = changes->getParameterData(q);
        if (!queue)
            continue;
        const int32 points = queue->getPointCount();
        int32 offset = 0;
        ParamValue raw = 0.0;
        // Only the last point of each queue is used, so automation within a block reaches the
        // engine as its final value, before the block is processed.
        if (points < 1 || queue->getPoint(points - 1, offset, raw) != kResultOk)
            continue;
        // A non-finite value drops the whole queue for this block; finite values are clamped
        // before use.
        const std::optional<double> taken = dropNonFiniteAndClamp(raw);
        if (!taken)
            continue;
        const double value = *taken;
        const ParamID id = queue->getParameterId();
        // The three checks are independent: one id can set the bypass, reach the engine and be
        // recorded for getState.
        if (id == ParamID(kIndexHostBypass))
            hostBypass.store(isSwitchOn(value) ? 1 : 0, std::memory_order_release);
        if (id < ParamID(kNumParameterSlots) && engine)
            engine->setParameter(id, value);
        if (id < ParamID(kNumParameters))
            values[id].store(value, std::memory_order_release);
    }
}

template <typename Sample>
bool ZUBVST3EffectWrapper::runBlock(AudioBusBuffers& input, AudioBusBuffers& output, int32 frames,
                                    bool bypassed, Sample* (&inputTable)[kMaxBusChannels],
                                    Sample* (&outputTable)[kMaxBusChannels])
{
    Sample** inChannels = channelsOf<Sample>(input);
    Sample** outChannels = channelsOf<Sample>(output);
    // Never more pointers than the block's bus has, nor more than the accepted layout.
    int32 ins = std::min(inputChannels.load(std::memory_order_acquire), input.numChannels);
    int32 outs = std::min(outputChannels.load(std::memory_order_acquire), output.numChannels);
    // A bus without a channel array of this sample size counts as having no channels.
    if (!inChannels)
        ins = 0;
    if (!outChannels)
        outs = 0;
    ins = std::clamp(ins, 0, kMaxBusChannels);
    outs = std::clamp(outs, 0, kMaxBusChannels);
    // Entries past the used count are nulled, so the engine never sees a pointer left from an
    // earlier, wider block.
    for (int32 c = 0; c < kMaxBusChannels; ++c) {
        inputTable[c] = c < ins ? inChannels[c] : nullptr;
        outputTable[c] = c < outs ? outChannels[c] : nullptr;
    }
    // No engine, no frames or a missing first channel on either side returns false; process then
    // silences the outputs.
    if (!engine || frames <= 0 || ins < 1 || outs < 1 || !inputTable[0] || !outputTable[0])
        return false;

    // Bypass still goes through the engine, which decides how its channels are passed.
    if (bypassed) {
        if constexpr (std::is_same_v<Sample, double>)
            engine->bypassDouble(inputTable, outputTable, frames);
        else
            engine->bypassFloat(inputTable, outputTable, frames);
    } else {
        if constexpr (std::is_same_v<Sample, double>)
            engine->processDouble(inputTable, outputTable, frames);
        else
            engine->processFloat(inputTable, outputTable, frames);
    }

    // The engine reads and writes the first two channels. The others of a wider layout are
    // passed through while the host bypasses, and silent otherwise.
    const int32 engineChannels = std::min<int32>(outs, 2);
    // Runs to the bus's own channel count, not the clamped one, so channels past kMaxBusChannels
    // are handled too. With a 5.1 layout, channels 2 to 5 are copied from the input while bypassed
    // and zeroed otherwise.
    for (int32 c = engineChannels; c < output.numChannels; ++c) {
        Sample* out = outChannels ? outChannels[c] : nullptr;
        if (!out)
            continue;
        const Sample* in = bypassed && c < input.numChannels && inChannels ? inChannels[c] : nullptr;
        if (in) {
            // No copy when the host processes in place with one buffer for input and output.
            if (in != out)
                std::memmove(out, in, sizeof(Sample) * size_t(frames));
        } else {
            std::memset(out, 0, sizeof(Sample) * size_t(frames));
            // silenceFlags has 64 bits; channels past that are zeroed but cannot be flagged.
            if (c < 64)
                output.silenceFlags |= uint64(1) << c;
        }
    }
    return true;
}

void ZUBVST3EffectWrapper::silenceOutputs(ProcessData& data)
{
    if (data.numOutputs < 1 || !data.outputs || data.numSamples <= 0)
        return;
    const bool doubles = data.symbolicSampleSize == kSample64;
    for (int32 b = 0; b < data.numOutputs; ++b) {
        AudioBusBuffers& bus = data.outputs[b];
        void** channels = doubles ? reinterpret_cast<void**>(bus.channelBuffers64)
                                  : reinterpret_cast<void**>(bus.channelBuffers32);
        if (!channels || bus.numChannels <= 0)
            continue;
        // The byte count follows the block's sample size: 256 frames of doubles are 2048 bytes.
        const size_t bytes = size_t(data.numSamples) * (doubles ? sizeof(double) : sizeof(float));
        for (int32 c = 0; c < bus.numChannels; ++c)
            if (channels[c])
                std::memset(channels[c], 0, bytes);
        // Marks every channel silent: 2 channels give the mask 3, and 64 or more set all bits.
        bus.silenceFlags = bus.numChannels >= 64 ? ~uint64(0) : (uint64(1) << bus.numChannels) - 1;
    }
}

void ZUBVST3EffectWrapper::writeOutputParameterChanges(IParameterChanges* changes)
{
    // Needs a non-null engine and change list, which process checks. Each slot with a read-back
    // value gets one point at offset 0, clamped for the host.
    for (uint32 index = 0; index < uint32(kNumParameterSlots); ++index) {
        double value = 0.0;
        if (!engine->getReadbackValue(index, &value))
            continue;
        int32 queueIndex = 0;
        int32 pointIndex = 0;
        if (IParamValueQueue* queue = changes->addParameterData(index, queueIndex))
            queue->addPoint(0, clampForHost(value), pointIndex);
    }
    heartbeat += kHeartbeatStep;
    if (heartbeat > 1.0)
        heartbeat = 0.0;
    int32 queueIndex = 0;
    int32 pointIndex = 0;
    // Sent on every processed block, so the controller can tell that audio is being processed.
    if (IParamValueQueue* queue = changes->addParameterData(ParamID(kIndexProcessingHeartbeat), queueIndex))
        queue->addPoint(0, heartbeat, pointIndex);
}

tresult PLUGIN_API ZUBVST3EffectWrapper::process(ProcessData& data)
{
    // Set first so that sendMessageToController refuses for the whole block; every return path
    // clears it again.
    inProcess.store(true, std::memory_order_release);
    if (engine)
        applyPendingChanges();
    applyInputParameterChanges(data.inputParameterChanges);

    if (data.numInputs < 1 || !data.inputs) {
        // Nothing to process: the host still gets silence, not whatever its buffers held.
        silenceOutputs(data);
        inProcess.store(false, std::memory_order_release);
        return kResultOk;
    }
    // Without an output bus there is nothing to silence.
    if (data.numOutputs < 1 || !data.outputs) {
        inProcess.store(false, std::memory_order_release);
        return kResultOk;
    }
    // Set only once the block will run, so getTimeInfo answers for this block alone.
    master.setProcessContext(data.processContext);

    AudioBusBuffers& input = data.inputs[0];
    AudioBusBuffers& output = data.outputs[0];
    // Cleared before runBlock, which sets the bits of the extra channels it zeroes.
    output.silenceFlags = 0;
    const bool bypassed = hostBypass.load(std::memory_order_acquire) != 0;
    bool processed = false;
    if (data.symbolicSampleSize == kSample64)
        processed = runBlock<double>(input, output, data.numSamples, bypassed, inputs64, outputs64);
    else
        processed = runBlock<float>(input, output, data.numSamples, bypassed, inputs32, outputs32);

    // A block that was not processed reports no read-backs and no heartbeat.
    if (!processed)
        silenceOutputs(data); // an input bus without channels or buffers, no engine
    else if (engine && data.outputParameterChanges)
        writeOutputParameterChanges(data.outputParameterChanges);
    master.setProcessContext(nullptr);
    inProcess.store(false, std::memory_order_release);
    return kResultOk;
}

tresult PLUGIN_API ZUBVST3EffectWrapper::getState(IBStream* state)
{
    if (!state)
        return kResultFalse;
    // Values are written as stored, -1 included, then the bypass as 1.0 or 0.0; any failed write
    // fails the call.
    for (const auto& value : values)
        if (!writeLittleEndianDouble(state, value.load(std::memory_order_acquire)))
            return kResultFalse;
    const double bypass = hostBypass.load(std::memory_order_acquire) != 0 ? 1.0 : 0.0;
    return writeLittleEndianDouble(state, bypass) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API ZUBVST3EffectWrapper::setState(IBStream* state)
{
    // A null stream is accepted and changes nothing.
    if (!state)
        return kResultOk;
    double restored[kNumParameters];
    for (int32 i = 0; i < kNumParameters; ++i) {
        double value = kValueNotReceived;
        // A stream that ends before the last parameter fails the call, with the earlier slots of
        // values already overwritten.
        if (!readLittleEndianDouble(state, &value))
            return kResultFalse;
        // The table holds what the engine was given, or -1: a value the engine cannot take (out
        // of range, not a number) counts as never received.
        restored[i] = isNormalized(value) ? value : kValueNotReceived;
        values[i].store(restored[i], std::memory_order_release);
    }
    double bypass = 0.0;
    // A stream that ends after the parameter values restores with bypass off.
    if (!readLittleEndianDouble(state, &bypass))
        bypass = 0.0;
    hostBypass.store(std::isfinite(bypass) && isSwitchOn(bypass) ? 1 : 0, std::memory_order_release);
    // Posted only after every value is read, so a stream that is too short posts nothing; the
    // engine takes them at the next block or setActive.
    for (int32 i = 0; i < kNumParameters; ++i)
        if (restored[i] != kValueNotReceived)
            pendingState.post(i, restored[i]);
    return kResultOk;
}

tresult PLUGIN_API ZUBVST3EffectWrapper::notify(IMessage* message)
{
    if (!message)
        return kInvalidArgument;
    const void* data = nullptr;
    uint32 size = 0;
    // Any other message id goes to the base class's handling.
    if (!readMessageBytes(message, kMessageControllerToProcessor, kAttributeControllerData, &data, &size))
        return AudioEffect::notify(message);
    if (!engine)
        return kResultFalse;
    // Copies the bytes for the audio thread; a full hand-over refuses the message with
    // kResultFalse.
    return messagesToEngine.push(data, size) ? kResultOk : kResultFalse;
}

} // namespace Quendra
