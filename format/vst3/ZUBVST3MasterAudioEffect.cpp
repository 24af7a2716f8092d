/*
 * Serves the engine's requests for host transport and controller messaging. The wrapper sets
 * processContext around each block; getTimeInfo converts it into the member transport, and
 * sendMessageToController sends through the wrapper only outside a block.
 */
#include "ZUBVST3MasterAudioEffect.h"

#include "ZUBVST3EffectWrapper.h"
#include "ZUBVST3Ids.h"
#include "ZUBVST3Messages.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"

namespace Quendra {

using namespace Steinberg;
using namespace Steinberg::Vst;

ZUBVST3MasterAudioEffect::ZUBVST3MasterAudioEffect(ZUBVST3EffectWrapper* processor_) : processor(processor_)
{
}

const TransportInfo* ZUBVST3MasterAudioEffect::getTimeInfo()
{
    // The returned pointer is the member transport, overwritten by each call; frameRate drops any
    // fractional part, and flags copy the host's state bits.
    const ProcessContext* context = processContext;
    if (!context)
        return nullptr;
    transport.samplePos = static_cast<double>(context->projectTimeSamples);
    transport.sampleRate = context->sampleRate;
    transport.systemTime = static_cast<double>(context->systemTime);
    transport.ppqPos = context->projectTimeMusic;
    transport.tempo = context->tempo;
    transport.barStartPos = context->barPositionMusic;
    transport.cycleStartPos = context->cycleStartMusic;
    transport.cycleEndPos = context->cycleEndMusic;
    transport.timeSigNumerator = context->timeSigNumerator;
    transport.timeSigDenominator = context->timeSigDenominator;
    transport.smpteOffset = context->smpteOffsetSubframes;
    transport.frameRate = static_cast<int32_t>(context->frameRate.framesPerSecond);
    transport.samplesToNextClock = context->samplesToNextClock;
    transport.flags = static_cast<int32_t>(context->state);
    return &transport;
}

bool ZUBVST3MasterAudioEffect::sendMessageToController(const void* data, uint32_t size)
{
    // isProcessingBlock reads the wrapper's inProcess flag, which stays set for the whole of
    // process.
    if (processor && !processor->isProcessingBlock())
        sendMessageBytes(*processor, kMessageProcessorToController, kAttributeProcessorData, data, size);
    return false;
}

void ZUBVST3MasterAudioEffect::setProcessContext(ProcessContext* context)
{
    processContext = context;
}

} // namespace Quendra
