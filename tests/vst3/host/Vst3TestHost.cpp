/*
 * A minimal in-process VST3 host for tests. It provides fixed-size parameter queues and change
 * lists, a component handler that records edits, and per-channel sample buffers. A module is
 * loaded with dlopen and entered through ModuleEntry. A plug-in is built from the module's factory
 * with a separate controller, connected both ways and synced to the component's state. A test
 * loads a Vst3Module, creates a Vst3Plugin, calls start before process and stop, and must destroy
 * the plug-in before its module, whose destructor unloads the library the plug-in's code lives in.
 */
#include "Vst3TestHost.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>

namespace zubvst3test {

using namespace Steinberg::Vst;

// ---------------------------------------------------------------------------------------------
// Parameter queues

void ParamValueQueue::reset(ParamID newId)
{
    id = newId;
    // Only the count is cleared; getPoint never reads past it.
    count = 0;
}

tresult PLUGIN_API ParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
    if (index < 0 || index >= count)
        return kResultFalse;
    sampleOffset = offsets[index];
    value = values[index];
    return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
    for (int32 i = 0; i < count; ++i) {
        // A point at an offset already present replaces its value instead of adding a point.
        if (offsets[i] == sampleOffset) {
            values[i] = value;
            index = i;
            return kResultOk;
        }
    }
    if (count >= kMaxPoints)
        return kResultFalse;
    int32 at = count;
    // Insertion keeps offsets ascending: with points at 0 and 64, adding 32 moves 64 to slot 2 and
    // returns index 1.
    while (at > 0 && offsets[at - 1] > sampleOffset) {
        offsets[at] = offsets[at - 1];
        values[at] = values[at - 1];
        --at;
    }
    offsets[at] = sampleOffset;
    values[at] = value;
    ++count;
    index = at;
    return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IParamValueQueue)
    QUERY_INTERFACE(iid, obj, IParamValueQueue::iid, IParamValueQueue)
    *obj = nullptr;
    return kNoInterface;
}

void ParameterChanges::add(ParamID id, int32 offset, ParamValue value)
{
    int32 index = 0;
    int32 point = 0;
    // Does nothing when the list of queues or the queue's points are full.
    if (IParamValueQueue* queue = addParameterData(id, index))
        queue->addPoint(offset, value, point);
}

ParamValueQueue* ParameterChanges::find(ParamID id)
{
    for (int32 i = 0; i < used; ++i)
        if (queues[i].getParameterId() == id)
            return &queues[i];
    return nullptr;
}

bool ParameterChanges::lastValue(ParamID id, ParamValue* value)
{
    ParamValueQueue* queue = find(id);
    int32 offset = 0;
    // Points are sorted by offset, so this is the value at the latest offset. It is false when the
    // id has no queue or no points.
    return queue && queue->getPointCount() > 0 &&
           queue->getPoint(queue->getPointCount() - 1, offset, *value) == kResultOk;
}

IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index)
{
    return index >= 0 && index < used ? &queues[index] : nullptr;
}

IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const ParamID& id, int32& index)
{
    // An id already listed gets its existing queue back, so each id has one queue.
    for (int32 i = 0; i < used; ++i) {
        if (queues[i].getParameterId() == id) {
            index = i;
            return &queues[i];
        }
    }
    if (used >= kMaxQueues)
        return nullptr;
    // Reset so a reused slot starts with the new id and no points.
    queues[used].reset(id);
    index = used;
    return &queues[used++];
}

tresult PLUGIN_API ParameterChanges::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IParameterChanges)
    QUERY_INTERFACE(iid, obj, IParameterChanges::iid, IParameterChanges)
    *obj = nullptr;
    return kNoInterface;
}

// ---------------------------------------------------------------------------------------------
// Component handler

tresult PLUGIN_API ComponentHandler::beginEdit(ParamID id)
{
    // Each call is appended with a tag: 'b' begin, 'p' perform with its value, 'e' end, so tests
    // can check gesture order.
    recorded.push_back({'b', id, 0.0});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::performEdit(ParamID id, ParamValue value)
{
    recorded.push_back({'p', id, value});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::endEdit(ParamID id)
{
    recorded.push_back({'e', id, 0.0});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::restartComponent(int32 /*flags*/)
{
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IComponentHandler)
    QUERY_INTERFACE(iid, obj, IComponentHandler::iid, IComponentHandler)
    *obj = nullptr;
    return kNoInterface;
}

void ComponentHandler::clear()
{
    recorded.clear();
}

// ---------------------------------------------------------------------------------------------
// Buffers

template <typename Sample>
AudioBuffers<Sample>::AudioBuffers(int32 channels, int32 frames)
    : data(size_t(std::max(channels, 0)), std::vector<Sample>(size_t(std::max(frames, 1)), Sample(0))),
      frameCount(frames)
{
    // A negative channel count gives no channels. Each channel holds at least one sample even for
    // 0 frames, while frameCount keeps the number asked for. The pointers stay valid because the
    // channels are never resized.
    for (auto& channel : data)
        pointers.push_back(channel.data());
}

template <typename Sample> AudioBusBuffers& AudioBuffers<Sample>::bus()
{
    // Refreshed on every call: float buffers fill channelBuffers32, double ones channelBuffers64,
    // and with no channels the pointer is null.
    busBuffers.numChannels = int32(data.size());
    busBuffers.silenceFlags = 0;
    if constexpr (std::is_same_v<Sample, float>)
        busBuffers.channelBuffers32 = pointers.empty() ? nullptr : pointers.data();
    else
        busBuffers.channelBuffers64 = pointers.empty() ? nullptr : pointers.data();
    return busBuffers;
}

template <typename Sample> void AudioBuffers<Sample>::fill(Sample value)
{
    for (auto& channel : data)
        std::fill(channel.begin(), channel.end(), value);
}

template class AudioBuffers<float>;
template class AudioBuffers<double>;

// ---------------------------------------------------------------------------------------------
// Module

std::string Vst3Module::libraryPath(const std::string& bundle)
{
    // "/x/Foo.vst3/" gives "/x/Foo.vst3/Contents/x86_64-linux/Foo.so". Without a slash,
    // find_last_of gives npos, and npos + 1 is 0, so the whole path is the name.
    std::string path = bundle;
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    std::string name = path.substr(path.find_last_of('/') + 1);
    // A bare ".vst3" is kept, since something must precede the suffix.
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".vst3") == 0)
        name.resize(name.size() - 5);
    return path + "/Contents/x86_64-linux/" + name + ".so";
}

namespace {

// A host's own GUI keeps the drawing libraries loaded while plug-ins come and go, and so does this
// one: unloaded with the plug-in, they would take with them what they set up for good when they
// were loaded (the pixel library's tables, which the leak checker would then count as lost).
void keepDrawingLibrariesLoaded()
{
    // The lambda runs once per process, and its handles are never closed.
    static const bool loaded = [] {
        for (const char* name : {"libcairo.so.2", "libfontconfig.so.1", "libfreetype.so.6"})
            dlopen(name, RTLD_NOW | RTLD_LOCAL); // a library that is not there is the plug-in's problem
        return true;
    }();
    (void)loaded;
}

} // namespace

std::unique_ptr<Vst3Module> Vst3Module::load(const std::string& bundle, std::string* error)
{
    keepDrawingLibrariesLoaded();
    std::unique_ptr<Vst3Module> module(new Vst3Module());
    const std::string path = libraryPath(bundle);
    module->library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // On each failure the module is destroyed on return, closing the library. ModuleExit runs only
    // once ModuleEntry has succeeded.
    if (!module->library) {
        if (error)
            *error = std::string("dlopen: ") + dlerror();
        return nullptr;
    }
    using EntryProc = bool (*)(void*);
    auto entry = reinterpret_cast<EntryProc>(module->symbol("ModuleEntry"));
    auto getFactory = reinterpret_cast<GetFactoryProc>(module->symbol("GetPluginFactory"));
    if (!entry || !getFactory) {
        if (error)
            *error = "ModuleEntry or GetPluginFactory missing";
        return nullptr;
    }
    if (!entry(module->library)) {
        if (error)
            *error = "ModuleEntry failed";
        return nullptr;
    }
    // Set before asking for the factory, so a null factory still gets ModuleExit called.
    module->entered = true;
    module->pluginFactory = getFactory();
    if (!module->pluginFactory) {
        if (error)
            *error = "GetPluginFactory returned null";
        return nullptr;
    }
    return module;
}

void* Vst3Module::symbol(const char* name) const
{
    return library ? dlsym(library, name) : nullptr;
}

Vst3Module::~Vst3Module()
{
    // The factory is released before ModuleExit, and dlclose comes last so no plug-in code runs
    // after it.
    if (pluginFactory)
        pluginFactory->release();
    if (entered) {
        using ExitProc = bool (*)();
        if (auto exit = reinterpret_cast<ExitProc>(symbol("ModuleExit")))
            exit();
    }
    if (library)
        dlclose(library);
}

// ---------------------------------------------------------------------------------------------
// Plug-in instance

namespace {

template <typename Interface> Interface* queryOf(FUnknown* object)
{
    Interface* result = nullptr;
    // On success the caller must release the reference the query added. A null object or a failed
    // query gives null.
    if (object && object->queryInterface(Interface::iid, reinterpret_cast<void**>(&result)) != kResultOk)
        return nullptr;
    return result;
}

void releaseIf(FUnknown* object)
{
    if (object)
        object->release();
}

} // namespace

std::unique_ptr<Vst3Plugin> Vst3Plugin::create(Vst3Module& module, std::string* error)
{
    // The partly built plug-in is destroyed on return, and its destructor undoes what was set up.
    auto fail = [error](const char* text) {
        if (error)
            *error = text;
        return std::unique_ptr<Vst3Plugin>();
    };
    IPluginFactory* factory = module.factory();
    if (!factory)
        return fail("no factory");
    std::unique_ptr<Vst3Plugin> plugin(new Vst3Plugin());
    plugin->hostContext = static_cast<IHostApplication*>(new HostApplication());

    TUID componentId = {};
    bool found = false;
    // Takes the first class whose category is the audio effect class.
    for (int32 i = 0; i < factory->countClasses() && !found; ++i) {
        PClassInfo info;
        if (factory->getClassInfo(i, &info) == kResultOk &&
            std::strcmp(info.category, kVstAudioEffectClass) == 0) {
            std::memcpy(componentId, info.cid, sizeof(TUID));
            found = true;
        }
    }
    if (!found)
        return fail("no audio module class");
    if (factory->createInstance(componentId, IComponent::iid, reinterpret_cast<void**>(&plugin->comp)) !=
            kResultOk ||
        !plugin->comp)
        return fail("component not created");
    if (plugin->comp->initialize(plugin->hostContext) != kResultOk)
        return fail("component initialize failed");
    plugin->proc = queryOf<IAudioProcessor>(plugin->comp);
    if (!plugin->proc)
        return fail("no IAudioProcessor");

    TUID controllerId = {};
    // A component that names no separate controller class is refused.
    if (plugin->comp->getControllerClassId(controllerId) != kResultOk)
        return fail("no controller class id");
    if (factory->createInstance(controllerId, IEditController::iid,
                                reinterpret_cast<void**>(&plugin->ctrl)) != kResultOk ||
        !plugin->ctrl)
        return fail("controller not created");
    if (plugin->ctrl->initialize(plugin->hostContext) != kResultOk)
        return fail("controller initialize failed");
    // The handler is a member of the plug-in, and the destructor detaches it before terminating
    // the controller.
    plugin->ctrl->setComponentHandler(&plugin->componentHandler);

    plugin->componentPoint = queryOf<IConnectionPoint>(plugin->comp);
    plugin->controllerPoint = queryOf<IConnectionPoint>(plugin->ctrl);
    // Without connection points on both sides, sendToComponent and sendToController return
    // kResultFalse.
    if (plugin->componentPoint && plugin->controllerPoint) {
        plugin->componentPoint->connect(plugin->controllerPoint);
        plugin->controllerPoint->connect(plugin->componentPoint);
    }

    // As hosts do after creation: the controller learns the component's state.
    MemoryStream state;
    if (plugin->comp->getState(&state) == kResultOk) {
        // getState leaves the stream at its end, so it is rewound before the controller reads it.
        rewind(state);
        plugin->ctrl->setComponentState(&state);
    }
    // Edits reported during setup are dropped, so a test sees only its own.
    plugin->componentHandler.clear();
    return plugin;
}

Vst3Plugin::~Vst3Plugin()
{
    // Teardown reverses creation. The host context is deleted last, since both sides were
    // initialized with it.
    if (processing)
        stop();
    if (componentPoint && controllerPoint) {
        componentPoint->disconnect(controllerPoint);
        controllerPoint->disconnect(componentPoint);
    }
    releaseIf(componentPoint);
    releaseIf(controllerPoint);
    if (ctrl) {
        ctrl->setComponentHandler(nullptr);
        ctrl->terminate();
    }
    releaseIf(ctrl);
    releaseIf(proc);
    if (comp)
        comp->terminate();
    releaseIf(comp);
    delete static_cast<HostApplication*>(static_cast<IHostApplication*>(hostContext));
}

bool Vst3Plugin::start(double sampleRate, int32 maxBlock, int32 sampleSize, SpeakerArrangement arrangement)
{
    // ProcessSetup fields in order: mode, symbolic sample size, max block, sample rate.
    ProcessSetup setup{kRealtime, sampleSize, maxBlock, sampleRate};
    if (proc->setupProcessing(setup) != kResultOk)
        return false;
    symbolicSampleSize = sampleSize;
    // 0 keeps the default buses; otherwise input and output get the same arrangement.
    if (arrangement != 0) {
        SpeakerArrangement in = arrangement;
        SpeakerArrangement out = arrangement;
        if (proc->setBusArrangements(&in, 1, &out, 1) != kResultOk)
            return false;
    }
    comp->activateBus(kAudio, kInput, 0, true);
    comp->activateBus(kAudio, kOutput, 0, true);
    if (comp->setActive(true) != kResultOk)
        return false;
    proc->setProcessing(true);
    processing = true;
    return true;
}

void Vst3Plugin::stop()
{
    // Stopping twice or without a successful start does nothing.
    if (!processing)
        return;
    proc->setProcessing(false);
    comp->setActive(false);
    processing = false;
}

template <typename Sample>
tresult Vst3Plugin::process(AudioBuffers<Sample>& input, AudioBuffers<Sample>& output, int32 frames,
                            IParameterChanges* inChanges, IParameterChanges* outChanges,
                            ProcessContext* context)
{
    // The sample size follows the buffer type, so a float call sets kSample32 and a double one
    // kSample64.
    ProcessData data;
    data.processMode = kRealtime;
    data.symbolicSampleSize = std::is_same_v<Sample, double> ? kSample64 : kSample32;
    data.numSamples = frames;
    data.numInputs = 1;
    data.numOutputs = 1;
    // bus() returns each buffer's own struct, which ProcessData points at during the call.
    data.inputs = &input.bus();
    data.outputs = &output.bus();
    data.inputParameterChanges = inChanges;
    data.outputParameterChanges = outChanges;
    data.processContext = context;
    return proc->process(data);
}

template tresult Vst3Plugin::process<float>(AudioBuffers<float>&, AudioBuffers<float>&, int32,
                                            IParameterChanges*, IParameterChanges*, ProcessContext*);
template tresult Vst3Plugin::process<double>(AudioBuffers<double>&, AudioBuffers<double>&, int32,
                                             IParameterChanges*, IParameterChanges*, ProcessContext*);

bool Vst3Plugin::saveState(MemoryStream& componentState, MemoryStream& controllerState)
{
    // Controller state is written only if the component state was.
    return comp->getState(&componentState) == kResultOk && ctrl->getState(&controllerState) == kResultOk;
}

bool Vst3Plugin::restoreState(MemoryStream& componentState, MemoryStream& controllerState)
{
    // Each reader starts at the beginning: the component stream is read by the processor, then by
    // the controller's setComponentState, and the controller's own state last.
    rewind(componentState);
    if (comp->setState(&componentState) != kResultOk)
        return false;
    rewind(componentState);
    if (ctrl->setComponentState(&componentState) != kResultOk)
        return false;
    rewind(controllerState);
    return ctrl->setState(&controllerState) == kResultOk;
}

tresult Vst3Plugin::sendMessage(IConnectionPoint* target, const char* id, const char* attribute,
                                const void* data, uint32 size)
{
    if (!target)
        return kResultFalse;
    // The message starts with one reference, dropped after notify; a receiver keeping it must add
    // its own.
    auto* message = new HostMessage();
    message->setMessageID(id);
    // A null attribute sends only the id.
    if (attribute)
        message->getAttributes()->setBinary(attribute, data, size);
    const tresult result = target->notify(message);
    message->release();
    return result;
}

tresult Vst3Plugin::sendToComponent(const char* id, const char* attribute, const void* data, uint32 size)
{
    return sendMessage(componentPoint, id, attribute, data, size);
}

tresult Vst3Plugin::sendToController(const char* id, const char* attribute, const void* data, uint32 size)
{
    return sendMessage(controllerPoint, id, attribute, data, size);
}

// ---------------------------------------------------------------------------------------------

void rewind(MemoryStream& stream)
{
    stream.seek(0, IBStream::kIBSeekSet, nullptr);
}

std::vector<unsigned char> bytesOf(MemoryStream& stream)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(stream.getData());
    // Copies getSize bytes from the start, whatever the stream position.
    return std::vector<unsigned char>(begin, begin + stream.getSize());
}

std::string builtBundle()
{
#ifdef ZUB_VST3_BUNDLE
    // Without the definition the empty string makes libraryPath give "/Contents/x86_64-linux/.so".
    return ZUB_VST3_BUNDLE;
#else
    return {};
#endif
}

} // namespace zubvst3test
