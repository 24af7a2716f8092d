// The editor's globals over the life of a library: made in their order while it loads, released
// in the reverse order when it unloads, and nothing left behind over many loads; helper programs
// still running end with it.

#include "ChildProgram.h"
#include "LoadedLibrary.h"
#include "ProcessFigures.h"
#include "TempHome.h"
#include "ZUBSettings.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using TraceFn = int (*)(const char**, int);
using SinkFn = void (*)(void (*)(const char*));
using SettingsFn = void (*)(int*, int*);
using ExerciseFn = int (*)();
using StartHelpersFn = void (*)();

std::vector<std::string> gUnloadSteps;

void recordStep(const char* step)
{
    gUnloadSteps.emplace_back(step);
}

// What the globals release when the library unloads, in their order.
const std::vector<std::string> kGlobalsReleased = {"release open editors",
                                                   "release fonts preset bar, info text, designer initials",
                                                   "release fonts label, editor, menu button",
                                                   "release image 12171",
                                                   "release image 12177",
                                                   "release image 12132",
                                                   "release image 19003",
                                                   "release image 12200",
                                                   "release image 12100",
                                                   "release image 90001"};

struct Module : zubtest::LoadedLibrary
{
    explicit Module(const char* path = ZUB_GUI_TEST_MODULE) : LoadedLibrary(path) {}
};

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

} // namespace

// The system libraries below the toolkit stay loaded for the whole run, as they do in a host
// that has loaded other plug-ins: what is measured here is the library's own state.
class SystemLibraries : public ::testing::Environment
{
public:
    void SetUp() override
    {
        for (const char* name : {"libcairo.so.2", "libfontconfig.so.1", "libfreetype.so.6", "libpng16.so.16"})
            dlopen(name, RTLD_NOW | RTLD_GLOBAL);
    }
};
const auto* const gSystemLibraries = ::testing::AddGlobalTestEnvironment(new SystemLibraries);

TEST(GuiGlobals, MadeInOrderAtLoadAndReleasedInReverseAtUnload)
{
    Module module;
    ASSERT_NE(module.handle, nullptr) << dlerror();
    const char* steps[64] = {};
    const int count = module.get<TraceFn>("zubtest_trace")(steps, 64);
    const std::vector<std::string> loaded(steps, steps + std::min(count, 64));
    const std::vector<std::string> expectedLoad = {"image 90001",
                                                   "image 12100",
                                                   "image 12200",
                                                   "image 19003",
                                                   "image 12132",
                                                   "image 12177",
                                                   "image 12171",
                                                   "fonts label, editor, menu button",
                                                   "settings hints, zoom",
                                                   "fonts preset bar, info text, designer initials",
                                                   "colours",
                                                   "preset menu font",
                                                   "open editors release registered"};
    EXPECT_EQ(loaded, expectedLoad);

    ASSERT_EQ(module.get<ExerciseFn>("zubtest_exercise")(), 1);
    gUnloadSteps.clear();
    module.get<SinkFn>("zubtest_set_sink")(recordStep);
    module.close();
    EXPECT_EQ(gUnloadSteps, kGlobalsReleased);
}

TEST(GuiGlobals, TheSharedIdleHandlerGoesFirstWhenTheLibraryUnloadsWhateverTheLinkOrder)
{
    // The handler, made by the first window after the library loaded, is released before
    // anything that was set up while it loaded: the globals below, and the toolkit's and the
    // SDK's statics, whichever of them the linker put first. A second load starts afresh. A
    // crash at unload or a handler left behind (LeakSanitizer in the ASan build) fails too.
    std::vector<std::string> expectedUnload = {"release idle handler"};
    expectedUnload.insert(expectedUnload.end(), kGlobalsReleased.begin(), kGlobalsReleased.end());
    for (const char* path : {ZUB_GUI_TEST_MODULE, ZUB_GUI_TEST_MODULE_SDK_FIRST}) {
        for (int load = 0; load < 2; ++load) {
            SCOPED_TRACE(testing::Message() << path << ", load " << load);
            Module module(path);
            ASSERT_NE(module.handle, nullptr) << dlerror();
            EXPECT_EQ(module.get<ExerciseFn>("zubtest_product_window")(), 1);
            gUnloadSteps.clear();
            module.get<SinkFn>("zubtest_set_sink")(recordStep);
            module.close();
            EXPECT_EQ(gUnloadSteps, expectedUnload);
        }
    }
}

TEST(GuiGlobals, SettingsAreReadWhileTheLibraryLoads)
{
    struct Case
    {
        double hints, zoom; // stored values; < 0: nothing stored
        int expectHints, expectZoom;
    };
    for (const Case c : {Case{0.0, 0.15, 0, 150}, Case{1.0, 0.05, 1, 70}, Case{0.5, 0.001, 0, 100}}) {
        writeRegistrySetting(kSettingHints, c.hints);
        writeRegistrySetting(kSettingZoom, c.zoom);
        Module module;
        ASSERT_NE(module.handle, nullptr) << dlerror();
        int hints = -1, zoom = -1;
        module.get<SettingsFn>("zubtest_settings")(&hints, &zoom);
        EXPECT_EQ(hints, c.expectHints) << c.hints;
        EXPECT_EQ(zoom, c.expectZoom) << c.zoom;
    }
}

TEST(GuiGlobals, RepeatedLoadAndUnloadDoesNotGrow)
{
    const int rounds = kSanitized ? 10 : 100;
    auto cycle = [] {
        Module module;
        ASSERT_NE(module.handle, nullptr) << dlerror();
        ASSERT_EQ(module.get<ExerciseFn>("zubtest_exercise")(), 1);
    };
    for (int i = 0; i < 5; ++i)
        cycle(); // warm-up: caches of the system libraries settle
    const size_t before = heapInUse();
    for (int i = 0; i < rounds; ++i)
        cycle();
    const size_t after = heapInUse();
    std::printf("heap in use: %zu before, %zu after %d loads\n", before, after, rounds);
    if (kSanitized)
        GTEST_SKIP() << "heap figures are the sanitizer's; its leak check covers this build";
    // mallinfo2 counts the chunks glibc keeps in its per-thread caches as in use, which makes
    // the figure drift by a few kilobytes; ctest turns those caches off (GLIBC_TUNABLES), and then
    // one font wrapper left behind per load (about 12 KB over 100 loads) is well above the limit.
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    const bool exact = tunables && std::strstr(tunables, "tcache_count=0");
    const size_t limit = exact ? 4 * 1024 : 64 * 1024;
    EXPECT_LT(after, before + limit) << "heap grew from " << before << " to " << after;
}

// Fake helper programs "zenity" and "xdg-open" first on PATH, and a display for the message
// boxes, for the life of the object. Each program writes its process id to its path + ".pid",
// then runs body.
class FakeHelperPrograms
{
public:
    explicit FakeHelperPrograms(const char* body) : bin(zubtest::makeTempDir("bin"))
    {
        for (const char* name : {"zenity", "xdg-open"}) {
            const std::string script = bin + "/" + name;
            std::ofstream(script) << "#!/bin/sh\n"
                                     "echo $$ > \"$0.pid.part\"\n"
                                     "mv \"$0.pid.part\" \"$0.pid\"\n"
                                  << body;
            chmod(script.c_str(), 0755);
        }
        setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
        setenv("DISPLAY", ":77", 1);
    }
    ~FakeHelperPrograms()
    {
        setenv("PATH", savedPath.c_str(), 1);
        if (savedDisplay.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", savedDisplay.c_str(), 1);
    }

    // The process id the program called name wrote (the file is taken away for the next run);
    // 0 when it did not start.
    pid_t takePid(const char* name) const
    {
        const std::string pidFile = bin + "/" + name + ".pid";
        if (!zubtest::waitUntil([&] { return access(pidFile.c_str(), F_OK) == 0; }))
            return 0;
        pid_t pid = 0;
        std::ifstream(pidFile) >> pid;
        unlink(pidFile.c_str());
        return pid;
    }

private:
    const std::string bin;
    const std::string savedPath = std::getenv("PATH");
    const std::string savedDisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
};

TEST(GuiGlobals, HelpersStillRunningEndWithTheLibraryWhateverTheLinkOrder)
{
    // A message box and an opener that stay until they are ended, each telling its process id.
    const FakeHelperPrograms programs("exec sleep 60\n");
    for (const char* path : {ZUB_GUI_TEST_MODULE, ZUB_GUI_TEST_MODULE_SDK_FIRST}) {
        const int threads = zubtest::threadCount();
        std::vector<pid_t> helpers;
        {
            Module module(path);
            ASSERT_NE(module.handle, nullptr) << dlerror();
            module.get<StartHelpersFn>("zubtest_start_helpers")();
            for (const char* name : {"zenity", "xdg-open"}) {
                const pid_t pid = programs.takePid(name);
                ASSERT_GT(pid, 0) << name;
                EXPECT_EQ(kill(pid, 0), 0) << name << " runs";
                helpers.push_back(pid);
            }
            EXPECT_EQ(zubtest::threadCount(), threads + 1) << path << ": the library's watcher";
        }
        EXPECT_EQ(dlopen(path, RTLD_NOW | RTLD_NOLOAD), nullptr) << path << ": unloaded";
        EXPECT_EQ(zubtest::threadCount(), threads) << path << ": the watcher stopped with the library";
        for (const pid_t pid : helpers)
            EXPECT_NE(kill(pid, 0), 0)
                << path << ": " << pid << " ended and reaped before the unload returned";
        EXPECT_TRUE(zubtest::childProcesses().empty()) << path;
    }
}

TEST(GuiGlobals, AnEndedHelperNobodyCollectedDoesNotHoldUpTheUnloadWhateverTheLinkOrder)
{
    // A message box and an opener that end at once. The opener's exit status is kept for an
    // editor's tick that never comes: the library goes first. The unload has no helper left to
    // end, so it waits for none (a wait would last the whole second it gives helpers to vanish).
    const FakeHelperPrograms programs("exit 0\n");
    for (const char* path : {ZUB_GUI_TEST_MODULE, ZUB_GUI_TEST_MODULE_SDK_FIRST}) {
        Module module(path);
        ASSERT_NE(module.handle, nullptr) << dlerror();
        module.get<StartHelpersFn>("zubtest_start_helpers")();
        for (const char* name : {"zenity", "xdg-open"})
            ASSERT_GT(programs.takePid(name), 0) << name;
        ASSERT_TRUE(zubtest::waitUntil([] { return zubtest::childProcesses().empty(); }))
            << path << ": both reaped by the watcher";
        const auto unloading = std::chrono::steady_clock::now();
        module.close();
        const auto took = std::chrono::steady_clock::now() - unloading;
        EXPECT_EQ(dlopen(path, RTLD_NOW | RTLD_NOLOAD), nullptr) << path << ": unloaded";
        EXPECT_LT(took, std::chrono::milliseconds(500))
            << path << ": the unload waited for an ended helper ("
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms)";
    }
}
