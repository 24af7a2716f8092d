#pragma once

#include "PresetRecord.h"

#include <cstddef>
#include <cstdint>

// The process-wide catalogue of presets that every instance of one plug-in library browses:
// group 0 "Application" and group 1 "Designer" list the factory presets, group 2 "My presets"
// lists the user's .zub files from the user preset folder
// ($HOME/Documents/<maker folder>/User Presets/ZUB Harpenfold, one sub-folder per category).
// The first ZUBPresetManager builds it, the last one frees it. No lock: GUI thread only.
// Names and paths are narrow UTF-8 strings.

constexpr int32_t kPresetGroupCount = 3;
constexpr int32_t kPresetGroupApplication = 0;
constexpr int32_t kPresetGroupDesigner = 1;
constexpr int32_t kPresetGroupUser = 2;
constexpr int32_t kMaxPresetFolders = 128;
constexpr int32_t kMaxPresetEntries = 512;
constexpr int32_t kPresetFolderNameBytes = 64; // at most 63 characters
constexpr int32_t kPresetEntryNameBytes = 64;  // at most 63 characters
constexpr int32_t kUserPresetFolderBytes = 1024;
constexpr int32_t kPresetPathPartBytes = 257;
constexpr int32_t kFactoryPresetCount = 8;
constexpr int32_t kMainFolderSlot = 127; // the user tree's main folder, listed only through "All"
constexpr int32_t kUserEntryKind = -1;

inline constexpr char kPresetExtension[] = ".zub";

struct PresetEntry
{
    int32_t kind = kUserEntryKind; // 0 or more: factory preset number; -1: a user preset file
    char* name = nullptr;          // user file name without ".zub" (64-byte buffer); null for factory
    int32_t folder = -1;           // user entries: the folder that holds the file; 0 = main folder

    PresetEntry() = default;
    PresetEntry(const PresetEntry&) = delete;
    PresetEntry& operator=(const PresetEntry&) = delete;
    ~PresetEntry();
};

struct PresetFolder
{
    PresetEntry* entries[kMaxPresetEntries] = {};
    int32_t entryCount = 0; // listed entries 0 .. entryCount-1
    char name[kPresetFolderNameBytes] = {};
    bool ownsEntries = true; // false for the user tree's "All": it only refers

    PresetFolder() = default;
    PresetFolder(const PresetFolder&) = delete;
    PresetFolder& operator=(const PresetFolder&) = delete;
    ~PresetFolder();
    void clear(); // frees owned entries; entryCount 0
};

struct PresetTree
{
    PresetFolder* folders[kMaxPresetFolders] = {}; // empty slots null
    int32_t folderCount = 0;                       // listed folders 0 .. folderCount-1

    PresetTree() = default;
    PresetTree(const PresetTree&) = delete;
    PresetTree& operator=(const PresetTree&) = delete;
    ~PresetTree();
    void clear(); // frees every folder; folderCount 0
};

// One row of the factory preset table.
struct FactoryPreset
{
    const char* name;
    float values[kPresetValueCount];
};

// The process-wide state.
class ZUBPresetLibrary
{
public:
    static PresetTree* trees[kPresetGroupCount];          // null while not built
    static char userPresetFolder[kUserPresetFolderBytes]; // path of the user preset folder
    static char pathFolderPart[kPresetPathPartBytes];     // results of splitPresetPath
    static char pathFilePart[kPresetPathPartBytes];
    static bool libraryBuilt;
    static int32_t presetManagerCount; // live preset managers
    // Counts the rebuilds of the "My presets" tree: a rescan may renumber its folders and
    // entries under whoever remembered a number (every instance browses the same tree).
    static uint32_t userTreeGeneration;
};

// The factory preset of `number` (0..7); any other number gives "Init".
const FactoryPreset& getFactoryPreset(int32_t number);

// The tree of a group, or null (group out of range or library not built).
PresetTree* getPresetTree(int32_t group);

// Builds the library: the user preset folder path (creating its levels), the factory trees and
// the user tree.
void initPresetLibrary();
// Frees the trees and clears the path buffers and libraryBuilt.
void teardownPresetLibrary();
// Fills groups 0 and 1 with folder "All" (7 listed entries), then scanUserPresets.
void buildFactoryTrees();
// Rebuilds group 2 from the user preset folder on disk.
void scanUserPresets();
// The two sorts of the user tree (ascending, case-blind, bytes as signed 8-bit numbers).
void sortPresetFolders();
void sortPresetEntries(int32_t folder);

// out (kPresetFolderNameBytes) becomes the folder's name, or empty.
void getPresetFolderName(int32_t group, int32_t folder, char* out);
// out (kPresetEntryNameBytes) becomes the entry's name, or empty.
void getPresetEntryName(int32_t group, int32_t folder, int32_t entry, char* out);
// The eight values of an entry (factory table or user file); false when there are none.
bool readPresetEntryValues(const PresetEntry* entry, double values[kPresetValueCount]);
// Reads userPresetFolder/[folder/]name.zub (opened for reading only) into out. True when the
// file held a preset image.
bool readPresetFile(const char* name, const char* folder, PresetRecord* out);
// Shows the user preset folder in the system's file browser; a message box when that fails.
void openUserPresetFolder();

// Finding the "My presets" tree's places again by name after a rescan. The listed folder of that
// name: 0 for "All" (whatever a sub-folder is called), else 1 .. folderCount-1; -1 when none.
int32_t findUserPresetFolder(const char* name, bool all);
// The entry of `folder` whose file is `name` in the sub-folder `ownerFolder` ("" for the main
// folder); -1 when none.
int32_t findUserPresetEntry(int32_t folder, const char* name, const char* ownerFolder);
// The name of the folder that holds a user entry's file ("" for the main folder), or null when
// there is no such user entry.
const char* getUserPresetOwnerFolder(int32_t folder, int32_t entry);

// Path operations. splitPresetPath: with a "/" in path, pathFilePart becomes the text after the
// last one and pathFolderPart the text up to and including it (each cut to 256 characters);
// without one nothing changes.
void splitPresetPath(const char* path);
// Removes every trailing ".zub" (exact bytes) and appends one. capacity: the size of the buffer;
// when the result would not fit, the name is shortened so that ".zub" does.
void forcePresetExtension(char* name, size_t capacity);
// Creates the folder named by userPresetFolder; failure is ignored.
void createPresetFolder();
// Items of a folder listing ("." and ".." included); 0 for an unreadable folder.
int32_t countFolderItems(const char* path);
// Item n of the listing: its name (UTF-8, cut to fit nameBytes) and whether it is a folder.
// False when there is no item n.
bool getFolderItem(const char* path, int32_t n, char* name, size_t nameBytes, bool* isFolder);
