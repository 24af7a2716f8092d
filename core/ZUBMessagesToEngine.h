#pragma once

#include "ParameterChangeMessage.h"
#include "ZUBIndexSpace.h"
#include "ZUBMessageQueue.h"

#include <atomic>
#include <cstdint>

// Messages on their way from the controller side (one producer thread) to the engine on the audio
// thread, without locks or allocation. They wait in a ring of eight slots and reach the engine's
// onControllerMessage in the order sent.
//
// While the audio thread does not run (a host that is active but stopped calls no process), the
// ring fills up. A full ring loses nothing the engine acts on: a ParameterChangeMessage that finds
// no slot gives its records to a table of the newest value per engine index (0..16; the engine
// ignores every other index), and every later message joins that table too until the audio thread
// has taken it, so the table always holds values newer than anything in the ring. The audio thread
// hands over the ring first, then the table: each index ends at the newest value sent for it, and
// no index ever goes back to an older value.
// Only a message of another kind is refused, when the ring is full or the table is in use (values
// wait there, or the audio thread is reading it).
class ZUBMessagesToEngine
{
public:
    static constexpr uint32_t kSlots = 8;
    static constexpr uint32_t kMessageBytes = kParameterChangeMessageMaxBytes;

    // [producer thread] Takes a message of at most kMessageBytes. False when data is null (with a
    // size above 0), the message is longer than kMessageBytes, or the message is no
    // ParameterChangeMessage and the ring is full or the table in use.
    bool push(const void* data, uint32_t size)
    {
        if ((data == nullptr && size > 0) || size > kMessageBytes)
            return false;
        if (overflowMarks.load(std::memory_order_acquire) == 0 && ring.push(data, size))
            return true;
        if (!isParameterChangeMessage(data, size))
            return false;
        ParameterChange records[kParameterChangeMaxRecords];
        const int32_t count = readParameterChangeMessage(data, size, records, kParameterChangeMaxRecords);
        for (int32_t i = 0; i < count; ++i) {
            if (records[i].index >= uint32_t(kNumParameterSlots))
                continue; // the engine ignores it
            overflowValues[records[i].index].store(records[i].value, std::memory_order_relaxed);
            overflowMarks.fetch_or(1u << records[i].index, std::memory_order_acq_rel);
        }
        return true;
    }

    // [audio thread] Calls deliver(bytes, size) for every message in the ring, oldest first, then
    // apply(index, value) for every index of the table in ascending order. Allocates nothing.
    template <typename Deliver, typename Apply> void drain(Deliver&& deliver, Apply&& apply)
    {
        // While the table is read, the reading mark keeps the producer on the table: a message it
        // put in the ring meanwhile would be handed over after a value read here that may be newer
        // (a value written after the exchange), and the engine would see that index go back.
        // Everything in the ring up to its end, fixed under the mark, is older than the table.
        uint32_t taken = overflowMarks.exchange(kReadingMark, std::memory_order_acq_rel);
        const uint32_t end = ring.publishedCount();
        double values[kNumParameterSlots];
        for (int32_t i = 0; i < kNumParameterSlots; ++i)
            values[i] = (taken >> i) & 1u ? overflowValues[i].load(std::memory_order_relaxed) : 0.0;
        // Values written while the mark was up keep their own marks: the producer stays on the
        // table until the next call takes them.
        overflowMarks.fetch_and(~kReadingMark, std::memory_order_acq_rel);
        ring.drainUntil(end, deliver);
        for (int32_t i = 0; taken != 0; ++i, taken >>= 1)
            if (taken & 1u)
                apply(uint32_t(i), values[i]);
    }

    // [any thread] Whether anything waits.
    bool hasPending() const
    {
        return ring.hasPending() || overflowMarks.load(std::memory_order_acquire) != 0;
    }

private:
    static_assert(kNumParameterSlots <= 31, "one mark bit per engine index, and the reading mark");
    static constexpr uint32_t kReadingMark = 1u << 31;
    static_assert(std::atomic<double>::is_always_lock_free && std::atomic<uint32_t>::is_always_lock_free);

    static bool isParameterChangeMessage(const void* data, uint32_t size)
    {
        return size > kParameterChangeTypeOffset &&
               static_cast<const uint8_t*>(data)[kParameterChangeTypeOffset] == kParameterChangeMessageType;
    }

    ZUBMessageQueue<kSlots, kMessageBytes> ring;
    std::atomic<double> overflowValues[kNumParameterSlots] = {};
    std::atomic<uint32_t> overflowMarks{0};
};
