#pragma once

// What the host's other threads leave for the editor window, to be shown on the GUI thread's next
// tick, without a lock and without allocation, from any number of threads: the newest value of
// each index of the index space (the values 0..16 and the notices: the host bypass 17, reload 57,
// group begin and end 58/59, the overlays 77..80, the panel flips 81/82, ...), each with the
// place of the send that left it in the order of all sends.
// The GUI thread takes them in one go, each index once, in the order of those sends. Whatever
// arrives between two ticks, or while the window is closed, nothing is lost and the newest state
// of every index is shown last: of two opposite notices (81/82, 77/78) the newer comes after the
// older, and a group's begin and end stay around the values sent between them. A notice or value
// sent again before the tick is shown once, at its newest; every receiver of the window takes a
// notice as a state to show, not as a count of events.
// Indexes outside the index space mean nothing to the window and are not kept.

#include "ZUBIndexSpace.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>

class ZUB_AAX_EditorHandOver
{
public:
    // Indexes 0..kIndexes-1 are kept: the whole index space.
    static constexpr int32_t kIndexes = 128;

    // [any thread but the GUI thread] Leaves a value or a notice for the next take, replacing
    // what that index left before. False for an index outside the index space (not kept).
    bool post(int32_t index, double value)
    {
        if (index < 0 || index >= kIndexes)
            return false;
        Slot& slot = slots[index];
        // The send's place first: a send ordered after this one (the same thread, or another
        // after the product lock changed hands) gets a later place.
        const uint64_t place = sends.fetch_add(1, std::memory_order_relaxed) + 1;
        slot.value.store(value, std::memory_order_relaxed);
        slot.place.store(place, std::memory_order_relaxed);
        // The mark publishes the slot: a take that sees it sees this value or a newer one.
        marks[index / kMarkBits].fetch_or(uint64_t(1) << (index % kMarkBits), std::memory_order_release);
        return true;
    }

    // [GUI thread] Calls show(index, value) for every index sent since the last take, once, at its
    // newest value, in the order of the sends that left those values. A send that races with the
    // take may be shown now and again at the next take: its newest value is never lost.
    template <typename Show> void take(Show&& show)
    {
        Waiting waiting[kIndexes];
        int32_t count = 0;
        for (int32_t word = 0; word < kMarkWords; ++word) {
            uint64_t taken = marks[word].exchange(0, std::memory_order_acquire);
            while (taken != 0) {
                const int32_t index = word * kMarkBits + std::countr_zero(taken);
                taken &= taken - 1;
                const Slot& slot = slots[index];
                waiting[count++] = Waiting{slot.place.load(std::memory_order_relaxed), index,
                                           slot.value.load(std::memory_order_relaxed)};
            }
        }
        std::sort(waiting, waiting + count,
                  [](const Waiting& a, const Waiting& b) { return a.place < b.place; });
        for (int32_t i = 0; i < count; ++i)
            show(waiting[i].index, waiting[i].value);
    }

private:
    static constexpr int32_t kMarkBits = 64;
    static constexpr int32_t kMarkWords = kIndexes / kMarkBits;
    static_assert(kIndexes % kMarkBits == 0, "whole mark words");
    static_assert(kNumParameterSlots <= kIndexes && kIndexShowFrontPanel < kIndexes, "the index space fits");
    static_assert(std::atomic<double>::is_always_lock_free && std::atomic<uint64_t>::is_always_lock_free);

    struct Slot
    {
        std::atomic<double> value{0.0};
        std::atomic<uint64_t> place{0}; // of the send that left the value; 64 bits never wrap
    };
    struct Waiting
    {
        uint64_t place;
        int32_t index;
        double value;
    };

    Slot slots[kIndexes];
    std::atomic<uint64_t> marks[kMarkWords] = {}; // a bit per index sent since the last take
    std::atomic<uint64_t> sends{0};               // sends so far (the posting threads)
};
