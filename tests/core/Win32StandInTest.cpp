// The Win32 stand-in: registry file store, text conversion, folder listing and the shell.

#include "SpecialNodes.h"
#include "TempHome.h"
#include "ZUBWin32.h"
#include "ZUBWin32Hooks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The key path all the store tests use. Below HKEY_CURRENT_USER, each part between backslashes
// becomes one folder, as keyFolder spells out.
constexpr char16_t kKey[] = u"SOFTWARE\\Quendra\\ZUBHarpenfold";

// Converts NUL-terminated UTF-16 into UTF-8 through the API under test, using a 1024-byte buffer.
// A text that does not fit makes the call return 0 and fails the expectation.
std::string narrow(const char16_t* wide)
{
    char out[1024];
    EXPECT_GT(WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, sizeof out, nullptr, nullptr), 0);
    return out;
}

// The reverse of narrow, with the same 1024-unit limit. Passing -1 as the length converts the
// terminator too, so the buffer can be read as a C string.
std::u16string wide(const std::string& text)
{
    char16_t out[1024];
    EXPECT_GT(MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out, 1024), 0);
    return out;
}

// Returns the store's root folder as registryStoreFolder reports it. With the temporary home and
// no absolute XDG_CONFIG_HOME, this is the home's .config/zub-registry.
std::string storeFolder()
{
    char folder[4096];
    EXPECT_TRUE(zubwin32::registryStoreFolder(folder, sizeof folder));
    return folder;
}

// Where the value files of kKey live: the root folder, then the root key's name, then one folder
// per part of the key path.
std::string keyFolder()
{
    return storeFolder() + "/HKEY_CURRENT_USER/SOFTWARE/Quendra/ZUBHarpenfold";
}

// Creates the key if needed, sets one value and closes the key again, returning the first failure.
// Each call goes through the whole open, set and close path.
LSTATUS setValue(const char16_t* name, const void* data, DWORD size, DWORD type = REG_BINARY)
{
    HKEY key = nullptr;
    LSTATUS status =
        RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    status = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    return status;
}

class RegistryStore : public testing::Test
{
protected:
    // A new temporary home for each test means the store starts empty and no value carries over
    // from one test to the next.
    void SetUp() override { zubtest::useTemporaryHome(); }
};

TEST_F(RegistryStore, MissingKeyFailsToOpen)
{
    HKEY key = nullptr;
    // Opening, unlike creating, does not make the key. On failure the out handle stays null.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
}

TEST_F(RegistryStore, ValuesRoundTripWithTypeAndSize)
{
    const uint8_t image[5] = {1, 2, 3, 4, 5};
    ASSERT_EQ(setValue(u"MemoA", image, sizeof image), ERROR_SUCCESS);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);

    DWORD type = 0;
    DWORD size = 0;
    // A null data pointer asks only for the type and the size.
    EXPECT_EQ(RegQueryValueExW(key, u"MemoA", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(size, 5u);

    uint8_t small[4] = {9, 9, 9, 9};
    size = sizeof small;
    // A buffer that is too small gives ERROR_MORE_DATA and sets size to the five bytes needed, so
    // the caller can retry with that size.
    EXPECT_EQ(RegQueryValueExW(key, u"MemoA", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(small[0], 9) << "a buffer too small stays untouched";

    uint8_t big[16] = {};
    size = sizeof big;
    EXPECT_EQ(RegQueryValueExW(key, u"MemoA", nullptr, nullptr, big, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::memcmp(big, image, 5), 0);

    // size still holds 5 from the read above. A missing value fails no matter how large the buffer
    // is.
    EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, nullptr, big, &size), ERROR_FILE_NOT_FOUND);
    // A handle opened with KEY_QUERY_VALUE alone refuses writes.
    EXPECT_EQ(RegSetValueExW(key, u"MemoA", 0, REG_BINARY, image, 5), ERROR_ACCESS_DENIED)
        << "opened for querying only";
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryStore, LastWriteWinsAndEmptyValuesExist)
{
    const uint32_t first = 1, second = 2;
    // The second write to a name replaces the first. A zero-byte value, set from a null pointer,
    // is stored and reads back with success and size 0, unlike a missing value.
    ASSERT_EQ(setValue(u"ZUBHarpenfold: 45", &first, 4), ERROR_SUCCESS);
    ASSERT_EQ(setValue(u"ZUBHarpenfold: 45", &second, 4), ERROR_SUCCESS);
    ASSERT_EQ(setValue(u"Empty", nullptr, 0), ERROR_SUCCESS);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    uint32_t read = 0;
    DWORD size = 4;
    EXPECT_EQ(
        RegQueryValueExW(key, u"ZUBHarpenfold: 45", nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(read, second);
    size = 4;
    EXPECT_EQ(RegQueryValueExW(key, u"Empty", nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, 0u);
    RegCloseKey(key);
}

// A value replaces the old one only once it is on the disk: a failure on the way leaves the old
// value whole. A new value file is as private as the store's folders.
TEST_F(RegistryStore, AValueReplacesTheOldOneOnlyOnceItIsOnTheDisk)
{
    const uint32_t first = 1, second = 2;
    ASSERT_EQ(setValue(u"ZUBHarpenfold: 47", &first, 4), ERROR_SUCCESS);
    struct stat info
    {
    };
    ASSERT_EQ(stat((keyFolder() + "/ZUBHarpenfold: 47.value").c_str(), &info), 0);
    // A new value file gets exactly 0600.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    using Step = zubwin32::FileWriteStep;
    // Each pass makes one step of the write fail with EIO through the fault hook. The hook takes a
    // plain function pointer, so the step to fail sits in a static that the captureless lambda can
    // read.
    for (const Step failing : {Step::write, Step::sync, Step::close, Step::rename}) {
        static Step gFailing;
        gFailing = failing;
        zubwin32::setFileWriteFaultHook([](void*, Step step) { return step == gFailing ? EIO : 0; }, nullptr);
        // Whichever step fails, setValue reports ERROR_WRITE_FAULT, and the value read back is
        // still the first one.
        EXPECT_EQ(setValue(u"ZUBHarpenfold: 47", &second, 4), ERROR_WRITE_FAULT) << int(failing);
        zubwin32::setFileWriteFaultHook(nullptr, nullptr);
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
        uint32_t read = 0;
        DWORD size = 4;
        EXPECT_EQ(RegQueryValueExW(key, u"ZUBHarpenfold: 47", nullptr, nullptr,
                                   reinterpret_cast<BYTE*>(&read), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(read, first) << int(failing);
        RegCloseKey(key);
    }
    // After four failed writes, the key folder holds only the one value file: every attempt
    // removed its temporary file.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(keyFolder()))
        names.insert(entry.path().filename());
    EXPECT_EQ(names, std::set<std::string>{"ZUBHarpenfold: 47.value"}) << "no temporary file is left";
}

// A value the store already holds (the same type and bytes) is not written again: nothing waits
// for the disk. Anything else is written, also when another process changed the file since the
// last write here (what is on the disk counts, not what this process wrote).
TEST_F(RegistryStore, AValueIsWrittenOnlyWhenItDiffersFromTheStoredOne)
{
    const std::string file = keyFolder() + "/ZUBHarpenfold: 47.value";
    // a and b are two different four-byte patterns. Whether a write happens depends only on
    // whether the type and bytes match the file on disk.
    const uint32_t a = 0x3E800000, b = 0x3F000000;
    auto storeB = [] {
        const uint32_t other = 0x3F000000;
        EXPECT_EQ(setValue(u"ZUBHarpenfold: 47", &other, 4), ERROR_SUCCESS);
    };
    // writes is how many renames and syncs the single setValue call may cause: 1 for a real
    // replacement, 0 when the store already holds the same type and bytes.
    struct Case
    {
        const char* what;
        std::function<void()> before; // what happens to the store first (another writer)
        uint32_t value;
        DWORD type;
        int writes;
    };
    const Case cases[] = {
        {"a new value", {}, a, REG_BINARY, 1},
        {"the same value again", {}, a, REG_BINARY, 0},
        {"the same bytes of another type", {}, a, REG_DWORD, 1},
        {"that type again", {}, a, REG_DWORD, 0},
        {"a new value of the first type", {}, b, REG_BINARY, 1},
        {"a value another process replaced since",
         [&] {
             // A child process writes a, so the disk holds a while this process last wrote b.
             // Skipping the next write of b because of what this process remembers would leave a
             // in place.
             const pid_t child = fork();
             if (child == 0) {
                 const uint32_t other = 0x3E800000;
                 _exit(setValue(u"ZUBHarpenfold: 47", &other, 4) == ERROR_SUCCESS ? 0 : 1);
             }
             // status starts at -1, so a failed wait shows up as a failure.
             int status = -1;
             waitpid(child, &status, 0);
             EXPECT_EQ(status, 0);
         },
         b, REG_BINARY, 1},
        {"a damaged file", [&] { std::ofstream(file, std::ios::binary | std::ios::app) << 'x'; }, b,
         REG_BINARY, 1},
        {"a file cut short",
         [&] {
             // The file first holds b whole and is then cut to 12 bytes, so what is on disk no
             // longer matches and b must be written again.
             storeB();
             ASSERT_EQ(truncate(file.c_str(), 12), 0);
         },
         b, REG_BINARY, 1},
        {"a file that is gone", [&] { ASSERT_EQ(unlink(file.c_str()), 0); }, b, REG_BINARY, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before)
            c.before();
        struct stat old
        {
        };
        // Recorded before the write. When no write is expected and the file existed, the same
        // inode afterwards shows the file was left alone rather than renamed over with equal
        // bytes.
        const bool existed = stat(file.c_str(), &old) == 0;
        {
            // CountedFileWrites counts write steps only while it is in scope, so the counts cover
            // this one setValue call.
            const zubwin32::CountedFileWrites steps;
            EXPECT_EQ(setValue(u"ZUBHarpenfold: 47", &c.value, 4, c.type), ERROR_SUCCESS);
            EXPECT_EQ(steps.renames, c.writes);
            EXPECT_EQ(steps.syncs, c.writes);
        }
        struct stat now
        {
        };
        ASSERT_EQ(stat(file.c_str(), &now), 0);
        if (c.writes == 0 && existed) {
            EXPECT_EQ(now.st_ino, old.st_ino) << "the file stays as it was";
        }

        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
        uint32_t read = 0;
        DWORD size = 4, type = 0;
        EXPECT_EQ(RegQueryValueExW(key, u"ZUBHarpenfold: 47", nullptr, &type, reinterpret_cast<BYTE*>(&read),
                                   &size),
                  ERROR_SUCCESS);
        // Whichever path was taken, the stored bytes and type end up as the ones just set.
        EXPECT_EQ(read, c.value);
        EXPECT_EQ(type, c.type);
        RegCloseKey(key);
    }
}

TEST_F(RegistryStore, CorruptOrForeignFilesReadAsMissing)
{
    const uint32_t value = 0x3F800000;
    ASSERT_EQ(setValue(u"ZUBHarpenfold: 47", &value, 4), ERROR_SUCCESS);
    const std::string file = keyFolder() + "/ZUBHarpenfold: 47.value";
    // The value file's name is the value name plus .value, with nothing encoded, so the test can
    // reach the file and damage it directly.
    ASSERT_EQ(access(file.c_str(), F_OK), 0) << "value names stay readable in the store";

    // An empty file, a short text and a longer text that is no value file all read as a missing
    // value, not as data or as some other error.
    const char* damages[] = {"", "ZUBv", "garbage that is not a value file at all"};
    for (const char* damage : damages) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damage;
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
        DWORD size = 4;
        uint32_t read = 0;
        EXPECT_EQ(RegQueryValueExW(key, u"ZUBHarpenfold: 47", nullptr, nullptr,
                                   reinterpret_cast<BYTE*>(&read), &size),
                  ERROR_FILE_NOT_FOUND)
            << "damage: '" << damage << "'";
        RegCloseKey(key);
    }

    // A flipped data byte fails the checksum.
    ASSERT_EQ(setValue(u"ZUBHarpenfold: 47", &value, 4), ERROR_SUCCESS);
    {
        std::fstream patch(file, std::ios::binary | std::ios::in | std::ios::out);
        patch.seekp(13);
        patch.put('\x55');
    }
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    DWORD size = 0;
    // Even a size-only query reports the damaged value as missing.
    EXPECT_EQ(RegQueryValueExW(key, u"ZUBHarpenfold: 47", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegistryStore, AFileWhereTheKeyShouldBeIsAMissingKey)
{
    // A regular file stands where the last folder of the key path should be. Opening and creating
    // the key both fail, and the handle stays null.
    const std::string parent = storeFolder() + "/HKEY_CURRENT_USER/SOFTWARE/Quendra";
    ASSERT_EQ(system(("mkdir -p '" + parent + "'").c_str()), 0);
    std::ofstream(parent + "/ZUBHarpenfold") << "not a folder";
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    EXPECT_NE(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(key, nullptr);
}

TEST_F(RegistryStore, NamesCannotClimbOutOfTheStore)
{
    const uint32_t value = 7;
    HKEY key = nullptr;
    // Both the key name and the value name try to climb with .. parts. The write succeeds, but
    // nothing appears at or above the root key's folder, because each .. part is stored as %2E.
    // and so becomes an ordinary folder name under HKEY_CURRENT_USER.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"..\\..\\escape", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(
        RegSetValueExW(key, u"../../../outside", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&value), 4),
        ERROR_SUCCESS);
    RegCloseKey(key);
    const std::string root = storeFolder();
    struct stat info
    {
    };
    EXPECT_NE(stat((root + "/escape").c_str(), &info), 0);
    EXPECT_NE(stat((root + "/HKEY_CURRENT_USER/escape").c_str(), &info), 0);
    EXPECT_EQ(stat((root + "/HKEY_CURRENT_USER/%2E./%2E./escape").c_str(), &info), 0);

    // The value reads back under the same name.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"..\\..\\escape", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    // Reading with the same raw names finds the value, so the encoding stays hidden from callers.
    uint32_t read = 0;
    DWORD size = 4;
    EXPECT_EQ(
        RegQueryValueExW(key, u"../../../outside", nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(read, value);
    RegCloseKey(key);
}

TEST_F(RegistryStore, FollowsXdgConfigHome)
{
    const std::string other = zubtest::makeTempDir("xdg");
    // An absolute XDG_CONFIG_HOME puts the store in its zub-registry folder. A relative one is
    // ignored, and the home's .config is used instead.
    setenv("XDG_CONFIG_HOME", other.c_str(), 1);
    EXPECT_EQ(storeFolder(), other + "/zub-registry");
    setenv("XDG_CONFIG_HOME", "relative/path", 1); // not absolute: ignored
    EXPECT_EQ(storeFolder(), zubtest::temporaryHome() + "/.config/zub-registry");
}

TEST_F(RegistryStore, BadHandlesAreRefused)
{
    // Null is not a handle. Closing the predefined root key reports success. A null out pointer is
    // rejected as a bad parameter.
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(nullptr, u"x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
}

// The durable file writer: where the bytes go (through links), the permission bits they get, and
// what is left when something fails (the old file whole, no temporary file).
TEST(FileWriter, ReplacesThroughLinksKeepsPermissionsAndLeavesNothingOnFailure)
{
    using Step = zubwin32::FileWriteStep;
    // A value outside the enumeration, so the fault hook never matches and no step fails.
    constexpr Step kNoFault = static_cast<Step>(-1);
    struct Case
    {
        const char* what;
        // Made in the case's folder before the write: "f" files ("name=mode"), "l" links
        // ("name>target"), "d" folders.
        std::vector<std::string> setup;
        const char* path; // written, relative to the case's folder ("/..." as it is)
        // The mode for a file that does not exist yet; an existing file keeps its own bits
        // instead.
        unsigned newFileMode;
        Step fault; // a step made to fail with EIO
        int result;
        const char* written; // the file holding the new bytes afterwards (empty: none)
        mode_t mode;         // its permission bits (with the umask 022)
    };
    // A new file gets newFileMode minus the umask: 0666 & ~022 = 0644. An existing file keeps its
    // bits, so 0600 stays under 0666 and 0751 stays under 0600. Through links, the bytes reach the
    // file at the end of the chain and each link stays a link. A dangling link, a loop, a folder
    // or a missing folder fail without creating anything, and a fault at any step gives EIO with
    // the old file untouched.
    const Case cases[] = {
        {"a new file", {}, "p.zub", 0666, kNoFault, 0, "p.zub", 0644},
        {"a new private file", {}, "p.zub", 0600, kNoFault, 0, "p.zub", 0600},
        {"a private file", {"f p.zub=0600"}, "p.zub", 0666, kNoFault, 0, "p.zub", 0600},
        {"a file of odd bits", {"f p.zub=0751"}, "p.zub", 0600, kNoFault, 0, "p.zub", 0751},
        {"a link elsewhere",
         {"d real", "f real/r.zub=0640", "l p.zub>real/r.zub"},
         "p.zub",
         0666,
         kNoFault,
         0,
         "real/r.zub",
         0640},
        {"an absolute link",
         {"d real", "f real/r.zub=0600", "l p.zub>@/real/r.zub"},
         "p.zub",
         0666,
         kNoFault,
         0,
         "real/r.zub",
         0600},
        {"a link to a link",
         {"d real", "f real/r.zub=0600", "l q.zub>real/r.zub", "l p.zub>q.zub"},
         "p.zub",
         0666,
         kNoFault,
         0,
         "real/r.zub",
         0600},
        {"a file in a linked folder",
         {"d real", "f real/r.zub=0600", "l linked>real"},
         "linked/r.zub",
         0666,
         kNoFault,
         0,
         "real/r.zub",
         0600},
        {"a dangling link", {"l p.zub>missing.zub"}, "p.zub", 0666, kNoFault, ENOENT, "", 0},
        {"a loop of links", {"l p.zub>q.zub", "l q.zub>p.zub"}, "p.zub", 0666, kNoFault, ELOOP, "", 0},
        {"a folder", {"d p.zub"}, "p.zub", 0666, kNoFault, EISDIR, "", 0},
        {"a missing folder", {}, "missing/p.zub", 0666, kNoFault, ENOENT, "", 0},
        {"a link into a folder no one can write",
         {"l p.zub>/proc/version"},
         "p.zub",
         0666,
         kNoFault,
         ENOENT,
         "",
         0},
        {"no temporary file", {"f p.zub=0600"}, "p.zub", 0666, Step::create, EIO, "", 0},
        {"a failed write", {"f p.zub=0600"}, "p.zub", 0666, Step::write, EIO, "", 0},
        {"a failed flush",
         {"d real", "f real/r.zub=0600", "l p.zub>real/r.zub"},
         "p.zub",
         0666,
         Step::sync,
         EIO,
         "",
         0},
        {"a failed close", {"f p.zub=0600"}, "p.zub", 0666, Step::close, EIO, "", 0},
        {"a failed rename", {"f p.zub=0600"}, "p.zub", 0666, Step::rename, EIO, "", 0},
    };
    // Static, so the captureless lambda handed to the hook as a function pointer can read the
    // current case's fault.
    static Step gFault;
    zubwin32::setFileWriteFaultHook([](void*, Step step) { return step == gFault ? EIO : 0; }, nullptr);
    // A fixed umask makes the expected modes of new files the same in any environment; the old
    // umask is restored at the end.
    const mode_t savedUmask = umask(022);
    const std::string bytes = "the new preset";
    // Relative names of everything below a folder. Links are listed but not followed, so a linked
    // folder's contents are not listed a second time.
    auto listing = [](const std::string& folder) {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            names.insert(entry.path().lexically_relative(folder).string());
        return names;
    };
    // A file's bytes, a link's target, or what else it is.
    auto contentOf = [](const std::string& file) {
        // symlink_status does not follow the name, so a link is compared by its target text, and a
        // link that turned into a file would be noticed.
        const std::filesystem::file_status status = std::filesystem::symlink_status(file);
        if (std::filesystem::is_symlink(status))
            return "link to " + std::filesystem::read_symlink(file).string();
        if (!std::filesystem::is_regular_file(status))
            return std::string("no file");
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const Case& c : cases) {
        const std::string dir = zubtest::makeTempDir("writer");
        for (const std::string& item : c.setup) {
            // Each setup item is a kind letter, a space, then its text. A file's mode is parsed as
            // octal, and its content is old: followed by its name.
            const std::string what = item.substr(2);
            if (item[0] == 'd') {
                ASSERT_EQ(mkdir((dir + "/" + what).c_str(), 0755), 0) << c.what;
            } else if (item[0] == 'f') {
                const std::string name = what.substr(0, what.find('='));
                std::ofstream(dir + "/" + name) << "old:" << name;
                chmod((dir + "/" + name).c_str(),
                      mode_t(std::stoul(what.substr(what.find('=') + 1), nullptr, 8)));
            } else {
                std::string target = what.substr(what.find('>') + 1);
                // An @ at the start of a target stands for the case's folder, which makes the link
                // absolute.
                if (target[0] == '@')
                    target = dir + target.substr(1);
                ASSERT_EQ(symlink(target.c_str(), (dir + "/" + what.substr(0, what.find('>'))).c_str()), 0)
                    << c.what;
            }
        }
        // Names and contents are taken before the write, so that afterwards the test can show that
        // only the written file changed.
        const std::set<std::string> before = listing(dir);
        std::map<std::string, std::string> contents;
        for (const std::string& name : before)
            contents[name] = contentOf(dir + "/" + name);
        gFault = c.fault;

        const std::string path = dir + "/" + c.path;
        EXPECT_EQ(zubwin32::writeFileReplacing(path.c_str(), bytes.data(), bytes.size(), c.newFileMode),
                  c.result)
            << c.what;

        std::set<std::string> after = listing(dir);
        // A written file that did not exist before is taken out of the new listing, so what
        // remains must match the old listing exactly.
        if (c.written[0] && !before.count(c.written)) {
            EXPECT_EQ(after.erase(c.written), 1u) << c.what << ": a new file";
        }
        EXPECT_EQ(after, before) << c.what << ": nothing else appears, and every link stays";
        for (const std::string& name : before) {
            if (name != c.written) {
                EXPECT_EQ(contentOf(dir + "/" + name), contents[name]) << c.what << ": " << name;
            }
        }
        if (c.written[0]) {
            EXPECT_EQ(contentOf(dir + "/" + c.written), bytes) << c.what;
            struct stat info
            {
            };
            // lstat, not stat: the name holding the bytes must itself be a regular file, not a
            // link to one.
            ASSERT_EQ(lstat((dir + "/" + c.written).c_str(), &info), 0) << c.what;
            EXPECT_TRUE(S_ISREG(info.st_mode)) << c.what;
            // Masking with 07777 keeps the set-id and sticky bits in the comparison too.
            EXPECT_EQ(info.st_mode & 07777, c.mode) << c.what;
        }
    }
    umask(savedUmask);
    zubwin32::setFileWriteFaultHook(nullptr, nullptr);
}

// The writer for bytes made as they go: what a caller writes into the descriptor (seeking back,
// as audio files do for their header) or the stream reaches the file only at a commit, and
// anything but a commit (abandoning, a second begin, the end of the replacement, a stream that
// could not write everything) leaves the old file whole and no temporary file.
TEST(FileWriter, AReplacementMadeAsItGoesLandsWholeOrNotAtAll)
{
    using zubwin32::FileReplacement;
    struct Case
    {
        const char* what;
        // run drives the replacement and returns the result that the case compares; content is
        // what the target file holds afterwards.
        std::function<int(FileReplacement&, const std::string& path)> run; // returns the last result
        int result;
        const char* content; // of the file afterwards
    };
    const Case cases[] = {
        {"through the descriptor, with a seek back",
         [](FileReplacement& r, const std::string& path) {
             // The body is written after a four-byte placeholder, then the test seeks back and
             // overwrites the start. The committed file is the final image of the temporary file.
             EXPECT_EQ(r.begin(path.c_str()), 0);
             EXPECT_EQ(write(r.descriptor(), "....body", 8), 8);
             EXPECT_EQ(lseek(r.descriptor(), 0, SEEK_SET), 0);
             EXPECT_EQ(write(r.descriptor(), "head", 4), 4);
             return r.commit();
         },
         0, "headbody"},
        {"through the stream, still buffered at the commit",
         [](FileReplacement& r, const std::string& path) {
             // stream() hands out one FILE per replacement. Text still sitting in its buffer must
             // reach the file when commit is called.
             EXPECT_EQ(r.begin(path.c_str()), 0);
             EXPECT_NE(r.stream(), nullptr);
             EXPECT_EQ(r.stream(), r.stream()) << "one stream";
             std::fputs("streamed", r.stream());
             return r.commit();
         },
         0, "streamed"},
        {"abandoned",
         [](FileReplacement& r, const std::string& path) {
             // After abandon the replacement is closed. A later commit then fails with EBADF and
             // changes nothing.
             EXPECT_EQ(r.begin(path.c_str()), 0);
             std::fputs("lost", r.stream());
             r.abandon();
             EXPECT_FALSE(r.isOpen());
             return r.commit();
         },
         EBADF, "old"},
        {"ended without a commit",
         [](FileReplacement&, const std::string& path) {
             // A replacement destroyed without a commit acts like abandon: its bytes never reach
             // the file, and the check after the case finds no temporary file.
             FileReplacement inner;
             EXPECT_EQ(inner.begin(path.c_str()), 0);
             EXPECT_EQ(write(inner.descriptor(), "lost", 4), 4);
             return 0;
         },
         0, "old"},
        {"begun twice",
         [](FileReplacement& r, const std::string& path) {
             // A second begin drops the first temporary file and its bytes, so only the second
             // reaches the file.
             EXPECT_EQ(r.begin(path.c_str()), 0);
             EXPECT_EQ(write(r.descriptor(), "first", 5), 5);
             EXPECT_EQ(r.begin(path.c_str()), 0);
             EXPECT_EQ(write(r.descriptor(), "second", 6), 6);
             return r.commit();
         },
         0, "second"},
        {"committed twice",
         [](FileReplacement& r, const std::string& path) {
             // The second commit has nothing open and fails with EBADF, while the first commit's
             // content stays.
             EXPECT_EQ(r.begin(path.c_str()), 0);
             EXPECT_EQ(write(r.descriptor(), "once", 4), 4);
             EXPECT_EQ(r.commit(), 0);
             return r.commit();
         },
         EBADF, "once"},
        {"a stream that could not write everything (a file size limit)",
         [](FileReplacement&, const std::string& path) {
             // In a child of its own: the limit holds for every file of the process.
             const pid_t child = fork();
             if (child == 0) {
                 // With SIGXFSZ ignored, going over the limit makes a write fail with EFBIG
                 // instead of killing the child. The 30-byte text is over the 16-byte limit, so
                 // commit cannot write everything.
                 signal(SIGXFSZ, SIG_IGN);
                 const rlimit limit{16, 16};
                 setrlimit(RLIMIT_FSIZE, &limit);
                 FileReplacement r;
                 if (r.begin(path.c_str()) != 0 || r.stream() == nullptr)
                     _exit(100);
                 std::fputs("more than sixteen bytes in all", r.stream());
                 _exit(r.commit());
             }
             int status = -1;
             waitpid(child, &status, 0);
             // Any end other than a normal exit gives -1, which matches no expected result.
             return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
         },
         EFBIG, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = zubtest::makeTempDir("replacement");
        const std::string path = dir + "/out.wav";
        std::ofstream(path) << "old";
        FileReplacement replacement;
        // After each case the object must be closed, the file must hold the expected bytes, and no
        // temporary file may be left beside it.
        EXPECT_EQ(c.run(replacement, path), c.result);
        EXPECT_FALSE(replacement.isOpen());
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.content);
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            names.insert(entry.path().filename());
        EXPECT_EQ(names, std::set<std::string>{"out.wav"}) << "no temporary file is left";
    }
}

// Only a regular file is ever replaced. A device, a FIFO or a socket (also through a link, or as
// /dev/stdout and /proc/self/fd/N of a pipe) is refused as the plug-ins save, and written straight
// into as the programs write: either way the node stays the node it was, and no temporary file
// appears beside it.
TEST(FileWriter, OnlyARegularFileIsReplacedOtherNodesAreRefusedOrWrittenInto)
{
    using zubtest::NodeKind;
    enum class Target
    {
        file,
        folder,
        device,
        fifo,
        socket,
        standardOutput,  // /dev/stdout, standard output being a pipe
        descriptorOfPipe // /proc/self/fd/N of a pipe
    };
    struct Case
    {
        const char* what;
        Target target;
        bool throughLink; // written through p.zub -> the node
        int refused;      // the result where other nodes are refused
        int writtenInto;  // the result where they are written into
    };
    // A folder fails with EISDIR either way. When refusing, every other node that is not a regular
    // file gives ENOTSUP and stays untouched. When writing into, the bytes go straight into the
    // device, FIFO or pipe with result 0, except a socket, which open(2) cannot open and so gives
    // ENXIO.
    const Case cases[] = {
        {"a regular file", Target::file, false, 0, 0},
        {"a link to a regular file", Target::file, true, 0, 0},
        {"a folder", Target::folder, false, EISDIR, EISDIR},
        {"a device", Target::device, false, ENOTSUP, 0},
        {"a link to a device", Target::device, true, ENOTSUP, 0},
        {"a FIFO with a reader", Target::fifo, false, ENOTSUP, 0},
        {"a link to a FIFO with a reader", Target::fifo, true, ENOTSUP, 0},
        {"a socket", Target::socket, false, ENOTSUP, ENXIO},
        {"a link to a socket", Target::socket, true, ENOTSUP, ENXIO},
        {"/dev/stdout into a pipe", Target::standardOutput, false, ENOTSUP, 0},
        {"/proc/self/fd/N of a pipe", Target::descriptorOfPipe, false, ENOTSUP, 0},
    };
    const std::string bytes = "the new preset";
    // Device cases that could not be set up; they are reported as a skip at the end.
    std::vector<std::string> skipped;
    for (const Case& c : cases) {
        for (const zubwin32::SpecialFiles special :
             {zubwin32::SpecialFiles::refuse, zubwin32::SpecialFiles::writeInto}) {
            const bool into = special == zubwin32::SpecialFiles::writeInto;
            SCOPED_TRACE(std::string(c.what) + (into ? ", written into" : ", refused"));
            const std::string dir = zubtest::makeTempDir("nodes");
            // For the pipe targets this becomes /proc/self/fd/N of the pipe's write end.
            std::string node = dir + "/node";
            int readEnd = -1, pipeEnds[2] = {-1, -1};
            switch (c.target) {
            case Target::file:
                std::ofstream(node) << "old";
                break;
            case Target::folder:
                ASSERT_EQ(mkdir(node.c_str(), 0755), 0);
                break;
            case Target::device:
            case Target::fifo:
            case Target::socket: {
                const NodeKind kind = c.target == Target::device ? NodeKind::device
                                      : c.target == Target::fifo ? NodeKind::fifo
                                                                 : NodeKind::socket;
                // makeNode returns an error number, or 0 on success. Only a device node may fail
                // to be made, and then the case is skipped instead of failed.
                if (const int error = zubtest::makeNode(kind, node)) {
                    ASSERT_EQ(kind, NodeKind::device) << std::strerror(error);
                    skipped.push_back(c.what); // only root makes device nodes
                    continue;
                }
                // The reader is there first, so opening the FIFO for writing does not wait.
                if (kind == NodeKind::fifo)
                    readEnd = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                break;
            }
            case Target::standardOutput:
            case Target::descriptorOfPipe:
                // Both ends are non-blocking, so writing into a full pipe or reading an empty one
                // returns instead of hanging the test.
                ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK), 0);
                readEnd = pipeEnds[0];
                node = "/proc/self/fd/" + std::to_string(pipeEnds[1]);
                break;
            }
            std::string path = node;
            if (c.throughLink) {
                path = dir + "/p.zub";
                // The link's target is relative, so it names the node in the same folder.
                ASSERT_EQ(symlink("node", path.c_str()), 0);
            }
            // What the node is: a pipe by the descriptor's own identity.
            auto identity = [&] {
                struct stat info
                {
                };
                // For pipe targets the identity comes from the write end's descriptor instead of
                // from the path; every other node is looked up by its path.
                if (pipeEnds[1] >= 0 && fstat(pipeEnds[1], &info) == 0)
                    return zubtest::NodeIdentity{mode_t(info.st_mode & S_IFMT), info.st_dev, info.st_ino, 0};
                return zubtest::identityOf(node);
            };
            const zubtest::NodeIdentity before = identity();

            int result = -1;
            if (c.target == Target::standardOutput) {
                // stdout is flushed and saved, the pipe becomes standard output for the call, and
                // the saved descriptor is put back. That way buffered test output neither goes
                // into the pipe nor gets lost.
                std::fflush(stdout);
                const int savedOutput = dup(STDOUT_FILENO);
                dup2(pipeEnds[1], STDOUT_FILENO);
                result =
                    zubwin32::writeFileReplacing("/dev/stdout", bytes.data(), bytes.size(), 0666, special);
                dup2(savedOutput, STDOUT_FILENO);
                close(savedOutput);
            } else {
                result =
                    zubwin32::writeFileReplacing(path.c_str(), bytes.data(), bytes.size(), 0666, special);
            }
            // strerror(result) in the message makes a wrong code readable.
            EXPECT_EQ(result, into ? c.writtenInto : c.refused) << std::strerror(result);

            const zubtest::NodeIdentity after = identity();
            if (c.target == Target::file) {
                EXPECT_EQ(after.type, mode_t(S_IFREG));
                std::ifstream in(node, std::ios::binary);
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes) << "replaced";
            } else {
                // For every other target the type, device and inode must match, so the node was
                // neither replaced nor removed.
                EXPECT_EQ(after, before) << "the node stays what it was";
            }
            // The reader must get the bytes when the call succeeded and nothing when it failed. A
            // non-blocking read of an empty FIFO or pipe returns -1, which counts as zero bytes.
            if (readEnd >= 0) {
                char received[64] = {};
                const ssize_t got = read(readEnd, received, sizeof received);
                EXPECT_EQ(std::string(received, size_t(std::max<ssize_t>(got, 0))), result == 0 ? bytes : "");
                close(readEnd);
            }
            if (pipeEnds[1] >= 0)
                close(pipeEnds[1]);
            // Only the node and the link may remain. For the pipe targets the folder stays empty,
            // because their paths lie under /proc.
            std::set<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(dir))
                names.insert(entry.path().filename());
            std::set<std::string> expected;
            if (c.target != Target::standardOutput && c.target != Target::descriptorOfPipe)
                expected.insert("node");
            if (c.throughLink)
                expected.insert("p.zub");
            EXPECT_EQ(names, expected) << "no temporary file";
        }
    }
    // What the streaming form tells its caller: a temporary file (which can seek), or a node
    // written into that can seek (a device) or cannot (a FIFO).
    const std::string dir = zubtest::makeTempDir("modes");
    ASSERT_EQ(zubtest::makeNode(NodeKind::fifo, dir + "/fifo"), 0);
    // The reader is opened first, so begin can open the FIFO for writing without waiting.
    const int reader = open((dir + "/fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    zubwin32::FileReplacement replacement;
    // The same FileReplacement is used for all three targets. Each begin comes after the previous
    // commit, or after nothing.
    ASSERT_EQ(replacement.begin((dir + "/fifo").c_str(), 0666, zubwin32::SpecialFiles::writeInto), 0);
    // A FIFO is written into directly, not replaced, and it reports that it cannot seek.
    EXPECT_FALSE(replacement.replacing());
    EXPECT_FALSE(replacement.seekable());
    EXPECT_EQ(replacement.commit(), 0) << "a FIFO has nothing to flush, and that is no failure";
    close(reader);
    // Never the system's /dev/null: a writer that replaced it would break the whole machine.
    if (zubtest::makeNode(NodeKind::device, dir + "/null") == 0) {
        ASSERT_EQ(replacement.begin((dir + "/null").c_str(), 0666, zubwin32::SpecialFiles::writeInto), 0);
        EXPECT_FALSE(replacement.replacing());
        EXPECT_TRUE(replacement.seekable());
        EXPECT_EQ(replacement.commit(), 0);
    }
    // A name that does not exist yet is replaced through a temporary file, which can seek. abandon
    // removes that file again.
    ASSERT_EQ(replacement.begin((dir + "/file").c_str(), 0666, zubwin32::SpecialFiles::writeInto), 0);
    EXPECT_TRUE(replacement.replacing());
    EXPECT_TRUE(replacement.seekable());
    replacement.abandon();
    // The skip comes last, so every other case has already run and been checked.
    if (!skipped.empty())
        GTEST_SKIP() << "not run without root, which alone makes device nodes: " << skipped.size()
                     << " cases";
}

// A replaced file keeps its owner and group where the process may give them (any for root; a
// group of its own otherwise), with its permission bits, the set-group bit among them.
TEST(FileWriter, AReplacedFileKeepsItsOwnerAndGroup)
{
    // givableGroup returns a group this process may give a file, or gid_t(-1) if it may give none
    // but its own.
    const gid_t group = zubtest::givableGroup();
    if (group == gid_t(-1))
        GTEST_SKIP() << "this process may give a file no group but its own";
    // Root may give a file any owner, so a uid other than root's own is used. Any other process
    // keeps itself as the owner.
    const uid_t owner = geteuid() == 0 ? 54321 : geteuid();
    const std::string dir = zubtest::makeTempDir("owners");
    const std::string file = dir + "/shared.zub";
    for (const bool throughLink : {false, true}) {
        SCOPED_TRACE(throughLink ? "through a link" : "the file itself");
        // Each pass rewrites the file and sets owner, group and the mode with the set-group bit
        // again, so both passes start from the same state.
        std::ofstream(file) << "old";
        ASSERT_EQ(chown(file.c_str(), owner, group), 0) << std::strerror(errno);
        ASSERT_EQ(chmod(file.c_str(), 02660), 0);
        const std::string path = throughLink ? dir + "/link.zub" : file;
        if (throughLink) {
            ASSERT_EQ(symlink("shared.zub", path.c_str()), 0);
        }
        // Uses the default mode and special-file arguments. Through the link, the replacement must
        // land on shared.zub, which is then checked by its own name.
        ASSERT_EQ(zubwin32::writeFileReplacing(path.c_str(), "new", 3), 0);
        struct stat info
        {
        };
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, owner);
        EXPECT_EQ(info.st_gid, group);
        EXPECT_EQ(info.st_mode & 07777, 02660u);
        std::ifstream in(file);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    }
}

// A program's handler of SIGINT or SIGTERM removes the temporary files that are open at that
// moment; the files they were to replace keep their old content. Slots of the list are reused.
TEST(FileWriter, OpenTemporaryFilesAreRemovedFromASignalHandler)
{
    const std::string dir = zubtest::makeTempDir("interrupted");
    auto names = [&] {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            found.insert(entry.path().filename());
        return found;
    };
    // Many writes before, so a list that never gives its places back would be full by now.
    for (int i = 0; i < 40; ++i) {
        // Even passes commit and odd ones end without a commit; either way the replacement is
        // destroyed at the end of each pass.
        zubwin32::FileReplacement done;
        ASSERT_EQ(done.begin((dir + "/done.wav").c_str()), 0);
        if (i % 2 == 0) {
            ASSERT_EQ(done.commit(), 0);
        }
    }
    std::vector<std::unique_ptr<zubwin32::FileReplacement>> open;
    // Three replacements are left open with bytes written, each with its temporary file beside its
    // target.
    for (const char* name : {"a.wav", "b.png", "c.chunk"}) {
        std::ofstream(dir + "/" + name) << "old " << name;
        open.push_back(std::make_unique<zubwin32::FileReplacement>());
        ASSERT_EQ(open.back()->begin((dir + "/" + name).c_str()), 0);
        ASSERT_EQ(write(open.back()->descriptor(), "new", 3), 3);
    }
    EXPECT_EQ(names().size(), 7u) << "four files, three temporary files";

    struct sigaction action
    {
    };
    struct sigaction saved
    {
    };
    // A captureless lambda converts to the plain handler pointer that sigaction needs. raise does
    // not return until the handler has run, so the cleanup is done by the next line.
    action.sa_handler = [](int) { zubwin32::removeOpenTemporaryFiles(); };
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, &saved);
    raise(SIGUSR1);
    // The previous action for SIGUSR1 is put back right away.
    sigaction(SIGUSR1, &saved, nullptr);

    EXPECT_EQ(names(), (std::set<std::string>{"a.wav", "b.png", "c.chunk", "done.wav"}));
    for (auto& replacement : open)
        EXPECT_EQ(replacement->commit(), ENOENT) << "its temporary file is gone";
    for (const char* name : {"a.wav", "b.png", "c.chunk"}) {
        std::ifstream in(dir + "/" + name);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("old ") + name);
    }
}

TEST(FileWriter, PathQuestions)
{
    const std::string dir = zubtest::makeTempDir("paths");
    std::ofstream(dir + "/manual.pdf") << "%PDF";
    ASSERT_EQ(symlink("manual.pdf", (dir + "/link.pdf").c_str()), 0);
    ASSERT_EQ(symlink("missing.pdf", (dir + "/dangling.pdf").c_str()), 0);
    // resolvePath follows links to the canonical path and tells what is there. A buffer too small
    // for the result, or a dangling link, gives nothing; a folder gives other.
    char resolved[4096];
    EXPECT_EQ(zubwin32::resolvePath((dir + "/link.pdf").c_str(), resolved, sizeof resolved),
              zubwin32::PathKind::regularFile);
    EXPECT_EQ(std::string(resolved), std::filesystem::canonical(dir + "/manual.pdf").string());
    EXPECT_EQ(zubwin32::resolvePath((dir + "/./link.pdf").c_str(), resolved, 8), zubwin32::PathKind::nothing)
        << "does not fit";
    EXPECT_EQ(zubwin32::resolvePath(dir.c_str(), resolved, sizeof resolved), zubwin32::PathKind::other);
    EXPECT_EQ(zubwin32::resolvePath((dir + "/dangling.pdf").c_str(), resolved, sizeof resolved),
              zubwin32::PathKind::nothing);
    // nameExists does not follow the name, so a link counts whatever it points to.
    EXPECT_TRUE(zubwin32::nameExists((dir + "/dangling.pdf").c_str()))
        << "a link is a name, whatever it names";
    EXPECT_FALSE(zubwin32::nameExists((dir + "/missing.pdf").c_str()));
    EXPECT_TRUE(zubwin32::isReadable((dir + "/manual.pdf").c_str()));
    EXPECT_FALSE(zubwin32::isReadable((dir + "/missing.pdf").c_str()));
}

TEST(TextConversion, RoundTripsUnicodeAndRawBytes)
{
    // Besides valid UTF-8, invalid bytes and an encoded surrogate must come back unchanged from a
    // round trip.
    const std::string texts[] = {"plain", "Grüße ünd ß", "\xF0\x9F\x8E\xB8 strings",
                                 "raw \xFF\xFE bytes \xC3", "\xED\xA0\x80 encoded surrogate"};
    for (const std::string& text : texts)
        EXPECT_EQ(narrow(wide(text).c_str()), text);
    EXPECT_EQ(wide("\xF0\x9F\x8E\xB8").size(), 2u) << "a surrogate pair";
    // An invalid byte becomes the unit 0xDC00 plus the byte, so 0xFF gives 0xDCFF, and narrow
    // turns that back into the same byte.
    EXPECT_EQ(wide("\xFF")[0], u'\xDCFF');
    // A null buffer asks for the size: three letters plus the terminator make 4.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4) << "size query counts the terminator";
    char16_t tiny[2];
    // Two units cannot hold four, so the call returns 0 and sets ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, tiny, 2), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
}

TEST(FolderListing, SystemOrderWithDotsAttributesAndMasks)
{
    const std::string folder = zubtest::makeTempDir("listing");
    std::ofstream(folder + "/a.zub") << "x";
    std::ofstream(folder + "/B.ZUB") << "yy";
    std::ofstream(folder + "/c.txt") << "";
    mkdir((folder + "/Sub").c_str(), 0755);

    // Lists the names matching a mask as a set, with a slash after each folder. The set ignores
    // the order, and after the last entry FindNextFileW must leave ERROR_NO_MORE_FILES.
    auto list = [&](const std::string& mask) {
        std::set<std::string> names;
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(wide(folder + "/" + mask).c_str(), &data);
        if (find == INVALID_HANDLE_VALUE)
            return names;
        do {
            std::string name = narrow(data.cFileName);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                name += "/";
            names.insert(name);
        } while (FindNextFileW(find, &data));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(find));
        return names;
    };
    // * matches every entry, . and .. included. *.zub also matches B.ZUB, so masks ignore case,
    // and ? stands for exactly one character.
    EXPECT_EQ(list("*"), (std::set<std::string>{"./", "../", "a.zub", "B.ZUB", "c.txt", "Sub/"}));
    EXPECT_EQ(list("*.zub"), (std::set<std::string>{"a.zub", "B.ZUB"}));
    EXPECT_EQ(list("?.txt"), (std::set<std::string>{"c.txt"}));
    EXPECT_TRUE(list("*.wav").empty());

    WIN32_FIND_DATAW data;
    // A folder that does not exist gives INVALID_HANDLE_VALUE, not an empty listing.
    EXPECT_EQ(FindFirstFileW(wide(folder + "/missing/*").c_str(), &data), INVALID_HANDLE_VALUE);
    HANDLE backslash = FindFirstFileW(wide(folder + "\\*.zub").c_str(), &data);
    ASSERT_NE(backslash, INVALID_HANDLE_VALUE) << "a backslash separates too";
    FindClose(backslash);
}

TEST(FolderCreation, ReportsWindowsErrors)
{
    const std::string folder = zubtest::makeTempDir("create");
    EXPECT_TRUE(CreateDirectoryW(wide(folder + "/new").c_str(), nullptr));
    // Creating the same folder a second time fails with ERROR_ALREADY_EXISTS. A missing parent
    // gives ERROR_PATH_NOT_FOUND, because parents are not created.
    EXPECT_FALSE(CreateDirectoryW(wide(folder + "/new").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(CreateDirectoryW(wide(folder + "/no/such/parent").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

// A stand-in "xdg-open" on PATH records its arguments and answers with a chosen exit code; with
// FAKE_RELEASE set it first waits for that file to appear (an opener that takes its time).
// Messages are caught by the message-box sink.
class DesktopOpener : public testing::Test
{
protected:
    void SetUp() override
    {
        bin = zubtest::makeTempDir("bin");
        record = bin + "/record";
        const std::string script = bin + "/xdg-open";
        // The script writes the argument count, then each argument in brackets on its own line, so
        // any change in splitting or quoting shows up in the record.
        std::ofstream(script) << "#!/bin/sh\n"
                                 "if [ -n \"$FAKE_RELEASE\" ]; then\n"
                                 "  while [ ! -e \"$FAKE_RELEASE\" ]; do sleep 0.01; done\n"
                                 "fi\n"
                                 "printf '%s\\n' \"$#\" > \"" +
                                     record +
                                     "\"\n"
                                     "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"" +
                                     record +
                                     "\"; done\n"
                                     "exit \"${FAKE_EXIT:-0}\"\n";
        chmod(script.c_str(), 0755);
        savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        // The fake comes first on PATH, while /usr/bin and /bin stay for sh, printf and sleep.
        setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
        // Every message box is collected in messages as caption: text instead of being shown.
        zubwin32::setMessageBoxHandler(
            [](void* self, const char* text, const char* caption, uint32_t) {
                static_cast<DesktopOpener*>(self)->messages.push_back(std::string(caption) + ": " + text);
                return IDOK;
            },
            this);
    }
    void TearDown() override
    {
        // Helpers are reaped before the handler is removed and before PATH is restored, so a late
        // failure message still reaches this fixture.
        waitForHelpers();
        zubwin32::setMessageBoxHandler(nullptr, nullptr);
        setenv("PATH", savedPath.c_str(), 1);
        unsetenv("FAKE_EXIT");
        unsetenv("FAKE_RELEASE");
    }
    intptr_t open(const std::string& target)
    {
        // ShellExecuteW returns its result as an HINSTANCE holding a number; a value above 32
        // means the open was started.
        return reinterpret_cast<intptr_t>(
            ShellExecuteW(nullptr, u"open", wide(target).c_str(), nullptr, nullptr, SW_SHOW));
    }
    std::string recorded()
    {
        std::ifstream in(record);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Sweeps as an idle tick does until every started helper has been reaped (ten seconds at
    // most: a wait for the helpers, not a measurement).
    void waitForHelpers()
    {
        // A sweep reaps finished helpers and may report their failures as messages. 1000 passes of
        // 10 ms make up the ten seconds.
        for (int i = 0; i < 1000 && zubwin32::runningHelperCount() > 0; ++i) {
            zubwin32::collectFinishedHelpers();
            if (zubwin32::runningHelperCount() > 0)
                usleep(10000);
        }
        EXPECT_EQ(zubwin32::runningHelperCount(), 0u);
    }

    std::string bin, record, savedPath;
    std::vector<std::string> messages;
};

TEST_F(DesktopOpener, PassesTheTargetAsOneArgumentWithoutAShell)
{
    // Spaces, quotes, $( ), semicolons, backquotes and | must all reach the opener as one literal
    // argument. Had a shell read the text, touch would have made the file pwned in the working
    // folder.
    const std::string target = "https://example.org/a b/it's \"$(touch pwned)\"; rm -rf x `id` | cat";
    EXPECT_GT(open(target), 32);
    waitForHelpers();
    EXPECT_EQ(recorded(), "1\n[" + target + "]\n");
    EXPECT_NE(access("pwned", F_OK), 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(DesktopOpener, AnswersAtOnceAndReportsTheOpenersFailureLater)
{
    // The exit status is known only after the call answered: it counts as started, and a failure
    // arrives as a message from the sweep.
    const struct
    {
        const char* exitCode;
        const char* message; // empty: none
    } cases[] = {{"0", ""},
                 {"2", "Could not open: https://example.org/\n\nIt was not found."},
                 {"3", "Could not open: https://example.org/\n\nNo application could open it."},
                 {"4", "Could not open: https://example.org/\n\nNo application could open it."},
                 {"5", "Could not open: https://example.org/\n\nThere is no permission to read it."}};
    // Each run is waited out before the next, so its message belongs to that exit code. 2 reads as
    // not found, 3 and 4 as no application, 5 as no permission, and 0 gives none.
    for (const auto& c : cases) {
        messages.clear();
        setenv("FAKE_EXIT", c.exitCode, 1);
        EXPECT_EQ(open("https://example.org/"), 42) << "exit " << c.exitCode;
        waitForHelpers();
        EXPECT_EQ(messages, c.message[0] ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << "exit " << c.exitCode;
    }

    // An opener still at work: the call and the sweeps return, nothing is reported yet.
    messages.clear();
    const std::string release = bin + "/release";
    // FAKE_RELEASE makes the script wait for the release file. The call still returns 42 at once,
    // one sweep finds the helper running and reports nothing, and creating the file lets the
    // helper end with exit 3.
    setenv("FAKE_RELEASE", release.c_str(), 1);
    setenv("FAKE_EXIT", "3", 1);
    EXPECT_EQ(open("https://example.org/slow"), 42);
    zubwin32::collectFinishedHelpers();
    EXPECT_EQ(zubwin32::runningHelperCount(), 1u);
    EXPECT_TRUE(messages.empty());
    std::ofstream(release) << "";
    waitForHelpers();
    EXPECT_EQ(messages, std::vector<std::string>{
                            "Could not open: https://example.org/slow\n\nNo application could open it."});
}

TEST_F(DesktopOpener, FailuresKnownAtOnceAreAnsweredAtOnce)
{
    const std::string file = zubtest::makeTempDir("docs") + "/manual.pdf";
    std::ofstream(file) << "%PDF";
    // An absolute path that names nothing is answered with SE_ERR_FNF, and the test checks that no
    // opener was started.
    EXPECT_EQ(open(file + ".missing"), SE_ERR_FNF) << "an absolute path that names nothing";
    EXPECT_EQ(zubwin32::runningHelperCount(), 0u) << "no opener started for it";
    EXPECT_EQ(open(file), 42);
    waitForHelpers();
    EXPECT_EQ(recorded(), "1\n[" + file + "]\n");
    // An empty target fails with SE_ERR_FNF, and a verb other than open gives a failure code of 32
    // or less.
    EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, u"open", u"", nullptr, nullptr, SW_SHOW)),
              SE_ERR_FNF);
    EXPECT_LE(reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, u"print", u"x", nullptr, nullptr, SW_SHOW)),
              32);
    // With no xdg-open on PATH, the call answers SE_ERR_NOASSOC. All of these failures come back
    // as return codes, and none of them as a message.
    setenv("PATH", zubtest::makeTempDir("empty").c_str(), 1);
    EXPECT_EQ(open("https://example.org/"), SE_ERR_NOASSOC) << "no opener installed";
    EXPECT_TRUE(messages.empty());
}

TEST(MessageBox, ShownByZenityWithoutWaitingElseOnStandardError)
{
    // A fake zenity that records what it was given and stays "open" until told to close.
    const std::string folder = zubtest::makeTempDir("fake-zenity");
    {
        std::ofstream script(folder + "/zenity");
        // The fake writes its arguments and the state of LD_PRELOAD to a .part file and then mv
        // moves it into place, so the polling test never reads half a log. It then waits until a
        // .close file appears.
        script << "#!/bin/sh\n"
                  "printf '%s\\n' \"$@\" \"LD_PRELOAD=${LD_PRELOAD-unset}\" > \"$FAKE_LOG.part\"\n"
                  "mv \"$FAKE_LOG.part\" \"$FAKE_LOG\"\n"
                  "while [ ! -e \"$FAKE_LOG.close\" ]; do sleep 0.02; done\n";
    }
    chmod((folder + "/zenity").c_str(), 0755);
    const std::string oldPath = std::getenv("PATH");
    const char* oldDisplay = std::getenv("DISPLAY");
    const std::string savedDisplay = oldDisplay ? oldDisplay : "";
    setenv("PATH", (folder + ":" + oldPath).c_str(), 1);
    // Any DISPLAY value lets the box go to zenity; the fake never uses it.
    setenv("DISPLAY", ":77", 1);
    // LD_PRELOAD is set but empty, so when the log shows it as unset, it was removed from the
    // helper's environment.
    setenv("LD_PRELOAD", "", 1);

    // Every box is titled with the product's name; a caption heads the text.
    const struct
    {
        UINT type;
        const char* kind;
        const char16_t* caption;
        const char* heading;
    } cases[] = {{MB_OK | MB_ICONERROR, "--error", u"Caption ü", "Caption ü\n\n"},
                 {MB_ICONWARNING, "--warning", u"Caption ü", "Caption ü\n\n"},
                 {MB_OK, "--info", u"", ""}};
    int n = 0;
    for (const auto& c : cases) {
        const std::string log = folder + "/log" + std::to_string(n++);
        setenv("FAKE_LOG", log.c_str(), 1);
        // Returns while the box is still open: it would never return if it waited.
        EXPECT_EQ(MessageBoxW(nullptr, u"Could not open <b>&amp;", c.caption, c.type), IDOK);
        std::string shown;
        // Polls up to ten seconds for the log. The expected arguments are the kind, a fixed title,
        // the text with the caption as a heading (none for an empty caption), and --no-markup, so
        // the markup in the text is shown as written.
        for (int i = 0; i < 1000 && shown.empty(); ++i) {
            std::ifstream in(log);
            std::stringstream s;
            s << in.rdbuf();
            shown = s.str();
            if (shown.empty())
                usleep(10000);
        }
        EXPECT_EQ(shown, std::string(c.kind) + "\n--title=ZUB Harpenfold\n--text=" + c.heading +
                             "Could not open <b>&amp;\n--no-markup\nLD_PRELOAD=unset\n")
            << c.kind;
        // Lets that fake zenity end.
        std::ofstream(log + ".close") << "";
    }

    // No display, or no zenity: the message goes to stderr.
    testing::internal::CaptureStderr();
    // Without DISPLAY, and then without zenity on PATH, each message goes to stderr as [caption]
    // text followed by a newline.
    unsetenv("DISPLAY");
    MessageBoxW(nullptr, u"one", u"A", MB_OK);
    setenv("DISPLAY", ":77", 1);
    setenv("PATH", zubtest::makeTempDir("empty-path").c_str(), 1);
    MessageBoxW(nullptr, u"two", u"B", MB_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[A] one\n[B] two\n");

    // PATH, LD_PRELOAD, FAKE_LOG and DISPLAY are put back as they were before the test.
    setenv("PATH", oldPath.c_str(), 1);
    unsetenv("LD_PRELOAD");
    unsetenv("FAKE_LOG");
    if (oldDisplay)
        setenv("DISPLAY", savedDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

// Runs `call` on another thread and waits up to five seconds for it. When it has not returned by
// then it waits for a writer of `fifo`: the test reports it and comes along as that writer, so the
// call can return and the test goes on.
template <typename Call> auto withinSeconds(Call call, const std::string& fifo)
{
    // std::launch::async runs call on a thread of its own. The future's destructor waits for that
    // thread, so the call must be able to finish before this function returns.
    auto result = std::async(std::launch::async, call);
    if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "the call waits for a writer of " << fifo;
        // Opening the FIFO for writing waits until the stuck call has it open for reading. Closing
        // it at once gives that reader end of file, so the call returns.
        close(open(fifo.c_str(), O_WRONLY));
    }
    return result.get();
}

TEST_F(RegistryStore, AValueThatIsNoRegularFileIsMissingNotWaitedForAndNotReplaced)
{
    const uint32_t value = 0x3F800000;
    // Storing index 47 first creates the key folder, so a FIFO can stand where the value file of
    // index 45 would be.
    ASSERT_EQ(setValue(u"ZUBHarpenfold: 47", &value, 4), ERROR_SUCCESS);
    const std::string fifo = keyFolder() + "/ZUBHarpenfold: 45.value";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    // The query must not wait to read the FIFO; it reads as a missing value.
    const LSTATUS status = withinSeconds(
        [key] {
            DWORD size = 4;
            uint32_t read = 0;
            return RegQueryValueExW(key, u"ZUBHarpenfold: 45", nullptr, nullptr,
                                    reinterpret_cast<BYTE*>(&read), &size);
        },
        fifo);
    EXPECT_EQ(status, ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);

    // Nor is it replaced by a value: setting one there fails and leaves the FIFO as it was.
    const zubtest::NodeIdentity before = zubtest::identityOf(fifo);
    // Setting a value there fails with ERROR_WRITE_FAULT, and the FIFO's type, device and inode
    // stay the same.
    EXPECT_EQ(withinSeconds([&] { return setValue(u"ZUBHarpenfold: 45", &value, 4); }, fifo),
              ERROR_WRITE_FAULT);
    EXPECT_EQ(zubtest::identityOf(fifo), before);
}

TEST(FileReading, OnlyRegularFilesAreOpenedAndNothingIsWaitedFor)
{
    const std::string folder = zubtest::makeTempDir("reading");
    const std::string file = folder + "/plain.zub";
    std::ofstream(file) << "bytes";
    const std::string fifo = folder + "/pipe.zub";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Links to the file and to the FIFO check that the decision is made on what each link names.
    ASSERT_EQ(symlink(file.c_str(), (folder + "/to-plain.zub").c_str()), 0);
    ASSERT_EQ(symlink(fifo.c_str(), (folder + "/to-pipe.zub").c_str()), 0);
    const struct
    {
        std::string path;
        bool opens;
    } cases[] = {
        {file, true},         {folder + "/to-plain.zub", true},
        {fifo, false},        {folder + "/to-pipe.zub", false},
        {folder, false},      {folder + "/missing.zub", false},
        {"/dev/null", false},
    };
    for (const auto& c : cases) {
        // Each open runs under withinSeconds, so a call that waited on the FIFO is freed and
        // reported instead of hanging. Only the plain file and the link to it open; the FIFOs, the
        // folder, the missing name and /dev/null give null.
        FILE* opened = withinSeconds([&] { return zubwin32::openFileForReading(c.path.c_str()); }, fifo);
        EXPECT_EQ(opened != nullptr, c.opens) << c.path;
        if (opened != nullptr) {
            char text[8] = {};
            EXPECT_EQ(std::fread(text, 1, sizeof text, opened), 5u);
            EXPECT_STREQ(text, "bytes");
            std::fclose(opened);
        }
    }
    // A null path gives null.
    EXPECT_EQ(zubwin32::openFileForReading(nullptr), nullptr);
}

TEST(DebugOutput, SilentUnlessTheEnvironmentAsksForIt)
{
    // Standard error goes to a file while the text is written without a sink of our own.
    const std::string log = zubtest::makeTempDir("debug") + "/stderr";
    // stderr is flushed, saved and pointed at a log file, then put back the same way, so only what
    // the calls below write is captured.
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int file = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    dup2(file, STDERR_FILENO);
    close(file);
    // A null handler puts back the default output to stderr, so the environment variable alone
    // decides what is written.
    zubwin32::setDebugOutputHandler(nullptr, nullptr);
    const char* before = std::getenv("ZUB_DEBUG_OUTPUT");
    const std::string kept = before ? before : "";
    unsetenv("ZUB_DEBUG_OUTPUT");
    // Unset, 0 and empty all keep the output silent, while 1 turns it on. The text is written as
    // given, with no newline added.
    OutputDebugStringW(u"unset ");
    setenv("ZUB_DEBUG_OUTPUT", "0", 1);
    OutputDebugStringW(u"zero ");
    setenv("ZUB_DEBUG_OUTPUT", "", 1);
    OutputDebugStringW(u"empty ");
    setenv("ZUB_DEBUG_OUTPUT", "1", 1);
    OutputDebugStringW(u"asked for ü");
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    // The variable is restored to its value from before the test, or removed if it had none.
    if (before)
        setenv("ZUB_DEBUG_OUTPUT", kept.c_str(), 1);
    else
        unsetenv("ZUB_DEBUG_OUTPUT");

    std::ifstream in(log);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, "asked for ü");
}

TEST(Hooks, ClockMessageBoxAndDebugOutputCanBeReplaced)
{
    // Milliseconds of the monotonic clock, as a wrapping 32-bit count.
    auto monotonicMs = [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
    };
    const uint32_t before = monotonicMs();
    const DWORD tick = GetTickCount();
    const uint32_t after = monotonicMs();
    // Unsigned differences stay correct across a wrap of the 32-bit count: tick - before is at
    // most after - before exactly when tick falls between the two readings.
    EXPECT_LE(tick - before, after - before) << "the tick lies between two readings of the clock";

    // Static, so the captureless lambda can return it.
    static uint32_t now = 1234;
    zubwin32::setTickSource([](void*) { return now; }, nullptr);
    EXPECT_EQ(GetTickCount(), 1234u);
    zubwin32::setTickSource(nullptr, nullptr);
    // With the source removed, the real clock answers again instead of this fixed value.
    EXPECT_NE(GetTickCount(), 1234u);

    std::string shown;
    zubwin32::setMessageBoxHandler(
        [](void* context, const char* text, const char* caption, uint32_t) {
            *static_cast<std::string*>(context) = std::string(caption) + "|" + text;
            // The handler's return value is what MessageBoxW returns, and the texts arrive as
            // UTF-8.
            return 7;
        },
        &shown);
    EXPECT_EQ(MessageBoxW(nullptr, u"Text ü", u"Caption", MB_OK), 7);
    EXPECT_EQ(shown, "Caption|Text ü");
    zubwin32::setMessageBoxHandler(nullptr, nullptr);

    std::string debug;
    zubwin32::setDebugOutputHandler(
        [](void* context, const char* text) { *static_cast<std::string*>(context) += text; }, &debug);
    OutputDebugStringW(u"one ");
    OutputDebugStringW(u"two");
    EXPECT_EQ(debug, "one two");
    // A no-op sink goes back in, not null, because null would send output to stderr again for the
    // tests that follow.
    zubwin32::setDebugOutputHandler([](void*, const char*) {}, nullptr);
}

TEST(KeyState, ModifierKeysReadTheKeysOfTheInstalledKeyboard)
{
    // Without a keyboard (no display connection) every key is up.
    EXPECT_EQ(GetKeyState(VK_CONTROL), 0);

    // A keyboard holding Control_R, Alt_L and Super_L (X keysyms).
    std::set<uint32_t> held = {0xffe4, 0xffe9, 0xffeb};
    // The keyboard is a predicate on keysyms, and GetKeyState asks it about the keysyms behind
    // each virtual key.
    zubwin32::setKeyboard(
        [](void* context, uint32_t keysym) {
            return static_cast<std::set<uint32_t>*>(context)->count(keysym) > 0;
        },
        &held);
    // VK_CONTROL is down when either Control key is, and only the right one is held, so
    // VK_LCONTROL is up. Alt_L makes VK_MENU and VK_LMENU down, and Super_L makes VK_LWIN down.
    // Shift and letters are never held.
    const struct
    {
        int key;
        bool down;
    } cases[] = {
        {VK_CONTROL, true}, {VK_LCONTROL, false}, {VK_RCONTROL, true}, {VK_MENU, true},   {VK_LMENU, true},
        {VK_RMENU, false},  {VK_LWIN, true},      {VK_RWIN, false},    {VK_SHIFT, false}, {'A', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(GetKeyState(c.key) < 0, c.down); // the high bit
        EXPECT_EQ(GetKeyState(c.key) & 1, 0);      // never toggled
    }

    // A test's own key states come first; null gives the keyboard back.
    zubwin32::setKeyStateSource([](void*, int key) { return key == VK_LCONTROL; }, nullptr);
    // The key-state source wins over the keyboard: VK_RCONTROL reads as up even though the
    // keyboard holds Control_R.
    EXPECT_LT(GetKeyState(VK_LCONTROL), 0);
    EXPECT_EQ(GetKeyState(VK_RCONTROL), 0);
    zubwin32::setKeyStateSource(nullptr, nullptr);
    EXPECT_LT(GetKeyState(VK_RCONTROL), 0);
    // Removing the keyboard as well leaves every key up again.
    zubwin32::setKeyboard(nullptr, nullptr);
    EXPECT_EQ(GetKeyState(VK_RCONTROL), 0);
}

} // namespace
