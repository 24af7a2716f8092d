/*
 * Copies one message into the next free slot of the ring, on the producer side.
 */
#include "ZUBVST3MessageQueue.h"

#include <cstring>

namespace Quendra {

bool ZUBVST3MessageQueue::push(const void* data, uint32_t size)
{
    if (!data && size > 0)
        return false;
    const uint32_t write = writeIndex.load(std::memory_order_relaxed);
    const uint32_t read = readIndex.load(std::memory_order_acquire);
    // The unsigned difference of the two counters stays correct across wrap-around; at kSlots
    // unread messages the ring is full.
    if (write - read >= kSlots)
        return false;
    Slot& slot = slots[write % kSlots];
    slot.size = size < kSlotBytes ? size : kSlotBytes;
    if (slot.size > 0)
        std::memcpy(slot.bytes, data, slot.size);
    writeIndex.store(write + 1, std::memory_order_release);
    return true;
}

} // namespace Quendra
