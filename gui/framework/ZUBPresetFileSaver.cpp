#include "ZUBPresetFileSaver.h"

#include "ZUBPresetLibrary.h"
#include "ZUBTextCopy.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

ZUBFileWriteFault gFaultHook = nullptr;
void* gFaultContext = nullptr;
unsigned gTemporaryCounter = 0;

constexpr char kFallbackName[] = "Preset";
constexpr size_t kExtensionBytes = sizeof kPresetExtension - 1;

int injectedFault(ZUBFileWriteStep step)
{
    return gFaultHook ? gFaultHook(gFaultContext, step) : 0;
}

bool endsWithExtension(const char* text, size_t length)
{
    return length >= kExtensionBytes &&
           std::memcmp(text + length - kExtensionBytes, kPresetExtension, kExtensionBytes) == 0;
}

bool isControlCharacter(unsigned char c)
{
    return c < 0x20 || c == 0x7f;
}

// Opens a new temporary file next to the target (a hidden name that the preset scan never lists)
// and puts its path into tmp.
int createTemporary(const char* path, size_t folderLength, char* tmp, size_t tmpBytes, int* fd)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int written =
            std::snprintf(tmp, tmpBytes, "%.*s.zub-save-%ld-%u.tmp", static_cast<int>(folderLength), path,
                          static_cast<long>(getpid()), ++gTemporaryCounter);
        if (written < 0 || static_cast<size_t>(written) >= tmpBytes)
            return ENAMETOOLONG;
        if (const int fault = injectedFault(ZUBFileWriteStep::create))
            return fault;
        *fd = ::open(tmp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (*fd >= 0)
            return 0;
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int writeAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        if (const int fault = injectedFault(ZUBFileWriteStep::write))
            return fault;
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

} // namespace

void makePresetFileName(const char* recordName, char* out, size_t capacity)
{
    if (!out || capacity == 0)
        return;
    copyTextCut(out, capacity, recordName);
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
    if (chosen[length - 1] == '/')
        return ZUBPresetPathCheck::noFileName;
    const bool add = !endsWithExtension(chosen, length);
    const size_t total = length + (add ? kExtensionBytes : 0);
    const size_t fileNameOffset = static_cast<size_t>(std::strrchr(chosen, '/') - chosen) + 1;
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

bool presetPathExists(const char* path)
{
    struct stat info;
    return path && ::lstat(path, &info) == 0;
}

int writePresetFileReplacing(const char* path, const uint8_t* data, size_t size)
{
    if (!path || !data)
        return EINVAL;
    const char* slash = std::strrchr(path, '/');
    if (!slash || slash[1] == '\0')
        return EINVAL;
    const size_t folderLength = static_cast<size_t>(slash - path) + 1; // with the "/"

    char tmp[kPresetSavePathBytes + 64];
    int fd = -1;
    int error = createTemporary(path, folderLength, tmp, sizeof tmp, &fd);
    if (error != 0)
        return error;

    error = writeAll(fd, data, size);
    if (error == 0) {
        error = injectedFault(ZUBFileWriteStep::sync);
        if (error == 0 && ::fsync(fd) != 0)
            error = errno;
    }
    // A close that fails may have lost data: it counts as a failed write.
    int closeError = injectedFault(ZUBFileWriteStep::close);
    if (::close(fd) != 0 && closeError == 0)
        closeError = errno;
    if (error == 0)
        error = closeError;
    if (error == 0) {
        error = injectedFault(ZUBFileWriteStep::rename);
        if (error == 0 && ::rename(tmp, path) != 0)
            error = errno;
    }
    if (error != 0) {
        ::unlink(tmp);
        return error;
    }
    // The new name itself reaches the disk with the folder; a folder that cannot be flushed
    // leaves the file written all the same.
    char folder[kPresetSavePathBytes];
    std::snprintf(folder, sizeof folder, "%.*s", static_cast<int>(folderLength), path);
    const int folderFd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return 0;
}

void setFileWriteFaultHook(ZUBFileWriteFault hook, void* context)
{
    gFaultHook = hook;
    gFaultContext = context;
}
