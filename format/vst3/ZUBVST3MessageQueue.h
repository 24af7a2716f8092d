#pragma once

// Controller messages on their way from the host's message thread to the audio thread: a
// fixed ring of message slots, one producer and one consumer, no lock and no allocation after
// construction. A message is cut to its first 1024 bytes.

#include "ZUBVST3Ids.h"

#include "ZUBMessageQueue.h"

namespace Quendra {

class ZUBVST3MessageQueue : public ZUBMessageQueue<8, kMaxMessageBytes>
{
public:
    // [message thread] Copies at most kSlotBytes bytes of the message; false when every slot
    // still waits for the audio thread (the message is not taken).
    bool push(const void* data, uint32_t size)
    {
        return ZUBMessageQueue::push(data, size < kSlotBytes ? size : kSlotBytes);
    }
};

} // namespace Quendra
