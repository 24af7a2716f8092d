/*
 * Checks how settings are kept as four-byte floats under kSettingsKeyPath and turned into process
 * state. readRegistrySetting and writeRegistrySetting keep one float per numeric index, under a
 * value name made of a fixed prefix and the index. loadGlobalSettings reads index 45 into
 * gHintsEnabled and index 47 into gZoomPercent. A ZUBPresetManager converts between its
 * zoomPercent and a zoom factor, and writes both globals back when it is destroyed. The fixture
 * gives each test a fresh temporary home, which holds the store, and resets the two globals around
 * each test because loading and the manager both change them.
 */
#include "TempHome.h"
#include "ZUBPresetManager.h"
#include "ZUBSettings.h"
#include "ZUBWin32.h"
#include "ZUBWin32Hooks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Stores raw bytes under a setting's value name, as another program might have.
void storeRaw(uint32_t index, const void* data, DWORD size)
{
    // An ASSERT_* in a void helper returns only from the helper: the calling test goes on, with
    // the failure already recorded.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKeyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    // Forty wide units hold the prefix plus any uint32_t index and the terminator; the -1 length
    // makes the terminator convert too.
    char16_t name[40];
    const std::string narrow = "ZUBHarpenfold: " + std::to_string(index);
    MultiByteToWideChar(CP_UTF8, 0, narrow.c_str(), -1, name, 40);
    // Stored as REG_BINARY with whatever size the caller gives, so a test can store sizes that the
    // settings code itself never writes.
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_BINARY, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
}

// Stores the four bytes of the float as the machine holds them, which is how a well-formed setting
// looks.
void storeFloat(uint32_t index, float value)
{
    storeRaw(index, &value, sizeof value);
}

class Settings : public testing::Test
{
protected:
    void SetUp() override
    {
        zubtest::useTemporaryHome();
        gHintsEnabled = 1;
        gZoomPercent = 100;
    }
    // The globals are reset again after the test, so tests in other suites also start from hints
    // on and 100 percent.
    void TearDown() override
    {
        gHintsEnabled = 1;
        gZoomPercent = 100;
    }
};

// With no key at all, the read fails with the error from opening the key, and the caller's default
// stays as it was.
TEST_F(Settings, MissingKeyLeavesTheDefaultAndReportsTheOpenError)
{
    double value = 1.0;
    EXPECT_EQ(readRegistrySetting(45, &value), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(value, 1.0);
}

TEST_F(Settings, StoredFloatsWithinZeroToOneAreRead)
{
    // 0.25 is exact as a float, so the value read back compares equal as a double.
    EXPECT_EQ(writeRegistrySetting(47, 0.25), ERROR_SUCCESS);
    double value = -5.0;
    EXPECT_EQ(readRegistrySetting(47, &value), ERROR_SUCCESS);
    EXPECT_EQ(value, 0.25);

    // Out-of-range values, NaN and infinity are ignored, yet the read still reports success and
    // leaves the caller's 0.75 in place.
    for (float ignored : {1.5f, -0.2f, NAN, INFINITY}) {
        storeFloat(45, ignored);
        double kept = 0.75;
        EXPECT_EQ(readRegistrySetting(45, &kept), ERROR_SUCCESS);
        EXPECT_EQ(kept, 0.75) << ignored;
    }
    // Both ends of the range are accepted. The status is not checked here, because the loop above
    // already showed that a stored float reads with success.
    for (float taken : {0.0f, 1.0f}) {
        storeFloat(45, taken);
        double read = 0.5;
        readRegistrySetting(45, &read);
        EXPECT_EQ(read, taken);
    }
}

// Only a value of exactly four bytes counts as a setting: eight bytes that start with 0.25f are
// ignored, and so are the first two of them.
TEST_F(Settings, ValuesOfAnotherSizeAreNoSetting)
{
    const uint8_t eight[8] = {0, 0, 0x80, 0x3E, 0, 0, 0, 0}; // 0.25f followed by more bytes
    storeRaw(47, eight, sizeof eight);
    double value = 0.5;
    readRegistrySetting(47, &value);
    EXPECT_EQ(value, 0.5);
    storeRaw(47, eight, 2); // two bytes would mix with the -1.0 start value
    readRegistrySetting(47, &value);
    EXPECT_EQ(value, 0.5);
}

// Querying into an eight-byte buffer shows that the stored size is 4, not sizeof(double), and that
// the bytes are in little-endian order.
TEST_F(Settings, StoredAsLittleEndianFloatUnderItsName)
{
    writeRegistrySetting(45, 0.25);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    uint8_t bytes[8] = {};
    DWORD size = sizeof bytes;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"ZUBHarpenfold: 45", nullptr, &type, bytes, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, REG_BINARY);
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x00);
    EXPECT_EQ(bytes[2], 0x80);
    EXPECT_EQ(bytes[3], 0x3E);
}

TEST_F(Settings, LoadOfHintsAndZoom)
{
    struct HintsCase
    {
        bool stored;
        float value;
        int32_t hints;
    };
    // Among stored values, 1.0 gives 1, while 0.0 and 0.5 both give 0. A missing value and the
    // out-of-range 2.0 both fall back to 1.
    const HintsCase hints[] = {
        {true, 1.0f, 1}, {true, 0.0f, 0}, {true, 0.5f, 0}, {false, 0, 1}, {true, 2.0f, 1}};
    for (const HintsCase& c : hints) {
        zubtest::useTemporaryHome();
        if (c.stored)
            storeFloat(45, c.value);
        // 7 is no value the loader would produce, so each check sees what loadGlobalSettings set
        // and not something left over.
        gHintsEnabled = 7;
        loadGlobalSettings();
        EXPECT_EQ(gHintsEnabled, c.hints) << "stored " << c.stored << " " << c.value;
    }

    struct ZoomCase
    {
        bool stored;
        float value;
        int32_t percent;
    };
    // The percent works out as the stored value times 10 as a factor, clamped, then times 100. For
    // example, 0.1234 gives 123; 0.05 gives 0.5, raised to 0.7, so 70; 0.5 gives 5.0, lowered to
    // 4.0, so 400; 0.001 gives 0.01, which becomes 1.0, so 100; and 1.5 is out of range and leaves
    // the default 100.
    const ZoomCase zooms[] = {{true, 0.15f, 150}, {true, 0.05f, 70},    {true, 0.5f, 400},
                              {true, 0.0f, 100},  {true, 0.001f, 100},  {false, 0.0f, 100},
                              {true, 1.5f, 100},  {true, 0.1234f, 123}, {true, 0.25f, 250},
                              {true, 0.4f, 400},  {true, 0.07f, 70}};
    for (const ZoomCase& c : zooms) {
        zubtest::useTemporaryHome();
        if (c.stored)
            storeFloat(47, c.value);
        gZoomPercent = 1;
        loadGlobalSettings();
        EXPECT_EQ(gZoomPercent, c.percent) << "stored " << c.stored << " " << c.value;
    }
}

TEST_F(Settings, ClampZoomFactor)
{
    const struct
    {
        double in, out;
    } cases[] = {{0.01, 1.0}, {0.0, 1.0}, {-3.0, 1.0}, {0.02, 0.7}, {0.7, 0.7},
                 {1.5, 1.5},  {4.0, 4.0}, {9.0, 4.0},  {NAN, 1.0}};
    for (const auto& c : cases) {
        double factor = c.in;
        clampZoomFactor(&factor);
        EXPECT_EQ(factor, c.out) << c.in;
    }
    // A null pointer must be accepted without a crash.
    clampZoomFactor(nullptr);
}

TEST_F(Settings, ManagerZoomFactorStoresPercentAndSetting)
{
    // setZoomFactor clamps the factor, puts the percent into both the manager and gZoomPercent,
    // and stores percent / 1000 as setting 47. For example, 1.234 gives 123 and 0.123, while 0.005
    // is clamped to 1.0 and gives 100 and 0.1.
    ZUBPresetManager manager(nullptr);
    const struct
    {
        double factor;
        int32_t percent;
        float stored;
    } cases[] = {
        {1.234, 123, 0.123f}, {0.005, 100, 0.1f}, {9.0, 400, 0.4f}, {0.7, 70, 0.07f}, {NAN, 100, 0.1f}};
    for (const auto& c : cases) {
        manager.setZoomFactor(c.factor);
        EXPECT_EQ(manager.zoomPercent, c.percent) << c.factor;
        EXPECT_EQ(gZoomPercent, c.percent) << c.factor;
        // -1.0 is never a stored value, so a failed read would show up as a mismatch.
        double stored = -1.0;
        readRegistrySetting(47, &stored);
        // EXPECT_FLOAT_EQ is used because the value goes through a float on the way to the store,
        // so it may differ slightly from the double 0.123.
        EXPECT_FLOAT_EQ(float(stored), c.stored) << c.factor;
    }
    const struct
    {
        int32_t percent;
        double factor;
    } reads[] = {{0, 1.0}, {1, 1.0}, {50, 0.7}, {500, 4.0}, {123, 1.23}, {-20, 1.0}};
    // getZoomFactor goes the other way, percent / 100 clamped like a factor: 123 gives 1.23, 50
    // gives 0.5 raised to 0.7, 500 gives 5.0 lowered to 4.0, and 0, 1 and -20 give 1.0.
    for (const auto& r : reads) {
        manager.zoomPercent = r.percent;
        EXPECT_DOUBLE_EQ(manager.getZoomFactor(), r.factor) << r.percent;
    }
}

// The destructor writes gHintsEnabled and gZoomPercent, not the instance's zoomPercent of 300. So
// 150 percent is stored as 0.15, and hints as 0.
TEST_F(Settings, DestroyedManagerWritesTheProcessWideValues)
{
    {
        ZUBPresetManager manager(nullptr);
        EXPECT_EQ(manager.zoomPercent, 100);
        manager.zoomPercent = 300; // the instance's own zoom is not what gets written
        gHintsEnabled = 0;
        gZoomPercent = 150;
    }
    double hints = -1.0, zoom = -1.0;
    readRegistrySetting(45, &hints);
    readRegistrySetting(47, &zoom);
    EXPECT_EQ(hints, 0.0);
    EXPECT_FLOAT_EQ(float(zoom), 0.15f);
    // The globals are reset before loading, so the checks below can pass only by reading back what
    // the destructor stored.
    gHintsEnabled = 1;
    gZoomPercent = 100;
    loadGlobalSettings();
    EXPECT_EQ(gHintsEnabled, 0);
    EXPECT_EQ(gZoomPercent, 150);
}

// Two processes hammer the same setting while this one reads it: every write succeeds, every
// read sees one of the written values, and afterwards the store holds one of them. Each writer
// alternates between two values of its own, so every write changes what is stored.
TEST_F(Settings, TwoProcessesWritingAtOnceLeaveAReadableStore)
{
    // The value exists before any writer starts, so every read in the loop has something to find.
    // A failed read would leave -1.0, which counts as torn.
    ASSERT_EQ(writeRegistrySetting(47, 0.25), ERROR_SUCCESS);
    const double written[2][2] = {{0.25, 0.5}, {0.75, 1.0}};
    auto isWritten = [](double value) {
        return value == 0.25 || value == 0.5 || value == 0.75 || value == 1.0;
    };
    std::vector<pid_t> writers;
    for (const auto& values : written) {
        // Each child ends with _exit, which skips the exit handlers and stdio flushing it
        // inherited from the test process.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // writeRegistrySetting reports only the key's close: the store's answer to each write
            // is read from RegSetValueExW itself.
            HKEY key = nullptr;
            if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKeyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                nullptr) != ERROR_SUCCESS)
                _exit(2);
            int failures = 0;
            for (int i = 0; i < 300; ++i) {
                const float value = float(values[i % 2]);
                failures +=
                    RegSetValueExW(key, u"ZUBHarpenfold: 47", 0, REG_BINARY,
                                   reinterpret_cast<const BYTE*>(&value), sizeof value) != ERROR_SUCCESS;
            }
            RegCloseKey(key);
            // The child exits with 0 only if all 300 writes succeeded, and with 2 if the key could
            // not be opened.
            _exit(failures == 0 ? 0 : 1);
        }
        writers.push_back(child);
    }
    int torn = 0;
    int reads = 0;
    std::vector<std::optional<int>> statuses(writers.size()); // empty while the writer runs
    // Polls each writer without blocking: waitpid returns 0 while the writer runs, and its status
    // is kept once it ends, so a reaped child is never waited for again. The lambda returns false
    // only when no writer still runs, so by then every entry of statuses is filled.
    auto running = [&] {
        bool any = false;
        for (size_t i = 0; i < writers.size(); ++i) {
            if (statuses[i])
                continue;
            int status = 0;
            const pid_t done = waitpid(writers[i], &status, WNOHANG);
            if (done == 0)
                any = true;
            else
                statuses[i] = done == writers[i] ? status : -1; // -1: no exit status to be had
        }
        return any;
    };
    while (running()) {
        double value = -1.0;
        readRegistrySetting(47, &value);
        torn += !isWritten(value);
        ++reads;
    }
    for (const std::optional<int>& status : statuses)
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "a writer failed: status " << *status;
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    double value = -1.0;
    EXPECT_EQ(readRegistrySetting(47, &value), ERROR_SUCCESS);
    EXPECT_TRUE(isWritten(value)) << value;
}

struct ShellLog
{
    std::vector<std::string> verbs, files;
};

// Records the verb and file that each shell call receives. The 42 it returns is what the shell
// call answers, and openWebLink's result is not checked here.
intptr_t recordShell(void* context, const char* verb, const char* file)
{
    auto* log = static_cast<ShellLog*>(context);
    log->verbs.push_back(verb);
    log->files.push_back(file);
    return 42;
}

TEST_F(Settings, OpenWebLinkHandsTheTargetToTheShell)
{
    ShellLog log;
    zubwin32::setShellHandler(recordShell, &log);
    // A null target opens kMakerHomePage, which must be an https address. 511 characters are
    // passed on whole, while 512 are not passed on at all, so only three calls reach the handler.
    openWebLink(nullptr);
    openWebLink("/home/user/Manual Ü.pdf");
    const std::string longest(511, 'a');
    openWebLink(longest.c_str());
    openWebLink(std::string(512, 'b').c_str()); // too long: not opened
    // The handler is removed before the checks, so a failing assertion leaves no hook pointing at
    // the local log.
    zubwin32::setShellHandler(nullptr, nullptr);

    ASSERT_EQ(log.files.size(), 3u);
    EXPECT_EQ(log.verbs[0], "open");
    EXPECT_EQ(log.files[0], kMakerHomePage);
    EXPECT_EQ(log.files[0].rfind("https://", 0), 0u);
    EXPECT_EQ(log.files[1], "/home/user/Manual Ü.pdf");
    EXPECT_EQ(log.files[2], longest);
}

} // namespace
