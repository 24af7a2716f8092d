#pragma once

// What the host's other threads leave for the editor window, to be shown on the GUI thread's next
// tick, without a lock and without allocation:
// - values of indexes 0..16 in a table of the newest value per index with a change mark each (a
//   value that changes twice before the tick is shown once, at its newest);
// - every other index (notices: the host bypass 17, reload 57, group begin and end 58/59, the
//   panel flips 81/82, the overlays 77..80, ...) in a queue of kNoticeSlots, in the order sent,
//   from any number of threads. A notice that finds the queue full (kNoticeSlots notices since a
//   window last ticked, which only a closed window lets happen) is dropped: a window shows the
//   product side's state anew when it opens.
// The GUI thread takes them in one go: the marked values first, in ascending index, then the
// notices, oldest first.

#include "ZUBIndexSpace.h"

#include <atomic>
#include <cstdint>

class ZUB_AAX_EditorHandOver
{
public:
    static constexpr uint32_t kNoticeSlots = 32;

    ZUB_AAX_EditorHandOver()
    {
        for (uint32_t i = 0; i < kNoticeSlots; ++i)
            notices[i].sequence.store(i, std::memory_order_relaxed);
    }

    // [any thread but the GUI thread] Leaves a value or a notice for the next take. False when a
    // notice found the queue full.
    bool post(int32_t index, double value)
    {
        if (index >= 0 && index < kNumParameterSlots) {
            values[index].store(value, std::memory_order_relaxed);
            marks.fetch_or(1u << index, std::memory_order_release);
            return true;
        }
        // A slot is claimed by moving the write count past it; its sequence says whether the
        // taker has freed it since the last round.
        uint32_t position = writeCount.load(std::memory_order_relaxed);
        for (;;) {
            Notice& slot = notices[position % kNoticeSlots];
            const uint32_t sequence = slot.sequence.load(std::memory_order_acquire);
            const auto lead = static_cast<int32_t>(sequence - position);
            if (lead == 0) {
                if (writeCount.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                    slot.index = index;
                    slot.value = value;
                    slot.sequence.store(position + 1, std::memory_order_release);
                    return true;
                }
            } else if (lead < 0) {
                return false; // full
            } else {
                position = writeCount.load(std::memory_order_relaxed);
            }
        }
    }

    // [GUI thread] Calls show(index, value) for every marked value, in ascending index, then for
    // every notice waiting when the take began, oldest first.
    template <typename Show> void take(Show&& show)
    {
        uint32_t taken = marks.exchange(0, std::memory_order_acquire);
        double newest[kNumParameterSlots];
        for (int32_t index = 0; index < kNumParameterSlots; ++index)
            newest[index] = (taken >> index) & 1u ? values[index].load(std::memory_order_relaxed) : 0.0;
        for (int32_t index = 0; taken != 0; ++index, taken >>= 1)
            if (taken & 1u)
                show(index, newest[index]);
        for (uint32_t left = kNoticeSlots; left > 0; --left) {
            Notice& slot = notices[readCount % kNoticeSlots];
            if (slot.sequence.load(std::memory_order_acquire) != readCount + 1)
                return; // none waits, or one is still being written
            const int32_t index = slot.index;
            const double value = slot.value;
            slot.sequence.store(readCount + kNoticeSlots, std::memory_order_release);
            ++readCount;
            show(index, value);
        }
    }

private:
    static_assert(kNumParameterSlots <= 32, "one mark bit per value");
    static_assert((kNoticeSlots & (kNoticeSlots - 1)) == 0, "a power of two keeps the counters exact");
    static_assert(std::atomic<double>::is_always_lock_free && std::atomic<uint32_t>::is_always_lock_free);

    struct Notice
    {
        std::atomic<uint32_t> sequence{0};
        int32_t index = 0;
        double value = 0.0;
    };

    std::atomic<double> values[kNumParameterSlots] = {};
    std::atomic<uint32_t> marks{0};
    Notice notices[kNoticeSlots];
    std::atomic<uint32_t> writeCount{0}; // notices claimed so far (the posting threads)
    uint32_t readCount = 0;              // notices taken so far (the GUI thread)
};
