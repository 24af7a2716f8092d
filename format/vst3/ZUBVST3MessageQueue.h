#pragma once

// Controller messages on their way from the host's message thread to the audio thread: a
// fixed ring of message slots, one producer and one consumer, no lock and no allocation after
// construction. A message is cut to its first 1024 bytes.

#include "ZUBVST3Ids.h"

#include <atomic>
#include <cstdint>

namespace Quendra {

class ZUBVST3MessageQueue
{
public:
    static constexpr uint32_t kSlots = 8;
    static constexpr uint32_t kSlotBytes = kMaxMessageBytes;

    // [message thread] Copies at most kSlotBytes bytes of the message; false when every slot
    // still waits for the audio thread (the message is not taken).
    bool push(const void* data, uint32_t size);

    // [audio thread] Calls deliver(bytes, size) for every waiting message, oldest first.
    template <typename Deliver>
    void drain(Deliver&& deliver)
    {
        uint32_t read = readIndex.load(std::memory_order_relaxed);
        const uint32_t write = writeIndex.load(std::memory_order_acquire);
        while (read != write) {
            const Slot& slot = slots[read % kSlots];
            deliver(static_cast<const void*>(slot.bytes), slot.size);
            ++read;
            readIndex.store(read, std::memory_order_release);
        }
    }

    // [any thread] Whether a message waits.
    bool hasPending() const
    {
        return readIndex.load(std::memory_order_acquire) != writeIndex.load(std::memory_order_acquire);
    }

private:
    struct Slot
    {
        unsigned char bytes[kSlotBytes];
        uint32_t size;
    };

    Slot slots[kSlots] = {};
    std::atomic<uint32_t> writeIndex{0}; // advanced by the producer only
    std::atomic<uint32_t> readIndex{0};  // advanced by the consumer only
};

} // namespace Quendra
