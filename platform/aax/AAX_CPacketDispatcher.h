#pragma once

// Binds parameters to data-in ports and posts the packet of every parameter that changed
// (the standard single-value packet of AAX_IParameter::GetPacketData).
// Marking runs on the threads that update parameters, dispatching on the thread that asks for
// coefficients; the change marks are atomic so the two may differ.

#include "AAX_CParameterManager.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class AAX_IController;

class AAX_CPacketDispatcher
{
public:
    void Initialize(AAX_IController* hostController, const AAX_CParameterManager* manager);
    // Binds a parameter to a port; its packet starts out changed, so the first dispatch posts it.
    AAX_Result RegisterPacket(AAX_CParamID id, AAX_CFieldIndex port);
    // Marks the packets of a parameter as changed; success also when it has none.
    AAX_Result SetDirty(AAX_CParamID id);
    // Posts every changed packet to the host controller. Returns the last failure, or success.
    AAX_Result Dispatch();

private:
    struct Packet
    {
        std::string id;
        AAX_CFieldIndex port = 0;
        std::unique_ptr<std::atomic<bool>> dirty;
    };
    AAX_IController* controller = nullptr;
    const AAX_CParameterManager* parameters = nullptr;
    std::vector<Packet> packets;
};
