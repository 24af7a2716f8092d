// aax-host: loads an AAX plug-in bundle, prints its description and drives each component through
// the test host: instance, private data, packets, blocks, direct-data timer and chunks. With
// --editor it shows the instance's editor in a window of its own instead (EditorHost.h).

#include "AAXTestHost.h"
#include "CommandLine.h"
#include "EditorHost.h"
#include "Interruption.h"
#include "ParameterSettings.h"
#include "StandardOutput.h"
#include "ZUBWin32.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

using namespace aaxhost;

namespace {
// The largest 'All ' chunk the plug-in takes: its size field is an int32, and the plug-in refuses
// a negative one.
constexpr long long kLargestChunkBytes = INT32_MAX;

// Prints to standard output, not standard error, as the text that --help asks for.
void usage()
{
    std::printf("usage: aax-host BUNDLE [--describe-only] [--component mono|stereo|mono-to-stereo]\n"
                "                [--frames N] [--sample-rate HZ] [--param \"ID=VALUE\"]...\n"
                "                [--load-chunk FILE] [--save-chunk FILE]\n"
                "       aax-host BUNDLE --editor [--zoom PERCENT] [--component ...] [--param ...]\n"
                "                [--load-chunk FILE]\n"
                "       aax-host [BUNDLE] --help\n"
                "Prints the description, then for each component (or the one named) renders an\n"
                "impulse, runs the direct-data timer after every block, reports the outputs, meters\n"
                "and chunks, and restores the 'All ' chunk into a second instance.\n"
                "--param sets the parameter ID (one of the plug-in's own IDs, e.g. \"1: Mix\"; with\n"
                "BUNDLE, --help lists them) to the normalized VALUE as the host's user does: touch, set,\n"
                "release. --load-chunk restores the 'All ' chunk's data from FILE (a regular file of at\n"
                "most 2147483647 bytes) first; --save-chunk writes the 'All ' chunk's data into FILE.\n"
                "--editor shows one instance's editor (stereo unless --component says otherwise) in\n"
                "a window of the host's own until the window is closed, printing a line for each\n"
                "request the editor makes: open WINDOW WIDTH HEIGHT, size WIDTH HEIGHT,\n"
                "touch \"ID\", set \"ID\" VALUE, release \"ID\", mouse-down \"ID\" MODIFIERS, and\n"
                "close window|signal|gone at the end. --zoom (70 to 400) restores the instance at\n"
                "that zoom first, as a session saved at it would. It needs an X display.\n"
                "Exit status: 0 on success, 1 when the bundle, a chunk file, a chunk the plug-in\n"
                "refuses, a component or the display fails, 2 for a bad command line (one line on\n"
                "standard error for each failure).\n");
}

void printProperties(const std::vector<Property>& properties)
{
    for (const Property& p : properties) {
        // Properties 11 to 14 are shown as four-character codes; every other one is shown in hex.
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
    bool help = false;
    bool describeOnly = false;
    // -1 runs every component; 0, 1 and 2 name mono, stereo and mono-to-stereo.
    int32_t component = -1;
    int32_t frames = 44100;
    float sampleRate = 44100.0f;
    std::vector<std::pair<std::string, double>> params;
    std::string loadChunk;
    std::string saveChunk;       // as the user gave it
    std::string saveChunkTarget; // what is written: saveChunk, or a copy of standard output
    bool editor = false;
    int zoomPercent = 0;
};

// False, with a one-line reason in error, for a bad command line.
bool parse(int argc, char** argv, Options& o, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* v = nullptr;
        // Consumes the next argument by advancing i. At the end of argv, it sets the error and
        // returns false instead.
        auto takeValue = [&]() {
            if (i + 1 < argc)
                v = argv[++i];
            else
                error = "option " + arg + " needs a value";
            return v != nullptr;
        };
        double number = 0;
        if (arg == "-h" || arg == "--help")
            o.help = true;
        else if (arg == "--describe-only")
            o.describeOnly = true;
        else if (arg == "--editor")
            o.editor = true;
        else if (arg == "--zoom") {
            if (!takeValue())
                return false;
            // Only whole numbers from 70 to 400 pass; for example, "100" gives 100 and "150.5" is
            // refused.
            if (!parseWholeNumber(v, 70, 400, number)) {
                error = std::string("zoom must be a whole percentage from 70 to 400, got '") + v + "'";
                return false;
            }
            o.zoomPercent = int(number);
        } else if (arg == "--component") {
            if (!takeValue())
                return false;
            const std::string name = v;
            // -2 marks a name that is none of the three, so it stays apart from -1, the default.
            o.component = name == "mono" ? 0 : name == "stereo" ? 1 : name == "mono-to-stereo" ? 2 : -2;
            if (o.component == -2) {
                error = "component must be mono, stereo or mono-to-stereo, got '" + name + "'";
                return false;
            }
        } else if (arg == "--frames") {
            if (!takeValue())
                return false;
            if (!parseWholeNumber(v, 1, INT32_MAX, number)) {
                error = std::string("frames must be a whole number from 1 to 2147483647, got '") + v + "'";
                return false;
            }
            o.frames = int32_t(number);
        } else if (arg == "--sample-rate") {
            if (!takeValue())
                return false;
            // Also rejects rates above 1e7 Hz, though the message names only the lower bound.
            if (!parseNumber(v, number) || number <= 0 || number > 1e7) {
                error = std::string("sample rate must be a number of hertz above 0, got '") + v + "'";
                return false;
            }
            o.sampleRate = float(number);
        } else if (arg == "--param") {
            if (!takeValue())
                return false;
            // Splits at the last '=', so the ID may itself contain '='. For example, "1: Mix=0.5"
            // gives the ID "1: Mix" and the value 0.5.
            const char* eq = std::strrchr(v, '=');
            if (!eq || !parseNumber(eq + 1, number)) {
                error = std::string("--param expects \"ID=VALUE\" with a number as VALUE, got '") + v + "'";
                return false;
            }
            o.params.emplace_back(std::string(v, eq), number);
        } else if (arg == "--load-chunk" || arg == "--save-chunk") {
            if (!takeValue())
                return false;
            // An empty file name is refused here rather than failing later at open time.
            if (!*v) {
                error = "option " + arg + " needs a file name";
                return false;
            }
            (arg == "--load-chunk" ? o.loadChunk : o.saveChunk) = v;
        } else if (o.bundle.empty() && !arg.empty() && arg[0] != '-')
            o.bundle = arg;
        else {
            // A lone "-" is reported as an unexpected argument, not as an unknown option.
            error = (arg.size() > 1 && arg[0] == '-' ? "unknown option " : "unexpected argument ") + arg;
            return false;
        }
    }
    // With --help, the combination checks and the need for a bundle are skipped, so "aax-host
    // --help" alone succeeds.
    if (o.help)
        return true;
    // The editor shows one instance; the zoom is the editor's.
    if (o.editor && (o.describeOnly || !o.saveChunk.empty())) {
        error = "--editor takes no --describe-only or --save-chunk";
        return false;
    }
    if (o.zoomPercent != 0 && !o.editor) {
        error = "--zoom needs --editor";
        return false;
    }
    if (o.bundle.empty()) {
        error = "no BUNDLE given";
        return false;
    }
    return true;
}

// The whole of a chunk file: a regular file no larger than the largest chunk, opened as the
// product opens the files it reads (a FIFO or a device that never ends is refused at once).
// False with a one-line reason.
bool readChunkFile(const std::string& path, std::vector<uint8_t>& data, std::string& error)
{
    std::FILE* file = zubwin32::openFileForReading(path.c_str());
    if (!file) {
        // The opener reports a FIFO or a device as EINVAL; any other errno is shown as is.
        error = errno == EINVAL ? path + " is not a regular file"
                                : "cannot read " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    const std::string tooLarge = path + " is larger than the largest chunk, 2147483647 bytes";
    struct stat info
    {
    };
    bool ok = false;
    if (fstat(fileno(file), &info) != 0) {
        error = "cannot read " + path + " (" + std::strerror(errno) + ")";
    } else if (info.st_size > kLargestChunkBytes) {
        error = tooLarge;
    } else {
        // Read to the end, never beyond the limit, whatever the file does meanwhile: one byte more
        // than the limit shows a file that grew beyond it.
        const size_t room = size_t(kLargestChunkBytes) + 1;
        // Starts at the size stat reports, but the loop below trusts only what fread delivers,
        // since the file may change in the meantime.
        data.assign(size_t(info.st_size), 0);
        size_t got = 0;
        for (;;) {
            // When the buffer fills, it grows by 64 KiB, but never past room. For example, a
            // 10-byte file fills 10 bytes, grows to 65546, reads nothing more and hits end of
            // file; an empty file grows to 65536 first.
            if (got == data.size())
                data.resize(std::min(got + 65536, room));
            // Having read room bytes, one more than the limit, means the file grew past the
            // largest chunk.
            if (got == room) {
                error = tooLarge;
                break;
            }
            got += std::fread(data.data() + got, 1, data.size() - got, file);
            if (std::ferror(file)) {
                error = "cannot read " + path + " (" + std::strerror(errno) + ")";
                break;
            }
            if (std::feof(file)) {
                ok = true;
                break;
            }
        }
        // On success the buffer is trimmed to the bytes actually read; on failure it is emptied.
        data.resize(ok ? got : 0);
    }
    std::fclose(file);
    return ok;
}

// The plug-in's parameter IDs as one line: "A", "B", ...
std::string quotedList(const std::vector<std::string>& ids)
{
    std::string text;
    for (const std::string& id : ids)
        text += (text.empty() ? "\"" : ", \"") + id + "\"";
    return text;
}

std::string hexBytes(const std::vector<uint8_t>& data, size_t count)
{
    std::string text;
    char cell[4];
    for (size_t i = 0; i < std::min(count, data.size()); ++i) {
        // Each byte becomes two hex digits and a space, which with the terminator fills the
        // four-byte cell. At most count bytes are shown.
        std::snprintf(cell, sizeof cell, "%02X ", data[i]);
        text += cell;
    }
    return text;
}

// chunk: the 'All ' chunk's data to restore first, or null.
int runComponent(const Bundle& bundle, int32_t index, const Options& o, const std::vector<uint8_t>* chunk)
{
    // Indexed by the component number, which parse keeps between 0 and 2.
    static const char* names[] = {"mono", "stereo", "mono-to-stereo"};
    InstanceOptions options;
    options.sampleRate = o.sampleRate;
    Instance instance(bundle, Component(index), options);
    std::printf("component %s:\n", names[index]);
    if (!instance.ok()) {
        std::printf("  cannot create an instance\n");
        return 1;
    }
    int failed = 0;
    // The loaded chunk is applied before any parameter, so --param values override it.
    if (chunk) {
        const AAX_Result loaded = instance.setChunk(AAX_FourCC("All "), *chunk);
        std::printf("  load 'All ' (%zu bytes): %d\n", chunk->size(), loaded);
        if (loaded != AAX_SUCCESS) {
            std::fprintf(stderr, "aax-host: the plug-in refused the chunk of %s: %d\n", o.loadChunk.c_str(),
                         loaded);
            failed = 1;
        }
    }
    for (const auto& [id, value] : o.params)
        std::printf("  set \"%s\" = %g: %d\n", id.c_str(), value, instance.userEdit(id.c_str(), value));

    constexpr int32_t kBlock = 512;
    std::vector<std::vector<float>> in(size_t(instance.inputChannels()), std::vector<float>(kBlock));
    std::vector<std::vector<float>> out(size_t(instance.outputChannels()), std::vector<float>(kBlock));
    // -1 means that no output above 1e-3 has been seen yet on that channel.
    std::vector<int64_t> first(out.size(), -1);
    std::vector<float> firstValue(out.size(), 0), peak(out.size(), 0);
    float inputMeter = 0, outputMeter = 0;
    for (int64_t done = 0; done < o.frames; done += kBlock) {
        // The last block may be short. For example, 1000 frames render as 512 and then 488.
        const int32_t n = int32_t(std::min<int64_t>(kBlock, o.frames - done));
        std::vector<float*> inPtr, outPtr;
        for (auto& channel : in) {
            std::fill(channel.begin(), channel.end(), 0.0f);
            // The impulse is a single 1.0 at the very first sample on every input channel; every
            // other input sample is zero.
            if (done == 0)
                channel[0] = 1.0f;
            inPtr.push_back(channel.data());
        }
        for (auto& channel : out)
            outPtr.push_back(channel.data());
        instance.render(inPtr.data(), outPtr.data(), n);
        // Runs the direct-data timer after each block, as the usage text promises.
        instance.timerTick();
        // Meters 0 and 1 are reported as input and output; each keeps its largest reading over all
        // blocks.
        inputMeter = std::max(inputMeter, instance.meter(0));
        outputMeter = std::max(outputMeter, instance.meter(1));
        for (size_t c = 0; c < out.size(); ++c)
            for (int32_t i = 0; i < n; ++i) {
                const float v = out[c][size_t(i)];
                // Sample 0, where the impulse enters, is skipped, so the reported sample is the
                // first later one above 1e-3 in magnitude.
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
    // When all components run, the save comes from component 0 only; otherwise it comes from the
    // one named.
    if (!o.saveChunk.empty() && index == std::max(o.component, 0)) {
        // The one durable writer: a failed save leaves the old file whole (or none) and is reported.
        if (const int error =
                zubwin32::writeFileReplacing(o.saveChunkTarget.c_str(), product.data(), product.size(), 0666,
                                             zubwin32::SpecialFiles::writeInto)) {
            std::fprintf(stderr, "aax-host: cannot write %s (%s)\n", o.saveChunk.c_str(),
                         std::strerror(error));
            failed = 1;
        }
    }
    // A fresh instance with the same options takes the 'All ' chunk, and its own chunk is compared
    // byte for byte with the original.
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
    std::string error;
    // Every command-line error, parse's included, exits with status 2.
    if (!parse(argc, argv, o, error)) {
        std::fprintf(stderr, "aax-host: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (o.help) {
        usage();
        // --help without a bundle stops after the usage text; with a bundle, it goes on to list
        // that bundle's parameter IDs.
        if (o.bundle.empty())
            return 0;
    }
    // The file first: nothing runs for a chunk that cannot be had.
    std::vector<uint8_t> chunk;
    // With --help, the chunk file is not read at all.
    if (!o.help && !o.loadChunk.empty() && !readChunkFile(o.loadChunk, chunk, error)) {
        std::fprintf(stderr, "aax-host: %s\n", error.c_str());
        return 1;
    }
    auto bundle = Bundle::load(o.bundle, &error);
    if (!bundle) {
        std::fprintf(stderr, "aax-host: %s\n", error.c_str());
        return 1;
    }
    if (o.help && bundle->description().result != AAX_SUCCESS) {
        std::fprintf(stderr, "aax-host: the registration failed: %d\n", bundle->description().result);
        return 1;
    }
    // A parameter the plug-in does not have would change nothing: a bad command line.
    if ((o.help || !o.params.empty()) && bundle->description().result == AAX_SUCCESS) {
        InstanceOptions options;
        options.createGUI = false;
        const std::vector<std::string> ids =
            Instance(*bundle, o.component >= 0 ? Component(o.component) : Component::Stereo, options)
                .parameterIDs();
        if (o.help) {
            std::printf("Parameter IDs of %s: %s\n", o.bundle.c_str(), quotedList(ids).c_str());
            return 0;
        }
        for (const auto& [id, value] : o.params)
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
                std::fprintf(stderr, "aax-host: unknown parameter ID \"%s\" (the plug-in's IDs: %s)\n",
                             id.c_str(), quotedList(ids).c_str());
                // Unknown IDs count as a bad command line, with status 2, not as a plug-in
                // failure.
                return 2;
            }
    }
    if (o.editor) {
        EditorHostOptions editor;
        editor.component = o.component >= 0 ? Component(o.component) : Component::Stereo;
        editor.sampleRate = o.sampleRate;
        editor.zoomPercent = o.zoomPercent;
        editor.loadChunk = o.loadChunk;
        editor.chunk = std::move(chunk);
        editor.params = o.params;
        // Checked here because editor mode never prints the description, where that check
        // otherwise happens.
        if (bundle->description().result != AAX_SUCCESS) {
            std::fprintf(stderr, "aax-host: the registration failed: %d\n", bundle->description().result);
            return 1;
        }
        return runEditorHost(*bundle, editor, stdout);
    }
    if (!o.saveChunk.empty()) {
        endWhenInterrupted("aax-host");
        // The chunk's bytes alone go to a pipe on standard output; the report goes to standard error.
        o.saveChunkTarget = takeStandardOutputFor(o.saveChunk);
    }
    printDescription(bundle->description());
    // The description is printed even when registration failed, and the run then exits with 1.
    if (bundle->description().result != AAX_SUCCESS)
        return 1;
    if (o.describeOnly)
        return 0;
    int failures = 0;
    // Each component's failures add up, and any failure at all makes the exit status 1.
    for (int32_t index = 0; index < 3; ++index)
        if (o.component < 0 || o.component == index)
            failures += runComponent(*bundle, index, o, o.loadChunk.empty() ? nullptr : &chunk);
    return failures == 0 ? 0 : 1;
}
