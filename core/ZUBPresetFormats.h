#pragma once

#include "PresetRecord.h"

#include <cstdint>
#include <cstdio>

// The two byte images that carry presets: the single-preset image (every .zub file and the
// clipboard value "MemoA") and the bank image (the host state of an instance). Both are a 41-byte
// header followed by chunks; every multi-byte field is little-endian as written. A reader accepts
// an image whose magic reads reversed and then reverses every 32-bit field itself.
// The functions keep no state and touch only what they are given: any thread, reentrant.

constexpr int32_t kPresetMagic = 0x5168467A;        // 'QhFz', bytes 7A 46 68 51
constexpr int32_t kPresetMagicSwapped = 0x7A466851; // the same bytes read in the other order
constexpr uint8_t kPresetVersionSingle = 34;
constexpr uint8_t kPresetVersionBank = 56;
constexpr int32_t kPresetHeaderConstant = 0x02000000;
constexpr int32_t kPresetHeaderConstant2 = 13;

// Header offsets.
constexpr int32_t kPresetHeaderBytes = 41;
constexpr int32_t kHeaderMagicOffset = 0;
constexpr int32_t kHeaderVersionOffset = 4;
constexpr int32_t kHeaderConstantOffset = 5;
constexpr int32_t kHeaderParamsPerProgramOffset = 9;
constexpr int32_t kHeaderChunkCountOffset = 13;
constexpr int32_t kHeaderProgramOffset = 17;
constexpr int32_t kHeaderPayloadSizeOffset = 21;
constexpr int32_t kHeaderConstant2Offset = 25;
constexpr int32_t kHeaderHostBypassOffset = 29;
constexpr int32_t kHeaderZoomOffset = 33;
constexpr int32_t kHeaderReservedOffset = 37;

// Chunks: a 12-byte head {type, data size, program} and the data.
constexpr int32_t kChunkHeadBytes = 12;
constexpr int32_t kChunkTypeName = 0;
constexpr int32_t kChunkTypeParameter = 1;
constexpr int32_t kNameChunkDataBytes = 156;
constexpr int32_t kParameterChunkDataBytes = 20;
constexpr int32_t kNameChunkBytes = kChunkHeadBytes + kNameChunkDataBytes;                         // 168
constexpr int32_t kParameterChunkBytes = kChunkHeadBytes + kParameterChunkDataBytes;               // 32
constexpr int32_t kProgramBlockBytes = kNameChunkBytes + kPresetValueCount * kParameterChunkBytes; // 424

// Single-preset image.
constexpr int32_t kSinglePresetImageBytes = kPresetHeaderBytes + kProgramBlockBytes; // 465
// Bank image: an 8-byte prefix {0x02000000, magic}, then a header and three program blocks.
constexpr int32_t kBankPrefixBytes = 8;
constexpr int32_t kBankPrefixMagicOffset = 4;
constexpr int32_t kBankHeaderOffset = kBankPrefixBytes;                      // 8
constexpr int32_t kBankChunksOffset = kBankPrefixBytes + kPresetHeaderBytes; // 49
constexpr int32_t kBankProgramsWritten = 3;
constexpr int32_t kBankImageBytes = kBankChunksOffset + kBankProgramsWritten * kProgramBlockBytes; // 1321
constexpr int32_t kBankPrograms = 8;
// The buffer the bank image is written into; only the first 1321 bytes go to the host.
constexpr int32_t kHostStateBufferBytes = 3697;

static_assert(kSinglePresetImageBytes == 465);
static_assert(kBankImageBytes == 1321);

// What readBankChunk found.
struct BankChunkResult
{
    bool valid = false;     // false: the image was rejected and nothing changed
    int32_t program = 0;    // the program to make current, 0..7
    int32_t hostBypass = 0; // host-bypass state (internal index 17)
    bool hasZoom = false;   // false: the image names no zoom; the caller keeps its own
    int32_t zoomPercent = 0;
};

// A new 465-byte single-preset image of `record` in *out; returns 465. Null record or out, or
// no memory: returns 0 and *out (when given) becomes null. Free the image with freePresetImage.
int32_t writePresetRecord(const PresetRecord* record, int32_t hostBypass, int32_t zoomPercent, uint8_t** out);
void freePresetImage(uint8_t* image);

// Copies currentRecord into bank[0], zero-fills the kHostStateBufferBytes buffer, writes the bank
// image (programs 0..2 from bank[0..2]) into it, sets *out to the buffer and returns 1321.
// A missing bank, current record or buffer returns 0. The buffer belongs to the caller.
int32_t writeBankChunk(PresetRecord* bank, const PresetRecord* currentRecord, int32_t hostBypass,
                       int32_t zoomPercent, uint8_t* hostStateBuffer, void** out);

// Reads a bank image into bank[0..7]. header: the 41 bytes at bank-image offset 8 as stored
// (reversed here when swapped); chunks: the chunkBytes bytes from offset 49; swapped: the prefix
// magic stood in the other byte order. A name chunk resets its program to defaultRecord first.
// Nothing is read beyond chunkBytes. A negative chunk count (or a null argument) changes nothing
// and returns an invalid result.
BankChunkResult readBankChunk(const uint8_t* header, const uint8_t* chunks, int32_t chunkBytes, bool swapped,
                              PresetRecord* bank, const PresetRecord* defaultRecord);

// The clipboard reader. header: 41 bytes already in native order (the caller has checked magic
// and version and applied swapPresetHeader when swapped); chunks: chunkBytes bytes after the
// header. A value outside 0..1 restores the whole record as it was and ends the walk.
void readPresetChunks(const uint8_t* chunks, int32_t chunkBytes, const uint8_t* header, bool swapped,
                      PresetRecord* inOut);

// Reads one single-preset image from an open file (read from its current position, which should
// be the start). True when the magic and version matched and the chunks were parsed; false
// leaves the record as it was. Reads never more than the file holds.
bool parsePresetFile(FILE* file, PresetRecord* inOut);
// The chunk parser of parsePresetFile: a value that is NaN or outside 0..1 becomes the
// parameter's default. header as for readPresetChunks.
void parsePresetChunks(const uint8_t* chunks, int32_t chunkBytes, const uint8_t* header, bool swapped,
                       PresetRecord* inOut);

// Reverses in place the nine 32-bit header fields at 5, 9, ..., 37; bytes 0..4 stay.
void swapPresetHeader(uint8_t* header);
