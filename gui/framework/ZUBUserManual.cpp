/*
 * Finds and opens the user manual. readUserManualPath reads a UTF-16 path from the current user's
 * settings key in the registry and converts it to UTF-8. It resolves the path, checks that it
 * names a readable regular file that is not a .desktop entry, and reports the first check that
 * fails. openUserManual converts the path back to UTF-16, hands it to the shell's open verb and
 * shows a message box when any step fails.
 */
#include "ZUBUserManual.h"

#include "ZUBSettings.h"
#include "ZUBWin32.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kManualPathUnits = 1025; // 1024 UTF-16 units and a terminating zero
// The longest path the system resolves, with its terminator.
constexpr size_t kPathBytes = 4096;
constexpr char kDesktopEntry[] = ".desktop";

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isDesktopEntry(const char* path)
{
    // Compares the last eight bytes, ignoring ASCII case, so "Manual.DESKTOP" matches; a path
    // shorter than the suffix never does.
    const size_t length = std::strlen(path), suffix = sizeof kDesktopEntry - 1;
    if (length < suffix)
        return false;
    for (size_t i = 0; i < suffix; ++i)
        if (asciiLower(path[length - suffix + i]) != kDesktopEntry[i])
            return false;
    return true;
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
    // A byte count that is odd cannot hold whole UTF-16 units, so it is rejected as not text, like
    // any type other than REG_SZ.
    if (type != REG_SZ || size % sizeof(WCHAR) != 0)
        return ZUBManualPathCheck::notText;
    // Each UTF-16 unit becomes at most three UTF-8 bytes, so 1024 units need at most 3073 bytes,
    // well within this buffer.
    char given[kPathBytes * 4];
    if (text[0] == 0 || WideCharToMultiByte(CP_UTF8, 0, text, -1, given, sizeof given, nullptr, nullptr) <= 0)
        return ZUBManualPathCheck::missing;
    if (given[0] != '/')
        return ZUBManualPathCheck::notAbsolute;
    char resolved[kPathBytes];
    if (zubwin32::resolvePath(given, resolved, sizeof resolved) != zubwin32::PathKind::regularFile)
        return ZUBManualPathCheck::notRegularFile;
    if (isDesktopEntry(resolved))
        return ZUBManualPathCheck::desktopEntry;
    if (!zubwin32::isReadable(resolved))
        return ZUBManualPathCheck::notReadable;
    // Tested only after all the other checks, so a valid path too long for out is reported as
    // missing and not by its kind.
    if (std::strlen(resolved) >= bytes)
        return ZUBManualPathCheck::missing;
    std::memcpy(out, resolved, std::strlen(resolved) + 1);
    return ZUBManualPathCheck::ok;
}

void openUserManual()
{
    char path[kPathBytes];
    WCHAR wide[kPathBytes];
    if (readUserManualPath(path, sizeof path) != ZUBManualPathCheck::ok ||
        MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, kPathBytes) <= 0) {
        showManualMessage(u"Could not open user manual", u"");
        return;
    }
    const auto result =
        reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, u"open", wide, nullptr, nullptr, SW_SHOW));
    // ShellExecuteW returns a value above 32 on success; SE_ERR_NOASSOC means no program is
    // associated with the file's type.
    if (result == SE_ERR_NOASSOC)
        showManualMessage(u"Make sure Acrobat Reader is installed", u"Could not open manual file");
    else if (result <= 32)
        showManualMessage(u"Could not open user manual", u"");
}
