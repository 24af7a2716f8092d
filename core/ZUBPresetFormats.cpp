/*
 * Reads and writes preset images: a fixed header followed by chunks, each a head of three int32
 * fields (type, data size, program) and then its data. Writers always store fields little-endian;
 * writeHeader fills the header and writeProgramBlock writes one program as a name chunk plus one
 * parameter chunk per preset value. Readers feed every chunk through walkChunks, which checks it
 * against the buffer end before a visitor sees it. The three chunk readers differ only in what
 * they do with a value outside 0..1: the bank reader clamps it, the paste reader undoes
 * everything, the file reader substitutes the default.
 */
#include "ZUBPresetFormats.h"

#include "ZUBParameters.h"
#include "ZUBValueRules.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr int32_t kParametersPerProgram = kPresetValueCount;
constexpr int32_t kSingleChunkCount = 1 + kPresetValueCount;                  // 9
// Nine chunks per program, so 27 means three programs are written.
constexpr int32_t kBankChunkCount = kBankProgramsWritten * kSingleChunkCount; // 27
constexpr int32_t kNameBytesInChunk = kPresetNameBytes;                       // 24
constexpr int32_t kParamIndexAt = 0; // within a parameter chunk's data
// The index sits at data byte 0 and the float at byte 12, so a parameter chunk needs at least 16
// data bytes to be read.
constexpr int32_t kParamValueAt = 12;
constexpr int32_t kParamDataNeeded = kParamValueAt + 4;
// A preset file's payload is read up to this size; real images have 424 bytes.
constexpr int32_t kMaxFilePayloadBytes = 1 << 20;

// Reverses the byte order, e.g. 0x11223344 becomes 0x44332211.
uint32_t swap32(uint32_t value)
{
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

// Builds the value from bytes in little-endian order whatever the host's byte order.
uint32_t loadLe32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// With swapped set, the four bytes are read as big-endian instead.
int32_t readInt(const uint8_t* at, bool swapped)
{
    const uint32_t value = loadLe32(at);
    return int32_t(swapped ? swap32(value) : value);
}

// Reinterprets the 32 bits as a float through memcpy, with no numeric conversion.
float readFloat(const uint8_t* at, bool swapped)
{
    const uint32_t bits = uint32_t(readInt(at, swapped));
    float value = 0;
    std::memcpy(&value, &bits, 4);
    return value;
}

void writeInt(uint8_t* at, int32_t value)
{
    const auto bits = uint32_t(value);
    at[0] = uint8_t(bits);
    at[1] = uint8_t(bits >> 8);
    at[2] = uint8_t(bits >> 16);
    at[3] = uint8_t(bits >> 24);
}

void writeFloat(uint8_t* at, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    writeInt(at, int32_t(bits));
}

// The program field and the reserved field are always written as 0; only the version, counts,
// sizes, bypass and zoom differ between callers.
void writeHeader(uint8_t* at, uint8_t version, int32_t chunkCount, int32_t payloadBytes, int32_t hostBypass,
                 int32_t zoomPercent)
{
    writeInt(at + kHeaderMagicOffset, kPresetMagic);
    at[kHeaderVersionOffset] = version;
    writeInt(at + kHeaderConstantOffset, kPresetHeaderConstant);
    writeInt(at + kHeaderParamsPerProgramOffset, kParametersPerProgram);
    writeInt(at + kHeaderChunkCountOffset, chunkCount);
    writeInt(at + kHeaderProgramOffset, 0);
    writeInt(at + kHeaderPayloadSizeOffset, payloadBytes);
    writeInt(at + kHeaderConstant2Offset, kPresetHeaderConstant2);
    writeInt(at + kHeaderHostBypassOffset, hostBypass);
    writeInt(at + kHeaderZoomOffset, zoomPercent);
    writeInt(at + kHeaderReservedOffset, 0);
}

// A name chunk and the eight parameter chunks of one program; `at` must be zeroed.
void writeProgramBlock(uint8_t* at, const PresetRecord& record, int32_t program)
{
    // Each chunk's third field is its program number; the name is copied as the full 24 bytes, so
    // record.name must hold at least that many.
    writeInt(at, kChunkTypeName);
    writeInt(at + 4, kNameChunkDataBytes);
    writeInt(at + 8, program);
    std::memcpy(at + kChunkHeadBytes, record.name, kNameBytesInChunk);
    at += kNameChunkBytes;
    for (int32_t index = 0; index < kPresetValueCount; ++index, at += kParameterChunkBytes) {
        writeInt(at, kChunkTypeParameter);
        writeInt(at + 4, kParameterChunkDataBytes);
        writeInt(at + 8, program);
        // Bytes 4..11 of the data are never written and stay zero only because the block was
        // zeroed beforehand.
        writeInt(at + kChunkHeadBytes + kParamIndexAt, index);
        writeFloat(at + kChunkHeadBytes + kParamValueAt, record.values[index]);
    }
}

// data points into the caller's buffer and size counts the data only, not the 12-byte head.
struct Chunk
{
    int32_t type;
    int32_t program;
    const uint8_t* data;
    int32_t size;
};

// Walks `count` chunks within `bytes` bytes and calls visit for each; visit returns false to stop.
// A chunk whose head or data would pass the end, or whose size is negative, ends the walk.
template <typename Visit>
void walkChunks(const uint8_t* chunks, int32_t bytes, int32_t count, bool swapped, Visit visit)
{
    if (chunks == nullptr || bytes <= 0 || count <= 0)
        return;
    // Kept in 64 bits so position plus a size near INT32_MAX cannot overflow before it is compared
    // with bytes.
    int64_t position = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (position + kChunkHeadBytes > bytes)
            return;
        const uint8_t* head = chunks + position;
        const int32_t size = readInt(head + 4, swapped);
        // A negative size would move the walk backwards, so it ends the walk like a chunk running
        // past the end.
        if (size < 0 || position + kChunkHeadBytes + size > bytes)
            return;
        if (!visit(Chunk{readInt(head, swapped), readInt(head + 8, swapped), head + kChunkHeadBytes, size}))
            return;
        position += kChunkHeadBytes + int64_t(size);
    }
}

// A name chunk shorter than the 24 name bytes is neither kind and is skipped.
bool isNameChunk(const Chunk& chunk)
{
    return chunk.type == kChunkTypeName && chunk.size >= kNameBytesInChunk;
}

bool isParameterChunk(const Chunk& chunk)
{
    return chunk.type == kChunkTypeParameter && chunk.size >= kParamDataNeeded;
}

void takeName(const Chunk& chunk, PresetRecord* record)
{
    std::memcpy(record->name, chunk.data, kNameBytesInChunk);
    // The last byte is forced to zero so a name that fills all 24 bytes still ends within the
    // record.
    record->name[kPresetNameBytes - 1] = 0;
}

struct ParameterValue
{
    int32_t index;
    float value;
};

ParameterValue parameterOf(const Chunk& chunk, bool swapped)
{
    return {readInt(chunk.data + kParamIndexAt, swapped), readFloat(chunk.data + kParamValueAt, swapped)};
}

bool isPresetParameter(int32_t index)
{
    return index >= 0 && index < kPresetValueCount;
}

// Reads without swapping, so the header given must already be in host order.
int32_t headerInt(const uint8_t* header, int32_t offset)
{
    return readInt(header + offset, false);
}

// When the position is unknown or the seek fails the cap is returned, leaving the read limited by
// the cap and by fread alone; the file position is restored afterwards.
size_t remainingBytes(FILE* file)
{
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return size_t(kMaxFilePayloadBytes);
    const long end = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return end > here ? size_t(end - here) : 0;
}

} // namespace

// The bytes before kHeaderConstantOffset (magic and version) are left as they are; every later
// 4-byte field is reversed in place, so a second call restores the header.
void swapPresetHeader(uint8_t* header)
{
    if (header == nullptr)
        return;
    for (int32_t offset = kHeaderConstantOffset; offset < kPresetHeaderBytes; offset += 4)
        writeInt(header + offset, int32_t(swap32(loadLe32(header + offset))));
}

// On success *out owns a new image of kSinglePresetImageBytes that the caller must release with
// freePresetImage; on any failure the result is 0 and *out is null.
int32_t writePresetRecord(const PresetRecord* record, int32_t hostBypass, int32_t zoomPercent, uint8_t** out)
{
    if (out != nullptr)
        *out = nullptr;
    if (record == nullptr || out == nullptr)
        return 0;
    auto* image = new (std::nothrow) uint8_t[kSinglePresetImageBytes];
    if (image == nullptr)
        return 0;
    // writeProgramBlock relies on a zeroed image.
    std::memset(image, 0, kSinglePresetImageBytes);
    writeHeader(image, kPresetVersionSingle, kSingleChunkCount, kProgramBlockBytes, hostBypass, zoomPercent);
    writeProgramBlock(image + kPresetHeaderBytes, *record, 0);
    *out = image;
    return kSinglePresetImageBytes;
}

void freePresetImage(uint8_t* image)
{
    delete[] image;
}

// The current record first replaces bank[0] (skipped when they are the same object).
// hostStateBuffer must hold kHostStateBufferBytes; *out receives that buffer itself, not a copy,
// and the result is kBankImageBytes.
int32_t writeBankChunk(PresetRecord* bank, const PresetRecord* currentRecord, int32_t hostBypass,
                       int32_t zoomPercent, uint8_t* hostStateBuffer, void** out)
{
    if (bank == nullptr || currentRecord == nullptr || hostStateBuffer == nullptr)
        return 0;
    if (&bank[0] != currentRecord)
        bank[0] = *currentRecord;
    std::memset(hostStateBuffer, 0, kHostStateBufferBytes);
    writeInt(hostStateBuffer, kPresetHeaderConstant);
    writeInt(hostStateBuffer + kBankPrefixMagicOffset, kPresetMagic);
    writeHeader(hostStateBuffer + kBankHeaderOffset, kPresetVersionBank, kBankChunkCount,
                kBankProgramsWritten * kProgramBlockBytes, hostBypass, zoomPercent);
    for (int32_t program = 0; program < kBankProgramsWritten; ++program)
        writeProgramBlock(hostStateBuffer + kBankChunksOffset + program * kProgramBlockBytes, bank[program],
                          program);
    if (out != nullptr)
        *out = hostStateBuffer;
    return kBankImageBytes;
}

BankChunkResult readBankChunk(const uint8_t* header, const uint8_t* chunks, int32_t chunkBytes, bool swapped,
                              PresetRecord* bank, const PresetRecord* defaultRecord)
{
    BankChunkResult result;
    if (header == nullptr || bank == nullptr || defaultRecord == nullptr)
        return result;
    // Swapped on a local copy so the caller's header stays unchanged.
    uint8_t fields[kPresetHeaderBytes];
    std::memcpy(fields, header, kPresetHeaderBytes);
    if (swapped)
        swapPresetHeader(fields);
    const int32_t count = headerInt(fields, kHeaderChunkCountOffset);
    if (count < 0)
        return result;
    // valid is set as soon as the chunk count is non-negative, even if no chunk turns out
    // readable.
    result.valid = true;
    result.hostBypass = headerInt(fields, kHeaderHostBypassOffset);
    const int32_t program = headerInt(fields, kHeaderProgramOffset);
    // A program number outside the bank falls back to 0; a zoom of 0 or below means no zoom.
    result.program = (program >= 0 && program < kBankPrograms) ? program : 0;
    const int32_t zoom = headerInt(fields, kHeaderZoomOffset);
    result.hasZoom = zoom > 0;
    result.zoomPercent = result.hasZoom ? zoom : 0;

    walkChunks(chunks, chunkBytes, count, swapped, [&](const Chunk& chunk) {
        // A chunk of a program outside the bank is ignored, but the walk goes on.
        if (chunk.program < 0 || chunk.program >= kBankPrograms)
            return true;
        PresetRecord& record = bank[chunk.program];
        if (isNameChunk(chunk)) {
            // A program's values start from the defaults whenever its name chunk is met.
            record = *defaultRecord;
            // An empty name keeps the name of the default record.
            if (chunk.data[0] != 0)
                takeName(chunk, &record);
        } else if (isParameterChunk(chunk)) {
            auto [index, value] = parameterOf(chunk, swapped);
            // Values are clamped into 0..1, e.g. 1.5 becomes 1.0 and -0.2 or NaN becomes 0.0.
            if (std::isnan(value) || value < 0.0f)
                value = 0.0f;
            else if (value > 1.0f)
                value = 1.0f;
            if (isPresetParameter(index))
                record.values[index] = value;
        }
        return true;
    });
    return result;
}

// Unlike readBankChunk, the header is read as given, so the caller must pass it already in host
// order. The walk stops at the first unusable value and restores the record as it was on entry.
void readPresetChunks(const uint8_t* chunks, int32_t chunkBytes, const uint8_t* header, bool swapped,
                      PresetRecord* inOut)
{
    if (inOut == nullptr || header == nullptr)
        return;
    const PresetRecord entry = *inOut;
    walkChunks(chunks, chunkBytes, headerInt(header, kHeaderChunkCountOffset), swapped,
               [&](const Chunk& chunk) {
                   if (isNameChunk(chunk)) {
                       takeName(chunk, inOut);
                   } else if (isParameterChunk(chunk)) {
                       auto [index, value] = parameterOf(chunk, swapped);
                       // NaN is turned into 0.0 first, so it is taken as a value rather than
                       // undoing the paste.
                       if (std::isnan(value))
                           value = 0.0f;
                       // An unknown index is skipped before the check, so its value can never undo
                       // the paste.
                       if (!isPresetParameter(index))
                           return true;
                       if (!isNormalized(value)) {
                           *inOut = entry; // one bad value undoes the whole paste
                           return false;
                       }
                       inOut->values[index] = value;
                   }
                   return true;
               });
}

// Never stops early: an unusable value is replaced by its index's default, and every name chunk
// overwrites the name, so the last one wins.
void parsePresetChunks(const uint8_t* chunks, int32_t chunkBytes, const uint8_t* header, bool swapped,
                       PresetRecord* inOut)
{
    if (inOut == nullptr || header == nullptr)
        return;
    walkChunks(chunks, chunkBytes, headerInt(header, kHeaderChunkCountOffset), swapped,
               [&](const Chunk& chunk) {
                   if (isNameChunk(chunk)) {
                       takeName(chunk, inOut);
                   } else if (isParameterChunk(chunk)) {
                       auto [index, value] = parameterOf(chunk, swapped);
                       if (!isNormalized(value))
                           value = float(getDefaultParameterValue(index));
                       if (isPresetParameter(index))
                           inOut->values[index] = value;
                   }
                   return true;
               });
}

// Returns true once the header has been read, even when the payload is short or missing; values
// absent from the file keep what inOut held before.
bool parsePresetFile(FILE* file, PresetRecord* inOut)
{
    if (file == nullptr)
        return false;
    uint8_t header[kPresetHeaderBytes] = {};
    // The magic and the version byte are read and checked first, before the rest of the header is
    // trusted.
    if (std::fread(header, 1, 5, file) != 5)
        return false;
    const int32_t magic = readInt(header, false);
    if (magic != kPresetMagic && magic != kPresetMagicSwapped)
        return false;
    const bool swapped = magic == kPresetMagicSwapped;
    if (header[kHeaderVersionOffset] != kPresetVersionSingle)
        return false;
    if (std::fread(header + 5, 1, kPresetHeaderBytes - 5, file) != size_t(kPresetHeaderBytes - 5))
        return false;
    if (swapped)
        swapPresetHeader(header);

    // A payload of 0 or below reads nothing; otherwise it is capped at 1 MiB and then at the bytes
    // left, e.g. a claim of 5000 with 424 bytes remaining reads 424.
    const int32_t payload = headerInt(header, kHeaderPayloadSizeOffset);
    size_t wanted = payload > 0 ? size_t(payload) : 0;
    if (wanted > size_t(kMaxFilePayloadBytes))
        wanted = size_t(kMaxFilePayloadBytes);
    if (wanted > 0) {
        const size_t left = remainingBytes(file);
        if (wanted > left)
            wanted = left;
    }
    // Images of up to 1024 bytes, which covers real 424-byte images, are read without allocating.
    uint8_t small[1024];
    uint8_t* chunks = small;
    if (wanted > sizeof small) {
        chunks = new (std::nothrow) uint8_t[wanted];
        if (chunks == nullptr)
            return false;
    }
    const size_t got = wanted > 0 ? std::fread(chunks, 1, wanted, file) : 0;
    // got can be less than wanted after a short read; walkChunks then ends at the last whole
    // chunk.
    parsePresetChunks(chunks, int32_t(got), header, swapped, inOut);
    if (chunks != small)
        delete[] chunks;
    return true;
}
