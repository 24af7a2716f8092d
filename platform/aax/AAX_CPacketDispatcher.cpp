/*
 * Keeps a list of parameter-to-port bindings, each with its own atomic change flag. SetDirty
 * raises the flags of one identifier, and Dispatch clears each raised flag and posts the
 * parameter's current 4-byte value to the controller. Initialize must come first: without a
 * controller or manager, a changed packet is dropped.
 */
#include "AAX_CPacketDispatcher.h"

#include "AAX_IHost.h"

void AAX_CPacketDispatcher::Initialize(AAX_IController* hostController, const AAX_CParameterManager* manager)
{
    controller = hostController;
    parameters = manager;
}

AAX_Result AAX_CPacketDispatcher::RegisterPacket(AAX_CParamID id, AAX_CFieldIndex port)
{
    if (!id)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    Packet packet;
    packet.id = id;
    packet.port = port;
    // The flag lives on the heap because std::atomic cannot be moved, and the Packet itself must
    // still move into the vector.
    packet.dirty = std::make_unique<std::atomic<bool>>(true);
    packets.push_back(std::move(packet));
    return AAX_SUCCESS;
}

AAX_Result AAX_CPacketDispatcher::SetDirty(AAX_CParamID id)
{
    if (!id)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    for (auto& packet : packets)
        if (packet.id == id)
            packet.dirty->store(true, std::memory_order_release);
    return AAX_SUCCESS;
}

AAX_Result AAX_CPacketDispatcher::Dispatch()
{
    AAX_Result result = AAX_SUCCESS;
    for (auto& packet : packets) {
        // Clearing the flag before reading the value means a change marked during the post raises
        // it again, so the next dispatch posts it.
        if (!packet.dirty->exchange(false, std::memory_order_acq_rel))
            continue;
        const AAX_IParameter* parameter =
            parameters ? parameters->GetParameterByID(packet.id.c_str()) : nullptr;
        if (!parameter || !controller)
            continue;
        unsigned char data[4];
        const uint32_t size = parameter->GetPacketData(data, sizeof data);
        const AAX_Result posted = controller->PostPacket(packet.port, data, size);
        if (posted != AAX_SUCCESS)
            result = posted;
    }
    return result;
}
