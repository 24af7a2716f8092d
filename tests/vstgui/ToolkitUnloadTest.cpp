// A library that links the toolkit is loaded and unloaded again and again, as hosts do when
// they scan plug-ins: its toolkit state must stay its own and be released at every unload.

#include "TempHome.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <malloc.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

#ifndef __has_feature
#define __has_feature(x) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || __has_feature(address_sanitizer)
#define ZUB_SANITIZED_BUILD 1
#else
#define ZUB_SANITIZED_BUILD 0
#endif

namespace {

using ProbeFunction = int (*)();
using AddressFunction = void* (*)();

// Loads the module at path, runs its probe, unloads it; answers the probe's result.
int cycle(const std::string& path)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle, nullptr) << dlerror();
    if (!handle)
        return -1;
    auto probe = reinterpret_cast<ProbeFunction>(dlsym(handle, "zubToolkitProbe"));
    const int result = probe ? probe() : -1;
    dlclose(handle);
    EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "the module stayed loaded";
    return result;
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// A host keeps the drawing libraries loaded while plug-ins come and go (its own GUI uses them),
// so the figures below measure the plug-in's own state, not the libraries' first-load costs.
void keepDrawingLibrariesLoaded()
{
    for (const char* name : {"libcairo.so.2", "libfontconfig.so.1", "libfreetype.so.6"})
        ASSERT_NE(dlopen(name, RTLD_NOW | RTLD_GLOBAL), nullptr) << name;
}

// Runs this test again in a child process whose allocator keeps no per-thread cache of freed
// blocks (that cache counts as memory in use and would hide or fake growth); answers the child's
// exit status.
int runMeasuringChild()
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    std::vector<std::string> env{"GLIBC_TUNABLES=glibc.malloc.tcache_count=0",
                                 "ZUB_UNLOAD_MEASURING_CHILD=1"};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("GLIBC_TUNABLES=", 0) != 0)
            env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=ToolkitUnloadTest.RepeatedLoadAndUnloadDoesNotGrow";
    std::string program = self;
    char* argv[] = {program.data(), filter.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

class ToolkitUnloadTest : public testing::Test
{
protected:
    void SetUp() override { keepDrawingLibrariesLoaded(); }
};

TEST_F(ToolkitUnloadTest, TwoLoadedCopiesKeepSeparateState)
{
    const std::string dir = zubtest::makeTempDir("probe");
    const std::string a = dir + "/a.so", b = dir + "/b.so";
    std::filesystem::copy_file(ZUB_TOOLKIT_PROBE_PATH, a);
    std::filesystem::copy_file(ZUB_TOOLKIT_PROBE_PATH, b);
    void* ha = dlopen(a.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* hb = dlopen(b.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(ha && hb) << dlerror();
    auto addressA = reinterpret_cast<AddressFunction>(dlsym(ha, "zubToolkitStateAddress"));
    auto addressB = reinterpret_cast<AddressFunction>(dlsym(hb, "zubToolkitStateAddress"));
    ASSERT_TRUE(addressA && addressB);
    EXPECT_NE(addressA(), addressB());
    // Only the two entry points are visible.
    EXPECT_EQ(dlsym(ha, "_ZN6VSTGUI4initEPv"), nullptr);
    const auto probeA = reinterpret_cast<ProbeFunction>(dlsym(ha, "zubToolkitProbe"));
    const auto probeB = reinterpret_cast<ProbeFunction>(dlsym(hb, "zubToolkitProbe"));
    EXPECT_EQ(probeA(), 2); // Liberation Sans (for "Arial") and Comic Neue Bold
    EXPECT_EQ(probeB(), 2);
    dlclose(hb);
    EXPECT_EQ(probeA(), 2) << "unloading one copy leaves the other working";
    dlclose(ha);
}

TEST_F(ToolkitUnloadTest, RepeatedLoadAndUnloadDoesNotGrow)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_GE(cycle(ZUB_TOOLKIT_PROBE_PATH), 2);
    if (ZUB_SANITIZED_BUILD)
        GTEST_SKIP() << "heap figures are the sanitizer's in this build; the cycles above ran clean";
    if (!std::getenv("ZUB_UNLOAD_MEASURING_CHILD")) {
        EXPECT_EQ(runMeasuringChild(), 0) << "the measuring run failed (its output is above)";
        return;
    }
    const size_t before = heapInUse();
    constexpr int kCycles = 20;
    for (int i = 0; i < kCycles; ++i)
        ASSERT_GE(cycle(ZUB_TOOLKIT_PROBE_PATH), 2);
    const long long growth = static_cast<long long>(heapInUse()) - static_cast<long long>(before);
    // A font face, FreeType library or font configuration left behind would cost tens of
    // kilobytes per cycle; allow a little noise from the loader.
    EXPECT_LT(growth, 8 * 1024) << "heap grew by " << growth << " bytes over " << kCycles << " cycles";
}
