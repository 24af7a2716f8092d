#pragma once

// Raw bytes carried between processor and controller in host messages: one identifier, one
// binary attribute. UI or message thread (making a host message allocates).

#include "pluginterfaces/vst/ivstmessage.h"
#include "public.sdk/source/vst/vstcomponentbase.h"

namespace Quendra {

// True when `message` has the identifier `id` and a readable binary attribute `attribute`;
// *data and *size then point at its bytes (owned by the message).
bool readMessageBytes(Steinberg::Vst::IMessage* message, const char* id, const char* attribute,
                      const void** data, Steinberg::uint32* size);

// Makes a message through the sender's host, puts the `size` bytes under `attribute` and sends
// it to the sender's peer, if it has one. False when no message could be made or the bytes are
// missing.
bool sendMessageBytes(const Steinberg::Vst::ComponentBase& sender, const char* id, const char* attribute,
                      const void* data, Steinberg::uint32 size);

} // namespace Quendra
