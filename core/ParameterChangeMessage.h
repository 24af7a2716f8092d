#pragma once

#include <cstdint>

// A controller-to-engine message that sets engine values. Layout (little-endian):
//   0..7   reserved, not interpreted
//   8      type byte, 9
//   9      signed 8-bit record count; 0 or less means no record
//   10..   records of 16 bytes: uint32 index at +0, 4 reserved bytes, IEEE double value at +8
// A message is at most 1024 bytes, so it holds at most 63 records. Bindings carry it unchanged.
constexpr uint32_t kParameterChangeMessageMaxBytes = 1024;
constexpr uint8_t kParameterChangeMessageType = 9;
constexpr uint32_t kParameterChangeTypeOffset = 8;
constexpr uint32_t kParameterChangeCountOffset = 9;
constexpr uint32_t kParameterChangeRecordsOffset = 10;
constexpr uint32_t kParameterChangeRecordBytes = 16;
constexpr int32_t kParameterChangeMaxRecords =
    (kParameterChangeMessageMaxBytes - kParameterChangeRecordsOffset) / kParameterChangeRecordBytes;
static_assert(kParameterChangeMaxRecords == 63);

struct ParameterChange
{
    uint32_t index;
    double value;
};

// Writes a message with `count` records into `out` (capacity bytes). Returns the message size,
// or 0 when count is negative, above 63 or the message does not fit. Any thread.
uint32_t buildParameterChangeMessage(const ParameterChange* changes, int32_t count, void* out,
                                     uint32_t capacity);

// Reads the records of a message of `size` bytes (only the first 1024 bytes count) into `out`
// (room for maxRecords). Records that do not lie wholly inside the bytes are not read.
// Returns how many were read: 0 for a message shorter than 10 bytes, another type byte or a
// count of 0 or less. Allocates nothing: safe on the audio thread.
int32_t readParameterChangeMessage(const void* data, uint32_t size, ParameterChange* out, int32_t maxRecords);
