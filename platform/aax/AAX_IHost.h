#pragma once

// What a host offers a plug-in instance: host services, the per-instance controller, the
// automation delegate, direct access to private data, the transport and the view container.
// A host implements them; the plug-in side reaches them through these interfaces only.

#include "AAX.h"

// Process-wide services handed to the library's entry points.
class AAX_IHostServices
{
public:
    virtual ~AAX_IHostServices() = default;
    // [any thread] An assertion of the plug-in failed; flags AAX_EAssertFlags.
    virtual AAX_Result HandleAssertFailure(const char* file, int32_t line, const char* note,
                                           int32_t flags) = 0;
};

// The host's side of one instance.
class AAX_IController
{
public:
    virtual ~AAX_IController() = default;
    // [non-real-time threads] The latency the host compensates for, in samples.
    virtual AAX_Result GetSignalLatency(int32_t* samples) const = 0;
    virtual AAX_Result SetSignalLatency(int32_t samples) = 0;
    // [non-real-time threads] The value the host shows for a meter of the description.
    virtual AAX_Result GetCurrentMeterValue(AAX_CTypeID meterID, float* value) const = 0;
    // [non-real-time threads] Posts a packet for a data-in port; the host delivers it to the
    // port's context field before a later block.
    virtual AAX_Result PostPacket(AAX_CFieldIndex port, const void* data, uint32_t size) = 0;
};

// The host's automation of one instance's parameters. A set request is answered by the host with
// AAX_IEffectParameters::UpdateParameterNormalizedValue, at once or later.
class AAX_IAutomationDelegate
{
public:
    virtual ~AAX_IAutomationDelegate() = default;
    // [non-real-time threads]
    virtual AAX_Result RegisterParameter(AAX_CParamID id) = 0;
    virtual AAX_Result PostTouchRequest(AAX_CParamID id) = 0;
    virtual AAX_Result PostSetValueRequest(AAX_CParamID id, double normalizedValue) = 0;
    virtual AAX_Result PostReleaseRequest(AAX_CParamID id) = 0;
    virtual AAX_Result GetTouchState(AAX_CParamID id, bool* touched) = 0;
};

// Direct access to one instance's private data, handed to the direct-data timer. A host never
// runs an access call while the instance's process procedure runs; each call is whole.
class AAX_IPrivateDataAccess
{
public:
    virtual ~AAX_IPrivateDataAccess() = default;
    virtual AAX_Result ReadPortDirect(AAX_CFieldIndex field, uint32_t offset, uint32_t size,
                                      void* buffer) = 0;
    virtual AAX_Result WritePortDirect(AAX_CFieldIndex field, uint32_t offset, uint32_t size,
                                       const void* buffer) = 0;
};

// The host transport as a process procedure sees it. [real-time thread]
class AAX_ITransport
{
public:
    virtual ~AAX_ITransport() = default;
    virtual AAX_Result GetCurrentTempo(double* bpm) const = 0;
    virtual AAX_Result GetCurrentNativeSampleLocation(int64_t* samples) const = 0;
    virtual AAX_Result GetCurrentTickPosition(int64_t* ticks) const = 0; // 960000 per quarter note
    virtual AAX_Result IsTransportPlaying(bool* playing) const = 0;
};

// What a MIDI node field of the algorithm context points to. [real-time thread]
class AAX_IMIDINode
{
public:
    virtual ~AAX_IMIDINode() = default;
    // The transport of a transport node; null for other nodes or when the host has none.
    virtual AAX_ITransport* GetTransport() = 0;
};

// The host's view for a GUI object. [GUI thread]
class AAX_IViewContainer
{
public:
    virtual ~AAX_IViewContainer() = default;
    virtual int32_t GetType() = 0; // 1 or 3: a native window; others are not supported
    virtual void* GetPtr() = 0;    // the native window
    virtual AAX_Result SetViewSize(const AAX_Point& size) = 0;
    virtual AAX_Result HandleParameterMouseDown(AAX_CParamID id, uint32_t modifiers) = 0;
};
