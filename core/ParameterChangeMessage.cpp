/*
 * Builds and reads a flat parameter-change message made of a type byte, a count byte and
 * fixed-size records, each with a 4-byte index at its start and an 8-byte value at offset 8. The
 * reader returns only the whole records that fit within the given size and maxRecords.
 */
#include "ParameterChangeMessage.h"

#include <algorithm>
#include <cstring>

uint32_t buildParameterChangeMessage(const ParameterChange* changes, int32_t count, void* out,
                                     uint32_t capacity)
{
    // A count of zero with null changes passes and yields a header-only message.
    if (count < 0 || count > kParameterChangeMaxRecords || out == nullptr || (count > 0 && !changes))
        return 0;
    const uint32_t size = kParameterChangeRecordsOffset + kParameterChangeRecordBytes * uint32_t(count);
    if (size > capacity)
        return 0;
    auto* bytes = static_cast<uint8_t*>(out);
    // Zeroing first leaves the gap between index and value defined.
    std::memset(bytes, 0, size);
    bytes[kParameterChangeTypeOffset] = kParameterChangeMessageType;
    bytes[kParameterChangeCountOffset] = uint8_t(int8_t(count));
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* record = bytes + kParameterChangeRecordsOffset + kParameterChangeRecordBytes * uint32_t(i);
        std::memcpy(record, &changes[i].index, 4);
        std::memcpy(record + 8, &changes[i].value, 8);
    }
    return size;
}

int32_t readParameterChangeMessage(const void* data, uint32_t size, ParameterChange* out, int32_t maxRecords)
{
    if (data == nullptr || out == nullptr)
        return 0;
    size = std::min(size, kParameterChangeMessageMaxBytes);
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (size < kParameterChangeRecordsOffset ||
        bytes[kParameterChangeTypeOffset] != kParameterChangeMessageType)
        return 0;
    // The count byte is read as signed, so any value above 127 reads nothing.
    const int32_t count = int8_t(bytes[kParameterChangeCountOffset]);
    int32_t read = 0;
    for (int32_t i = 0; i < count && read < maxRecords; ++i) {
        const uint32_t at = kParameterChangeRecordsOffset + kParameterChangeRecordBytes * uint32_t(i);
        // A truncated record ends reading, and the records before it are still returned.
        if (at + kParameterChangeRecordBytes > size)
            break;
        std::memcpy(&out[read].index, bytes + at, 4);
        std::memcpy(&out[read].value, bytes + at + 8, 8);
        ++read;
    }
    return read;
}
