/*
 * Moves a double's bit pattern through a host stream as 8 bytes, least significant first, so the
 * stream holds the same bytes whatever the machine's byte order. memcpy carries the bits between
 * the double and the integer.
 */
#include "ZUBVST3StreamIO.h"

#include <cstdint>
#include <cstring>

namespace Quendra {

bool writeLittleEndianDouble(Steinberg::IBStream* stream, double value)
{
    if (!stream)
        return false;
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    Steinberg::int32 written = 0;
    return stream->write(bytes, 8, &written) == Steinberg::kResultOk && written == 8;
}

bool readLittleEndianDouble(Steinberg::IBStream* stream, double* value)
{
    if (!stream || !value)
        return false;
    unsigned char bytes[8] = {};
    Steinberg::int32 read = 0;
    // A failed or short read returns false and leaves *value untouched.
    if (stream->read(bytes, 8, &read) != Steinberg::kResultOk || read != 8)
        return false;
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    std::memcpy(value, &bits, sizeof bits);
    return true;
}

} // namespace Quendra
