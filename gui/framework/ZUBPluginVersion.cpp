/*
 * Keeps the plug-in format in a file-level variable, VST3 until set. It composes the version text
 * from the version constants and a per-format build stamp and tag.
 */
#include "ZUBPluginVersion.h"

#include <cstdio>

namespace {

ZUBPluginFormat gPluginFormat = ZUBPluginFormat::vst3;

struct FormatBuild
{
    const char* stamp;
    const char* tag;
};

FormatBuild buildOf(ZUBPluginFormat format)
{
    // Any value outside the enum falls through to the VST3 stamp and tag.
    switch (format) {
    case ZUBPluginFormat::aax:
        return {"01201249", "aax"};
    case ZUBPluginFormat::vst2:
        return {"01201249", "vst"};
    case ZUBPluginFormat::vst3:
    default:
        return {"01201251", "vst3"};
    }
}

} // namespace

void setPluginFormat(ZUBPluginFormat format)
{
    gPluginFormat = format;
}

ZUBPluginFormat getPluginFormat()
{
    return gPluginFormat;
}

void composePluginVersionText(ZUBPluginFormat format, char* out, size_t bytes)
{
    if (!out || bytes == 0)
        return;
    const FormatBuild build = buildOf(format);
    // snprintf cuts the text to fit bytes and, since bytes is at least 1 here, always terminates
    // it.
    std::snprintf(out, bytes, "v.%s (sh.%s) build:%s%s.x64", kPluginVersionNumber, kPluginShellVersion,
                  build.stamp, build.tag);
}
