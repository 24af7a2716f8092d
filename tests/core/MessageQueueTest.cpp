#include "ParameterChangeMessage.h"
#include "ZUBMessageQueue.h"
#include "ZUBMessagesToEngine.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(ZUBMessageQueue, CarriesMessagesInOrderWithinItsCapacity)
{
    ZUBMessageQueue<4, 16> queue;
    uint8_t out[16];
    uint32_t size = 99;
    EXPECT_FALSE(queue.pop(out, &size));
    for (int round = 0; round < 3; ++round) // past the wrap of the slots
    {
        for (uint8_t i = 0; i < 4; ++i) {
            uint8_t bytes[3] = {i, uint8_t(round), 0xEE};
            EXPECT_TRUE(queue.push(bytes, i));
        }
        uint8_t extra = 1;
        EXPECT_FALSE(queue.push(&extra, 1)) << "full";
        for (uint8_t i = 0; i < 4; ++i) {
            ASSERT_TRUE(queue.pop(out, &size));
            EXPECT_EQ(size, i);
            if (size > 0) {
                EXPECT_EQ(out[0], i);
            }
            if (size > 1) {
                EXPECT_EQ(out[1], round);
            }
        }
        EXPECT_FALSE(queue.pop(out, &size));
    }
    std::vector<uint8_t> tooLong(17, 1);
    EXPECT_FALSE(queue.push(tooLong.data(), 17));
    EXPECT_FALSE(queue.push(nullptr, 4));
    EXPECT_TRUE(queue.push(nullptr, 0));
}

// What a drain hands over, in order: messages as their first record ('m'), table values ('t').
struct Delivery
{
    char kind;
    uint32_t index;
    double value;
    bool operator==(const Delivery&) const = default;
};

std::vector<Delivery> drainAll(ZUBMessagesToEngine& queue)
{
    std::vector<Delivery> out;
    queue.drain(
        [&](const void* data, uint32_t size) {
            ParameterChange records[kParameterChangeMaxRecords];
            const int32_t count = readParameterChangeMessage(data, size, records, kParameterChangeMaxRecords);
            for (int32_t i = 0; i < count; ++i)
                out.push_back({'m', records[i].index, records[i].value});
            if (count == 0)
                out.push_back({'m', 999, double(size)});
        },
        [&](uint32_t index, double value) {
            out.push_back({'t', index, value});
        });
    return out;
}

bool pushChanges(ZUBMessagesToEngine& queue, std::initializer_list<ParameterChange> changes)
{
    uint8_t message[kParameterChangeMessageMaxBytes];
    const uint32_t size =
        buildParameterChangeMessage(changes.begin(), int32_t(changes.size()), message, sizeof message);
    return queue.push(message, size);
}

TEST(ZUBMessagesToEngine, AFullRingKeepsTheNewestValueOfEachIndex)
{
    ZUBMessagesToEngine queue;
    for (uint32_t i = 0; i < ZUBMessagesToEngine::kSlots; ++i)
        ASSERT_TRUE(pushChanges(queue, {{1, 0.1 * i}}));
    // Beyond the ring: the values go to the table, the newest of each index wins; indexes the
    // engine ignores (17 and above) are not kept.
    ASSERT_TRUE(pushChanges(queue, {{1, 0.91}, {2, 0.5}, {40, 0.3}}));
    ASSERT_TRUE(pushChanges(queue, {{2, 0.6}, {16, 0.7}}));
    ASSERT_TRUE(pushChanges(queue, {{1, 0.93}}));
    const uint8_t otherKind[4] = {1, 2, 3, 4};
    EXPECT_FALSE(queue.push(otherKind, sizeof otherKind)) << "not a parameter change: no room, refused";

    std::vector<Delivery> expected;
    for (uint32_t i = 0; i < ZUBMessagesToEngine::kSlots; ++i)
        expected.push_back({'m', 1, 0.1 * i});
    expected.insert(expected.end(), {{'t', 1, 0.93}, {'t', 2, 0.6}, {'t', 16, 0.7}});
    EXPECT_EQ(drainAll(queue), expected);
    EXPECT_FALSE(queue.hasPending());

    // Taken whole: the ring carries messages again, in order.
    ASSERT_TRUE(queue.push(otherKind, sizeof otherKind));
    ASSERT_TRUE(pushChanges(queue, {{3, 0.25}}));
    EXPECT_EQ(drainAll(queue), (std::vector<Delivery>{{'m', 999, 4.0}, {'m', 3, 0.25}}));
}

TEST(ZUBMessagesToEngine, AMessageSentWhileValuesWaitInTheTableJoinsThem)
{
    // The host's message thread may send while the audio thread drains. A message that finds a
    // slot freed by the drain while older values wait in the table must not overtake them.
    ZUBMessagesToEngine queue;
    for (uint32_t i = 0; i < ZUBMessagesToEngine::kSlots; ++i)
        ASSERT_TRUE(pushChanges(queue, {{0, 0.0}}));
    uint32_t delivered = 0;
    queue.drain(
        [&](const void*, uint32_t) {
            if (delivered == 0) {
                EXPECT_TRUE(pushChanges(queue, {{6, 0.25}})); // every slot still taken: the table
            } else if (delivered == 1) {
                EXPECT_TRUE(pushChanges(queue, {{6, 0.75}})); // a slot is free now
            }
            ++delivered;
        },
        [](uint32_t, double) {});
    ASSERT_EQ(delivered, ZUBMessagesToEngine::kSlots);
    EXPECT_EQ(drainAll(queue), (std::vector<Delivery>{{'t', 6, 0.75}}));

    EXPECT_FALSE(queue.push(nullptr, 4));
    std::vector<uint8_t> tooLong(ZUBMessagesToEngine::kMessageBytes + 1, 0);
    EXPECT_FALSE(queue.push(tooLong.data(), uint32_t(tooLong.size())));
    EXPECT_TRUE(queue.push(nullptr, 0));
}

} // namespace
