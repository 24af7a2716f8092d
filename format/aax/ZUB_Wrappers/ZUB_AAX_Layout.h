#pragma once

// The algorithm context and the private data blocks of one instance: the records the
// description declares, ResetFieldData fills, the process procedures read and the direct-data
// timer reaches through the host's private-data access.

#include "ZUB_AAX_MasterAudioEffectWrapper.h"

#include "ZUBHarpenfoldEffect.h"
#include "ZUBIndexSpace.h"

#include <cstddef>
#include <cstdint>
#include <new>

class AAX_IMIDINode;

// Field numbers of the algorithm context.
enum ZUB_AAX_Field : int32_t
{
    kFieldMasterBypass = 0,
    kFieldFirstParameterPort = 1, // product parameter k on port k + 1
    kFieldAudioIn = 9,
    kFieldAudioOut = 10,
    kFieldBufferLength = 11,
    kFieldSampleRate = 12,
    kFieldMeters = 13,
    kFieldMIDINode = 14,
    kFieldTransportNode = 16,
    kFieldSharedState = 17,
    kFieldLatency = 18,
    kFieldLastSampleRate = 19,
    kFieldEngine = 20,
    kFieldMessages = 21,
    kFieldSpareMessages = 22,
};

constexpr int32_t kNumMeters = 66;
constexpr int32_t kNumCustomMeters = 64;
constexpr int32_t kNumChannelSlots = 24;

// A record of pointers indexed by field number.
struct AlgorithmContext
{
    const int32_t* masterBypass;                 // 0: non-zero while the host bypasses the effect
    const float* parameterPorts[kNumParameters]; // 1..8: product parameter 0..7, 0..1
    float* const* inputs;                        // 9
    float* const* outputs;                       // 10
    const int32_t* bufferLength;                 // 11
    const float* sampleRate;                     // 12
    float* meters;                               // 13: kNumMeters values in table order
    AAX_IMIDINode* midiNode;                     // 14: not read
    void* unused15;                              // 15: not declared
    AAX_IMIDINode* transportNode;                // 16
    struct SharedStateBlock* sharedState;        // 17
    int32_t* latency;                            // 18
    float* lastSampleRate;                       // 19
    struct ZUB_AAX_EngineBlock* engine;          // 20
    struct MessageBlock* messages;               // 21
    struct MessageBlock* spareMessages;          // 22: zeroed, never used
};
static_assert(offsetof(AlgorithmContext, inputs) == kFieldAudioIn * sizeof(void*));
static_assert(offsetof(AlgorithmContext, transportNode) == kFieldTransportNode * sizeof(void*));
static_assert(offsetof(AlgorithmContext, spareMessages) == kFieldSpareMessages * sizeof(void*));

// Marker values of the private data.
constexpr float kNoValueYet = -1.666f;   // floats of field 17 and field 19 after reset
constexpr float kNoPendingValue = -1.0f; // a consumed pending value
constexpr int32_t kNoLatencyYet = -1;

// Field 17: the last port values passed to the engine (0..7), pending values (8..16; 0 or more
// waiting, negative none), and the binding's side of the engine.
// The struct is not standard-layout (the wrapper has a vtable), so offsets are fixed by the ABI
// rather than offsetof: the floats come first, at offset 0.
struct SharedStateBlock
{
    float values[kNumParameterSlots];
    ZUB_AAX_MasterAudioEffectWrapper master;
};
static_assert(sizeof(SharedStateBlock) == 1200);
constexpr uint32_t kSharedStateValuesOffset = 0;

// [not processing] Constructs the master wrapper inside field 17: transport all zero, no message.
inline void initSharedStateBlock(SharedStateBlock* block)
{
    new (&block->master) ZUB_AAX_MasterAudioEffectWrapper();
}

// Fields 21 and 22, and the controller wrapper's working copy of field 21.
struct MessageBlock
{
    unsigned char controllerToEngine[kAAXMessageBytes];
    uint64_t controllerToEngineSize; // 0 = none
    unsigned char engineToController[kAAXMessageBytes];
    uint64_t engineToControllerSize; // 0 = none
};
static_assert(offsetof(MessageBlock, controllerToEngineSize) == 1024);
static_assert(offsetof(MessageBlock, engineToControllerSize) == 2056);
static_assert(sizeof(MessageBlock) == 2064);

// Field 20: the engine, built in place. `built` holds kEngineBuilt only while an engine lives in
// `storage`; a block whose engine could not be built is never handed to the engine code.
struct ZUB_AAX_EngineBlock
{
    static constexpr uint32_t kEngineBuilt = 0x456E6721;
    uint32_t built;
    alignas(
        ZUBHarpenfoldEffect::storageAlignment()) unsigned char storage[ZUBHarpenfoldEffect::storageSize()];

    ZUBHarpenfoldEffect* engine()
    {
        return built == kEngineBuilt ? reinterpret_cast<ZUBHarpenfoldEffect*>(storage) : nullptr;
    }
};
