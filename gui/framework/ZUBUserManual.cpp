#include "ZUBUserManual.h"

#include "ZUBSettings.h"
#include "ZUBWin32.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kManualPathUnits = 1025; // 1024 UTF-16 units and a terminating zero
constexpr char kDesktopEntry[] = ".desktop";

bool isDesktopEntry(const char* path)
{
    const size_t length = std::strlen(path), suffix = sizeof kDesktopEntry - 1;
    return length >= suffix && strcasecmp(path + length - suffix, kDesktopEntry) == 0;
}

void showManualMessage(const char16_t* text, const char16_t* caption)
{
    MessageBoxW(nullptr, text, caption, MB_OK);
}

} // namespace

ZUBManualPathCheck readUserManualPath(char* out, size_t bytes)
{
    if (!out || bytes == 0)
        return ZUBManualPathCheck::missing;
    out[0] = 0;
    WCHAR text[kManualPathUnits] = {};
    DWORD type = REG_NONE;
    // The last unit stays 0: at most 2048 bytes are taken, and a longer value counts as missing.
    DWORD size = (kManualPathUnits - 1) * sizeof(WCHAR);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return ZUBManualPathCheck::missing;
    const LSTATUS status =
        RegQueryValueExW(key, kManualPathValueName, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return ZUBManualPathCheck::missing;
    if (type != REG_SZ || size % sizeof(WCHAR) != 0)
        return ZUBManualPathCheck::notText;
    char given[PATH_MAX * 4];
    if (text[0] == 0 || WideCharToMultiByte(CP_UTF8, 0, text, -1, given, sizeof given, nullptr, nullptr) <= 0)
        return ZUBManualPathCheck::missing;
    if (given[0] != '/')
        return ZUBManualPathCheck::notAbsolute;
    char resolved[PATH_MAX];
    struct stat info
    {
    };
    if (realpath(given, resolved) == nullptr || stat(resolved, &info) != 0 || !S_ISREG(info.st_mode))
        return ZUBManualPathCheck::notRegularFile;
    if (isDesktopEntry(resolved))
        return ZUBManualPathCheck::desktopEntry;
    if (access(resolved, R_OK) != 0)
        return ZUBManualPathCheck::notReadable;
    if (std::strlen(resolved) >= bytes)
        return ZUBManualPathCheck::missing;
    std::memcpy(out, resolved, std::strlen(resolved) + 1);
    return ZUBManualPathCheck::ok;
}

void openUserManual()
{
    char path[PATH_MAX];
    WCHAR wide[PATH_MAX];
    if (readUserManualPath(path, sizeof path) != ZUBManualPathCheck::ok ||
        MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, PATH_MAX) <= 0) {
        showManualMessage(u"Could not open user manual", u"");
        return;
    }
    const auto result =
        reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, u"open", wide, nullptr, nullptr, SW_SHOW));
    if (result == SE_ERR_NOASSOC)
        showManualMessage(u"Make sure Acrobat Reader is installed", u"Could not open manual file");
    else if (result <= 32)
        showManualMessage(u"Could not open user manual", u"");
}
