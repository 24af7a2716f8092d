#pragma once

// Engine values handed from the host's UI thread to the audio thread without a lock: one
// atomic value per index and a word of change marks. The writer stores the value, then sets its
// mark (release); the reader takes all marks at once (acquire) and reads the values. A value
// written again while the reader works is read at its newest and its mark stays for the next
// take, so the reader may apply a value twice but never misses the last one.

#include <atomic>
#include <cstdint>

namespace Quendra {

template <int Count> class ZUBVST3PendingValues
{
    static_assert(Count > 0 && Count <= 32);
    static_assert(std::atomic<double>::is_always_lock_free);

public:
    // [UI thread] Marks `value` for index 0..Count-1.
    void post(int index, double value)
    {
        if (index < 0 || index >= Count)
            return;
        values[index].store(value, std::memory_order_relaxed);
        marks.fetch_or(1u << index, std::memory_order_release);
    }

    // [audio thread] Calls apply(index, value) for every marked index in ascending order and
    // clears the marks. Allocates nothing.
    template <typename Apply> void take(Apply&& apply)
    {
        uint32_t taken = marks.exchange(0, std::memory_order_acquire);
        for (int i = 0; taken != 0; ++i, taken >>= 1)
            if (taken & 1u)
                apply(i, values[i].load(std::memory_order_relaxed));
    }

    // [any thread] Whether any value waits.
    bool hasPending() const { return marks.load(std::memory_order_acquire) != 0; }

private:
    std::atomic<double> values[Count] = {};
    std::atomic<uint32_t> marks{0};
};

} // namespace Quendra
