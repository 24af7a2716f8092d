#pragma once

// Little-endian doubles on a host stream, one 8-byte transfer each. Host's UI thread.

#include "pluginterfaces/base/ibstream.h"

namespace Quendra {

// True when all 8 bytes were written.
bool writeLittleEndianDouble(Steinberg::IBStream* stream, double value);
// True when all 8 bytes were read; *value is only written then.
bool readLittleEndianDouble(Steinberg::IBStream* stream, double* value);

} // namespace Quendra
