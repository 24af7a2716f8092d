// The lock-free hand-overs from the UI side to the audio thread.

#include "ZUBVST3MessagesToEngine.h"
#include "ZUBVST3PendingValues.h"

#include "ParameterChangeMessage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Quendra::ZUBVST3MessagesToEngine;
using Quendra::ZUBVST3PendingValues;

// Collects each message given to the raw callback as its own byte vector, in drain order. Any call
// to the table callback fails the test, since these messages are not parameter changes.
std::vector<std::vector<unsigned char>> drainAll(ZUBVST3MessagesToEngine& queue)
{
    std::vector<std::vector<unsigned char>> out;
    queue.drain(
        [&](const void* data, uint32_t size) {
            const auto* bytes = static_cast<const unsigned char*>(data);
            out.emplace_back(bytes, bytes + size);
        },
        [](uint32_t, double) { ADD_FAILURE() << "only parameter changes reach the table"; });
    return out;
}

TEST(VST3MessagesToEngine, KeepsOrderRefusesOtherMessagesWhenFullAndCutsLongOnes)
{
    auto queue = std::make_unique<ZUBVST3MessagesToEngine>();
    // Each slot gets a one-byte message holding its own number, so the order can be checked after
    // the drain.
    for (unsigned char i = 0; i < ZUBVST3MessagesToEngine::kSlots; ++i)
        ASSERT_TRUE(queue->push(&i, 1));
    unsigned char extra = 99;
    // With every slot taken, a message that is not a parameter change is expected to be refused.
    EXPECT_FALSE(queue->push(&extra, 1));
    auto received = drainAll(*queue);
    ASSERT_EQ(received.size(), ZUBVST3MessagesToEngine::kSlots);
    for (unsigned char i = 0; i < ZUBVST3MessagesToEngine::kSlots; ++i)
        EXPECT_EQ(received[i], std::vector<unsigned char>{i});
    EXPECT_FALSE(queue->hasPending());

    std::vector<unsigned char> big(5000, 0x42);
    // A 5000-byte message is still accepted but is expected to arrive cut to its first 1024 bytes.
    ASSERT_TRUE(queue->push(big.data(), uint32_t(big.size())));
    received = drainAll(*queue);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], std::vector<unsigned char>(1024, 0x42));

    // A null pointer with a nonzero size is expected to be refused. With size 0 it is accepted and
    // arrives as one empty message.
    EXPECT_FALSE(queue->push(nullptr, 4));
    EXPECT_TRUE(queue->push(nullptr, 0));
    EXPECT_EQ(drainAll(*queue), std::vector<std::vector<unsigned char>>{{}});
}

TEST(VST3MessagesToEngine, OneProducerOneConsumerLoseNothing)
{
    auto queue = std::make_unique<ZUBVST3MessagesToEngine>();
    // Far more messages than slots, so the producer meets a full queue. A refused push leaves i
    // unchanged, so each value is sent once.
    constexpr uint32_t kMessages = 20000;
    std::thread producer([&] {
        for (uint32_t i = 0; i < kMessages;) {
            if (queue->push(&i, sizeof i))
                ++i;
            else
                std::this_thread::yield();
        }
    });
    uint32_t expected = 0;
    bool inOrder = true;
    // Each message must hold the next counter in four bytes, so a lost, repeated or swapped
    // message clears inOrder.
    while (expected < kMessages) {
        queue->drain(
            [&](const void* data, uint32_t size) {
                uint32_t value = 0;
                std::memcpy(&value, data, sizeof value);
                inOrder = inOrder && size == sizeof value && value == expected;
                ++expected;
            },
            [](uint32_t, double) {});
    }
    producer.join();
    EXPECT_TRUE(inOrder);
}

TEST(VST3MessagesToEngine, ValuesNeverGoBackAndTheNewestArrivesWhenTheAudioThreadLags)
{
    // The producer sends rising values for four indexes, far faster than the consumer drains at
    // times, so messages go through the ring and through the table. What the engine sees of each
    // index must only ever rise, and end at the last value sent.
    auto queue = std::make_unique<ZUBVST3MessagesToEngine>();
    constexpr int32_t kMessages = 20000;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int32_t i = 1; i <= kMessages; ++i) {
            // Index i % 4 gets value i, so each index receives rising values: index 1 gets 1, 5, 9
            // and so on.
            const ParameterChange change{uint32_t(i % 4), double(i)};
            unsigned char message[32];
            const uint32_t size = buildParameterChangeMessage(&change, 1, message, sizeof message);
            // Parameter-change messages are expected never to be refused, even with the ring full.
            ASSERT_TRUE(queue->push(message, size)) << i;
            if (i % 1000 == 0)
                std::this_thread::yield();
        }
        done.store(true, std::memory_order_release);
    });
    double seen[4] = {};
    bool rising = true;
    auto apply = [&](uint32_t index, double value) {
        rising = rising && index < 4 && value >= seen[index];
        if (index < 4)
            seen[index] = value;
    };
    auto deliver = [&](const void* data, uint32_t size) {
        ParameterChange records[kParameterChangeMaxRecords];
        const int32_t count = readParameterChangeMessage(data, size, records, kParameterChangeMaxRecords);
        for (int32_t r = 0; r < count; ++r)
            apply(records[r].index, records[r].value);
    };
    // Sleeping every seventh round lets the ring fill, so values must also pass through the table.
    for (int32_t round = 0; !done.load(std::memory_order_acquire); ++round) {
        queue->drain(deliver, apply);
        if (round % 7 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(50)); // a late block
    }
    producer.join();
    // Picks up whatever was sent after the loop's last drain.
    queue->drain(deliver, apply);
    EXPECT_TRUE(rising);
    // The last value sent for an index is the largest i up to kMessages with i % 4 == index: for
    // index 1, 20000 - (19999 % 4) = 19997.
    for (int32_t index = 0; index < 4; ++index)
        EXPECT_EQ(seen[index], double(kMessages - ((kMessages - index) % 4))) << index;
}

TEST(VST3PendingValues, HandsOverTheLatestValueOfEachMarkedIndex)
{
    ZUBVST3PendingValues<8> pending;
    pending.post(5, 0.1);
    pending.post(2, 0.3);
    pending.post(5, 0.7);
    pending.post(8, 0.9); // out of range: ignored
    pending.post(-1, 0.9);
    std::vector<std::pair<int, double>> taken;
    pending.take([&](int index, double value) { taken.emplace_back(index, value); });
    // Index 5 was posted twice and only its latest value arrives. Indexes come out ascending, 2
    // before 5, and 8 and -1 are dropped.
    EXPECT_EQ(taken, (std::vector<std::pair<int, double>>{{2, 0.3}, {5, 0.7}}));
    EXPECT_FALSE(pending.hasPending());
    taken.clear();
    pending.take([&](int index, double value) { taken.emplace_back(index, value); });
    // take clears the marks, so a second take with nothing posted calls nothing.
    EXPECT_TRUE(taken.empty());
}

TEST(VST3PendingValues, TheLastPostedValueAlwaysArrives)
{
    ZUBVST3PendingValues<8> pending;
    std::atomic<bool> done{false};
    double seen[8] = {};
    // The final take after done catches values posted after the reader's last pass.
    std::thread reader([&] {
        while (!done.load(std::memory_order_acquire))
            pending.take([&](int index, double value) { seen[index] = value; });
        pending.take([&](int index, double value) { seen[index] = value; });
    });
    for (int round = 1; round <= 5000; ++round)
        pending.post(round % 8, double(round));
    done.store(true, std::memory_order_release);
    reader.join();
    // Expected is the last round with round % 8 == i: for i = 3, 5000 - (4997 % 8) = 4995.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(seen[i], double(5000 - ((5000 - i) % 8))) << i;
}

} // namespace
