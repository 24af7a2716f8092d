// harpenfold-manual-path: shows or sets the user manual that the plug-ins' configuration menu
// opens ("Manual:" "Open"). The path is kept as the text value "ManualPath" of the per-user
// settings key, which all three plug-ins read.
//
//   harpenfold-manual-path            prints the path that is set
//   harpenfold-manual-path FILE       sets it to FILE (an existing file; kept as its full path)
//   harpenfold-manual-path --clear    sets none
//   harpenfold-manual-path --help     says so
//
// Exit status 0 on success, 1 when the file or the settings store cannot be used, 2 for a bad
// command line.

#include "ZUBSettings.h"
#include "ZUBWin32.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

constexpr size_t kMaxUnits = 1024; // what the plug-ins read

constexpr char kUsage[] = "usage: harpenfold-manual-path [FILE | --clear | --help]\n";

int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

int help()
{
    std::fputs(kUsage, stdout);
    std::fputs("Shows (without an argument) or sets the user manual that the ZUB Harpenfold plug-ins'\n"
               "configuration menu opens: FILE, an existing file, is kept as its full path; --clear\n"
               "sets none. Exit status 0 on success, 1 when the file or the settings store cannot be\n"
               "used, 2 for a bad command line.\n",
               stdout);
    return 0;
}

int show()
{
    HKEY key = nullptr;
    WCHAR text[kMaxUnits + 1] = {};
    DWORD size = kMaxUnits * sizeof(WCHAR);
    DWORD type = REG_NONE;
    LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_QUERY_VALUE, &key);
    if (status == ERROR_SUCCESS) {
        status =
            RegQueryValueExW(key, kManualPathValueName, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
        RegCloseKey(key);
    }
    char narrow[kMaxUnits * 4 + 1] = {};
    if (status != ERROR_SUCCESS || type != REG_SZ || text[0] == 0 ||
        WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr) <= 0) {
        std::printf("(none)\n");
        return 0;
    }
    std::printf("%s\n", narrow);
    return 0;
}

int store(const char* path)
{
    WCHAR text[kMaxUnits + 1] = {};
    const int units = MultiByteToWideChar(CP_UTF8, 0, path, -1, text, kMaxUnits + 1);
    if (units <= 0) {
        std::fprintf(stderr, "harpenfold-manual-path: the path is too long\n");
        return 1;
    }
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKeyPath, 0, nullptr, 0, KEY_WRITE, nullptr,
                                     &key, nullptr);
    if (status == ERROR_SUCCESS) {
        status = RegSetValueExW(key, kManualPathValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                static_cast<DWORD>(units * sizeof(WCHAR)));
        RegCloseKey(key);
    }
    if (status != ERROR_SUCCESS) {
        std::fprintf(stderr, "harpenfold-manual-path: the settings store cannot be written (error %d)\n",
                     static_cast<int>(status));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 1)
        return show();
    if (argc != 2 || argv[1][0] == 0)
        return usage();
    if (std::strcmp(argv[1], "--clear") == 0)
        return store("");
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)
        return help();
    if (argv[1][0] == '-')
        return usage();
    char full[PATH_MAX];
    struct stat info
    {
    };
    if (realpath(argv[1], full) == nullptr || stat(full, &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fprintf(stderr, "harpenfold-manual-path: %s is no file\n", argv[1]);
        return 1;
    }
    const int result = store(full);
    if (result == 0)
        std::printf("%s\n", full);
    return result;
}
