// The durable file writer (writeFileReplacing, and FileReplacement for bytes made as they go) and
// the path questions asked of the file system. Every file the project writes goes through it: the
// preset files of Save, the registry's value files and the files of the driver programs (which
// also write into devices and FIFOs through it, never replacing them).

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

// The temporary files open in this library, for removeOpenTemporaryFiles, which a signal handler
// may call at any moment: a fixed table, each slot's path written only while the slot is claimed
// and read only while it is listed. A temporary file that finds no free slot is written all the
// same, unlisted.
enum : int
{
    kSlotFree,
    kSlotClaimed,
    kSlotListed,
};
struct ListedTemporary
{
    std::atomic<int> state{kSlotFree};
    char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "read by signal handlers");
constexpr int kListedTemporaries = 16;
ListedTemporary gListedTemporaries[kListedTemporaries];

int listTemporary(const char* path)
{
    for (int slot = 0; slot < kListedTemporaries; ++slot) {
        ListedTemporary& listed = gListedTemporaries[slot];
        int expected = kSlotFree;
        if (listed.state.compare_exchange_strong(expected, kSlotClaimed, std::memory_order_acquire)) {
            // A path cut short would name another file.
            const bool fits = copyText(listed.path, sizeof listed.path, path);
            listed.state.store(fits ? kSlotListed : kSlotFree, std::memory_order_release);
            return fits ? slot : -1;
        }
    }
    return -1;
}

void unlistTemporary(int slot)
{
    if (slot >= 0)
        gListedTemporaries[slot].state.store(kSlotFree, std::memory_order_release);
}

// What path names: nothing yet, a regular file to replace, or a node of another kind (a device, a
// FIFO, a socket) that is never replaced.
enum class TargetKind
{
    newFile,
    regularFile,
    special,
};

struct Target
{
    TargetKind kind = TargetKind::newFile;
    struct stat info
    {
    };
};

// The file that is to be replaced: path itself, or, when path is a symbolic link, the file the
// link names in the end; for anything but a regular file, path as it is given. target holds
// PATH_MAX bytes at least (realpath writes up to that many).
int resolveTarget(const char* path, char* target, size_t capacity, Target* found)
{
    *found = Target{};
    struct stat info
    {
    };
    if (lstat(path, &info) != 0) {
        // Nothing by that name (or its folder cannot be looked into): a new file, whose creation
        // tells what is wrong.
        return copyText(target, capacity, path) ? 0 : ENAMETOOLONG;
    }
    // Through every link; /dev/stdout and /proc/self/fd/N lead to what the descriptor holds.
    const bool link = S_ISLNK(info.st_mode);
    if (link && stat(path, &info) != 0)
        return errno; // a dangling link (ENOENT) or a loop of links (ELOOP) names nothing
    found->info = info;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    if (!S_ISREG(info.st_mode)) {
        found->kind = TargetKind::special;
        return copyText(target, capacity, path) ? 0 : ENAMETOOLONG;
    }
    found->kind = TargetKind::regularFile;
    if (!link)
        return copyText(target, capacity, path) ? 0 : ENAMETOOLONG;
    if (realpath(path, target) == nullptr)
        return errno;
    return 0;
}

// Opens a new temporary file next to the target under a hidden name nothing else lists. It is
// listed before it exists, so a signal at any moment finds it.
int createTemporary(const char* target, size_t folderLength, mode_t mode, char* tmp, size_t capacity, int* fd,
                    int* listed)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int written = std::snprintf(tmp, capacity, "%.*s.zub-save-%ld-%u.tmp",
                                          static_cast<int>(folderLength), target, static_cast<long>(getpid()),
                                          gTemporaryCounter.fetch_add(1, std::memory_order_relaxed));
        if (written < 0 || static_cast<size_t>(written) >= capacity)
            return ENAMETOOLONG;
        if (const int fault = injectedFault(zubwin32::FileWriteStep::create))
            return fault;
        *listed = listTemporary(tmp);
        *fd = open(tmp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (*fd >= 0)
            return 0;
        const int error = errno;
        unlistTemporary(*listed);
        *listed = -1;
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

// A device or FIFO, written straight into. Opening a FIFO waits for its reader.
int openSpecial(const char* path, int* fd, bool* regular)
{
    *fd = open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (*fd < 0)
        return errno;
    struct stat info
    {
    };
    if (fstat(*fd, &info) != 0) {
        const int error = errno;
        close(*fd);
        *fd = -1;
        return error;
    }
    // A regular file put in its place meanwhile is replaced as any other, never written into.
    *regular = S_ISREG(info.st_mode);
    if (*regular) {
        close(*fd);
        *fd = -1;
    }
    return 0;
}

// The replacement takes the old file's owner and group where the process may give them (root, or
// the group alone for a member of it), as editors do: a preset in a group's shared folder stays
// the group's. Whatever cannot be given is left as it is.
void keepOwnerAndGroup(int fd, uid_t owner, gid_t group)
{
    struct stat info
    {
    };
    if (fstat(fd, &info) != 0 || (info.st_uid == owner && info.st_gid == group))
        return;
    if (fchown(fd, owner, group) == 0 || info.st_gid == group)
        return;
    [[maybe_unused]] const int groupAlone = fchown(fd, static_cast<uid_t>(-1), group);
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

int FileReplacement::begin(const char* path, unsigned newFileMode, SpecialFiles special)
{
    abandon();
    if (path == nullptr || path[0] == 0)
        return EINVAL;
    static_assert(kPathCapacity >= PATH_MAX, "a resolved path must fit");
    // Twice at most: a device or FIFO that became a regular file before it was opened is looked
    // at again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Target found;
        if (const int error = resolveTarget(path, target, sizeof target, &found))
            return error;
        if (found.kind == TargetKind::special) {
            if (special == SpecialFiles::refuse)
                return ENOTSUP;
            bool regular = false;
            if (const int error = openSpecial(path, &fd, &regular))
                return error;
            if (regular)
                continue;
            direct = true;
            canSeek = lseek(fd, 0, SEEK_CUR) >= 0;
            return 0;
        }
        const char* slash = std::strrchr(target, '/');
        if (slash != nullptr && slash[1] == 0)
            return EISDIR;
        folderLength = slash ? static_cast<size_t>(slash - target) + 1 : 0; // with the "/"
        existing = found.kind == TargetKind::regularFile;
        mode = existing ? found.info.st_mode & 07777 : 0;
        owner = found.info.st_uid;
        group = found.info.st_gid;
        direct = false;
        canSeek = true;

        // Until it has its final bits, the temporary file is readable by its owner alone: the
        // bytes of a private file are never open to others on their way.
        return createTemporary(target, folderLength, existing ? 0600 : mode_t(newFileMode & 0777), temporary,
                               sizeof temporary, &fd, &listed);
    }
    return EAGAIN;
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
    if (direct) {
        // A device may keep what it was given in a cache of its own; a FIFO or a terminal has
        // nothing to flush (EINVAL).
        if (error == 0 && fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
            error = errno;
    } else {
        // The owner first: changing it clears the set-user and set-group bits.
        if (error == 0 && existing) {
            keepOwnerAndGroup(fd, owner, group);
            if (fchmod(fd, mode) != 0)
                error = errno;
        }
        if (error == 0) {
            error = injectedFault(FileWriteStep::sync);
            if (error == 0 && fsync(fd) != 0)
                error = errno;
        }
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
    if (direct)
        return error;
    if (error == 0) {
        error = injectedFault(FileWriteStep::rename);
        if (error == 0 && rename(temporary, target) != 0)
            error = errno;
    }
    if (error != 0)
        unlink(temporary);
    unlistTemporary(listed);
    listed = -1;
    if (error != 0)
        return error;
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
    if (!direct)
        unlink(temporary);
    unlistTemporary(listed);
    listed = -1;
}

int writeFileReplacing(const char* path, const void* data, size_t size, unsigned newFileMode,
                       SpecialFiles special)
{
    if (path == nullptr || path[0] == 0 || (data == nullptr && size > 0))
        return EINVAL;
    FileReplacement replacement;
    if (const int error = replacement.begin(path, newFileMode, special))
        return error;
    if (const int error = writeAll(replacement.descriptor(), static_cast<const uint8_t*>(data), size))
        return error; // the replacement is abandoned
    return replacement.commit();
}

void removeOpenTemporaryFiles()
{
    for (ListedTemporary& listed : gListedTemporaries) {
        if (listed.state.load(std::memory_order_acquire) == kSlotListed)
            unlink(listed.path);
    }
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
