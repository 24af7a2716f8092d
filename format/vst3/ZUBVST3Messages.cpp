/*
 * Reads and writes a message's single binary attribute under a given message id.
 */
#include "ZUBVST3Messages.h"

namespace Quendra {

using namespace Steinberg;
using namespace Steinberg::Vst;

bool readMessageBytes(IMessage* message, const char* id, const char* attribute, const void** data,
                      uint32* size)
{
    // Another id, a missing attribute list or a failed getBinary gives false.
    if (!message || !FIDStringsEqual(message->getMessageID(), id))
        return false;
    IAttributeList* attributes = message->getAttributes();
    return attributes && attributes->getBinary(attribute, *data, *size) == kResultOk;
}

bool sendMessageBytes(const ComponentBase& sender, const char* id, const char* attribute, const void* data,
                      uint32 size)
{
    if (!data && size > 0)
        return false;
    // owned adopts the message's reference, so it is released on return; the result is true once
    // the message is handed to sendMessage, whatever the host does with it.
    IPtr<IMessage> message = owned(sender.allocateMessage());
    if (!message)
        return false;
    message->setMessageID(id);
    if (IAttributeList* attributes = message->getAttributes())
        attributes->setBinary(attribute, data, size);
    sender.sendMessage(message);
    return true;
}

} // namespace Quendra
