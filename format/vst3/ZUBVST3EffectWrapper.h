#pragma once

// The VST3 processor component: owns the engine and the binding's ZUBMasterAudioProcessor,
// takes the host's parameter queues, runs the engine or its bypass copies on one input and one
// output bus of equal layout, reports the "Processing" heartbeat, keeps the processor state of
// nine doubles and carries messages between controller and engine.
//
// Threads: process runs on the host's audio thread; initialize, setActive, setupProcessing and
// setBusArrangements on the UI thread while the host does not process; getState and setState on
// the UI thread at any time; notify on the host's message thread. State values and controller
// messages reach the engine through lock-free hand-overs taken at the start of the next block.

#include "ZUBVST3Ids.h"
#include "ZUBVST3MasterAudioEffect.h"
#include "ZUBVST3MessagesToEngine.h"
#include "ZUBVST3PendingValues.h"

#include "Vst3AudioEffect.h"

#include "ZUBIndexSpace.h"

#include <atomic>

class ZUBHarpenfoldEffect;

namespace Quendra {

class ZUBVST3EffectWrapper : public Steinberg::Vst::AudioEffect
{
public:
    // [UI thread] What the factory calls: a new processor with one reference.
    static Steinberg::FUnknown* createProcessorInstance(void* context);

    ZUBVST3EffectWrapper();
    ~ZUBVST3EffectWrapper() override;

    // [UI thread] Adds the stereo buses "AudioInput" and "AudioOutput"; a second call, or a
    // processor whose engine could not be made, is refused.
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) SMTG_OVERRIDE;
    // [UI thread, not processing] Hands waiting state values and messages to the engine, sets
    // its sample rate and resets it.
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) SMTG_OVERRIDE;
    // [UI thread, not processing]
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) SMTG_OVERRIDE;
    // [UI thread, not processing] One input and one output bus of the same layout, at most 24
    // channels.
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) SMTG_OVERRIDE;
    Steinberg::uint32 PLUGIN_API getLatencySamples() SMTG_OVERRIDE;
    Steinberg::uint32 PLUGIN_API getTailSamples() SMTG_OVERRIDE;
    // [audio thread]
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) SMTG_OVERRIDE;
    // [UI thread] The 72-byte processor state.
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) SMTG_OVERRIDE;
    // [message thread] "CntToProc" messages for the engine.
    Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) SMTG_OVERRIDE;

    // [any thread] Whether a block is being processed right now.
    bool isProcessingBlock() const { return inProcess.load(std::memory_order_acquire); }

    // For tests, on the thread that processes (or while nothing processes).
    ZUBHarpenfoldEffect* getEngine() const { return engine; }
    Steinberg::int32 getInputChannelCount() const { return inputChannels.load(std::memory_order_acquire); }
    Steinberg::int32 getOutputChannelCount() const { return outputChannels.load(std::memory_order_acquire); }
    double getHeartbeat() const { return heartbeat; }

    OBJ_METHODS(ZUBVST3EffectWrapper, AudioEffect)

private:
    // [UI thread, not processing] Forgets the channel pointers of the last block.
    void resetProcessingState();
    // [UI thread, not processing] Channel counts follow the buses' arrangements.
    void updateChannelCounts();
    // [audio thread, or UI thread while not processing] Hands restored state values and waiting
    // messages to the engine.
    void applyPendingChanges();
    // [audio thread]
    void applyInputParameterChanges(Steinberg::Vst::IParameterChanges* changes);
    // [audio thread] Runs the engine on the block's buses; false when there was nothing to
    // process (no engine, no frames, no first input or output channel).
    template <typename Sample>
    bool runBlock(Steinberg::Vst::AudioBusBuffers& input, Steinberg::Vst::AudioBusBuffers& output,
                  Steinberg::int32 frames, bool bypassed, Sample* (&inputTable)[kMaxBusChannels],
                  Sample* (&outputTable)[kMaxBusChannels]);
    // [audio thread] Silence in every channel of every output bus, with its silence flags: what a
    // block that cannot be processed hands back.
    static void silenceOutputs(Steinberg::Vst::ProcessData& data);
    // [audio thread] Read-back values and the heartbeat.
    void writeOutputParameterChanges(Steinberg::Vst::IParameterChanges* changes);

    // Last value received for each of parameters 0..7; -1 until one arrives. Written by the
    // audio thread and setState, read by getState.
    std::atomic<double> values[kNumParameters];
    ZUBHarpenfoldEffect* engine = nullptr;
    ZUBVST3MasterAudioEffect master{this};
    std::atomic<Steinberg::int32> hostBypass{0};
    double heartbeat = 0.0; // audio thread
    std::atomic<Steinberg::int32> inputChannels{2};
    std::atomic<Steinberg::int32> outputChannels{2};
    std::atomic<bool> inProcess{false};

    // Channel pointers handed to the engine; entries beyond a block's channels stay null.
    float* inputs32[kMaxBusChannels] = {};
    float* outputs32[kMaxBusChannels] = {};
    double* inputs64[kMaxBusChannels] = {};
    double* outputs64[kMaxBusChannels] = {};

    ZUBVST3PendingValues<kNumParameters> pendingState; // UI thread -> audio thread
    ZUBVST3MessagesToEngine messagesToEngine;          // message thread -> audio thread
};

} // namespace Quendra
