// The durable file writer (writeFileReplacing, and FileReplacement for bytes made as they go) and
// the path questions asked of the file system. Every file the project writes goes through it: the
// preset files of Save, the registry's value files and the files of the driver programs.

#include "Win32Internal.h"
#include "ZUBWin32Hooks.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zubwin32::detail;

namespace {

zubwin32::FileWriteFault gFaultHook = nullptr;
void* gFaultContext = nullptr;
// Writers may run on more than one thread of a host (registry values).
std::atomic<unsigned> gTemporaryCounter{0};

int injectedFault(zubwin32::FileWriteStep step)
{
    return gFaultHook ? gFaultHook(gFaultContext, step) : 0;
}

// The file that is to be replaced: path itself, or, when path is a symbolic link, the file the
// link names in the end. *existing tells whether something is there, *mode its permission bits.
// target holds PATH_MAX bytes at least (realpath writes up to that many).
int resolveTarget(const char* path, char* target, size_t capacity, bool* existing, mode_t* mode)
{
    *existing = false;
    *mode = 0;
    struct stat info
    {
    };
    if (lstat(path, &info) != 0) {
        // Nothing by that name (or its folder cannot be looked into): a new file, whose creation
        // tells what is wrong.
        return copyText(target, capacity, path) ? 0 : ENAMETOOLONG;
    }
    if (S_ISLNK(info.st_mode)) {
        // A dangling link (ENOENT) or a loop of links (ELOOP) names no file to replace.
        if (realpath(path, target) == nullptr)
            return errno;
        if (stat(target, &info) != 0)
            return errno;
    } else if (!copyText(target, capacity, path)) {
        return ENAMETOOLONG;
    }
    *existing = true;
    *mode = info.st_mode & 07777;
    return 0;
}

// Opens a new temporary file next to the target under a hidden name nothing else lists.
int createTemporary(const char* target, size_t folderLength, mode_t mode, char* tmp, size_t capacity, int* fd)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int written = std::snprintf(tmp, capacity, "%.*s.zub-save-%ld-%u.tmp",
                                          static_cast<int>(folderLength), target, static_cast<long>(getpid()),
                                          gTemporaryCounter.fetch_add(1, std::memory_order_relaxed));
        if (written < 0 || static_cast<size_t>(written) >= capacity)
            return ENAMETOOLONG;
        if (const int fault = injectedFault(zubwin32::FileWriteStep::create))
            return fault;
        *fd = open(tmp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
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
        if (const int fault = injectedFault(zubwin32::FileWriteStep::write))
            return fault;
        const ssize_t n = write(fd, data, size);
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

// The new name reaches the disk with its folder. A folder that cannot be flushed leaves the file
// written all the same.
void flushFolder(const char* target, size_t folderLength)
{
    char folder[PATH_MAX];
    if (folderLength == 0)
        std::strcpy(folder, ".");
    else
        std::snprintf(folder, sizeof folder, "%.*s", static_cast<int>(folderLength), target);
    const int folderFd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
}

} // namespace

namespace zubwin32 {

void setFileWriteFaultHook(FileWriteFault hook, void* context)
{
    gFaultHook = hook;
    gFaultContext = context;
}

FileReplacement::~FileReplacement()
{
    abandon();
}

int FileReplacement::begin(const char* path, unsigned newFileMode)
{
    abandon();
    if (path == nullptr || path[0] == 0)
        return EINVAL;
    static_assert(kPathCapacity >= PATH_MAX, "a resolved path must fit");
    bool exists = false;
    mode_t bits = 0;
    if (const int error = resolveTarget(path, target, sizeof target, &exists, &bits))
        return error;
    const char* slash = std::strrchr(target, '/');
    if (slash != nullptr && slash[1] == 0)
        return EISDIR;
    folderLength = slash ? static_cast<size_t>(slash - target) + 1 : 0; // with the "/"
    existing = exists;
    mode = bits;

    // Until it has its final bits, the temporary file is readable by its owner alone: the bytes
    // of a private file are never open to others on their way.
    return createTemporary(target, folderLength, existing ? 0600 : mode_t(newFileMode & 0777), temporary,
                           sizeof temporary, &fd);
}

FILE* FileReplacement::stream()
{
    if (file == nullptr && fd >= 0)
        file = fdopen(fd, "wb");
    return file;
}

int FileReplacement::commit()
{
    if (fd < 0)
        return EBADF;
    int error = 0;
    // What a stream still holds is part of the file; an error it met on the way spoilt it.
    if (file != nullptr) {
        errno = 0;
        if (std::fflush(file) != 0)
            error = errno != 0 ? errno : EIO;
        else if (std::ferror(file))
            error = EIO;
    }
    if (error == 0 && existing && fchmod(fd, mode) != 0)
        error = errno;
    if (error == 0) {
        error = injectedFault(FileWriteStep::sync);
        if (error == 0 && fsync(fd) != 0)
            error = errno;
    }
    // A close that fails may have lost data: it counts as a failed write.
    int closeError = injectedFault(FileWriteStep::close);
    const int closed = file != nullptr ? std::fclose(file) : close(fd);
    if (closed != 0 && closeError == 0)
        closeError = errno;
    file = nullptr;
    fd = -1;
    if (error == 0)
        error = closeError;
    if (error == 0) {
        error = injectedFault(FileWriteStep::rename);
        if (error == 0 && rename(temporary, target) != 0)
            error = errno;
    }
    if (error != 0) {
        unlink(temporary);
        return error;
    }
    flushFolder(target, folderLength);
    return 0;
}

void FileReplacement::abandon()
{
    if (fd < 0)
        return;
    if (file != nullptr)
        std::fclose(file);
    else
        close(fd);
    file = nullptr;
    fd = -1;
    unlink(temporary);
}

int writeFileReplacing(const char* path, const void* data, size_t size, unsigned newFileMode)
{
    if (path == nullptr || path[0] == 0 || (data == nullptr && size > 0))
        return EINVAL;
    FileReplacement replacement;
    if (const int error = replacement.begin(path, newFileMode))
        return error;
    if (const int error = writeAll(replacement.descriptor(), static_cast<const uint8_t*>(data), size))
        return error; // the replacement is abandoned
    return replacement.commit();
}

bool nameExists(const char* path)
{
    struct stat info
    {
    };
    return path != nullptr && lstat(path, &info) == 0;
}

PathKind resolvePath(const char* path, char* out, size_t capacity)
{
    if (out == nullptr || capacity == 0)
        return PathKind::nothing;
    out[0] = 0;
    char resolved[PATH_MAX];
    struct stat info
    {
    };
    if (path == nullptr || realpath(path, resolved) == nullptr || stat(resolved, &info) != 0 ||
        !copyText(out, capacity, resolved)) {
        out[0] = 0;
        return PathKind::nothing;
    }
    return S_ISREG(info.st_mode) ? PathKind::regularFile : PathKind::other;
}

bool isReadable(const char* path)
{
    return path != nullptr && access(path, R_OK) == 0;
}

} // namespace zubwin32
