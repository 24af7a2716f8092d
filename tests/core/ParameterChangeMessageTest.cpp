/*
 * Checks the bytes that buildParameterChangeMessage writes and how far readParameterChangeMessage
 * reads them. A message has a 10-byte head with a type byte at 8 and a count byte at 9, then one
 * 16-byte record per change: index at record offset 0, value as a double at record offset 8. The
 * reader returns the number of records it took. It returns 0 for a head it rejects, and it stops
 * at the last whole record the bytes hold.
 */
#include "ParameterChangeMessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Builds a message of count records with index i and value i × 0.25, cut to the size the builder
// returns, so a count that does not fit gives an empty vector.
std::vector<uint8_t> messageWith(int32_t count)
{
    std::vector<ParameterChange> changes;
    for (int32_t i = 0; i < count; ++i)
        changes.push_back({uint32_t(i), i * 0.25});
    std::vector<uint8_t> bytes(kParameterChangeMessageMaxBytes);
    const uint32_t size =
        buildParameterChangeMessage(changes.data(), count, bytes.data(), uint32_t(bytes.size()));
    bytes.resize(size);
    return bytes;
}

TEST(ParameterChangeMessage, LayoutOfOneRecord)
{
    const ParameterChange change{5, 0.75};
    uint8_t bytes[26] = {};
    ASSERT_EQ(buildParameterChangeMessage(&change, 1, bytes, sizeof bytes), 26u);
    EXPECT_EQ(bytes[8], 9);
    EXPECT_EQ(bytes[9], 1);
    uint32_t index = 0;
    double value = 0;
    std::memcpy(&index, bytes + 10, 4);
    std::memcpy(&value, bytes + 18, 8);
    EXPECT_EQ(index, 5u);
    EXPECT_EQ(value, 0.75);
}

TEST(ParameterChangeMessage, FullMessageHolds63Records)
{
    const auto bytes = messageWith(63);
    // 1018 = a 10-byte head + 63 × 16; a 64th record would need 1034 bytes, so the builder returns
    // 0 for it.
    ASSERT_EQ(bytes.size(), 1018u);
    ParameterChange out[64];
    ASSERT_EQ(readParameterChangeMessage(bytes.data(), uint32_t(bytes.size()), out, 64), 63);
    EXPECT_EQ(out[62].index, 62u);
    EXPECT_EQ(out[62].value, 62 * 0.25);
    EXPECT_EQ(messageWith(64).size(), 0u) << "64 records do not fit in 1024 bytes";
}

TEST(ParameterChangeMessage, RejectedMessagesCarryNoRecord)
{
    auto wrongType = messageWith(2);
    wrongType[8] = 8;
    auto zeroCount = messageWith(2);
    zeroCount[9] = 0;
    auto negativeCount = messageWith(2);
    negativeCount[9] = 0x80;
    auto shortMessage = messageWith(1);
    shortMessage.resize(9);
    ParameterChange out[4];
    // Each corruption alone makes the reader return 0: a type other than 9, a count of 0, a count
    // byte with its top bit set (read as negative), or bytes that end inside the head.
    for (const std::vector<uint8_t>* bytes : {&wrongType, &zeroCount, &negativeCount, &shortMessage})
        EXPECT_EQ(readParameterChangeMessage(bytes->data(), uint32_t(bytes->size()), out, 4), 0);
}

TEST(ParameterChangeMessage, RecordsPastTheBytesAreNotRead)
{
    auto bytes = messageWith(3);
    bytes[9] = 100; // claims more records than the bytes hold
    ParameterChange out[100];
    // A count of 100 is bounded by the bytes: 58 bytes hold 3 records; with 57 the third record is
    // one byte short and is not read.
    EXPECT_EQ(readParameterChangeMessage(bytes.data(), uint32_t(bytes.size()), out, 100), 3);
    EXPECT_EQ(readParameterChangeMessage(bytes.data(), uint32_t(bytes.size()) - 1, out, 100), 2);
}

} // namespace
