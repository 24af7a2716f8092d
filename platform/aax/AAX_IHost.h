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

// The host's event loop on its GUI thread, lent with a view container whose native window is an
// X11 window id: an X11 window is only drawn and hears its input while someone reads the display
// connection and runs the GUI toolkit's timers, and on Linux the host's loop does it (as VST3 hosts
// lend theirs). The loop calls the handlers back on the GUI thread; a handler may register and
// unregister handlers (itself too) from its callback. A handler or descriptor registered twice
// is refused. [GUI thread]
class AAX_IRunLoop
{
public:
    class IEventHandler
    {
    public:
        virtual ~IEventHandler() = default;
        // The descriptor fd is readable.
        virtual void OnEvent(int fd) = 0;
    };
    class ITimerHandler
    {
    public:
        virtual ~ITimerHandler() = default;
        // About every interval of the registration.
        virtual void OnTimer() = 0;
    };

    virtual ~AAX_IRunLoop() = default;
    virtual AAX_Result RegisterEventHandler(int fd, IEventHandler* handler) = 0;
    virtual AAX_Result UnregisterEventHandler(IEventHandler* handler) = 0;
    virtual AAX_Result RegisterTimer(uint32_t intervalMs, ITimerHandler* handler) = 0;
    virtual AAX_Result UnregisterTimer(ITimerHandler* handler) = 0;
};

// The host's view for a GUI object. [GUI thread]
class AAX_IViewContainer
{
public:
    virtual ~AAX_IViewContainer() = default;
    virtual int32_t GetType() = 0; // AAX_EViewContainerType
    virtual void* GetPtr() = 0;    // the native window
    // The loop that drives a window of an X11 window id (null for other types, or when the host
    // has none). It stays valid until the host has taken the container back, or deleted the GUI
    // object that holds it.
    virtual AAX_IRunLoop* GetRunLoop() = 0;
    // The plug-in's view asks for a new size (vertical first).
    virtual AAX_Result SetViewSize(const AAX_Point& size) = 0;
    // A click on the control of a parameter, for the host's own handling of it (AAX_EModifiers).
    virtual AAX_Result HandleParameterMouseDown(AAX_CParamID id, uint32_t modifiers) = 0;
};
