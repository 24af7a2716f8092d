/*
 * Proposes preset file names, checks and completes the full path a save goes to, and writes
 * through a file store. makePresetFileName gives the save dialog its proposed name.
 * resolvePresetSavePath turns the confirmed path into a ZUBPresetSaveTarget, adding the extension
 * when needed. presetFilesOnDisk gives the store that writes to the disk.
 */
#include "ZUBPresetFileSaver.h"

#include "ZUBPresetLibrary.h"
#include "ZUBTextCopy.h"
#include "ZUBWin32.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr char kFallbackName[] = "Preset";
// The extension's length in bytes, without its terminator.
constexpr size_t kExtensionBytes = sizeof kPresetExtension - 1;

bool endsWithExtension(const char* text, size_t length)
{
    return length >= kExtensionBytes &&
           std::memcmp(text + length - kExtensionBytes, kPresetExtension, kExtensionBytes) == 0;
}

bool isControlCharacter(unsigned char c)
{
    return c < 0x20 || c == 0x7f;
}

} // namespace

void makePresetFileName(const char* recordName, char* out, size_t capacity)
{
    if (!out || capacity == 0)
        return;
    copyTextCut(out, capacity, recordName);
    // leading stays true while every byte so far has been replaced. So "..a.b" gives "__a.b": a
    // dot after a kept character stays.
    bool leading = true;
    for (char* c = out; *c; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte == '/' || byte == '\\' || isControlCharacter(byte) || (leading && byte == '.'))
            *c = '_';
        else
            leading = false;
    }
    if (out[0] == '\0')
        copyTextCut(out, capacity, kFallbackName);
    forcePresetExtension(out, capacity);
}

ZUBPresetPathCheck resolvePresetSavePath(const char* chosen, ZUBPresetSaveTarget* out)
{
    if (!chosen || !out || chosen[0] != '/')
        return ZUBPresetPathCheck::notFullPath;
    const size_t length = std::strlen(chosen);
    // The length is at least 1 here, because chosen[0] is '/'.
    if (chosen[length - 1] == '/')
        return ZUBPresetPathCheck::noFileName;
    const bool add = !endsWithExtension(chosen, length);
    const size_t total = length + (add ? kExtensionBytes : 0);
    // The file name starts one past the last '/'. "/Users/x/My" gives offset 9, and with ".zub"
    // added the total is 15 and the name is 6 bytes.
    const size_t fileNameOffset = static_cast<size_t>(std::strrchr(chosen, '/') - chosen) + 1;
    // The total must leave room for the terminator in path. The file name, with any added
    // extension, must not exceed kPresetFileNameMaxBytes.
    if (total >= kPresetSavePathBytes || total - fileNameOffset > kPresetFileNameMaxBytes)
        return ZUBPresetPathCheck::tooLong;
    std::memcpy(out->path, chosen, length);
    if (add)
        std::memcpy(out->path + length, kPresetExtension, kExtensionBytes);
    out->path[total] = '\0';
    out->fileNameOffset = fileNameOffset;
    out->extensionAdded = add;
    return ZUBPresetPathCheck::ok;
}

namespace {

class DiskFiles final : public ZUBPresetFileStore
{
public:
    bool exists(const char* path) override { return zubwin32::nameExists(path); }
    int writeReplacing(const char* path, const uint8_t* data, size_t size) override
    {
        // A null argument or a relative path is refused with EINVAL before the writer is called.
        if (!path || !data || path[0] != '/')
            return EINVAL;
        return zubwin32::writeFileReplacing(path, data, size);
    }
};

} // namespace

ZUBPresetFileStore& presetFilesOnDisk()
{
    // Created on the first call; every later call gets the same store.
    static DiskFiles disk;
    return disk;
}
