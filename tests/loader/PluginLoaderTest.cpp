// The built plug-ins as a host's loader sees them. glibc serves the static TLS of a library loaded
// at run time from a small reserve and cannot always take it back when the library unloads: a
// plug-in that asks for static TLS, loaded and unloaded beside another library that does, soon
// finds the reserve used up and no longer loads in that process.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Plugin
{
    const char* format;
    const char* path;
};

const Plugin kPlugins[] = {
    {"VST3", ZUB_VST3_PLUGIN_PATH},
    {"VST 2.4", ZUB_VST2_PLUGIN_PATH},
    {"AAX", ZUB_AAX_PLUGIN_PATH},
};

const char* const kNeighbourPath = ZUB_STATIC_TLS_NEIGHBOUR_PATH;

// A plug-in that took static TLS failed after about a hundred rounds. The sanitizer builds load
// ten times slower and look for memory faults on the way in and out, which a few rounds show.
#ifdef ZUB_LOADER_ROUNDS
constexpr int kRounds = ZUB_LOADER_ROUNDS;
#else
constexpr int kRounds = 1000;
#endif

// The flags word (DT_FLAGS) of a 64-bit ELF file's dynamic section, as `readelf -d` lists it;
// nothing when the file has no dynamic section or cannot be read.
std::optional<uint64_t> dynamicFlags(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto fits = [&](uint64_t offset, uint64_t size) {
        return offset <= bytes.size() && size <= bytes.size() - offset;
    };
    Elf64_Ehdr header;
    if (!fits(0, sizeof header))
        return std::nullopt;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return std::nullopt;
    for (uint64_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        const uint64_t at = header.e_phoff + i * header.e_phentsize;
        if (!fits(at, sizeof segment))
            return std::nullopt;
        std::memcpy(&segment, bytes.data() + at, sizeof segment);
        if (segment.p_type != PT_DYNAMIC)
            continue;
        uint64_t flags = 0;
        for (uint64_t entryAt = segment.p_offset;
             entryAt + sizeof(Elf64_Dyn) <= segment.p_offset + segment.p_filesz;
             entryAt += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry;
            if (!fits(entryAt, sizeof entry))
                return std::nullopt;
            std::memcpy(&entry, bytes.data() + entryAt, sizeof entry);
            if (entry.d_tag == DT_NULL)
                break;
            if (entry.d_tag == DT_FLAGS)
                flags |= entry.d_un.d_val;
        }
        return flags;
    }
    return std::nullopt;
}

// Runs body in a child process of its own, so that what it does to the loader's reserve stays
// there. Answers what body answered: empty when all went well.
std::string inChildProcess(std::string (*body)(const char*), const char* argument)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child < 0)
        return "no child process";
    if (child == 0) {
        close(pipeEnds[0]);
        const std::string failure = body(argument);
        if (!failure.empty() && write(pipeEnds[1], failure.data(), failure.size()) < 0)
            _exit(2);
        _exit(failure.empty() ? 0 : 1); // no exit handlers: they are the parent's
    }
    close(pipeEnds[1]);
    std::string told;
    char buffer[512];
    ssize_t got;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        told.append(buffer, size_t(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return "the child process ended by signal " + std::to_string(WTERMSIG(status)) + " " + told;
    if (WEXITSTATUS(status) != 0 && told.empty())
        return "the child process failed without a word";
    return told;
}

// A host keeps the libraries under a plug-in (cairo, X, the C++ library) loaded while plug-ins
// come and go: its own GUI uses them. Loads the plug-in once and keeps every library it brought
// along (those after it in the loader's list).
std::string keepLibrariesUnderThePluginLoaded(const char* plugin)
{
    void* handle = dlopen(plugin, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return std::string("the first load: ") + dlerror();
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0)
        return "no link map";
    std::vector<std::string> names;
    for (link_map* other = map->l_next; other != nullptr; other = other->l_next)
        if (other->l_name != nullptr && other->l_name[0] != '\0')
            names.emplace_back(other->l_name);
    for (const std::string& name : names)
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD); // kept: the handle is never closed
    dlclose(handle);
    return {};
}

// Loads and unloads the plug-in and the neighbour one after the other, kRounds times each.
std::string loadAndUnloadBesideTheNeighbour(const char* plugin)
{
    std::string failure = keepLibrariesUnderThePluginLoaded(plugin);
    if (!failure.empty())
        return failure;
    for (int round = 1; round <= kRounds; ++round) {
        const std::string at = "round " + std::to_string(round) + ": ";
        void* handle = dlopen(plugin, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return at + "the plug-in did not load: " + dlerror();
        dlclose(handle);
        if (dlopen(plugin, RTLD_NOW | RTLD_NOLOAD) != nullptr)
            return at + "the plug-in stayed loaded after dlclose: the next round would not load it";
        void* neighbour = dlopen(kNeighbourPath, RTLD_NOW | RTLD_LOCAL);
        if (neighbour == nullptr)
            return at + "the neighbour did not load: " + dlerror();
        const auto bytes = reinterpret_cast<unsigned char* (*)()>(dlsym(neighbour, "neighbourBytes"));
        if (bytes == nullptr || bytes()[15] != 15)
            return at + "the neighbour's thread storage is not there";
        dlclose(neighbour);
    }
    return {};
}

} // namespace

TEST(PluginLoader, NoPluginAsksForStaticTls)
{
    // The neighbour does: the reading sees the flag where it is.
    const std::optional<uint64_t> neighbourFlags = dynamicFlags(kNeighbourPath);
    ASSERT_TRUE(neighbourFlags.has_value()) << kNeighbourPath;
    EXPECT_NE(*neighbourFlags & DF_STATIC_TLS, 0u) << "the neighbour is built without initial-exec TLS";

    for (const Plugin& plugin : kPlugins) {
        const std::optional<uint64_t> flags = dynamicFlags(plugin.path);
        ASSERT_TRUE(flags.has_value()) << plugin.format << ": no dynamic section in " << plugin.path;
        EXPECT_EQ(*flags & DF_STATIC_TLS, 0u) << plugin.format << ": STATIC_TLS in " << plugin.path;
    }
}

TEST(PluginLoader, EachPluginLoadsAgainAndAgainBesideALibraryWithStaticTls)
{
    for (const Plugin& plugin : kPlugins)
        EXPECT_EQ(inChildProcess(loadAndUnloadBesideTheNeighbour, plugin.path), "") << plugin.format;
}
