#include "ZUBPresetClipboard.h"

#include "ZUBPresetFormats.h"
#include "ZUBSettings.h"
#include "ZUBWin32.h"

#include <cmath>
#include <cstdio>
#include <cstring>

void makeClipboardName(char (&name)[kPresetNameBytes], std::time_t now)
{
    std::memset(name, 0, sizeof name);
    std::tm local{};
    char time[9] = {}; // "HH:MM:SS"
    if (localtime_r(&now, &local) && std::strftime(time, sizeof time, "%H:%M:%S", &local) > 0)
        std::snprintf(name, sizeof name, "clipboard %s", time);
    else
        std::snprintf(name, sizeof name, "clipboard");
}

int32_t writeClipboardPreset(const PresetRecord& record, int32_t hostBypass, int32_t zoomPercent)
{
    uint8_t* image = nullptr;
    const int32_t size = writePresetRecord(&record, hostBypass, zoomPercent, &image);
    if (size != kSinglePresetImageBytes || !image) {
        freePresetImage(image);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKeyPath, 0, nullptr, 0, KEY_WRITE, nullptr,
                                     &key, nullptr);
    if (status == ERROR_SUCCESS) {
        status = RegSetValueExW(key, kClipboardValueName, 0, REG_BINARY, image, static_cast<DWORD>(size));
        const LSTATUS closed = RegCloseKey(key);
        if (status == ERROR_SUCCESS)
            status = closed;
    }
    freePresetImage(image);
    return status;
}

bool readClipboardPreset(PresetRecord* out)
{
    if (!out)
        return false;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    // One read into a fixed buffer: another process may store a new value at any moment, so the
    // size the read reports is the only size that belongs to these bytes. A larger value answers
    // ERROR_MORE_DATA and is not a preset.
    uint8_t value[kClipboardReadBytes];
    DWORD size = sizeof value;
    const LSTATUS read = RegQueryValueExW(key, kClipboardValueName, nullptr, nullptr, value, &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS || size > sizeof value || size < static_cast<DWORD>(kPresetHeaderBytes))
        return false;

    int32_t magic = 0;
    std::memcpy(&magic, value, sizeof magic);
    if (magic != kPresetMagic && magic != kPresetMagicSwapped)
        return false;
    const bool swapped = magic == kPresetMagicSwapped;
    if (value[kHeaderVersionOffset] != kPresetVersionSingle)
        return false;
    uint8_t header[kPresetHeaderBytes];
    std::memcpy(header, value, sizeof header);
    if (swapped)
        swapPresetHeader(header);

    // A fresh record whose marks show what the image did not give: the name chunk ends the name
    // with a zero at byte 23, and every value left undefined was never read (a value out of range
    // brings all of these marks back).
    PresetRecord parsed;
    std::memset(parsed.name, 0xff, sizeof parsed.name);
    for (float& v : parsed.values)
        v = std::nanf("");
    readPresetChunks(value + kPresetHeaderBytes, static_cast<int32_t>(size) - kPresetHeaderBytes, header,
                     swapped, &parsed);
    if (parsed.name[kPresetNameBytes - 1] != '\0' || parsed.name[0] == '\0')
        return false;
    for (const float v : parsed.values) {
        if (!(v >= 0.0f && v <= 1.0f))
            return false;
    }
    *out = parsed;
    return true;
}
