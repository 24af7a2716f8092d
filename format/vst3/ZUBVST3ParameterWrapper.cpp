/*
 * Builds host parameter descriptions from the product's parameter metadata. The constructor fills
 * each ParameterInfo field from the product's name, short name, unit, step count, default and flag
 * getters, widening every text through widenToString128. toString formats a value through
 * formatParameterValue and widens the result; fromString turns down every text.
 */
#include "ZUBVST3ParameterWrapper.h"

#include "ZUBIndexSpace.h"
#include "ZUBParameters.h"

#include <algorithm>

namespace Quendra {

using namespace Steinberg;
using namespace Steinberg::Vst;

void widenToString128(const char* text, String128 out)
{
    // Each byte is widened as unsigned, so bytes above 127 become 128..255 rather than negative
    // units. A null text gives an empty string. The loop stops at 127 so the terminator always
    // fits at out[127].
    int32 i = 0;
    for (; text && text[i] != 0 && i < 127; ++i)
        out[i] = static_cast<TChar>(static_cast<unsigned char>(text[i]));
    out[i] = 0;
}

int32 ZUBVST3ParameterWrapper::hostFlagsFor(int32 productFlags)
{
    if (productFlags & kParamFlagHostValue)
        return ParameterInfo::kIsHidden;
    if (productFlags & kParamFlagReadOnly)
        return ParameterInfo::kIsReadOnly;
    return ParameterInfo::kCanAutomate;
}

ZUBVST3ParameterWrapper::ZUBVST3ParameterWrapper(int32 index)
{
    char text[kParameterValueTextBytes] = {};
    info.id = static_cast<ParamID>(index);
    getParameterName(index, text);
    widenToString128(text, info.title);
    std::fill(std::begin(text), std::end(text), 0);
    getParameterShortName(index, text);
    widenToString128(text, info.shortTitle);
    std::fill(std::begin(text), std::end(text), 0);
    getParameterUnit(index, text);
    widenToString128(text, info.units);
    info.stepCount = getParameterStepCount(index);
    info.defaultNormalizedValue = getDefaultParameterValue(index);
    info.unitId = kRootUnitId;
    // Only one flag wins: a product flag word with both kParamFlagHostValue and kParamFlagReadOnly
    // gives a hidden parameter that is not read-only.
    info.flags = hostFlagsFor(getParameterFlags(index));
    // The starting value is clamped into 0..1, while info.defaultNormalizedValue keeps what the
    // product reported.
    valueNormalized = std::clamp(info.defaultNormalizedValue, 0.0, 1.0);
    precision = 4;
}

void ZUBVST3ParameterWrapper::toString(ParamValue value, String128 string) const
{
    char text[64] = {};
    formatParameterValue(static_cast<int32>(info.id), value, text);
    // Terminates the text even when the formatter fills all 64 bytes.
    text[63] = 0;
    widenToString128(text, string);
}

bool ZUBVST3ParameterWrapper::fromString(const TChar* /*string*/, ParamValue& /*valueNormalized*/) const
{
    return false;
}

} // namespace Quendra
