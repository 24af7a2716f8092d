/*
 * Tests the preset library: building the factory and user trees, scanning the user folder, sorting
 * and size limits, reading preset files, name lookups, and the path and folder-listing helpers.
 * The fixture points the home folder at a fresh temporary one and captures debug output through
 * the zubwin32 hook. Each test calls build() first, because constructing a ZUBPresetManager is
 * what builds the library and creates the user folder. Tests then write files into that folder,
 * call scanUserPresets to rebuild the user tree, and read it back through the name getters or the
 * tree's folders and entries.
 */
#include "TempHome.h"
#include "ZUBPresetFormats.h"
#include "ZUBPresetLibrary.h"
#include "ZUBPresetManager.h"
#include "ZUBWin32Hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <strings.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Starts from a value-initialised record, so strncpy with size - 1 always leaves a terminating
// zero. Every value is 0.5 except index 2, which the tests use to tell records apart after reading
// them back.
PresetRecord namedRecord(const char* name, float decay)
{
    PresetRecord r{};
    std::strncpy(r.name, name, sizeof r.name - 1);
    for (float& v : r.values)
        v = 0.5f;
    r.values[2] = decay;
    return r;
}

// The image comes from writePresetRecord and must have exactly kSinglePresetImageBytes, or the
// assertion ends this helper. The bytes are written unchanged to path, and the image is then
// released with freePresetImage.
void writePresetFile(const std::string& path, const PresetRecord& r)
{
    uint8_t* image = nullptr;
    ASSERT_EQ(writePresetRecord(&r, 0, 100, &image), kSinglePresetImageBytes);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image), kSinglePresetImageBytes);
    freePresetImage(image);
}

// Gives an empty list when the group has no tree, because the null check is part of the loop
// condition.
std::vector<std::string> folderNames(int32_t group)
{
    std::vector<std::string> names;
    const PresetTree* tree = getPresetTree(group);
    for (int32_t f = 0; tree && f < tree->folderCount; ++f) {
        char name[kPresetFolderNameBytes];
        getPresetFolderName(group, f, name);
        names.push_back(name);
    }
    return names;
}

// The folder must be an index into the tree's folder array. An empty list comes back for a missing
// tree or an empty slot.
std::vector<std::string> entryNames(int32_t group, int32_t folder)
{
    std::vector<std::string> names;
    const PresetTree* tree = getPresetTree(group);
    if (tree == nullptr || tree->folders[folder] == nullptr)
        return names;
    for (int32_t e = 0; e < tree->folders[folder]->entryCount; ++e) {
        char name[kPresetEntryNameBytes];
        getPresetEntryName(group, folder, e, name);
        names.push_back(name);
    }
    return names;
}

using Names = std::vector<std::string>;

// Each test gets a fresh home, and with it a fresh user preset folder; a manager builds the
// library there and frees it at the end.
class PresetLibrary : public testing::Test
{
protected:
    // The home must be set before build(), since the library derives userPresetFolder from it. The
    // folder member is the path that the test expects the library to create there.
    void SetUp() override
    {
        home = zubtest::useTemporaryHome();
        folder = home + "/Documents/quendra-audio.com/User Presets/ZUB Harpenfold";
        zubwin32::setDebugOutputHandler(
            [](void* log, const char* text) { *static_cast<std::string*>(log) += text; }, &debugLog);
    }
    // The manager is released first, so the library is freed while the fixture still exists. The
    // debug handler is then replaced by one that ignores its text, because debugLog goes away with
    // the fixture. The shell and message-box handlers set by one test are cleared as well.
    void TearDown() override
    {
        manager.reset();
        zubwin32::setDebugOutputHandler([](void*, const char*) {}, nullptr);
        zubwin32::setShellHandler(nullptr, nullptr);
        zubwin32::setMessageBoxHandler(nullptr, nullptr);
    }
    // There is no master controller here, so nothing is applied anywhere. Construction alone
    // builds the library.
    void build() { manager = std::make_unique<ZUBPresetManager>(nullptr); }

    std::string home, folder, debugLog;
    std::unique_ptr<ZUBPresetManager> manager;
};

// Both factory groups hold one "All" folder listing seven presets, and the user group starts with
// an "All" folder and no entries.
TEST_F(PresetLibrary, BuildsTheUserFolderAndTheFactoryGroups)
{
    build();
    EXPECT_TRUE(ZUBPresetLibrary::libraryBuilt);
    EXPECT_EQ(std::string(ZUBPresetLibrary::userPresetFolder), folder);
    struct stat info
    {
    };
    // stat succeeding on the full path shows that every intermediate folder was created.
    EXPECT_EQ(stat(folder.c_str(), &info), 0) << "every level is created";
    const Names factory = {"Default", "Bright", "High", "Low & Dark", "Almost reverb", "Detuned", "Init"};
    for (int32_t group : {kPresetGroupApplication, kPresetGroupDesigner}) {
        EXPECT_EQ(folderNames(group), Names{"All"});
        EXPECT_EQ(entryNames(group, 0), factory);
        char hidden[kPresetEntryNameBytes];
        // Index 7 lies past the seven listed entries, yet a direct name lookup still finds it.
        getPresetEntryName(group, 0, 7, hidden);
        EXPECT_STREQ(hidden, "Init") << "the eighth preset is stored, not listed";
    }
    EXPECT_EQ(folderNames(kPresetGroupUser), Names{"All"});
    EXPECT_TRUE(entryNames(kPresetGroupUser, 0).empty());
}

// Only regular files whose name ends in lowercase ".zub" and has something before the extension
// are listed. "c.ZUB", ".zub" and "x.txt" are dropped, and so is the dot-folder ".hidden". A
// directory named "folder.zub" still counts as a folder.
TEST_F(PresetLibrary, UserTreeListsPresetFilesOnly)
{
    build();
    const PresetRecord r = namedRecord("x", 0.5f);
    writePresetFile(folder + "/b.zub", r);
    writePresetFile(folder + "/A.zub", r);
    writePresetFile(folder + "/c.ZUB", r);
    writePresetFile(folder + "/.zub", r);
    std::ofstream(folder + "/x.txt") << "text";
    mkdir((folder + "/Pads").c_str(), 0755);
    writePresetFile(folder + "/Pads/warm.zub", r);
    mkdir((folder + "/.hidden").c_str(), 0755);
    writePresetFile(folder + "/.hidden/secret.zub", r);
    mkdir((folder + "/folder.zub").c_str(), 0755);
    // The files were written after build(), so only this rescan makes them visible.
    scanUserPresets();

    // Folders sort without regard to case, which puts "folder.zub" before "Pads". "All" stays at
    // slot 0.
    EXPECT_EQ(folderNames(kPresetGroupUser), (Names{"All", "folder.zub", "Pads"}));
    // Entry names drop the extension, and "All" also lists the sub-folder's "warm".
    EXPECT_EQ(entryNames(kPresetGroupUser, 0), (Names{"A", "b", "warm"}));
    EXPECT_EQ(entryNames(kPresetGroupUser, 2), Names{"warm"});
    char main[kPresetFolderNameBytes];
    // kMainFolderSlot holds the main folder itself, under a fixed name. It sits outside the range
    // that folderCount covers.
    getPresetFolderName(kPresetGroupUser, kMainFolderSlot, main);
    EXPECT_STREQ(main, "#MAIN FOLDER") << "the main folder lies outside the listed range";
    // The scan reports each folder it searches to the debug output, as tab-separated lines.
    EXPECT_NE(debugLog.find("\nLooking for *.zub files in:\t\n" + folder + "/Pads\t"), std::string::npos);
    EXPECT_NE(debugLog.find("\nPlugin's Main Preset Folder:\t\n" + folder + "\t"), std::string::npos);
}

// The expected order shows a name starting with a byte above 0x7F before digits, a prefix ("alp")
// before its longer form, and '_' after 'Z'.
TEST_F(PresetLibrary, FoldersAndEntriesSortCaseBlindWithHighBytesFirst)
{
    build();
    for (const char* sub : {"c", "a", "B"})
        mkdir((folder + "/" + sub).c_str(), 0755);
    const PresetRecord r = namedRecord("x", 0.5f);
    for (const char* name : {"beta", "Alpha", "alp", "\xC3\xA9t\xC3\xA9", "_under", "Zulu", "10"})
        writePresetFile(folder + "/a/" + name + ".zub", r);
    writePresetFile(folder + "/c/in-c.zub", r);
    scanUserPresets();
    EXPECT_EQ(folderNames(kPresetGroupUser), (Names{"All", "a", "B", "c"}));
    EXPECT_EQ(entryNames(kPresetGroupUser, 1),
              (Names{"\xC3\xA9t\xC3\xA9", "10", "alp", "Alpha", "beta", "Zulu", "_under"}));
    // Every entry knows the slot its folder was sorted into.
    const PresetTree* tree = getPresetTree(kPresetGroupUser);
    // After sorting, each entry's folder field must equal the slot its folder ended up in.
    for (int32_t f = 1; f < tree->folderCount; ++f)
        for (int32_t e = 0; e < tree->folders[f]->entryCount; ++e)
            EXPECT_EQ(tree->folders[f]->entries[e]->folder, f);
    // "All" holds the same entries, not copies.
    EXPECT_EQ(tree->folders[0]->entryCount, 8);
    // "All" holds pointers into the sub-folders' entries, so freeing them is left to the folders
    // that own them.
    EXPECT_FALSE(tree->folders[0]->ownsEntries);
}

// A file that cannot be read as a preset ("broken") is still listed. It only fails when its values
// are read.
TEST_F(PresetLibrary, ReadsUserPresetsFromMainAndSubFoldersIncludingReadOnlyFiles)
{
    build();
    mkdir((folder + "/Pads").c_str(), 0755);
    writePresetFile(folder + "/main.zub", namedRecord("main", 0.1f));
    writePresetFile(folder + "/Pads/warm.zub", namedRecord("warm", 0.9f));
    chmod((folder + "/Pads/warm.zub").c_str(), 0444);
    std::ofstream(folder + "/broken.zub") << "not a preset";
    scanUserPresets();
    ASSERT_EQ(entryNames(kPresetGroupUser, 0), (Names{"broken", "main", "warm"}));

    const PresetTree* tree = getPresetTree(kPresetGroupUser);
    double values[8];
    // Entries are sorted, so index 1 is "main". Values come back as doubles.
    ASSERT_TRUE(readPresetEntryValues(tree->folders[0]->entries[1], values));
    EXPECT_FLOAT_EQ(float(values[2]), 0.1f);
    // Making the file read-only with 0444 shows that reading does not need write access.
    ASSERT_TRUE(readPresetEntryValues(tree->folders[0]->entries[2], values)) << "read-only files load";
    EXPECT_FLOAT_EQ(float(values[2]), 0.9f);
    EXPECT_FALSE(readPresetEntryValues(tree->folders[0]->entries[0], values));

    PresetRecord viaManager{};
    // The record is overwritten with the file's name and all eight values, including index 0,
    // which a factory selection would keep.
    fetchPresetRecord(kPresetGroupUser, 0, 2, &viaManager, true);
    EXPECT_STREQ(viaManager.name, "warm");
    EXPECT_FLOAT_EQ(viaManager.values[0], 0.5f) << "user presets set all eight values";
    PresetRecord broken = namedRecord("kept", 0.3f);
    // On failure the name is replaced by "error loading preset", but the values already in the
    // record stay as they were.
    fetchPresetRecord(kPresetGroupUser, 0, 0, &broken, true);
    EXPECT_STREQ(broken.name, "error loading preset");
    EXPECT_FLOAT_EQ(broken.values[2], 0.3f);

    // The file went away after the scan.
    unlink((folder + "/main.zub").c_str());
    // The entry is read from disk on each call, so a file deleted after the scan fails even though
    // it is still listed.
    EXPECT_FALSE(readPresetEntryValues(tree->folders[0]->entries[1], values));
}

// Factory entries are read by kind. Kinds 6 and 99 give the same values as kind 0.
TEST_F(PresetLibrary, FactoryEntryValues)
{
    build();
    PresetEntry entry;
    double values[8];
    const struct
    {
        int32_t kind;
        double decay, damp, detune;
    } cases[] = {
        {0, 0.25, 0.25, 0}, {1, 0.5, 0.05, 0}, {5, 0.6, 0.25, 1}, {6, 0.25, 0.25, 0}, {99, 0.25, 0.25, 0}};
    for (const auto& c : cases) {
        entry.kind = c.kind;
        ASSERT_TRUE(readPresetEntryValues(&entry, values));
        EXPECT_FLOAT_EQ(float(values[2]), float(c.decay)) << c.kind;
        EXPECT_FLOAT_EQ(float(values[3]), float(c.damp)) << c.kind;
        EXPECT_FLOAT_EQ(float(values[6]), float(c.detune)) << c.kind;
    }
    // Without a values array the read fails.
    EXPECT_FALSE(readPresetEntryValues(&entry, nullptr));
    PresetEntry nameless;
    // A default-constructed entry, whose kind was never set, fails.
    EXPECT_FALSE(readPresetEntryValues(&nameless, values));
}

// Every out-of-range group, folder or entry, negative or too large, must overwrite the "stale"
// text with an empty string. Indexes that exist in one place are used where they do not exist,
// such as entry 8 or folder 1 of a factory group.
TEST_F(PresetLibrary, NameLookupsOutsideTheTreesGiveEmptyTexts)
{
    build();
    const struct
    {
        int32_t group, folder, entry;
    } cases[] = {{-1, 0, 0}, {3, 0, 0},   {0, -1, 0}, {0, 128, 0}, {0, 1, 0},
                 {0, 0, -1}, {0, 0, 512}, {0, 0, 8},  {2, 0, 0}};
    for (const auto& c : cases) {
        char name[kPresetEntryNameBytes] = "stale";
        getPresetEntryName(c.group, c.folder, c.entry, name);
        EXPECT_STREQ(name, "") << c.group << "/" << c.folder << "/" << c.entry;
        char folderName[kPresetFolderNameBytes] = "stale";
        // Non-negative folders are shifted by one, so the cases pointing at folder 0 probe a
        // missing folder 1 instead of the existing "All".
        getPresetFolderName(c.group, c.folder < 0 ? c.folder : c.folder + 1, folderName);
        EXPECT_STREQ(folderName, "");
    }
}

// Folder and entry names are cut to 63 characters. A 70-character folder and a 100-character file
// both show 63.
TEST_F(PresetLibrary, LongNamesAreCutAtTheirLimits)
{
    build();
    const std::string longName(100, 'n');
    mkdir((folder + "/" + std::string(70, 'f')).c_str(), 0755);
    writePresetFile(folder + "/" + longName + ".zub", namedRecord("x", 0.5f));
    scanUserPresets();
    EXPECT_EQ(folderNames(kPresetGroupUser), (Names{"All", std::string(63, 'f')}));
    EXPECT_EQ(entryNames(kPresetGroupUser, 0), Names{std::string(63, 'n')});
    PresetRecord r = namedRecord("kept", 0.5f);
    fetchPresetRecord(kPresetGroupUser, 0, 0, &r, true);
    // Loading goes by the cut name, which matches no file on disk, so it fails.
    EXPECT_STREQ(r.name, "error loading preset") << "a name cut short no longer names the file";
}

TEST_F(PresetLibrary, ManyFilesStopAt512EntriesPerFolder)
{
    build();
    // Empty files are enough, since listing does not read the contents.
    for (int i = 0; i < 530; ++i)
        std::ofstream(folder + "/p" + std::to_string(i) + ".zub") << "";
    scanUserPresets();
    EXPECT_EQ(getPresetTree(kPresetGroupUser)->folders[0]->entryCount, 512);
    // The main folder slot stops at 512 as well as "All".
    EXPECT_EQ(getPresetTree(kPresetGroupUser)->folders[kMainFolderSlot]->entryCount, 512);
}

TEST_F(PresetLibrary, AllStopsAt512EntriesAcrossFolders)
{
    build();
    // 600 presets in three sub-folders: "All" takes the first 512 (by folder, then listing order)
    // and no more, while every folder keeps its own 200.
    for (const char* sub : {"a", "b", "c"}) {
        mkdir((folder + "/" + sub).c_str(), 0755);
        for (int i = 0; i < 200; ++i)
            std::ofstream(folder + "/" + sub + "/" + sub + std::to_string(i) + ".zub") << "";
    }
    scanUserPresets();
    const PresetTree* tree = getPresetTree(kPresetGroupUser);
    ASSERT_EQ(folderNames(kPresetGroupUser), (Names{"All", "a", "b", "c"}));
    const PresetFolder* all = tree->folders[0];
    EXPECT_EQ(all->entryCount, 512);
    std::set<const PresetEntry*> listed;
    for (int32_t f = 1; f <= 3; ++f) {
        EXPECT_EQ(tree->folders[f]->entryCount, 200);
        for (int32_t e = 0; e < tree->folders[f]->entryCount; ++e)
            listed.insert(tree->folders[f]->entries[e]);
    }
    // Collecting the pointers in a set and finding 512 of them shows that "All" holds no entry
    // twice.
    std::set<const PresetEntry*> inAll(all->entries, all->entries + all->entryCount);
    EXPECT_EQ(inAll.size(), 512u) << "no entry twice";
    // std::includes needs sorted ranges. Both sets order pointers the same way, so this checks
    // that "All" is a subset of the folders' own entries.
    EXPECT_TRUE(std::includes(listed.begin(), listed.end(), inAll.begin(), inAll.end()));
}

// The scan looks only at the first 127 items of the folder's listing. The test replays the same
// listing with readdir to learn which sub-folders those are.
TEST_F(PresetLibrary, SubFoldersComeFromTheFirst127ItemsOfTheListing)
{
    build();
    for (int i = 0; i < 135; ++i)
        mkdir((folder + "/f" + std::to_string(i)).c_str(), 0755);
    // The folders the first 127 items of the system's listing ("." and ".." among them) hold.
    Names expected;
    DIR* listing = opendir(folder.c_str());
    ASSERT_NE(listing, nullptr);
    for (int item = 0; item < 127; ++item) {
        const dirent* next = readdir(listing);
        ASSERT_NE(next, nullptr);
        // Skipping names that start with '.' drops "." and ".." but still counts them among the
        // 127.
        if (next->d_name[0] != '.')
            expected.push_back(next->d_name);
    }
    closedir(listing);
    // The expected list is sorted with strcasecmp, like the library's case-blind order for these
    // plain ASCII names.
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    expected.insert(expected.begin(), "All");

    scanUserPresets();
    EXPECT_EQ(folderNames(kPresetGroupUser), expected);
    // Sub-folders must never reach the main folder's slot.
    EXPECT_LE(getPresetTree(kPresetGroupUser)->folderCount, kMainFolderSlot);
}

TEST_F(PresetLibrary, PresetFilesAreOpenedForReadingOnly)
{
    // Whoever runs the test (root included): the kernel reports how the file was opened and closed.
    build();
    const std::string path = folder + "/watched.zub";
    writePresetFile(path, namedRecord("watched", 0.7f));
    scanUserPresets();
    // IN_NONBLOCK makes read return -1 once the queue is empty, which ends the drain loop below.
    const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    ASSERT_GE(inotify_add_watch(watcher, path.c_str(), IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE), 0);

    PresetRecord r{};
    // The preset is named without its extension, and the null argument leaves the folder to the
    // library's default.
    ASSERT_TRUE(readPresetFile("watched", nullptr, &r));
    EXPECT_FLOAT_EQ(r.values[2], 0.7f);

    uint32_t seen = 0;
    // The buffer is aligned for inotify_event, because events are read in place out of the raw
    // bytes.
    alignas(inotify_event) char events[4096];
    for (ssize_t got; (got = read(watcher, events, sizeof events)) > 0;)
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            seen |= event->mask;
            // Each event is a fixed header followed by len bytes of name, so the next one starts
            // after both.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    close(watcher);
    EXPECT_TRUE(seen & IN_OPEN);
    EXPECT_TRUE(seen & IN_CLOSE_NOWRITE) << "closed as opened for reading";
    EXPECT_FALSE(seen & IN_CLOSE_WRITE) << "the preset file was opened for writing";
}

TEST_F(PresetLibrary, APresetThatIsNoRegularFileIsNeverWaitedFor)
{
    // A FIFO named like a preset, and a link to it: opening one to read would wait for a writer
    // for ever. Both read as presets that cannot be loaded, at once.
    build();
    const std::string fifo = folder + "/pipe.zub";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(symlink(fifo.c_str(), (folder + "/link.zub").c_str()), 0);
    scanUserPresets();
    ASSERT_EQ(entryNames(kPresetGroupUser, 0), (Names{"link", "pipe"}));

    for (int32_t entry : {0, 1}) {
        // The fetch runs on its own thread, so a blocking open cannot hang the test. The timeout
        // below catches it instead.
        auto fetch = std::async(std::launch::async, [entry] {
            PresetRecord r = namedRecord("kept", 0.3f);
            fetchPresetRecord(kPresetGroupUser, 0, entry, &r, true);
            return std::string(r.name);
        });
        // 5 seconds counts as blocked. Opening the FIFO for writing then releases the waiting
        // reader, so get() can return.
        if (fetch.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "reading entry " << entry << " waits for a writer";
            // Let the waiting open go on: a writer comes and goes.
            close(open(fifo.c_str(), O_WRONLY));
        }
        // Both the FIFO and the link to it must fail at once with the error name.
        EXPECT_EQ(fetch.get(), "error loading preset") << entry;
    }
}

TEST_F(PresetLibrary, OpenUserPresetFolderReportsAShellFailure)
{
    build();
    struct Log
    {
        std::string opened, message, caption;
        // The shell handler returns this answer. With 42 no message appears, and with 2
        // openUserPresetFolder shows one.
        intptr_t answer = 42;
    } log;
    zubwin32::setShellHandler(
        [](void* context, const char*, const char* file) {
            auto* l = static_cast<Log*>(context);
            l->opened = file;
            return l->answer;
        },
        &log);
    zubwin32::setMessageBoxHandler(
        [](void* context, const char* text, const char* caption, uint32_t) {
            auto* l = static_cast<Log*>(context);
            l->message = text;
            l->caption = caption;
            return 1;
        },
        &log);
    // The shell is asked to open exactly the user preset folder path.
    openUserPresetFolder();
    EXPECT_EQ(log.opened, folder);
    EXPECT_EQ(log.message, "");
    log.answer = 2;
    openUserPresetFolder();
    EXPECT_EQ(log.message, "Could not open user's preset folder");
    // The folder path is used as the message box caption.
    EXPECT_EQ(log.caption, folder);
}

// ".zub" is added unless the name already ends in lowercase ".zub". A doubled ".zub.zub" drops to
// one, and a ".ZUB" ending still gets the extension added.
TEST(PresetPaths, ForcePresetExtension)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {{"Bright", "Bright.zub"}, {"Bright.zub.zub", "Bright.zub"},
                 {"x.zub", "x.zub"},       {"x.ZUB", "x.ZUB.zub"},
                 {".zub", ".zub"},         {"", ".zub"},
                 {"a.zu", "a.zu.zub"}};
    for (const auto& c : cases) {
        char name[64];
        std::strcpy(name, c.in);
        forcePresetExtension(name, sizeof name);
        EXPECT_STREQ(name, c.out) << c.in;
    }
    // The 8-byte buffer holds seven characters. "abcdefg" is cut to "abc" so that "abc.zub" plus
    // the terminator fits in 8 bytes.
    char tight[8] = "abcdefg";
    forcePresetExtension(tight, sizeof tight);
    EXPECT_STREQ(tight, "abc.zub") << "shortened so the extension fits";
}

// splitPresetPath writes into two static buffers. A path without a slash leaves both untouched, as
// the "old" values show.
TEST(PresetPaths, SplitAtTheLastSlash)
{
    std::strcpy(ZUBPresetLibrary::pathFolderPart, "old");
    std::strcpy(ZUBPresetLibrary::pathFilePart, "old");
    splitPresetPath("no-slash.zub");
    EXPECT_STREQ(ZUBPresetLibrary::pathFolderPart, "old");
    splitPresetPath("/home/u/Presets/My Pad.zub");
    // The folder part keeps its trailing slash.
    EXPECT_STREQ(ZUBPresetLibrary::pathFolderPart, "/home/u/Presets/");
    EXPECT_STREQ(ZUBPresetLibrary::pathFilePart, "My Pad.zub");
    const std::string longFolder = "/" + std::string(300, 'd') + "/f.zub";
    splitPresetPath(longFolder.c_str());
    // The folder part is "/", 300 characters and "/", 302 in all, and it is cut to 256. The file
    // part is kept whole.
    EXPECT_EQ(std::strlen(ZUBPresetLibrary::pathFolderPart), 256u);
    EXPECT_STREQ(ZUBPresetLibrary::pathFilePart, "f.zub");
}

TEST(PresetPaths, FolderListingHelpers)
{
    const std::string folder = zubtest::makeTempDir("items");
    std::ofstream(folder + "/file.zub") << "";
    mkdir((folder + "/sub").c_str(), 0755);
    // The count includes "." and "..", so one file and one sub-folder give 4. A missing folder
    // gives 0.
    EXPECT_EQ(countFolderItems(folder.c_str()), 4) << "with . and ..";
    EXPECT_EQ(countFolderItems((folder + "/missing").c_str()), 0);
    int folders = 0;
    std::vector<std::string> names;
    for (int32_t n = 0; n < 4; ++n) {
        char name[64];
        bool isFolder = false;
        ASSERT_TRUE(getFolderItem(folder.c_str(), n, name, sizeof name, &isFolder));
        names.push_back(name);
        folders += isFolder;
    }
    // ".", ".." and "sub" report as folders, and "file.zub" does not.
    EXPECT_EQ(folders, 3);
    char name[64];
    bool isFolder = false;
    // Index 4 is past the last of the four items.
    EXPECT_FALSE(getFolderItem(folder.c_str(), 4, name, sizeof name, &isFolder));
}

} // namespace
