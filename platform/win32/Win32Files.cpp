/*
 * Emulates a few Win32 file calls on POSIX: directory search with Windows-style masks, directory
 * creation and a per-thread last-error code, plus an open that accepts only regular files.
 * FindFirstFileW splits the pattern into a folder and a mask, opens the folder and returns a heap
 * FindHandle already positioned past the first match. FindNextFileW keeps reading that folder, and
 * FindClose closes it and frees the handle. Every failure path sets the error through SetLastError
 * before returning.
 */
#include "Win32Internal.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

using namespace zubwin32::detail;

namespace {

// Per thread, so a failure on one thread never changes the code another thread reads with
// GetLastError.
thread_local DWORD tLastError = 0;

// State of one search: the open folder stream and the mask, tagged with kFindMagic while the
// handle is live.
struct FindHandle
{
    uint32_t magic;
    DIR* folder;
    char mask[1024];
};

constexpr uint32_t kFindMagic = 0x5A554246; // "ZUBF"

// Windows masks: * and ?, letters without regard to case; "*.*" means every name.
bool matchesMask(const char* mask, const char* name)
{
    // Accepts names without a dot too, which the general loop below would reject because it needs
    // a literal dot.
    if (std::strcmp(mask, "*.*") == 0)
        return true;
    auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : char(c); };
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*mask == '*') {
            star = mask++;
            resume = name;
        } else if (*mask == '?' || (*mask && lower(*mask) == lower(*name))) {
            ++mask;
            ++name;
        } else if (star) {
            mask = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "ab*" matches "ab".
    while (*mask == '*')
        ++mask;
    return *mask == 0;
}

// The constant is the number of seconds from 1601 to 1970, so the Unix epoch becomes
// 116444736000000000 ticks, which is then split into 32-bit low and high halves.
FILETIME fileTime(const timespec& time)
{
    // 100-nanosecond steps since 1601-01-01.
    const uint64_t ticks =
        (uint64_t(time.tv_sec) + 11644473600ull) * 10000000ull + uint64_t(time.tv_nsec) / 100;
    return {DWORD(ticks), DWORD(ticks >> 32)};
}

void describe(DIR* folder, const char* name, WIN32_FIND_DATAW* data)
{
    std::memset(data, 0, sizeof *data);
    const int folderFd = dirfd(folder);
    struct stat info
    {
    };
    // If both stat calls fail, info stays zeroed, and the item is reported as a normal file of
    // size 0.
    if (fstatat(folderFd, name, &info, 0) != 0)
        fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW); // a dangling link is a plain item
    if (S_ISDIR(info.st_mode)) {
        data->dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    } else {
        data->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
        // Read-only replaces NORMAL rather than being added to it, and directories never get it.
        if (faccessat(folderFd, name, W_OK, 0) != 0)
            data->dwFileAttributes = FILE_ATTRIBUTE_READONLY;
    }
    if (name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
        data->dwFileAttributes |= FILE_ATTRIBUTE_HIDDEN;
    // Only regular files report a size; directories, devices and dangling links report 0.
    const uint64_t size = S_ISREG(info.st_mode) ? uint64_t(info.st_size) : 0;
    data->nFileSizeHigh = DWORD(size >> 32);
    data->nFileSizeLow = DWORD(size);
    data->ftCreationTime = fileTime(info.st_ctim);
    data->ftLastAccessTime = fileTime(info.st_atim);
    data->ftLastWriteTime = fileTime(info.st_mtim);
    // A Linux name (at most 255 bytes) always fits in MAX_PATH - 1 UTF-16 units.
    const size_t units = utf8ToUtf16(name, std::strlen(name), data->cFileName, MAX_PATH - 1);
    data->cFileName[units < size_t(MAX_PATH) ? units : MAX_PATH - 1] = 0;
}

bool nextMatch(FindHandle* find, WIN32_FIND_DATAW* data)
{
    // Skips entries the mask rejects and returns false at the end of the folder or on a read
    // error.
    for (;;) {
        errno = 0;
        const dirent* item = readdir(find->folder);
        if (item == nullptr)
            return false;
        if (matchesMask(find->mask, item->d_name)) {
            describe(find->folder, item->d_name, data);
            return true;
        }
    }
}

bool isFindHandle(HANDLE handle)
{
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           static_cast<FindHandle*>(handle)->magic == kFindMagic;
}

} // namespace

DWORD GetLastError()
{
    return tLastError;
}

void SetLastError(DWORD code)
{
    tLastError = code;
}

HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData)
{
    char pattern[PATH_MAX];
    if (lpFileName == nullptr || lpFindFileData == nullptr ||
        !wideToNarrow(lpFileName, pattern, sizeof pattern)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Backslashes become slashes so that a Windows path splits at its last separator.
    for (char* c = pattern; *c; ++c) {
        if (*c == '\\')
            *c = '/';
    }
    char* slash = std::strrchr(pattern, '/');
    const char* folderPath = ".";
    const char* mask = pattern;
    // For example, "\x*" searches "/" with mask "x*", "dir\*.txt" searches "dir" with "*.txt", and
    // a pattern without a separator searches the current folder.
    if (slash == pattern) {
        folderPath = "/";
        mask = pattern + 1;
    } else if (slash) {
        *slash = 0;
        folderPath = pattern;
        mask = slash + 1;
    }
    auto* find = new (std::nothrow) FindHandle;
    if (find == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    find->magic = kFindMagic;
    // A mask too long for the handle's buffer, or a folder that cannot be opened, fails here; only
    // EACCES maps to access denied, and anything else maps to path not found.
    if (!copyText(find->mask, sizeof find->mask, mask) || (find->folder = opendir(folderPath)) == nullptr) {
        SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
        find->magic = 0;
        delete find;
        return INVALID_HANDLE_VALUE;
    }
    // An empty or non-matching folder fails with ERROR_FILE_NOT_FOUND and leaves no handle behind.
    if (!nextMatch(find, lpFindFileData)) {
        closedir(find->folder);
        find->magic = 0;
        delete find;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return find;
}

BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData)
{
    if (!isFindHandle(hFindFile) || lpFindFileData == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // At the end of the folder the handle stays open until FindClose.
    if (!nextMatch(static_cast<FindHandle*>(hFindFile), lpFindFileData)) {
        SetLastError(ERROR_NO_MORE_FILES);
        return 0;
    }
    return 1;
}

BOOL FindClose(HANDLE hFindFile)
{
    if (!isFindHandle(hFindFile)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    auto* find = static_cast<FindHandle*>(hFindFile);
    closedir(find->folder);
    // Clearing the tag before deleting lets isFindHandle reject this handle if it is passed in
    // again.
    find->magic = 0;
    delete find;
    return 1;
}

BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES)
{
    char path[PATH_MAX];
    if (lpPathName == nullptr || !wideToNarrow(lpPathName, path, sizeof path) || path[0] == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The mode is still reduced by the process umask.
    if (mkdir(path, 0777) == 0)
        return 1;
    switch (errno) {
    case EEXIST:
        SetLastError(ERROR_ALREADY_EXISTS);
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        SetLastError(ERROR_ACCESS_DENIED);
        break;
    case ENAMETOOLONG:
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        break;
    // Other errors, such as ENOENT for a missing parent, are reported as path not found.
    default:
        SetLastError(ERROR_PATH_NOT_FOUND);
        break;
    }
    return 0;
}

namespace zubwin32::detail {

// Returns a blocking descriptor or -1 with errno set; anything that is not a regular file gives
// EINVAL.
int openRegularFile(const char* path)
{
    if (path == nullptr) {
        errno = EINVAL;
        return -1;
    }
    // O_NONBLOCK keeps the open itself from waiting (a FIFO without a writer would hold the caller
    // for ever); what was opened is then checked on the descriptor, so a name given to something
    // else in between cannot slip through.
    struct stat info
    {
    };
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    // Reads of a regular file never wait; without the flag the descriptor is an ordinary one.
    const int flags = fcntl(fd, F_GETFL);
    // If F_GETFL fails, the descriptor is returned still non-blocking.
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

} // namespace zubwin32::detail

namespace zubwin32 {

FILE* openFileForReading(const char* path)
{
    const int fd = openRegularFile(path);
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, "rb");
    // On success the FILE owns the descriptor; on failure it is closed here so that it does not
    // leak.
    if (file == nullptr)
        close(fd);
    return file;
}

} // namespace zubwin32
