#pragma once

#include <cmath>
#include <optional>

// The rules by which a normalized parameter value (0..1) crosses between a host and the plug-in.
// Each rule is written once, here; which binding follows which is a decision, not an accident:
//
// - dropNonFiniteAndClamp: the VST3 binding. VST3 hosts pass doubles, and an infinite double is
//   no value any host means to send: it is dropped like NaN, the receiver keeps what it had.
// - dropNaNAndClamp: the VST 2.4 and AAX bindings and the preset manager. Their values arrive as
//   32-bit floats (VST 2.4 setParameter, AAX packets, preset records), where a value beyond the
//   float range becomes an infinity on conversion: that is "far out of range" and is clamped like
//   any other value; only NaN, which names no value at all, is dropped.
// - clampForHost: values the plug-in hands to a host (VST3 read-back values, AAX custom meters),
//   which must always be a number: anything not finite becomes 0.
//
// Pure functions: any thread, the audio thread included.

// Nothing for NaN and infinities; every other value limited to 0..1.
inline std::optional<double> dropNonFiniteAndClamp(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    return value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value;
}

// Nothing for NaN; every other value, infinities included, limited to 0..1.
inline std::optional<double> dropNaNAndClamp(double value)
{
    if (std::isnan(value))
        return std::nullopt;
    return value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value;
}

// 0 for NaN and infinities; every other value limited to 0..1.
inline double clampForHost(double value)
{
    if (!std::isfinite(value))
        return 0.0;
    return value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value;
}

// Whether a value lies within 0..1 (never for NaN): what a stored state must hold to be applied.
inline bool isNormalized(double value)
{
    return value >= 0.0 && value <= 1.0;
}
