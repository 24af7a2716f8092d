/*
 * Keeps per-user settings as registry values, each a 4-byte little-endian float named by its
 * number through a format string. Also holds the process-wide hints and zoom values loaded from
 * settings 45 and 47, applies the zoom-factor limits and opens links through the shell. While the
 * read-only flag is set, writes are refused without touching the registry. Reads change the
 * caller's value only for a stored float that passes isNormalized, so whatever the caller passed
 * in works as the default.
 */
#include "ZUBSettings.h"

#include "ZUBValueRules.h"
#include "ZUBWin32.h"

#include <cstdio>
#include <cstring>

int32_t gHintsEnabled = 1;
int32_t gZoomPercent = 100;

namespace {

bool gUserDataReadOnly = false;

constexpr int32_t kValueNameUnits = 33; // at most 32 characters
constexpr int32_t kMaxLinkUnits = 511;
constexpr double kDefaultZoomSetting = 0.1; // factor 1.0

void settingValueName(uint32_t index, char16_t* out)
{
    char narrow[kValueNameUnits];
    // The name is cut at 32 characters; each byte is widened alone, with no code-page conversion.
    std::snprintf(narrow, sizeof narrow, kSettingValueNameFormat, int(index));
    int32_t i = 0;
    for (; narrow[i] && i < kValueNameUnits - 1; ++i)
        out[i] = char16_t(static_cast<unsigned char>(narrow[i]));
    out[i] = 0;
}

void putFloatLe(float value, BYTE* out)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    // Bytes are taken from the bits by shifts, so the stored order is little-endian on any host.
    for (int i = 0; i < 4; ++i)
        out[i] = BYTE(bits >> (8 * i));
}

float getFloatLe(const BYTE* in)
{
    const uint32_t bits =
        uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
    float value = 0;
    std::memcpy(&value, &bits, 4);
    return value;
}

} // namespace

void setUserDataReadOnly(bool readOnly)
{
    gUserDataReadOnly = readOnly;
}

bool isUserDataReadOnly()
{
    return gUserDataReadOnly;
}

int32_t writeRegistrySetting(uint32_t index, double value)
{
    if (gUserDataReadOnly)
        return ERROR_ACCESS_DENIED;
    char16_t name[kValueNameUnits];
    settingValueName(index, name);
    HKEY key = nullptr;
    // The key is created when missing; the result is the status of closing it.
    const LSTATUS opened = RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKeyPath, 0, nullptr, 0, KEY_WRITE,
                                           nullptr, &key, nullptr);
    if (opened != ERROR_SUCCESS)
        return opened;
    BYTE data[4];
    putFloatLe(float(value), data);
    RegSetValueExW(key, name, 0, REG_BINARY, data, sizeof data);
    return RegCloseKey(key);
}

int32_t readRegistrySetting(uint32_t index, double* value)
{
    char16_t name[kValueNameUnits];
    settingValueName(index, name);
    BYTE data[4];
    // Preset to -1, so a missing key or value leaves the caller's default.
    putFloatLe(-1.0f, data);
    DWORD size = sizeof data;
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_QUERY_VALUE, &key);
    if (status == ERROR_SUCCESS) {
        // Only a value of exactly four bytes is a setting; anything else leaves the float at -1.
        if (RegQueryValueExW(key, name, nullptr, nullptr, data, &size) != ERROR_SUCCESS ||
            size != sizeof data)
            putFloatLe(-1.0f, data);
        status = RegCloseKey(key);
    }
    const float stored = getFloatLe(data);
    if (value != nullptr && isNormalized(double(stored)))
        *value = double(stored);
    return status;
}

void clampZoomFactor(double* factor)
{
    if (factor == nullptr)
        return;
    // "0.01 or less" also takes in a factor read back from a float setting (0.001f x 10 lies a
    // hair above 0.01) and a factor that is not a number.
    if (!(*factor > 0.01 + 1e-6))
        *factor = 1.0;
    else if (*factor < kSmallestZoomFactor)
        *factor = kSmallestZoomFactor;
    else if (*factor > kLargestZoomFactor)
        *factor = kLargestZoomFactor;
}

void loadGlobalSettings()
{
    double hints = 1.0;
    readRegistrySetting(kSettingHints, &hints);
    // Truncated, so a stored 0.9 turns hints off.
    gHintsEnabled = int32_t(hints);

    double zoom = kDefaultZoomSetting;
    readRegistrySetting(kSettingZoom, &zoom);
    // The setting holds factor / 10: 0.15 gives 1.5 and then 150 percent; a missing setting keeps
    // 0.1, which gives 100.
    double factor = zoom * 10.0;
    clampZoomFactor(&factor);
    gZoomPercent = int32_t(factor * 100.0 + 0.5);
}

void openWebLink(const char* target)
{
    if (target == nullptr)
        target = kMakerHomePage;
    WCHAR wide[kMaxLinkUnits + 1];
    // A text that does not fit the buffer makes the conversion fail and return 0.
    const int units = MultiByteToWideChar(CP_ACP, 0, target, -1, wide, kMaxLinkUnits + 1);
    if (units <= 0)
        return; // longer than 511 characters: not opened
    // ShellExecuteW returns its result as an integer in a handle; 32 or less is an error code.
    const auto result =
        reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, u"open", wide, nullptr, nullptr, SW_SHOW));
    // The button's click shows nothing else: without a word the user would wait for a page that
    // never comes.
    if (result <= 32)
        zubwin32::showOpeningFailure(target, result);
}
