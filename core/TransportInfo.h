#pragma once

#include <cstddef>
#include <cstdint>

// The host's transport for the current block, in the field order of the VST 2.4 time
// information record. Owned by the binding's ZUBMasterAudioProcessor; valid until the next block.
struct TransportInfo
{
    double samplePos = 0;     // first sample of the block, in samples since song start
    double sampleRate = 0;    // Hz
    double systemTime = 0;    // nanoseconds
    double ppqPos = 0;        // musical position in quarter notes
    double tempo = 0;         // beats per minute
    double barStartPos = 0;   // last bar start, quarter notes
    double cycleStartPos = 0; // loop start, quarter notes
    double cycleEndPos = 0;   // loop end, quarter notes
    int32_t timeSigNumerator = 0;
    int32_t timeSigDenominator = 0;
    int32_t smpteOffset = 0;        // subframes
    int32_t frameRate = 0;          // SMPTE frame rate as the binding receives it
    int32_t samplesToNextClock = 0; // to the next MIDI clock
    int32_t flags = 0;              // TransportFlags
};

enum TransportFlags : int32_t
{
    kTransportChanged = 1,
    kTransportPlaying = 2,
    kTransportCycleActive = 4,
    kTransportRecording = 8,
    kTransportSystemTimeValid = 256,
    kTransportPpqPosValid = 512,
    kTransportTempoValid = 1024,
    kTransportBarsValid = 2048,
    kTransportCyclePosValid = 4096,
    kTransportTimeSigValid = 8192,
    kTransportSmpteValid = 16384,
    kTransportClockValid = 32768,
};

static_assert(sizeof(TransportInfo) == 88);
static_assert(offsetof(TransportInfo, cycleEndPos) == 56);
static_assert(offsetof(TransportInfo, timeSigNumerator) == 64);
static_assert(offsetof(TransportInfo, samplesToNextClock) == 80);
static_assert(offsetof(TransportInfo, flags) == 84);
