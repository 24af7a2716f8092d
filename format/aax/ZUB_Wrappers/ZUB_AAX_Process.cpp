/*
 * Runs each instance's audio block for the three channel layouts. For every context record it
 * copies the host transport into the master wrapper the engine reads. It then hands the engine a
 * changed sample rate, changed port values and pending slot values, and moves one message each way
 * through the message block. Next it processes, bypasses or passes the audio through, and last it
 * updates the peak and readback meters. The engine gets this instance's master wrapper before it
 * processes, so a message the engine sends during this block moves out at the next block.
 */
#include "ZUB_AAX_Process.h"

#include "ZUB_AAX_Describe.h"
#include "ZUB_AAX_Layout.h"

#include "AAX_IHost.h"

#include "ZUBValueRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace {
// Chooses the channel pointers processInstance takes: mono to mono uses slot 0 only, stereo to
// stereo both slots, and mono to stereo one input and two outputs.
enum class Layout
{
    MonoToMono,
    StereoToStereo,
    MonoToStereo,
};

// Tempo is marked valid on every call, but the musical position only for a nonzero tick count.
// Ticks scale down by 960000, so 1920000 ticks give a ppqPos of 2.0. The changed flag is set only
// when the host's playing state differs from the stored playing flag, and nothing here clears it.
void fillTransport(AAX_ITransport& transport, TransportInfo& info)
{
    double tempo = 0;
    transport.GetCurrentTempo(&tempo);
    info.tempo = tempo;
    info.flags |= kTransportTempoValid;

    int64_t samples = 0;
    transport.GetCurrentNativeSampleLocation(&samples);
    info.samplePos = double(samples);

    int64_t ticks = 0;
    transport.GetCurrentTickPosition(&ticks);
    if (ticks != 0)
        info.flags |= kTransportPpqPosValid;
    else
        info.flags &= ~kTransportPpqPosValid;
    info.ppqPos = double(float(ticks) / 960000.0f);

    bool playing = false;
    transport.IsTransportPlaying(&playing);
    if (playing != ((info.flags & kTransportPlaying) != 0)) {
        info.flags |= kTransportChanged;
        if (playing)
            info.flags |= kTransportPlaying;
        else
            info.flags &= ~kTransportPlaying;
    }
}

// Starts from the running peak it is given, so calls chain across channels and blocks; a null
// channel returns that peak unchanged.
float channelPeak(float peak, const float* samples, int32_t frames)
{
    if (!samples)
        return peak;
    for (int32_t i = 0; i < frames; ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

// Without an engine the input passes through unprocessed, as the engine's bypass would.
void passThrough(float** in, float** out, int32_t frames)
{
    if (!in[0] || !out[0] || frames <= 0)
        return;
    // With no second input, as in mono to stereo, the first input goes to both outputs.
    const float* second = in[1] ? in[1] : in[0];
    for (int32_t i = 0; i < frames; ++i) {
        const float x = in[0][i];
        const float y = second[i];
        out[0][i] = x;
        if (out[1])
            out[1][i] = y;
    }
}

void processInstance(AlgorithmContext& context, Layout layout)
{
    // If any of these record pointers is missing, the whole instance is skipped, and no output is
    // written for it.
    if (!context.bufferLength || !context.inputs || !context.outputs || !context.sharedState ||
        !context.messages || !context.engine)
        return;

    const int32_t bypass = context.masterBypass ? *context.masterBypass : 0;
    const int32_t frames = *context.bufferLength;
    SharedStateBlock& shared = *context.sharedState;
    MessageBlock& messages = *context.messages;
    ZUBHarpenfoldEffect* engine = context.engine->engine();

    float* in[kNumChannelSlots] = {};
    float* out[kNumChannelSlots] = {};
    in[0] = context.inputs[0];
    out[0] = context.outputs[0];
    if (layout == Layout::StereoToStereo)
        in[1] = context.inputs[1];
    if (layout != Layout::MonoToMono)
        out[1] = context.outputs[1];

    AAX_ITransport* transport = context.transportNode ? context.transportNode->GetTransport() : nullptr;
    if (transport)
        fillTransport(*transport, shared.master.timeInfo);

    if (engine) {
        if (context.sampleRate && context.lastSampleRate) {
            const float rate = *context.sampleRate;
            // The negated equality also counts a NaN on either side as a change.
            if (!(rate == *context.lastSampleRate)) {
                *context.lastSampleRate = rate;
                engine->setSampleRate(rate);
            }
        }
        for (int32_t k = 0; k < kNumParameters; ++k) {
            if (!kParameterPortEnabled[k] || !context.parameterPorts[k])
                continue;
            const float value = *context.parameterPorts[k];
            // An unchanged port value is skipped. A value dropped as NaN is not stored, so it is
            // looked at again in the next block.
            if (value == shared.values[k])
                continue;
            const std::optional<double> taken = dropNaNAndClamp(value);
            if (!taken)
                continue;
            shared.values[k] = value;
            engine->setParameter(uint32_t(k), *taken);
        }
        // Slots past the port parameters hold one-shot values. A non-negative value is delivered
        // once, and then the slot is marked empty.
        for (int32_t index = kNumParameters; index < kNumParameterSlots; ++index) {
            const float value = shared.values[index];
            if (value >= 0.0f) { // negative: nothing pending
                engine->setParameter(uint32_t(index), *dropNaNAndClamp(value));
                shared.values[index] = kNoPendingValue;
            }
        }
        if (context.latency)
            *context.latency = engine->getLatencySamples();
        engine->setMaster(&shared.master);

        // This runs only when there is an engine; without one, the controller's message waits. The
        // size is capped to the buffer length.
        if (messages.controllerToEngineSize != 0) {
            const uint64_t size = std::min<uint64_t>(messages.controllerToEngineSize, kAAXMessageBytes);
            engine->onControllerMessage(messages.controllerToEngine, uint32_t(size));
            messages.controllerToEngineSize = 0;
        }
    }

    // The engine's message moves out only into a free slot, so one the timer has not yet taken
    // is never overwritten; until then it waits in the master wrapper.
    if (shared.master.messageSize != 0 && messages.engineToControllerSize == 0) {
        const uint64_t size = std::min<uint64_t>(shared.master.messageSize, kAAXMessageBytes);
        messages.engineToControllerSize = size;
        std::memcpy(messages.engineToController, shared.master.message, size_t(size));
        std::memset(shared.master.message, 0, sizeof shared.master.message);
        shared.master.messageSize = 0;
    }

    if (!engine)
        passThrough(in, out, frames);
    else if (bypass != 0)
        engine->bypassFloat(in, out, frames);
    else
        engine->processFloat(in, out, frames);

    if (context.meters && frames > 0) {
        context.meters[0] = channelPeak(context.meters[0], in[0], frames);
        context.meters[1] = channelPeak(context.meters[1], out[0], frames);
        // Custom meters stop at the first -1 in the map. A readback is offset by 0.1, and the GUI
        // timer shows only values from 0.1 to 1.1, less the offset. The fallback value lies
        // outside that window, so it is not shown.
        for (int32_t i = 0; i < kNumCustomMeters && kMeterParameterMap[i] != -1; ++i) {
            double v = 0;
            if (engine && engine->getReadbackValue(uint32_t(kMeterParameterMap[i]), &v)) {
                context.meters[2 + i] = float(clampForHost(v) + 0.1);
            } else {
                context.meters[2 + i] = 1.2345679f;
            }
        }
    }
}

void processAll(void* const* first, const void* end, Layout layout)
{
    // A null first processes nothing, and null entries are skipped.
    for (void* const* at = first; at && at != end; ++at)
        if (*at)
            processInstance(*static_cast<AlgorithmContext*>(*at), layout);
}
} // namespace

void processMonoToMono(void* const* first, const void* end)
{
    processAll(first, end, Layout::MonoToMono);
}

void processStereoToStereo(void* const* first, const void* end)
{
    processAll(first, end, Layout::StereoToStereo);
}

void processMonoToStereo(void* const* first, const void* end)
{
    processAll(first, end, Layout::MonoToStereo);
}
