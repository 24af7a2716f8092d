#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

// A fixed-capacity queue of opaque messages from one producer thread to one consumer thread,
// without locks or allocation: the producer copies a message into a free slot and publishes it,
// the consumer copies it out and frees the slot. Used to carry controller messages to the audio
// thread and engine messages to the GUI thread.
template <uint32_t Slots, uint32_t SlotBytes>
class ZUBVST24MessageQueue
{
public:
    static constexpr uint32_t kMaxMessageBytes = SlotBytes;

    // [producer thread] Copies a message in. False when data is null (with a size above 0), the
    // message is longer than kMaxMessageBytes or every slot is taken.
    bool push(const void* data, uint32_t size)
    {
        if ((data == nullptr && size > 0) || size > SlotBytes)
            return false;
        uint32_t tail = writeCount.load(std::memory_order_relaxed);
        if (tail - readCount.load(std::memory_order_acquire) >= Slots)
            return false;
        Slot& slot = slots[tail % Slots];
        slot.size = size;
        if (size > 0)
            std::memcpy(slot.bytes, data, size);
        writeCount.store(tail + 1, std::memory_order_release);
        return true;
    }

    // [consumer thread] Copies the oldest message into out (kMaxMessageBytes) and its size into
    // *size. False when the queue is empty.
    bool pop(void* out, uint32_t* size)
    {
        uint32_t head = readCount.load(std::memory_order_relaxed);
        if (head == writeCount.load(std::memory_order_acquire))
            return false;
        const Slot& slot = slots[head % Slots];
        *size = slot.size;
        if (slot.size > 0)
            std::memcpy(out, slot.bytes, slot.size);
        readCount.store(head + 1, std::memory_order_release);
        return true;
    }

private:
    static_assert(Slots > 0 && (Slots & (Slots - 1)) == 0, "a power of two keeps the counters exact");

    struct Slot
    {
        uint32_t size = 0;
        uint8_t bytes[SlotBytes] = {};
    };

    Slot slots[Slots];
    std::atomic<uint32_t> writeCount{0}; // messages pushed so far (producer)
    std::atomic<uint32_t> readCount{0};  // messages popped so far (consumer)
};
