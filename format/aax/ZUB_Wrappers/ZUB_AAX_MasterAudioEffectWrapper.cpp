/*
 * Copies a message for the controller into a fixed buffer, zeroed first so no tail of a longer
 * earlier message remains.
 */
#include "ZUB_AAX_MasterAudioEffectWrapper.h"

#include <cstring>

bool ZUB_AAX_MasterAudioEffectWrapper::sendMessageToController(const void* data, uint32_t size)
{
    if (size == 0 || size > kAAXMessageBytes || !data)
        return false;
    std::memset(message, 0, sizeof message);
    std::memcpy(message, data, size);
    messageSize = size;
    return true;
}
