#pragma once

// Which plug-in format this library is, and the version text the configuration menu shows for
// it. All three plug-ins link the same editor library, so the format is chosen at run time: each
// binding names its own while its library loads, as it does with the rear panel's credit line.

#include <cstddef>
#include <cstdint>

enum class ZUBPluginFormat : int32_t
{
    vst3,
    aax,
    vst2,
};

inline constexpr char kPluginVersionNumber[] = "1.10.3";
inline constexpr char kPluginShellVersion[] = "7.2.0";

// [load thread] The format of this library (VST3 until set); set once while the library loads,
// before any window opens.
void setPluginFormat(ZUBPluginFormat format);
ZUBPluginFormat getPluginFormat();

// "v.1.10.3 (sh.7.2.0) build:" + the build stamp (month, day, hour, minute) + the format tag +
// ".x64", e.g. "v.1.10.3 (sh.7.2.0) build:01201251vst3.x64", into out (cut to fit bytes).
void composePluginVersionText(ZUBPluginFormat format, char* out, size_t bytes);
