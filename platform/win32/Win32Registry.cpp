// The registry as a per-user file store: a key is a folder, a value is a file
//   "ZUBv" | uint32 type | uint32 size | data | uint32 FNV-1a of (type, size, data)
// (integers little-endian). A value is replaced through the durable file writer (a temporary file
// in the key's folder, flushed to disk and renamed over the old one), which is atomic: concurrent
// readers in any process see the old or the new file, the last rename wins, and after a power loss
// the value is the old or the new one, never a torn one. A value whose file already holds the same
// bytes is left as it is. A file that fails the checks reads as missing.

#include "Win32Internal.h"
#include "ZUBWin32Hooks.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zubwin32::detail;

struct ZUBRegistryKey
{
    uint32_t magic;
    REGSAM access;
    char path[PATH_MAX];
};

namespace {

constexpr uint32_t kKeyMagic = 0x5A55424B; // "ZUBK"
constexpr uint32_t kDeadKeyMagic = 0xDEADBEEF;
constexpr uint8_t kValueMagic[4] = {'Z', 'U', 'B', 'v'};
constexpr size_t kValueHeadBytes = 12;
constexpr size_t kValueTailBytes = 4;
constexpr DWORD kMaxValueBytes = 1u << 20;
constexpr char kValueSuffix[] = ".value";

bool isRoot(HKEY key)
{
    return key == HKEY_CURRENT_USER;
}

bool isOpenKey(HKEY key)
{
    return key != nullptr && !isRoot(key) && key->magic == kKeyMagic;
}

// A name part as a file name: bytes other than letters, digits, blank and - _ , : ( ) become
// %XX, and so does a leading dot, so no part can be "." or ".." or climb out of the store.
bool appendEncoded(char* out, size_t capacity, const char* part)
{
    size_t used = std::strlen(out);
    for (size_t i = 0; part[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(part[i]);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == ' ' || c == '-' || c == '_' || c == ',' || c == ':' || c == '(' || c == ')' ||
                           (c == '.' && i > 0);
        const size_t needed = plain ? 1 : 3;
        if (used + needed + 1 > capacity)
            return false;
        if (plain) {
            out[used++] = char(c);
        } else {
            static const char hex[] = "0123456789ABCDEF";
            out[used++] = '%';
            out[used++] = hex[c >> 4];
            out[used++] = hex[c & 15];
        }
    }
    out[used] = 0;
    return true;
}

bool userConfigFolder(char* out, size_t capacity)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return copyText(out, capacity, config);
    const char* home = std::getenv("HOME");
    char pwBuffer[4096];
    passwd pw{};
    passwd* found = nullptr;
    if ((home == nullptr || home[0] != '/') &&
        getpwuid_r(getuid(), &pw, pwBuffer, sizeof pwBuffer, &found) == 0 && found != nullptr)
        home = found->pw_dir;
    if (home == nullptr || home[0] != '/')
        return false;
    return copyText(out, capacity, home) && appendText(out, capacity, "/.config");
}

// The folder of `key` plus the sub-key path (parts split at "\"), encoded.
LONG resolveKeyPath(HKEY key, LPCWSTR subKey, char* out, size_t capacity)
{
    if (isRoot(key)) {
        if (!zubwin32::registryStoreFolder(out, capacity) || !appendText(out, capacity, "/HKEY_CURRENT_USER"))
            return ERROR_PATH_NOT_FOUND;
    } else if (isOpenKey(key)) {
        if (!copyText(out, capacity, key->path))
            return ERROR_FILENAME_EXCED_RANGE;
    } else {
        return ERROR_INVALID_HANDLE;
    }
    char narrow[PATH_MAX];
    if (!wideToNarrow(subKey, narrow, sizeof narrow))
        return ERROR_FILENAME_EXCED_RANGE;
    char* part = narrow;
    while (part && *part) {
        char* next = std::strchr(part, '\\');
        if (next)
            *next++ = 0;
        if (*part) {
            if (!appendText(out, capacity, "/") || !appendEncoded(out, capacity, part))
                return ERROR_FILENAME_EXCED_RANGE;
        }
        part = next;
    }
    return ERROR_SUCCESS;
}

LONG valueFilePath(HKEY key, LPCWSTR valueName, char* out, size_t capacity)
{
    char narrow[1024];
    if (!wideToNarrow(valueName, narrow, sizeof narrow))
        return ERROR_FILENAME_EXCED_RANGE;
    if (!copyText(out, capacity, key->path) || !appendText(out, capacity, "/") ||
        !appendEncoded(out, capacity, narrow) || !appendText(out, capacity, kValueSuffix))
        return ERROR_FILENAME_EXCED_RANGE;
    return ERROR_SUCCESS;
}

LONG errorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    default:
        return ERROR_WRITE_FAULT;
    }
}

void putLe32(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
    at[2] = uint8_t(value >> 16);
    at[3] = uint8_t(value >> 24);
}

uint32_t getLe32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

uint32_t fnv1a(const uint8_t* data, size_t size, uint32_t hash = 2166136261u)
{
    for (size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 16777619u;
    }
    return hash;
}

bool readAll(int fd, uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t got = read(fd, data, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= size_t(got);
    }
    return true;
}

// Whether the file at path (a regular file, also through links) holds exactly these bytes.
bool holdsBytes(const char* path, const uint8_t* bytes, size_t size)
{
    const int fd = openRegularFile(path);
    if (fd < 0)
        return false;
    struct stat info
    {
    };
    bool same = fstat(fd, &info) == 0 && info.st_size == off_t(size);
    uint8_t chunk[4096];
    for (size_t at = 0; same && at < size;) {
        const size_t part = size - at < sizeof chunk ? size - at : sizeof chunk;
        same = readAll(fd, chunk, part) && std::memcmp(chunk, bytes + at, part) == 0;
        at += part;
    }
    // Nothing past the size fstat gave: the file did not grow under us.
    same = same && read(fd, chunk, 1) == 0;
    close(fd);
    return same;
}

LONG openKey(HKEY key, LPCWSTR subKey, REGSAM access, bool create, PHKEY result, LPDWORD disposition)
{
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    auto* opened = new (std::nothrow) ZUBRegistryKey;
    if (opened == nullptr)
        return ERROR_NOT_ENOUGH_MEMORY;
    opened->magic = kKeyMagic;
    opened->access = access;
    opened->path[0] = 0;
    LONG status = resolveKeyPath(key, subKey, opened->path, sizeof opened->path);
    bool created = false;
    if (status == ERROR_SUCCESS && create) {
        // Create every missing level, as a private folder.
        char* path = opened->path;
        for (char* slash = std::strchr(path + 1, '/');; slash = std::strchr(slash + 1, '/')) {
            if (slash)
                *slash = 0;
            if (mkdir(path, 0700) == 0) {
                created = true;
            } else if (errno != EEXIST) {
                status = errorFromErrno(errno);
            }
            if (slash)
                *slash = '/';
            if (status != ERROR_SUCCESS || slash == nullptr)
                break;
        }
    }
    if (status == ERROR_SUCCESS) {
        struct stat info
        {
        };
        if (stat(opened->path, &info) != 0)
            status = errorFromErrno(errno);
        else if (!S_ISDIR(info.st_mode))
            status = ERROR_FILE_NOT_FOUND; // something else stands where the key should be
        else if (::access(opened->path, R_OK | X_OK) != 0)
            status = ERROR_ACCESS_DENIED;
    }
    if (status != ERROR_SUCCESS) {
        opened->magic = kDeadKeyMagic;
        delete opened;
        return status;
    }
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = opened;
    return ERROR_SUCCESS;
}

} // namespace

namespace zubwin32 {

bool registryStoreFolder(char* out, size_t capacity)
{
    if (capacity == 0)
        return false;
    if (!userConfigFolder(out, capacity) || !appendText(out, capacity, "/zub-registry")) {
        out[0] = 0;
        return false;
    }
    return true;
}

} // namespace zubwin32

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM samDesired,
                        LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition)
{
    return openKey(hKey, lpSubKey, samDesired, true, phkResult, lpdwDisposition);
}

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult)
{
    return openKey(hKey, lpSubKey, samDesired, false, phkResult, nullptr);
}

LSTATUS RegCloseKey(HKEY hKey)
{
    if (isRoot(hKey))
        return ERROR_SUCCESS;
    if (!isOpenKey(hKey))
        return ERROR_INVALID_HANDLE;
    hKey->magic = kDeadKeyMagic;
    delete hKey;
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    if (!isOpenKey(hKey))
        return ERROR_INVALID_HANDLE;
    if ((hKey->access & KEY_SET_VALUE) == 0)
        return ERROR_ACCESS_DENIED;
    if (cbData > kMaxValueBytes || (lpData == nullptr && cbData > 0))
        return ERROR_INVALID_PARAMETER;
    char target[PATH_MAX];
    if (LONG status = valueFilePath(hKey, lpValueName, target, sizeof target); status != ERROR_SUCCESS)
        return status;

    const size_t fileBytes = kValueHeadBytes + cbData + kValueTailBytes;
    auto* image = new (std::nothrow) uint8_t[fileBytes];
    if (image == nullptr)
        return ERROR_NOT_ENOUGH_MEMORY;
    std::memcpy(image, kValueMagic, 4);
    putLe32(image + 4, dwType);
    putLe32(image + 8, cbData);
    if (cbData > 0)
        std::memcpy(image + kValueHeadBytes, lpData, cbData);
    putLe32(image + kValueHeadBytes + cbData, fnv1a(image + 4, kValueHeadBytes - 4 + cbData));

    // A value the file already holds is not written again: many instances write the same
    // settings when they close, and each durable write waits for the disk. The file is read every
    // time, so a value another process wrote meanwhile is seen.
    if (holdsBytes(target, image, fileBytes)) {
        delete[] image;
        return ERROR_SUCCESS;
    }
    // A new value is as private as the key's folder.
    const int error = zubwin32::writeFileReplacing(target, image, fileBytes, 0600);
    delete[] image;
    return error == 0 ? ERROR_SUCCESS : errorFromErrno(error);
}

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData)
{
    if (!isOpenKey(hKey))
        return ERROR_INVALID_HANDLE;
    if ((hKey->access & KEY_QUERY_VALUE) == 0)
        return ERROR_ACCESS_DENIED;
    if (lpData != nullptr && lpcbData == nullptr)
        return ERROR_INVALID_PARAMETER;
    char path[PATH_MAX];
    if (LONG status = valueFilePath(hKey, lpValueName, path, sizeof path); status != ERROR_SUCCESS)
        return status;

    // A value is a regular file; anything else at its name (a FIFO among them) is no value and
    // is not waited for.
    const int fd = openRegularFile(path);
    if (fd < 0)
        return ERROR_FILE_NOT_FOUND;
    struct stat info
    {
    };
    uint8_t* image = nullptr;
    size_t fileBytes = 0;
    bool intact = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                  info.st_size >= off_t(kValueHeadBytes + kValueTailBytes) &&
                  info.st_size <= off_t(kValueHeadBytes + kMaxValueBytes + kValueTailBytes);
    if (intact) {
        fileBytes = size_t(info.st_size);
        image = new (std::nothrow) uint8_t[fileBytes];
        if (image == nullptr) {
            close(fd);
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        intact = readAll(fd, image, fileBytes);
    }
    close(fd);
    DWORD size = 0;
    if (intact) {
        size = getLe32(image + 8);
        intact = std::memcmp(image, kValueMagic, 4) == 0 &&
                 size_t(size) == fileBytes - kValueHeadBytes - kValueTailBytes &&
                 getLe32(image + kValueHeadBytes + size) == fnv1a(image + 4, kValueHeadBytes - 4 + size);
    }
    LONG status = ERROR_SUCCESS;
    if (!intact) {
        status = ERROR_FILE_NOT_FOUND;
    } else {
        if (lpType)
            *lpType = getLe32(image + 4);
        if (lpcbData) {
            if (lpData != nullptr && *lpcbData < size)
                status = ERROR_MORE_DATA;
            else if (lpData != nullptr && size > 0)
                std::memcpy(lpData, image + kValueHeadBytes, size);
            *lpcbData = size;
        }
    }
    delete[] image;
    return status;
}
