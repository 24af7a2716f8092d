#pragma once

// Controller messages on their way from the host's message thread to the audio thread (see
// ZUBMessagesToEngine: no lock, no allocation, nothing the engine acts on is lost while the host
// does not process). A message is cut to its first 1024 bytes, all the engine reads of it.

#include "ZUBVST3Ids.h"

#include "ZUBMessagesToEngine.h"

namespace Quendra {

class ZUBVST3MessagesToEngine : public ZUBMessagesToEngine
{
public:
    static_assert(kMessageBytes == kMaxMessageBytes);

    // [message thread] Takes the message's first kMessageBytes bytes; false only for a null
    // message with a size, or for a message other than a ParameterChangeMessage while every slot
    // still waits for the audio thread.
    bool push(const void* data, uint32_t size)
    {
        return ZUBMessagesToEngine::push(data, size < kMessageBytes ? size : kMessageBytes);
    }
};

} // namespace Quendra
