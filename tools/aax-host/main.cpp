// aax-host: loads an AAX plug-in bundle, prints its description and drives each component through
// the test host: instance, private data, packets, blocks, direct-data timer and chunks. With
// --editor it shows the instance's editor in a window of its own instead (EditorHost.h).

#include "AAXTestHost.h"
#include "CommandLine.h"
#include "EditorHost.h"
#include "Interruption.h"
#include "ZUBWin32.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace aaxhost;

namespace {
void usage()
{
    std::fprintf(stderr,
                 "usage: aax-host BUNDLE [--describe-only] [--component mono|stereo|mono-to-stereo]\n"
                 "                [--frames N] [--sample-rate HZ] [--param \"ID=VALUE\"]...\n"
                 "                [--load-chunk FILE] [--save-chunk FILE]\n"
                 "       aax-host BUNDLE --editor [--zoom PERCENT] [--component ...] [--param ...]\n"
                 "                [--load-chunk FILE]\n"
                 "Prints the description, then for each component (or the one named) renders an\n"
                 "impulse, runs the direct-data timer after every block, reports the outputs, meters\n"
                 "and chunks, and restores the 'All ' chunk into a second instance.\n"
                 "--editor shows one instance's editor (stereo unless --component says otherwise) in\n"
                 "a window of the host's own until the window is closed, printing a line for each\n"
                 "request the editor makes: open WINDOW WIDTH HEIGHT, size WIDTH HEIGHT,\n"
                 "touch \"ID\", set \"ID\" VALUE, release \"ID\", mouse-down \"ID\" MODIFIERS, and\n"
                 "close window|signal|gone at the end. --zoom (70 to 400) restores the instance at\n"
                 "that zoom first, as a session saved at it would. It needs an X display.\n");
}

void printProperties(const std::vector<Property>& properties)
{
    for (const Property& p : properties) {
        if (p.id == 11 || p.id == 12 || p.id == 13 || p.id == 14)
            std::printf(" %d='%s'", p.id, fourCCText(AAX_CTypeID(p.value)).c_str());
        else
            std::printf(" %d=0x%X", p.id, unsigned(p.value));
    }
    std::printf("\n");
}

void printDescription(const Description& d)
{
    const EffectRecord& e = d.effect;
    std::printf("registration result: %d\n", d.result);
    std::printf("effect: \"%s\"\n", e.identifier.c_str());
    for (const auto& name : e.names)
        std::printf("  name: \"%s\"\n", name.c_str());
    for (uint32_t category : e.categories)
        std::printf("  category: %u\n", category);
    std::printf("  manufacturer: \"%s\"\n", d.manufacturer.c_str());
    for (const auto& name : d.packageNames)
        std::printf("  package name: \"%s\"\n", name.c_str());
    std::printf("  package version: 0x%X\n", d.packageVersion);
    for (const auto& [id, proc] : e.procs)
        std::printf("  procedure %d: %s\n", id, proc ? "set" : "null");
    for (const auto& [type, name] : e.resources)
        std::printf("  resource %d: \"%s\"\n", type, name.c_str());
    for (size_t i = 0; i < e.components.size(); ++i) {
        const ComponentRecord& c = e.components[i];
        std::printf("  component %zu: audio in %d, out %d, length %d, rate %d, meters %d (%zu ids)\n", i,
                    c.audioIn, c.audioOut, c.bufferLength, c.sampleRate, c.meters, c.meterIDs.size());
        for (const auto& n : c.midiNodes)
            std::printf("    MIDI node %d: type %d \"%s\" mask 0x%X\n", n.field, n.type, n.name.c_str(),
                        n.mask);
        for (const auto& p : c.dataPorts)
            std::printf("    data-in port %d: %u bytes, type %d\n", p.field, p.packetSize, p.type);
        for (const auto& p : c.privateData)
            std::printf("    private data %d: %d bytes, options %d\n", p.field, p.size, p.options);
        std::printf("    properties:");
        printProperties(c.properties);
        std::printf("    process procedure: %s\n", c.processProc ? "set" : "none");
    }
    std::printf("  meters: %zu\n", e.meters.size());
    for (const auto& m : e.meters) {
        std::printf("    '%s' \"%s\":", fourCCText(m.id).c_str(), m.name.c_str());
        printProperties(m.properties);
    }
    for (const auto& a : d.asserts)
        std::printf("  assertion: %s:%d \"%s\" flags %d\n", a.file.c_str(), a.line, a.note.c_str(), a.flags);
}

struct Options
{
    std::string bundle;
    bool describeOnly = false;
    int32_t component = -1;
    int32_t frames = 44100;
    float sampleRate = 44100.0f;
    std::vector<std::pair<std::string, double>> params;
    std::string loadChunk;
    std::string saveChunk;
    bool editor = false;
    int zoomPercent = 0;
};

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--describe-only")
            o.describeOnly = true;
        else if (arg == "--editor")
            o.editor = true;
        else if (arg == "--zoom") {
            const char* v = next();
            double percent = 0;
            if (!v || !parseWholeNumber(v, 70, 400, percent))
                return false;
            o.zoomPercent = int(percent);
        } else if (arg == "--component") {
            const char* v = next();
            if (!v)
                return false;
            const std::string name = v;
            o.component = name == "mono" ? 0 : name == "stereo" ? 1 : name == "mono-to-stereo" ? 2 : -2;
            if (o.component == -2)
                return false;
        } else if (arg == "--frames" || arg == "--sample-rate") {
            const char* v = next();
            if (!v)
                return false;
            if (arg == "--frames")
                o.frames = std::max(1, std::atoi(v));
            else
                o.sampleRate = float(std::atof(v));
        } else if (arg == "--param") {
            const char* v = next();
            const char* eq = v ? std::strrchr(v, '=') : nullptr;
            if (!eq)
                return false;
            o.params.emplace_back(std::string(v, eq), std::atof(eq + 1));
        } else if (arg == "--load-chunk" || arg == "--save-chunk") {
            const char* v = next();
            if (!v)
                return false;
            (arg == "--load-chunk" ? o.loadChunk : o.saveChunk) = v;
        } else if (o.bundle.empty() && arg[0] != '-')
            o.bundle = arg;
        else
            return false;
    }
    // The editor shows one instance; the zoom is the editor's.
    if (o.editor && (o.describeOnly || !o.saveChunk.empty()))
        return false;
    if (o.zoomPercent != 0 && !o.editor)
        return false;
    return !o.bundle.empty();
}

std::string hexBytes(const std::vector<uint8_t>& data, size_t count)
{
    std::string text;
    char cell[4];
    for (size_t i = 0; i < std::min(count, data.size()); ++i) {
        std::snprintf(cell, sizeof cell, "%02X ", data[i]);
        text += cell;
    }
    return text;
}

int runComponent(const Bundle& bundle, int32_t index, const Options& o)
{
    static const char* names[] = {"mono", "stereo", "mono-to-stereo"};
    InstanceOptions options;
    options.sampleRate = o.sampleRate;
    Instance instance(bundle, Component(index), options);
    std::printf("component %s:\n", names[index]);
    if (!instance.ok()) {
        std::printf("  cannot create an instance\n");
        return 1;
    }
    if (!o.loadChunk.empty()) {
        std::ifstream file(o.loadChunk, std::ios::binary);
        const std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)),
                                        std::istreambuf_iterator<char>());
        std::printf("  load 'All ' (%zu bytes): %d\n", data.size(),
                    instance.setChunk(AAX_FourCC("All "), data));
    }
    for (const auto& [id, value] : o.params)
        std::printf("  set \"%s\" = %g: %d\n", id.c_str(), value, instance.userEdit(id.c_str(), value));

    constexpr int32_t kBlock = 512;
    std::vector<std::vector<float>> in(size_t(instance.inputChannels()), std::vector<float>(kBlock));
    std::vector<std::vector<float>> out(size_t(instance.outputChannels()), std::vector<float>(kBlock));
    std::vector<int64_t> first(out.size(), -1);
    std::vector<float> firstValue(out.size(), 0), peak(out.size(), 0);
    float inputMeter = 0, outputMeter = 0;
    for (int64_t done = 0; done < o.frames; done += kBlock) {
        const int32_t n = int32_t(std::min<int64_t>(kBlock, o.frames - done));
        std::vector<float*> inPtr, outPtr;
        for (auto& channel : in) {
            std::fill(channel.begin(), channel.end(), 0.0f);
            if (done == 0)
                channel[0] = 1.0f;
            inPtr.push_back(channel.data());
        }
        for (auto& channel : out)
            outPtr.push_back(channel.data());
        instance.render(inPtr.data(), outPtr.data(), n);
        instance.timerTick();
        inputMeter = std::max(inputMeter, instance.meter(0));
        outputMeter = std::max(outputMeter, instance.meter(1));
        for (size_t c = 0; c < out.size(); ++c)
            for (int32_t i = 0; i < n; ++i) {
                const float v = out[c][size_t(i)];
                if (done + i > 0 && first[c] < 0 && std::fabs(v) > 1e-3f) {
                    first[c] = done + i;
                    firstValue[c] = v;
                }
                peak[c] = std::max(peak[c], std::fabs(v));
            }
    }
    for (size_t c = 0; c < out.size(); ++c)
        std::printf("  output %zu: first reflection at sample %lld (%.5f), peak %.5f\n", c,
                    (long long)first[c], firstValue[c], peak[c]);
    std::printf("  meters: input %.5f, output %.5f; latency %d\n", inputMeter, outputMeter,
                instance.latency());

    AAX_Result result = AAX_SUCCESS;
    const auto controls = instance.getChunk(AAX_FourCC("elck"), &result);
    std::printf("  chunk 'elck': %d, %zu data bytes\n", result, Instance::chunkData(controls).size());
    const auto product = Instance::chunkData(instance.getChunk(AAX_FourCC("All "), &result));
    std::printf("  chunk 'All ': %d, %zu data bytes: %s...\n", result, product.size(),
                hexBytes(product, 8).c_str());
    int failed = 0;
    if (!o.saveChunk.empty() && index == std::max(o.component, 0)) {
        // The one durable writer: a failed save leaves the old file whole (or none) and is reported.
        if (const int error =
                zubwin32::writeFileReplacing(o.saveChunk.c_str(), product.data(), product.size(), 0666,
                                             zubwin32::SpecialFiles::writeInto)) {
            std::fprintf(stderr, "aax-host: cannot write %s (%s)\n", o.saveChunk.c_str(),
                         std::strerror(error));
            failed = 1;
        }
    }
    Instance second(bundle, Component(index), options);
    const AAX_Result restored = second.setChunk(AAX_FourCC("All "), product);
    const auto again = Instance::chunkData(second.getChunk(AAX_FourCC("All "), &result));
    std::printf("  restored into a second instance: %d, same chunk: %s\n", restored,
                again == product ? "yes" : "no");
    return failed;
}
} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o)) {
        usage();
        return 2;
    }
    std::string error;
    auto bundle = Bundle::load(o.bundle, &error);
    if (!bundle) {
        std::fprintf(stderr, "aax-host: %s\n", error.c_str());
        return 1;
    }
    if (o.editor) {
        EditorHostOptions editor;
        editor.component = o.component >= 0 ? Component(o.component) : Component::Stereo;
        editor.sampleRate = o.sampleRate;
        editor.zoomPercent = o.zoomPercent;
        editor.loadChunk = o.loadChunk;
        editor.params = o.params;
        if (bundle->description().result != AAX_SUCCESS) {
            std::fprintf(stderr, "aax-host: the registration failed: %d\n", bundle->description().result);
            return 1;
        }
        return runEditorHost(*bundle, editor, stdout);
    }
    if (!o.saveChunk.empty())
        endWhenInterrupted("aax-host");
    printDescription(bundle->description());
    if (bundle->description().result != AAX_SUCCESS)
        return 1;
    if (o.describeOnly)
        return 0;
    int failures = 0;
    for (int32_t index = 0; index < 3; ++index)
        if (o.component < 0 || o.component == index)
            failures += runComponent(*bundle, index, o);
    return failures == 0 ? 0 : 1;
}
