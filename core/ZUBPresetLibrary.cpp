/*
 * Keeps the process-wide preset catalogue: groups 0 and 1 get one "All" folder of entries that
 * point into a constant factory table, and group 2 is rebuilt from a scan of the user preset
 * folder on disk. initPresetLibrary must run first; it frees any old trees, allocates new ones,
 * works out and creates the user folder path, then calls buildFactoryTrees, which ends with
 * scanUserPresets. The user scan fills the main folder in slot 0 and the sub-folders after it,
 * then puts a non-owning "All" into slot 0 and moves the main folder to slot 127. Sorting then
 * renumbers each entry's folder field. Lookups go through getPresetTree and findEntry, which
 * return null for any bad index, and every listing goes through listFolder's wide Win32 calls.
 */
#include "ZUBPresetLibrary.h"

#include "ZUBParameters.h"
#include "ZUBPresetFormats.h"
#include "ZUBSettings.h"
#include "ZUBWin32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

// Null until initPresetLibrary allocates them; getPresetTree hands this null on, which callers
// take as "not built".
PresetTree* ZUBPresetLibrary::trees[kPresetGroupCount] = {};
char ZUBPresetLibrary::userPresetFolder[kUserPresetFolderBytes] = {};
char ZUBPresetLibrary::pathFolderPart[kPresetPathPartBytes] = {};
char ZUBPresetLibrary::pathFilePart[kPresetPathPartBytes] = {};
bool ZUBPresetLibrary::libraryBuilt = false;
int32_t ZUBPresetLibrary::presetManagerCount = 0;
// Incremented at the start of every scanUserPresets, even one that then fails to allocate.
uint32_t ZUBPresetLibrary::userTreeGeneration = 0;

namespace {

// A factory preset that holds the parameter defaults.
constexpr FactoryPreset defaultsPreset(const char* name)
{
    // The {} zeroes the values; the loop then overwrites each with the parameter default, so the
    // table is built at compile time.
    FactoryPreset preset{name, {}};
    for (int32_t i = 0; i < kPresetValueCount; ++i)
        preset.values[i] = float(kParameterDefaults[i]);
    return preset;
}

// The index is what PresetEntry::kind stores; index 6 is also getFactoryPreset's fallback for any
// unknown number.
constexpr FactoryPreset kFactoryPresets[kFactoryPresetCount] = {
    defaultsPreset("Default"),
    {"Bright", {0.5f, 0.25f, 0.5f, 0.05f, 0.5f, 0.5f, 0.0f, 0.0f}},
    {"High", {0.5f, 0.25f, 0.5f, 0.1f, 0.75f, 0.5f, 0.0f, 0.0f}},
    {"Low & Dark", {0.5f, 0.25f, 0.6f, 0.75f, 0.25f, 0.5f, 0.0f, 0.0f}},
    {"Almost reverb", {0.5f, 0.25f, 0.75f, 0.2f, 0.0f, 0.5f, 0.0f, 0.0f}},
    {"Detuned", {0.5f, 0.25f, 0.6f, 0.25f, 0.5f, 0.5f, 1.0f, 0.0f}},
    defaultsPreset("Init"),
    defaultsPreset("Init"),
};

// buildFactoryTrees still allocates an entry for this eighth preset in slot 7, and
// PresetFolder::clear frees it, but entryCount stops at 7.
constexpr int32_t kListedFactoryEntries = 7; // the eighth preset is stored but not listed
// Counts every item of the listing, including files, "." and "..", not only sub-folders.
constexpr int32_t kMaxListedItems = 127;
constexpr int32_t kWidePathUnits = 512;
constexpr int32_t kNarrowPathBytes = 4096;
constexpr char kMainFolderName[] = "#MAIN FOLDER";
constexpr char kAllFolderName[] = "All";

using WidePath = WCHAR[kWidePathUnits + 1];

// A narrow path for a wide call: at most 512 UTF-16 units, else false.
bool toWide(const char* narrow, WidePath& wide)
{
    // The -1 length converts through the terminator; 0 comes back on any failure, including a
    // result longer than 513 units.
    return MultiByteToWideChar(CP_ACP, 0, narrow, -1, wide, kWidePathUnits + 1) > 0;
}

// Copies at most capacity - 1 bytes and terminates.
void copyCut(char* out, size_t capacity, const char* in)
{
    // capacity must be at least 1; strnlen keeps a long input from being read past the cut.
    const size_t length = strnlen(in, capacity - 1);
    std::memcpy(out, in, length);
    out[length] = 0;
}

bool endsWithExtension(const char* name, size_t length)
{
    // sizeof counts the terminator, so extension is 4.
    const size_t extension = sizeof kPresetExtension - 1;
    return length >= extension && std::memcmp(name + length - extension, kPresetExtension, extension) == 0;
}

void debugOutput(const char* text)
{
    // Text that does not fit 4096 units fails conversion and prints nothing.
    WCHAR wide[kNarrowPathBytes];
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide, kNarrowPathBytes) > 0)
        OutputDebugStringW(wide);
}

// Calls visit(name, isFolder) for every item of the folder listing, in system order ("." and
// ".." included), until it returns false.
template <typename Visit> void listFolder(const char* path, Visit visit)
{
    char pattern[kNarrowPathBytes];
    // A cut pattern would list a different folder, so an overlong path lists nothing.
    if (std::snprintf(pattern, sizeof pattern, "%s/*", path) >= int(sizeof pattern))
        return;
    WidePath widePattern;
    if (!toWide(pattern, widePattern))
        return;
    WIN32_FIND_DATAW item;
    // FindFirstFileW already fills item with the first entry, which is why the loop is do-while.
    HANDLE find = FindFirstFileW(widePattern, &item);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        char name[kNarrowPathBytes];
        // Continue in a do-while jumps to the condition, so FindNextFileW still advances past a
        // name that cannot convert.
        if (WideCharToMultiByte(CP_ACP, 0, item.cFileName, -1, name, sizeof name, nullptr, nullptr) <= 0)
            continue;
        if (!visit(name, (item.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0))
            break;
    } while (FindNextFileW(find, &item));
    // Reached both after a visitor stops the walk and at the end of the listing.
    FindClose(find);
}

PresetEntry* newEntry(int32_t kind)
{
    // Null on allocation failure; every caller checks or stores the null.
    auto* entry = new (std::nothrow) PresetEntry;
    if (entry)
        entry->kind = kind;
    return entry;
}

const char* entrySortName(const PresetEntry* entry)
{
    if (entry == nullptr)
        return "";
    // Factory entries sort by their table name, user entries by their file name; a null name sorts
    // as empty.
    if (entry->kind >= 0)
        return getFactoryPreset(entry->kind).name;
    return entry->name ? entry->name : "";
}

char upper(char c)
{
    // Only ASCII letters change; other bytes, including those of multi-byte characters, compare as
    // they are.
    return (c >= 'a' && c <= 'z') ? char(c - 32) : c;
}

// Case-blind byte order; bytes compare as signed 8-bit numbers, a prefix comes first.
bool nameGreater(const char* a, const char* b)
{
    // Example: "ab" against "a" reaches b's terminator and returns true, so "a" sorts first; a
    // byte of 0x80 or more is negative here and sorts before ASCII.
    for (;; ++a, ++b) {
        const auto x = static_cast<signed char>(upper(*a));
        const auto y = static_cast<signed char>(upper(*b));
        if (*a == 0 || *b == 0)
            return *b == 0 && *a != 0;
        if (x != y)
            return x > y;
    }
}

// Bubble sort over [first, end); only a strictly greater name swaps, so equal names keep their
// order, and a pass without swaps ends it.
template <typename T, typename NameOf> void exchangeSort(T** items, int32_t first, int32_t end, NameOf nameOf)
{
    for (int32_t last = end - 1; last > first; --last) {
        bool swapped = false;
        for (int32_t i = first; i < last; ++i) {
            if (nameGreater(nameOf(items[i]), nameOf(items[i + 1]))) {
                T* held = items[i];
                items[i] = items[i + 1];
                items[i + 1] = held;
                swapped = true;
            }
        }
        if (!swapped)
            break;
    }
}

// Only the user tree; an empty slot gives null.
PresetFolder* userFolder(int32_t folder)
{
    PresetTree* tree = getPresetTree(kPresetGroupUser);
    if (tree == nullptr || folder < 0 || folder >= kMaxPresetFolders)
        return nullptr;
    return tree->folders[folder];
}

PresetEntry* findEntry(int32_t group, int32_t folder, int32_t entry)
{
    PresetTree* tree = getPresetTree(group);
    // Bounds come from the array sizes, not entryCount, so a filled slot past the listed ones (the
    // factory folder's slot 7) is still returned.
    if (tree == nullptr || folder < 0 || folder >= kMaxPresetFolders || entry < 0 ||
        entry >= kMaxPresetEntries)
        return nullptr;
    PresetFolder* holder = tree->folders[folder];
    return holder ? holder->entries[entry] : nullptr;
}

// Adds the .zub files of a folder listing as entries of `into` (owned), marked with `folderSlot`.
void collectPresetFiles(const char* path, PresetFolder* into, int32_t folderSlot)
{
    listFolder(path, [&](const char* name, bool isFolder) {
        // Returning false ends the listing once the folder holds 512 entries.
        if (into->entryCount >= kMaxPresetEntries)
            return false;
        const size_t length = std::strlen(name);
        // length <= 4 skips a file named just ".zub", which would give an empty name.
        if (isFolder || length <= sizeof kPresetExtension - 1 || !endsWithExtension(name, length))
            return true;
        PresetEntry* entry = newEntry(kUserEntryKind);
        char* entryName = new (std::nothrow) char[kPresetEntryNameBytes];
        // Either allocation failing frees both (deleting null does nothing) and skips the file.
        if (entry == nullptr || entryName == nullptr) {
            delete entry;
            delete[] entryName;
            return true;
        }
        size_t stem = length - (sizeof kPresetExtension - 1);
        // The stem is cut to 63 bytes so it fits the 64-byte name buffer.
        if (stem > size_t(kPresetEntryNameBytes - 1))
            stem = kPresetEntryNameBytes - 1;
        std::memcpy(entryName, name, stem);
        entryName[stem] = 0;
        entry->name = entryName;
        // The slot number at scan time; sortPresetFolders rewrites it after the folders move.
        entry->folder = folderSlot;
        into->entries[into->entryCount++] = entry;
        return true;
    });
}

void logSearch(const char* searchPath)
{
    const char* texts[] = {"\n",
                           "\nPlugin's Main Preset Folder:",
                           "\t",
                           "\n",
                           ZUBPresetLibrary::userPresetFolder,
                           "\t",
                           "\n",
                           "\nLooking for *.zub files in:",
                           "\t",
                           "\n",
                           searchPath,
                           "\t"};
    // Each piece is converted and sent to the debugger on its own.
    for (const char* text : texts)
        debugOutput(text);
}

void createFolder(const char* path)
{
    WidePath wide;
    // Nothing is created while user data is read-only.
    if (!isUserDataReadOnly() && toWide(path, wide))
        CreateDirectoryW(wide, nullptr); // an existing folder is no error; failures are ignored
}

} // namespace

PresetEntry::~PresetEntry()
{
    // The buffer collectPresetFiles allocated with new[]; null for factory entries.
    delete[] name;
}

PresetFolder::~PresetFolder()
{
    clear();
}

void PresetFolder::clear()
{
    // Walks all 512 slots, not only the first entryCount, so the unlisted factory entry in slot 7
    // is freed too; a non-owning folder only forgets its pointers.
    for (PresetEntry*& entry : entries) {
        if (ownsEntries)
            delete entry;
        entry = nullptr;
    }
    entryCount = 0;
}

PresetTree::~PresetTree()
{
    clear();
}

void PresetTree::clear()
{
    // "All" only refers to entries that the other folders own, so the order does not matter.
    for (PresetFolder*& folder : folders) {
        // Deleting a folder runs its destructor, which frees its owned entries.
        delete folder;
        folder = nullptr;
    }
    folderCount = 0;
}

const FactoryPreset& getFactoryPreset(int32_t number)
{
    if (number >= 0 && number < kFactoryPresetCount)
        return kFactoryPresets[number];
    return kFactoryPresets[6]; // "Init"
}

PresetTree* getPresetTree(int32_t group)
{
    if (group < 0 || group >= kPresetGroupCount)
        return nullptr;
    return ZUBPresetLibrary::trees[group];
}

void initPresetLibrary()
{
    // Deleting first makes a second call rebuild instead of leaking; a failed allocation leaves
    // the group null.
    for (PresetTree*& tree : ZUBPresetLibrary::trees) {
        delete tree;
        tree = new (std::nothrow) PresetTree;
    }
    ZUBPresetLibrary::pathFolderPart[0] = 0;
    ZUBPresetLibrary::pathFilePart[0] = 0;

    // $HOME/Documents/<maker>/User Presets/ZUB Harpenfold, each of the last three levels created
    // when missing (and Documents itself, which a Linux home may lack).
    char* folder = ZUBPresetLibrary::userPresetFolder;
    folder[0] = 0;
    // HOME is tried first, then USERPROFILE; with neither, the folder stays empty and the user
    // tree gets only an empty "All".
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == 0)
        home = std::getenv("USERPROFILE");
    if (home != nullptr && home[0] != 0) {
        const char* levels[] = {"/Documents", "/", kMakerFolderName, "/User Presets", "/ZUB Harpenfold"};
        char path[kUserPresetFolderBytes];
        copyCut(path, sizeof path, home);
        // Level 1 adds a lone "/", so no folder is made there; the creation calls happen after
        // Documents, the maker folder, User Presets and ZUB Harpenfold. copyCut silently cuts at
        // 1023 bytes.
        for (int32_t i = 0; i < 5; ++i) {
            const size_t used = std::strlen(path);
            copyCut(path + used, sizeof path - used, levels[i]);
            if (i == 0 || i >= 2)
                createFolder(path);
        }
        copyCut(folder, kUserPresetFolderBytes, path);
    }
    buildFactoryTrees();
    ZUBPresetLibrary::libraryBuilt = true;
}

void teardownPresetLibrary()
{
    ZUBPresetLibrary::libraryBuilt = false;
    for (PresetTree*& tree : ZUBPresetLibrary::trees) {
        delete tree;
        tree = nullptr;
    }
    ZUBPresetLibrary::userPresetFolder[0] = 0;
    ZUBPresetLibrary::pathFolderPart[0] = 0;
    ZUBPresetLibrary::pathFilePart[0] = 0;
}

void buildFactoryTrees()
{
    // Both factory groups get the same content.
    for (int32_t group : {kPresetGroupApplication, kPresetGroupDesigner}) {
        PresetTree* tree = getPresetTree(group);
        if (tree == nullptr)
            continue;
        // On a rebuild the existing folder is reused; clear below frees its old entries before the
        // refill.
        if (tree->folders[0] == nullptr)
            tree->folders[0] = new (std::nothrow) PresetFolder;
        PresetFolder* all = tree->folders[0];
        if (all == nullptr)
            continue;
        copyCut(all->name, sizeof all->name, kAllFolderName);
        tree->folderCount = 1;
        all->clear();
        // Any of these may be null after an allocation failure; only the first seven are counted.
        for (int32_t number = 0; number < kFactoryPresetCount; ++number)
            all->entries[number] = newEntry(number);
        all->entryCount = kListedFactoryEntries;
    }
    // Every factory rebuild also rebuilds the user tree.
    scanUserPresets();
}

void scanUserPresets()
{
    PresetTree* tree = getPresetTree(kPresetGroupUser);
    if (tree == nullptr)
        return;
    ++ZUBPresetLibrary::userTreeGeneration;
    // Deletes "All" (no ownership) and then the owning folders, so each entry is freed once.
    tree->clear();
    auto* main = new (std::nothrow) PresetFolder;
    if (main == nullptr)
        return;
    copyCut(main->name, sizeof main->name, kMainFolderName);
    tree->folders[0] = main;
    tree->folderCount = 1;

    const char* root = ZUBPresetLibrary::userPresetFolder;
    if (root[0] != 0) {
        // Sub-folders among the first 127 items, in listing order; slot 127 stays free.
        int32_t items = 0;
        listFolder(root, [&](const char* name, bool isFolder) {
            // Stops after 127 items or once folderCount reaches 127, so at most 126 sub-folders
            // fit and slot 127 stays free for the main folder.
            if (items++ >= kMaxListedItems || tree->folderCount >= kMainFolderSlot)
                return false;
            // Skips plain files, "." and ".." and any folder whose name starts with a dot.
            if (!isFolder || name[0] == '.')
                return true;
            auto* folder = new (std::nothrow) PresetFolder;
            if (folder == nullptr)
                return true;
            copyCut(folder->name, sizeof folder->name, name);
            tree->folders[tree->folderCount++] = folder;
            return true;
        });
        // The .zub files of the main folder and of every sub-folder.
        for (int32_t f = 0; f < tree->folderCount; ++f) {
            char searchPath[kNarrowPathBytes];
            // The main folder is the root itself; a sub-folder whose full path would be cut stays
            // listed but gets no entries.
            if (f == 0)
                copyCut(searchPath, sizeof searchPath, root);
            else if (std::snprintf(searchPath, sizeof searchPath, "%s/%s", root, tree->folders[f]->name) >=
                     int(sizeof searchPath))
                continue;
            logSearch(searchPath);
            // f becomes each entry's folder field, 0 for files in the root.
            collectPresetFiles(searchPath, tree->folders[f], f);
        }
    }

    // "All" refers to every entry, main folder first; it takes slot 0 and the main folder moves
    // to slot 127, so its presets are listed only through "All".
    auto* all = new (std::nothrow) PresetFolder;
    // Clearing drops the main folder and sub-folders as well, leaving group 2 with folderCount 0.
    if (all == nullptr) {
        tree->clear();
        return;
    }
    // Without this, deleting "All" would free entries that their folders free again.
    all->ownsEntries = false;
    copyCut(all->name, sizeof all->name, kAllFolderName);
    for (int32_t f = 0; f < tree->folderCount; ++f) {
        const PresetFolder* source = tree->folders[f];
        // The 512 cap applies to the total, so entries of folders late in the listing can be left
        // out of "All".
        for (int32_t e = 0; e < source->entryCount && all->entryCount < kMaxPresetEntries; ++e)
            all->entries[all->entryCount++] = source->entries[e];
    }
    // folderCount is at most 127, so slot 127 lies outside the listed range and the main folder is
    // reached only through "All"; its entries keep folder 0.
    tree->folders[kMainFolderSlot] = main;
    tree->folders[0] = all;

    // Folders are sorted first so each entry's folder field names its final slot; f = 0 sorts
    // "All".
    sortPresetFolders();
    for (int32_t f = 0; f < tree->folderCount; ++f)
        sortPresetEntries(f);
}

void sortPresetFolders()
{
    PresetTree* tree = getPresetTree(kPresetGroupUser);
    if (tree == nullptr)
        return;
    // Starting at 1 keeps "All" in slot 0; slot 127 is past folderCount and untouched.
    exchangeSort(tree->folders, 1, tree->folderCount,
                 [](const PresetFolder* folder) { return folder->name; });
    // readPresetEntryValues and getUserPresetOwnerFolder find a file's sub-folder by this slot, so
    // it must follow the move.
    for (int32_t f = 1; f < tree->folderCount; ++f) {
        PresetFolder* folder = tree->folders[f];
        for (int32_t e = 0; e < folder->entryCount; ++e)
            folder->entries[e]->folder = f;
    }
}

void sortPresetEntries(int32_t folder)
{
    PresetFolder* holder = userFolder(folder);
    if (holder == nullptr)
        return;
    // Only the pointer order changes; the "All" order is independent of the owning folders'.
    exchangeSort(holder->entries, 0, holder->entryCount, entrySortName);
}

void getPresetFolderName(int32_t group, int32_t folder, char* out)
{
    out[0] = 0;
    PresetTree* tree = getPresetTree(group);
    if (tree == nullptr || folder < 0 || folder >= kMaxPresetFolders || tree->folders[folder] == nullptr)
        return;
    // Accepts slot 127 too, so the main folder's name can be read though it is not listed.
    copyCut(out, kPresetFolderNameBytes, tree->folders[folder]->name);
}

void getPresetEntryName(int32_t group, int32_t folder, int32_t entry, char* out)
{
    out[0] = 0;
    const PresetEntry* found = findEntry(group, folder, entry);
    if (found == nullptr)
        return;
    // A kind past 7 gets "Init" through getFactoryPreset.
    if (found->kind >= 0)
        copyCut(out, kPresetEntryNameBytes, getFactoryPreset(found->kind).name);
    else if (found->name != nullptr)
        copyCut(out, kPresetEntryNameBytes, found->name);
}

bool readPresetEntryValues(const PresetEntry* entry, double values[kPresetValueCount])
{
    if (values == nullptr || entry == nullptr)
        return false;
    if (entry->kind >= 0) {
        // Kinds 6, 7 and above read row 0, which holds the same defaults as rows 6 and 7.
        const int32_t number = (entry->kind >= 1 && entry->kind <= 5) ? entry->kind : 0;
        for (int32_t i = 0; i < kPresetValueCount; ++i)
            values[i] = kFactoryPresets[number].values[i];
        return true;
    }
    if (entry->name == nullptr)
        return false;
    const char* folderName = nullptr;
    // Folder 0 is the main folder, so folderName stays null and the path has no sub-folder level.
    if (entry->folder >= 1) {
        if (const PresetFolder* folder = userFolder(entry->folder))
            folderName = folder->name;
    }
    PresetRecord scratch{};
    scratch.values[0] = -1.0f; // still negative afterwards: the file gave nothing
    readPresetFile(entry->name, folderName, &scratch);
    if (scratch.values[0] < 0.0f)
        return false;
    for (int32_t i = 0; i < kPresetValueCount; ++i)
        values[i] = scratch.values[i];
    return true;
}

bool readPresetFile(const char* name, const char* folder, PresetRecord* out)
{
    if (name == nullptr || out == nullptr)
        return false;
    char path[kNarrowPathBytes];
    // Example: name "Warm", folder "Pads" gives "<userPresetFolder>/Pads/Warm.zub".
    const int length = folder
                           ? std::snprintf(path, sizeof path, "%s/%s/%s%s",
                                           ZUBPresetLibrary::userPresetFolder, folder, name, kPresetExtension)
                           : std::snprintf(path, sizeof path, "%s/%s%s", ZUBPresetLibrary::userPresetFolder,
                                           name, kPresetExtension);
    // A cut path would name a different file, so it fails instead.
    if (length < 0 || length >= int(sizeof path))
        return false;
    // Opened for reading only, so read-only preset files load too; only a regular file is opened,
    // and never waited for (a FIFO named like a preset would hold the GUI thread).
    FILE* file = zubwin32::openFileForReading(path);
    if (file == nullptr)
        return false;
    const bool parsed = parsePresetFile(file, out);
    // Closed whatever the parse gave.
    std::fclose(file);
    return parsed;
}

void openUserPresetFolder()
{
    WidePath folder;
    // When the path does not convert, an empty path is passed on and the shell decides.
    if (!toWide(ZUBPresetLibrary::userPresetFolder, folder))
        folder[0] = 0;
    const auto result =
        reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, u"open", folder, nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports success with a value above 32.
    if (result <= 32)
        MessageBoxW(nullptr, u"Could not open user's preset folder", folder, MB_OK);
}

int32_t findUserPresetFolder(const char* name, bool all)
{
    const PresetTree* tree = getPresetTree(kPresetGroupUser);
    if (tree == nullptr || name == nullptr)
        return -1;
    // With all set, the name is only checked for null and 0 comes back whenever "All" exists.
    if (all)
        return tree->folders[0] ? 0 : -1;
    // Starts at 1 and stops below folderCount, so neither "All" nor the main folder in slot 127
    // can match; comparison is case-exact.
    for (int32_t f = 1; f < tree->folderCount; ++f) {
        if (tree->folders[f] && std::strcmp(tree->folders[f]->name, name) == 0)
            return f;
    }
    return -1;
}

const char* getUserPresetOwnerFolder(int32_t folder, int32_t entry)
{
    const PresetEntry* found = findEntry(kPresetGroupUser, folder, entry);
    if (found == nullptr || found->kind >= 0 || found->name == nullptr)
        return nullptr;
    // folder 0 marks a file of the main folder.
    if (found->folder < 1)
        return "";
    const PresetFolder* owner = userFolder(found->folder);
    return owner ? owner->name : nullptr;
}

int32_t findUserPresetEntry(int32_t folder, const char* name, const char* ownerFolder)
{
    const PresetFolder* holder = userFolder(folder);
    if (holder == nullptr || name == nullptr || ownerFolder == nullptr)
        return -1;
    for (int32_t e = 0; e < holder->entryCount; ++e) {
        const char* owner = getUserPresetOwnerFolder(folder, e);
        // owner is checked first, so the entry's name is only compared once it is known to be a
        // non-null user name; the owner test tells apart files of the same name from different
        // sub-folders.
        if (owner && std::strcmp(holder->entries[e]->name, name) == 0 && std::strcmp(owner, ownerFolder) == 0)
            return e;
    }
    return -1;
}

void splitPresetPath(const char* path)
{
    if (path == nullptr)
        return;
    // Only forward slashes split; a path with backslashes alone leaves both parts unchanged.
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr)
        return;
    copyCut(ZUBPresetLibrary::pathFilePart, kPresetPathPartBytes, slash + 1);
    // The slash is kept: "a/b/c.zub" gives "a/b/" and "c.zub".
    size_t folderLength = size_t(slash - path) + 1;
    if (folderLength > size_t(kPresetPathPartBytes - 1))
        folderLength = kPresetPathPartBytes - 1;
    std::memcpy(ZUBPresetLibrary::pathFolderPart, path, folderLength);
    ZUBPresetLibrary::pathFolderPart[folderLength] = 0;
}

void forcePresetExtension(char* name, size_t capacity)
{
    if (name == nullptr || capacity == 0)
        return;
    const size_t extension = sizeof kPresetExtension - 1;
    size_t length = strnlen(name, capacity - 1);
    // Stripping runs before the capacity checks: "x.zub.zub" goes from length 9 to 5 to 1, then
    // becomes "x.zub".
    while (endsWithExtension(name, length))
        length -= extension;
    // Below 5 bytes not even ".zub" fits, so the name becomes empty.
    if (capacity < extension + 1) {
        name[0] = 0;
        return;
    }
    if (length + extension + 1 > capacity)
        length = capacity - extension - 1;
    // extension + 1 also copies the terminator.
    std::memcpy(name + length, kPresetExtension, extension + 1);
}

void createPresetFolder()
{
    // Follows the same read-only rule as the folders initPresetLibrary creates.
    createFolder(ZUBPresetLibrary::userPresetFolder);
}

int32_t countFolderItems(const char* path)
{
    int32_t count = 0;
    if (path != nullptr) {
        // An unreadable folder or an overlong path gives 0.
        listFolder(path, [&](const char*, bool) {
            ++count;
            return true;
        });
    }
    return count;
}

bool getFolderItem(const char* path, int32_t n, char* name, size_t nameBytes, bool* isFolder)
{
    if (path == nullptr || n < 0)
        return false;
    bool found = false;
    int32_t index = 0;
    // Each call lists the folder anew, so a change on disk between calls can shift which item has
    // number n.
    listFolder(path, [&](const char* itemName, bool itemIsFolder) {
        // n = 0 takes the first item.
        if (index++ < n)
            return true;
        if (name != nullptr && nameBytes > 0)
            copyCut(name, nameBytes, itemName);
        if (isFolder != nullptr)
            *isFolder = itemIsFolder;
        found = true;
        // False ends the listing once item n is taken.
        return false;
    });
    return found;
}
