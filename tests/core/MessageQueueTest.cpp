#include "ZUBMessageQueue.h"

#include <gtest/gtest.h>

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

} // namespace
