/*
 * Writes preset records as single-preset images and bank images, reads them back through every
 * reader, and checks both writers against reference bytes. A single image is a 41-byte header
 * (magic, a version byte, nine 4-byte fields), a 168-byte name chunk at 41 and eight 32-byte
 * parameter chunks from 209, 465 bytes in all. A bank image has an 8-byte prefix, the header, and
 * three 424-byte program blocks. Files go through a memory FILE; the clipboard and bank readers
 * get exact-size heap copies. Corrupt and cut inputs check what each reader keeps, rejects,
 * defaults or clamps.
 */
#include "PresetImageBytes.h"
#include "ZUBPresetFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Zero-fills first, so the name copied with at most sizeof name − 1 bytes always ends in a
// terminator, and values not listed stay 0.
PresetRecord record(const char* name, std::initializer_list<float> values)
{
    PresetRecord r{};
    std::strncpy(r.name, name, sizeof r.name - 1);
    int i = 0;
    for (float v : values)
        r.values[i++] = v;
    return r;
}

// Every name and value of kOther differs from kDefault's, so a reader that starts from one and
// must end with the other shows any field it skipped.
const PresetRecord kDefault = record("Default", {0.5f, 0.25f, 0.25f, 0.25f, 0.5f, 0.5f, 0.0f, 0.0f});
const PresetRecord kOther = record("Other", {0.9f, 0.7f, 0.6f, 0.1f, 0.75f, 0.4f, 0.3f, 1.0f});

bool sameRecord(const PresetRecord& a, const PresetRecord& b)
{
    return std::strcmp(a.name, b.name) == 0 && std::memcmp(a.values, b.values, sizeof a.values) == 0;
}

// writePresetRecord allocates the image and returns its size; the bytes are copied to a vector and
// the block goes back through freePresetImage.
std::vector<uint8_t> singleImage(const PresetRecord& r, int32_t hostBypass = 0, int32_t zoom = 100)
{
    uint8_t* image = nullptr;
    EXPECT_EQ(writePresetRecord(&r, hostBypass, zoom, &image), kSinglePresetImageBytes);
    std::vector<uint8_t> bytes(image, image + kSinglePresetImageBytes);
    freePresetImage(image);
    return bytes;
}

// The buffer starts as 0xEE so a test can see which bytes the writer clears; the writer must put
// the image at the buffer's start and return kBankImageBytes (1321), and the vector is then cut to
// the image.
std::vector<uint8_t> bankImage(PresetRecord* bank, const PresetRecord& current, int32_t hostBypass = 0,
                               int32_t zoom = 100)
{
    std::vector<uint8_t> buffer(kHostStateBufferBytes, 0xEE);
    void* out = nullptr;
    EXPECT_EQ(writeBankChunk(bank, &current, hostBypass, zoom, buffer.data(), &out), kBankImageBytes);
    EXPECT_EQ(out, buffer.data());
    buffer.resize(kBankImageBytes);
    return buffer;
}

// Patches one field of a written image in place, in host byte order, to corrupt a header or chunk
// field.
void put32(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

void putFloat(std::vector<uint8_t>& bytes, size_t at, float value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// A single image begins its header at offset 0; bank images pass 8, where their header starts
// after the prefix.
std::vector<uint8_t> reversedSingle(const std::vector<uint8_t>& bytes)
{
    return reverseImageFields(bytes, 0);
}

// The bytes in a heap block of exactly their size, so a read past the end is caught.
std::unique_ptr<uint8_t[]> exact(const std::vector<uint8_t>& bytes, size_t from, size_t count)
{
    std::unique_ptr<uint8_t[]> copy(new uint8_t[count]);
    std::memcpy(copy.get(), bytes.data() + from, count);
    return copy;
}

bool parseFile(const std::vector<uint8_t>& bytes, PresetRecord* inOut)
{
    std::vector<uint8_t> data = bytes;
    // The stream is still opened with the original size, so this byte only gives data() storage
    // and is never read.
    if (data.empty())
        data.push_back(0); // fmemopen needs a buffer
    FILE* file = fmemopen(data.data(), bytes.size(), "rb");
    // A null stream is handed on, so an empty input also tests what parsePresetFile does without a
    // file.
    if (file == nullptr) // an empty "file"
        return parsePresetFile(nullptr, inOut);
    const bool parsed = parsePresetFile(file, inOut);
    std::fclose(file);
    return parsed;
}

// Reads as a paste does. The magic tells the byte order. The caller swaps the 41-byte header
// itself, and readPresetChunks gets the swapped flag for the chunks, which sit in an exact-size
// block. ASSERT_TRUE returns from this helper only, so the calling test goes on after a bad magic.
void readClipboard(std::vector<uint8_t> bytes, PresetRecord* inOut)
{
    int32_t magic = 0;
    std::memcpy(&magic, bytes.data(), 4);
    ASSERT_TRUE(magic == kPresetMagic || magic == kPresetMagicSwapped);
    const bool swapped = magic == kPresetMagicSwapped;
    uint8_t header[kPresetHeaderBytes];
    std::memcpy(header, bytes.data(), kPresetHeaderBytes);
    if (swapped)
        swapPresetHeader(header);
    auto chunks = exact(bytes, kPresetHeaderBytes, bytes.size() - kPresetHeaderBytes);
    readPresetChunks(chunks.get(), int32_t(bytes.size() - kPresetHeaderBytes), header, swapped, inOut);
}

TEST(SinglePresetImage, DefaultImageBytes)
{
    // 465 = 41 header + 168 name chunk + 8 × 32 parameter chunks.
    const auto bytes = singleImage(kDefault, 0, 100);
    ASSERT_EQ(bytes.size(), 465u);
    // Magic, version byte 0x22, then fields at 5, 9, 13 (chunk count 9: the name chunk and eight
    // parameter chunks), 17, 21 (payload 0x1A8 = 424 = 168 + 8 × 32) and 25.
    const uint8_t head[29] = {0x7A, 0x46, 0x68, 0x51, 0x22, 0x00, 0x00, 0x00, 0x02, 0x08,
                              0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                              0x00, 0xA8, 0x01, 0x00, 0x00, 0x0D, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(bytes.data(), head, sizeof head), 0);
    // The name chunk at 41 has a 12-byte head, so the name starts at 53.
    EXPECT_EQ(std::memcmp(bytes.data() + 53, "Default", 8), 0);
    const uint8_t quarter[4] = {0x00, 0x00, 0x80, 0x3E};
    EXPECT_EQ(std::memcmp(bytes.data() + 265, quarter, 4), 0) << "Mix at 209 + 32 + 24";
    // Host bypass and zoom at 29 and 33; every parameter chunk names its index at chunk offset 12.
    const auto other = singleImage(kOther, 1, 250);
    int32_t field = 0;
    std::memcpy(&field, other.data() + 29, 4);
    EXPECT_EQ(field, 1);
    std::memcpy(&field, other.data() + 33, 4);
    EXPECT_EQ(field, 250);
    for (int32_t i = 0; i < 8; ++i) {
        std::memcpy(&field, other.data() + 209 + 32 * i + 12, 4);
        EXPECT_EQ(field, i);
    }
    // A non-null start value, so the check below shows that a null record sets the out pointer to
    // null rather than leaving it.
    uint8_t* none = reinterpret_cast<uint8_t*>(1);
    EXPECT_EQ(writePresetRecord(nullptr, 0, 100, &none), 0);
    EXPECT_EQ(none, nullptr);
}

// Reference bytes written as hex pairs; "00xN" stands for N zero bytes.
std::vector<uint8_t> referenceBytes(const char* text)
{
    std::vector<uint8_t> bytes;
    std::istringstream in(text);
    for (std::string token; in >> token;) {
        // rfind at position 0 only tests for the prefix, so "00x149" expands to 149 zero bytes
        // while a plain "00" is one byte.
        if (token.rfind("00x", 0) == 0)
            bytes.insert(bytes.end(), std::stoul(token.substr(3)), 0);
        else
            bytes.push_back(uint8_t(std::stoul(token, nullptr, 16)));
    }
    return bytes;
}

// The first offset at which two images differ, for the failure message.
size_t firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    // Equals the shorter length when one image is a prefix of the other.
    return i;
}

// The .zub file of "Default" with host bypass 0 and zoom 100: header, name chunk, eight
// parameter chunks {type 1, 20 bytes, program 0, index, 8 zero bytes, float32 value, 0}.
const char* const kDefaultImage =
    "7A 46 68 51 22  00 00 00 02  08 00 00 00  09 00 00 00  00 00 00 00  A8 01 00 00  0D 00 00 00  "
    "00 00 00 00  64 00 00 00  00 00 00 00\n"
    "00 00 00 00 9C 00 00 00 00 00 00 00  44 65 66 61 75 6C 74 00x149\n"
    "01 00 00 00 14 00 00 00 00 00 00 00  00 00 00 00 00x8 00 00 00 3F 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 00 00 00 00  01 00 00 00 00x8 00 00 80 3E 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 00 00 00 00  02 00 00 00 00x8 00 00 80 3E 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 00 00 00 00  03 00 00 00 00x8 00 00 80 3E 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 00 00 00 00  04 00 00 00 00x8 00 00 00 3F 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 00 00 00 00  05 00 00 00 00x8 00 00 00 3F 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 00 00 00 00  06 00 00 00 00x8 00 00 00 00 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 00 00 00 00  07 00 00 00 00x8 00 00 00 00 00 00 00 00\n";

TEST(SinglePresetImage, WholeDefaultImageMatchesTheReferenceBytes)
{
    const std::vector<uint8_t> expected = referenceBytes(kDefaultImage);
    ASSERT_EQ(expected.size(), 465u);
    const auto bytes = singleImage(kDefault, 0, 100);
    EXPECT_EQ(bytes, expected) << "first difference at byte " << firstDifference(bytes, expected);
}

TEST(SinglePresetImage, BothByteOrdersThroughBothReaders)
{
    const auto native = singleImage(kOther);
    const auto reversed = reversedSingle(native);
    // The reversed image must differ, or the loop would test one byte order twice.
    ASSERT_NE(native, reversed);
    for (const auto* image : {&native, &reversed}) {
        // Each reader starts from kDefault, so ending equal to kOther proves every field was read.
        PresetRecord fromFile = kDefault;
        EXPECT_TRUE(parseFile(*image, &fromFile));
        EXPECT_TRUE(sameRecord(fromFile, kOther));
        PresetRecord fromClipboard = kDefault;
        readClipboard(*image, &fromClipboard);
        EXPECT_TRUE(sameRecord(fromClipboard, kOther));
    }
}

TEST(SinglePresetImage, OutOfRangeValueFileTakesDefaultClipboardUndoesAll)
{
    auto bytes = singleImage(kOther);
    // 209 + 32 × 2 + 24 is the value of the parameter chunk of index 2, Decay; the readers treat
    // 1.5 as out of range.
    putFloat(bytes, 209 + 32 * 2 + 24, 1.5f); // Decay
    PresetRecord fromFile = kDefault;
    EXPECT_TRUE(parseFile(bytes, &fromFile));
    EXPECT_EQ(fromFile.values[2], 0.25f) << "the file reader takes Decay's default";
    EXPECT_STREQ(fromFile.name, "Other");
    EXPECT_EQ(fromFile.values[1], 0.7f);

    PresetRecord pasted = kDefault;
    readClipboard(bytes, &pasted);
    EXPECT_TRUE(sameRecord(pasted, kDefault))
        << "the clipboard reader restores the whole record, name included";

    // NaN: default in a file, 0 on the clipboard.
    putFloat(bytes, 209 + 32 * 2 + 24, NAN);
    PresetRecord nanFile = kDefault;
    parseFile(bytes, &nanFile);
    EXPECT_EQ(nanFile.values[2], 0.25f);
    // Unlike 1.5, NaN does not make the clipboard reader restore the record: the name stays read
    // and Decay becomes 0.
    PresetRecord nanPaste = kDefault;
    readClipboard(bytes, &nanPaste);
    EXPECT_EQ(nanPaste.values[2], 0.0f);
    EXPECT_STREQ(nanPaste.name, "Other");
}

TEST(SinglePresetImage, NameIsAlwaysTerminatedAndForeignIndexesIgnored)
{
    auto bytes = singleImage(kOther);
    std::memset(bytes.data() + 53, 'N', 24); // 24 name bytes without a terminator
    put32(bytes, 209 + 12, 9);               // index 9 instead of 0
    PresetRecord r = kDefault;
    parseFile(bytes, &r);
    // Only 23 of the 24 bytes survive, which leaves room for the terminator.
    EXPECT_EQ(std::string(r.name), std::string(23, 'N'));
    EXPECT_EQ(r.values[0], 0.5f) << "index 9 is ignored";
}

TEST(SinglePresetImage, RejectedFilesLeaveTheRecord)
{
    const auto good = singleImage(kOther);
    std::vector<std::vector<uint8_t>> rejected = {
        {}, {0x7A, 0x46, 0x68, 0x51}, std::vector<uint8_t>(good.begin(), good.begin() + 30)};
    auto badMagic = good;
    badMagic[0] = 0x7B;
    rejected.push_back(badMagic);
    auto badVersion = good;
    badVersion[4] = 56;
    rejected.push_back(badVersion);
    for (const auto& bytes : rejected) {
        PresetRecord r = kDefault;
        EXPECT_FALSE(parseFile(bytes, &r)) << bytes.size() << " bytes";
        // A rejected file leaves every field as it was, the name included.
        EXPECT_TRUE(sameRecord(r, kDefault));
    }
}

TEST(SinglePresetImage, TruncatedPayloadKeepsWhatWasRead)
{
    const auto good = singleImage(kOther);
    // Header, name chunk and three parameter chunks, then the file ends inside the fourth.
    const std::vector<uint8_t> cut(good.begin(), good.begin() + 209 + 3 * 32 + 20);
    PresetRecord r = kDefault;
    // A cut payload is still accepted: the name, Output, Mix and Decay come from the file, and
    // Damp keeps its earlier value.
    EXPECT_TRUE(parseFile(cut, &r));
    EXPECT_STREQ(r.name, "Other");
    EXPECT_EQ(r.values[2], kOther.values[2]);
    EXPECT_EQ(r.values[3], kDefault.values[3]);
}

TEST(PresetChunks, CountBeyondTheDataStopsAtItsEnd)
{
    auto bytes = singleImage(kOther);
    // With both fields at INT32_MAX, the walk is bounded by the bytes present, and both readers
    // still take the whole record.
    put32(bytes, kHeaderChunkCountOffset, 0x7FFFFFFF);
    put32(bytes, kHeaderPayloadSizeOffset, 0x7FFFFFFF);
    PresetRecord viaFile = kDefault;
    EXPECT_TRUE(parseFile(bytes, &viaFile));
    EXPECT_TRUE(sameRecord(viaFile, kOther));
    PresetRecord viaClipboard = kDefault;
    readClipboard(bytes, &viaClipboard);
    EXPECT_TRUE(sameRecord(viaClipboard, kOther));

    // A chunk whose size claims more than is left, or a negative size, ends the walk.
    auto oversized = singleImage(kOther);
    // The size field, at chunk offset 4, of the chunk of index 4, at 209 + 128.
    put32(oversized, 209 + 32 * 4 + 4, 1000);
    PresetRecord r = kDefault;
    // Damp, read before the oversized chunk, is kept; from Transpose on, nothing is taken.
    parseFile(oversized, &r);
    EXPECT_EQ(r.values[3], kOther.values[3]);
    EXPECT_EQ(r.values[4], kDefault.values[4]);
    auto negative = singleImage(kOther);
    // The first parameter chunk's size goes negative, so the walk ends after the name chunk.
    put32(negative, 209 + 4, -12);
    PresetRecord n = kDefault;
    parseFile(negative, &n);
    EXPECT_EQ(n.values[0], kDefault.values[0]);
    EXPECT_STREQ(n.name, "Other");
}

TEST(SwapPresetHeader, ReversesTheNineFieldsOnly)
{
    uint8_t header[kPresetHeaderBytes];
    // Each byte holds its own offset, so after the swap each value shows where the byte came from:
    // offsets 0 to 4 (magic and version) stay, and each field from 5 to 40 is reversed, e.g. bytes
    // 5..8 then hold 8, 7, 6, 5.
    for (int i = 0; i < kPresetHeaderBytes; ++i)
        header[i] = uint8_t(i);
    swapPresetHeader(header);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(header[i], i);
    for (int field = 5; field < 41; field += 4)
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(header[field + b], field + 3 - b);
}

class BankImage : public testing::Test
{
protected:
    // Source programs differ from each other in name, Decay and Damp, so a block read into the
    // wrong record shows. Every target starts as kOther, so a record that no chunk reached stays
    // visibly untouched.
    void SetUp() override
    {
        for (int i = 0; i < 8; ++i) {
            source[i] = kDefault;
            source[i].values[2] = 0.1f * float(i);
            source[i].values[3] = 0.3f + 0.05f * float(i);
            std::snprintf(source[i].name, sizeof source[i].name, "Program %d", i);
            target[i] = kOther;
        }
    }
    // Splits an image as the host-state reader sees it: the 41-byte header after the 8-byte prefix
    // and the chunks from 49, each in an exact-size block. kDefault is the record a name chunk
    // resets to.
    BankChunkResult read(const std::vector<uint8_t>& image, bool swapped = false)
    {
        auto header = exact(image, 8, 41);
        auto chunks = exact(image, 49, image.size() - 49);
        return readBankChunk(header.get(), chunks.get(), int32_t(image.size() - 49), swapped, target,
                             &kDefault);
    }

    PresetRecord source[8];
    PresetRecord target[8];
};

TEST_F(BankImage, WritesCurrentAsProgramZeroAndReadsBack)
{
    // 1321 = 8 prefix + 41 header + 3 × 424: only the current record and bank records 1 and 2 are
    // written.
    const auto image = bankImage(source, kOther, 1, 180);
    ASSERT_EQ(image.size(), 1321u);
    EXPECT_TRUE(sameRecord(source[0], kOther)) << "bank record 0 becomes the current record";
    int32_t field = 0;
    std::memcpy(&field, image.data(), 4);
    // Read in host byte order, the prefix bytes 00 00 00 02 give 0x02000000 on a little-endian
    // host.
    EXPECT_EQ(field, 0x02000000);
    std::memcpy(&field, image.data() + 4, 4);
    EXPECT_EQ(field, kPresetMagic);
    EXPECT_EQ(image[12], 56);
    // Chunk count 27 = three programs × (one name chunk + eight parameter chunks).
    std::memcpy(&field, image.data() + 8 + 13, 4);
    EXPECT_EQ(field, 27);
    std::memcpy(&field, image.data() + 49 + 424 + 8, 4);
    EXPECT_EQ(field, 1) << "program block 1 carries program number 1";

    const BankChunkResult result = read(image);
    ASSERT_TRUE(result.valid);
    EXPECT_EQ(result.program, 0);
    EXPECT_EQ(result.hostBypass, 1);
    EXPECT_TRUE(result.hasZoom);
    EXPECT_EQ(result.zoomPercent, 180);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(sameRecord(target[i], source[i])) << i;
    for (int i = 3; i < 8; ++i)
        EXPECT_TRUE(sameRecord(target[i], kOther)) << "records not named keep what they held";

    void* out = nullptr;
    std::vector<uint8_t> buffer(kHostStateBufferBytes);
    // A null bank or a null buffer writes nothing and returns 0.
    EXPECT_EQ(writeBankChunk(nullptr, &kOther, 0, 100, buffer.data(), &out), 0);
    EXPECT_EQ(writeBankChunk(source, &kOther, 0, 100, nullptr, &out), 0);
    EXPECT_EQ(writeBankChunk(source, &source[0], 0, 100, buffer.data(), &out), 1321)
        << "current may be bank[0]";
}

// The host state of an instance whose current record is "Night", with bank records "Two" and
// "Third program", host bypass 1 and zoom 150: the prefix, a header of version 56 with 27 chunks
// and 1272 payload bytes, and three program blocks carrying their program numbers 0, 1 and 2.
const char* const kBankReferenceImage =
    "00 00 00 02  7A 46 68 51\n"
    "7A 46 68 51 38  00 00 00 02  08 00 00 00  1B 00 00 00  00 00 00 00  F8 04 00 00  0D 00 00 00  "
    "01 00 00 00  96 00 00 00  00 00 00 00\n"
    "00 00 00 00 9C 00 00 00 00 00 00 00  4E 69 67 68 74 00x151\n"
    "01 00 00 00 14 00 00 00 00 00 00 00  00 00 00 00 00x8 00 00 80 3F 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 00 00 00 00  01 00 00 00 00x8 00 00 00 3F 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 00 00 00 00  02 00 00 00 00x8 00 00 40 3F 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 00 00 00 00  03 00 00 00 00x8 00 00 80 3E 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 00 00 00 00  04 00 00 00 00x8 00 00 00 00 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 00 00 00 00  05 00 00 00 00x8 00 00 80 3F 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 00 00 00 00  06 00 00 00 00x8 00 00 00 3F 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 00 00 00 00  07 00 00 00 00x8 00 00 00 00 00 00 00 00\n"
    "00 00 00 00 9C 00 00 00 01 00 00 00  54 77 6F 00x153\n"
    "01 00 00 00 14 00 00 00 01 00 00 00  00 00 00 00 00x8 00 00 40 3F 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 01 00 00 00  01 00 00 00 00x8 00 00 00 3F 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 01 00 00 00  02 00 00 00 00x8 00 00 80 3E 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 01 00 00 00  03 00 00 00 00x8 00 00 80 3F 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 01 00 00 00  04 00 00 00 00x8 00 00 00 3F 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 01 00 00 00  05 00 00 00 00x8 00 00 00 00 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 01 00 00 00  06 00 00 00 00x8 00 00 80 3E 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 01 00 00 00  07 00 00 00 00x8 00 00 80 3F 00 00 00 00\n"
    "00 00 00 00 9C 00 00 00 02 00 00 00  54 68 69 72 64 20 70 72 6F 67 72 61 6D 00x143\n"
    "01 00 00 00 14 00 00 00 02 00 00 00  00 00 00 00 00x8 00 00 00 3E 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 02 00 00 00  01 00 00 00 00x8 00 00 C0 3E 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 02 00 00 00  02 00 00 00 00x8 00 00 20 3F 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 02 00 00 00  03 00 00 00 00x8 00 00 60 3F 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 02 00 00 00  04 00 00 00 00x8 00 00 00 3F 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 02 00 00 00  05 00 00 00 00x8 00 00 00 3F 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 02 00 00 00  06 00 00 00 00x8 00 00 00 00 00 00 00 00\n"
    "01 00 00 00 14 00 00 00 02 00 00 00  07 00 00 00 00x8 00 00 00 00 00 00 00 00\n";

TEST_F(BankImage, WholeBankImageMatchesTheReferenceBytes)
{
    const std::vector<uint8_t> expected = referenceBytes(kBankReferenceImage);
    ASSERT_EQ(expected.size(), 1321u);
    source[1] = record("Two", {0.75f, 0.5f, 0.25f, 1.0f, 0.5f, 0.0f, 0.25f, 1.0f});
    source[2] = record("Third program", {0.125f, 0.375f, 0.625f, 0.875f, 0.5f, 0.5f, 0.0f, 0.0f});
    const PresetRecord night = record("Night", {1.0f, 0.5f, 0.75f, 0.25f, 0.0f, 1.0f, 0.5f, 0.0f});

    // Into a buffer that held other bytes before: the whole buffer is cleared, not only the image.
    std::vector<uint8_t> buffer(kHostStateBufferBytes, 0xEE);
    void* out = nullptr;
    ASSERT_EQ(writeBankChunk(source, &night, 1, 150, buffer.data(), &out), kBankImageBytes);
    ASSERT_EQ(out, buffer.data());
    const std::vector<uint8_t> image(buffer.begin(), buffer.begin() + kBankImageBytes);
    EXPECT_EQ(image, expected) << "first difference at byte " << firstDifference(image, expected);
    EXPECT_TRUE(
        std::all_of(buffer.begin() + kBankImageBytes, buffer.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(BankImage, ReversedByteOrderReadsTheSame)
{
    // Fields are reversed from offset 8, leaving the prefix as written, and the read is told the
    // image is swapped.
    const auto image = reverseImageFields(bankImage(source, kOther, 1, 180), 8);
    const BankChunkResult result = read(image, true);
    ASSERT_TRUE(result.valid);
    EXPECT_EQ(result.hostBypass, 1);
    EXPECT_EQ(result.zoomPercent, 180);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(sameRecord(target[i], source[i])) << i;
}

TEST_F(BankImage, HeaderFieldsOutOfRange)
{
    const struct
    {
        int32_t program, zoom;
        int32_t expectedProgram;
        bool hasZoom;
    } cases[] = {{2, 0, 2, false}, {12, -5, 0, false}, {-1, 70, 0, true}, {7, 400, 7, true}};
    for (const auto& c : cases) {
        // A fresh image for each case, so one case's patches do not carry into the next.
        auto image = bankImage(source, kOther);
        put32(image, 8 + kHeaderProgramOffset, c.program);
        put32(image, 8 + kHeaderZoomOffset, c.zoom);
        const BankChunkResult result = read(image);
        EXPECT_TRUE(result.valid);
        EXPECT_EQ(result.program, c.expectedProgram) << c.program;
        EXPECT_EQ(result.hasZoom, c.hasZoom) << c.zoom;
    }
}

TEST_F(BankImage, NegativeChunkCountChangesNothing)
{
    auto image = bankImage(source, kOther);
    put32(image, 8 + kHeaderChunkCountOffset, -1);
    // A negative chunk count makes the whole read invalid before any record changes.
    EXPECT_FALSE(read(image).valid);
    for (const PresetRecord& r : target)
        EXPECT_TRUE(sameRecord(r, kOther));
}

TEST_F(BankImage, ProgramNumbersAndValueClamps)
{
    auto image = bankImage(source, kOther);
    put32(image, 49 + 424 + 8, 9); // program 1's name chunk says program 9: skipped
    for (int i = 0; i < 8; ++i)
        put32(image, 49 + 424 + 168 + 32 * i + 8, 5); // program 1's parameters now name program 5
    // Program 1's first three values become 1.5, -0.5 and NaN. The bank reader clamps the first
    // two to 1 and 0 and reads NaN as 0, where the file reader takes defaults.
    putFloat(image, 49 + 424 + 168 + 32 * 0 + 24, 1.5f);
    putFloat(image, 49 + 424 + 168 + 32 * 1 + 24, -0.5f);
    putFloat(image, 49 + 424 + 168 + 32 * 2 + 24, NAN);
    read(image);
    EXPECT_TRUE(sameRecord(target[1], kOther)) << "a chunk of program 9 changes nothing";
    EXPECT_STREQ(target[5].name, "Other") << "program 5 without a name chunk keeps its name";
    EXPECT_EQ(target[5].values[0], 1.0f);
    EXPECT_EQ(target[5].values[1], 0.0f);
    EXPECT_EQ(target[5].values[2], 0.0f);
    EXPECT_EQ(target[5].values[3], source[1].values[3]);
    EXPECT_EQ(target[5].values[4], source[1].values[4]);
}

TEST_F(BankImage, EmptyNameKeepsTheDefaultName)
{
    // An empty name with a changed Tune: the values still arrive, while the name stays the default
    // record's.
    source[2].name[0] = 0;
    source[2].values[5] = 0.9f;
    const auto image = bankImage(source, kOther);
    read(image);
    EXPECT_STREQ(target[2].name, "Default");
    EXPECT_EQ(target[2].values[5], 0.9f);
}

TEST_F(BankImage, TruncatedImagesStopInsideTheirBytes)
{
    const auto full = bankImage(source, kOther);
    // Cuts at the end of the header, inside program 0's name chunk, inside program 1's name-chunk
    // head, and one byte short of the end: every read stays valid.
    for (size_t size : {size_t(49), size_t(49 + 100), size_t(49 + 424 + 7), size_t(1320)}) {
        // Targets are reset on each pass, so every cut starts from the same state.
        for (PresetRecord& r : target)
            r = kOther;
        const std::vector<uint8_t> cut(full.begin(), full.begin() + long(size));
        EXPECT_TRUE(read(cut).valid) << size;
    }
    // The walk took program 0 whole and program 1 up to the cut.
    for (PresetRecord& r : target)
        r = kOther;
    // 49 + 424 + 168 + 96 ends right after program 1's parameter chunk of index 2.
    const std::vector<uint8_t> cut(full.begin(), full.begin() + 49 + 424 + 168 + 32 * 3);
    read(cut);
    EXPECT_TRUE(sameRecord(target[0], source[0]));
    EXPECT_EQ(target[1].values[2], source[1].values[2]);
    EXPECT_EQ(target[1].values[3], kDefault.values[3]) << "name chunk reset it to the default";
    EXPECT_TRUE(sameRecord(target[2], kOther));
}

} // namespace
