#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

// A fixed-capacity queue of opaque messages from one producer thread to one consumer thread,
// without locks or allocation: the producer copies a message into a free slot and publishes it,
// the consumer reads it in place (drain) or copies it out (pop) and frees the slot. The bindings
// carry engine messages to the GUI thread with it; messages to the engine travel in
// ZUBMessagesToEngine, which is built on it.
template <uint32_t Slots, uint32_t SlotBytes> class ZUBMessageQueue
{
public:
    static constexpr uint32_t kSlots = Slots;
    static constexpr uint32_t kSlotBytes = SlotBytes;

    // [producer thread] Copies a message in. False when data is null (with a size above 0), the
    // message is longer than kSlotBytes or every slot is taken.
    bool push(const void* data, uint32_t size)
    {
        if ((data == nullptr && size > 0) || size > SlotBytes)
            return false;
        const uint32_t write = writeCount.load(std::memory_order_relaxed);
        if (write - readCount.load(std::memory_order_acquire) >= Slots)
            return false;
        Slot& slot = slots[write % Slots];
        slot.size = size;
        if (size > 0)
            std::memcpy(slot.bytes, data, size);
        writeCount.store(write + 1, std::memory_order_release);
        return true;
    }

    // [consumer thread] Calls deliver(bytes, size) for every waiting message, oldest first; each
    // slot is freed once deliver has returned.
    template <typename Deliver> void drain(Deliver&& deliver) { drainUntil(publishedCount(), deliver); }

    // [consumer thread] How many messages the producer has published so far (a count that wraps):
    // the end for drainUntil.
    uint32_t publishedCount() const { return writeCount.load(std::memory_order_acquire); }

    // [consumer thread] As drain, but only the messages published before `end` (a value of
    // publishedCount taken earlier on this thread); later ones stay for the next call.
    template <typename Deliver> void drainUntil(uint32_t end, Deliver&& deliver)
    {
        uint32_t read = readCount.load(std::memory_order_relaxed);
        while (read != end) {
            const Slot& slot = slots[read % Slots];
            deliver(static_cast<const void*>(slot.bytes), slot.size);
            ++read;
            readCount.store(read, std::memory_order_release);
        }
    }

    // [consumer thread] Copies the oldest message into out (kSlotBytes) and its size into *size.
    // False when the queue is empty.
    bool pop(void* out, uint32_t* size)
    {
        const uint32_t read = readCount.load(std::memory_order_relaxed);
        if (read == writeCount.load(std::memory_order_acquire))
            return false;
        const Slot& slot = slots[read % Slots];
        *size = slot.size;
        if (slot.size > 0)
            std::memcpy(out, slot.bytes, slot.size);
        readCount.store(read + 1, std::memory_order_release);
        return true;
    }

    // [any thread] Whether a message waits.
    bool hasPending() const
    {
        return readCount.load(std::memory_order_acquire) != writeCount.load(std::memory_order_acquire);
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
    std::atomic<uint32_t> readCount{0};  // messages taken so far (consumer)
};
