/*
 * Serves the engine's requests to the host: getTimeInfo asks the effect for the host's time
 * information and copies it into one member record, and sendMessageToController passes messages to
 * the effect's queue for the product controller. Once detachEffect has cleared the effect, both
 * answer null or false.
 */
#include "ZUBVST24MasterAudioEffect.h"

#include "ZUBVST24EffectWrapper.h"

namespace {

// Every field the host can give; nothing in the product reads them yet.
constexpr int32_t kTimeInfoFilter = kVstNanosValid | kVstPpqPosValid | kVstTempoValid | kVstBarsValid |
                                    kVstCyclePosValid | kVstTimeSigValid | kVstSmpteValid | kVstClockValid;

} // namespace

const TransportInfo* ZUBVST24MasterAudioEffect::getTimeInfo()
{
    if (effect == nullptr)
        return nullptr;
    // Asks for every field the flags name; the host's flags, copied below, say which ones hold.
    const VstTimeInfo* info = effect->getTimeInfo(kTimeInfoFilter);
    if (info == nullptr)
        return nullptr;
    transport.samplePos = info->samplePos;
    transport.sampleRate = info->sampleRate;
    transport.systemTime = info->nanoSeconds;
    transport.ppqPos = info->ppqPos;
    transport.tempo = info->tempo;
    transport.barStartPos = info->barStartPos;
    transport.cycleStartPos = info->cycleStartPos;
    transport.cycleEndPos = info->cycleEndPos;
    transport.timeSigNumerator = info->timeSigNumerator;
    transport.timeSigDenominator = info->timeSigDenominator;
    transport.smpteOffset = info->smpteOffset;
    transport.frameRate = info->smpteFrameRate;
    transport.samplesToNextClock = info->samplesToNextClock;
    transport.flags = info->flags;
    // The same member record each time, so the next call overwrites what this one returned.
    return &transport;
}

bool ZUBVST24MasterAudioEffect::sendMessageToController(const void* data, uint32_t size)
{
    return effect != nullptr && effect->queueMessageToController(data, size);
}
