#pragma once

#include <cstdint>

// Per-user settings shared by every instance of the three plug-ins: numbered 4-byte float values
// under the current user's key "SOFTWARE\Quendra\ZUBHarpenfold", plus the two process-wide values
// they back, the zoom-factor rule and the shell action that opens links. GUI thread only.

// The key and value names (UTF-16, as the registry calls take them).
inline constexpr char16_t kSettingsKeyPath[] = u"SOFTWARE\\Quendra\\ZUBHarpenfold";
inline constexpr char16_t kClipboardValueName[] = u"MemoA";       // single-preset image
inline constexpr char16_t kManualPathValueName[] = u"ManualPath"; // user manual path, read only
inline constexpr char kSettingValueNameFormat[] = "ZUBHarpenfold: %d";

constexpr uint32_t kSettingHints = 45; // 1.0 on, 0.0 off
constexpr uint32_t kSettingZoom = 47;  // zoom factor / 10

// The maker's home page (opened by openWebLink(nullptr)) and the maker's folder under the user's
// Documents folder; the same for all three plug-ins.
inline constexpr char kMakerHomePage[] = "https://www.quendra-audio.com/";
inline constexpr char kMakerFolderName[] = "quendra-audio.com";

// Process-wide, one set per plug-in library, shared by all its instances and windows.
extern int32_t gHintsEnabled; // hints (tool tips) on (1) or off (0); 1 until loaded
extern int32_t gZoomPercent;  // zoom factor x 100, 70..400; 100 until loaded

// Stores value as a 4-byte little-endian float (REG_BINARY) in setting `index`.
// 0 on success, otherwise the registry's error code.
int32_t writeRegistrySetting(uint32_t index, double value);
// Reads setting `index`; writes *value only when a stored float lies within 0..1, so the caller's
// value is the default. Returns the status of opening (and closing) the key.
int32_t readRegistrySetting(uint32_t index, double* value);

// A program that only looks at the editor (harpenfold-editor --render-png) makes the user's data
// read-only before it makes anything: the settings are read but never written
// (writeRegistrySetting answers ERROR_ACCESS_DENIED) and no folder of the preset library is
// made. The plug-ins never set it. Process-wide; set it before any preset manager exists.
void setUserDataReadOnly(bool readOnly);
bool isUserDataReadOnly();

// Reads gHintsEnabled and gZoomPercent from settings 45 and 47 (called once when the library
// loads, before any entry point; calling it again reloads them).
void loadGlobalSettings();

// The zoom factors an editor window can have.
constexpr double kSmallestZoomFactor = 0.7;
constexpr double kLargestZoomFactor = 4.0;

// In place: 0.01 or less becomes 1.0; then the factor is limited to 0.7..4.0.
void clampZoomFactor(double* factor);

// Hands a path or web address (UTF-8) to the shell with the verb "open"; null opens the maker's
// home page. A target longer than 511 characters is not opened. A shell failure is shown as a
// message box "Could not open" (zubwin32::showOpeningFailure), as an opener's later failure is.
void openWebLink(const char* target);
