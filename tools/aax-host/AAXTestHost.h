#pragma once

// A small AAX host for tests and the aax-host driver: loads a plug-in bundle with dlopen, records
// the whole effect description its registration gives (with optional fault injection), and runs
// instances of its components: parameters object, direct data, GUI object, private data, packets,
// automation, transport, meters, chunks, and the views it gives the GUI object (ViewContainer),
// with the run loop it lends to an X11 view (LentRunLoop).
//
// Threads: one instance may be rendered on one thread while its direct-data timer runs on a
// second and parameters change on a third; the host serialises each private-data access with the
// instance's processing, as the stand-in's contract asks.

#include "AAX.h"
#include "AAX_Exports.h"
#include "AAX_IDescription.h"
#include "AAX_IEffect.h"
#include "AAX_IHost.h"

#include "vstgui/RunLoop.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace aaxhost {

std::string fourCCText(AAX_CTypeID id);

struct Property
{
    int32_t id = 0;
    int32_t value = 0;
};

struct PrivateDataDecl
{
    int32_t field = 0;
    int32_t size = 0;
    int32_t options = 0;
};

struct DataPortDecl
{
    int32_t field = 0;
    uint32_t packetSize = 0;
    int32_t type = 0;
};

struct MIDINodeDecl
{
    int32_t field = 0;
    int32_t type = 0;
    std::string name;
    uint32_t mask = 0;
};

struct ComponentRecord
{
    int32_t audioIn = -1;
    int32_t audioOut = -1;
    int32_t bufferLength = -1;
    int32_t sampleRate = -1;
    int32_t meters = -1;
    std::vector<AAX_CTypeID> meterIDs;
    std::vector<MIDINodeDecl> midiNodes;
    std::vector<DataPortDecl> dataPorts;
    std::vector<PrivateDataDecl> privateData;
    bool hasPropertyMap = false;
    std::vector<Property> properties;
    AAX_CProcessProc processProc = nullptr;

    int32_t property(int32_t id, int32_t fallback = -1) const;
};

struct MeterRecord
{
    AAX_CTypeID id = 0;
    std::string name;
    std::vector<Property> properties;
};

struct EffectRecord
{
    std::string identifier; // empty until AddEffect
    std::vector<std::string> names;
    std::vector<uint32_t> categories;
    std::vector<ComponentRecord> components;
    std::map<int32_t, void*> procs;
    std::vector<std::pair<int32_t, std::string>> resources;
    std::vector<MeterRecord> meters;
};

struct AssertReport
{
    std::string file;
    int32_t line = 0;
    std::string note;
    int32_t flags = 0;
};

// Fault injection for the registration: which host calls give nothing or refuse.
struct FaultPlan
{
    bool noEffectDescriptor = false;
    bool noComponentDescriptor = false;
    int32_t refuseAddComponent = -1;     // the n-th AddComponent (from 0) fails
    int32_t noComponentPropertyMap = -1; // the n-th component NewPropertyMap gives null
    int32_t noMeterPropertyMap = -1;     // the n-th effect NewPropertyMap gives null
    bool refuseAddEffect = false;
    int32_t refuseProcPtrID = -1; // AddProcPtr with this id fails
};

struct Description
{
    AAX_Result result = AAX_SUCCESS;
    bool descriptorCreated = false;
    EffectRecord effect; // what the one effect descriptor received
    bool effectAdded = false;
    std::string manufacturer;
    std::vector<std::string> packageNames;
    uint32_t packageVersion = 0;
    std::vector<AssertReport> asserts;
};

// A loaded plug-in library.
class Bundle final : public AAX_IHostServices
{
public:
    // Loads "<bundle>/Contents/x86_64-linux/<name>.so" (or a .so path), starts it and registers
    // it. Null with *error set when that fails.
    static std::unique_ptr<Bundle> load(const std::string& path, std::string* error);
    // The same for a plug-in linked into this program: its entry points by address.
    struct EntryPoints
    {
        ACFStartupProc startup = nullptr;
        ACFRegisterPluginProc registerPlugin = nullptr;
        ACFRegisterComponentProc registerComponent = nullptr;
        ACFGetClassFactoryProc getClassFactory = nullptr;
        ACFCanUnloadNowProc canUnloadNow = nullptr;
        ACFShutdownProc shutdown = nullptr;
        ACFGetSDKVersionProc getSDKVersion = nullptr;
    };
    static std::unique_ptr<Bundle> attach(const EntryPoints& entry, std::string* error);
    ~Bundle() override;

    // The registration result and description (recorded at load).
    const Description& description() const { return recorded; }
    // Registers again, recording into a fresh description with the faults of `plan`.
    Description registerWith(const FaultPlan& plan);

    AAX_Result HandleAssertFailure(const char* file, int32_t line, const char* note, int32_t flags) override;

    ACFCanUnloadNowProc canUnloadNow = nullptr;
    ACFGetSDKVersionProc getSDKVersion = nullptr;
    ACFRegisterComponentProc registerComponent = nullptr;
    ACFGetClassFactoryProc getClassFactory = nullptr;

private:
    Bundle() = default;
    void* handle = nullptr;
    ACFStartupProc startup = nullptr;
    ACFRegisterPluginProc registerPlugin = nullptr;
    ACFShutdownProc shutdown = nullptr;
    Description recorded;
    std::mutex assertLock;
    std::vector<AssertReport>* assertSink = nullptr;
    std::vector<AssertReport> lateAsserts;
};

// The entry points of a plug-in linked into the calling program (the binding's tests, the fuzz
// targets), for Bundle::attach. Only a program that links the plug-in's code may call it.
inline Bundle::EntryPoints linkedEntryPoints()
{
    Bundle::EntryPoints entry;
    entry.startup = &ACFStartup;
    entry.registerPlugin = &ACFRegisterPlugin;
    entry.registerComponent = &ACFRegisterComponent;
    entry.getClassFactory = &ACFGetClassFactory;
    entry.canUnloadNow = &ACFCanUnloadNow;
    entry.shutdown = &ACFShutdown;
    entry.getSDKVersion = &ACFGetSDKVersion;
    return entry;
}

enum class Component : int32_t
{
    Mono = 0,
    Stereo = 1,
    MonoToStereo = 2,
};

struct AutomationEvent
{
    enum Kind
    {
        Touch,
        Set,
        Release,
    } kind;
    std::string id;
    double value = 0;
};

// A run loop of the host's (the toolkit's own loops serve here) lent to a plug-in's X11 view: each
// registration of the plug-in becomes one with that loop. Refuses a handler or a descriptor
// registered twice, as hosts do. It must outlive every view it was lent with. [GUI thread]
class LentRunLoop final : public AAX_IRunLoop
{
public:
    explicit LentRunLoop(VSTGUI::IRunLoop& loop) : loop(loop) {}
    ~LentRunLoop() override;
    LentRunLoop(const LentRunLoop&) = delete;
    LentRunLoop& operator=(const LentRunLoop&) = delete;

    AAX_Result RegisterEventHandler(int fd, IEventHandler* handler) override;
    AAX_Result UnregisterEventHandler(IEventHandler* handler) override;
    AAX_Result RegisterTimer(uint32_t intervalMs, ITimerHandler* handler) override;
    AAX_Result UnregisterTimer(ITimerHandler* handler) override;

    // What the plug-in has registered now.
    size_t eventHandlerCount() const { return events.size(); }
    size_t timerCount() const { return timers.size(); }

private:
    struct Event final : VSTGUI::IRunLoop::IEventHandler
    {
        int fd;
        AAX_IRunLoop::IEventHandler* handler;
        void onEvent() override { handler->OnEvent(fd); }
    };
    struct Timer final : VSTGUI::IRunLoop::ITimerHandler
    {
        AAX_IRunLoop::ITimerHandler* handler;
        void onTimer() override { handler->OnTimer(); }
    };

    VSTGUI::IRunLoop& loop;
    std::vector<std::unique_ptr<Event>> events;
    std::vector<std::unique_ptr<Timer>> timers;
};

// A view the host gives a GUI object: its type, its native window and, for an X11 window, the
// host's loop. What the plug-in asks of it is recorded and may be watched. [GUI thread]
class ViewContainer final : public AAX_IViewContainer
{
public:
    struct MouseDown
    {
        std::string id;
        uint32_t modifiers = 0;
    };

    ViewContainer(int32_t type, void* native = nullptr, AAX_IRunLoop* runLoop = nullptr)
        : type(type), native(native), runLoop(runLoop)
    {
    }
    // An X11 view of the window id.
    static ViewContainer x11(uint32_t window, AAX_IRunLoop* runLoop)
    {
        return ViewContainer(AAX_eViewContainer_Type_X11Window, reinterpret_cast<void*>(uintptr_t(window)),
                             runLoop);
    }

    int32_t GetType() override { return type; }
    void* GetPtr() override { return native; }
    AAX_IRunLoop* GetRunLoop() override { return runLoop; }
    AAX_Result SetViewSize(const AAX_Point& size) override;
    AAX_Result HandleParameterMouseDown(AAX_CParamID id, uint32_t modifiers) override;

    std::vector<AAX_Point> sizes;
    std::vector<MouseDown> mouseDowns;
    std::function<void(const AAX_Point&)> onSize;
    std::function<void(const MouseDown&)> onMouseDown;

private:
    int32_t type;
    void* native;
    AAX_IRunLoop* runLoop;
};

struct InstanceOptions
{
    bool answerAtOnce = true; // answer set requests inside PostSetValueRequest
    bool createGUI = true;
    float sampleRate = 44100.0f;
};

// One instance of one component, with the host's controller, automation and private data. A view
// given to its GUI object (and the loop lent with it) must outlive the instance, or be taken back
// first.
class Instance final : public AAX_IController,
                       public AAX_IAutomationDelegate,
                       public AAX_IPrivateDataAccess,
                       public AAX_ITransport
{
public:
    Instance(const Bundle& bundle, Component component, const InstanceOptions& options = {});
    ~Instance() override;
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool ok() const { return parameters != nullptr && process != nullptr; }
    AAX_IEffectParameters* params() const { return parameters; }
    AAX_IEffectDirectData* direct() const { return directData; }
    AAX_IEffectGUI* gui() const { return guiObject; }
    int32_t inputChannels() const { return inChannels; }
    int32_t outputChannels() const { return outChannels; }
    // The identifiers of the parameters the plug-in made, in its order.
    std::vector<std::string> parameterIDs() const;

    // --- the host's user and automation [GUI thread]
    // The user moves a host control: touch, update (the host's report), release.
    AAX_Result userEdit(const char* id, double value);
    // Automation playback or a value set without a touch.
    AAX_Result automate(const char* id, double value,
                        AAX_EUpdateSource source = AAX_eUpdateSource_Unspecified);
    // Answers the set requests kept while answerAtOnce is off.
    void answerPendingRequests();
    bool touched(const char* id) const;
    std::vector<AutomationEvent> automationLog() const;
    void clearAutomationLog();
    // How deep host updates were nested inside plug-in calls at most.
    int32_t maxUpdateDepth() const { return deepestUpdate; }
    std::vector<std::string> guiUpdates; // identifiers the GUI object was told of

    // Called with every touch, set and release request as it comes (the log keeps them too).
    void setAutomationObserver(std::function<void(const AutomationEvent&)> observer);

    // --- the GUI object's view [GUI thread]
    // Gives the GUI object a view (null takes it back), as SetViewContainer.
    AAX_Result setView(AAX_IViewContainer* view);
    AAX_Point viewSize() const;
    // The host's periodic GUI timer.
    AAX_Result guiTimer();
    // Deletes the GUI object as a host that neither takes its view back nor uninitialises it.
    void deleteGUIWithoutTakingTheView();
    // Releases the parameters object (after the direct data, which reaches it) while the GUI object
    // and the view it holds stay, as a host that ends an instance's data model first. Processing,
    // the timer and the parameter and chunk calls do nothing afterwards.
    void releaseParametersFirst();

    // --- processing [audio thread]
    void setSampleRate(float rate) { sampleRate = rate; }
    void setTransport(bool present, double tempo = 120.0, int64_t samplePos = 0, int64_t ticks = 0,
                      bool playing = false);
    // Delivers posted packets and runs one block; in/out hold inputChannels()/outputChannels().
    void render(float* const* in, float* const* out, int32_t frames);
    // Meter values of the last block (reset to 0 before every block).
    float meter(int32_t index) const;
    // Writes a data-in port directly, as a host that posts its own values would.
    void pokePort(int32_t field, const void* data, uint32_t size);

    // --- direct data [timer thread]
    AAX_Result timerTick();
    void failNextRead(int32_t field) { failReadField.store(field); }

    // --- chunks [GUI thread]: whole records (header + data)
    std::vector<uint8_t> getChunk(AAX_CTypeID id, AAX_Result* result, int32_t roomOverride = -1);
    AAX_Result setChunk(AAX_CTypeID id, const std::vector<uint8_t>& data);
    AAX_Result setChunkRecord(AAX_CTypeID id, std::vector<uint8_t> record);
    static std::vector<uint8_t> chunkData(const std::vector<uint8_t>& record);

    // --- private data, for inspection between blocks
    void* privateData(int32_t field) const;
    uint32_t privateDataSize(int32_t field) const;
    int32_t latency() const { return signalLatency.load(); }
    // How often the plug-in asked for a meter's value.
    int32_t meterValueQueries() const { return meterQueries.load(); }

    // AAX_IController
    AAX_Result GetSignalLatency(int32_t* samples) const override;
    AAX_Result SetSignalLatency(int32_t samples) override;
    AAX_Result GetCurrentMeterValue(AAX_CTypeID meterID, float* value) const override;
    AAX_Result PostPacket(AAX_CFieldIndex port, const void* data, uint32_t size) override;
    // AAX_IAutomationDelegate
    AAX_Result RegisterParameter(AAX_CParamID id) override;
    AAX_Result PostTouchRequest(AAX_CParamID id) override;
    AAX_Result PostSetValueRequest(AAX_CParamID id, double value) override;
    AAX_Result PostReleaseRequest(AAX_CParamID id) override;
    AAX_Result GetTouchState(AAX_CParamID id, bool* touched) override;
    // AAX_IPrivateDataAccess
    AAX_Result ReadPortDirect(AAX_CFieldIndex field, uint32_t offset, uint32_t size, void* buffer) override;
    AAX_Result WritePortDirect(AAX_CFieldIndex field, uint32_t offset, uint32_t size,
                               const void* buffer) override;
    // AAX_ITransport
    AAX_Result GetCurrentTempo(double* bpm) const override;
    AAX_Result GetCurrentNativeSampleLocation(int64_t* samples) const override;
    AAX_Result GetCurrentTickPosition(int64_t* ticks) const override;
    AAX_Result IsTransportPlaying(bool* playing) const override;

private:
    struct Node final : AAX_IMIDINode
    {
        Instance* owner = nullptr;
        bool transport = false;
        AAX_ITransport* GetTransport() override;
    };
    struct Block
    {
        void* data = nullptr;
        uint32_t size = 0;
    };

    void applyUpdate(const char* id, double value, AAX_EUpdateSource source);
    void observe(const AutomationEvent& event);

    const ComponentRecord* record = nullptr;
    AAX_IEffectParameters* parameters = nullptr;
    AAX_IEffectDirectData* directData = nullptr;
    AAX_IEffectGUI* guiObject = nullptr;
    AAX_CProcessProc process = nullptr;
    InstanceOptions options;
    int32_t inChannels = 0;
    int32_t outChannels = 0;

    std::vector<void*> context;
    std::map<int32_t, Block> blocks;
    std::map<int32_t, std::vector<uint8_t>> ports; // 4-byte aligned storage through vector<uint8_t>
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    int32_t bufferLength = 0;
    float sampleRate = 44100.0f;
    float contextSampleRate = 44100.0f;
    std::vector<float> meterValues;
    std::vector<float> lastMeters;
    Node localNode;
    Node transportNode;

    bool transportPresent = false;
    double tempo = 120.0;
    int64_t samplePos = 0;
    int64_t ticks = 0;
    bool playing = false;

    mutable std::mutex processLock; // serialises processing and private-data access
    mutable std::mutex packetLock;
    std::map<int32_t, std::vector<uint8_t>> postedPackets;
    mutable std::mutex automationLock;
    std::vector<AutomationEvent> log;
    std::function<void(const AutomationEvent&)> automationObserver;
    std::map<std::string, int32_t> touchCounts;
    std::vector<std::pair<std::string, double>> heldRequests;
    int32_t updateDepth = 0;
    int32_t deepestUpdate = 0;
    std::atomic<int32_t> signalLatency{0};
    std::atomic<int32_t> failReadField{-1};
    mutable std::atomic<int32_t> meterQueries{0};
};

// Restores the instance's own 'All ' chunk (this product's) with another zoom percent, as a
// session saved at that zoom restores it; the editor opens at it.
AAX_Result restoreProductStateAtZoom(Instance& instance, int zoomPercent);

} // namespace aaxhost
