#pragma once

// A small VST3 host for tests and benchmarks: loads a bundle through its exports (dlopen,
// ModuleEntry, GetPluginFactory), creates and connects processor component and edit controller,
// negotiates buses, processes blocks with parameter queues, and moves states between instances.
// Everything runs on the calling thread unless a test starts threads of its own.

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "public.sdk/source/common/memorystream.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace zubvst3test {

using namespace Steinberg;

// A parameter queue of fixed capacity; addPoint keeps the points in offset order.
class ParamValueQueue : public Vst::IParamValueQueue
{
public:
    static constexpr int32 kMaxPoints = 64;

    void reset(Vst::ParamID id);

    Vst::ParamID PLUGIN_API getParameterId() SMTG_OVERRIDE { return id; }
    int32 PLUGIN_API getPointCount() SMTG_OVERRIDE { return count; }
    tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value) SMTG_OVERRIDE;
    tresult PLUGIN_API addPoint(int32 sampleOffset, Vst::ParamValue value, int32& index) SMTG_OVERRIDE;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE;
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    Vst::ParamID id = 0;
    int32 count = 0;
    int32 offsets[kMaxPoints] = {};
    Vst::ParamValue values[kMaxPoints] = {};
};

// The parameter changes of one block, fixed capacity (no allocation while processing).
class ParameterChanges : public Vst::IParameterChanges
{
public:
    static constexpr int32 kMaxQueues = 64;

    void clear() { used = 0; }
    // Appends a point to the queue of `id` (made when missing).
    void add(Vst::ParamID id, int32 offset, Vst::ParamValue value);
    // The queue of `id`, or null.
    ParamValueQueue* find(Vst::ParamID id);
    // The last point of the queue of `id`; false when there is none.
    bool lastValue(Vst::ParamID id, Vst::ParamValue* value);

    int32 PLUGIN_API getParameterCount() SMTG_OVERRIDE { return used; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) SMTG_OVERRIDE;
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID& id, int32& index) SMTG_OVERRIDE;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE;
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    ParamValueQueue queues[kMaxQueues];
    int32 used = 0;
};

// Records what the controller tells the host.
class ComponentHandler : public Vst::IComponentHandler
{
public:
    struct Edit
    {
        char kind; // 'b' begin, 'p' perform, 'e' end
        Vst::ParamID id;
        Vst::ParamValue value;
        bool operator==(const Edit&) const = default;
        // As test failures show it: "p 2 0.35".
        friend void PrintTo(const Edit& e, std::ostream* out)
        {
            *out << e.kind << ' ' << e.id << ' ' << e.value;
        }
    };

    tresult PLUGIN_API beginEdit(Vst::ParamID id) SMTG_OVERRIDE;
    tresult PLUGIN_API performEdit(Vst::ParamID id, Vst::ParamValue valueNormalized) SMTG_OVERRIDE;
    tresult PLUGIN_API endEdit(Vst::ParamID id) SMTG_OVERRIDE;
    tresult PLUGIN_API restartComponent(int32 flags) SMTG_OVERRIDE;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE;
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

    const std::vector<Edit>& edits() const { return recorded; }
    void clear();

private:
    std::vector<Edit> recorded;
};

// Channel buffers of one bus.
template <typename Sample> class AudioBuffers
{
public:
    AudioBuffers(int32 channels, int32 frames);
    Sample* channel(int32 c) { return data[size_t(c)].data(); }
    const Sample* channel(int32 c) const { return data[size_t(c)].data(); }
    int32 channels() const { return int32(data.size()); }
    int32 frames() const { return frameCount; }
    Vst::AudioBusBuffers& bus();
    void fill(Sample value);

private:
    std::vector<std::vector<Sample>> data;
    std::vector<Sample*> pointers;
    Vst::AudioBusBuffers busBuffers;
    int32 frameCount;
};

// A loaded module. The factory is released and ModuleExit called when it goes.
class Vst3Module
{
public:
    // Loads `bundle` (.../Name.vst3); null with *error set on failure.
    static std::unique_ptr<Vst3Module> load(const std::string& bundle, std::string* error);
    ~Vst3Module();

    IPluginFactory* factory() const { return pluginFactory; }
    void* handle() const { return library; }
    // A symbol of the library, or null.
    void* symbol(const char* name) const;
    // The path of the library inside the bundle.
    static std::string libraryPath(const std::string& bundle);

private:
    Vst3Module() = default;
    void* library = nullptr;
    IPluginFactory* pluginFactory = nullptr;
    bool entered = false;
};

// One instance: processor component and edit controller, initialized and connected.
class Vst3Plugin
{
public:
    // Creates the first class of category "Audio Module Class" and its controller.
    static std::unique_ptr<Vst3Plugin> create(Vst3Module& module, std::string* error);
    ~Vst3Plugin();

    Vst::IComponent* component() const { return comp; }
    Vst::IAudioProcessor* processor() const { return proc; }
    Vst::IEditController* controller() const { return ctrl; }
    ComponentHandler& handler() { return componentHandler; }

    // setupProcessing, setBusArrangements (when arrangement is not 0), setActive(true) and
    // setProcessing(true); false when any of them fails.
    bool start(double sampleRate, int32 maxBlock, int32 sampleSize,
               Vst::SpeakerArrangement arrangement = Vst::SpeakerArr::kStereo);
    // setProcessing(false), setActive(false).
    void stop();

    // One block on one input and one output bus.
    template <typename Sample>
    tresult process(AudioBuffers<Sample>& input, AudioBuffers<Sample>& output, int32 frames,
                    Vst::IParameterChanges* inChanges = nullptr, Vst::IParameterChanges* outChanges = nullptr,
                    Vst::ProcessContext* context = nullptr);

    // The two states as a host saves them.
    bool saveState(MemoryStream& componentState, MemoryStream& controllerState);
    // And as a host restores them: component, then the controller's view of it, then the
    // controller's own state.
    bool restoreState(MemoryStream& componentState, MemoryStream& controllerState);

    // A "CntToProc"-style message with binary payload, sent to the component.
    tresult sendToComponent(const char* id, const char* attribute, const void* data, uint32 size);
    // The same towards the controller.
    tresult sendToController(const char* id, const char* attribute, const void* data, uint32 size);

private:
    Vst3Plugin() = default;
    tresult sendMessage(Vst::IConnectionPoint* target, const char* id, const char* attribute,
                        const void* data, uint32 size);

    FUnknown* hostContext = nullptr; // the SDK's host application: not counted, deleted by us
    Vst::IComponent* comp = nullptr;
    Vst::IAudioProcessor* proc = nullptr;
    Vst::IEditController* ctrl = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    ComponentHandler componentHandler;
    int32 symbolicSampleSize = Vst::kSample32;
    bool processing = false;
};

// Rewinds a stream to its start.
void rewind(MemoryStream& stream);
// The stream's bytes.
std::vector<unsigned char> bytesOf(MemoryStream& stream);

// The bundle built by this build tree (ZUB_VST3_BUNDLE).
std::string builtBundle();

} // namespace zubvst3test
