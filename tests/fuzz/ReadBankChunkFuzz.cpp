// A host state of any content, taken apart as the product controller does.

#include "FuzzChecks.h"
#include "ZUBPresetFormats.h"

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Shorter inputs are skipped, because the magic and header are read from fixed offsets in
    // front of the chunks.
    if (size < size_t(kBankChunksOffset))
        return 0;
    int32_t magic = 0;
    std::memcpy(&magic, data + kBankPrefixMagicOffset, 4);
    // Only the exact swapped magic marks the data as byte-swapped. Any other value is read as
    // native order.
    const bool swapped = magic == kPresetMagicSwapped;
    std::unique_ptr<uint8_t[]> header(new uint8_t[kPresetHeaderBytes]);
    std::memcpy(header.get(), data + kBankHeaderOffset, kPresetHeaderBytes);
    const size_t chunkBytes = size - kBankChunksOffset;
    // The extra byte keeps the block allocated when there are no chunk bytes, but an empty chunk
    // area is still passed as null.
    std::unique_ptr<uint8_t[]> chunks(new uint8_t[chunkBytes + 1]);
    std::memcpy(chunks.get(), data + kBankChunksOffset, chunkBytes);

    PresetRecord bank[kBankPrograms];
    // Every record starts from known in-range values, so any record `readBankChunk` leaves
    // untouched also passes `checkRecord`.
    for (PresetRecord& record : bank)
        record = startRecord();
    const PresetRecord defaults = startRecord();
    const BankChunkResult result = readBankChunk(header.get(), chunkBytes ? chunks.get() : nullptr,
                                                 int32_t(chunkBytes), swapped, bank, &defaults);
    // The program index only has to be in range when the result is valid.
    if (result.valid && (result.program < 0 || result.program >= kBankPrograms))
        __builtin_trap();
    if (result.hasZoom && result.zoomPercent <= 0)
        __builtin_trap();
    for (const PresetRecord& record : bank)
        checkRecord(record);
    return 0;
}
