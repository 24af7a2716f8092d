/*
 * Loads a plug-in shared library, resolves its seven entry points and records everything its
 * register function declares, using fake collection, effect, component and property-map objects.
 * An Instance then builds the host-side context block for one recorded component and creates the
 * plug-in's parameters, direct-data and GUI objects. After that it drives processing, parameter
 * updates, chunks, GUI calls and automation requests through that context. Bundle routes plug-in
 * asserts into a sink guarded by assertLock. Instance uses three locks: processLock serialises
 * render with meter reads and port access, packetLock guards posted packets, and automationLock
 * guards the touch, log and held-request state.
 */
#include "AAXTestHost.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace aaxhost {

// Builds the text from the most significant byte down and turns each non-printable byte into '?';
// for example, 0x41424300 becomes "ABC?".
std::string fourCCText(AAX_CTypeID id)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((id >> shift) & 0xFF);
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

// Returns the first property with a matching id, so if an id was added twice the earlier value
// wins; returns fallback when the id is absent.
int32_t ComponentRecord::property(int32_t id, int32_t fallback) const
{
    for (const Property& p : properties)
        if (p.id == id)
            return p.value;
    return fallback;
}

namespace {
// Keeps every AddProperty call in call order, duplicates included, and always succeeds. Each map
// is owned by RecordingRegistration::maps, so the pointer given to the plug-in stays valid for the
// whole registration.
class RecordingPropertyMap final : public AAX_IPropertyMap
{
public:
    AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) override
    {
        properties.push_back({property, value});
        return AAX_SUCCESS;
    }
    std::vector<Property> properties;
};

class RecordingRegistration;

// Each Add call writes into `current`. The four single-field adders overwrite their slot,
// AddMeters replaces the meter list, and MIDI nodes, data ports and private data are appended.
// AddComponent later moves the result into the effect.
class RecordingComponent final : public AAX_IComponentDescriptor
{
public:
    explicit RecordingComponent(RecordingRegistration& owner) : registration(owner) {}
    AAX_Result AddAudioIn(AAX_CFieldIndex field) override { return set(current.audioIn, field); }
    AAX_Result AddAudioOut(AAX_CFieldIndex field) override { return set(current.audioOut, field); }
    AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) override
    {
        return set(current.bufferLength, field);
    }
    AAX_Result AddSampleRate(AAX_CFieldIndex field) override { return set(current.sampleRate, field); }
    AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* ids, uint32_t count) override
    {
        current.meters = field;
        current.meterIDs.assign(ids, ids + count);
        return AAX_SUCCESS;
    }
    AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name,
                           uint32_t mask) override
    {
        current.midiNodes.push_back({field, type, name ? name : "", mask});
        return AAX_SUCCESS;
    }
    AAX_Result AddDataInPort(AAX_CFieldIndex field, uint32_t packetSize, AAX_EDataInPortType type) override
    {
        current.dataPorts.push_back({field, packetSize, type});
        return AAX_SUCCESS;
    }
    AAX_Result AddPrivateData(AAX_CFieldIndex field, int32_t size, int32_t options) override
    {
        current.privateData.push_back({field, size, options});
        return AAX_SUCCESS;
    }
    AAX_IPropertyMap* NewPropertyMap() override;
    // The property list is copied at this moment, so properties added to the map afterwards are
    // not seen. The cast assumes the map came from this host's NewPropertyMap. The proc is
    // recorded even when it is null, and in that case the call still reports failure.
    AAX_Result AddProcessProc_Native(AAX_CProcessProc proc, AAX_IPropertyMap* properties, void*, void*,
                                     int32_t* outID) override
    {
        current.processProc = proc;
        if (properties) {
            current.hasPropertyMap = true;
            current.properties = static_cast<RecordingPropertyMap*>(properties)->properties;
        }
        if (outID)
            *outID = 0;
        return proc ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;
    }

    ComponentRecord current;

private:
    // Shared by the four single-field adders; a later call for the same slot overwrites the
    // earlier field.
    static AAX_Result set(int32_t& slot, int32_t field)
    {
        slot = field;
        return AAX_SUCCESS;
    }
    RecordingRegistration& registration;
};

// Collects names, categories, components, procs, resources and meters into `record`. The
// identifier is written later by the collection's AddEffect.
class RecordingEffect final : public AAX_IEffectDescriptor
{
public:
    explicit RecordingEffect(RecordingRegistration& owner) : registration(owner) {}
    AAX_IComponentDescriptor* NewComponentDescriptor() override;
    AAX_Result AddName(const char* name) override
    {
        record.names.emplace_back(name ? name : "");
        return AAX_SUCCESS;
    }
    AAX_Result AddCategory(uint32_t category) override
    {
        record.categories.push_back(category);
        return AAX_SUCCESS;
    }
    AAX_Result AddComponent(AAX_IComponentDescriptor* component) override;
    AAX_Result AddProcPtr(void* proc, AAX_EProcPtrID id) override;
    AAX_Result AddResourceInfo(AAX_EResourceType type, const char* name) override
    {
        record.resources.emplace_back(type, name ? name : "");
        return AAX_SUCCESS;
    }
    AAX_IPropertyMap* NewPropertyMap() override;
    // As with components, the meter's properties are copied when it is described, not when the map
    // is later changed.
    AAX_Result AddMeterDescription(AAX_CTypeID id, const char* name, AAX_IPropertyMap* properties) override
    {
        MeterRecord meter{id, name ? name : "", {}};
        if (properties)
            meter.properties = static_cast<RecordingPropertyMap*>(properties)->properties;
        record.meters.push_back(std::move(meter));
        return AAX_SUCCESS;
    }

    EffectRecord record;

private:
    RecordingRegistration& registration;
};

// The collection handed to the plug-in's register function. It owns every effect, component and
// map it creates, so the raw pointers it hands out stay valid until finish. The FaultPlan makes
// chosen calls fail: its flags refuse a whole kind of call, and its numbers are compared with
// per-kind call counters so that only the Nth call (counting from 0) fails.
class RecordingRegistration final : public AAX_ICollection
{
public:
    explicit RecordingRegistration(const FaultPlan& faults) : plan(faults) {}
    AAX_IEffectDescriptor* NewDescriptor() override
    {
        if (plan.noEffectDescriptor)
            return nullptr;
        effects.push_back(std::make_unique<RecordingEffect>(*this));
        out.descriptorCreated = true;
        return effects.back().get();
    }
    // The identifier is stored in the effect's own record; finish copies that record afterwards,
    // so AddEffect itself copies nothing.
    AAX_Result AddEffect(const char* id, AAX_IEffectDescriptor* effect) override
    {
        if (plan.refuseAddEffect || !effect)
            return AAX_ERROR_NULL_OBJECT;
        static_cast<RecordingEffect*>(effect)->record.identifier = id ? id : "";
        out.effectAdded = true;
        return AAX_SUCCESS;
    }
    AAX_Result SetManufacturerName(const char* name) override
    {
        out.manufacturer = name ? name : "";
        return AAX_SUCCESS;
    }
    AAX_Result AddPackageName(const char* name) override
    {
        out.packageNames.emplace_back(name ? name : "");
        return AAX_SUCCESS;
    }
    AAX_Result SetPackageVersion(uint32_t version) override
    {
        out.packageVersion = version;
        return AAX_SUCCESS;
    }

    // Only the first descriptor created is reported, whether or not it was passed to AddEffect;
    // any further effects are dropped.
    Description finish()
    {
        if (!effects.empty())
            out.effect = effects.front()->record;
        return out;
    }

    FaultPlan plan;
    Description out;
    // Each counter counts calls of its kind across the whole registration. For example,
    // noComponentPropertyMap = 1 makes the second component map request return null while the
    // first and third succeed.
    int32_t componentMaps = 0;
    int32_t effectMaps = 0;
    int32_t addComponentCalls = 0;
    std::vector<std::unique_ptr<RecordingEffect>> effects;
    std::vector<std::unique_ptr<RecordingComponent>> components;
    std::vector<std::unique_ptr<RecordingPropertyMap>> maps;
};

// The post-increment compares the count from before this call, so a plan value of 0 makes the very
// first request fail.
AAX_IPropertyMap* RecordingComponent::NewPropertyMap()
{
    if (registration.componentMaps++ == registration.plan.noComponentPropertyMap)
        return nullptr;
    registration.maps.push_back(std::make_unique<RecordingPropertyMap>());
    return registration.maps.back().get();
}

AAX_IComponentDescriptor* RecordingEffect::NewComponentDescriptor()
{
    if (registration.plan.noComponentDescriptor)
        return nullptr;
    registration.components.push_back(std::make_unique<RecordingComponent>(registration));
    return registration.components.back().get();
}

AAX_Result RecordingEffect::AddComponent(AAX_IComponentDescriptor* component)
{
    if (!component)
        return AAX_ERROR_NULL_OBJECT;
    auto* recording = static_cast<RecordingComponent*>(component);
    // This host takes a copy and clears the descriptor, so it can be filled again.
    const ComponentRecord taken = recording->current;
    recording->current = ComponentRecord{};
    // The refusal is checked after the descriptor was cleared, so a refused component's fields are
    // discarded rather than kept for a retry.
    if (registration.addComponentCalls++ == registration.plan.refuseAddComponent)
        return AAX_ERROR_NULL_OBJECT;
    record.components.push_back(taken);
    return AAX_SUCCESS;
}

// The plan's refuseProcPtrID refuses that id outright. A second accepted call with the same id
// overwrites the earlier pointer.
AAX_Result RecordingEffect::AddProcPtr(void* proc, AAX_EProcPtrID id)
{
    if (id == registration.plan.refuseProcPtrID || !proc)
        return AAX_ERROR_NULL_OBJECT;
    record.procs[id] = proc;
    return AAX_SUCCESS;
}

AAX_IPropertyMap* RecordingEffect::NewPropertyMap()
{
    if (registration.effectMaps++ == registration.plan.noMeterPropertyMap)
        return nullptr;
    registration.maps.push_back(std::make_unique<RecordingPropertyMap>());
    return registration.maps.back().get();
}

// Returns null for a name the library does not export; attach rejects the bundle if any entry
// point is null.
template <typename T> T symbol(void* handle, const char* name)
{
    return reinterpret_cast<T>(dlsym(handle, name));
}
} // namespace

// Accepts either a path ending in ".so" or a bundle directory. For a directory, the library name
// is the directory's last component without its extension; for example, "/p/Foo.bundle" becomes
// "/p/Foo.bundle/Contents/x86_64-linux/Foo.so".
std::unique_ptr<Bundle> Bundle::load(const std::string& path, std::string* error)
{
    std::string library = path;
    if (library.size() < 3 || library.compare(library.size() - 3, 3, ".so") != 0) {
        std::string name = path;
        while (!name.empty() && name.back() == '/')
            name.pop_back();
        // With no '/' in the name, find_last_of returns npos and npos + 1 wraps to 0, so the whole
        // name is kept.
        name = name.substr(name.find_last_of('/') + 1);
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos)
            name = name.substr(0, dot);
        library = path + "/Contents/x86_64-linux/" + name + ".so";
    }
    // RTLD_NOW makes unresolved symbols fail here rather than at the first call, and RTLD_LOCAL
    // keeps the library's symbols out of the global namespace.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error)
            *error = std::string("cannot load ") + library + ": " + dlerror();
        return nullptr;
    }
    EntryPoints entry;
    entry.startup = symbol<ACFStartupProc>(handle, "ACFStartup");
    entry.registerPlugin = symbol<ACFRegisterPluginProc>(handle, "ACFRegisterPlugin");
    entry.registerComponent = symbol<ACFRegisterComponentProc>(handle, "ACFRegisterComponent");
    entry.getClassFactory = symbol<ACFGetClassFactoryProc>(handle, "ACFGetClassFactory");
    entry.canUnloadNow = symbol<ACFCanUnloadNowProc>(handle, "ACFCanUnloadNow");
    entry.shutdown = symbol<ACFShutdownProc>(handle, "ACFShutdown");
    entry.getSDKVersion = symbol<ACFGetSDKVersionProc>(handle, "ACFGetSDKVersion");
    auto bundle = attach(entry, error);
    if (!bundle) {
        dlclose(handle);
        if (error)
            *error += " (" + library + ")";
        return nullptr;
    }
    // The handle is set only after attach succeeds. A failed attach destroys its Bundle, which may
    // call shutdown, while the library is still mapped; load then closes the handle exactly once.
    bundle->handle = handle;
    return bundle;
}

// Takes entry points from any source, not only dlopen. The Bundle itself is passed as the host
// context to startup. A registration with the default FaultPlan is then stored as `recorded`, and
// its result is kept in the description rather than checked here.
std::unique_ptr<Bundle> Bundle::attach(const EntryPoints& entry, std::string* error)
{
    std::unique_ptr<Bundle> bundle(new Bundle());
    bundle->startup = entry.startup;
    bundle->registerPlugin = entry.registerPlugin;
    bundle->registerComponent = entry.registerComponent;
    bundle->getClassFactory = entry.getClassFactory;
    bundle->canUnloadNow = entry.canUnloadNow;
    bundle->shutdown = entry.shutdown;
    bundle->getSDKVersion = entry.getSDKVersion;
    if (!bundle->startup || !bundle->registerPlugin || !bundle->registerComponent ||
        !bundle->getClassFactory || !bundle->canUnloadNow || !bundle->shutdown || !bundle->getSDKVersion) {
        if (error)
            *error = "missing entry point";
        return nullptr;
    }
    if (const AAX_Result started = bundle->startup(bundle.get()); started != AAX_SUCCESS) {
        if (error)
            *error = "ACFStartup failed: " + std::to_string(started);
        return nullptr;
    }
    bundle->recorded = bundle->registerWith({});
    return bundle;
}

// shutdown lives inside the library, so it has to run before dlclose unmaps that code.
Bundle::~Bundle()
{
    if (shutdown)
        shutdown(this);
    if (handle)
        dlclose(handle);
}

// Can be called again with a different FaultPlan; each run builds fresh recording objects.
// assertSink points at the local list only while registerPlugin runs and is cleared before that
// list goes out of scope. Asserts raised at other times land in lateAsserts.
Description Bundle::registerWith(const FaultPlan& plan)
{
    RecordingRegistration registration(plan);
    std::vector<AssertReport> reports;
    {
        std::lock_guard<std::mutex> guard(assertLock);
        assertSink = &reports;
    }
    const AAX_Result result = registerPlugin(this, &registration);
    {
        std::lock_guard<std::mutex> guard(assertLock);
        assertSink = nullptr;
    }
    Description description = registration.finish();
    description.result = result;
    description.asserts = std::move(reports);
    return description;
}

// Takes the same lock as registerWith, so an assert raised on another thread cannot race with the
// sink being swapped. Null strings are stored as empty, and the call always reports success.
AAX_Result Bundle::HandleAssertFailure(const char* file, int32_t line, const char* note, int32_t flags)
{
    std::lock_guard<std::mutex> guard(assertLock);
    AssertReport report{file ? file : "", line, note ? note : "", flags};
    (assertSink ? *assertSink : lateAsserts).push_back(std::move(report));
    return AAX_SUCCESS;
}

// ---------------------------------------------------------------------------------------------

LentRunLoop::~LentRunLoop()
{
    // A plug-in that left something registered: the host's loop must not call into it later.
    for (auto& e : events)
        loop.unregisterEventHandler(e.get());
    for (auto& t : timers)
        loop.unregisterTimer(t.get());
}

// Rejects a null handler, and any handler or fd already registered through this wrapper. The Event
// wrapper is owned by `events`, and its address is what the loop sees. If the loop refuses the
// registration, the wrapper is dropped and nothing is recorded.
AAX_Result LentRunLoop::RegisterEventHandler(int fd, IEventHandler* handler)
{
    if (!handler || std::any_of(events.begin(), events.end(),
                                [&](const auto& e) { return e->handler == handler || e->fd == fd; }))
        return AAX_ERROR_DUPLICATE_ID;
    auto event = std::make_unique<Event>();
    event->fd = fd;
    event->handler = handler;
    if (!loop.registerEventHandler(fd, event.get()))
        return AAX_ERROR_INVALID_ARGUMENT;
    events.push_back(std::move(event));
    return AAX_SUCCESS;
}

// Looks up the registration by handler only; an unknown handler gives an invalid-argument result.
AAX_Result LentRunLoop::UnregisterEventHandler(IEventHandler* handler)
{
    const auto it =
        std::find_if(events.begin(), events.end(), [&](const auto& e) { return e->handler == handler; });
    if (it == events.end())
        return AAX_ERROR_INVALID_ARGUMENT;
    loop.unregisterEventHandler(it->get());
    events.erase(it);
    return AAX_SUCCESS;
}

// Duplicates are detected by handler only, so two different handlers may share an interval.
AAX_Result LentRunLoop::RegisterTimer(uint32_t intervalMs, ITimerHandler* handler)
{
    if (!handler ||
        std::any_of(timers.begin(), timers.end(), [&](const auto& t) { return t->handler == handler; }))
        return AAX_ERROR_DUPLICATE_ID;
    auto timer = std::make_unique<Timer>();
    timer->handler = handler;
    if (!loop.registerTimer(intervalMs, timer.get()))
        return AAX_ERROR_INVALID_ARGUMENT;
    timers.push_back(std::move(timer));
    return AAX_SUCCESS;
}

AAX_Result LentRunLoop::UnregisterTimer(ITimerHandler* handler)
{
    const auto it =
        std::find_if(timers.begin(), timers.end(), [&](const auto& t) { return t->handler == handler; });
    if (it == timers.end())
        return AAX_ERROR_INVALID_ARGUMENT;
    loop.unregisterTimer(it->get());
    timers.erase(it);
    return AAX_SUCCESS;
}

// Records every requested size in call order before notifying the optional callback, and always
// succeeds.
AAX_Result ViewContainer::SetViewSize(const AAX_Point& size)
{
    sizes.push_back(size);
    if (onSize)
        onSize(size);
    return AAX_SUCCESS;
}

// A null id is recorded as an empty string, so every press still appears in mouseDowns.
AAX_Result ViewContainer::HandleParameterMouseDown(AAX_CParamID id, uint32_t modifiers)
{
    MouseDown press{id ? id : "", modifiers};
    mouseDowns.push_back(press);
    if (onMouseDown)
        onMouseDown(press);
    return AAX_SUCCESS;
}

// Only the node placed for transport-type MIDI nodes hands out the instance, and only while
// setTransport has marked a transport as present.
AAX_ITransport* Instance::Node::GetTransport()
{
    return transport && owner->transportPresent ? owner : nullptr;
}

// An out-of-range component leaves `record` null and creates nothing. A stereo stem format gives 2
// channels; any other format, including an absent property, gives 1.
Instance::Instance(const Bundle& bundle, Component component, const InstanceOptions& instanceOptions)
    : options(instanceOptions), sampleRate(instanceOptions.sampleRate)
{
    const EffectRecord& effect = bundle.description().effect;
    const auto index = size_t(component);
    if (index >= effect.components.size())
        return;
    record = &effect.components[index];
    const int32_t inStem = record->property(AAX_eProperty_InputStemFormat, 0);
    const int32_t outStem = record->property(AAX_eProperty_OutputStemFormat, 0);
    inChannels = inStem == AAX_eStemFormat_Stereo ? 2 : 1;
    outChannels = outStem == AAX_eStemFormat_Stereo ? 2 : 1;

    // The context gets one slot per field index up to the highest one used. For example, audio in
    // 0, audio out 1, buffer length 2 and a data port at 5 give six slots, with slots 3 and 4 left
    // null. place skips negative fields.
    int32_t lastField = 0;
    auto track = [&lastField](int32_t field) { lastField = std::max(lastField, field); };
    for (const auto& p : record->dataPorts)
        track(p.field);
    for (const auto& p : record->privateData)
        track(p.field);
    for (const auto& n : record->midiNodes)
        track(n.field);
    for (int32_t f :
         {record->audioIn, record->audioOut, record->bufferLength, record->sampleRate, record->meters})
        track(f);
    context.assign(size_t(lastField) + 1, nullptr);

    auto place = [this](int32_t field, void* pointer) {
        if (field >= 0)
            context[size_t(field)] = pointer;
    };
    for (const auto& port : record->dataPorts) {
        // Each port buffer is at least 4 bytes. Later copies are truncated to the buffer's size
        // and never resize it, so the address stored in the context stays valid.
        ports[port.field].assign(std::max<uint32_t>(port.packetSize, 4), 0);
        place(port.field, ports[port.field].data());
    }
    // There are 24 pointer slots per direction; render fills the first inChannels and outChannels
    // of them and nulls the rest.
    inputPointers.assign(24, nullptr);
    outputPointers.assign(24, nullptr);
    place(record->audioIn, inputPointers.data());
    place(record->audioOut, outputPointers.data());
    place(record->bufferLength, &bufferLength);
    place(record->sampleRate, &contextSampleRate);
    // Holds one float per declared meter id, in declaration order; lastMeters holds the snapshot
    // that readers see.
    meterValues.assign(record->meterIDs.size(), 0.0f);
    lastMeters = meterValues;
    place(record->meters, meterValues.data());
    localNode.owner = this;
    transportNode.owner = this;
    transportNode.transport = true;
    // Every MIDI node field points at one of two shared node objects, chosen by whether the node
    // is of transport type.
    for (const auto& node : record->midiNodes)
        place(node.field, node.type == AAX_eMIDINodeType_Transport ? &transportNode : &localNode);

    const auto procs = effect.procs;
    auto proc = [&procs](int32_t id) -> void* {
        const auto found = procs.find(id);
        return found == procs.end() ? nullptr : found->second;
    };
    // The parameters object is created first. Without it, no private data, direct data or GUI is
    // created, and process stays null so render does nothing.
    if (auto create =
            reinterpret_cast<AAX_CreateEffectParametersProc>(proc(kAAX_ProcPtrID_Create_EffectParameters)))
        parameters = create();
    if (!parameters)
        return;
    parameters->Initialize(this, this);

    for (const auto& decl : record->privateData) {
        // aligned_alloc needs a size that is a multiple of the alignment, so the size is rounded
        // up to 64 bytes with a minimum of 64. For example, a size of 100 allocates 128 bytes and
        // a size of 0 allocates 64, while Block keeps the declared size.
        const size_t bytes = (size_t(std::max(decl.size, 1)) + 63) / 64 * 64;
        Block block{std::aligned_alloc(64, bytes), uint32_t(decl.size)};
        std::memset(block.data, 0xA5, bytes); // the host's memory is not zeroed
        blocks[decl.field] = block;
        place(decl.field, block.data);
        // Every block is reset by the plug-in before GenerateCoefficients runs once over all of
        // them.
        parameters->ResetFieldData(decl.field, block.data, block.size);
    }
    parameters->GenerateCoefficients();

    if (auto create =
            reinterpret_cast<AAX_CreateEffectDirectDataProc>(proc(kAAX_ProcPtrID_Create_EffectDirectData)))
        directData = create();
    if (directData)
        directData->Initialize(this, parameters);
    // A GUI object is created only when the options ask for one and the plug-in exports a GUI
    // creator.
    if (options.createGUI)
        if (auto create = reinterpret_cast<AAX_CreateEffectGUIProc>(proc(kAAX_ProcPtrID_Create_EffectGUI)))
            guiObject = create();
    if (guiObject)
        guiObject->Initialize(this, parameters);
    process = record->processProc;
}

Instance::~Instance()
{
    // The GUI and direct-data objects were initialised with the parameters object, so they are
    // torn down before it.
    if (guiObject) {
        guiObject->Uninitialize();
        delete guiObject;
    }
    if (directData) {
        directData->Uninitialize();
        delete directData;
    }
    // The parameters object goes before the private data it filled.
    if (parameters) {
        parameters->Uninitialize();
        delete parameters;
    }
    for (auto& [field, block] : blocks)
        std::free(block.data);
}

// Calls nested beyond 16 levels are silently dropped. Nesting happens when the plug-in's update
// posts a set request that is answered at once, since that request re-enters here. deepestUpdate
// keeps the greatest depth reached.
void Instance::applyUpdate(const char* id, double value, AAX_EUpdateSource source)
{
    constexpr int32_t kMaxDepth = 16; // guards the host against a plug-in that never stops echoing
    if (updateDepth >= kMaxDepth || !parameters)
        return;
    ++updateDepth;
    deepestUpdate = std::max(deepestUpdate, updateDepth);
    parameters->UpdateParameterNormalizedValue(id, value, source);
    parameters->GenerateCoefficients();
    if (guiObject) {
        guiUpdates.emplace_back(id);
        guiObject->ParameterUpdated(id);
    }
    --updateDepth;
}

// Indices whose id lookup fails are skipped. The result is empty when there are no parameters or
// the count call fails.
std::vector<std::string> Instance::parameterIDs() const
{
    std::vector<std::string> ids;
    int32_t count = 0;
    if (!parameters || parameters->GetNumberOfParameters(&count) != AAX_SUCCESS)
        return ids;
    for (int32_t index = 0; index < count; ++index) {
        AAX_CString id;
        if (parameters->GetParameterIDFromIndex(index, &id) == AAX_SUCCESS)
            ids.emplace_back(id.Get());
    }
    return ids;
}

// The update is bracketed by touch and release, so the log shows Touch, then any set requests the
// update triggers, then Release. The touch count rises by one and falls back.
AAX_Result Instance::userEdit(const char* id, double value)
{
    PostTouchRequest(id);
    applyUpdate(id, value, AAX_eUpdateSource_Unspecified);
    PostReleaseRequest(id);
    return AAX_SUCCESS;
}

// Unlike userEdit, this applies no touch bracket and passes on the caller's update source.
AAX_Result Instance::automate(const char* id, double value, AAX_EUpdateSource source)
{
    applyUpdate(id, value, source);
    return AAX_SUCCESS;
}

// The list is swapped out under the lock but applied without it, because applyUpdate can reach
// PostSetValueRequest, which takes automationLock. Requests held during this pass wait for the
// next call.
void Instance::answerPendingRequests()
{
    std::vector<std::pair<std::string, double>> requests;
    {
        std::lock_guard<std::mutex> guard(automationLock);
        requests.swap(heldRequests);
    }
    for (const auto& [id, value] : requests)
        applyUpdate(id.c_str(), value, AAX_eUpdateSource_Unspecified);
}

bool Instance::touched(const char* id) const
{
    std::lock_guard<std::mutex> guard(automationLock);
    const auto found = touchCounts.find(id);
    return found != touchCounts.end() && found->second > 0;
}

std::vector<AutomationEvent> Instance::automationLog() const
{
    std::lock_guard<std::mutex> guard(automationLock);
    return log;
}

void Instance::clearAutomationLog()
{
    std::lock_guard<std::mutex> guard(automationLock);
    log.clear();
}

// Plain assignments with no lock; the transport getters read these fields directly.
void Instance::setTransport(bool present, double bpm, int64_t position, int64_t tickPosition, bool isPlaying)
{
    transportPresent = present;
    tempo = bpm;
    samplePos = position;
    ticks = tickPosition;
    playing = isPlaying;
}

// processLock serialises this call with meter, pokePort and the direct port reads and writes.
// Posted packets are copied in first, truncated to the port size; a shorter packet overwrites only
// the start of the buffer. Meters are zeroed before the call and snapshotted after it, so meter()
// returns the last finished block. `in` and `out` need at least inChannels and outChannels
// entries.
void Instance::render(float* const* in, float* const* out, int32_t frames)
{
    if (!process)
        return;
    std::lock_guard<std::mutex> guard(processLock);
    {
        std::lock_guard<std::mutex> packets(packetLock);
        for (auto& [port, data] : postedPackets) {
            auto found = ports.find(port);
            if (found != ports.end())
                std::memcpy(found->second.data(), data.data(), std::min(data.size(), found->second.size()));
        }
        postedPackets.clear();
    }
    for (int32_t c = 0; c < 24; ++c) {
        inputPointers[size_t(c)] = c < inChannels ? in[c] : nullptr;
        outputPointers[size_t(c)] = c < outChannels ? out[c] : nullptr;
    }
    bufferLength = frames;
    contextSampleRate = sampleRate;
    std::fill(meterValues.begin(), meterValues.end(), 0.0f);
    void* instances[1] = {context.data()};
    // The process proc receives a begin/end range of context pointers; this host always passes
    // exactly one.
    process(instances, instances + 1);
    lastMeters = meterValues;
}

// An out-of-range index reads as 0.
float Instance::meter(int32_t index) const
{
    std::lock_guard<std::mutex> guard(processLock);
    return index >= 0 && size_t(index) < lastMeters.size() ? lastMeters[size_t(index)] : 0.0f;
}

// Writes straight into the port buffer, bypassing the posted-packet queue, and truncates to the
// buffer's size.
void Instance::pokePort(int32_t field, const void* data, uint32_t size)
{
    std::lock_guard<std::mutex> guard(processLock);
    auto found = ports.find(field);
    if (found != ports.end() && data)
        std::memcpy(found->second.data(), data, std::min<size_t>(size, found->second.size()));
}

AAX_Result Instance::setView(AAX_IViewContainer* view)
{
    return guiObject ? guiObject->SetViewContainer(view) : AAX_ERROR_NULL_OBJECT;
}

AAX_Point Instance::viewSize() const
{
    AAX_Point size;
    if (guiObject)
        guiObject->GetViewSize(&size);
    return size;
}

AAX_Result Instance::guiTimer()
{
    return guiObject ? guiObject->TimerWakeup() : AAX_ERROR_NULL_OBJECT;
}

// Deletes the GUI without calling Uninitialize or detaching its view. The pointer is cleared so
// the destructor does not delete it again.
void Instance::deleteGUIWithoutTakingTheView()
{
    delete guiObject;
    guiObject = nullptr;
}

// Clears process first so later render calls return at once. Direct data goes before parameters,
// and the GUI and private-data blocks are left for the destructor.
void Instance::releaseParametersFirst()
{
    process = nullptr;
    if (directData) {
        directData->Uninitialize();
        delete directData;
        directData = nullptr;
    }
    if (parameters) {
        parameters->Uninitialize();
        delete parameters;
        parameters = nullptr;
    }
}

AAX_Result Instance::timerTick()
{
    return directData ? directData->TimerWakeup(this) : AAX_ERROR_NULL_OBJECT;
}

// Allocates the header plus max(room, 8) zeroed bytes and advertises `room` in fSize; a
// roomOverride of 0 or more replaces the reported size. On success the record is trimmed to the
// header plus the fSize the plug-in wrote back, with a negative value counted as 0. For example, a
// size of 20 with a written fSize of 12 keeps the header plus 12 bytes. On any failure the result
// is empty.
std::vector<uint8_t> Instance::getChunk(AAX_CTypeID id, AAX_Result* result, int32_t roomOverride)
{
    uint32_t size = 0;
    AAX_Result r = parameters ? parameters->GetChunkSize(id, &size) : AAX_ERROR_NULL_OBJECT;
    std::vector<uint8_t> record;
    if (r == AAX_SUCCESS) {
        const uint32_t room = roomOverride >= 0 ? uint32_t(roomOverride) : size;
        std::vector<uint8_t> buffer(kAAXChunkHeaderBytes + std::max<uint32_t>(room, 8), 0);
        auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(buffer.data());
        chunk->fSize = int32_t(room);
        r = parameters->GetChunk(id, chunk);
        if (r == AAX_SUCCESS) {
            buffer.resize(kAAXChunkHeaderBytes + size_t(std::max(chunk->fSize, 0)));
            record = std::move(buffer);
        }
    }
    if (result)
        *result = r;
    return record;
}

// Strips the header; a record shorter than the header yields empty data.
std::vector<uint8_t> Instance::chunkData(const std::vector<uint8_t>& record)
{
    if (record.size() < kAAXChunkHeaderBytes)
        return {};
    return std::vector<uint8_t>(record.begin() + kAAXChunkHeaderBytes, record.end());
}

// The data area is padded with zeros to at least 8 bytes, while fSize keeps the real length.
AAX_Result Instance::setChunk(AAX_CTypeID id, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> record(kAAXChunkHeaderBytes + std::max<size_t>(data.size(), 8), 0);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
    chunk->fSize = int32_t(data.size());
    chunk->fChunkID = id;
    if (!data.empty())
        std::memcpy(chunk->fData, data.data(), data.size());
    return setChunkRecord(id, std::move(record));
}

// Pads a raw record to at least the header plus 8 bytes. GenerateCoefficients runs even when
// SetChunk fails, and SetChunk's result is what is returned.
AAX_Result Instance::setChunkRecord(AAX_CTypeID id, std::vector<uint8_t> record)
{
    record.resize(std::max(record.size(), kAAXChunkHeaderBytes + 8), 0);
    if (!parameters)
        return AAX_ERROR_NULL_OBJECT;
    const AAX_Result result =
        parameters->SetChunk(id, reinterpret_cast<const AAX_SPlugInChunk*>(record.data()));
    parameters->GenerateCoefficients();
    return result;
}

// Returns null for a field that declared no private data.
void* Instance::privateData(int32_t field) const
{
    const auto found = blocks.find(field);
    return found == blocks.end() ? nullptr : found->second.data;
}

// Returns the declared size, not the rounded allocation size, and 0 for an undeclared field.
uint32_t Instance::privateDataSize(int32_t field) const
{
    const auto found = blocks.find(field);
    return found == blocks.end() ? 0 : found->second.size;
}

AAX_Result restoreProductStateAtZoom(Instance& instance, int zoomPercent)
{
    // The bank image's header, after its 8-byte prefix, holds the zoom at offset 33 (little-endian).
    constexpr size_t kZoomOffset = 8 + 33;
    constexpr AAX_CTypeID kProductChunk = AAX_FourCC("All ");
    AAX_Result result = AAX_SUCCESS;
    std::vector<uint8_t> data = Instance::chunkData(instance.getChunk(kProductChunk, &result));
    if (result != AAX_SUCCESS)
        return result;
    // The data must reach offset + 4, that is 45 bytes.
    if (data.size() < kZoomOffset + 4)
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    // The zoom is written little-endian; for example, 150 gives the bytes 0x96 00 00 00.
    for (size_t i = 0; i < 4; ++i)
        data[kZoomOffset + i] = uint8_t(uint32_t(zoomPercent) >> (8 * i));
    return instance.setChunk(kProductChunk, data);
}

// The latency is atomic, so the plug-in may set it from any thread while the host reads it.
AAX_Result Instance::GetSignalLatency(int32_t* samples) const
{
    if (!samples)
        return AAX_ERROR_NULL_OBJECT;
    *samples = signalLatency.load();
    return AAX_SUCCESS;
}

AAX_Result Instance::SetSignalLatency(int32_t samples)
{
    signalLatency.store(samples);
    return AAX_SUCCESS;
}

// meterQueries counts every call, failures included. The matching position in meterIDs is the
// index into the snapshot that meter() reads.
AAX_Result Instance::GetCurrentMeterValue(AAX_CTypeID meterID, float* value) const
{
    meterQueries.fetch_add(1);
    if (!value || !record)
        return AAX_ERROR_NULL_OBJECT;
    for (size_t i = 0; i < record->meterIDs.size(); ++i)
        if (record->meterIDs[i] == meterID) {
            *value = meter(int32_t(i));
            return AAX_SUCCESS;
        }
    return AAX_ERROR_INVALID_ARGUMENT;
}

// Fails for null data or a port that was not declared. A second packet to the same port before the
// next render replaces the first.
AAX_Result Instance::PostPacket(AAX_CFieldIndex port, const void* data, uint32_t size)
{
    if (!data || ports.find(port) == ports.end())
        return AAX_ERROR_PORT_ID_OUT_OF_RANGE;
    std::lock_guard<std::mutex> guard(packetLock);
    const auto* bytes = static_cast<const uint8_t*>(data);
    postedPackets[port].assign(bytes, bytes + size);
    return AAX_SUCCESS;
}

// Accepts every id and keeps nothing.
AAX_Result Instance::RegisterParameter(AAX_CParamID)
{
    return AAX_SUCCESS;
}

void Instance::setAutomationObserver(std::function<void(const AutomationEvent&)> observer)
{
    std::lock_guard<std::mutex> guard(automationLock);
    automationObserver = std::move(observer);
}

// The observer is copied under the lock and called outside it, so it can call back into methods
// that take automationLock without deadlocking.
void Instance::observe(const AutomationEvent& event)
{
    std::function<void(const AutomationEvent&)> observer;
    {
        std::lock_guard<std::mutex> guard(automationLock);
        observer = automationObserver;
    }
    if (observer)
        observer(event);
}

// Touches nest: each touch adds one to the count that touched() and GetTouchState read.
AAX_Result Instance::PostTouchRequest(AAX_CParamID id)
{
    if (!id)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    const AutomationEvent event{AutomationEvent::Touch, id, 0};
    {
        std::lock_guard<std::mutex> guard(automationLock);
        log.push_back(event);
        ++touchCounts[id];
    }
    observe(event);
    return AAX_SUCCESS;
}

// When answerAtOnce is off, the value waits in heldRequests until answerPendingRequests runs.
// Otherwise it is applied right after the observer runs, outside the lock, because applyUpdate can
// re-enter this method.
AAX_Result Instance::PostSetValueRequest(AAX_CParamID id, double value)
{
    if (!id)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    const AutomationEvent event{AutomationEvent::Set, id, value};
    bool held = false;
    {
        std::lock_guard<std::mutex> guard(automationLock);
        log.push_back(event);
        if (!options.answerAtOnce) {
            heldRequests.emplace_back(id, value);
            held = true;
        }
    }
    observe(event);
    if (!held)
        applyUpdate(id, value, AAX_eUpdateSource_Unspecified);
    return AAX_SUCCESS;
}

// The count stops at 0, so extra releases never make it negative; the map entry itself stays.
AAX_Result Instance::PostReleaseRequest(AAX_CParamID id)
{
    if (!id)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    const AutomationEvent event{AutomationEvent::Release, id, 0};
    {
        std::lock_guard<std::mutex> guard(automationLock);
        log.push_back(event);
        auto& count = touchCounts[id];
        count = std::max(count - 1, 0);
    }
    observe(event);
    return AAX_SUCCESS;
}

// Reports the nested touch count as a plain touched or untouched state.
AAX_Result Instance::GetTouchState(AAX_CParamID id, bool* isTouched)
{
    if (!id || !isTouched)
        return AAX_ERROR_NULL_OBJECT;
    *isTouched = touched(id);
    return AAX_SUCCESS;
}

// failReadField makes exactly one read of that field fail before it resets to -1. The range check
// is done in 64 bits so offset + size cannot wrap: an offset of 0xFFFFFFF0 with a size of 0x20
// gives 0x100000010 and is rejected. Access reaches the private-data blocks, bounded by their
// declared size.
AAX_Result Instance::ReadPortDirect(AAX_CFieldIndex field, uint32_t offset, uint32_t size, void* buffer)
{
    if (failReadField.load() == field) {
        failReadField.store(-1);
        return AAX_ERROR_INVALID_ARGUMENT;
    }
    std::lock_guard<std::mutex> guard(processLock);
    const auto found = blocks.find(field);
    if (found == blocks.end() || !buffer || uint64_t(offset) + size > found->second.size)
        return AAX_ERROR_INVALID_ARGUMENT;
    std::memcpy(buffer, static_cast<uint8_t*>(found->second.data) + offset, size);
    return AAX_SUCCESS;
}

// Uses the same 64-bit bounds check against the declared private-data size as ReadPortDirect,
// under processLock so it cannot overlap a render.
AAX_Result Instance::WritePortDirect(AAX_CFieldIndex field, uint32_t offset, uint32_t size,
                                     const void* buffer)
{
    std::lock_guard<std::mutex> guard(processLock);
    const auto found = blocks.find(field);
    if (found == blocks.end() || !buffer || uint64_t(offset) + size > found->second.size)
        return AAX_ERROR_INVALID_ARGUMENT;
    std::memcpy(static_cast<uint8_t*>(found->second.data) + offset, buffer, size);
    return AAX_SUCCESS;
}

// Each transport getter returns the value last stored by setTransport.
AAX_Result Instance::GetCurrentTempo(double* bpm) const
{
    *bpm = tempo;
    return AAX_SUCCESS;
}

AAX_Result Instance::GetCurrentNativeSampleLocation(int64_t* samples) const
{
    *samples = samplePos;
    return AAX_SUCCESS;
}

AAX_Result Instance::GetCurrentTickPosition(int64_t* tickPosition) const
{
    *tickPosition = ticks;
    return AAX_SUCCESS;
}

AAX_Result Instance::IsTransportPlaying(bool* isPlaying) const
{
    *isPlaying = playing;
    return AAX_SUCCESS;
}

} // namespace aaxhost
