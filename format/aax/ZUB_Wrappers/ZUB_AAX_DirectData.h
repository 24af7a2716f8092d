#pragma once

// The direct-data object of one instance: on the host's timer it moves the engine's latency to
// the host, pending values of indexes 8..16 into private data field 17, and messages between the
// controller wrapper and field 21.
//
// The timer writes only what it hands over (single pending floats; the controller-to-engine
// slot while it is free, with the waiting message or zeros; the engine-to-controller slot,
// cleared after taking its message) and never writes back a whole block it read earlier, so
// nothing the process procedure changed in between is lost.

#include "ZUBIndexSpace.h"

#include "AAX_CEffectDirectData.h"

class ZUB_AAX_DirectData final : public AAX_CEffectDirectData
{
public:
    // Procedure 5 of the description; null when memory is short.
    static AAX_IEffectDirectData* create();

    ZUB_AAX_DirectData();

    // The latency last read from field 18 (-1 before the first read).
    int32_t lastLatency() const { return latency; }

protected:
    // [host timer thread]
    AAX_Result TimerWakeup_PrivateDataAccess(AAX_IPrivateDataAccess* access) override;

private:
    double pendingValues[kNumParameterSlots];
    int32_t latency = -1;
};
