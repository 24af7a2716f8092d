#pragma once

// A host parameter of one of the product's parameters: title, short title, units, steps,
// default and host flags from the product's metadata, value texts from formatParameterValue.

#include "public.sdk/source/vst/vstparameters.h"

namespace Quendra {

class ZUBVST3ParameterWrapper : public Steinberg::Vst::Parameter
{
public:
    // The parameter of product index `index` (one whose getParameterFlags is not 0).
    explicit ZUBVST3ParameterWrapper(Steinberg::int32 index);

    // The host flags for the product flags: hidden for kParamFlagHostValue, else read-only for
    // kParamFlagReadOnly, else automatable.
    static Steinberg::int32 hostFlagsFor(Steinberg::int32 productFlags);

    // [UI thread] The value text without its unit, at most 127 characters.
    void toString(Steinberg::Vst::ParamValue valueNormalized,
                  Steinberg::Vst::String128 string) const SMTG_OVERRIDE;
    // Text entry is not supported: always false.
    bool fromString(const Steinberg::Vst::TChar* string,
                    Steinberg::Vst::ParamValue& valueNormalized) const SMTG_OVERRIDE;

    OBJ_METHODS(ZUBVST3ParameterWrapper, Parameter)
};

// Widens a NUL-terminated single-byte text into a host string of 128 units (at most 127
// characters and a terminator).
void widenToString128(const char* text, Steinberg::Vst::String128 out);

} // namespace Quendra
