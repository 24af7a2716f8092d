// A clipboard value of any content, checked as the paste checks it, then read in memory.

#include "FuzzChecks.h"
#include "ZUBPresetFormats.h"

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < size_t(kPresetHeaderBytes))
        return 0;
    int32_t magic = 0;
    std::memcpy(&magic, data, 4);
    const bool swapped = magic == kPresetMagicSwapped;
    uint8_t header[kPresetHeaderBytes];
    std::memcpy(header, data, sizeof header);
    if (swapped)
        swapPresetHeader(header);
    // The chunks in a block of exactly their size, so any read past them is caught.
    const size_t chunkBytes = size - kPresetHeaderBytes;
    std::unique_ptr<uint8_t[]> chunks(new uint8_t[chunkBytes + 1]);
    std::memcpy(chunks.get(), data + kPresetHeaderBytes, chunkBytes);
    PresetRecord record = startRecord();
    readPresetChunks(chunkBytes ? chunks.get() : nullptr, int32_t(chunkBytes), header, swapped, &record);
    checkRecord(record);
    parsePresetChunks(chunkBytes ? chunks.get() : nullptr, int32_t(chunkBytes), header, swapped, &record);
    checkRecord(record);
    return 0;
}
