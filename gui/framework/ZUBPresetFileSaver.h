#pragma once

// Saving one preset file without ever losing the file it replaces or writing outside the folder
// the user chose: the name proposed to the save dialog, the checks of the chosen path (refused,
// never cut, when it does not fit), and the write through the platform's durable file writer.
// The process's current folder is never changed: files are named by their full path. GUI thread
// only.

#include <cstddef>
#include <cstdint>

// The longest full path the bar saves to: 1023 bytes and a terminator.
constexpr size_t kPresetSavePathBytes = 1024;
// The longest file name a folder holds.
constexpr size_t kPresetFileNameMaxBytes = 255;

// The name proposed for a record's name: every "/", "\" and control character becomes "_", and
// so does every leading "." (a hidden file, "." or ".."); an empty name becomes "Preset"; then
// exactly one ".zub" ends it. out holds capacity bytes (at least 64: the name has at most 23).
void makePresetFileName(const char* recordName, char* out, size_t capacity);

enum class ZUBPresetPathCheck
{
    ok,
    notFullPath, // not starting with "/"
    noFileName,  // ends with "/"
    tooLong,     // the path with ".zub" or its file name does not fit
};

// Where a save goes, from the path the dialog confirmed.
struct ZUBPresetSaveTarget
{
    char path[kPresetSavePathBytes] = {}; // the chosen path, ending in ".zub"
    size_t fileNameOffset = 0;            // where the file name starts in path
    bool extensionAdded = false;          // ".zub" was not part of the confirmed path
};

// Checks the chosen path and adds ".zub" when it does not end so (exact bytes). Nothing is cut:
// a path that does not fit is refused.
ZUBPresetPathCheck resolvePresetSavePath(const char* chosen, ZUBPresetSaveTarget* out);

// Where preset files go: the disk, or a stand-in in tests. GUI thread only.
class ZUBPresetFileStore
{
public:
    virtual ~ZUBPresetFileStore() = default;

    // Whether something (a file, a folder, a link) has that name.
    virtual bool exists(const char* path) = 0;
    // Writes size bytes as the file path, a full path. Returns 0, or the error number of the step
    // that failed; then nothing has changed.
    virtual int writeReplacing(const char* path, const uint8_t* data, size_t size) = 0;
};

// The disk, through the platform's durable file writer (a temporary file in the file's folder,
// flushed and renamed over it; an existing file keeps its permission bits, a link is written
// through to the file it names; a failure leaves no temporary file).
ZUBPresetFileStore& presetFilesOnDisk();
